/*
 * Checks that a TAVStream registered under a "stream:<id>" name stands in for a file: opening,
 * probing and packet reading through it give what the file itself gives. FileStream serves a
 * file's bytes and counts its reads, and ThrowingStream fails every read by throwing. Registration
 * holds a stream's id for one scope. Each test registers a stream before opening or probing its
 * name and declares the Registration after the stream, so the id is unregistered before the stream
 * is destroyed. Further tests cover id allocation, malformed names, cleanup after a failed open
 * and AVInputExists.
 */
#include "AVInput.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>
#include <string>

#include "AVProbe.h"
#include "TestMedia.h"
#include "avlib.h"

namespace {

using lv::test::MediaPath;

// A stream over a file, as a DVD title reader would be one over a disc.
class FileStream : public lv::TAVStream {
public:
  // Throws when the file cannot be opened, so file_ is never null once built and the destructor
  // can close it without a check.
  explicit FileStream(const std::string& path) : file_(std::fopen(path.c_str(), "rb")) {
    if (file_ == nullptr) throw std::runtime_error("cannot open " + path);
  }
  ~FileStream() override { std::fclose(file_); }
  FileStream(const FileStream&) = delete;
  FileStream& operator=(const FileStream&) = delete;

  // Returns the count fread gives, which is 0 at the end of the file; reads lets tests see whether
  // the stream was used at all.
  int Read(uint8_t* buffer, int size) override {
    ++reads;
    return static_cast<int>(std::fread(buffer, 1, static_cast<size_t>(size), file_));
  }
  int64_t Seek(int64_t offset, int whence) override {
    // AVSEEK_SIZE asks for the total size, not a move: at byte 100 of a 5000-byte file it returns
    // 5000 and leaves the position at 100.
    if (whence == AVSEEK_SIZE) {
      long here = std::ftell(file_);
      std::fseek(file_, 0, SEEK_END);
      long size = std::ftell(file_);
      std::fseek(file_, here, SEEK_SET);
      return size;
    }
    // Other whence values go straight to fseek; the result is the new position, or -1 when fseek
    // fails.
    if (std::fseek(file_, static_cast<long>(offset), whence) != 0) return -1;
    return std::ftell(file_);
  }

  int reads = 0;

private:
  FILE* file_;
};

class ThrowingStream : public lv::TAVStream {
public:
  // Stands for a disc that disappears: every read throws and every seek reports -1.
  int Read(uint8_t*, int) override { throw std::runtime_error("disc is gone"); }
  int64_t Seek(int64_t, int) override { return -1; }
};

// Keeps a stream registered for the length of a test.
class Registration {
public:
  // The id comes from RegisterAVStream in the initializer; copying is deleted so each id is
  // unregistered exactly once.
  explicit Registration(lv::TAVStream* stream) : id(lv::RegisterAVStream(stream)) {}
  ~Registration() { lv::UnregisterAVStream(id); }
  Registration(const Registration&) = delete;
  Registration& operator=(const Registration&) = delete;
  // Builds the name OpenAVInput and TAVProbe accept, e.g. id 3 gives "stream:3".
  std::string Name() const { return "stream:" + std::to_string(id); }
  const int id;
};

class AVInputTest : public testing::Test {
protected:
  void SetUp() override { lv::LoadAVLibraries(); }
};

struct Probed {
  bool video = false, audio = false;
  std::string videoCodec, audioCodec;
  int width = 0, height = 0, sampleRate = 0, channels = 0;
  double frameRate = 0;
};

// The braces fill Probed in member order, so the getters must stay in this order: flags, codec
// names, size, audio format, then frame rate.
Probed Probe(const std::string& name) {
  lv::TAVProbe probe;
  probe.SetFileName(name);
  probe.SetActive(true);
  EXPECT_TRUE(probe.Active()) << name;
  return {probe.HasVideo(),  probe.HasAudio(),   probe.VideoCodecName(), probe.AudioCodecName(), probe.VideoWidth(),
          probe.VideoHeight(), probe.SampleRate(), probe.Channels(),       probe.FrameRate()};
}

TEST_F(AVInputTest, StreamInputReadsAsTheFileDoes) {
  FileStream stream(MediaPath("clip.mp4"));
  Registration registration(&stream);

  AVFormatContext* fromStream = nullptr;
  AVFormatContext* fromFile = nullptr;
  ASSERT_EQ(lv::OpenAVInput(&fromStream, registration.Name(), nullptr, nullptr), 0);
  ASSERT_EQ(lv::OpenAVInput(&fromFile, MediaPath("clip.mp4"), nullptr, nullptr), 0);
  ASSERT_GE(lv::AV.avformat_find_stream_info(fromStream, nullptr), 0);
  ASSERT_GE(lv::AV.avformat_find_stream_info(fromFile, nullptr), 0);
  // A positive count shows that the data came through the stream's Read, not from a file opened by
  // name.
  EXPECT_GT(stream.reads, 0);
  EXPECT_STREQ(fromStream->iformat->name, fromFile->iformat->name);
  EXPECT_EQ(fromStream->duration, fromFile->duration);
  ASSERT_EQ(fromStream->nb_streams, fromFile->nb_streams);
  for (unsigned i = 0; i < fromFile->nb_streams; ++i) {
    EXPECT_EQ(fromStream->streams[i]->codecpar->codec_id, fromFile->streams[i]->codecpar->codec_id);
  }
  // Every packet arrives, with the same sizes, to the end of the data.
  AVPacket* packet = lv::AV.av_packet_alloc();
  int64_t streamBytes = 0, fileBytes = 0;
  // Each packet is unreferenced before the next read reuses it; each loop ends at the first
  // negative result, the end of the data.
  while (lv::AV.av_read_frame(fromStream, packet) >= 0) {
    streamBytes += packet->size;
    lv::AV.av_packet_unref(packet);
  }
  while (lv::AV.av_read_frame(fromFile, packet) >= 0) {
    fileBytes += packet->size;
    lv::AV.av_packet_unref(packet);
  }
  lv::AV.av_packet_free(&packet);
  EXPECT_GT(streamBytes, 0);
  EXPECT_EQ(streamBytes, fileBytes);

  lv::CloseAVInput(&fromStream);
  lv::CloseAVInput(&fromFile);
  EXPECT_EQ(fromStream, nullptr);
  EXPECT_EQ(fromFile, nullptr);
  // The first close set the pointer to null, so this call receives null.
  lv::CloseAVInput(&fromStream);  // closing nothing is harmless
}

TEST_F(AVInputTest, StreamInputProbesAsTheFileDoes) {
  FileStream stream(MediaPath("clip.mp4"));
  Registration registration(&stream);
  Probed byStream = Probe(registration.Name());
  Probed byFile = Probe(MediaPath("clip.mp4"));
  EXPECT_TRUE(byStream.video && byStream.audio);
  EXPECT_EQ(byStream.videoCodec, byFile.videoCodec);
  EXPECT_EQ(byStream.audioCodec, byFile.audioCodec);
  EXPECT_EQ(byStream.width, byFile.width);
  EXPECT_EQ(byStream.height, byFile.height);
  EXPECT_EQ(byStream.frameRate, byFile.frameRate);
  EXPECT_EQ(byStream.sampleRate, byFile.sampleRate);
  EXPECT_EQ(byStream.channels, byFile.channels);
  // A second input on the same stream reads it from the start again; an
  // extension after the number only helps to guess the format.
  Probed withExtension = Probe(registration.Name() + ".mp4");
  EXPECT_EQ(withExtension.videoCodec, byFile.videoCodec);
}

TEST_F(AVInputTest, StreamIdsAreNewAndUnregisteredIdsAreUnknown) {
  FileStream stream(MediaPath("clip.mp4"));
  // The same stream can hold two ids at once, and each must be unregistered on its own.
  int first = lv::RegisterAVStream(&stream);
  int second = lv::RegisterAVStream(&stream);
  EXPECT_GT(first, 0);
  EXPECT_NE(first, second);
  EXPECT_EQ(lv::FindAVStream(first), &stream);
  lv::UnregisterAVStream(first);
  EXPECT_EQ(lv::FindAVStream(first), nullptr);
  EXPECT_EQ(lv::FindAVStream(second), &stream);
  lv::UnregisterAVStream(second);
  // Released ids are not handed out again: the third differs from both.
  int third = lv::RegisterAVStream(&stream);
  EXPECT_NE(third, first);
  EXPECT_NE(third, second);
  lv::UnregisterAVStream(third);

  AVFormatContext* context = nullptr;
  // A well-formed but unregistered id gives ENOENT, as 0 does; text that is not a number, or one
  // too large for an int, gives EINVAL.
  EXPECT_EQ(lv::OpenAVInput(&context, "stream:" + std::to_string(first), nullptr, nullptr), AVERROR(ENOENT));
  EXPECT_EQ(context, nullptr);
  EXPECT_EQ(lv::OpenAVInput(&context, "stream:0", nullptr, nullptr), AVERROR(ENOENT));
  EXPECT_EQ(lv::OpenAVInput(&context, "stream:abc", nullptr, nullptr), AVERROR(EINVAL));
  EXPECT_EQ(lv::OpenAVInput(&context, "stream:99999999999999", nullptr, nullptr), AVERROR(EINVAL));
  // None of the failed opens read from the stream.
  EXPECT_EQ(stream.reads, 0);
}

TEST_F(AVInputTest, FailedStreamOpenFreesEverything) {
  // The leak checker of the host build watches the reading state here.
  FileStream text(MediaPath("notmedia.txt"));
  ThrowingStream broken;
  Registration textRegistration(&text);
  Registration brokenRegistration(&broken);
  // Data that is not media and a read that throws both fail the open and leave the pointer null.
  for (const std::string& name : {textRegistration.Name(), brokenRegistration.Name()}) {
    AVFormatContext* context = nullptr;
    EXPECT_LT(lv::OpenAVInput(&context, name, nullptr, nullptr), 0) << name;
    EXPECT_EQ(context, nullptr) << name;
  }
  // A context handed in is freed on failure too, as the library does.
  AVFormatContext* context = lv::AV.avformat_alloc_context();
  EXPECT_LT(lv::OpenAVInput(&context, textRegistration.Name(), nullptr, nullptr), 0);
  EXPECT_EQ(context, nullptr);
}

TEST_F(AVInputTest, InputExists) {
  FileStream stream(MediaPath("clip.mp4"));
  Registration registration(&stream);
  // An empty media name yields the folder, which does not count as an input, and id + 1000 was
  // never registered.
  const struct {
    std::string name;
    bool exists;
  } cases[] = {
      {MediaPath("clip.avi"), true},
      {MediaPath("测试 视频.avi"), true},
      {MediaPath("missing.avi"), false},
      {MediaPath(""), false},  // the folder itself
      {registration.Name(), true},
      {registration.Name() + ".vob", true},
      {"stream:" + std::to_string(registration.id + 1000), false},
      {"stream:", false},
  };
  for (const auto& c : cases) EXPECT_EQ(lv::AVInputExists(c.name), c.exists) << c.name;
}

}  // namespace
