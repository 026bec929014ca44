// Small conversions for tests, and what tests read back from a media file
// they made: its length and the colour of its first picture.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "AVConvertOptions.h"
#include "AVInput.h"
#include "avlib.h"

namespace lv::test {

// The Y, U and V in the middle of the first picture of a media file.
struct Colour {
  int y = -1, u = -1, v = -1;
  // The fixture's flat pictures told apart by their chroma.
  std::string Name() const {
    if (v > 170 && u < 128) return "red";
    if (u > 170 && v < 140) return "blue";
    if (u < 100 && v < 100) return "green";
    return "other " + std::to_string(y) + "/" + std::to_string(u) + "/" + std::to_string(v);
  }
};

// Hands each decoded picture of the best video stream of a media file to
// take, in order, until take returns false or the pictures end.
inline void DecodePictures(const std::string& name, const std::function<bool(const AVFrame&)>& take) {
  using lv::AV;
  AVFormatContext* input = nullptr;
  if (lv::OpenAVInput(&input, name, nullptr, nullptr) < 0) return;
  AVCodecContext* decoder = nullptr;
  AVPacket* packet = AV.av_packet_alloc();
  AVFrame* frame = AV.av_frame_alloc();
  const int index = AV.av_find_best_stream(input, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  bool more = true;
  const auto receive = [&] {
    while (more && AV.avcodec_receive_frame(decoder, frame) >= 0) more = take(*frame);
  };
  if (index >= 0) {
    const AVCodecParameters* parameters = input->streams[index]->codecpar;
    decoder = AV.avcodec_alloc_context3(AV.avcodec_find_decoder(parameters->codec_id));
    AV.avcodec_parameters_to_context(decoder, parameters);
    if (AV.avcodec_open2(decoder, nullptr, nullptr) >= 0) {
      while (more && AV.av_read_frame(input, packet) >= 0) {
        if (packet->stream_index == index && AV.avcodec_send_packet(decoder, packet) >= 0) receive();
        AV.av_packet_unref(packet);
      }
      AV.avcodec_send_packet(decoder, nullptr);
      receive();
    }
  }
  AV.av_frame_free(&frame);
  AV.av_packet_free(&packet);
  AV.avcodec_free_context(&decoder);
  lv::CloseAVInput(&input);
}

// The decoded picture of a media file's best video stream, in YUV 4:2:0
// planar; width 0 when there is none.
struct Picture {
  int width = 0, height = 0;
  double time = -1;  // seconds
  std::vector<uint8_t> y, u, v;
  int Y(int x, int row) const { return y[static_cast<size_t>(row * width + x)]; }
  int U(int x, int row) const { return u[static_cast<size_t>(row / 2 * (width / 2) + x / 2)]; }
  int V(int x, int row) const { return v[static_cast<size_t>(row / 2 * (width / 2) + x / 2)]; }
};

// The first picture at or after seconds.
inline Picture PictureAt(const std::string& name, double seconds) {
  using lv::AV;
  Picture picture;
  AVFormatContext* input = nullptr;
  if (lv::OpenAVInput(&input, name, nullptr, nullptr) < 0) return picture;
  AVCodecContext* decoder = nullptr;
  AVPacket* packet = AV.av_packet_alloc();
  AVFrame* frame = AV.av_frame_alloc();
  const int index = AV.av_find_best_stream(input, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (index >= 0) {
    const AVStream* stream = input->streams[index];
    decoder = AV.avcodec_alloc_context3(AV.avcodec_find_decoder(stream->codecpar->codec_id));
    AV.avcodec_parameters_to_context(decoder, stream->codecpar);
    bool got = false;
    const auto at = [&] {
      const int64_t pts = frame->best_effort_timestamp;
      return pts == AV_NOPTS_VALUE ? 0.0 : static_cast<double>(pts) * stream->time_base.num / stream->time_base.den;
    };
    if (AV.avcodec_open2(decoder, nullptr, nullptr) >= 0)
      while (!got && AV.av_read_frame(input, packet) >= 0) {
        if (packet->stream_index == index && AV.avcodec_send_packet(decoder, packet) >= 0)
          while (!got && AV.avcodec_receive_frame(decoder, frame) >= 0) got = at() >= seconds - 1e-6;
        AV.av_packet_unref(packet);
      }
    if (got && frame->format == AV_PIX_FMT_YUV420P) {
      picture.width = frame->width;
      picture.height = frame->height;
      picture.time = at();
      const auto copy = [&](int plane, int w, int h, std::vector<uint8_t>& out) {
        for (int row = 0; row < h; ++row)
          out.insert(out.end(), frame->data[plane] + row * frame->linesize[plane],
                     frame->data[plane] + row * frame->linesize[plane] + w);
      };
      copy(0, frame->width, frame->height, picture.y);
      copy(1, frame->width / 2, frame->height / 2, picture.u);
      copy(2, frame->width / 2, frame->height / 2, picture.v);
    }
  }
  AV.av_frame_free(&frame);
  AV.av_packet_free(&packet);
  AV.avcodec_free_context(&decoder);
  lv::CloseAVInput(&input);
  return picture;
}


inline Colour FirstPicture(const std::string& name) {
  Colour colour;
  DecodePictures(name, [&colour](const AVFrame& frame) {
    if (frame.format == AV_PIX_FMT_YUV420P) {
      const int cx = frame.width / 4, cy = frame.height / 4;  // the middle of the chroma planes
      colour.y = frame.data[0][2 * cy * frame.linesize[0] + 2 * cx];
      colour.u = frame.data[1][cy * frame.linesize[1] + cx];
      colour.v = frame.data[2][cy * frame.linesize[2] + cx];
    }
    return false;
  });
  return colour;
}

inline double DurationOf(const std::string& name) {
  AVFormatContext* input = nullptr;
  if (lv::OpenAVInput(&input, name, nullptr, nullptr) < 0) return -1;
  double seconds = -1;
  if (lv::AV.avformat_find_stream_info(input, nullptr) >= 0 && input->duration != AV_NOPTS_VALUE)
    seconds = static_cast<double>(input->duration) / 1e6;
  lv::CloseAVInput(&input);
  return seconds;
}

// A conversion of a chapter range lasts as long as the range's pictures, or
// up to 0.7 s longer: on a DVD the sound is interleaved up to that far ahead
// of the pictures it goes with, and a range begins with the sound of its
// first pictures.
inline bool LastsAbout(double seconds, double range) { return seconds >= range - 0.1 && seconds <= range + 0.7; }

// Quick options for test conversions: small MPEG-4 pictures, MP2 sound.
inline void SetSmallOutput(lv::TAVConvertOptions& options) {
  options.VideoOptions().SetEncoderVideoCodecName("mpeg4");
  options.VideoOptions().SetFrameWidth(176);
  options.VideoOptions().SetFrameHeight(120);
  options.AudioOptions().SetEncoderAudioCodecName("mp2");
}

}  // namespace lv::test
