/*
 * Splits a filter text at its "synth" filter and runs an AviSynth script on each picture that
 * passes between two filter graphs. SplitScriptFilter checks the text and returns the text before
 * the script, the script and the text after it. TScriptStage::BuildFirstGraph ends the first graph
 * in a YUV 4:2:0 buffersink and starts a second graph at a buffer source that has the sink's
 * parameters. Pass takes each picture from the sink, runs TScriptFilter::Apply on it and feeds it
 * to the second graph. Apply sets current_ for the duration of the call, so that the registered
 * FfmpegSource function (ScriptFilterAccess) can copy that picture into a one-frame clip.
 */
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

// Casts an untyped entry point of the AV table to the function type that the caller names. The
// compiler cannot check that type against the entry's real signature.
template <typename Function>
Function Entry(UntypedEntry entry) {
  return reinterpret_cast<Function>(entry);
}

// Each character is cast to unsigned char before std::isspace, which keeps bytes above 127 valid
// arguments. A text of spaces only gives "".
std::string Trim(const std::string& text) {
  size_t first = 0, last = text.size();
  while (first < last && std::isspace(static_cast<unsigned char>(text[first]))) ++first;
  while (last > first && std::isspace(static_cast<unsigned char>(text[last - 1]))) --last;
  return text.substr(first, last - first);
}

// The name of one filter of a chain ("[in]scale@s=2:2[out]" is "scale").
std::string FilterName(const std::string& filter) {
  // Leading link labels are dropped one at a time. A '[' with no closing ']' ends the loop and
  // stays in the text.
  std::string text = Trim(filter);
  while (!text.empty() && text.front() == '[') {
    const size_t end = text.find(']');
    if (end == std::string::npos) break;
    text = Trim(text.substr(end + 1));
  }
  // The name ends at the first '=', '@' or '['. When none of them occurs, every find gives npos
  // and substr keeps the rest. For "scale@s=2:2[out]": '@' at 5, '=' at 7, '[' at 11, so the name
  // is the first 5 characters.
  return Trim(text.substr(0, std::min({text.find('='), text.find('@'), text.find('[')})));
}

// Names the AviSynth library that the media libraries looked for.
std::string NotInstalled() { return std::string("synth: AviSynth is not installed (") + AviSynthLibraryName() + ")"; }

bool IsYuv420(int format) { return format == AV_PIX_FMT_YUV420P || format == AV_PIX_FMT_YUVJ420P; }

// What failed, with AviSynth's own message when it gave one.
std::string Failure(const std::string& what, const avs::Value& value) {
  // AviSynth's error text is appended when it is not empty.
  const std::string message = avs::ErrorText(value);
  return message.empty() ? what : what + ": " + message;
}

}  // namespace

// A script therefore cannot pass a '|' of its own on to AviSynth.
std::string ScriptOf(const std::string& arguments) {
  std::string script = arguments;
  std::replace(script.begin(), script.end(), '|', ',');
  return script;
}

// Only the first part that names "synth" is judged. found stays false when there is none, or when
// a reason is set.
TScriptSplit SplitScriptFilter(const std::string& filterText) {
  TScriptSplit split;
  // The filters as the conversion reads them: text typed into the wizard's
  // filters never names one.
  const std::vector<TFilterTextPart> parts = FilterTextParts(filterText);
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string& filter = parts[i].filter;
    if (filter.empty() || FilterName(filter) != kScriptFilterName) continue;
    const size_t equals = filter.find('=');
    // The script is everything after the first '='. "synth" with no '=' gives "", which is refused
    // as no script.
    const std::string script = equals == std::string::npos ? "" : filter.substr(equals + 1);
    if (script.empty()) {
      split.reason = "synth: no script was given";
    } else if (script.size() >= kScriptAreaSize) {
      // The limit leaves room for the terminating zero: 65,536 bytes are refused, while 65,535 are
      // taken.
      split.reason = "synth: the script is " + std::to_string(script.size()) + " bytes long; it may have at most " +
                     std::to_string(kScriptAreaSize - 1);
    } else if (AV.avs_create_script_environment == nullptr) {
      split.reason = NotInstalled();
    } else if (filter.front() == '[' || script.back() == ']' || parts[i].afterSemicolon ||
               (i + 1 < parts.size() && parts[i + 1].afterSemicolon)) {
      split.reason = "synth: a script can only stand in the chain from the input to the output, without link labels";
    } else {
      // Earlier parts need no check, because the loop stops at the first "synth".
      for (size_t k = i + 1; k < parts.size(); ++k)
        if (!parts[k].filter.empty() && FilterName(parts[k].filter) == kScriptFilterName)
          split.reason = "synth: a filter text can hold one script only";
    }
    if (!split.reason.empty()) return split;
    split.found = true;
    // The stored texts around the filter, which the caller builds the two graphs from.
    split.head = parts[i].before;
    split.tail = parts[i].after;
    split.arguments = script;
    return split;
  }
  return split;
}

// ---- the filter ------------------------------------------------------------------

struct ScriptFilterAccess {
  // "FfmpegSource": a one-frame clip of the picture being filtered.
  static avs::Value LV_AVSC Source(avs::ScriptEnvironment* environment, avs::Value, void* userData) {
    // userData is the TScriptFilter that registered the function in its constructor.
    auto* filter = static_cast<TScriptFilter*>(userData);
    avs::FilterInfo* info = nullptr;
    // The clip has no child clip. Its properties are set through info below.
    avs::Clip* clip =
        Entry<avs::NewCFilter>(AV.avs_new_c_filter)(environment, &info, avs::VoidValue(), 0);
    avs::Value value = avs::VoidValue();
    // A void value returned here is not a clip, so Apply reports "the picture source failed".
    if (clip == nullptr || info == nullptr) return value;
    // The size comes from current_, so the function is only meaningful while Apply runs.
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
    // The value keeps a reference to the clip of its own, so the one from avs_new_c_filter is
    // dropped.
    Entry<avs::SetToClip>(AV.avs_set_to_clip)(&value, clip);
    Entry<avs::ReleaseClip>(AV.avs_release_clip)(clip);
    return value;
  }

  // The frame number is ignored because the clip has a single frame.
  static avs::VideoFrame* LV_AVSC SourceFrame(avs::FilterInfo* info, int) {
    auto* filter = static_cast<TScriptFilter*>(info->userData);
    if (filter == nullptr || filter->current_ == nullptr) return nullptr;
    // Rows are aligned to 16 bytes. Pitches can therefore differ from the picture's line sizes,
    // and each row is copied on its own.
    avs::VideoFrame* frame = Entry<avs::NewVideoFrameA>(AV.avs_new_video_frame_a)(info->env, &info->vi, 16);
    if (frame == nullptr) {
      filter->sourceError_ = "AviSynth gave no frame for the picture";
      return nullptr;
    }
    // A frame that AviSynth still holds elsewhere is not written into.
    uint8_t* planes[3] = {avs::WritePointer(frame, 0), nullptr, nullptr};
    if (planes[0] == nullptr) {
      Entry<avs::ReleaseVideoFrame>(AV.avs_release_video_frame)(frame);
      filter->sourceError_ = "AviSynth gave a frame that is not writable";
      return nullptr;
    }
    planes[1] = avs::WritePointer(frame, 1);
    planes[2] = avs::WritePointer(frame, 2);
    const AVFrame* picture = filter->current_;
    for (int plane = 0; plane < 3; ++plane) {
      const bool luma = plane == 0;
      // Chroma planes are half size, rounded up. A 721 by 481 picture has 361 by 241 chroma. Each
      // copy is clamped to what the frame holds.
      const int width = std::min(avs::PlaneRowSize(frame, plane), luma ? picture->width : (picture->width + 1) / 2);
      const int height = std::min(avs::PlaneHeight(frame, plane), luma ? picture->height : (picture->height + 1) / 2);
      const int pitch = avs::PlanePitch(frame, plane);
      for (int y = 0; y < height; ++y)
        std::memcpy(planes[plane] + static_cast<ptrdiff_t>(y) * pitch,
                    picture->data[plane] + static_cast<ptrdiff_t>(y) * picture->linesize[plane], static_cast<size_t>(width));
    }
    return frame;
  }

  // A later frame request on this filter info then finds no filter and returns null.
  static void LV_AVSC FreeSource(avs::FilterInfo* info) { info->userData = nullptr; }
};

// The same checks as SplitScriptFilter apply, so a filter made from arguments alone is refused for
// the same reasons.
TScriptFilter::TScriptFilter(const std::string& arguments) {
  if (arguments.empty()) throw EAVError("synth: no script was given");
  if (arguments.size() >= kScriptAreaSize)
    throw EAVError("synth: the script is " + std::to_string(arguments.size()) + " bytes long; it may have at most " +
                   std::to_string(kScriptAreaSize - 1));
  if (AV.avs_create_script_environment == nullptr) throw EAVError(NotInstalled());
  script_ = ScriptOf(arguments);
  environment_ = Entry<avs::CreateScriptEnvironment>(AV.avs_create_script_environment)(2);
  if (environment_ == nullptr) throw EAVError("synth: AviSynth could not make a script environment");
  // this is registered as user data, so the object must stay where it is. Copying is deleted.
  if (Entry<avs::AddFunction>(AV.avs_add_function)(environment_, "FfmpegSource", "", ScriptFilterAccess::Source,
                                                   this) != 0) {
    // A constructor that throws runs no destructor, so the environment is deleted here.
    Entry<avs::DeleteScriptEnvironment>(AV.avs_delete_script_environment)(environment_);
    throw EAVError("synth: AviSynth did not take the picture source FfmpegSource");
  }
}

TScriptFilter::~TScriptFilter() {
  // The entry point is checked as well as the environment.
  if (environment_ != nullptr && AV.avs_delete_script_environment != nullptr)
    Entry<avs::DeleteScriptEnvironment>(AV.avs_delete_script_environment)(environment_);
}

void TScriptFilter::Apply(AVFrame* picture) {
  if (!IsYuv420(picture->format)) throw EAVError("synth: a script takes YUV 4:2:0 pictures only");
  const auto invoke = Entry<avs::Invoke>(AV.avs_invoke);
  const auto release = Entry<avs::ReleaseValue>(AV.avs_release_value);
  // current_ is set before FfmpegSource is invoked, because Source and SourceFrame read it.
  // sourceError_ is cleared so that a message from an earlier picture cannot show.
  current_ = picture;
  sourceError_.clear();
  std::string failure;
  avs::Value source = invoke(environment_, "FfmpegSource", avs::ArrayValue(nullptr, 0), nullptr);
  if (!avs::IsClip(source)) {
    failure = Failure("the picture source failed", source);
    release(source);
    current_ = nullptr;
    throw EAVError("synth: " + failure);
  }
  const avs::Value arguments[2] = {source, avs::StringValue(script_.c_str())};
  // ScriptClip gets the source clip and the script text. The source value is released after the
  // call has taken it.
  avs::Value result = invoke(environment_, "ScriptClip", avs::ArrayValue(arguments, 2), nullptr);
  release(source);
  if (avs::IsClip(result)) {
    avs::Clip* clip = Entry<avs::TakeClip>(AV.avs_take_clip)(result, environment_);
    // SourceFrame runs while the frame is fetched, which is why its error is read when no frame
    // comes.
    avs::VideoFrame* frame = clip == nullptr ? nullptr : Entry<avs::GetFrame>(AV.avs_get_frame)(clip, 0);
    if (frame != nullptr) {
      // The script may have changed the size: no more than the picture holds
      // is copied back.
      for (int plane = 0; plane < 3; ++plane) {
        const bool luma = plane == 0;
        // A script that enlarged the picture is cut to the picture's size. One that shrank it
        // leaves the rest of the picture as it was.
        const int width = std::min(avs::PlaneRowSize(frame, plane), luma ? picture->width : (picture->width + 1) / 2);
        const int height = std::min(avs::PlaneHeight(frame, plane), luma ? picture->height : (picture->height + 1) / 2);
        Entry<avs::BitBlt>(AV.avs_bit_blt)(environment_, picture->data[plane], picture->linesize[plane],
                                           avs::ReadPointer(frame, plane), avs::PlanePitch(frame, plane), width,
                                           height);
      }
      Entry<avs::ReleaseVideoFrame>(AV.avs_release_video_frame)(frame);
    } else {
      failure = sourceError_.empty() ? "the script gave no frame" : sourceError_;
    }
    if (clip != nullptr) Entry<avs::ReleaseClip>(AV.avs_release_clip)(clip);
  } else {
    failure = Failure("the script failed", result);
  }
  // Every path releases the result and clears current_ before throwing, so the picture pointer is
  // not kept past the call.
  release(result);
  current_ = nullptr;
  if (!failure.empty()) throw EAVError("synth: " + failure);
}

// ---- between two graphs ---------------------------------------------------------

TScriptStage::TScriptStage(const std::string& arguments) : script_(arguments) {
  // script_ is built first, so a refused script throws before any frame is allocated.
  picture_ = AV.av_frame_alloc();
  if (picture_ == nullptr) throw EAVError("synth: out of memory");
}

TScriptStage::~TScriptStage() {
  // Only the second graph is owned here. The first graph, and the sink in it, belong to the
  // caller.
  AV.avfilter_graph_free(&second_);
  AV.av_frame_free(&picture_);
}

int TScriptStage::BuildFirstGraph(AVFilterGraph* graph, AVFilterContext* from, const std::string& text) {
  // Restricting the sink to the two 4:2:0 formats makes the first graph convert to what Apply
  // takes.
  int result = AV.avfilter_graph_create_filter(&sink_, AV.avfilter_get_by_name("buffersink"), "script", nullptr,
                                               nullptr, graph);
  if (result < 0) return result;
  const AVPixelFormat formats[] = {AV_PIX_FMT_YUV420P, AV_PIX_FMT_YUVJ420P};
  result = AV.av_opt_set_bin(sink_, "pix_fmts", reinterpret_cast<const uint8_t*>(formats), sizeof formats,
                             AV_OPT_SEARCH_CHILDREN);
  if (result >= 0)
    result = text.empty() ? AV.avfilter_link(from, 0, sink_, 0) : ParseFilterTextBetween(graph, text, from, sink_);
  // The graph is configured first, so the sink's size, format, time base and rates are known for
  // the second graph.
  if (result >= 0) result = AV.avfilter_graph_config(graph, nullptr);
  if (result < 0) return result;

  second_ = AV.avfilter_graph_alloc();
  if (second_ == nullptr) return AVERROR(ENOMEM);
  // The options are copied with av_strdup because each graph frees its own.
  if (graph->scale_sws_opts != nullptr) second_->scale_sws_opts = AV.av_strdup(graph->scale_sws_opts);
  second_->nb_threads = graph->nb_threads;
  const AVRational timeBase = AV.av_buffersink_get_time_base(sink_);
  AVRational aspect = AV.av_buffersink_get_sample_aspect_ratio(sink_);
  // An aspect that is zero or negative is passed on as 0/1, which the buffer source takes as
  // unknown.
  if (aspect.num <= 0 || aspect.den <= 0) aspect = AVRational{0, 1};
  // This gives text such as "video_size=720x576:pix_fmt=0:time_base=1/25:pixel_aspect=16/15", with
  // the pixel format as its number.
  std::string args = "video_size=" + std::to_string(AV.av_buffersink_get_w(sink_)) + "x" +
                     std::to_string(AV.av_buffersink_get_h(sink_)) +
                     ":pix_fmt=" + std::to_string(AV.av_buffersink_get_format(sink_)) +
                     ":time_base=" + std::to_string(timeBase.num) + "/" + std::to_string(timeBase.den) +
                     ":pixel_aspect=" + std::to_string(aspect.num) + "/" + std::to_string(aspect.den);
  const AVRational rate = AV.av_buffersink_get_frame_rate(sink_);
  // The frame rate is given only when the sink knows one.
  if (rate.num > 0 && rate.den > 0) args += ":frame_rate=" + std::to_string(rate.num) + "/" + std::to_string(rate.den);
  return AV.avfilter_graph_create_filter(&source_, AV.avfilter_get_by_name("buffer"), "script", args.c_str(), nullptr,
                                         second_);
}

// Once the end has been passed on, later calls do nothing.
int TScriptStage::Pass() {
  if (ended_) return 0;
  for (;;) {
    int result = AV.av_buffersink_get_frame(sink_, picture_);
    // EAGAIN means that the first graph needs more input. It is not an error.
    if (result == AVERROR(EAGAIN)) return 0;
    if (result == AVERROR_EOF) break;
    if (result < 0) return result;
    // Apply writes in place, and the frame's buffers may be shared with other filters, so they are
    // made private first.
    result = AV.av_frame_make_writable(picture_);
    if (result >= 0) {
      try {
        script_.Apply(picture_);
      } catch (...) {
        // The reference is dropped before rethrowing, so picture_ holds nothing when the caller
        // gets the error.
        AV.av_frame_unref(picture_);
        throw;
      }
      result = AV.av_buffersrc_add_frame_flags(source_, picture_, 0);
    }
    AV.av_frame_unref(picture_);
    if (result < 0) return result;
  }
  ended_ = true;
  // A null frame tells the second graph that its input has ended. ended_ makes sure this is sent
  // only once.
  return AV.av_buffersrc_add_frame_flags(source_, nullptr, 0);
}

}  // namespace lv
