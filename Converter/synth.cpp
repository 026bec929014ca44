#include "synth.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "FilterText.h"
#include "avlib.h"
#include "avsynth.h"

namespace lv {

namespace {

template <typename Function>
Function Entry(UntypedEntry entry) {
  return reinterpret_cast<Function>(entry);
}

std::string Trim(const std::string& text) {
  size_t first = 0, last = text.size();
  while (first < last && std::isspace(static_cast<unsigned char>(text[first]))) ++first;
  while (last > first && std::isspace(static_cast<unsigned char>(text[last - 1]))) --last;
  return text.substr(first, last - first);
}

// The name of one filter of a chain ("[in]scale@s=2:2[out]" is "scale").
std::string FilterName(const std::string& filter) {
  std::string text = Trim(filter);
  while (!text.empty() && text.front() == '[') {
    const size_t end = text.find(']');
    if (end == std::string::npos) break;
    text = Trim(text.substr(end + 1));
  }
  return Trim(text.substr(0, std::min({text.find('='), text.find('@'), text.find('[')})));
}

std::string NotInstalled() { return std::string("synth: AviSynth is not installed (") + AviSynthLibraryName() + ")"; }

bool IsYuv420(int format) { return format == AV_PIX_FMT_YUV420P || format == AV_PIX_FMT_YUVJ420P; }

}  // namespace

std::string ScriptOf(const std::string& arguments) {
  std::string script = arguments;
  std::replace(script.begin(), script.end(), '|', ',');
  return script;
}

std::string SplitScriptFilter(const std::string& filterText, std::string& head, std::string& arguments,
                              bool& found) {
  found = false;
  // The filters as the conversion reads them: text typed into the wizard's
  // filters never names one.
  const std::vector<TFilterTextPart> parts = FilterTextParts(filterText);
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string& filter = parts[i].filter;
    if (filter.empty() || FilterName(filter) != kScriptFilterName) continue;
    const size_t equals = filter.find('=');
    const std::string script = equals == std::string::npos ? "" : filter.substr(equals + 1);
    if (script.empty()) return "synth: no script was given";
    if (script.size() >= kScriptAreaSize)
      return "synth: the script is " + std::to_string(script.size()) + " bytes long; it may have at most " +
             std::to_string(kScriptAreaSize - 1);
    if (AV.avs_create_script_environment == nullptr) return NotInstalled();
    if (i + 1 != parts.size() || filter.front() == '[' || script.back() == ']' || parts[i].afterSemicolon)
      return "synth: a script can only be the last filter of a filter text, without link labels";
    head = parts[i].before;
    arguments = script;
    found = true;
    return "";
  }
  return "";
}

// ---- the filter ------------------------------------------------------------------

struct ScriptFilterAccess {
  // "FfmpegSource": a one-frame clip of the picture being filtered.
  static avs::Value LV_AVSC Source(avs::ScriptEnvironment* environment, avs::Value, void* userData) {
    auto* filter = static_cast<TScriptFilter*>(userData);
    avs::FilterInfo* info = nullptr;
    avs::Clip* clip =
        Entry<avs::NewCFilter>(AV.avs_new_c_filter)(environment, &info, avs::VoidValue(), 0);
    avs::Value value = avs::VoidValue();
    if (clip == nullptr || info == nullptr) return value;
    std::memset(&info->vi, 0, sizeof info->vi);
    info->vi.width = filter->current_->width;
    info->vi.height = filter->current_->height;
    info->vi.pixelType = avs::kPixelTypeI420;
    info->vi.fpsNumerator = 24;
    info->vi.fpsDenominator = 1;
    info->vi.numFrames = 1;
    info->getFrame = SourceFrame;
    info->freeFilter = FreeSource;
    info->userData = filter;
    Entry<avs::SetToClip>(AV.avs_set_to_clip)(&value, clip);
    Entry<avs::ReleaseClip>(AV.avs_release_clip)(clip);
    return value;
  }

  static avs::VideoFrame* LV_AVSC SourceFrame(avs::FilterInfo* info, int) {
    auto* filter = static_cast<TScriptFilter*>(info->userData);
    if (filter == nullptr || filter->current_ == nullptr) return nullptr;
    avs::VideoFrame* frame = Entry<avs::NewVideoFrameA>(AV.avs_new_video_frame_a)(info->env, &info->vi, 16);
    if (frame == nullptr) return nullptr;
    const AVFrame* picture = filter->current_;
    for (int plane = 0; plane < 3; ++plane) {
      const bool luma = plane == 0;
      uint8_t* to = frame->vfb->data + (luma ? frame->offset : plane == 1 ? frame->offsetU : frame->offsetV);
      const int pitch = luma ? frame->pitch : frame->pitchUV;
      const int width = std::min(luma ? frame->rowSize : frame->rowSize / 2, luma ? picture->width : (picture->width + 1) / 2);
      const int height = std::min(luma ? frame->height : frame->height / 2, luma ? picture->height : (picture->height + 1) / 2);
      for (int y = 0; y < height; ++y)
        std::memcpy(to + static_cast<ptrdiff_t>(y) * pitch,
                    picture->data[plane] + static_cast<ptrdiff_t>(y) * picture->linesize[plane], static_cast<size_t>(width));
    }
    return frame;
  }

  static void LV_AVSC FreeSource(avs::FilterInfo* info) { info->userData = nullptr; }
};

TScriptFilter::TScriptFilter(const std::string& arguments) {
  if (arguments.empty()) throw EAVError("synth: no script was given");
  if (arguments.size() >= kScriptAreaSize)
    throw EAVError("synth: the script is " + std::to_string(arguments.size()) + " bytes long; it may have at most " +
                   std::to_string(kScriptAreaSize - 1));
  if (AV.avs_create_script_environment == nullptr) throw EAVError(NotInstalled());
  script_ = ScriptOf(arguments);
  environment_ = Entry<avs::CreateScriptEnvironment>(AV.avs_create_script_environment)(2);
  if (environment_ == nullptr) throw EAVError("synth: AviSynth could not make a script environment");
  Entry<avs::AddFunction>(AV.avs_add_function)(environment_, "FfmpegSource", "", ScriptFilterAccess::Source, this);
}

TScriptFilter::~TScriptFilter() {
  if (environment_ != nullptr && AV.avs_delete_script_environment != nullptr)
    Entry<avs::DeleteScriptEnvironment>(AV.avs_delete_script_environment)(environment_);
}

bool TScriptFilter::Apply(AVFrame* picture) {
  if (!IsYuv420(picture->format)) return false;
  const auto invoke = Entry<avs::Invoke>(AV.avs_invoke);
  const auto release = Entry<avs::ReleaseValue>(AV.avs_release_value);
  current_ = picture;
  avs::Value source = invoke(environment_, "FfmpegSource", avs::ArrayValue(nullptr, 0), nullptr);
  if (!avs::IsClip(source)) {
    release(source);
    current_ = nullptr;
    return false;
  }
  const avs::Value arguments[2] = {source, avs::StringValue(script_.c_str())};
  avs::Value result = invoke(environment_, "ScriptClip", avs::ArrayValue(arguments, 2), nullptr);
  release(source);
  bool applied = false;
  if (avs::IsClip(result)) {
    avs::Clip* clip = Entry<avs::TakeClip>(AV.avs_take_clip)(result, environment_);
    avs::VideoFrame* frame = clip == nullptr ? nullptr : Entry<avs::GetFrame>(AV.avs_get_frame)(clip, 0);
    if (frame != nullptr) {
      // The script may have changed the size: no more than the picture holds
      // is copied back.
      for (int plane = 0; plane < 3; ++plane) {
        const bool luma = plane == 0;
        const uint8_t* from = frame->vfb->data + (luma ? frame->offset : plane == 1 ? frame->offsetU : frame->offsetV);
        const int width = std::min(luma ? frame->rowSize : frame->rowSize / 2,
                                   luma ? picture->width : (picture->width + 1) / 2);
        const int height = std::min(luma ? frame->height : frame->height / 2,
                                    luma ? picture->height : (picture->height + 1) / 2);
        Entry<avs::BitBlt>(AV.avs_bit_blt)(environment_, picture->data[plane], picture->linesize[plane], from,
                                           luma ? frame->pitch : frame->pitchUV, width, height);
      }
      Entry<avs::ReleaseVideoFrame>(AV.avs_release_video_frame)(frame);
      applied = true;
    }
    if (clip != nullptr) Entry<avs::ReleaseClip>(AV.avs_release_clip)(clip);
  }
  release(result);
  current_ = nullptr;
  return applied;
}

}  // namespace lv
