#include "avlib.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <vector>

#include "EngineLog.h"
#include "SharedLibrary.h"

#if defined(_WIN32) && (defined(__i386__) || defined(__x86_64__))
#include <xmmintrin.h>
#endif

namespace lv {

TAVLibTable AV;

namespace {

#if defined(_WIN32) && (defined(__i386__) || defined(__x86_64__))
// The main thread's arithmetic, set once at start-up whatever the program's
// start left: every floating-point exception masked, rounding to the nearest
// (ties to even, which the progress figures rely on), and the x87 unit at
// 64-bit precision; 64-bit builds compute with SSE, whose control gets the
// same masks and rounding.
struct TFloatingPointSetup {
  TFloatingPointSetup() {
    const unsigned short x87 = 0x133F;
    __asm__ __volatile__("fldcw %0" : : "m"(x87));
#if defined(__x86_64__)
    _mm_setcsr((_mm_getcsr() & ~_MM_ROUND_MASK) | _MM_MASK_MASK | _MM_ROUND_NEAREST);
#endif
  }
} const floatingPointSetup;
#endif

#ifdef _WIN32
#define LV_LIB(windows, posix) windows
#else
#define LV_LIB(windows, posix) posix
#endif

// One step of loading: a library, or (for the script filter) a library that
// another one needs loaded first.
struct LibraryStep {
  const char* fileName;
  const char* preloadFileName;  // loaded first, unchecked; nullptr: none
  bool optional;                // a failure leaves the step unloaded and goes on
  bool (*bind)(const SharedLibrary&);  // false: an entry point is missing
  void (*clear)();
};

#define LV_BIND_TYPED(name) complete &= (AV.name = library.Function<decltype(AV.name)>(#name)) != nullptr;
#define LV_BIND_UNTYPED(name) complete &= (AV.name = library.Function<UntypedEntry>(#name)) != nullptr;
#define LV_CLEAR(name) AV.name = nullptr;

#define LV_BINDER(group, binder)                                             \
  bool Bind##group(const SharedLibrary& library) {                            \
    bool complete = true;                                                      \
    group##_FUNCTIONS(binder) return complete;                                 \
  }                                                                            \
  void Clear##group() { group##_FUNCTIONS(LV_CLEAR) }

LV_BINDER(LV_AVUTIL, LV_BIND_TYPED)
LV_BINDER(LV_AVISYNTH, LV_BIND_UNTYPED)
LV_BINDER(LV_SWSCALE, LV_BIND_TYPED)
LV_BINDER(LV_SWRESAMPLE, LV_BIND_TYPED)
LV_BINDER(LV_AVCODEC, LV_BIND_TYPED)
LV_BINDER(LV_AVFORMAT, LV_BIND_TYPED)
LV_BINDER(LV_AVFILTER, LV_BIND_TYPED)
LV_BINDER(LV_AVDEVICE, LV_BIND_TYPED)

// Load order; UnloadAVLibraries has an order of its own.
const LibraryStep kSteps[] = {
    {LV_LIB("avutil-57.dll", "libavutil.so.57"), nullptr, false, BindLV_AVUTIL, ClearLV_AVUTIL},
    {LV_LIB("synth.dll", "libavisynth.so"), LV_LIB("Devil.dll", "libIL.so.1"), true, BindLV_AVISYNTH,
     ClearLV_AVISYNTH},
    {LV_LIB("swscale-6.dll", "libswscale.so.6"), nullptr, false, BindLV_SWSCALE, ClearLV_SWSCALE},
    {LV_LIB("swresample-4.dll", "libswresample.so.4"), nullptr, false, BindLV_SWRESAMPLE, ClearLV_SWRESAMPLE},
    {LV_LIB("avcodec-59.dll", "libavcodec.so.59"), nullptr, false, BindLV_AVCODEC, ClearLV_AVCODEC},
    {LV_LIB("avformat-59.dll", "libavformat.so.59"), nullptr, false, BindLV_AVFORMAT, ClearLV_AVFORMAT},
    {LV_LIB("avfilter-8.dll", "libavfilter.so.8"), nullptr, false, BindLV_AVFILTER, ClearLV_AVFILTER},
    {LV_LIB("avdevice-59.dll", "libavdevice.so.59"), nullptr, false, BindLV_AVDEVICE, ClearLV_AVDEVICE},
};
constexpr int kStepCount = sizeof(kSteps) / sizeof(kSteps[0]);
constexpr int kAviSynthStep = 1;
// Steps by index, as they are released: avcodec, avdevice, avformat,
// swscale, swresample, avfilter, the script filter's libraries, avutil.
// The libraries of today keep no lock manager to unregister before avcodec
// goes, nor an avfilter_uninit to call before avfilter goes.
constexpr int kUnloadOrder[kStepCount] = {4, 7, 5, 2, 3, 6, 1, 0};

struct LoadedState {
  SharedLibrary libraries[kStepCount];
  SharedLibrary preloads[kStepCount];
  bool attempted[kStepCount] = {};  // optional steps are tried once per load cycle
  bool registered = false;
  std::string directory;
};

LoadedState& State() {
  static LoadedState state;
  return state;
}

std::string PathOf(const char* fileName) {
  const std::string& directory = State().directory;
  if (directory.empty()) return fileName;
#ifdef _WIN32
  return directory + "\\" + fileName;
#else
  return directory + "/" + fileName;
#endif
}

void RegisterOnce() {
  LoadedState& state = State();
  if (state.registered) return;
  AV.av_log_set_flags(AV_LOG_SKIP_REPEATED);
  AV.avdevice_register_all();
  AV.av_log_set_callback(ConverterLogCallback);
  state.registered = true;
}

}  // namespace

void LoadAVLibraries() {
  LoadedState& state = State();
  for (int i = 0; i < kStepCount; ++i) {
    const LibraryStep& step = kSteps[i];
    if (state.libraries[i].IsLoaded() || (step.optional && state.attempted[i])) continue;
    state.attempted[i] = true;
    if (step.preloadFileName != nullptr) state.preloads[i].Load(PathOf(step.preloadFileName));
    // A library of another release may lack entry points: it counts as
    // not loaded, rather than crashing at the first call.
    const bool loaded = state.libraries[i].Load(PathOf(step.fileName));
    if (!loaded || !step.bind(state.libraries[i])) {
      step.clear();
      state.libraries[i].Free();
      state.preloads[i].Free();
      if (step.optional) continue;
      char message[300];
      std::snprintf(message, sizeof message, "Can not load %s", step.fileName);
      throw EAVError(message);
    }
  }
  RegisterOnce();
}

void UnloadAVLibraries() {
  LoadedState& state = State();
  if (state.registered) AV.av_log_set_callback(AV.av_log_default_callback);
  std::string refused;
  const auto release = [&refused](SharedLibrary& library) {
    const std::string name = library.FileName();
    if (!library.Free() && refused.empty()) refused = name + ": " + library.LastError();
  };
  for (const int i : kUnloadOrder) {
    kSteps[i].clear();
    release(state.libraries[i]);
    release(state.preloads[i]);
    state.attempted[i] = false;
  }
  state.registered = false;
  // Everything else is released all the same; a library the system would
  // not release means its handle was released behind our back.
  if (!refused.empty()) throw std::logic_error("Assertion failed (avlib): could not release " + refused);
}

bool AVLibrariesLoaded() { return State().registered; }

bool AviSynthAvailable() { return State().libraries[kAviSynthStep].IsLoaded(); }

const char* AviSynthLibraryName() { return kSteps[kAviSynthStep].fileName; }

const char* AVLibraryFileName(int index) { return kSteps[index].fileName; }

int AVLibraryCount() { return kStepCount; }

void SetAVLibraryDirectory(const std::string& directory) { State().directory = directory; }

// ---- small shared routines -------------------------------------------------

int CompareRationals(AVRational a, AVRational b) {
  if (a.den != 0 && b.den != 0 && int64_t{a.num} * b.den == int64_t{b.num} * a.den) return 0;
  return RationalToDouble(a) < RationalToDouble(b) ? -1 : 1;
}

double RationalToDouble(AVRational r) { return static_cast<double>(r.num) / static_cast<double>(r.den); }

AVRational DoubleToRational(double x, int max) {
  AVRational result{0, 1};
  if (std::isnan(x)) return result;
  int exponent = static_cast<int>(std::trunc(std::log2(std::fabs(x) + 1e-20)));
  if (exponent < 0) exponent = 0;
  const int64_t den = int64_t{1} << (61 - exponent);
  const int64_t num = static_cast<int64_t>(std::trunc(x * static_cast<double>(den) + 0.5));
  AV.av_reduce(&result.num, &result.den, num, den, max);
  return result;
}

int FixedPoint10(double x) { return static_cast<int>(std::trunc(x * 1024 + 0.5)); }

int ShiftRightArith(int v, int n) { return v >> n; }  // arithmetic for negative values since C++20

int RgbToY(int r, int g, int b) {
  return ShiftRightArith(FixedPoint10(0.299 * 219 / 255) * r + FixedPoint10(0.587 * 219 / 255) * g +
                             FixedPoint10(0.114 * 219 / 255) * b + (16 << 10) + 512,
                         10);
}

int RgbToU(int r, int g, int b, int shift) {
  return ShiftRightArith(-FixedPoint10(0.16874 * 224 / 255) * r - FixedPoint10(0.33126 * 224 / 255) * g +
                             FixedPoint10(0.5 * 224 / 255) * b + (512 << shift) - 1,
                         10 + shift) +
         128;
}

int RgbToV(int r, int g, int b, int shift) {
  return ShiftRightArith(FixedPoint10(0.5 * 224 / 255) * r - FixedPoint10(0.41869 * 224 / 255) * g -
                             FixedPoint10(0.08131 * 224 / 255) * b + (512 << shift) - 1,
                         10 + shift) +
         128;
}

void InitPtsCorrection(PtsCorrection& state) { state = PtsCorrection{}; }

int64_t GuessCorrectPts(PtsCorrection& state, int64_t reorderedPts, int64_t dts) {
  if (dts != AV_NOPTS_VALUE) {
    if (dts <= state.lastDts) ++state.faultyDts;
    state.lastDts = dts;
  }
  if (reorderedPts != AV_NOPTS_VALUE) {
    if (reorderedPts <= state.lastPts) ++state.faultyPts;
    state.lastPts = reorderedPts;
  }
  if (state.faultyDts < state.faultyPts && dts != AV_NOPTS_VALUE) return dts;
  if (reorderedPts != AV_NOPTS_VALUE) return reorderedPts;
  return dts;
}

uint32_t SwapRedBlue(uint32_t colour) {
  return ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
}

std::string AVErrorText(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  if (AV.av_strerror == nullptr || AV.av_strerror(code, text, sizeof text) < 0)
    std::snprintf(text, sizeof text, "error %d", code);
  return text;
}

int ParseFilterTextBetween(AVFilterGraph* graph, const std::string& text, AVFilterContext* source,
                           AVFilterContext* sink) {
  AVFilterInOut* outputs = AV.avfilter_inout_alloc();
  AVFilterInOut* inputs = AV.avfilter_inout_alloc();
  int result = AVERROR(ENOMEM);
  if (outputs != nullptr && inputs != nullptr) {
    outputs->name = AV.av_strdup("in");
    outputs->filter_ctx = source;
    outputs->pad_idx = 0;
    inputs->name = AV.av_strdup("out");
    inputs->filter_ctx = sink;
    inputs->pad_idx = 0;
    // The parser matches the pads by these names; it does not expect a missing one.
    if (outputs->name != nullptr && inputs->name != nullptr) {
      result = AV.avfilter_graph_parse_ptr(graph, text.c_str(), &inputs, &outputs, nullptr);
    }
  }
  AV.avfilter_inout_free(&inputs);
  AV.avfilter_inout_free(&outputs);
  return result;
}

}  // namespace lv
