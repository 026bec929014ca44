// A test with a folder of its own for database files, removed afterwards,
// and a connection `db` whose database lies there.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

#include "ASQLite3DB.h"
#include "SpSqliteMapper.h"

namespace lv::test {

#ifdef _WIN32
inline constexpr char kSeparator[] = "\\";
inline constexpr char kMissingLibrary[] = "no-such-sqlite-4711.dll";
inline constexpr char kLibraryWithoutSQLite[] = "zlib1.dll";
#else
inline constexpr char kSeparator[] = "/";
inline constexpr char kMissingLibrary[] = "libno-such-sqlite-4711.so";
inline constexpr char kLibraryWithoutSQLite[] = "libz.so.1";
#endif

inline std::string Utf8(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

inline std::filesystem::path PathFromUtf8(const std::string& text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

class SQLiteTestFolder : public ::testing::Test {
protected:
  void SetUp() override {
#ifdef _WIN32
    const int process = _getpid();
#else
    const int process = static_cast<int>(getpid());
#endif
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    folder_ = std::filesystem::temp_directory_path() /
              ("lv-sqlite-" + std::to_string(process) + "-" + test->test_suite_name() + "-" + test->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    mapper.SetMappings(ProgramTypeMappings());
    db.SetMapper(&mapper);
  }

  void TearDown() override {
    db.SetConnected(false);
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  // The folder, without a separator at the end.
  std::string Folder() const { return Utf8(folder_); }

  // Connects db to the file name in the folder, made when missing.
  void Connect(const std::string& name = "test.db") {
    db.SetDefaultDir(Folder());
    db.SetDatabase(name);
    db.SetConnected(true);
  }

  std::string Value(const std::string& sql) { return db.QueryFirstValue(sql); }

  TSpSqliteMapper mapper;
  TASQLite3DB db;

private:
  std::filesystem::path folder_;
};

}  // namespace lv::test
