// The built-in profiles: 147 output presets in 21 categories, as one table.
//
// Each row: description, extension, category, class, video (encoder,
// width x height, frame rate, kbit/s, aspect), audio (encoder, Hz, channels,
// kbit/s), container format, and a last text column whose meaning depends on
// the class: the target ("ntsc", "film"; empty for pal) of disc and tape
// profiles, the image type of image profiles, and the encoder options of
// custom profiles as comma-separated name=value items.
//
// Descriptions are not unique and some carry stray spaces: they are shown to
// the user and stored with tasks as they stand here.
//
// A few rows differ from the presets they were first written as, because the
// files those made could not be written or looked wrong:
// - image sequences name their pictures "%d.jpg", "%d.bmp" and so on (the
//   first one is "...1.jpg" as before, where the name had a "1"): a file name
//   without a frame number makes the image muxer stop at the second picture.
//   GIF keeps "1.gif": that is one animated GIF, not a sequence.
// - "MP3 128 (*.mp3)" encodes MP3: an MP3 file cannot hold AAC.
// - "IPhone MPEG4 Television Video" and "IPhone MPEG4 Wide Screen Video"
//   cap the rate ("maxrate") at their own bit rate, not at 1000000 below it,
//   which the native MPEG-4 encoder standing in for XviD refuses.
// - "Gphone H.264/MPEG4 AVC Video (*.mp4)" names its width alone (320x0):
//   the engine gives it the height that keeps the source's shape.
// - "SWF - SWF Format (*.swf)" of the video category writes an SWF file like
//   its twin in "Flash Video", not an FLV file under the name ".swf".
#include <stdexcept>
#include <string>
#include <vector>

#include "AVProfile.h"

namespace lv {

namespace {

using enum TCustomVideoEncoder;
using enum TCustomAudioEncoder;
using enum TCustomAVFormat;
using enum TCustomFrameRate;
using enum TCustomAudioChannels;
using enum TAVAspectRatio;

// Picks the class MakeProfile builds for a row: kVideo and kAudio make the custom video and audio
// profiles, the only kinds whose video part, audio part and format are read; kVcd to kDv50 make
// the five disc and tape profiles, whose last column is parsed as a target; kImage makes an image
// profile, whose last column is parsed as an image type. The enum is unscoped so the rows can name
// its values bare.
enum Kind { kVideo, kAudio, kVcd, kSVcd, kDvd, kDv, kDv50, kImage };

// The video columns of a row. Each default equals the default of the matching
// TAVCustomVideoProfile field, so a row that writes "{}" here, as every audio, disc, tape and
// image row does, carries the values a fresh video profile would have; MakeProfile reads this part
// for kVideo rows only.
struct VideoPart {
  TCustomVideoEncoder encoder = H263;
  // Pixels, copied as they stand; 0 keeps the source's side, as in the DVD rows and the generic
  // video rows, and one side alone may be 0, as in the 320x0 Gphone row.
  int width = 0, height = 0;
  TCustomFrameRate rate = rOriginal;
  // kbit/s, passed unchanged to SetVideoBitrate; the rows range from 128 (3GPP) to 35000 (PS3 1080
  // HD Video).
  int kbits = 0;
  // Six rows, all IPhone or IPod ones, set AR4_3; every other row keeps AR_NONE.
  TAVAspectRatio aspect = AR_NONE;
};

// The audio columns, defaulting like a fresh TAVCustomAudioProfile; read for kVideo and kAudio
// rows alike, since a custom video profile inherits the audio settings, so disc, tape and image
// rows leave it "{}".
struct AudioPart {
  TCustomAudioEncoder encoder = AAC;
  // Hz, passed as given; the rows use values from 8000 (AMR) to 48000.
  int sampleRate = 0;
  TCustomAudioChannels channels = mono1;
  // A double because AMR rows need fractions: 12.2 for "3GPP" and 7.4 for the AMR audio row and
  // the mono 3GP rows; every other row gives whole kbit/s.
  double kbits = 0;
};

// One table entry, filled by aggregate initialisation in column order, so the member order here is
// the column order of kRows and cannot change without rewriting every row.
struct Row {
  // Shown and stored exactly as written, stray spaces included; MakeProfile sets it after
  // construction, so it replaces the name each class's constructor gives.
  const char* description;
  // A dot extension, or for image rows the tail the target file name ends in.
  const char* extension;
  // Empty for the first six rows, which are then offered under no category.
  const char* category;
  Kind kind;
  VideoPart video;
  AudioPart audio;
  // Read only for kVideo and kAudio rows; disc, tape and image rows pass F_NONE, which MakeProfile
  // never reads for them.
  TCustomAVFormat format;
  // Never null, even where there is nothing to say: ParseTarget, ParseImageType and OptionLines
  // each build a std::string from it, so rows use "" instead.
  const char* other;
};

// The 21 names LoadBuiltInProfiles appends, in this order, to the categories a list already holds.
const char* const kCategories[] = {"AVI",  "视频",   "HD Video", "音频",           "Mobile",        "MP4",      "MP3",
                                   "Flash Video", "Images", "IPad", "IPhone",     "IPod",          "Zune",     "PSP",
                                   "PS3",  "Xbox",  "Windows Mobile", "Android Phone", "Apple TV", "VCD", "DV"};

// clang-format off
const Row kRows[] = {
    {"VCD", ".mpg", "", kVcd, {}, {}, F_NONE, ""},  // 1
    {"DV", ".dv", "", kDv, {}, {}, F_NONE, ""},  // 2
    {"DV50", ".dv", "", kDv50, {}, {}, F_NONE, ""},  // 3
    {"DVD", ".vob", "", kDvd, {}, {}, F_NONE, ""},  // 4
    {"SVCD", ".mpg", "", kSVcd, {}, {}, F_NONE, ""},  // 5
    {"Image Sequence Profile", "%d.bmp", "", kImage, {}, {}, F_NONE, "bitmap"},  // 6
    {"AAC Audio", ".mp4", "音频", kAudio, {}, {AAC, 48000, stereo2, 128}, F_NONE, ""},  // 7
    {"MP3 Audio", ".mp3", "音频", kAudio, {}, {MP3, 48000, stereo2, 192}, F_NONE, ""},  // 8
    {"Apple TV H264 Video(320x240)", ".mp4", "Apple TV", kVideo, {H264, 320, 240, r2997, 1500, AR_NONE}, {AAC, 48000, stereo2, 64}, F_NONE, ""},  // 9
    {"Apple TV H264 video(640x480)", ".mp4", "Apple TV", kVideo, {H264, 640, 480, r2997, 2000, AR_NONE}, {AAC, 48000, stereo2, 64}, F_NONE, ""},  // 10
    {"Apple TV H264 video(1280x720)", ".mp4", "Apple TV", kVideo, {H264, 1280, 720, r2997, 2500, AR_NONE}, {AAC, 48000, stereo2, 64}, F_NONE, ""},  // 11
    {"Apple TV MPEG-4 high quality video(640x480)", ".mp4", "Apple TV", kVideo, {MPEG4, 640, 480, r2997, 1500, AR_NONE}, {AAC, 44100, stereo2, 128}, F_NONE, ""},  // 12
    {"Apple TV MPEG-4 video(640x480)", ".mp4", "Apple TV", kVideo, {MPEG4, 640, 480, r2997, 1200, AR_NONE}, {AAC, 44100, stereo2, 96}, F_NONE, ""},  // 13
    {"Apple TV MPEG-4 low quality video(640x480)", ".mp4", "Apple TV", kVideo, {MPEG4, 640, 480, r2997, 768, AR_NONE}, {AAC, 44100, stereo2, 64}, F_NONE, ""},  // 14
    {"Zune MPEG4 Video(320x240)", ".mp4", "Zune", kVideo, {MPEG4, 320, 240, r25, 768, AR_NONE}, {AAC, 44100, stereo2, 64}, F_NONE, ""},  // 15
    {"Zune H264 Video(320x240)", ".mp4", "Zune", kVideo, {H264, 320, 240, r25, 768, AR_NONE}, {AAC, 44100, stereo2, 64}, F_NONE, ""},  // 16
    {"Zune Windows Media WMV(320x240)", ".wmv", "Zune", kVideo, {WMV2, 320, 240, r25, 1500, AR_NONE}, {WMAV2, 48000, stereo2, 128}, F_NONE, ""},  // 17
    {"Dell Axim X51 Video", ".wmv", "Windows Mobile", kVideo, {WMV2, 320, 240, r25, 768, AR_NONE}, {WMAV2, 32000, stereo2, 128}, F_NONE, ""},  // 18
    {"Dell Axim X51v Video", ".wmv", "Windows Mobile", kVideo, {WMV2, 320, 240, r25, 1000, AR_NONE}, {WMAV2, 48000, stereo2, 128}, F_NONE, ""},  // 19
    {"General Pocket PC Video", ".wmv", "Windows Mobile", kVideo, {WMV2, 320, 240, r25, 768, AR_NONE}, {WMAV2, 32000, stereo2, 128}, F_NONE, ""},  // 20
    {"General Pocket PC Video(Low Quality)", ".wmv", "Windows Mobile", kVideo, {WMV2, 176, 144, r25, 384, AR_NONE}, {WMAV2, 32000, stereo2, 128}, F_NONE, ""},  // 21
    {"HP iPAQ hw6500", ".wmv", "Windows Mobile", kVideo, {WMV2, 240, 240, r25, 384, AR_NONE}, {WMAV2, 32000, stereo2, 128}, F_NONE, ""},  // 22
    {"HP iPAQ hx2000/rx3000/rx1900", ".wmv", "Windows Mobile", kVideo, {WMV2, 320, 240, r25, 768, AR_NONE}, {WMAV2, 32000, stereo2, 128}, F_NONE, ""},  // 23
    {"HP iPAQ hx4700", ".wmv", "Windows Mobile", kVideo, {WMV2, 640, 480, r25, 1200, AR_NONE}, {WMAV2, 48000, stereo2, 128}, F_NONE, ""},  // 24
    {"PS3 1080 HD Video", ".mp4", "PS3", kVideo, {H264, 1920, 1080, r2997, 35000, AR_NONE}, {AAC, 48000, stereo2, 128}, F_NONE, ""},  // 25
    {"PS3 720p Video", ".mp4", "PS3", kVideo, {H264, 1280, 720, r2997, 15000, AR_NONE}, {AAC, 48000, stereo2, 128}, F_NONE, ""},  // 26
    {"PS3 480p Video", ".mp4", "PS3", kVideo, {H264, 720, 480, r2997, 5000, AR_NONE}, {AAC, 48000, stereo2, 80}, F_NONE, ""},  // 27
    {"PSP MPEG4 Video", ".mp4", "PSP", kVideo, {XVID, 368, 208, r2997, 512, AR_NONE}, {AAC, 48000, stereo2, 64}, F_PSP, ""},  // 28
    {"PSP AVC Video", ".mp4", "PSP", kVideo, {H264, 368, 208, r2997, 512, AR_NONE}, {AAC, 48000, stereo2, 64}, F_PSP, ""},  // 29
    {"PSP 480p Video", ".mp4", "PSP", kVideo, {H264, 368, 208, r2997, 1200, AR_NONE}, {AAC, 48000, stereo2, 80}, F_PSP, ""},  // 30
    {"IPhone H264 Video", ".mp4", "IPhone", kVideo, {H264, 480, 320, r2997, 1000, AR4_3}, {AAC, 48000, stereo2, 128}, F_MP4, ""},  // 31
    {"IPhone H264 Television Video", ".mp4", "IPhone", kVideo, {H264, 640, 480, r2997, 1800, AR_NONE}, {AAC, 48000, stereo2, 128}, F_MP4, ""},  // 32
    {"IPhone MPEG4 Video", ".mp4", "IPhone", kVideo, {MPEG4, 480, 320, r2997, 1000, AR4_3}, {AAC, 48000, stereo2, 128}, F_MP4, "maxrate=1000000,qmin=3,qmax=5,bufsize=4096k,g=300"},  // 33
    {"IPhone MPEG4 Television Video", ".mp4", "IPhone", kVideo, {XVID, 640, 480, r2997, 1800, AR_NONE}, {AAC, 48000, stereo2, 128}, F_MP4, "maxrate=1800000,qmin=3,qmax=5,bufsize=4096k,g=300"},  // 34
    {"IPhone MPEG4 Wide Screen Video", ".mp4", "IPhone", kVideo, {XVID, 720, 480, r2997, 1500, AR_NONE}, {AAC, 44100, stereo2, 128}, F_MP4, "maxrate=1500000,qmin=3,qmax=5,bufsize=4096k,g=300"},  // 35
    {"IPod 320x240 Video", ".mp4", "IPod", kVideo, {XVID, 320, 240, r2997, 768, AR4_3}, {AAC, 48000, stereo2, 128}, F_IPOD, ""},  // 36
    {"IPod 320x240 High Quality Video", ".mp4", "IPod", kVideo, {XVID, 320, 240, r2997, 1000, AR4_3}, {AAC, 48000, stereo2, 192}, F_IPOD, ""},  // 37
    {"IPod 320x240 Low Quality Video", ".mp4", "IPod", kVideo, {XVID, 320, 240, r2997, 512, AR4_3}, {AAC, 48000, stereo2, 64}, F_IPOD, ""},  // 38
    {"3GPP", ".3gp", "Mobile", kVideo, {H263, 176, 144, rOriginal, 128, AR_NONE}, {AMR_NB, 8000, mono1, 12.2}, F_3GP, ""},  // 39
    {"AC3 Dolby Audio", ".ac3", "音频", kAudio, {}, {AC3, 48000, stereo2, 192}, F_AC3, ""},  // 40
    {"3GPP2", ".3g2", "Mobile", kVideo, {MPEG4, 176, 144, r1499, 192, AR_NONE}, {AAC, 16000, stereo2, 32}, F_3GP2, "flags=bitexact"},  // 41
    {"3GPP2 High Quality", ".3g2", "Mobile", kVideo, {MPEG4, 320, 240, r1499, 384, AR_NONE}, {AAC, 16000, stereo2, 32}, F_3GP2, "flags=bitexact"},  // 42
    {"IPad H264 Video", ".mp4", "IPad", kVideo, {H264, 720, 576, r25, 1800, AR_NONE}, {AAC, 44100, stereo2, 128}, F_NONE, ""},  // 43
    {"IPad H264 Hiqh Quality", ".mp4", "IPad", kVideo, {H264, 1280, 720, r25, 4000, AR_NONE}, {AAC, 48000, stereo2, 160}, F_NONE, ""},  // 44
    {"Xbox360 HD H264 Video", ".mp4", "XBox", kVideo, {H264, 640, 480, r2997, 1500, AR_NONE}, {AAC, 48000, stereo2, 128}, F_NONE, ""},  // 45
    {"Xbox360 MCE HD MPEG2 Video", ".mpg", "Xbox", kVideo, {MPEG2VIDEO, 1440, 1080, r30, 8000, AR_NONE}, {AC3, 48000, stereo2, 224}, F_NONE, ""},  // 46
    {"DVD MPEG TS(PAL) (*.vob)", ".vob", "视频", kVideo, {MPEG2VIDEO, 0, 0, r25, 6000, AR_NONE}, {AC3, 48000, stereo2, 448}, F_DVD, ""},  // 47
    {"DVD MPEG2 PS(NTSC)(*.vob) ", ".vob", "视频", kVideo, {MPEG2VIDEO, 0, 0, r2997, 6000, AR_NONE}, {AC3, 48000, stereo2, 448}, F_DVD, ""},  // 48
    {"JPEG Sequence", "%d.jpg", "Images", kImage, {}, {}, F_NONE, "jpeg"},  // 49
    {"GIF Sequence", "1.gif", "Images", kImage, {}, {}, F_NONE, "gif"},  // 50
    {"PNG Sequence", "%d.png", "Images", kImage, {}, {}, F_NONE, "png"},  // 51
    {"BMP Sequence", "%d.bmp", "Images", kImage, {}, {}, F_NONE, "bitmap"},  // 52
    {"TIFF Sequence", "%d.tif", "Images", kImage, {}, {}, F_NONE, "tiff"},  // 53
    {"iPod Video MPEG-4(*.mp4)", ".mp4", "IPod", kVideo, {MPEG4, 320, 240, r30, 900, AR4_3}, {AAC, 44100, stereo2, 96}, F_IPOD, ""},  // 54
    {"iPod Video H.264((*.mp4)", ".mp4", "IPod", kVideo, {H264, 320, 240, r30, 512, AR_NONE}, {AAC, 44100, stereo2, 96}, F_MP4, ""},  // 55
    {"iPod Touch MPEG-4(*.mp4)", ".mp4", "IPod", kVideo, {MPEG4, 480, 320, r30, 1000, AR_NONE}, {AAC, 44100, stereo2, 96}, F_IPOD, ""},  // 56
    {"iPod Touch  H.264 640x480(*.mp4)", ".mp4", "IPod", kVideo, {H264, 640, 480, r30, 1000, AR_NONE}, {AAC, 44100, stereo2, 96}, F_IPOD, ""},  // 57
    {"iPod Touch MPEG-4 640x480(*.mp4)", ".mp4", "IPod", kVideo, {MPEG4, 640, 480, r30, 2000, AR_NONE}, {AAC, 44100, stereo2, 96}, F_IPOD, ""},  // 58
    {"iPod Touch 640x480(*.mov)", ".mov", "IPod", kVideo, {MPEG4, 640, 480, r2997, 1200, AR_NONE}, {AAC, 44100, stereo2, 128}, F_IPOD, ""},  // 59
    {"iPod Touch 640x480(*.m4v)", ".m4v", "IPod", kVideo, {H264, 640, 480, r2997, 1000, AR_NONE}, {AAC, 44100, stereo2, 96}, F_IPOD, ""},  // 60
    {"iPod Touch (640x480) for TV(*.mp4)", ".mp4", "IPod", kVideo, {MPEG4, 640, 480, r30, 2500, AR_NONE}, {AAC, 44100, stereo2, 96}, F_IPOD, ""},  // 61
    {"iPod Touch(768x576) for TV(*.mp4)", ".mp4", "IPod", kVideo, {MPEG4, 768, 576, r30, 2500, AR_NONE}, {AAC, 44100, stereo2, 96}, F_IPOD, ""},  // 62
    {"iPod Nano MPEG-4(*.mp4)", ".mp4", "IPod", kVideo, {MPEG4, 320, 240, r30, 900, AR_NONE}, {AAC, 44100, stereo2, 96}, F_IPOD, ""},  // 63
    {"iPod Nano 4 H.264 640x480(*.mp4)", ".mp4", "IPod", kVideo, {H264, 640, 480, r30, 900, AR_NONE}, {AAC, 44100, stereo2, 96}, F_IPOD, ""},  // 64
    {"iPod Nano 4 MPEG-4 640x480(*.mp4)", ".mp4", "IPod", kVideo, {MPEG4, 640, 480, r30, 2000, AR_NONE}, {AAC, 44100, stereo2, 96}, F_IPOD, ""},  // 65
    {"iPod Nano 4 640x480(*.mov)", ".mov", "IPod", kVideo, {MPEG4, 640, 480, r2997, 1200, AR_NONE}, {AAC, 44100, stereo2, 128}, F_MOV, ""},  // 66
    {"iPod Nano 4 640x480(*.m4v)", ".mp4", "IPod", kVideo, {H264, 640, 480, r2997, 1000, AR_NONE}, {AAC, 44100, stereo2, 96}, F_IPOD, ""},  // 67
    {"iPod Classic MPEG-4(*.mp4)", ".mp4", "IPod", kVideo, {MPEG4, 320, 240, r30, 900, AR_NONE}, {AAC, 44100, stereo2, 96}, F_IPOD, ""},  // 68
    {"WMA- Windows Media Audio(*.wma)", ".wma", "音频", kAudio, {}, {WMAV2, 44100, stereo2, 192}, F_NONE, ""},  // 69
    {"AMR - Adaptive Multi-Rate (*.amr)", ".amr", "音频", kAudio, {}, {AMR_NB, 8000, mono1, 7.4}, F_NONE, ""},  // 70
    {"M4A - MPEG-4 Audio (*.m4a)", ".m4a", "音频", kAudio, {}, {AAC, 44100, stereo2, 192}, F_NONE, ""},  // 71
    {"MP2-MPEG Layer-2 Audio(*.mp2)", ".mp2", "音频", kAudio, {}, {MP2, 44100, stereo2, 192}, F_NONE, ""},  // 72
    {"MKA-Matroska Audio(*.mka)", ".mka", "音频", kAudio, {}, {AAC, 44100, stereo2, 192}, F_NONE, ""},  // 73
    {"DVD Video - SECAM (*.vob) ", ".vob", "视频", kVideo, {MPEG2VIDEO, 0, 0, r25, 6000, AR_NONE}, {MP2, 44100, stereo2, 192}, F_DVD, ""},  // 74
    {" Matroska Video (*.MKV)", ".mkv", "视频", kVideo, {H264, 0, 0, r25, 1200, AR_NONE}, {MP3, 48000, stereo2, 128}, F_NONE, ""},  // 75
    {"VOB MPEG2 PS Format (*.vob)", ".vob", "VCD", kVideo, {MPEG2VIDEO, 720, 480, r2997, 6000, AR_NONE}, {MP2, 44100, stereo2, 256}, F_DVD, ""},  // 76
    {"SVCD PAL (*.mpg)", ".mpg", "VCD", kSVcd, {}, {}, F_NONE, ""},  // 77
    {"SVCD NTSC (*.mpg)", ".mpg", "VCD", kSVcd, {}, {}, F_NONE, "ntsc"},  // 78
    {"SVCD Film (*.mpg)", ".mpg", "VCD", kSVcd, {}, {}, F_NONE, "film"},  // 79
    {"VCD PAL (*.mpg)", ".mpg", "VCD", kVcd, {}, {}, F_NONE, ""},  // 80
    {"VCD NTSC (*.mpg)", ".mpg", "VCD", kVcd, {}, {}, F_NONE, "ntsc"},  // 81
    {"VCD Film (*.mpg)", ".mpg", "VCD", kVcd, {}, {}, F_NONE, "film"},  // 82
    {"DV PAL (*.dv)", ".dv", "DV", kDv, {}, {}, F_NONE, ""},  // 83
    {"DV NTSC (*.dv)", ".dv", "DV", kDv, {}, {}, F_NONE, "ntsc"},  // 84
    {"DV  Film (*.dv)", ".dv", "DV", kDv, {}, {}, F_NONE, "film"},  // 85
    {"Gphone MPEG4 Video(*.mp4)", ".mp4", "Android Phone", kVideo, {MPEG4, 320, 240, r2397, 768, AR_NONE}, {AAC, 32000, stereo2, 128}, F_NONE, ""},  // 86
    {"Gphone H.264/MPEG4 AVC Video (*.mp4)", ".mp4", "Android Phone", kVideo, {H264, 320, 0, r2397, 768, AR_NONE}, {AAC, 32000, stereo2, 96}, F_NONE, ""},  // 87
    {"Gphone WMV - Windows Media Video (*.wmv)", ".wmv", "Android Phone", kVideo, {WMV2, 640, 480, r30, 1200, AR_NONE}, {WMAV2, 48000, stereo2, 96}, F_NONE, ""},  // 88
    {"Gphone H.263 3GP Video (*.3gp)", ".3gp", "Android Phone", kVideo, {H263, 352, 288, r2397, 768, AR_NONE}, {AAC, 32000, stereo2, 128}, F_NONE, ""},  // 89
    {"PS3 H.264 HD Video(720p)(*.mp4)", ".mp4", "HD Video", kVideo, {H264, 1280, 720, r2997, 4000, AR_NONE}, {AAC, 44100, stereo2, 128}, F_MP4, ""},  // 90
    {"PS3 H.264 HD Video(1080p)(*.mp4)", ".mp4", "HD Video", kVideo, {H264, 1920, 1080, r2997, 4000, AR_NONE}, {AAC, 44100, stereo2, 128}, F_MP4, ""},  // 91
    {"PS3 DivX HD Video (*.avi)", ".avi", "HD Video", kVideo, {MPEG4, 1280, 720, r2997, 5000, AR_NONE}, {AAC, 44100, stereo2, 128}, F_AVI, ""},  // 92
    {"PS3 MPEG2-PS HD Video (*.mpg)", ".mpg", "HD Video", kVideo, {MPEG2VIDEO, 1280, 720, r2997, 6000, AR_NONE}, {MP2, 44100, stereo2, 128}, F_NONE, ""},  // 93
    {"PS3 MPEG2-TS HD Video (*.ts)", ".ts", "HD Video", kVideo, {MPEG2VIDEO, 1280, 720, r2997, 6000, AR_NONE}, {MP2, 44100, stereo2, 128}, F_NONE, ""},  // 94
    {"Xbox360 WMV HD Video (*.wmv)", ".wmv", "HD Video", kVideo, {WMV2, 1280, 720, rOriginal, 4000, AR_NONE}, {WMAV2, 44100, stereo2, 128}, F_NONE, ""},  // 95
    {"Xbox360 HD MPEG4 Video (*.mp4)", ".mp4", "HD Video", kVideo, {MPEG4, 1280, 720, rOriginal, 5000, AR_NONE}, {AAC, 44100, stereo2, 128}, F_MP4, ""},  // 96
    {"Xbox360 H.264 HD Video (*.mp4)", ".mp4", "HD Video", kVideo, {H264, 1280, 720, r2997, 4000, AR_NONE}, {AAC, 44100, stereo2, 128}, F_MP4, ""},  // 97
    {"Xbox360 DivX HD Video (*.avi)", ".avi", "HD Video", kVideo, {MPEG4, 1280, 720, r2997, 5000, AR_NONE}, {MP3, 44100, stereo2, 128}, F_AVI, ""},  // 98
    {"Xbox360 MPEG2-PS HD Video (*.mpg)", ".mpg", "HD Video", kVideo, {MPEG2VIDEO, 1280, 720, r2997, 6000, AR_NONE}, {MP2, 44100, stereo2, 128}, F_NONE, ""},  // 99
    {"Xbox360 MPEG2-TS HD Video (*.ts)", ".ts", "HD Video", kVideo, {MPEG2VIDEO, 1280, 720, r2997, 6000, AR_NONE}, {MP2, 44100, stereo2, 128}, F_NONE, ""},  // 100
    {"Xbox360 XviD HD Video (*.avi)", ".avi", "HD Video", kVideo, {XVID, 1280, 720, r2997, 5000, AR_NONE}, {MP3, 44100, stereo2, 128}, F_AVI, ""},  // 101
    {"HD MPEG-4 Video (*.mp4)", ".mp4", "HD Video", kVideo, {MPEG4, 1920, 1080, r2997, 10000, AR_NONE}, {AAC, 44100, stereo2, 128}, F_MP4, ""},  // 102
    {"HD MPEG-4 TS HD Video (*.ts)", ".ts", "HD Video", kVideo, {MPEG4, 0, 0, r2997, 10000, AR_NONE}, {AAC, 44100, stereo2, 128}, F_NONE, ""},  // 103
    {"HD H.264/MPEG-4 AVC Video (*.mp4)", ".mp4", "HD Video", kVideo, {H264, 1920, 1080, r2997, 8000, AR_NONE}, {AAC, 44100, stereo2, 128}, F_MP4, ""},  // 104
    {"HD MOV Video (*.mov)", ".mov", "HD Video", kVideo, {MPEG4, 1920, 1080, r2997, 10000, AR_NONE}, {AAC, 44100, stereo2, 192}, F_MOV, ""},  // 105
    {"HD AVI Video (*.avi)", ".avi", "HD Video", kVideo, {MPEG4, 1920, 1080, r2997, 12000, AR_NONE}, {MP3, 44100, stereo2, 192}, F_AVI, ""},  // 106
    {"DivX HD Video (*.avi)", ".avi", "HD Video", kVideo, {MPEG4, 1920, 1080, r2997, 10000, AR_NONE}, {MP3, 44100, stereo2, 128}, F_AVI, ""},  // 107
    {"XviD HD Video (*.avi)", ".avi", "HD Video", kVideo, {XVID, 1920, 1080, r2997, 10000, AR_NONE}, {MP3, 44100, stereo2, 128}, F_AVI, ""},  // 108
    {"HD ASF Video (*.asf)", ".asf", "HD Video", kVideo, {WMV2, 1920, 1080, r2997, 10000, AR_NONE}, {WMAV2, 48000, stereo2, 128}, F_ASF, ""},  // 109
    {"HD WMV Video (*.wmv)", ".wmv", "HD Video", kVideo, {WMV2, 1920, 1080, r2997, 8000, AR_NONE}, {WMAV2, 48000, stereo2, 128}, F_NONE, ""},  // 110
    {"MPEG2-PS HD Video (*.mpg)", ".mpg", "HD Video", kVideo, {MPEG2VIDEO, 1920, 1080, r2997, 12000, AR_NONE}, {MP2, 44100, stereo2, 128}, F_NONE, ""},  // 111
    {"MPEG2-TS HD Video (*.ts)", ".ts", "HD Video", kVideo, {MPEG2VIDEO, 1920, 1080, r2997, 12000, AR_NONE}, {MP2, 44100, stereo2, 128}, F_NONE, ""},  // 112
    {"HD VOB Video (*.vob)", ".vob", "HD Video", kVideo, {MPEG2VIDEO, 1920, 1080, r2997, 12000, AR_NONE}, {MP2, 44100, stereo2, 384}, F_DVD, ""},  // 113
    {"HD MKV Video Format (*.mkv)", ".mkv", "HD Video", kVideo, {H264, 1920, 1080, r30, 8000, AR_NONE}, {MP3, 44100, stereo2, 128}, F_MKV, ""},  // 114
    {"FLV - Flash Video Format (*.flv)", ".flv", "Flash Video", kVideo, {FLV, 320, 240, r1499, 512, AR_NONE}, {MP3, 44100, stereo2, 64}, F_FLV, ""},  // 115
    {"Flash H264 Video (*.flv)", ".flv", "Flash Video", kVideo, {H264, 320, 240, r1499, 512, AR_NONE}, {AAC, 44100, stereo2, 64}, F_FLV, ""},  // 116
    {"SWF - SWF Format (*.swf)", ".swf", "Flash Video", kVideo, {FLV, 320, 240, r1499, 512, AR_NONE}, {MP3, 44100, stereo2, 64}, F_NONE, ""},  // 117
    {"YouTube Video (*.flv)", ".flv", "Flash Video", kVideo, {FLV, 320, 240, r1499, 512, AR_NONE}, {MP3, 44100, stereo2, 64}, F_FLV, ""},  // 118
    {"MTS-MPEG-2 Transport Stream (*.m2ts)", ".m2ts", "HD Video", kVideo, {H264, 1440, 1080, r25, 8000, AR_NONE}, {AC3, 48000, stereo2, 256}, F_NONE, ""},  // 119
    {"F4V - Flash Video (*.f4v)", ".f4v", "Flash Video", kVideo, {H264, 640, 480, r2997, 1500, AR_NONE}, {AAC, 44100, stereo2, 128}, F_FLV, ""},  // 120
    {"MP3 192 (*.mp3)", ".mp3", "MP3", kAudio, {}, {MP3, 44100, stereo2, 192}, F_NONE, ""},  // 121
    {"MP3 256 (*.mp3)", ".mp3", "MP3", kAudio, {}, {MP3, 44100, stereo2, 256}, F_NONE, ""},  // 122
    {"H.264 AVI (*.avi)", ".avi", "AVI", kVideo, {H264, 0, 0, r2997, 2000, AR_NONE}, {MP3, 44100, stereo2, 128}, F_AVI, ""},  // 123
    {"DivX Video (*.avi)", ".avi", "AVI", kVideo, {MPEG4, 0, 0, r2997, 1500, AR_NONE}, {MP3, 44100, stereo2, 128}, F_AVI, ""},  // 124
    {"XviD Video (*.avi)", ".avi", "AVI", kVideo, {XVID, 0, 0, r2997, 1500, AR_NONE}, {MP3, 44100, stereo2, 128}, F_AVI, ""},  // 125
    {"MP3 128 (*.mp3)", ".mp3", "MP3", kAudio, {}, {MP3, 44100, stereo2, 128}, F_NONE, ""},  // 126
    {"MPEG-4 Video (*.mp4)", ".mp4", "MP4", kVideo, {MPEG4, 640, 480, r2997, 1200, AR_NONE}, {AAC, 44100, stereo2, 96}, F_MP4, ""},  // 127
    {"H.264/MPEG-4 AVC Video (*.mp4)", ".mp4", "MP4", kVideo, {H264, 640, 480, r2997, 900, AR_NONE}, {AAC, 44100, stereo2, 96}, F_MP4, ""},  // 128
    {" Flash Video (*.flv)", ".flv", "视频", kVideo, {FLV, 0, 0, r1499, 384, AR_NONE}, {MP3, 44100, stereo2, 64}, F_FLV, ""},  // 129
    {"Apple Quicktime Video(*.mov) ", ".mov", "视频", kVideo, {MPEG4, 0, 0, r25, 2000, AR_NONE}, {AAC, 44100, stereo2, 192}, F_MOV, ""},  // 130
    {"MPEG-4 Video (*.mp4)", ".mp4", "视频", kVideo, {MPEG4, 0, 0, r2997, 1200, AR_NONE}, {AAC, 44100, stereo2, 96}, F_MP4, ""},  // 131
    {"H.264/MPEG-4 AVC Video (*.mp4)", ".mp4", "视频", kVideo, {H264, 0, 0, r2997, 900, AR_NONE}, {AAC, 44100, stereo2, 96}, F_MP4, ""},  // 132
    {"M4V MPEG-4 Video (*.m4v)", ".m4v", "视频", kVideo, {MPEG4, 0, 0, r2997, 1500, AR_NONE}, {AAC, 44100, stereo2, 96}, F_NONE, ""},  // 133
    {"H.264 AVI - Audio Video Interleaved (*.avi)", ".avi", "视频", kVideo, {H264, 0, 0, r2997, 2000, AR_NONE}, {MP3, 44100, stereo2, 128}, F_AVI, ""},  // 134
    {"DivX Video (*.avi)", ".avi", "视频", kVideo, {MPEG4, 0, 0, r2997, 1500, AR_NONE}, {MP3, 44100, stereo2, 128}, F_AVI, ""},  // 135
    {"XviD Video (*.avi)", ".avi", "视频", kVideo, {XVID, 0, 0, r2997, 1500, AR_NONE}, {MP3, 44100, stereo2, 128}, F_AVI, ""},  // 136
    {"ASF - Advanced Streaming Format (*.asf)", ".asf", "视频", kVideo, {MSMPEGV3, 0, 0, r2997, 1500, AR_NONE}, {WMAV2, 44100, stereo2, 128}, F_ASF, ""},  // 137
    {"WMV - Windows Media Video (*.wmv)", ".wmv", "视频", kVideo, {WMV2, 0, 0, r2997, 1500, AR_NONE}, {WMAV2, 44100, stereo2, 128}, F_NONE, ""},  // 138
    {"MPEG-2 Video (*.mpg)", ".mpg", "视频", kVideo, {MPEG2VIDEO, 0, 0, r2997, 2000, AR_NONE}, {MP2, 44100, stereo2, 128}, F_NONE, ""},  // 139
    {"手机3GP- 单声道Mono (*.3gp)", ".3gp", "视频", kVideo, {H263, 176, 144, r1499, 256, AR_NONE}, {AMR_NB, 8000, mono1, 7.4}, F_3GP, ""},  // 140
    {"手机3GP - 双声道Stereo(*.3gp)", ".3gp", "视频", kVideo, {H263, 176, 144, r1499, 256, AR_NONE}, {AAC, 22050, stereo2, 64}, F_3GP, ""},  // 141
    {"手机3GP - 单声道Mono (*.3g2)", ".3g2", "视频", kVideo, {MPEG4, 0, 0, r1499, 128, AR_NONE}, {AMR_NB, 8000, mono1, 7.4}, F_3GP2, ""},  // 142
    {"手机3GP - 双声道Stereo (*.3g2)", ".3g2", "视频", kVideo, {MPEG4, 0, 0, r1499, 128, AR_NONE}, {AAC, 22050, stereo2, 64}, F_3GP2, ""},  // 143
    {"FLV - Flash Video Format (*.flv)", ".flv", "视频", kVideo, {FLV, 0, 0, r1499, 512, AR_NONE}, {MP3, 44100, stereo2, 64}, F_FLV, ""},  // 144
    {"Flash H264 Video (*.flv)", ".flv", "视频", kVideo, {H264, 0, 0, r1499, 512, AR_NONE}, {AAC, 44100, stereo2, 64}, F_FLV, ""},  // 145
    {"SWF - SWF Format (*.swf)", ".swf", "视频", kVideo, {FLV, 0, 0, r1499, 512, AR_NONE}, {MP3, 44100, stereo2, 64}, F_NONE, ""},  // 146
    {"MTS-H264 Transport Stream (*.mts)", ".mts", "HD Video", kVideo, {H264, 0, 0, r25, 8000, AR_NONE}, {AC3, 48000, stereo2, 256}, F_NONE, ""},  // 147
};
// clang-format on

TAVTarget ParseTarget(const std::string& text) {
  // An empty column stands for pal, so the PAL rows and the uncategorised disc and tape rows at
  // the top of the table all get pal; "pal" spelled out is taken as well.
  if (text.empty() || text == "pal") return TAVTarget::pal;
  if (text == "ntsc") return TAVTarget::ntsc;
  if (text == "film") return TAVTarget::film;
  // Any other text is an error in the table, not in user input: the throw leaves
  // LoadBuiltInProfiles at that row, with the categories and the profiles of earlier rows already
  // in the list.
  throw std::logic_error("built-in profile with target " + text);
}

// Maps the last column of an image row to TAVImageType by position in kNames.
TAVImageType ParseImageType(const std::string& text) {
  // Kept in the order of the TAVImageType enumerators, because the index found below is cast
  // straight to the enum: "png" at index 2 becomes TAVImageType::png.
  static const char* const kNames[] = {"bitmap", "jpeg", "png", "gif", "tiff"};
  // The bound 5 is the size of kNames; changing one without the other either misses names or reads
  // past the array.
  for (int i = 0; i < 5; ++i)
    if (text == kNames[i]) return static_cast<TAVImageType>(i);
  // Like ParseTarget, an unknown name stops LoadBuiltInProfiles at that row with the earlier rows
  // already added.
  throw std::logic_error("built-in profile with image type " + text);
}

// Turns the comma-separated option column of a custom row into "name=value" lines for SetOptions,
// one line per item, with no trimming and no check that an item holds "=".
TStrings OptionLines(const std::string& text) {
  TStrings lines;
  size_t start = 0;
  // Empty text skips the loop and yields no lines, so rows without options get an empty option
  // list. Worked: "flags=bitexact" gives one line;
  // "maxrate=1500000,qmin=3,qmax=5,bufsize=4096k,g=300" gives five, the last being "g=300".
  while (start < text.size()) {
    size_t comma = text.find(',', start);
    // The last item has no comma after it; treating the end of the text as its comma keeps that
    // item.
    if (comma == std::string::npos) comma = text.size();
    lines.Add(text.substr(start, comma - start));
    // Steps past the comma. Two commas in a row give an empty line; a trailing comma gives no
    // extra line, since start then equals the size and the loop ends.
    start = comma + 1;
  }
  return lines;
}

// Builds the profile of one row and returns it to the caller, in no list yet. Class-specific
// fields are set inside the switch, then the target for disc and tape kinds, then the three
// strings every kind shares.
std::unique_ptr<TAVProfile> MakeProfile(const Row& row) {
  // Stays null until a case of the switch fills it; each of the eight Kind values has a case.
  std::unique_ptr<TAVProfile> profile;
  switch (row.kind) {
    // kVideo and kAudio share one branch because TAVCustomVideoProfile derives from
    // TAVCustomAudioProfile: the video fields are set on the derived object first, and the audio
    // setters after the if then serve both kinds.
    case kVideo:
    case kAudio: {
      // Typed as the audio base so a single run of audio setters covers both branches.
      std::unique_ptr<TAVCustomAudioProfile> custom;
      if (row.kind == kVideo) {
        auto video = std::make_unique<TAVCustomVideoProfile>();
        video->SetVideoEncoder(row.video.encoder);
        video->SetFrameWidth(row.video.width);
        video->SetFrameHeight(row.video.height);
        video->SetFrameRate(row.video.rate);
        // An int here, while the audio bit rate below is a double, as the two setters take.
        video->SetVideoBitrate(row.video.kbits);
        video->SetFrameAspectRatio(row.video.aspect);
        // The move converts to the base pointer; custom now owns the video profile, and the audio
        // setters below reach it through the base class.
        custom = std::move(video);
      } else {
        // Audio rows take nothing from the video part.
        custom = std::make_unique<TAVCustomAudioProfile>();
      }
      custom->SetAudioEncoder(row.audio.encoder);
      custom->SetSampleRate(row.audio.sampleRate);
      custom->SetAudioChannels(row.audio.channels);
      custom->SetAudioBitrate(row.audio.kbits);
      custom->SetFormat(row.format);
      // For custom rows the last column is their encoder options; Pass stays at its default 0
      // because no column sets it.
      custom->SetOptions(OptionLines(row.other));
      profile = std::move(custom);
      break;
    }
    // Image rows carry no sizes, rates or codecs; their last column only sets ImageType.
    case kImage: {
      auto image = std::make_unique<TAVImageProfile>();
      // An unknown name throws here, with the same effect on LoadBuiltInProfiles as a bad target.
      image->SetImageType(ParseImageType(row.other));
      profile = std::move(image);
      break;
    }
    // The five disc and tape classes take nothing from the row inside the switch; their target is
    // set just after it.
    case kVcd: profile = std::make_unique<TAVVcdProfile>(); break;
    case kSVcd: profile = std::make_unique<TAVSVcdProfile>(); break;
    case kDvd: profile = std::make_unique<TAVDvdProfile>(); break;
    case kDv: profile = std::make_unique<TAVDvProfile>(); break;
    case kDv50: profile = std::make_unique<TAVDv50Profile>(); break;
  }
  // Only target profiles parse the last column as a target; custom rows hold encoder options there
  // and image rows an image type, which ParseTarget would throw on, so the dynamic_cast guard is
  // needed. Example: "SVCD NTSC (*.mpg)" gets TAVTarget::ntsc, while "VCD" with "" gets pal.
  if (auto* target = dynamic_cast<TAVTargetProfile*>(profile.get())) target->SetTarget(ParseTarget(row.other));
  // Overrides the constructor's defaults: "DV  Film (*.dv)" becomes the description of a
  // TAVDvProfile that was built as "DV".
  profile->SetDescription(row.description);
  // Likewise replaces the constructor's extension, so the image rows end up with "%d.jpg", "1.gif"
  // and so on instead of the image class's empty one.
  profile->SetExtension(row.extension);
  // Copied as the row gives it; empty for the top six rows.
  profile->SetCategory(row.category);
  return profile;
}

}  // namespace

// Works after whatever the list already holds: the names are appended to its current categories
// and the profiles are added behind its current profiles, so a built-in profile's Index is the old
// Count plus its table position counted from 0. Calling it twice on the same list adds every
// profile a second time.
void LoadBuiltInProfiles(TAVProfileList& list) {
  // Takes a copy because Categories returns a const reference; the copy is extended and handed
  // back in a single SetCategories call.
  TStrings categories = list.Categories();
  // Only the names of kCategories are added; the rows' own category strings are not collected
  // here, and names already present are not checked for.
  for (const char* category : kCategories) categories.Add(category);
  list.SetCategories(categories);
  // Profiles go in table order and are owned by list from Add on. Since FindByDescription returns
  // the first match in list order, a description used by two rows, such as "MPEG-4 Video (*.mp4)"
  // under "MP4" and again under "视频", finds the "MP4" one.
  for (const Row& row : kRows) list.Add(MakeProfile(row));
}

}  // namespace lv
