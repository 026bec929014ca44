// DvdBench: the engine converting a DVD title, read through the DVD title
// stream, against the ffmpeg command line of the same library release
// converting the same title's VOB files joined with the concat protocol;
// side by side in one run, same encoders and settings.
//
//   DvdBench [FOLDER]
//       Linux host only (it runs the reference through a POSIX shell). Makes
//       the test disc with a one-minute title 1 of 720x480 MPEG-2 in
//       FOLDER/dvd (default: a folder "bench-dvd" in the current one) with
//       tests/media/make-dvd.sh, then prints, per case, the seconds of the
//       engine and of the reference and the ratio of the engine's throughput
//       to the reference's (above 1: the engine is faster):
//         1. title 1 to MPEG-4 + MP3 in AVI      engine (DVD stream) vs ffmpeg (concat: VOBs)
//         2. the same, the engine also on the concat: VOBs, which shows the
//            cost of the DVD reading within a conversion
//         3. reading the title alone: DVD stream vs the VOB files
//       With LUMIVARTA_BENCH_SMOKE set (the tests' check that the program
//       still runs), the title is four seconds long, every case runs once
//       with one codec thread, and the figures mean nothing.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "AVConverter.h"
#include "BenchMainThread.h"
#include "DvdSource.h"
#include "MainThread.h"
#include "TestFolders.h"
#include "avlib.h"
#include "dvd.h"

namespace {

using Clock = std::chrono::steady_clock;

using lv::bench::Queue;
// MPEG-4 at 1.5 Mbit/s and MP3 at 128 kbit/s, codec threads chosen by the
// libraries: what the reference command line below asks for.
bool Smoke() { return std::getenv("LUMIVARTA_BENCH_SMOKE") != nullptr; }

bool Convert(const std::string& input, const std::string& output) {
  lv::TAVConverter converter;
  converter.InputFiles().Add(input);
  converter.OutputFiles().Add(output);
  lv::TAVConvertOptions& options = converter.ConvertOptions();
  options.VideoOptions().SetEncoderVideoCodecName("mpeg4");
  options.VideoOptions().SetBitrate(1500000);
  options.AudioOptions().SetEncoderAudioCodecName("libmp3lame");
  options.AudioOptions().SetBitrate(128000);
  options.SetThreadCount(Smoke() ? 1 : 0);  // ThreadSanitizer cannot see the libraries' own locks
  bool completed = false;
  converter.OnComplete = [&completed](lv::TAVConverter&) { completed = true; };
  converter.OnFailed = [](lv::TAVConverter&, const std::string& message) {
    std::fprintf(stderr, "engine: %s\n", message.c_str());
  };
  converter.Convert();
  Queue().WaitFor([&converter] { return !converter.Running(); }, std::chrono::hours(1));
  return completed;
}

bool Shell(const std::string& command) { return std::system(command.c_str()) == 0; }
std::string Quote(const std::string& text) { return "'" + text + "'"; }

double Seconds(const std::function<bool()>& run, bool& ok) {
  const auto start = Clock::now();
  ok = run() && ok;
  return std::chrono::duration<double>(Clock::now() - start).count();
}

int Measure(const std::string& folder) {
  std::filesystem::create_directories(folder);
  const std::string disc = std::filesystem::absolute(folder + "/dvd").string();
  if (!Shell("bash " + Quote(std::string(lv::test::MediaScriptsFolder()) + "/make-dvd.sh") + " " + Quote(disc) + (Smoke() ? " 4" : " 60"))) {
    std::fprintf(stderr, "could not make the disc %s\n", disc.c_str());
    return 1;
  }
  // Title 1 has a title set of its own: its VOB files are VTS_01_1.VOB ...
  std::string concat = "concat:";
  for (int part = 1; std::filesystem::exists(disc + "/VIDEO_TS/VTS_01_" + std::to_string(part) + ".VOB"); ++part)
    concat += (part > 1 ? "|" : "") + disc + "/VIDEO_TS/VTS_01_" + std::to_string(part) + ".VOB";

  bool ok = true;
  std::printf("%-48s %9s %9s %7s\n", "case", "engine s", "ref s", "ratio");
  // Each side runs kRounds times, alternating, each going first in turn, and
  // its best time counts.
  const int kRounds = Smoke() ? 1 : 4;
  auto compare = [&](const char* name, const std::function<bool()>& engine, const std::function<bool()>& reference) {
    double bestEngine = 1e300, bestReference = 1e300;
    for (int round = 0; round < kRounds; ++round) {
      if (round % 2 == 1) bestReference = std::min(bestReference, Seconds(reference, ok));
      bestEngine = std::min(bestEngine, Seconds(engine, ok));
      if (round % 2 == 0) bestReference = std::min(bestReference, Seconds(reference, ok));
    }
    std::printf("%-48s %9.2f %9.2f %7.2f\n", name, bestEngine, bestReference, bestReference / bestEngine);
    std::fflush(stdout);
  };
  const auto engineDvd = [&] {
    // A new stream each round, as each task gets its own.
    std::shared_ptr<lv::TStreamSource> source = lv::OpenDvdSource({disc, 1, 1, 2, 1});
    return Convert(source->Name(), folder + "/engine-dvd.avi");
  };
  const auto reference = [&] {
    return Shell("ffmpeg -nostdin -hide_banner -loglevel error -y -i " + Quote(concat) +
                 " -c:v mpeg4 -b:v 1500k -c:a libmp3lame -b:a 128k " + Quote(folder + "/reference.avi"));
  };
  compare("1 DVD title 1 (DVD stream) vs ffmpeg (concat VOBs)", engineDvd, reference);
  compare("2 DVD title 1 (DVD stream) vs engine (concat VOBs)", engineDvd,
          [&] { return Convert(concat, folder + "/engine-concat.avi"); });
  // The reading alone, in the library's 32 KB pieces: the title through the
  // DVD stream against its VOB files read from the file system.
  const auto readStream = [&] {
    lv::TDvdStream stream(disc, 2, 1, 1, 1);
    std::vector<uint8_t> piece(32768);
    int64_t total = 0;
    for (int n; (n = stream.Read(piece.data(), 32768)) > 0;) total += n;
    return total == stream.GetSize();
  };
  const auto readFiles = [&] {
    std::vector<char> piece(32768);
    for (int part = 1;; ++part) {
      std::ifstream file(disc + "/VIDEO_TS/VTS_01_" + std::to_string(part) + ".VOB", std::ios::binary);
      if (!file) return part > 1;
      while (file.read(piece.data(), 32768) || file.gcount() > 0) {
      }
    }
  };
  compare("3 reading title 1: DVD stream vs VOB files", readStream, readFiles);
  if (!ok) std::fprintf(stderr, "some conversions failed\n");
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    lv::LoadAVLibraries();
    Queue();
    return Measure(argc > 1 ? argv[1] : "bench-dvd");
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
}
