// A module without a version resource (this test program carries none).
#include <windows.h>

#include <gtest/gtest.h>

#include "VersionInfo.h"

namespace {

using namespace lv;

TEST(VersionInfo, AModuleWithoutAVersionResourceCannotBeRead) {
  for (HMODULE module : {static_cast<HMODULE>(nullptr), GetModuleHandleW(nullptr)}) {
    try {
      TVersionInfo info(module);
      ADD_FAILURE() << "no exception";
    } catch (const EVersionInfoError& error) {
      EXPECT_STREQ(error.what(), "Unable to load version info resource");
    }
  }
  EXPECT_THROW(GetFileVersionString(), EVersionInfoError);
}

}  // namespace
