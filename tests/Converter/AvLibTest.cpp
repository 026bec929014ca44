#include "avlib.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include "EngineLog.h"
#include "TestMedia.h"

namespace {

TEST(AvLib, LoadsEveryLibraryAndBindsItsEntryPoints) {
  lv::LoadAVLibraries();
  lv::LoadAVLibraries();  // a second call loads and registers nothing more
  ASSERT_TRUE(lv::AVLibrariesLoaded());
  ASSERT_NE(lv::AV.avcodec_version, nullptr);
  EXPECT_EQ(lv::AV.avcodec_version() >> 16, static_cast<unsigned>(LIBAVCODEC_VERSION_MAJOR));
  EXPECT_EQ(lv::AV.avformat_version() >> 16, static_cast<unsigned>(LIBAVFORMAT_VERSION_MAJOR));
  EXPECT_EQ(lv::AV.avfilter_version() >> 16, static_cast<unsigned>(LIBAVFILTER_VERSION_MAJOR));
  EXPECT_EQ(lv::AV.swresample_version() >> 16, static_cast<unsigned>(LIBSWRESAMPLE_VERSION_MAJOR));
  EXPECT_NE(lv::AV.avcodec_find_encoder_by_name("mpeg4"), nullptr);
  EXPECT_NE(lv::AV.avfilter_get_by_name("buffersink"), nullptr);
  // The script filter's libraries are not shipped here; nothing else depends on them.
  EXPECT_FALSE(lv::AviSynthAvailable());
}

// Loading from folder fails on the first library, naming it, and binds
// nothing of it; loading from the usual place afterwards succeeds.
void ExpectFirstLibraryFailsFrom(const std::string& folder) {
  lv::SetAVLibraryDirectory(folder);
  try {
    lv::LoadAVLibraries();
    ADD_FAILURE() << "loading from " << folder << " succeeded";
  } catch (const lv::EAVError& error) {
    EXPECT_EQ(std::string(error.what()), std::string("Can not load ") + lv::AVLibraryFileName(0));
  }
  EXPECT_FALSE(lv::AVLibrariesLoaded());
  EXPECT_EQ(lv::AV.avutil_version, nullptr);
  lv::SetAVLibraryDirectory("");
  lv::LoadAVLibraries();
  EXPECT_TRUE(lv::AVLibrariesLoaded());
}

TEST(AvLib, MissingLibraryIsNamedAndALaterCallResumes) {
  lv::UnloadAVLibraries();
  EXPECT_EQ(lv::AV.avcodec_version, nullptr);
  ExpectFirstLibraryFailsFrom("no-such-folder-4711");
  EXPECT_NE(lv::AV.avformat_open_input, nullptr);
}

#ifndef _WIN32
TEST(AvLib, ALibraryWithoutItsEntryPointsIsNamedAsMissing) {
  // The C library stands in for the first media library: it loads, but has
  // none of its functions, as a library of another release might lack some.
  Dl_info info{};
  ASSERT_NE(dladdr(dlsym(RTLD_DEFAULT, "gnu_get_libc_version"), &info), 0);
  const std::filesystem::path folder = lv::test::Utf8Path(lv::test::TempPath("other-release"));
  std::filesystem::create_directories(folder);
  std::filesystem::create_symlink(info.dli_fname, folder / lv::AVLibraryFileName(0));
  lv::UnloadAVLibraries();
  ExpectFirstLibraryFailsFrom(folder.string());
}
#endif

#ifdef _WIN32
// A library that the system will not release (its handle was released
// behind the engine's back) is an internal error naming the unit, raised
// once everything else is released; a later load starts afresh.
TEST(AvLib, ALibraryThatCannotBeReleasedIsAnInternalError) {
  lv::LoadAVLibraries();
  const char* last = lv::AVLibraryFileName(lv::AVLibraryCount() - 1);
  HMODULE module = GetModuleHandleA(last);
  ASSERT_NE(module, nullptr);
  ASSERT_TRUE(FreeLibrary(module));
  try {
    lv::UnloadAVLibraries();
    ADD_FAILURE() << "the refused release went unreported";
  } catch (const std::logic_error& error) {
    const std::string text = error.what();
    EXPECT_EQ(text.rfind("Assertion failed (avlib): could not release ", 0), 0u) << text;
    EXPECT_NE(text.find(last), std::string::npos) << text;
  }
  EXPECT_FALSE(lv::AVLibrariesLoaded());
  EXPECT_EQ(lv::AV.avcodec_version, nullptr);
  lv::LoadAVLibraries();
  EXPECT_NE(lv::AV.avcodec_find_encoder_by_name("mpeg4"), nullptr);
}
#endif

// Lines of level 24 or lower of a registered worker reach its converter.
class RecordingConverter : public lv::IConverterLog {
public:
  int LogLevel() const override { return AV_LOG_WARNING; }
  void LibraryLogLine(int level, const std::string& line) override {
    levels += std::to_string(level) + " ";
    lines += line;
  }
  std::string levels, lines;
};

TEST(AvLib, LogLinesReachOnlyTheConverterOfTheLoggingThread) {
  lv::LoadAVLibraries();
  RecordingConverter converter;
  lv::AV.av_log(nullptr, AV_LOG_ERROR, "unregistered thread %d\n", 1);
  {
    lv::ConverterThreadRegistration registration(&converter);
    lv::AV.av_log(nullptr, AV_LOG_ERROR, "error %d\n", 2);
    lv::AV.av_log(nullptr, AV_LOG_INFO, "information\n");
    lv::AV.av_log(nullptr, AV_LOG_WARNING, "%s\n", std::string(3000, 'x').c_str());
  }
  lv::AV.av_log(nullptr, AV_LOG_ERROR, "after unregistering\n");
  EXPECT_EQ(converter.levels, "16 24 ");
  EXPECT_EQ(converter.lines, "error 2\n" + std::string(1024, 'x'));
  EXPECT_EQ(lv::RegisteredConverterThreads(), 0);
}

TEST(AvLib, SmallRoutines) {
  lv::LoadAVLibraries();
  EXPECT_EQ(lv::SwapRedBlue(0xAAFF8000u), 0x000080FFu);
  EXPECT_EQ(lv::CompareRationals({1, 25}, {2, 50}), 0);
  EXPECT_GT(lv::CompareRationals({1, 25}, {1, 30}), 0);
  EXPECT_LT(lv::CompareRationals({1, 30}, {1, 25}), 0);
  EXPECT_NE(lv::CompareRationals({1, 0}, {1, 0}), 0);
  EXPECT_EQ(lv::RgbToY(0, 0, 0), 16);
  EXPECT_EQ(lv::RgbToY(255, 255, 255), 235);
  EXPECT_EQ(lv::RgbToU(128, 128, 128, 0), 128);
  EXPECT_EQ(lv::RgbToV(128, 128, 128, 0), 128);
  EXPECT_EQ(lv::RgbToU(4 * 77, 4 * 77, 4 * 77, 2), 128);  // four summed pixels
  const AVRational ntsc = lv::DoubleToRational(30000.0 / 1001.0, 100000);
  EXPECT_EQ(ntsc.num, 30000);
  EXPECT_EQ(ntsc.den, 1001);
  const AVRational square = lv::DoubleToRational(1.0, 255);
  EXPECT_EQ(square.num, 1);
  EXPECT_EQ(square.den, 1);
}

TEST(AvLib, GuessCorrectPtsPrefersTimestampsThatIncrease) {
  lv::PtsCorrection state;
  lv::InitPtsCorrection(state);
  EXPECT_EQ(lv::GuessCorrectPts(state, 10, 5), 10);
  // pts repeat while dts increase: after more faulty pts than faulty dts, dts wins.
  EXPECT_EQ(lv::GuessCorrectPts(state, 10, 6), 6);
  EXPECT_EQ(lv::GuessCorrectPts(state, AV_NOPTS_VALUE, AV_NOPTS_VALUE), AV_NOPTS_VALUE);
}

}  // namespace
