/*
 * Loads shared libraries by file name and calls plain C entry points looked up by name: version
 * functions of the codec and SQLite libraries, a missing library, a missing symbol, moving
 * ownership of a handle, and a release that the system refuses. Failures are reported through
 * return values and LastError rather than by ending the program.
 */
#include "SharedLibrary.h"

#include <gtest/gtest.h>

#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

#ifdef _WIN32
// Each platform gets its own file names for the same three libraries, so the tests below are
// shared.
constexpr char kAvCodec[] = "avcodec-59.dll";
constexpr char kSqlite[] = "SQLite3.dll";
constexpr char kMissing[] = "no-such-library-4711.dll";
#else
constexpr char kAvCodec[] = "libavcodec.so.59";
constexpr char kSqlite[] = "libsqlite3.so.0";
constexpr char kMissing[] = "libno-such-library-4711.so";
#endif

TEST(SharedLibrary, LoadsTheCodecLibraryByFileNameAndReadsItsVersion) {
  lv::SharedLibrary library;
  ASSERT_TRUE(library.Load(kAvCodec)) << library.LastError();
  auto version = library.Function<unsigned (*)()>("avcodec_version");
  ASSERT_NE(version, nullptr);
  // avcodec_version keeps the major version from bit 16 upwards, so shifting by 16 leaves 59.
  EXPECT_EQ(version() >> 16, 59u);

#ifdef _WIN32
  // Our own build, with the encoders the output profiles name.
  auto configuration = library.Function<const char* (*)()>("avcodec_configuration");
  ASSERT_NE(configuration, nullptr);
  const std::string options = configuration();
  for (const char* wanted : {"--enable-libx264", "--enable-libmp3lame", "--enable-libopencore-amrnb"})
    EXPECT_NE(options.find(wanted), std::string::npos) << wanted << " missing from: " << options;
#endif
}

TEST(SharedLibrary, LoadsSqliteByFileNameAndReadsItsVersion) {
  lv::SharedLibrary library;
  ASSERT_TRUE(library.Load(kSqlite)) << library.LastError();
  auto number = library.Function<int (*)()>("sqlite3_libversion_number");
  auto text = library.Function<const char* (*)()>("sqlite3_libversion");
  ASSERT_NE(number, nullptr);
  ASSERT_NE(text, nullptr);
  // SQLite numbers its versions as major*1000000 + minor*1000 + patch, so 3040000 means 3.40.0 or
  // later.
  EXPECT_GE(number(), 3040000);
  // rfind starting at position 0 only matches at the start, so this is a prefix test for "3.".
  EXPECT_EQ(std::string(text()).rfind("3.", 0), 0u) << text();
}

TEST(SharedLibrary, MissingLibraryAndMissingEntryPointAreReportedNotFatal) {
  lv::SharedLibrary missing;
  // A failed load leaves no handle, a non-empty LastError, and Symbol answering null instead of
  // failing.
  EXPECT_FALSE(missing.Load(kMissing));
  EXPECT_FALSE(missing.IsLoaded());
  EXPECT_FALSE(missing.LastError().empty());
  EXPECT_EQ(missing.Symbol("anything"), nullptr);

  lv::SharedLibrary sqlite;
  ASSERT_TRUE(sqlite.Load(kSqlite)) << sqlite.LastError();
  EXPECT_EQ(sqlite.Symbol("sqlite3_no_such_function"), nullptr);
}

TEST(SharedLibrary, MovingKeepsOneOwnerOfTheHandle) {
  lv::SharedLibrary first;
  ASSERT_TRUE(first.Load(kSqlite)) << first.LastError();
  // After the move only second holds the handle, and it can still resolve symbols.
  lv::SharedLibrary second = std::move(first);
  EXPECT_TRUE(second.IsLoaded());
  EXPECT_NE(second.Symbol("sqlite3_libversion"), nullptr);
  second.Free();
  EXPECT_FALSE(second.IsLoaded());
}

#ifdef _WIN32
// A release that the system refuses (the handle was released behind the
// library's back) is reported, not passed over.
TEST(SharedLibrary, AReleaseThatTheSystemRefusesIsReported) {
  lv::SharedLibrary library;
  ASSERT_TRUE(library.Load(kSqlite)) << library.LastError();
  // GetModuleHandleA adds no reference, so the FreeLibrary below drops the one Load took and the
  // object's own release then fails.
  HMODULE module = GetModuleHandleA(kSqlite);
  ASSERT_NE(module, nullptr);
  ASSERT_TRUE(FreeLibrary(module));
  // Free reports the refusal but still forgets the handle, so the second Free finds nothing to
  // release and succeeds.
  EXPECT_FALSE(library.Free());
  EXPECT_FALSE(library.LastError().empty());
  EXPECT_FALSE(library.IsLoaded());
  EXPECT_TRUE(library.Free());  // nothing left to release
}
#endif

}  // namespace
