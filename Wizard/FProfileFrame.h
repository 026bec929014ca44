// The property frame of the profile editor: the container, codecs, frame size
// and rate and bit rates of one custom audio or video profile, each chosen
// from a drop-down list, with its extension and description. A change in any
// control is written into the profile at once.
//
// Only custom profiles (TAVCustomAudioProfile and TAVCustomVideoProfile) can
// be edited here. Any other profile (the VCD, SVCD and DV targets) is shown
// by its extension and description alone, with every control disabled.
// Main thread only.
#pragma once

#include <string>

#include "ChoiceCtrls.h"
#include "Forms.h"
#include "StdCtrls.h"

namespace lv {

class TAVProfile;

class TFrameProfile : public TFrame {
public:
  explicit TFrameProfile(TComponent* owner);
  LV_CLASS(TFrameProfile, TFrame)

  TPanel* pnlTop;
  TEdit* edtExtension;
  TComboBox* cbbFormat;
  TEdit* edtDescript;
  TGroupBox* grpAudio;
  TComboBox* cbbSampleRate;
  TComboBox* cbbAudioEncoder;
  TComboBox* cbbChannels;
  TComboBox* cbbAudioBitrate;
  TGroupBox* grpVideo;
  TComboBox* cbbFrameSize;
  TComboBox* cbbVideoEncoder;
  TComboBox* cbbFrameRate;
  TComboBox* cbbVideoBitrate;

  // The profile shown; nullptr shows nothing.
  TAVProfile* Profile() const { return profile_; }
  void ShowProfile(TAVProfile* profile);

  // Runs after a change of the description has been written into the profile.
  TNotifyEvent OnDescriptionChange;

private:
  void CreateControls();
  void ControlChange(TObject* sender);

  TAVProfile* profile_ = nullptr;
  bool loading_ = false;
};

// The texts of the number lists, parsed as the profile stores them; false
// when text is not such a number. Independent of the locale: "12.2" is twelve
// point two also where the decimal separator is a comma.
bool ParseListInteger(const std::string& text, int& value);
bool ParseListFloat(const std::string& text, double& value);
// A bit rate as the audio list writes it: the shortest text that reads back
// as the same number ("12.2", "128").
std::string FloatListText(double value);

}  // namespace lv
