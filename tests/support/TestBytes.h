// Bytes of a text, for tests that build stored files in memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lv::test {

inline std::vector<std::uint8_t> BytesOf(const std::string& text) { return {text.begin(), text.end()}; }

}  // namespace lv::test
