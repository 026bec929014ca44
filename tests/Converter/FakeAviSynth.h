// A stand-in for AviSynth's C interface, installed in the entry-point table
// in place of the library, which these machines do not have. Its
// "ScriptClip" records the script it gets and inverts the luma of its source
// clip's frames; the script "Fail()" makes it return an error value. While
// SharedFrames() is set, the frames it makes are held by its cache too.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "avlib.h"
#include "avsynth.h"

namespace lv::test {

namespace fakeavs {

using namespace lv::avs;

// Holds the function registered through Add, together with its user data. InvokeOf calls it for
// "FfmpegSource".
struct Environment {
  ApplyFunction source = nullptr;
  void* userData = nullptr;
};

struct FakeClip {
  FilterInfo info{};
  FakeClip* source = nullptr;  // set: this clip inverts the source's frames
  // Starts at 1 for the creator. SetTo and Take add one, ScriptClip adds one to its source, and
  // ReleaseClipOf removes one, freeing the clip at zero.
  int references = 1;
};

// These counters are static locals of inline functions, so every translation unit that includes
// this header shares one instance of each.
inline std::string& LastScript() {
  static std::string script;
  return script;
}
// Create adds one and Delete removes one, so it returns to its start value only when every
// environment made has been deleted.
inline int& LiveEnvironments() {
  static int count = 0;
  return count;
}
// Read by NewFrame. ~FakeAviSynth sets it back to false.
inline bool& SharedFrames() {
  static bool shared = false;
  return shared;
}
// The last frame released: its buffer's sequence number and whether
// anything was written into it.
struct ReleasedFrame {
  long sequence = -1;
  bool written = false;
};
inline ReleasedFrame& LastReleased() {
  static ReleasedFrame frame;
  return frame;
}

// The Environment is passed out as the opaque ScriptEnvironment pointer, and the int argument is
// ignored.
inline ScriptEnvironment* LV_AVSC Create(int) {
  ++LiveEnvironments();
  return reinterpret_cast<ScriptEnvironment*>(new Environment);
}
inline void LV_AVSC Delete(ScriptEnvironment* environment) {
  --LiveEnvironments();
  delete reinterpret_cast<Environment*>(environment);
}
// Only "FfmpegSource" is accepted; any other name returns -1 and stores nothing. A second
// registration replaces the first.
inline int LV_AVSC Add(ScriptEnvironment* environment, const char* name, const char*, ApplyFunction apply, void* data) {
  if (std::strcmp(name, "FfmpegSource") != 0) return -1;
  reinterpret_cast<Environment*>(environment)->source = apply;
  reinterpret_cast<Environment*>(environment)->userData = data;
  return 0;
}
inline void LV_AVSC ReleaseClipOf(Clip* clip) {
  auto* fake = reinterpret_cast<FakeClip*>(clip);
  // Frees only at the last reference. It then calls the filter's freeFilter and drops the
  // reference held on the source, walking down the chain.
  if (--fake->references > 0) return;
  if (fake->info.freeFilter != nullptr) fake->info.freeFilter(&fake->info);
  if (fake->source != nullptr) ReleaseClipOf(reinterpret_cast<Clip*>(fake->source));
  delete fake;
}
// The clip starts with its one reference owned by the caller. info points into the clip, so it
// lives exactly as long as the clip does.
inline Clip* LV_AVSC NewFilter(ScriptEnvironment* environment, FilterInfo** info, Value, int) {
  auto* clip = new FakeClip;
  clip->info.env = environment;
  *info = &clip->info;
  return reinterpret_cast<Clip*>(clip);
}
// The value gains its own reference, which ReleaseValueOf drops.
inline void LV_AVSC SetTo(Value* value, Clip* clip) {
  ++reinterpret_cast<FakeClip*>(clip)->references;
  value->type = 'c';
  value->arraySize = 0;
  value->d.clip = clip;
}
inline void LV_AVSC ReleaseValueOf(Value value) {
  // Only clip values hold a reference; error and other values are ignored.
  if (value.type == 'c') ReleaseClipOf(static_cast<Clip*>(value.d.clip));
}
// The caller gets a new reference, which it gives back with ReleaseClipOf.
inline Clip* LV_AVSC Take(Value value, ScriptEnvironment*) {
  ++static_cast<FakeClip*>(value.d.clip)->references;
  return static_cast<Clip*>(value.d.clip);
}
inline Value LV_AVSC InvokeOf(ScriptEnvironment* environment, const char* name, Value args, const char**) {
  auto* fake = reinterpret_cast<Environment*>(environment);
  // Add must have registered "FfmpegSource" before this is invoked. The call goes to the
  // registered function with its user data.
  if (std::strcmp(name, "FfmpegSource") == 0) return fake->source(environment, args, fake->userData);
  Value error{'e', 0, {nullptr}};
  // ScriptClip needs an array of exactly two values: the source clip, then the script text.
  // Anything else returns an error value with a null string.
  if (std::strcmp(name, "ScriptClip") != 0 || args.type != 'a' || args.arraySize != 2) return error;
  // Recorded before the Fail() check, so a failing script is recorded too.
  LastScript() = args.d.array[1].d.string;
  if (LastScript() == "Fail()") {
    error.d.string = "Script error: there is no function named \"Fail\"";
    return error;
  }
  // The new clip takes a reference on its source and copies its VideoInfo. The returned value
  // carries the new clip's single reference.
  auto* clip = new FakeClip;
  clip->source = static_cast<FakeClip*>(args.d.array[0].d.clip);
  ++clip->source->references;
  clip->info.vi = clip->source->info.vi;
  Value value{'c', 0, {nullptr}};
  value.d.clip = clip;
  return value;
}
inline VideoFrame* LV_AVSC NewFrame(ScriptEnvironment*, const VideoInfo* vi, int align) {
  auto* frame = new VideoFrame{};
  frame->vfb = new VideoFrameBuffer{};
  // With SharedFrames set, the frame starts with two references.
  frame->refcount = SharedFrames() ? 2 : 1;
  frame->vfb->refcount = 1;
  // Each pitch is rounded up to align. With width 100, height 10 and align 16, pitch is 112 and
  // pitchUV is 64, so offsetU is 1,120, offsetV is 1,440 and dataSize is 1,760.
  frame->pitch = (vi->width + align - 1) / align * align;
  frame->pitchUV = (vi->width / 2 + align - 1) / align * align;
  frame->rowSize = vi->width;
  frame->height = vi->height;
  frame->offsetU = frame->pitch * vi->height;
  frame->offsetV = frame->offsetU + frame->pitchUV * vi->height / 2;
  frame->vfb->dataSize = frame->offsetV + frame->pitchUV * vi->height / 2;
  // Zero-filled, so ReleaseFrame's written flag detects any byte that was set.
  frame->vfb->data = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(frame->vfb->dataSize), 1));
  return frame;
}
inline void LV_AVSC ReleaseFrame(VideoFrame* frame) {
  // The record is taken before the memory is freed. The frame, its buffer and its data are freed
  // whatever their refcounts are.
  LastReleased().sequence = frame->vfb->sequenceNumber;
  LastReleased().written = std::any_of(frame->vfb->data, frame->vfb->data + frame->vfb->dataSize,
                                       [](uint8_t byte) { return byte != 0; });
  std::free(frame->vfb->data);
  delete frame->vfb;
  delete frame;
}
inline VideoFrame* LV_AVSC Frame(Clip* clip, int n) {
  auto* fake = reinterpret_cast<FakeClip*>(clip);
  // A source clip asks its filter's getFrame. A ScriptClip clip takes its source's frame and
  // inverts the luma plane in place, rowSize bytes per row from offset; the U and V planes stay as
  // they are.
  if (fake->source == nullptr) return fake->info.getFrame(&fake->info, n);
  VideoFrame* frame = Frame(reinterpret_cast<Clip*>(fake->source), n);
  if (frame != nullptr)
    for (int y = 0; y < frame->height; ++y)
      for (int x = 0; x < frame->rowSize; ++x) {
        uint8_t& luma = frame->vfb->data[frame->offset + y * frame->pitch + x];
        luma = static_cast<uint8_t>(255 - luma);
      }
  return frame;
}
inline void LV_AVSC Blit(ScriptEnvironment*, uint8_t* to, int toPitch, const uint8_t* from, int fromPitch, int rowSize,
                         int height) {
  // Copies rowSize bytes per row, with each side stepping by its own pitch.
  for (int y = 0; y < height; ++y) std::memcpy(to + y * toPitch, from + y * fromPitch, static_cast<size_t>(rowSize));
}

}  // namespace fakeavs

// Installs the stand-in for as long as it lives in scope.
class FakeAviSynth {
public:
  // Writes each function into its slot of AV's entry table. The destructor clears the same slots
  // to null and resets SharedFrames.
  FakeAviSynth() {
    for (const auto& [entry, function] : Entries()) *entry = function;
  }
  ~FakeAviSynth() {
    for (const auto& entry : Entries()) *entry.first = nullptr;
    fakeavs::SharedFrames() = false;
  }
  FakeAviSynth(const FakeAviSynth&) = delete;
  FakeAviSynth& operator=(const FakeAviSynth&) = delete;

private:
  template <typename Function>
  static std::pair<UntypedEntry*, UntypedEntry> Bind(UntypedEntry& entry, Function function) {
    // Pairs the slot's address with the function pointer cast to the untyped entry type.
    return {&entry, reinterpret_cast<UntypedEntry>(function)};
  }
  static std::vector<std::pair<UntypedEntry*, UntypedEntry>> Entries() {
    using namespace fakeavs;
    // Thirteen slots. The list is built again on each call, so the constructor and destructor
    // always cover the same slots.
    return {Bind(AV.avs_create_script_environment, &Create), Bind(AV.avs_delete_script_environment, &Delete),
            Bind(AV.avs_add_function, &Add),           Bind(AV.avs_new_c_filter, &NewFilter),
            Bind(AV.avs_set_to_clip, &SetTo),          Bind(AV.avs_release_clip, &ReleaseClipOf),
            Bind(AV.avs_release_value, &ReleaseValueOf), Bind(AV.avs_take_clip, &Take),
            Bind(AV.avs_invoke, &InvokeOf),            Bind(AV.avs_new_video_frame_a, &NewFrame),
            Bind(AV.avs_release_video_frame, &ReleaseFrame), Bind(AV.avs_get_frame, &Frame),
            Bind(AV.avs_bit_blt, &Blit)};
  }
};

}  // namespace lv::test
