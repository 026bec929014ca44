// Writing a file whole: the bytes go to "<file>.partial", which then takes
// the file's place by a rename. A write that fails, or is cut short, leaves
// the old file as it was; at worst a ".partial" file stays beside it, and the
// next write replaces that too.
#pragma once

#include <string>

namespace lv {

// Writes bytes as fileName (UTF-8). False when the temporary file could not
// be written or could not take the file's place; the old file is then whole
// and the temporary file removed.
bool ReplaceFileWhole(const std::string& fileName, const std::string& bytes);

}  // namespace lv
