// Keeping the user's files whole.
//
// Writing a file whole: the bytes go to "<file>.partial", which then takes
// the file's place by a rename. A write that fails, or is cut short, leaves
// the old file as it was; at worst a ".partial" file stays beside it, and the
// next write replaces that too.
//
// Putting a damaged file aside: it is renamed to a name of its own, never
// one that is taken, so that no earlier file is written over.
#pragma once

#include <string>

namespace lv {

// Writes bytes as fileName (UTF-8). False when the temporary file could not
// be written or could not take the file's place; the old file is then whole
// and the temporary file removed.
bool ReplaceFileWhole(const std::string& fileName, const std::string& bytes);

// Renames file to the first free "<file><mark>", "<file><mark>-2", ...,
// "<file><mark>-99"; the new name, or "" when it could not be renamed.
std::string PutFileAside(const std::string& file, const std::string& mark = ".damaged");

}  // namespace lv
