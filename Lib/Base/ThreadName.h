// Naming the calling thread, so that debuggers and system tools show what a
// worker does. Names are UTF-8 and are cut to what the platform keeps (15
// bytes on Linux, at a character boundary); where the system cannot name
// threads, nothing happens.
#pragma once

#include <string>

namespace lv {

void SetCurrentThreadName(const std::string& name);

// The calling thread's name as the system keeps it ("" when it has none or
// the system cannot tell).
std::string CurrentThreadName();

}  // namespace lv
