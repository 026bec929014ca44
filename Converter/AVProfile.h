// Output profiles: named presets that configure a converter for one kind of
// output (container, codecs, frame size and rate, bit rates, encoder
// options), and the list that holds all profiles of the program with the
// category names offered to the user.
//
// The built-in profiles come from the catalogue (LoadBuiltInProfiles); the
// user's custom audio and video profiles are kept in "Profiles.ini", in the
// section "Profile", one group of keys per profile with the profile's index
// after each key name (SaveToIni, LoadFromIni).
//
// Ownership: a profile list owns the profiles in it. A profile taken out of
// its list (Extract) belongs to whoever took it. Main thread only.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "Strings.h"

namespace lv {

class TAVConvertOptions;
class TAVConverter;
class TIniFile;
class TAVProfileList;

// Ordinals are stored in Profiles.ini: never reorder these.
enum class TCustomVideoEncoder { H263, H264, MPEG4, WMV2, MPEG2VIDEO, MSMPEGV3, RV20, XVID, FLV };
enum class TCustomAudioEncoder { AAC, WMAV2, AC3, MP2, MP3, PCM_S16LE, RA1, AMR_NB };
enum class TCustomAVFormat {
  F_NONE, F_RM, F_MP4, F_ASF, F_AVI, F_3GP, F_3GP2, F_FLV, F_MOV,
  F_PSP, F_IPOD, F_SVCD, F_VCD, F_VOB, F_DVD, F_WEBM, F_AC3, F_MKV
};
enum class TCustomFrameRate { rOriginal, r1499, r20, r2397, r24, r25, r2997, r30 };
enum class TCustomAudioChannels { mono1, stereo2 };
enum class TAVAspectRatio { AR_NONE, AR4_3 };
enum class TAVTarget { pal, ntsc, film };
enum class TAVImageType { bitmap, jpeg, png, gif, tiff };
enum class TPreset {
  basic, FastFirstPass, SlowFirstPass, Common, HighQuality, Best,
  LosslessFast, LosslessMedium, LosslessSlow, LosslessSlower, LosslessMax
};
enum class TAVFrameSize {
  fsOriginal, fsNtsc, fsPal, fsQntsc, fsIPaq, fsPsp, fsSpal, fsIPhoneWide, fsIPhone, fsSqcif,
  fsQcif, fsCif, fs4cif, fs16cif, fsQqvga, fsQvga, fsVga, fsSvga, fsXga, fsUxga,
  fsQxga, fsSxga, fsQsxga, fsHsxga, fsWvga, fsWxga, fsWsxga, fsWuxga, fsWoxga, fsWqsxga,
  fsWquxga, fsWhsxga, fsWhuxga, fsCga, fsEga, fsHd480, fsHd720, fsHd1080, fsMceHd
};

// Display tables of the profile editor, indexed by ordinal.
extern const std::array<const char*, 9> kVideoEncoderLabels;
extern const std::array<const char*, 8> kAudioEncoderLabels;
extern const std::array<const char*, 18> kFormatLabels;
extern const std::array<const char*, 8> kFrameRateLabels;
extern const std::array<const char*, 2> kChannelLabels;

struct TFrameSizeEntry {
  const char* label;
  int width;
  int height;
};
// By TAVFrameSize; the labels are shown as they stand.
extern const std::array<TFrameSizeEntry, 39> kFrameSizes;

// The frame rate of a TCustomFrameRate as num/den; {0, 0} for rOriginal and
// for ordinals outside the table (both keep the source's rate).
struct TFrameRateValue {
  int num;
  int den;
};
TFrameRateValue FrameRateFraction(TCustomFrameRate rate);
// The frame rate of a target: pal 25, ntsc 29.97, film 23.976.
TFrameRateValue TargetFrameRate(TAVTarget target);

class TAVProfile {
public:
  virtual ~TAVProfile() = default;
  TAVProfile(const TAVProfile&) = delete;
  TAVProfile& operator=(const TAVProfile&) = delete;

  // The display name; a task stores it to find its profile again.
  const std::string& Description() const { return description_; }
  void SetDescription(std::string value) { description_ = std::move(value); }
  // The target file's extension with its dot, or a file-name tail such as
  // "%d.jpg" that the target name ends in.
  const std::string& Extension() const { return extension_; }
  void SetExtension(std::string value) { extension_ = std::move(value); }
  // One of the list's category names, or empty (offered under none).
  const std::string& Category() const { return category_; }
  void SetCategory(std::string value) { category_ = std::move(value); }

  // Writes the profile's options into options (or the converter's option
  // set). True when done.
  virtual bool ApplyTo(TAVConvertOptions& options) const = 0;
  bool ApplyTo(TAVConverter& converter) const;

  // The profile's keys in the ini's "Profile" section, each key name followed
  // by index.
  void SaveToIni(TIniFile& ini, int index) const { WriteToIni(ini, index); }
  void LoadFromIni(const TIniFile& ini, int index) { ReadFromIni(ini, index); }

  TAVProfileList* ProfileList() const { return list_; }
  // The position in the list; -1 when in none.
  int Index() const;
  // Moves the profile to position (clamped into the list); nothing when it is
  // in no list.
  void SetIndex(int position);

protected:
  TAVProfile(std::string description, std::string extension)
      : description_(std::move(description)), extension_(std::move(extension)) {}

  virtual void WriteToIni(TIniFile& ini, int index) const;
  virtual void ReadFromIni(const TIniFile& ini, int index);

private:
  friend class TAVProfileList;

  std::string description_;
  std::string extension_;
  std::string category_;
  TAVProfileList* list_ = nullptr;
};

// An audio-only output: the video and subtitles are left out.
class TAVCustomAudioProfile : public TAVProfile {
public:
  TAVCustomAudioProfile() : TAVProfile("", "") {}

  int SampleRate() const { return sampleRate_; }
  void SetSampleRate(int value) { sampleRate_ = value; }
  TCustomAudioEncoder AudioEncoder() const { return audioEncoder_; }
  void SetAudioEncoder(TCustomAudioEncoder value) { audioEncoder_ = value; }
  TCustomAudioChannels AudioChannels() const { return audioChannels_; }
  void SetAudioChannels(TCustomAudioChannels value) { audioChannels_ = value; }
  // kbit/s; fractions matter for AMR (12.2).
  double AudioBitrate() const { return audioBitrate_; }
  void SetAudioBitrate(double value) { audioBitrate_ = value; }
  TCustomAVFormat Format() const { return format_; }
  void SetFormat(TCustomAVFormat value) { format_ = value; }
  // "name=value" lines: library options set after the profile's own.
  TStrings& Options() { return options_; }
  const TStrings& Options() const { return options_; }
  void SetOptions(const TStrings& value) { options_.Assign(value); }

  bool ApplyTo(TAVConvertOptions& options) const override;
  using TAVProfile::ApplyTo;

protected:
  void WriteToIni(TIniFile& ini, int index) const override;
  void ReadFromIni(const TIniFile& ini, int index) override;

private:
  int sampleRate_ = 0;
  TCustomAudioEncoder audioEncoder_ = TCustomAudioEncoder::AAC;
  TCustomAudioChannels audioChannels_ = TCustomAudioChannels::mono1;
  double audioBitrate_ = 0;
  TCustomAVFormat format_ = TCustomAVFormat::F_NONE;
  TStrings options_;
};

class TAVCustomVideoProfile : public TAVCustomAudioProfile {
public:
  // 0 keeps the source's width or height.
  int FrameWidth() const { return frameWidth_; }
  void SetFrameWidth(int value) { frameWidth_ = value; }
  int FrameHeight() const { return frameHeight_; }
  void SetFrameHeight(int value) { frameHeight_ = value; }
  TCustomVideoEncoder VideoEncoder() const { return videoEncoder_; }
  void SetVideoEncoder(TCustomVideoEncoder value) { videoEncoder_ = value; }
  TCustomFrameRate FrameRate() const { return frameRate_; }
  void SetFrameRate(TCustomFrameRate value) { frameRate_ = value; }
  // kbit/s.
  int VideoBitrate() const { return videoBitrate_; }
  void SetVideoBitrate(int value) { videoBitrate_ = value; }
  // 0: one pass; 1, 2: first or second pass. Not kept in Profiles.ini.
  int Pass() const { return pass_; }
  void SetPass(int value) { pass_ = value; }
  // Not kept in Profiles.ini.
  TAVAspectRatio FrameAspectRatio() const { return frameAspectRatio_; }
  void SetFrameAspectRatio(TAVAspectRatio value) { frameAspectRatio_ = value; }
  // The first frame-size entry of FrameWidth x FrameHeight; fsOriginal when
  // none has that size.
  TAVFrameSize FrameSize() const;

  bool ApplyTo(TAVConvertOptions& options) const override;
  using TAVProfile::ApplyTo;

protected:
  void WriteToIni(TIniFile& ini, int index) const override;
  void ReadFromIni(const TIniFile& ini, int index) override;

private:
  int frameWidth_ = 0;
  int frameHeight_ = 0;
  TCustomVideoEncoder videoEncoder_ = TCustomVideoEncoder::H263;
  TCustomFrameRate frameRate_ = TCustomFrameRate::rOriginal;
  int videoBitrate_ = 0;
  int pass_ = 0;
  TAVAspectRatio frameAspectRatio_ = TAVAspectRatio::AR_NONE;
};

// A disc or tape standard with fixed codecs, sizes and rates.
class TAVTargetProfile : public TAVProfile {
public:
  TAVTarget Target() const { return target_; }
  void SetTarget(TAVTarget value) { target_ = value; }

protected:
  using TAVProfile::TAVProfile;

private:
  TAVTarget target_ = TAVTarget::pal;
};

class TAVVcdProfile : public TAVTargetProfile {
public:
  TAVVcdProfile() : TAVTargetProfile("VCD", ".mpg") {}
  bool ApplyTo(TAVConvertOptions& options) const override;
  using TAVProfile::ApplyTo;
};

class TAVSVcdProfile : public TAVTargetProfile {
public:
  TAVSVcdProfile() : TAVTargetProfile("SVCD", ".mpg") {}
  bool ApplyTo(TAVConvertOptions& options) const override;
  using TAVProfile::ApplyTo;
};

class TAVDvdProfile : public TAVTargetProfile {
public:
  TAVDvdProfile() : TAVTargetProfile("DVD", ".vob") {}
  bool ApplyTo(TAVConvertOptions& options) const override;
  using TAVProfile::ApplyTo;
};

class TAVDvProfile : public TAVTargetProfile {
public:
  TAVDvProfile() : TAVTargetProfile("DV", ".dv") {}
  bool ApplyTo(TAVConvertOptions& options) const override;
  using TAVProfile::ApplyTo;
};

class TAVDv50Profile : public TAVTargetProfile {
public:
  TAVDv50Profile() : TAVTargetProfile("DV50", ".dv") {}
  bool ApplyTo(TAVConvertOptions& options) const override;
  using TAVProfile::ApplyTo;
};

// A picture per frame; the image format follows from the target file's
// extension, ImageType is kept for the user's eyes only.
class TAVImageProfile : public TAVProfile {
public:
  TAVImageProfile() : TAVProfile("Image Sequence Profile", "") {}
  TAVImageType ImageType() const { return imageType_; }
  void SetImageType(TAVImageType value) { imageType_ = value; }
  bool ApplyTo(TAVConvertOptions& options) const override;
  using TAVProfile::ApplyTo;

private:
  TAVImageType imageType_ = TAVImageType::bitmap;
};

// The x264 option sets; the custom video profile applies "basic" for H.264.
class TAVX264Profile : public TAVProfile {
public:
  TAVX264Profile() : TAVProfile("H264 Profile", ".mp4") {}
  TPreset Preset() const { return preset_; }
  void SetPreset(TPreset value) { preset_ = value; }
  bool ApplyTo(TAVConvertOptions& options) const override;
  using TAVProfile::ApplyTo;

private:
  TPreset preset_ = TPreset::basic;
};

class TAVProfileList {
public:
  TAVProfileList() = default;
  ~TAVProfileList();
  TAVProfileList(const TAVProfileList&) = delete;
  TAVProfileList& operator=(const TAVProfileList&) = delete;

  const TStrings& Categories() const { return categories_; }
  void SetCategories(const TStrings& value) { categories_.Assign(value); }

  int Count() const { return static_cast<int>(profiles_.size()); }
  TAVProfile& Profile(int index) const { return *profiles_.at(static_cast<size_t>(index)); }
  // The first profile of that description in list order (descriptions are
  // not unique); nullptr when none.
  TAVProfile* FindByDescription(const std::string& description) const;

  // Appends profile, taking it out of any other list; returns it.
  TAVProfile& Add(std::unique_ptr<TAVProfile> profile);
  template <typename T>
  T& Add() {
    return static_cast<T&>(Add(std::make_unique<T>()));
  }
  // Takes profile out of this list and hands it to the caller; nullptr when
  // it is not in this list.
  std::unique_ptr<TAVProfile> Extract(TAVProfile& profile);
  // Frees every custom audio and video profile, built-in ones included; the
  // target and image profiles stay.
  void ClearCustomProfiles();
  void Clear();

private:
  friend class TAVProfile;

  TStrings categories_;
  std::vector<std::unique_ptr<TAVProfile>> profiles_;
};

// The label of the profile's encoder; "" for an ordinal outside the table.
std::string VideoEncoderName(const TAVCustomVideoProfile& profile);
std::string AudioEncoderName(const TAVCustomAudioProfile& profile);
// Frames per second as the label reads (29.97 for 30000/1001); 0 for rOriginal.
double FrameRateValue(const TAVCustomVideoProfile& profile);

// The ini section of the saved profiles and the key of their count.
inline constexpr const char* kProfileSection = "Profile";
inline constexpr const char* kProfileCountKey = "ProfileCount";

// The custom profile saved in ini under index: a video profile when its
// "IsVideo" key says so, else an audio profile.
std::unique_ptr<TAVProfile> ReadCustomProfile(const TIniFile& ini, int index);

// Adds the built-in categories and the 147 built-in profiles to list, after
// what it holds (AVProfileCatalogue.cpp).
void LoadBuiltInProfiles(TAVProfileList& list);

}  // namespace lv
