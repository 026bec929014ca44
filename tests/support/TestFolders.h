// The folders of this checkout and of this build that tests read from and
// write to, as the build names them (Unix paths under Wine, where a test's
// working folder on drive Z: makes them usable as they are).
//
// They live in one small file generated into the build folder
// (TestFolders.cpp.in), not in the compiler flags of every test's files: so
// only that file depends on where the clone lies, and a compiler cache filled
// by one clone serves every other file of a clone in another folder.
#pragma once

#include <string>

namespace lv::test {

// <source>/Skins: the shipped skins and the skins made for the tests.
const char* SkinsFolder();
inline const std::string kSkinsDir = SkinsFolder();

// <source>/tests/media: the scripts that make the test media.
const char* MediaScriptsFolder();

// The PngSuite pictures of the shared test data beside the checkout.
const char* PngSuiteFolder();

// <build>/skinpaint: the sheets of painted skin sections, for people to look at.
const char* PaintOutFolder();

// <build>/testmedia: the test media when LUMIVARTA_TEST_MEDIA is not set.
const char* BuildMediaFolder();

// <build>/testtmp: where each test process makes its output folder.
const char* BuildTempFolder();

}  // namespace lv::test
