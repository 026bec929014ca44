// The part of AviSynth's C interface that the script filter uses: its values,
// video information, frames and filter records, and the types of the entry
// points that avlib binds by name. AviSynth itself is never linked.
#pragma once

#include <cstdint>

namespace lv::avs {

#if defined(_WIN32) && !defined(_WIN64)
#define LV_AVSC __stdcall
#else
#define LV_AVSC
#endif

struct ScriptEnvironment;
struct Clip;

// A value: a type letter and its payload.
struct Value {
  short type;  // 'v' void, 'c' clip, 'i' integer, 's' string, 'a' array, 'e' error
  short arraySize;
  union {
    void* clip;
    char boolean;
    int integer;
    float floating;
    const char* string;
    const Value* array;
    int64_t wide;
  } d;
};

inline Value VoidValue() { return Value{'v', 0, {nullptr}}; }
inline Value IntValue(int v) {
  Value value{'i', 0, {nullptr}};
  value.d.integer = v;
  return value;
}
inline Value StringValue(const char* text) {
  Value value{'s', 0, {nullptr}};
  value.d.string = text;
  return value;
}
inline Value ArrayValue(const Value* items, int count) {
  Value value{'a', static_cast<short>(count), {nullptr}};
  value.d.array = items;
  return value;
}
inline bool IsError(const Value& value) { return value.type == 'e'; }
// The message an error value carries ("" for none).
inline const char* ErrorText(const Value& value) {
  return IsError(value) && value.d.string != nullptr ? value.d.string : "";
}
inline bool IsClip(const Value& value) { return value.type == 'c'; }

inline constexpr int kPixelTypeI420 = static_cast<int>(0xA0000010);

struct VideoInfo {
  int width, height;
  unsigned fpsNumerator, fpsDenominator;
  int numFrames;
  int pixelType;
  int audioSamplesPerSecond;
  int sampleType;
  int64_t numAudioSamples;
  int nchannels;
  int imageType;
};

struct VideoFrameBuffer {
  uint8_t* data;
  int dataSize;
  volatile long sequenceNumber;
  volatile long refcount;
};

// Plane Y uses pitch, rowSize, height and offset; U and V the chroma pitch,
// half the row size and height, and their own offsets.
struct VideoFrame {
  volatile long refcount;
  VideoFrameBuffer* vfb;
  int offset, pitch, rowSize, height, offsetU, offsetV, pitchUV;
};

// A frame's planes (0 Y, 1 U, 2 V) as AviSynth lays them out.
inline int PlanePitch(const VideoFrame* frame, int plane) { return plane == 0 ? frame->pitch : frame->pitchUV; }
inline int PlaneRowSize(const VideoFrame* frame, int plane) { return plane == 0 ? frame->rowSize : frame->rowSize / 2; }
inline int PlaneHeight(const VideoFrame* frame, int plane) { return plane == 0 ? frame->height : frame->height / 2; }
inline int PlaneOffset(const VideoFrame* frame, int plane) {
  return plane == 0 ? frame->offset : plane == 1 ? frame->offsetU : frame->offsetV;
}
inline const uint8_t* ReadPointer(const VideoFrame* frame, int plane) {
  return frame->vfb->data + PlaneOffset(frame, plane);
}
// The Y plane may be written only while nothing else holds the frame or its
// buffer (AviSynth's cache may hand the same buffer to others); taking it
// advances the buffer's sequence number, so that the cache knows the buffer
// changed. nullptr when it may not be written. U and V are always given.
inline uint8_t* WritePointer(VideoFrame* frame, int plane) {
  if (plane == 0) {
    if (frame->refcount != 1 || frame->vfb->refcount != 1) return nullptr;
    frame->vfb->sequenceNumber = frame->vfb->sequenceNumber + 1;
  }
  return frame->vfb->data + PlaneOffset(frame, plane);
}

struct FilterInfo;
using GetFrameFunction = VideoFrame*(LV_AVSC*)(FilterInfo*, int n);
struct FilterInfo {
  Clip* child;
  VideoInfo vi;
  ScriptEnvironment* env;
  GetFrameFunction getFrame;
  int(LV_AVSC* getParity)(FilterInfo*, int n);
  int(LV_AVSC* getAudio)(FilterInfo*, void* buffer, int64_t start, int64_t count);
  int(LV_AVSC* setCacheHints)(FilterInfo*, int hints, int range);
  void(LV_AVSC* freeFilter)(FilterInfo*);
  const char* error;
  void* userData;
};

using ApplyFunction = Value(LV_AVSC*)(ScriptEnvironment*, Value args, void* userData);

// The entry points, as the untyped entries of avlib's table are cast to.
using CreateScriptEnvironment = ScriptEnvironment*(LV_AVSC*)(int version);
using DeleteScriptEnvironment = void(LV_AVSC*)(ScriptEnvironment*);
using AddFunction = int(LV_AVSC*)(ScriptEnvironment*, const char* name, const char* params, ApplyFunction apply,
                                  void* userData);
using Invoke = Value(LV_AVSC*)(ScriptEnvironment*, const char* name, Value args, const char** argNames);
using ReleaseValue = void(LV_AVSC*)(Value);
using TakeClip = Clip*(LV_AVSC*)(Value, ScriptEnvironment*);
using SetToClip = void(LV_AVSC*)(Value*, Clip*);
using ReleaseClip = void(LV_AVSC*)(Clip*);
using GetFrame = VideoFrame*(LV_AVSC*)(Clip*, int n);
using ReleaseVideoFrame = void(LV_AVSC*)(VideoFrame*);
using NewVideoFrameA = VideoFrame*(LV_AVSC*)(ScriptEnvironment*, const VideoInfo* vi, int align);
using BitBlt = void(LV_AVSC*)(ScriptEnvironment*, uint8_t* destination, int destinationPitch, const uint8_t* source,
                              int sourcePitch, int rowSize, int height);
using NewCFilter = Clip*(LV_AVSC*)(ScriptEnvironment*, FilterInfo** info, Value child, int storeChild);

}  // namespace lv::avs
