/*
 * Builds the profile editor's controls in code, shows a profile by selecting list entries, and
 * writes each edit back into it. ShowProfile turns profile values into selections: enumerations by
 * their ordinal as the list index, numbers by finding their text in the number lists.
 * ControlChange does the reverse, casting indices back to enumerations and parsing the selected
 * texts, and it rewrites every property from every control on each change. loading_ is set while
 * ShowProfile fills the controls, so the OnChange events raised by its own selections write
 * nothing back.
 */
#include "FProfileFrame.h"

#include <charconv>

#include "AVProfile.h"

namespace lv {

namespace {

// The lists whose texts are numbers; an entry stands for the number it reads.
constexpr const char* kSampleRates[] = {"8000", "16000", "22050", "32000", "41000", "44100", "48000"};
// "12.2" is the one fractional entry; it is found because FloatListText(12.2) gives "12.2", and a
// whole rate such as 128 gives "128".
constexpr const char* kAudioBitrates[] = {"12.2", "32", "64", "80", "96", "112", "128", "160", "192", "224", "448"};
constexpr const char* kVideoBitrates[] = {
    "128",  "192",  "256",  "384",  "512",  "640",  "768",  "900",   "1000",  "1200",  "1500",
    "1800", "2000", "2500", "3000", "4000", "5000", "6000", "8000", "12000", "15000", "35000"};

// Layout: rows of a caption and a control.
constexpr int kRowHeight = 28;
constexpr int kTopCaptionWidth = 64;
constexpr int kGroupCaptionWidth = 92;
constexpr int kListWidth = 124;

// Text made only of spaces, tabs, CR or LF gives ""; otherwise both ends are stripped, e.g. "
// mp4\n" gives "mp4".
std::string Trim(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

template <typename Number>
bool ParseNumber(const std::string& text, Number& value) {
  const char* end = text.data() + text.size();
  // from_chars does not depend on the locale, and the parse fails unless it consumes the whole
  // text, so "128k" or " 128" is false.
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  // An empty text is false, so a list with no selection, whose SelectedText is "", leaves its
  // property unchanged.
  return error == std::errc() && stop == end && !text.empty();
}

template <typename Texts>
void Fill(TComboBox* box, const Texts& texts) {
  // Entries are added in array order, so an entry's index is its position in the table;
  // ControlChange's casts from ItemIndex to an enumeration depend on that order.
  for (const char* text : texts) box->Items().Add(text);
}

// Selects the entry standing for an ordinal; none for an ordinal that only a
// damaged Profiles.ini can hold.
template <typename Enum>
void SelectOrdinal(TComboBox* box, Enum value) {
  const int index = static_cast<int>(value);
  // An ordinal outside the list gives no selection, e.g. ordinal 3 in a list of three entries
  // selects -1.
  box->SetItemIndex(index >= 0 && index < box->Items().Count() ? index : -1);
}

// The text of the selected entry, or "" when none is selected.
std::string SelectedText(const TComboBox* box) {
  const int index = box->ItemIndex();
  return index >= 0 ? box->Items().Strings(index) : std::string();
}

}  // namespace

bool ParseListInteger(const std::string& text, int& value) { return ParseNumber(text, value); }

bool ParseListFloat(const std::string& text, double& value) { return ParseNumber(text, value); }

std::string FloatListText(double value) {
  char buffer[64];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  // If to_chars fails, the result is "", which matches no list entry.
  return error == std::errc() ? std::string(buffer, end) : std::string();
}

TFrameProfile::TFrameProfile(TComponent* owner) : TFrame(owner) {
  SetName("FrameProfile");
  CreateControls();
  // Showing nullptr at construction leaves every list unselected and every control disabled until
  // a profile is shown.
  ShowProfile(nullptr);
}

void TFrameProfile::CreateControls() {
  // Every control reports to ControlChange, which writes all controls into the profile, not only
  // the sender.
  const auto change = [this](TObject* sender) { ControlChange(sender); };
  // The caption sits 4 px below the box's top to line up with its text. csDropDownList allows only
  // list entries, so a selected text is always one of the table texts.
  const auto list = [&](TWinControl* parent, int left, int top, const char* caption, int captionWidth) {
    AddLabel(parent, left, top + 4, caption);
    auto* box = new TComboBox(this);
    box->SetParent(parent);
    box->SetStyle(TComboBoxStyle::csDropDownList);
    box->SetDropDownCount(16);
    box->SetBounds(left + captionWidth, top, kListWidth, 22);
    box->OnChange = change;
    return box;
  };
  const auto edit = [&](TWinControl* parent, int top, const char* caption, int width) {
    AddLabel(parent, 8, top + 4, caption);
    auto* box = new TEdit(this);
    box->SetParent(parent);
    box->SetBounds(8 + kTopCaptionWidth, top, width, 22);
    box->OnChange = change;
    return box;
  };

  pnlTop = new TPanel(this);
  pnlTop->SetParent(this);
  pnlTop->SetAlign(TAlign::alTop);
  // Three rows (extension, format, description): 3 * 28 + 12 = 96 px.
  pnlTop->SetHeight(3 * kRowHeight + 12);
  pnlTop->SetBevelOuter(TBevelCut::bvNone);
  edtExtension = edit(pnlTop, 8, "格式后缀", 120);
  edtExtension->SetName("edtExtension");
  cbbFormat = list(pnlTop, 8, 8 + kRowHeight, "文件格式", kTopCaptionWidth);
  cbbFormat->SetName("cbbFormat");
  Fill(cbbFormat, kFormatLabels);
  edtDescript = edit(pnlTop, 8 + 2 * kRowHeight, "格式描述", 380);
  edtDescript->SetName("edtDescript");

  // The groups start 4 px below the top panel (100). Each is 92 + 124 + 24 = 240 wide and 4 * 28 +
  // 30 = 142 high, and the video group starts at 16 + 240 = 256.
  const int groupTop = pnlTop->Height() + 4;
  const int groupWidth = kGroupCaptionWidth + kListWidth + 24;
  const int groupHeight = 4 * kRowHeight + 30;
  grpAudio = new TGroupBox(this);
  grpAudio->SetParent(this);
  grpAudio->SetCaption("音频设置");
  grpAudio->SetBounds(8, groupTop, groupWidth, groupHeight);
  grpVideo = new TGroupBox(this);
  grpVideo->SetParent(this);
  grpVideo->SetCaption("视频设置");
  grpVideo->SetBounds(16 + groupWidth, groupTop, groupWidth, groupHeight);

  // Each step adds an audio row and a video row at the same top (22, 50, 78, 106), so the two
  // groups line up.
  int top = 22;
  cbbSampleRate = list(grpAudio, 10, top, "采样率", kGroupCaptionWidth);
  Fill(cbbSampleRate, kSampleRates);
  cbbFrameSize = list(grpVideo, 10, top, "屏幕尺寸", kGroupCaptionWidth);
  // The frame size list is filled in kFrameSizes order, so ControlChange can read a width and
  // height at the selected index.
  for (const TFrameSizeEntry& size : kFrameSizes) cbbFrameSize->Items().Add(size.label);
  top += kRowHeight;
  cbbAudioEncoder = list(grpAudio, 10, top, "音频编码器", kGroupCaptionWidth);
  Fill(cbbAudioEncoder, kAudioEncoderLabels);
  cbbVideoEncoder = list(grpVideo, 10, top, "视频编码器", kGroupCaptionWidth);
  Fill(cbbVideoEncoder, kVideoEncoderLabels);
  top += kRowHeight;
  cbbChannels = list(grpAudio, 10, top, "声道", kGroupCaptionWidth);
  Fill(cbbChannels, kChannelLabels);
  cbbFrameRate = list(grpVideo, 10, top, "帧率", kGroupCaptionWidth);
  Fill(cbbFrameRate, kFrameRateLabels);
  top += kRowHeight;
  cbbAudioBitrate = list(grpAudio, 10, top, "音频码率(kbps)", kGroupCaptionWidth);
  Fill(cbbAudioBitrate, kAudioBitrates);
  cbbVideoBitrate = list(grpVideo, 10, top, "视频码率(kbps)", kGroupCaptionWidth);
  Fill(cbbVideoBitrate, kVideoBitrates);

  const struct {
    TComboBox*& box;
    const char* name;
  } names[] = {{cbbSampleRate, "cbbSampleRate"}, {cbbAudioEncoder, "cbbAudioEncoder"},
               {cbbChannels, "cbbChannels"},     {cbbAudioBitrate, "cbbAudioBitrate"},
               {cbbFrameSize, "cbbFrameSize"},   {cbbVideoEncoder, "cbbVideoEncoder"},
               {cbbFrameRate, "cbbFrameRate"},   {cbbVideoBitrate, "cbbVideoBitrate"}};
  for (const auto& entry : names) entry.box->SetName(entry.name);
}

void TFrameProfile::ShowProfile(TAVProfile* profile) {
  profile_ = profile;
  loading_ = true;
  // A profile that is neither custom type casts to nullptr both ways: all lists are cleared and
  // disabled, and only its extension and description appear.
  auto* audio = dynamic_cast<TAVCustomAudioProfile*>(profile);
  auto* video = dynamic_cast<TAVCustomVideoProfile*>(profile);
  TComboBox* const videoLists[] = {cbbFrameSize, cbbVideoEncoder, cbbFrameRate, cbbVideoBitrate};
  // cbbFormat is in the audio group of lists, so it is enabled only for profiles that cast to
  // TAVCustomAudioProfile.
  TComboBox* const audioLists[] = {cbbSampleRate, cbbAudioEncoder, cbbChannels, cbbAudioBitrate, cbbFormat};
  if (video != nullptr) {
    cbbFrameSize->SetItemIndex(static_cast<int>(video->FrameSize()));
    SelectOrdinal(cbbVideoEncoder, video->VideoEncoder());
    SelectOrdinal(cbbFrameRate, video->FrameRate());
    // Bit rates are matched by text: 1500 finds "1500", while a value that is not in the list,
    // e.g. 1600, matches no entry.
    cbbVideoBitrate->SetItemIndex(cbbVideoBitrate->Items().IndexOf(std::to_string(video->VideoBitrate())));
  } else {
    for (TComboBox* box : videoLists) box->SetItemIndex(-1);
  }
  for (TComboBox* box : videoLists) box->SetEnabled(video != nullptr);
  if (audio != nullptr) {
    SelectOrdinal(cbbAudioEncoder, audio->AudioEncoder());
    SelectOrdinal(cbbChannels, audio->AudioChannels());
    cbbAudioBitrate->SetItemIndex(cbbAudioBitrate->Items().IndexOf(FloatListText(audio->AudioBitrate())));
    cbbSampleRate->SetItemIndex(cbbSampleRate->Items().IndexOf(std::to_string(audio->SampleRate())));
    SelectOrdinal(cbbFormat, audio->Format());
  } else {
    for (TComboBox* box : audioLists) box->SetItemIndex(-1);
  }
  for (TComboBox* box : audioLists) box->SetEnabled(audio != nullptr);
  edtDescript->SetText(profile != nullptr ? profile->Description() : std::string());
  edtExtension->SetText(profile != nullptr ? profile->Extension() : std::string());
  // The two text boxes accept edits only for audio-castable profiles, because ControlChange writes
  // to no other kind.
  edtDescript->SetEnabled(audio != nullptr);
  edtExtension->SetEnabled(audio != nullptr);
  // Cleared only after every SetItemIndex and SetText call, since any of their OnChange events
  // would otherwise write half-filled controls into the profile.
  loading_ = false;
}

void TFrameProfile::ControlChange(TObject* sender) {
  // Nothing is written while ShowProfile is filling the controls or when no profile is shown.
  if (loading_ || profile_ == nullptr) return;
  auto* audio = dynamic_cast<TAVCustomAudioProfile*>(profile_);
  // Only profiles that cast to TAVCustomAudioProfile are ever written; the video settings below
  // are reached through that cast as well.
  if (audio == nullptr) return;
  // A list without a selection leaves its property as it is.
  int integer = 0;
  double number = 0;
  if (ParseListInteger(SelectedText(cbbSampleRate), integer)) audio->SetSampleRate(integer);
  if (cbbAudioEncoder->ItemIndex() >= 0)
    audio->SetAudioEncoder(static_cast<TCustomAudioEncoder>(cbbAudioEncoder->ItemIndex()));
  if (cbbChannels->ItemIndex() >= 0) audio->SetAudioChannels(static_cast<TCustomAudioChannels>(cbbChannels->ItemIndex()));
  if (ParseListFloat(SelectedText(cbbAudioBitrate), number)) audio->SetAudioBitrate(number);
  if (cbbFormat->ItemIndex() >= 0) audio->SetFormat(static_cast<TCustomAVFormat>(cbbFormat->ItemIndex()));
  // Extension and description are stored trimmed on every change, including a change in a list.
  audio->SetExtension(Trim(edtExtension->Text()));
  audio->SetDescription(Trim(edtDescript->Text()));
  if (auto* video = dynamic_cast<TAVCustomVideoProfile*>(audio)) {
    // A size the table lacks shows as "Original": it is replaced only when
    // the user chooses a size, not by a change elsewhere.
    if (const int size = cbbFrameSize->ItemIndex(); size >= 0 && sender == cbbFrameSize) {
      // Width and height both come from the kFrameSizes entry at the selected index.
      video->SetFrameWidth(kFrameSizes[static_cast<size_t>(size)].width);
      video->SetFrameHeight(kFrameSizes[static_cast<size_t>(size)].height);
    }
    if (cbbVideoEncoder->ItemIndex() >= 0)
      video->SetVideoEncoder(static_cast<TCustomVideoEncoder>(cbbVideoEncoder->ItemIndex()));
    if (cbbFrameRate->ItemIndex() >= 0) video->SetFrameRate(static_cast<TCustomFrameRate>(cbbFrameRate->ItemIndex()));
    if (ParseListInteger(SelectedText(cbbVideoBitrate), integer)) video->SetVideoBitrate(integer);
  }
  // Fires only for edits in the description box, after every property has been written.
  if (sender == edtDescript && OnDescriptionChange) OnDescriptionChange(this);
}

}  // namespace lv
