// The failure of the SQLite layer: a message and an integer code, SQLite's own
// result code when SQLite reported the failure, -1 for the layer's own checks.
#pragma once

#include <stdexcept>
#include <string>

namespace lv {

class ESQLiteError : public std::runtime_error {
public:
  // The code of failures found by the layer itself rather than by SQLite.
  static constexpr int kLayerError = -1;

  ESQLiteError(const std::string& message, int errorCode) : std::runtime_error(message), errorCode_(errorCode) {}

  int ErrorCode() const { return errorCode_; }

private:
  int errorCode_;
};

}  // namespace lv
