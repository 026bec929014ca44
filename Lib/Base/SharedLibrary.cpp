/*
 * Destruction and moving for SharedLibrary. A moved-from object is left with a null handle, so its
 * destructor's Free does nothing. Move assignment first releases this object's own library, then
 * takes over the other's.
 */
#include "SharedLibrary.h"

#include <utility>

namespace lv {

SharedLibrary::~SharedLibrary() { Free(); }

SharedLibrary::SharedLibrary(SharedLibrary&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)),
      fileName_(std::move(other.fileName_)),
      lastError_(std::move(other.lastError_)) {}

SharedLibrary& SharedLibrary::operator=(SharedLibrary&& other) noexcept {
  if (this != &other) {
    Free();
    handle_ = std::exchange(other.handle_, nullptr);
    fileName_ = std::move(other.fileName_);
    lastError_ = std::move(other.lastError_);
  }
  return *this;
}

}  // namespace lv
