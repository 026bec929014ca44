// Run-time binding to the media libraries.
//
// The libraries are loaded by bare file name on first use and every entry
// point the engine calls is bound by name into one process-wide table, `AV`.
// Engine code calls `AV.avcodec_open2(...)`, never the library directly: the
// program does not link against the libraries, so a missing library is an
// error message ("Can not load %s") rather than a program that cannot start.
//
// To call a further library function, add one line to its library's list
// below; the table entry gets the function's own type from the FFmpeg headers.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "ffmpeg.h"
extern "C" {
#include <libavcodec/dv_profile.h>
}

namespace lv {

// The engine's failure: a message text for the user and the log.
class EAVError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// X(name) per bound function, grouped by library, in binding order.
#define LV_AVUTIL_FUNCTIONS(X)                                                                          \
  X(avutil_version) X(av_malloc) X(av_mallocz) X(av_realloc) X(av_free) X(av_freep) X(av_strdup)        \
  X(av_fast_malloc) X(av_rescale) X(av_rescale_q) X(av_rescale_q_rnd) X(av_reduce)                      \
  X(av_find_nearest_q_idx) X(av_d2q) X(av_log_set_callback) X(av_log_default_callback) X(av_log_set_level) X(av_log_set_flags)     \
  X(av_log) X(av_strerror) X(av_gettime) X(av_gettime_relative) X(av_usleep) X(av_dict_set)             \
  X(av_dict_get) X(av_dict_copy) X(av_dict_free) X(av_dict_count) X(av_opt_set) X(av_opt_get)           \
  X(av_opt_get_int) X(av_opt_set_int) X(av_opt_find) X(av_opt_set_bin) X(av_int_list_length_for_size)    \
  X(av_frame_alloc) X(av_frame_free) X(av_frame_ref) X(av_frame_unref) X(av_frame_clone)                \
  X(av_frame_get_buffer) X(av_frame_make_writable) X(av_frame_copy_props)                               \
  X(av_get_sample_fmt_name) X(av_get_bytes_per_sample) X(av_sample_fmt_is_planar) X(av_get_alt_sample_fmt) \
  X(av_samples_set_silence) X(av_get_pix_fmt_name) X(av_pix_fmt_desc_get) X(av_get_pix_fmt)             \
  X(av_channel_layout_default) X(av_channel_layout_copy) X(av_channel_layout_uninit)                    \
  X(av_channel_layout_compare) X(av_channel_layout_describe) X(av_audio_fifo_alloc)                     \
  X(av_audio_fifo_free) X(av_audio_fifo_write) X(av_audio_fifo_read) X(av_audio_fifo_size)              \
  X(av_image_get_buffer_size) X(av_get_media_type_string)                                            \
  X(av_dict_set_int)

#define LV_SWSCALE_FUNCTIONS(X) X(swscale_version) X(sws_getContext) X(sws_freeContext) X(sws_scale)

#define LV_SWRESAMPLE_FUNCTIONS(X)                                                                      \
  X(swresample_version) X(swr_alloc_set_opts2) X(swr_init) X(swr_free) X(swr_convert) X(swr_get_delay) \
  X(swr_get_out_samples) X(swr_set_compensation) X(swr_next_pts)

#define LV_AVCODEC_FUNCTIONS(X)                                                                         \
  X(avcodec_version) X(avcodec_configuration) X(avcodec_find_encoder) X(avcodec_find_encoder_by_name)   \
  X(avcodec_find_decoder) X(avcodec_find_decoder_by_name) X(avcodec_get_name) X(avcodec_get_class)      \
  X(avcodec_alloc_context3) X(avcodec_free_context) X(avcodec_parameters_to_context)                    \
  X(avcodec_parameters_from_context) X(avcodec_parameters_copy) X(avcodec_open2)                        \
  X(avcodec_send_packet) X(avcodec_receive_frame) X(avcodec_send_frame) X(avcodec_receive_packet)       \
  X(avcodec_flush_buffers) X(avcodec_decode_subtitle2) X(avcodec_encode_subtitle) X(avsubtitle_free)    \
  X(av_packet_alloc) X(av_packet_free) X(av_packet_ref) X(av_packet_unref) X(av_packet_rescale_ts)      \
  X(av_new_packet) X(av_packet_new_side_data) X(av_get_bits_per_sample) X(av_get_exact_bits_per_sample) X(av_codec_is_encoder)     \
  X(av_codec_is_decoder) X(av_bsf_get_by_name) X(av_bsf_alloc) X(av_bsf_init) X(av_bsf_send_packet)     \
  X(av_bsf_receive_packet) X(av_bsf_free) X(av_dv_codec_profile2)

#define LV_AVFORMAT_FUNCTIONS(X)                                                                        \
  X(avformat_version) X(avformat_alloc_context) X(avformat_free_context) X(avformat_get_class)          \
  X(avformat_open_input) X(avformat_close_input) X(avformat_find_stream_info) X(av_read_frame)          \
  X(av_seek_frame) X(avformat_seek_file) X(avformat_new_stream) X(avformat_alloc_output_context2)       \
  X(avformat_write_header) X(av_interleaved_write_frame) X(av_write_trailer) X(av_guess_format)         \
  X(av_guess_codec) X(av_guess_frame_rate) X(av_find_input_format) X(av_filename_number_test)           \
  X(avformat_query_codec) X(avio_open) X(avio_closep) X(avio_size) X(avio_seek) X(avio_alloc_context)   \
  X(avio_context_free)                                                                                  \
  X(av_find_best_stream)                                                                                \
  X(av_codec_get_id) X(av_stream_new_side_data)

#define LV_AVFILTER_FUNCTIONS(X)                                                                        \
  X(avfilter_version) X(avfilter_get_by_name) X(avfilter_graph_alloc) X(avfilter_graph_free)            \
  X(avfilter_graph_create_filter) X(avfilter_graph_parse_ptr) X(avfilter_graph_config) X(avfilter_link) \
  X(avfilter_inout_alloc) X(avfilter_inout_free) X(av_buffersrc_add_frame_flags)                        \
  X(av_buffersink_get_frame) X(av_buffersink_get_frame_flags) X(av_buffersink_get_w)                   \
  X(av_buffersink_get_h) X(av_buffersink_get_format) X(av_buffersink_get_time_base)                     \
  X(av_buffersink_get_sample_aspect_ratio) X(av_buffersink_get_frame_rate)

#define LV_AVDEVICE_FUNCTIONS(X) X(avdevice_version) X(avdevice_register_all)

// The script filter's library has a C interface of its own; its entries are
// typed where the script filter uses them.
#define LV_AVISYNTH_FUNCTIONS(X)                                                                        \
  X(avs_delete_script_environment) X(avs_create_script_environment) X(avs_set_to_clip)                  \
  X(avs_new_video_frame_a) X(avs_release_video_frame) X(avs_release_clip) X(avs_get_video_info)         \
  X(avs_get_frame) X(avs_add_function) X(avs_bit_blt) X(avs_new_c_filter) X(avs_release_value)          \
  X(avs_take_clip) X(avs_invoke) X(avs_copy_value) X(avs_get_var) X(avs_set_var) X(avs_set_global_var)

using UntypedEntry = void (*)();

// One process-wide table of entry points: empty until bound, and again after
// unloading.
struct TAVLibTable {
#define LV_TYPED_ENTRY(name) decltype(&::name) name = nullptr;
#define LV_UNTYPED_ENTRY(name) UntypedEntry name = nullptr;
  LV_AVUTIL_FUNCTIONS(LV_TYPED_ENTRY)
  LV_AVISYNTH_FUNCTIONS(LV_UNTYPED_ENTRY)
  LV_SWSCALE_FUNCTIONS(LV_TYPED_ENTRY)
  LV_SWRESAMPLE_FUNCTIONS(LV_TYPED_ENTRY)
  LV_AVCODEC_FUNCTIONS(LV_TYPED_ENTRY)
  LV_AVFORMAT_FUNCTIONS(LV_TYPED_ENTRY)
  LV_AVFILTER_FUNCTIONS(LV_TYPED_ENTRY)
  LV_AVDEVICE_FUNCTIONS(LV_TYPED_ENTRY)
#undef LV_TYPED_ENTRY
#undef LV_UNTYPED_ENTRY
};

extern TAVLibTable AV;

// Loads what is not loaded yet, in library order, and registers once.
// Throws EAVError "Can not load %s" naming the first library that does not
// load; those loaded before stay loaded and a later call resumes there.
// The script filter's libraries are optional: without them only that filter
// is unavailable. Main thread only.
void LoadAVLibraries();

// Releases everything (safe when nothing is loaded). Main thread only, after
// every conversion has ended. A library that the system will not release is
// an internal error (std::logic_error), raised once all else is released.
void UnloadAVLibraries();

bool AVLibrariesLoaded();
bool AviSynthAvailable();
// The file name the script filter's AviSynth library is loaded by.
const char* AviSynthLibraryName();

// The file names the libraries are loaded by on this platform, in load order.
const char* AVLibraryFileName(int index);
int AVLibraryCount();

// For tests: a directory to prepend to every library file name ("" = the
// system's search order).
void SetAVLibraryDirectory(const std::string& directory);

// ---- small shared routines -------------------------------------------------

int CompareRationals(AVRational a, AVRational b);
double RationalToDouble(AVRational r);
AVRational DoubleToRational(double x, int max);
inline constexpr AVRational MicrosecondTimeBase{1, 1000000};
inline constexpr int AVError(int n) { return -n; }
inline constexpr int ClampInt(int v, int low, int high) { return v < low ? low : (v > high ? high : v); }

// Fixed-point BT.601 studio-range colour conversion with 10 fractional bits.
int FixedPoint10(double x);
int ShiftRightArith(int v, int n);
int RgbToY(int r, int g, int b);
int RgbToU(int r, int g, int b, int shift);
int RgbToV(int r, int g, int b, int shift);

struct PtsCorrection {
  int64_t faultyPts = 0;
  int64_t faultyDts = 0;
  int64_t lastPts = AV_NOPTS_VALUE;
  int64_t lastDts = AV_NOPTS_VALUE;
};
void InitPtsCorrection(PtsCorrection& state);
int64_t GuessCorrectPts(PtsCorrection& state, int64_t reorderedPts, int64_t dts);

// Exchanges the lowest and the third byte, keeps the middle one, clears the top.
uint32_t SwapRedBlue(uint32_t colour);

// The library's text for an error code.
std::string AVErrorText(int code);

// Parses a filter graph text into GRAPH between SOURCE's output pad 0
// (labelled "in") and SINK's input pad 0 (labelled "out"); the libraries'
// result code (AVERROR(ENOMEM) when the pad labels cannot be made).
int ParseFilterTextBetween(AVFilterGraph* graph, const std::string& text, AVFilterContext* source,
                           AVFilterContext* sink);

}  // namespace lv
