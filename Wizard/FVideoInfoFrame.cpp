/*
 * Shows output profile values in two group boxes of caption and value label rows. The constructor
 * builds both groups through AddGroup and then lays them out with Resize, which splits the frame's
 * width between them. The Set and Clear methods change only the captions of the value labels.
 */
#include "FVideoInfoFrame.h"

#include <charconv>
#include <cstdio>

#include "StdCtrls.h"

namespace lv {

namespace {

constexpr int kRowTop = 22;
constexpr int kRowHeight = 22;
constexpr int kCaptionLeft = 10;
constexpr int kValueLeft = 110;

// One group: a caption and a value label a row, the value labels returned.
TGroupBox* AddGroup(TFrameVideoInfo* frame, const std::string& caption, const char* const (&captions)[4],
                    TLabel** values[4]) {
  auto* group = new TGroupBox(frame);
  group->SetParent(frame);
  group->SetCaption(caption);
  for (int row = 0; row < 4; ++row) {
    AddLabel(group, kCaptionLeft, kRowTop + row * kRowHeight, captions[row]);
    *values[row] = AddLabel(group, kValueLeft, kRowTop + row * kRowHeight, "");
  }
  return group;
}

std::string ShortestNumber(double value) {
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, value);
  // to_chars writes the shortest text that reads back as the same value: 128.0 gives "128" and
  // 12.2 gives "12.2".
  return std::string(text, result.ptr);
}

}  // namespace

TFrameVideoInfo::TFrameVideoInfo(TComponent* owner) : TFrame(owner) {
  static const char* const kVideoCaptions[4] = {"屏幕尺寸", "视频编码器", "帧率", "视频码率(kbps)"};
  static const char* const kAudioCaptions[4] = {"采样率", "音频编码器", "声道", "音频码率(kbps)"};
  TLabel** video[4] = {&lblFrameSize_, &lblVEncoder_, &lblFrameRate_, &lblVideoBitrate_};
  TLabel** audio[4] = {&lblSampleRate_, &lblAudioEncoder_, &lblChannels_, &lblAudioBitrate_};
  grpVideo_ = AddGroup(this, "视频信息", kVideoCaptions, video);
  grpAudio_ = AddGroup(this, "音频信息", kAudioCaptions, audio);
  SetBounds(0, 0, 480, 120);
  Resize();
}

void TFrameVideoInfo::Resize() {
  TFrame::Resize();
  // Skips layout until the constructor has created the groups.
  if (grpVideo_ == nullptr) return;
  // At a width of 480, half is 236: video fills 0 to 236 and audio starts at 244, leaving an 8 px
  // gap.
  const int half = (Width() - 8) / 2;
  grpVideo_->SetBounds(0, 0, half, Height());
  grpAudio_->SetBounds(Width() - half, 0, half, Height());
}

void TFrameVideoInfo::SetVideoInfo(const std::string& encoder, int width, int bitrate, double frameRate, int height) {
  char text[64];
  lblVEncoder_->SetCaption(encoder);
  // e.g. a width of 720 and a height of 480 give "720x480"; note that height is the last
  // parameter.
  std::snprintf(text, sizeof text, "%dx%d", width, height);
  lblFrameSize_->SetCaption(text);
  // 25 gives "25.00" and 29.97 gives "29.97".
  std::snprintf(text, sizeof text, "%.2f", frameRate);
  lblFrameRate_->SetCaption(text);
  lblVideoBitrate_->SetCaption(std::to_string(bitrate));
}

void TFrameVideoInfo::SetAudioInfo(const std::string& encoder, int sampleRate, double bitrate, int channels) {
  lblAudioEncoder_->SetCaption(encoder);
  lblChannels_->SetCaption(channels <= 0 ? "mono" : "stereo");
  lblSampleRate_->SetCaption(std::to_string(sampleRate));
  lblAudioBitrate_->SetCaption(ShortestNumber(bitrate));
}

void TFrameVideoInfo::ClearVideoInfo() {
  for (TLabel* label : {lblFrameSize_, lblVEncoder_, lblFrameRate_, lblVideoBitrate_}) label->SetCaption("");
}

void TFrameVideoInfo::ClearAudioInfo() {
  for (TLabel* label : {lblSampleRate_, lblAudioEncoder_, lblChannels_, lblAudioBitrate_}) label->SetCaption("");
}

}  // namespace lv
