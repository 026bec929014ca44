// One run of a converter: the tables of inputs, outputs and their streams,
// and the stages that work on them. Private to the engine.
//
// The stages, one file each, in the order a conversion goes through them:
//   AVSetup.cpp        option routing, opening inputs, creating outputs
//   AVTranscode.cpp    mapping streams, opening codecs, the main loop, the end
//   AVPacketPath.cpp   a packet's way: decode, filter, encode, write
//   AVFilterGraph.cpp  the video filter graph between decoder and encoder
// The worker that drives them is AVConvertThread.cpp (threads, ownership and
// locks are described there).
//
// Failures are EAVError exceptions whose message is the text the user sees;
// the stage that fails may leave a reason (a library error text) in detail_,
// which the report shows when the libraries logged nothing better.
#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "AVConverter.h"
#include "Strings.h"
#include "avlib.h"
#include "synth.h"

namespace lv {

struct TOutputStream;

struct TInputFile {
  AVFormatContext* context = nullptr;
  std::string name;
  int64_t tsOffset = 0;  // microseconds added to every timestamp
  bool eof = false;
  bool readFailed = false;  // ended by a read error, not by its end
  int readError = 0;
  std::string readErrorText;
  bool noPacket = false;
  int firstStream = 0;
  int streamCount = 0;
  std::vector<double> tsScale;  // per stream; 0: none
  // Packets read ahead (to learn a stream's parameters by decoding), which
  // the main loop takes before it reads on.
  std::deque<AVPacket*> pending;
};

struct TInputStream {
  int file = 0;
  int index = 0;
  AVStream* stream = nullptr;
  AVCodecContext* decoder = nullptr;
  bool discarded = false;
  bool taken = false;
  bool decoding = false;
  int64_t startClock = 0;            // rate emulation
  int64_t pts = 0;                   // microseconds
  int64_t nextPts = AV_NOPTS_VALUE;  // microseconds
  AVFrame* frame = nullptr;          // the decoded frame being handed on
  std::vector<TOutputStream*> outputs;
  // Frames (and subtitles) decoded, and decodes that failed with the last
  // failure's text: the decoder's own line, or the library's error text.
  int64_t decodedFrames = 0, decodeErrors = 0;
  std::string decodeError;
};

// The video filter graph of one encoded output stream and what it was
// built for.
struct TVideoGraph {
  AVFilterGraph* graph = nullptr;
  AVFilterContext* source = nullptr;
  AVFilterContext* sink = nullptr;  // in the script's second graph when there is a script
  int width = 0, height = 0, format = -1;  // the pictures the source takes
  AVRational sampleAspect{0, 1};
  int filterWidth = 0, filterHeight = 0;   // what the user's filters see
  std::unique_ptr<TScriptStage> script;    // the script and the graph behind it
};

struct TOutputStream {
  int file = 0;
  int index = 0;        // within its file
  int globalIndex = 0;  // over all output files, in creation order
  AVMediaType type = AVMEDIA_TYPE_UNKNOWN;
  AVStream* stream = nullptr;
  AVCodecContext* encoder = nullptr;
  const AVCodec* codec = nullptr;
  bool copy = false;
  bool encoding = false;
  TInputStream* source = nullptr;
  TInputStream* sync = nullptr;
  AVDictionary* encoderOptions = nullptr;
  std::vector<AVBSFContext*> bitstreamFilters;

  int64_t frameNumber = 0;
  int64_t syncOpts = 0;        // encoder time-base units: frames or samples
  int64_t position = 0;        // microseconds of output written so far
  bool wroteKeyFrame = false;
  bool finished = false;       // limit reached: takes no more data

  // video
  TVideoGraph graph;
  // The picture the encoder is bound to where it takes only fixed ones (DV);
  // 0 and -1: what the options and the source give.
  int fixedWidth = 0, fixedHeight = 0, fixedFormat = -1;
  AVFrame* filtered = nullptr;
  // audio
  SwrContext* resampler = nullptr;
  int resampleFormat = -1, resampleRate = 0;
  AVChannelLayout resampleLayout{};
  AVAudioFifo* fifo = nullptr;
  AVFrame* converted = nullptr;
  bool audioStart = true;
  // two-pass
  std::FILE* passLog = nullptr;
};

struct TOutputFile {
  AVFormatContext* context = nullptr;
  std::string name;
  bool ownsFile = false;  // we created the file
  bool headerWritten = false;
  int64_t limitFileSize = 0;
  // The file being written: a temporary one beside the target, renamed over
  // it at the end, or the target itself where it is no plain file. The muxer
  // sees the target's name until its header is written.
  std::string writtenName;
  bool wrotePacket = false;  // the muxer took a packet
};

class TConversion {
public:
  explicit TConversion(TAVConverter& converter);
  ~TConversion();
  TConversion(const TConversion&) = delete;
  TConversion& operator=(const TConversion&) = delete;

  // AVSetup.cpp: everything before transcoding; throws EAVError.
  void Prepare();
  // AVTranscode.cpp: the transcoding stage; throws EAVError.
  void Transcode();
  // Closes and frees everything. What a run wrote takes the target's name
  // when it completed, or stopped after a packet was written; otherwise an
  // existing target stays as it was and nothing of the run is left.
  void Close(bool failed);

  const std::string& Detail() const { return detail_; }
  // A header went out: the target holds what this run wrote.
  bool HeadersWritten() const { return headersWritten_; }
  // The main loop ended through a Stop (not by the end of its inputs).
  bool Stopped() const { return stopped_; }
  // The reason an input stopped early, or "".
  std::string ReadFailure() const;

private:
  // ---- AVSetup.cpp
  void CheckTargetsAreNotSources();
  void ParseStreamMaps();
  void ResolveFormats();
  void OpenInputFile(int index);
  void SetForcedInputOptions(AVDictionary** options) const;
  int ParameterStream(int fileIndex, const AVFormatContext* context, AVMediaType type) const;
  void LogFrameRateDifference(const AVStream& stream, AVRational rate);
  void OpenOutputFile(int index);
  void NewStream(TOutputFile& file, AVMediaType type);
  void SetupVideoEncoder(TOutputStream& ost);
  void FitDvSystem(TOutputStream& ost, AVRational rate);
  void SetupAudioEncoder(TOutputStream& ost);
  void SetupBitstreamFilters(TOutputStream& ost, const TStrings& names);
  const AVCodec* FindEncoder(const std::string& name, AVMediaType type, bool& tagXvid);
  int CopyChapters(TInputFile& input, TOutputFile& output);

  // ---- AVTranscode.cpp
  void MapStreams();
  void SetTimeZero();
  void PrepareOutputStream(TOutputStream& ost);
  void OpenDecoder(TInputStream& ist);
  void LearnParametersByDecoding(TInputStream& ist);
  int ReadPacket(TInputFile& file, AVPacket* packet);
  void OpenEncoder(TOutputStream& ost);
  void SetupTwoPass(TOutputStream& ost);
  void MainLoop();
  void Finish();
  void CheckEverythingWasConverted();
  [[noreturn]] void FailDecoding(const TInputStream& ist);
  void PrintReport(bool final);
  bool LimitReached(const TOutputStream& ost) const;
  void AdjustTimestamps(TInputFile& file, TInputStream& ist, AVPacket* packet);

  // ---- AVPacketPath.cpp
  // False when the packet could not be decoded.
  bool OutputPacket(TInputStream& ist, const AVPacket* packet);
  void CopyPacket(TOutputStream& ost, TInputStream& ist, const AVPacket* packet);
  bool DecodeSend(TInputStream& ist, const AVPacket* packet);
  bool DecodeFailed(TInputStream& ist, int code, int errorLinesBefore);
  void HandleFrame(TInputStream& ist, AVFrame* frame);
  void DoVideoOut(TOutputStream& ost, AVFrame* picture, AVRational timeBase);
  void DoAudioOut(TOutputStream& ost, AVFrame* samples);
  void DoSubtitleOut(TOutputStream& ost, AVSubtitle& subtitle, int64_t pts);
  void WriteSilence(TOutputStream& ost, int64_t samples);
  void EncodeAudioFromFifo(TOutputStream& ost, bool final);
  void Encode(TOutputStream& ost, AVFrame* frame);
  void WriteFrame(TOutputStream& ost, AVPacket* packet);
  void RunBitstreamFilters(TOutputStream& ost, size_t index, AVPacket* packet);
  void WriteFiltered(TOutputStream& ost, AVPacket* packet);
  void FlushStream(TOutputStream& ost);

  // ---- AVFilterGraph.cpp
  void ConfigureVideoFilters(TOutputStream& ost, int width, int height, int format, AVRational sar);
  void FeedFilterGraph(TOutputStream& ost, AVFrame* frame);
  void DrainFilterGraph(TOutputStream& ost, bool flush);
  void FreeFilterGraph(TVideoGraph& graph);

  [[noreturn]] void Fail(const std::string& message, int code = 0);
  // Ends the run here when a Stop has come (before anything is written).
  void CheckStop();
  void OpenOutputTargets();
  void NameWrittenFile(TOutputFile& output);
  [[noreturn]] void FailWriting(const TOutputFile& output, const std::string& call, int code);
  // Close: the written file becomes the target, or goes; "" or why it could
  // not take the target's place (it is then kept).
  std::string SettleTarget(const TOutputFile& output, bool failed);
  // Tells the converter's owner the temporary names of the open targets.
  void ReportTemporaryFiles();
  // After a SettleTarget that succeeded: the target's name holds what was
  // written.
  bool HoldsWhatWasWritten(const TOutputFile& output, bool failed) const;
  void Log(int level, const std::string& text);
  void TakePrivateOptions(void* privateData);
  void LogUntakenOptions();
  int64_t StartOffset() const { return 0; }

  TAVConverter& converter_;
  TAVConvertOptions& options_;
  std::string detail_;

  std::vector<TInputFile> inputs_;
  std::vector<TInputStream> inputStreams_;
  std::vector<TOutputFile> outputs_;
  std::vector<TOutputStream*> outputStreams_;
  std::vector<std::pair<int, int>> streamMaps_;
  const AVInputFormat* inputFormat_ = nullptr;
  std::string captureFormat_;  // "bmpcap", "wavcap" or ""
  const AVOutputFormat* outputFormat_ = nullptr;
  int audioChannels_ = 0, audioSampleRate_ = 0, audioSampleFmt_ = -1;
  int frameWidth_ = 0, frameHeight_ = 0;
  int requestedPixFormat_ = -1;  // the options' pixel format before an input replaced it
  AVPacket* packet_ = nullptr;
  AVPacket* encoded_ = nullptr;
  std::vector<uint8_t> subtitleOut_;
  bool transcoding_ = false;
  bool headersWritten_ = false;
  bool stopped_ = false;
  std::set<std::string> privateTaken_;  // options of one encoder or muxer that a context took
};

// Choosing among the streams of an input.
// Whether the probe found what a decoder and an encoder need to start on the
// stream: its codec, and a picture size and pixel format, or a sample rate,
// channel count and sample format.
bool HasUsableParameters(const AVStream& stream);
// The frames of a stream: as the container counts them, else its duration
// times its frame rate (video) or its samples over a frame's (audio).
double StreamFrameCount(const AVFormatContext& context, const AVStream& stream);
// Whether stream a is a better source than b: usable parameters first, then
// more frames; equals keep b.
bool RanksAbove(const AVFormatContext& contextA, const AVStream& a, const AVFormatContext& contextB,
                const AVStream& b);
// The picture rate of a video stream as its timestamps give it, or {0, 1}
// when they give none that a picture sequence could have.
AVRational StreamFrameRate(AVFormatContext* context, AVStream* stream);

// Paths of the file system from UTF-8 names.
bool SameFile(const std::string& a, const std::string& b);
bool CreateFolderOf(const std::string& name);
void RemoveFile(const std::string& name);
// A name the file protocol opens (not "stream:1" or "http://..."), which is
// not there yet or is a plain file: one that can be written beside and
// replaced.
bool IsReplaceableFile(const std::string& name);
// Why an existing file of that name cannot be opened for writing; "" when it
// can or when there is none.
std::string WriteProblemOfExisting(const std::string& name);
// A name beside `name` that no file has yet.
std::string TemporaryNameFor(const std::string& name);
// Puts `from` in the place of `to`, replacing it; "" or the reason it failed.
std::string ReplaceFile(const std::string& from, const std::string& to);

}  // namespace lv
