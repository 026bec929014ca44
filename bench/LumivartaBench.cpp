// LumivartaBench: converts one file from the command line with the engine,
// and measures the engine's throughput against the ffmpeg command line of the
// same library release, side by side in one run on the same inputs.
//
//   LumivartaBench convert INPUT OUTPUT [name=value ...]
//       vcodec= acodec= vb= ab= size=WxH ss= t= (seconds) vf= threads= format=
//       vcopy=1 acopy=1 an=1 vn=1 ar= ac= frames= progress= (ms) vtag=XVID,
//       profile=N (the built-in profile of catalogue row N, from 1, applied
//       as the new-conversion wizard applies it; settings after it change
//       it), and any other name=value goes to the library options
//       (CodecOptions).
//       Exit code 0 when the conversion completed, 1 when it failed or
//       was stopped, 2 for a usage error.
//
//   LumivartaBench measure [FOLDER [CASE...]]
//       Linux host only: it runs the reference programs through a POSIX
//       shell. Makes a 720p H.264 + AAC input (10 s) in FOLDER (default: a folder
//       "bench-media" in the current one) with the ffmpeg command, then
//       prints, per case, the seconds of the engine and of the reference and
//       the ratio of the engine's throughput to the reference's (above 1:
//       the engine is faster), of the cases given by number or of all:
//         1. H.264 + AAC in MP4        engine vs ffmpeg
//         2. MPEG-4 + MP3 in AVI       engine vs ffmpeg
//         3. case 1 four times at once (one process) vs four ffmpeg processes
//         4. case 1                    engine vs HandBrakeCLI (same x264 settings)
//         5. case 2 with a progress report after every packet vs every 100 ms
//         6. case 2 with every kind of the wizard's video filters (a logo,
//            Chinese overlay text, subtitles, flips, negative, a box and a
//            rotation) vs ffmpeg with the same graph, as the engine
//            translates it
//       With LUMIVARTA_BENCH_SMOKE set (the tests' check that the program
//       still runs), the input is one second of 160x120, every case runs
//       once with one codec thread, and the figures mean nothing.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "AVConverter.h"
#include "AVProfile.h"
#include "BenchMainThread.h"
#include "FilterText.h"
#include "MainThread.h"
#include "Strings.h"
#include "avlib.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Setting {
  std::string name, value;
};

std::vector<Setting> ParseSettings(int argc, char** argv, int first) {
  std::vector<Setting> settings;
  for (int i = first; i < argc; ++i) {
    const std::string text = argv[i];
    const size_t equals = text.find('=');
    if (equals == std::string::npos) {
      settings.push_back({text, "1"});
    } else {
      settings.push_back({text.substr(0, equals), text.substr(equals + 1)});
    }
  }
  return settings;
}

// A command line the program cannot follow.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// As the wizard does: no forced input format, a codec thread a processor,
// then the profile's own settings.
void ApplyBuiltInProfile(lv::TAVConvertOptions& options, const std::string& row) {
  lv::TAVProfileList list;
  lv::LoadBuiltInProfiles(list);
  const int index = std::atoi(row.c_str()) - 1;
  if (index < 0 || index >= list.Count())
    throw UsageError("profile=" + row + ": the catalogue has the rows 1 to " + std::to_string(list.Count()));
  options.SetInputFormat("");
  options.SetThreadCount(static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
  const lv::TAVProfile& profile = list.Profile(index);
  std::fprintf(stderr, "profile %d: %s\n", index + 1, profile.Description().c_str());
  profile.ApplyTo(options);
}

void Apply(lv::TAVConverter& converter, const std::vector<Setting>& settings) {
  lv::TAVConvertOptions& options = converter.ConvertOptions();
  lv::TVideoOptions& video = options.VideoOptions();
  lv::TAudioOptions& audio = options.AudioOptions();
  for (const Setting& s : settings) {
    const std::string& v = s.value;
    if (s.name == "vcodec") video.SetEncoderVideoCodecName(v);
    else if (s.name == "acodec") audio.SetEncoderAudioCodecName(v);
    else if (s.name == "vb") video.SetBitrate(std::stoi(v));
    else if (s.name == "ab") audio.SetBitrate(std::stoi(v));
    else if (s.name == "size") {
      video.SetFrameWidth(std::stoi(v));
      video.SetFrameHeight(std::stoi(v.substr(v.find('x') + 1)));
    } else if (s.name == "ss") options.SetStartTime(static_cast<int64_t>(std::stod(v) * 1e6));
    else if (s.name == "t") options.SetRecordingTime(static_cast<int64_t>(std::stod(v) * 1e6));
    else if (s.name == "vf") options.FilterOptions().SetVideoFilters(v);
    else if (s.name == "threads") options.SetThreadCount(std::stoi(v));
    else if (s.name == "format") options.SetOutputFormat(v);
    else if (s.name == "vcopy") video.SetVideoStreamCopy(v == "1");
    else if (s.name == "acopy") audio.SetAudioStreamCopy(v == "1");
    else if (s.name == "vn") video.SetVideoDisable(v == "1");
    else if (s.name == "an") audio.SetAudioDisable(v == "1");
    else if (s.name == "ar") audio.SetAudioSampleRate(std::stoi(v));
    else if (s.name == "ac") audio.SetAudioChannels(std::stoi(v));
    else if (s.name == "frames") video.SetMaxFrames(std::stoi(v));
    else if (s.name == "progress") converter.SetProgressInterval(std::stoi(v));
    else if (s.name == "vtag" && v.size() == 4) video.SetVideoCodecTag(MKTAG(v[0], v[1], v[2], v[3]));
    else if (s.name == "profile") ApplyBuiltInProfile(options, v);
    else options.SetAdvancedOption(s.name, v);
  }
}

// Workers report to it (BenchMainThread.h).
using lv::bench::Queue;

// Runs the conversions side by side in this process; true when all completed.
bool ConvertAll(const std::vector<std::pair<std::string, std::string>>& files, const std::vector<Setting>& settings,
                bool verbose) {
  std::vector<std::unique_ptr<lv::TAVConverter>> converters;
  int completed = 0;
  for (const auto& [input, output] : files) {
    auto converter = std::make_unique<lv::TAVConverter>();
    converter->InputFiles().Add(input);
    converter->OutputFiles().Add(output);
    Apply(*converter, settings);
    converter->OnComplete = [&completed](lv::TAVConverter&) { ++completed; };
    if (verbose) {
      converter->OnLog = [](lv::TAVConverter&, int, const std::string& text) { std::fprintf(stderr, "%s", text.c_str()); };
      converter->OnProgress = [](lv::TAVConverter& sender) {
        std::fprintf(stderr, "\r%3d%%  %s left   ", sender.Progress(), lv::FormatSecondsHMS(sender.GetLeftTime()).c_str());
      };
    }
    converters.push_back(std::move(converter));
  }
  for (auto& converter : converters) converter->Convert();
  Queue().WaitFor(
      [&converters] {
        for (auto& converter : converters)
          if (converter->Running()) return false;
        return true;
      },
      std::chrono::hours(24));
  if (verbose) std::fprintf(stderr, "\n");
  return completed == static_cast<int>(files.size());
}

#ifndef _WIN32
double Seconds(const std::function<bool()>& run, bool& ok) {
  const auto start = Clock::now();
  ok = run() && ok;
  return std::chrono::duration<double>(Clock::now() - start).count();
}

bool Shell(const std::string& command) { return std::system(command.c_str()) == 0; }

std::string Quote(const std::string& text) { return "'" + text + "'"; }

// The stored filter text of every kind of the wizard's filters, with the
// logo and the subtitles it needs made in folder; "" when they could not be
// made.
std::string AllFilters(const std::string& folder) {
  const std::string logo = folder + "/logo.png", lines = folder + "/lines.srt";
  const std::string font = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
  if (!Shell("ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i color=c=red:s=96x48 -frames:v 1 " +
             Quote(logo))) {
    std::fprintf(stderr, "could not make %s with the ffmpeg command\n", logo.c_str());
    return {};
  }
  if (std::FILE* file = std::fopen(lines.c_str(), "w")) {
    for (int i = 0; i < 5; ++i)
      std::fprintf(file, "%d\n00:00:%02d,000 --> 00:00:%02d,500\n第 %d 行 line %d\n\n", i + 1, 2 * i, 2 * i + 1, i + 1, i + 1);
    std::fclose(file);
  }
  const std::string text = "drawtext=fontfile=\\'" + lv::EscapeFilterPath(font) + "\\'#text='" +
                           lv::EscapeOverlayText("中文水印\r\nLumivarta") +
                           "'#x=40#y=40#fontsize=48#fgcolor=0xFFFF00FF#bgcolor=0x0000FF00";
  const std::string subtitles = "ass=filename$" + lv::EscapeSubtitleValue(lines) + "#font$" +
                                lv::EscapeSubtitleValue(font) + "#color$0xFFFFFF00";
  return lv::JoinFilterTexts({"vflip,hflip,drawbox=100:100:400:300:Red,negate",
                              "movie=0:png:" + lv::EscapeFilterPath(logo) + " [wm];[in][wm] overlay=20:600:1 [out]",
                              text, subtitles, "rotate=10"});
}

int Measure(const std::string& folder, const std::vector<int>& only) {
  const bool smoke = std::getenv("LUMIVARTA_BENCH_SMOKE") != nullptr;
  std::filesystem::create_directories(folder);
  const std::string input = folder + (smoke ? "/input-smoke.mp4" : "/input-720p.mp4");
  const std::string size = smoke ? "160x120" : "1280x720", seconds = smoke ? "1" : "10";
  if (!std::filesystem::exists(input) &&
      !Shell("ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i testsrc2=size=" + size +
             ":rate=25:duration=" + seconds + " -f lavfi -i sine=frequency=440:sample_rate=44100:duration=" +
             seconds + " -ac 2 -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac -b:a 128k " + Quote(input))) {
    std::fprintf(stderr, "could not make %s with the ffmpeg command\n", input.c_str());
    return 1;
  }
  const std::string ff = "ffmpeg -nostdin -hide_banner -loglevel error -y -i " + Quote(input) + " ";
  // Same encoders and settings on both sides: libx264 at its defaults (CRF 23,
  // preset medium) and AAC at 128 kbit/s; MPEG-4 at 1.5 Mbit/s and MP3 at 128
  // kbit/s; codec threads chosen by the libraries on both sides.
  // (One codec thread for the smoke run: ThreadSanitizer cannot see the
  // libraries' own locks.)
  const std::string threads = smoke ? "1" : "0";
  const std::vector<Setting> h264 = {{"vcodec", "libx264"}, {"acodec", "aac"}, {"ab", "128000"}, {"threads", threads}};
  const std::string ffH264 = "-c:v libx264 -c:a aac -b:a 128k ";
  const std::vector<Setting> xvid = {{"vcodec", "mpeg4"}, {"vtag", "XVID"}, {"vb", "1500000"}, {"acodec", "libmp3lame"},
                                     {"ab", "128000"}, {"threads", threads}};
  const std::string ffXvid = "-c:v mpeg4 -vtag XVID -b:v 1500k -c:a libmp3lame -b:a 128k ";
  bool ok = true;
  std::printf("%-44s %9s %9s %7s\n", "case", "engine s", "ref s", "ratio");
  auto report = [](const char* name, double engine, double reference) {
    std::printf("%-44s %9.2f %9.2f %7.2f\n", name, engine, reference, reference / engine);
    std::fflush(stdout);
  };

  // Each side runs kRounds times, alternating with the other and each going
  // first in turn, and its best time counts: so neither side gains from going
  // first (cold caches, clock ramping) or from a moment of load on the machine.
  const int kRounds = smoke ? 1 : 3;
  auto compare = [&](const char* name, const std::function<bool()>& engine, const std::function<bool()>& reference) {
    if (!only.empty() && std::find(only.begin(), only.end(), name[0] - '0') == only.end()) return 0.0;
    double bestEngine = 1e300, bestReference = 1e300;
    for (int round = 0; round < kRounds; ++round) {
      const bool referenceFirst = round % 2 == 1;
      if (reference && referenceFirst) bestReference = std::min(bestReference, Seconds(reference, ok));
      bestEngine = std::min(bestEngine, Seconds(engine, ok));
      if (reference && !referenceFirst) bestReference = std::min(bestReference, Seconds(reference, ok));
    }
    if (reference) report(name, bestEngine, bestReference);
    return bestEngine;
  };

  const auto engine1 = [&] { return ConvertAll({{input, folder + "/e1.mp4"}}, h264, false); };
  compare("1 H.264+AAC MP4 vs ffmpeg", engine1, [&] { return Shell(ff + ffH264 + Quote(folder + "/r1.mp4")); });

  const auto engine2 = [&] { return ConvertAll({{input, folder + "/e2.avi"}}, xvid, false); };
  compare("2 MPEG-4+MP3 AVI vs ffmpeg", engine2, [&] { return Shell(ff + ffXvid + Quote(folder + "/r2.avi")); });

  std::vector<std::pair<std::string, std::string>> four;
  std::string ffFour;
  for (int i = 0; i < 4; ++i) {
    four.emplace_back(input, folder + "/e3-" + std::to_string(i) + ".mp4");
    ffFour += ff + ffH264 + Quote(folder + "/r3-" + std::to_string(i) + ".mp4") + " & ";
  }
  compare("3 four H.264+AAC at once vs four ffmpeg", [&] { return ConvertAll(four, h264, false); },
          [&] { return Shell("bash -c " + Quote(ffFour + "wait")); });

  if (Shell("command -v HandBrakeCLI >/dev/null 2>&1")) {
    compare("4 H.264+AAC MP4 vs HandBrakeCLI", engine1, [&] {
      return Shell("HandBrakeCLI -i " + Quote(input) + " -o " + Quote(folder + "/r4.mp4") +
                   " -e x264 -q 23 --encoder-preset medium --cfr -E av_aac -B 128 > /dev/null 2>&1");
    });
  } else {
    std::printf("4 HandBrakeCLI is not installed\n");
  }

  std::vector<Setting> everyPacket = xvid;
  everyPacket.push_back({"progress", "0"});
  compare("5 progress every packet vs every 100 ms",
          [&] { return ConvertAll({{input, folder + "/e5.avi"}}, everyPacket, false); }, engine2);
  const std::string filters = AllFilters(folder);
  if (filters.empty()) return 1;
  std::vector<Setting> filtered = xvid;
  filtered.push_back({"vf", filters});
  // The graph goes to the ffmpeg command in a file: it is no shell word.
  const std::string script = folder + "/filters.txt";
  if (std::FILE* file = std::fopen(script.c_str(), "w")) {
    std::fputs(lv::TranslateFilterText(filters, lv::FontFamilyOfFile).c_str(), file);
    std::fclose(file);
  }
  compare("6 MPEG-4+MP3 AVI, all filters vs ffmpeg",
          [&] { return ConvertAll({{input, folder + "/e6.avi"}}, filtered, false); },
          [&] {
            return Shell(ff + ffXvid + "-filter_script:v " + Quote(script) + " " + Quote(folder + "/r6.avi"));
          });
  if (!ok) std::fprintf(stderr, "some conversions failed\n");
  return ok ? 0 : 1;
}
#endif

}  // namespace

int main(int argc, char** argv) {
  try {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "convert" && argc >= 4) {
      Queue();
      return ConvertAll({{argv[2], argv[3]}}, ParseSettings(argc, argv, 4), true) ? 0 : 1;
    }
    if (mode == "measure") {
#ifdef _WIN32
      std::fprintf(stderr,
                   "measure runs on the Linux host only: it starts the ffmpeg command line and HandBrakeCLI "
                   "through a POSIX shell. Use the host build (cmake --preset host).\n");
      return 2;
#else
      Queue();
      std::vector<int> only;
      for (int i = 3; i < argc; ++i) only.push_back(std::atoi(argv[i]));
      return Measure(argc > 2 ? argv[2] : "bench-media", only);
#endif
    }
  } catch (const UsageError& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 2;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
  std::fprintf(stderr,
               "usage: LumivartaBench convert INPUT OUTPUT [name=value ...]\n"
               "       LumivartaBench measure [FOLDER [CASE...]]\n");
  return 2;
}
