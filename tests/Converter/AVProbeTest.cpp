#include "AVProbe.h"

#include <gtest/gtest.h>

#include <string>

#include "TestMedia.h"
#include "avlib.h"

namespace {

using lv::test::MediaPath;

class AVProbeTest : public testing::Test {
protected:
  void SetUp() override { lv::LoadAVLibraries(); }
};

// What the probe reads from each kind of file; see tests/media/make-inputs.sh.
struct ProbeCase {
  const char* file;
  const char* videoCodec;  // "" for no video stream
  int width, height;
  double frameRate;
  const char* audioCodec;  // compared up to its length: the MP3 decoder is "mp3float"
  int sampleRate, channels;
  int64_t audioBitrate;  // -1: only that it is positive
};

const ProbeCase kCases[] = {
    {"clip.avi", "mpeg4", 320, 240, 25, "mp3", 44100, 2, -1},
    {"clip.mp4", "h264", 640, 360, 25, "aac", 44100, 2, -1},
    {"tone.wav", "", 0, 0, 0, "pcm_s16le", 44100, 2, 1411200},
    {"tone.mp3", "", 0, 0, 0, "mp3", 44100, 2, -1},
    {"测试 视频.avi", "mpeg4", 320, 240, 25, "mp3", 44100, 2, -1},
    // The first of two video streams counts.
    {"two-video.mkv", "mpeg4", 320, 240, 25, "mp3", 44100, 2, -1},
    // The index comes first, so the file opens although its data end early.
    {"truncated.mp4", "h264", 640, 360, 25, "aac", 44100, 2, -1},
    // A first track without a single picture, whose clock would make up a
    // rate of 12800, is passed over for the one that has pictures.
    {"empty-track-first.mp4", "h264", 320, 240, 25, "", 0, 0, 0},
};

TEST_F(AVProbeTest, ReadsTheFirstVideoAndAudioStream) {
  for (const ProbeCase& c : kCases) {
    SCOPED_TRACE(c.file);
    lv::TAVProbe probe;
    probe.SetFileName(MediaPath(c.file));
    EXPECT_FALSE(probe.Active());  // naming the file opens nothing
    probe.SetActive(true);
    ASSERT_TRUE(probe.Active());
    EXPECT_EQ(probe.HasVideo(), *c.videoCodec != '\0');
    EXPECT_EQ(probe.VideoCodecName(), c.videoCodec);
    EXPECT_EQ(probe.VideoWidth(), c.width);
    EXPECT_EQ(probe.VideoHeight(), c.height);
    EXPECT_DOUBLE_EQ(probe.FrameRate(), c.frameRate);
    if (!probe.HasVideo()) {
      EXPECT_EQ(probe.VideoBitrate(), 0);
    }
    EXPECT_EQ(probe.HasAudio(), *c.audioCodec != '\0');
    EXPECT_EQ(probe.AudioCodecName().substr(0, std::string(c.audioCodec).size()), c.audioCodec);
    EXPECT_EQ(probe.SampleRate(), c.sampleRate);
    EXPECT_EQ(probe.Channels(), c.channels);
    if (c.audioBitrate >= 0 || !probe.HasAudio()) {
      EXPECT_EQ(probe.AudioBitrate(), c.audioBitrate);
    } else {
      EXPECT_GT(probe.AudioBitrate(), 0);
    }
  }
}

TEST_F(AVProbeTest, FailuresRaiseTheirMessageAndLeaveNothingOpen) {
  // The leak checker of the host build watches that a failure after the file
  // was opened closes it and frees the decoders opened so far.
  const struct {
    const char* file;
    const char* message;
  } cases[] = {
      {"notmedia.txt", "Error Opening File!"},
      {"unknown-codec.avi", "Unsupported codec(id=0) for input stream 0"},
  };
  for (const auto& c : cases) {
    lv::TAVProbe probe;
    probe.SetFileName(MediaPath(c.file));
    try {
      probe.SetActive(true);
      ADD_FAILURE() << c.file << " opened";
    } catch (const lv::EAVError& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
    EXPECT_FALSE(probe.Active()) << c.file;
    // Nothing of a file that failed is shown, not even the streams read before the failure.
    EXPECT_FALSE(probe.HasVideo()) << c.file;
    EXPECT_FALSE(probe.HasAudio()) << c.file;
  }
}

TEST_F(AVProbeTest, MissingFileDoesNothing) {
  lv::TAVProbe probe;
  probe.SetFileName(MediaPath("missing.avi"));
  EXPECT_NO_THROW(probe.SetActive(true));
  EXPECT_FALSE(probe.Active());
  EXPECT_FALSE(probe.HasVideo());
  EXPECT_FALSE(probe.HasAudio());
}

TEST_F(AVProbeTest, ActivatingTwiceAndClosingKeepTheProperties) {
  lv::TAVProbe probe;
  probe.SetFileName(MediaPath("clip.mp4"));
  probe.SetActive(true);
  probe.SetActive(true);
  ASSERT_TRUE(probe.Active());
  EXPECT_EQ(probe.VideoWidth(), 640);

  // Closing does not depend on the name still naming a file.
  probe.SetFileName(MediaPath("missing.avi"));
  probe.SetActive(false);
  EXPECT_FALSE(probe.Active());
  EXPECT_TRUE(probe.HasVideo());
  EXPECT_EQ(probe.VideoCodecName(), "h264");
  EXPECT_EQ(probe.AudioCodecName(), "aac");

  // A later file shows only what it has itself.
  probe.SetFileName(MediaPath("tone.wav"));
  probe.SetActive(true);
  EXPECT_FALSE(probe.HasVideo());
  EXPECT_EQ(probe.VideoCodecName(), "");
  EXPECT_EQ(probe.VideoWidth(), 0);
  EXPECT_EQ(probe.FrameRate(), 0);
  EXPECT_EQ(probe.AudioBitrate(), 1411200);
  // Destroyed while active: everything is released with it.
}

}  // namespace
