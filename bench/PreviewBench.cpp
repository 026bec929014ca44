// PreviewBench: the preview's push source playing a file in real time into
// the plain video renderer, as the wizard's preview does under a display
// without 3D: the CPU seconds the process uses per second of playback.
//
//   PreviewBench FILE [SECONDS]
//       Plays the first SECONDS (default 10) of FILE's video and prints
//         preview: <cpu> CPU s in <wall> s of playback, <cpu/wall> CPU s per s
//       bench/preview-bench.sh runs it under Wine next to the ffmpeg command
//       line decoding the same seconds of the same file and prints the ratio.
#include <windows.h>
#include <control.h>
#include <evcode.h>
#include <strmif.h>
#include <uuids.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "PushSource.h"
#include "TextWin32.h"

namespace {

double ProcessCpuSeconds() {
  FILETIME created, exited, kernel, user;
  GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
  const auto seconds = [](const FILETIME& t) {
    return static_cast<double>((static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 1e7;
  };
  return seconds(kernel) + seconds(user);
}

IPin* FirstPin(IBaseFilter* filter) {
  IEnumPins* pins = nullptr;
  IPin* pin = nullptr;
  if (SUCCEEDED(filter->EnumPins(&pins))) {
    pins->Next(1, &pin, nullptr);
    pins->Release();
  }
  return pin;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: PreviewBench FILE [SECONDS]\n");
    return 2;
  }
  const double seconds = argc > 2 ? std::atof(argv[2]) : 10.0;
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  IGraphBuilder* graph = nullptr;
  if (FAILED(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                              reinterpret_cast<void**>(&graph)))) {
    std::fprintf(stderr, "no filter graph\n");
    return 1;
  }
  auto* source = new lv::TFFPushSource();
  if (source->Load(lv::Utf8ToWide(argv[1]).c_str(), nullptr) != S_OK) {
    std::fprintf(stderr, "cannot open %s\n", argv[1]);
    return 1;
  }
  IBaseFilter* renderer = nullptr;
  CoCreateInstance(CLSID_VideoRenderer, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                   reinterpret_cast<void**>(&renderer));
  graph->AddFilter(source, L"source");
  graph->AddFilter(renderer, L"Video Renderer");
  IPin* input = FirstPin(renderer);
  if (FAILED(graph->ConnectDirect(source->VideoPin(), input, nullptr))) {
    std::fprintf(stderr, "the video renderer takes no picture\n");
    return 1;
  }
  input->Release();
  IMediaControl* control = nullptr;
  IMediaSeeking* seeking = nullptr;
  graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control));
  graph->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(&seeking));
  LONGLONG stop = static_cast<LONGLONG>(seconds * 1e7);
  seeking->SetPositions(nullptr, AM_SEEKING_NoPositioning, &stop, AM_SEEKING_AbsolutePositioning);

  const double cpuBefore = ProcessCpuSeconds();
  const DWORD started = GetTickCount();
  control->Run();
  // Played until the stream time reaches the end (or the file ends).
  for (;;) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    LONGLONG position = 0;
    seeking->GetCurrentPosition(&position);
    if (position >= stop || GetTickCount() - started > static_cast<DWORD>(seconds * 3000)) break;
    Sleep(10);
  }
  const double wall = (GetTickCount() - started) / 1000.0;
  const double cpu = ProcessCpuSeconds() - cpuBefore;
  control->Stop();
  std::printf("preview: %.3f CPU s in %.3f s of playback, %.3f CPU s per s\n", cpu, wall, cpu / wall);
  control->Release();
  seeking->Release();
  graph->Release();
  renderer->Release();
  source->Release();
  CoUninitialize();
  return 0;
}
