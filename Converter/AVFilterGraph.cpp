// The video filter graph of an encoded video stream:
//
//   buffer "src" -> [yadif] -> [scale] -> the user's filter text -> buffersink "out"
//
// A filter text that holds the script filter runs in two graphs, the script
// between them (synth.h):
//
//   buffer "src" -> [yadif] -> [scale] -> filters before it -> buffersink "script"
//   -> the script -> buffer "script" -> filters after it -> buffersink "out"
//
// The sink accepts only the encoder's pixel format, so the library converts
// to it by itself (with our scaler flags). The first graph decides the
// encoded size: the user's filters see the requested size and may change it
// (crop, pad). When the decoded pictures change size mid-stream, the graph is
// built again for the new size, scaling to the size the user's filters saw
// before and, behind them, to the encoder's fixed size.
#include <cstdio>
#include <string>

#include "AVConversion.h"
#include "synth.h"
#include "FilterText.h"

namespace lv {

namespace {

AVFilterContext* CreateFilter(AVFilterGraph* graph, const char* filterName, const char* name, const std::string& args,
                              int& result) {
  AVFilterContext* context = nullptr;
  const AVFilter* filter = AV.avfilter_get_by_name(filterName);
  if (filter == nullptr) {
    result = AVERROR_FILTER_NOT_FOUND;
    return nullptr;
  }
  result = AV.avfilter_graph_create_filter(&context, filter, name, args.empty() ? nullptr : args.c_str(), nullptr, graph);
  return result < 0 ? nullptr : context;
}

}  // namespace

void TConversion::ConfigureVideoFilters(TOutputStream& ost, int width, int height, int format, AVRational sar) {
  TVideoGraph& graph = ost.graph;
  AVCodecContext* encoder = ost.encoder;
  const bool rebuild = graph.filterWidth != 0;
  FreeFilterGraph(graph);
  const auto refuse = [this, &graph](const std::string& reason) {
    FreeFilterGraph(graph);
    Log(AV_LOG_ERROR, reason + "\n");
    detail_ = reason;
    throw EAVError("Error opening filters!");
  };
  // The script filter is ours, not the libraries': the text is split at it,
  // and the rest of it, in the libraries' syntax, runs before and after it.
  const std::string whole = options_.FilterOptions().VideoFilters();
  const TScriptSplit split = SplitScriptFilter(whole);
  if (!split.reason.empty()) refuse(split.reason);
  std::string head, tail;
  try {
    head = TranslateFilterText(split.found ? split.head : whole, FontFamilyOfFile);
    if (split.found) tail = TranslateFilterText(split.tail, FontFamilyOfFile);
  } catch (const EFilterTextError& error) {
    refuse(error.what());
  }
  if (split.found) {
    try {
      graph.script = std::make_unique<TScriptStage>(split.arguments);
    } catch (const EAVError& error) {
      refuse(error.what());
    }
  }

  graph.graph = AV.avfilter_graph_alloc();
  if (graph.graph == nullptr) throw EAVError("Error opening filters!");
  std::string flags;
  if (const AVDictionaryEntry* entry = AV.av_dict_get(converter_.templates_[TAVConverter::kScalerTemplate], "sws_flags",
                                                      nullptr, 0)) {
    flags = std::string("flags=") + entry->value;
  } else {
    char text[32];
    std::snprintf(text, sizeof text, "flags=0x%X", static_cast<unsigned>(options_.SwsFlags()));
    flags = text;
  }
  graph.graph->scale_sws_opts = AV.av_strdup(flags.c_str());

  const AVStream* stream = ost.source->stream;
  if (sar.num <= 0 || sar.den <= 0) sar = AVRational{0, 1};
  char args[256];
  std::snprintf(args, sizeof args, "video_size=%dx%d:pix_fmt=%d:time_base=%d/%d:pixel_aspect=%d/%d", width, height,
                format, stream->time_base.num, stream->time_base.den, sar.num, sar.den);
  std::string sourceArgs = args;
  if (stream->r_frame_rate.num > 0 && stream->r_frame_rate.den > 0)
    sourceArgs += ":frame_rate=" + std::to_string(stream->r_frame_rate.num) + "/" + std::to_string(stream->r_frame_rate.den);

  int result = 0;
  graph.source = CreateFilter(graph.graph, "buffer", "src", sourceArgs, result);
  AVFilterContext* last = graph.source;
  if (result >= 0 && options_.VideoOptions().Deinterlace()) {
    AVFilterContext* yadif = CreateFilter(graph.graph, "yadif", "deinterlace", "", result);
    if (yadif != nullptr) result = AV.avfilter_link(last, 0, yadif, 0);
    last = yadif;
  }
  const int filterWidth = rebuild ? graph.filterWidth : encoder->width;
  const int filterHeight = rebuild ? graph.filterHeight : encoder->height;
  if (result >= 0 && (filterWidth != width || filterHeight != height)) {
    const std::string scaleArgs = std::to_string(filterWidth) + ":" + std::to_string(filterHeight) + ":" + flags;
    AVFilterContext* scale = CreateFilter(graph.graph, "scale", "size", scaleArgs, result);
    if (scale != nullptr) result = AV.avfilter_link(last, 0, scale, 0);
    last = scale;
  }
  // With a script, the filters before it end the first graph, and the
  // second graph, from the script on, holds the rest and the sink.
  AVFilterGraph* sinkGraph = graph.graph;
  std::string text = head;
  if (result >= 0 && graph.script != nullptr) {
    result = graph.script->BuildFirstGraph(graph.graph, last, head);
    last = graph.script->Source();
    sinkGraph = graph.script->SecondGraph();
    text = tail;
  }
  if (result >= 0) graph.sink = CreateFilter(sinkGraph, "buffersink", "out", "", result);
  if (result >= 0) {
    const int sinkFormat = encoder->pix_fmt;
    result = AV.av_opt_set_bin(graph.sink, "pix_fmts", reinterpret_cast<const uint8_t*>(&sinkFormat), sizeof sinkFormat,
                               AV_OPT_SEARCH_CHILDREN);
  }
  // Behind the user's filters: the sink, or, once the encoder's size is
  // fixed, a scaler to that size in front of it.
  AVFilterContext* end = graph.sink;
  if (result >= 0 && rebuild) {
    const std::string scaleArgs = std::to_string(encoder->width) + ":" + std::to_string(encoder->height) + ":" + flags;
    end = CreateFilter(sinkGraph, "scale", "encoder-size", scaleArgs, result);
    if (end != nullptr) result = AV.avfilter_link(end, 0, graph.sink, 0);
  }
  if (result >= 0) result = text.empty() ? AV.avfilter_link(last, 0, end, 0) : ParseFilterTextBetween(sinkGraph, text, last, end);
  if (result >= 0) result = AV.avfilter_graph_config(sinkGraph, nullptr);
  if (result < 0) {
    FreeFilterGraph(graph);
    Fail("Error opening filters!", result);
  }
  graph.width = width;
  graph.height = height;
  graph.format = format;
  graph.sampleAspect = sar;
  graph.filterWidth = filterWidth;
  graph.filterHeight = filterHeight;
  if (!rebuild) {
    // The filters decide the encoded size.
    encoder->width = AV.av_buffersink_get_w(graph.sink);
    encoder->height = AV.av_buffersink_get_h(graph.sink);
    encoder->sample_aspect_ratio = AV.av_buffersink_get_sample_aspect_ratio(graph.sink);
  }
}

void TConversion::FeedFilterGraph(TOutputStream& ost, AVFrame* frame) {
  TVideoGraph& graph = ost.graph;
  if (frame->width != graph.width || frame->height != graph.height || frame->format != graph.format) {
    // A new picture size: what the old graph holds goes out first.
    DrainFilterGraph(ost, true);
    char text[160];
    std::snprintf(text, sizeof text, "Input stream #%d.%d frame size changed to %dx%d, %s\n", ost.source->file,
                  ost.source->index, frame->width, frame->height,
                  AV.av_get_pix_fmt_name(static_cast<AVPixelFormat>(frame->format)));
    // The output keeps its size; the user learns why its pictures may look
    // scaled from here on. A new pixel format alone (the probe's guess
    // against the decoder's) changes nothing that shows.
    const bool resized = frame->width != graph.width || frame->height != graph.height;
    Log(resized ? AV_LOG_WARNING : AV_LOG_VERBOSE, text);
    ConfigureVideoFilters(ost, frame->width, frame->height, frame->format, frame->sample_aspect_ratio);
  }
  const int result = AV.av_buffersrc_add_frame_flags(graph.source, frame, AV_BUFFERSRC_FLAG_KEEP_REF);
  if (result < 0) Fail("Error while filtering", result);
  DrainFilterGraph(ost, false);
}

void TConversion::DrainFilterGraph(TOutputStream& ost, bool flush) {
  TVideoGraph& graph = ost.graph;
  if (graph.graph == nullptr) return;
  if (flush) {
    const int result = AV.av_buffersrc_add_frame_flags(graph.source, nullptr, 0);
    if (result < 0 && result != AVERROR_EOF) Fail("Error while filtering", result);
  }
  if (graph.script != nullptr) {
    int result;
    try {
      result = graph.script->Pass();
    } catch (const EAVError& error) {
      Log(AV_LOG_ERROR, std::string(error.what()) + "\n");
      detail_ = error.what();
      throw EAVError("Error while filtering");
    }
    if (result < 0 && result != AVERROR_EOF) Fail("Error while filtering", result);
  }
  const AVRational timeBase = AV.av_buffersink_get_time_base(graph.sink);
  for (;;) {
    const int result = AV.av_buffersink_get_frame(graph.sink, ost.filtered);
    if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) break;
    if (result < 0) Fail("Error while filtering", result);
    try {
      if (!ost.finished) DoVideoOut(ost, ost.filtered, timeBase);
    } catch (...) {
      AV.av_frame_unref(ost.filtered);
      throw;
    }
    AV.av_frame_unref(ost.filtered);
  }
}

void TConversion::FreeFilterGraph(TVideoGraph& graph) {
  AV.avfilter_graph_free(&graph.graph);
  graph.script.reset();
  graph.source = nullptr;
  graph.sink = nullptr;
}

}  // namespace lv
