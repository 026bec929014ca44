// The panel of the wizard that shows what the chosen output profile makes:
// frame size, video encoder, frame rate and video bit rate in the group
// "视频信息", sample rate, audio encoder, channels and audio bit rate in the
// group "音频信息". A new panel shows nothing.
#pragma once

#include <string>

#include "Forms.h"

namespace lv {

class TGroupBox;
class TLabel;

class TFrameVideoInfo : public TFrame {
public:
  explicit TFrameVideoInfo(TComponent* owner);
  LV_CLASS(TFrameVideoInfo, TFrame)

  // Frame size "<width>x<height>", frame rate with two decimals, bit rate
  // (kbit/s) as a whole number.
  void SetVideoInfo(const std::string& encoder, int width, int bitrate, double frameRate, int height);
  // Channels 0 or less: "mono", else "stereo"; bit rate (kbit/s) as short as
  // it can be written ("128", "12.2").
  void SetAudioInfo(const std::string& encoder, int sampleRate, double bitrate, int channels);
  void ClearVideoInfo();
  void ClearAudioInfo();

  // The value labels, as the user reads them.
  TLabel* FrameSizeLabel() const { return lblFrameSize_; }
  TLabel* VideoEncoderLabel() const { return lblVEncoder_; }
  TLabel* FrameRateLabel() const { return lblFrameRate_; }
  TLabel* VideoBitrateLabel() const { return lblVideoBitrate_; }
  TLabel* SampleRateLabel() const { return lblSampleRate_; }
  TLabel* AudioEncoderLabel() const { return lblAudioEncoder_; }
  TLabel* ChannelsLabel() const { return lblChannels_; }
  TLabel* AudioBitrateLabel() const { return lblAudioBitrate_; }

protected:
  void Resize() override;

private:
  TGroupBox* grpVideo_ = nullptr;
  TGroupBox* grpAudio_ = nullptr;
  TLabel* lblFrameSize_ = nullptr;
  TLabel* lblVEncoder_ = nullptr;
  TLabel* lblFrameRate_ = nullptr;
  TLabel* lblVideoBitrate_ = nullptr;
  TLabel* lblSampleRate_ = nullptr;
  TLabel* lblAudioEncoder_ = nullptr;
  TLabel* lblChannels_ = nullptr;
  TLabel* lblAudioBitrate_ = nullptr;
};

}  // namespace lv
