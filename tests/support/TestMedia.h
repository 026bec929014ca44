// Where tests find their media files and put their outputs.
//
// The media files are made by tests/media/make-inputs.sh (the ctest fixture
// "test_media") into the folder named by the environment variable
// LUMIVARTA_TEST_MEDIA, or into <build>/testmedia when it is not set.
//
// Under Wine the variable and the build tree hold Unix paths, which the
// Windows file functions would take relative to drive C:; on Windows the
// paths given out here are therefore turned into paths on drive Z:, where
// Wine shows the Unix file system. Paths are UTF-8, as everywhere else.
#pragma once

#include <filesystem>
#include <string>

namespace lv::test {

// The path of the test media file name (which need not exist).
std::string MediaPath(const std::string& name);

// A path for an output file name in a folder of this test process, made
// empty on first use and removed with its contents when the process ends.
std::string TempPath(const std::string& name);

// A UTF-8 path as the file system functions take it on every platform.
std::filesystem::path Utf8Path(const std::string& name);

// The whole content of a file; "" when it cannot be read.
std::string ReadFileBytes(const std::string& name);

}  // namespace lv::test
