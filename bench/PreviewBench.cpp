// PreviewBench: the preview's push source playing a file in real time into
// the plain video renderer, as the wizard's preview does under a display
// without 3D: the CPU seconds the process uses per second of playback.
//
//   PreviewBench FILE [SECONDS [WIDTH HEIGHT]]
//       Plays the first SECONDS (default 10) of FILE's video, in the
//       renderer's window at the picture's size or, given WIDTH and HEIGHT,
//       at that size (the preview frame's window is small). The graph is
//       paused first until the source has queued its read-ahead of
//       pictures, a cost of starting (and of every seek) rather than of
//       playing, printed apart as
//         start: <cpu> CPU s to queue <n> pictures in <wall> ms
//       then it plays and prints
//         preview: <cpu> CPU s in <wall> s of playback, <cpu/wall> CPU s per s
//       and the cost of a seek while paused, the queue read again, as
//         seek: <cpu> CPU s to queue the pictures again in <wall> ms
//       and then, for each thread that used CPU meanwhile, a line
//         thread <module>+<start offset>: <cpu> CPU s
//       (the module holding the thread's start address: the decode thread
//       and the pins' streaming threads start in this program, the
//       renderer's own threads in quartz.dll), so the cost can be told
//       apart. While it plays, the main thread only waits for messages, as
//       the preview's main thread does.
//       bench/preview-bench.sh runs it under Wine next to the ffmpeg command
//       line decoding the same seconds of the same file and prints the ratio.
#include <windows.h>
#include <tlhelp32.h>
#include <winternl.h>
#include <control.h>
#include <evcode.h>
#include <strmif.h>
#include <uuids.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "PushSource.h"
#include "TextWin32.h"

namespace {

double Seconds(const FILETIME& t) {
  return static_cast<double>((static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 1e7;
}

double ProcessCpuSeconds() {
  FILETIME created, exited, kernel, user;
  GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
  return Seconds(kernel) + Seconds(user);
}

struct TThreadCpu {
  double cpu = 0;
  std::string start;  // module+offset of the start address
};

std::string StartOf(HANDLE thread) {
  using QueryFunction = LONG(WINAPI*)(HANDLE, THREADINFOCLASS, void*, ULONG, ULONG*);
  static const auto query = reinterpret_cast<QueryFunction>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationThread")));
  void* address = nullptr;
  if (query == nullptr || query(thread, static_cast<THREADINFOCLASS>(9), &address, sizeof address, nullptr) != 0)
    return "?";
  HMODULE module = nullptr;
  char name[MAX_PATH] = "?";
  if (GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         static_cast<LPCSTR>(address), &module)) {
    GetModuleFileNameA(module, name, sizeof name);
  }
  const char* base = std::max(std::strrchr(name, '\\'), std::strrchr(name, '/'));
  char text[MAX_PATH + 32];
  std::snprintf(text, sizeof text, "%s+%llx", base != nullptr ? base + 1 : name,
                static_cast<unsigned long long>(static_cast<char*>(address) - reinterpret_cast<char*>(module)));
  return text;
}

// The CPU time of every thread of this process, by thread identifier.
std::map<DWORD, TThreadCpu> ThreadCpu() {
  std::map<DWORD, TThreadCpu> threads;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return threads;
  THREADENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
    if (entry.th32OwnerProcessID != GetCurrentProcessId()) continue;
    HANDLE thread = OpenThread(THREAD_QUERY_INFORMATION, FALSE, entry.th32ThreadID);
    if (thread == nullptr) continue;
    FILETIME created, exited, kernel, user;
    if (GetThreadTimes(thread, &created, &exited, &kernel, &user))
      threads[entry.th32ThreadID] = TThreadCpu{Seconds(kernel) + Seconds(user), StartOf(thread)};
    CloseHandle(thread);
  }
  CloseHandle(snapshot);
  return threads;
}

// Until the source has queued its read-ahead of pictures (at most 10 s),
// handling the renderer window's messages meanwhile.
void WaitForReadAhead(lv::TFFPushSource* source) {
  const DWORD started = GetTickCount();
  while (source->VideoPin()->QueuedSamples() < lv::kQueueSoftLimit && GetTickCount() - started < 10000) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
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
  if (argc > 4) {
    IVideoWindow* window = nullptr;
    if (SUCCEEDED(renderer->QueryInterface(IID_IVideoWindow, reinterpret_cast<void**>(&window)))) {
      window->SetWindowPosition(0, 0, std::atol(argv[3]), std::atol(argv[4]));
      window->Release();
    }
  }
  IMediaControl* control = nullptr;
  IMediaSeeking* seeking = nullptr;
  graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control));
  graph->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(&seeking));
  LONGLONG stop = static_cast<LONGLONG>(seconds * 1e7);
  seeking->SetPositions(nullptr, AM_SEEKING_NoPositioning, &stop, AM_SEEKING_AbsolutePositioning);

  // Paused, the renderer holds the first picture and the source queues its
  // read-ahead (the streaming thread has taken one picture).
  const double startCpu = ProcessCpuSeconds();
  const DWORD pausedAt = GetTickCount();
  control->Pause();
  WaitForReadAhead(source);
  std::printf("start: %.3f CPU s to queue %d pictures in %lu ms\n", ProcessCpuSeconds() - startCpu,
              source->VideoPin()->QueuedSamples() + 1, static_cast<unsigned long>(GetTickCount() - pausedAt));

  const std::map<DWORD, TThreadCpu> threadsBefore = ThreadCpu();
  const double cpuBefore = ProcessCpuSeconds();
  const DWORD started = GetTickCount();
  control->Run();
  // Played until the stream time reaches the end (or the file ends). The
  // main thread sleeps until a message comes or the end is due.
  for (;;) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    LONGLONG position = 0;
    seeking->GetCurrentPosition(&position);
    const DWORD elapsed = GetTickCount() - started;
    if (position >= stop || elapsed > static_cast<DWORD>(seconds * 3000)) break;
    const DWORD due = static_cast<DWORD>((stop - position) / 10000) + 1;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, due, QS_ALLINPUT);
  }
  const double wall = (GetTickCount() - started) / 1000.0;
  const double cpu = ProcessCpuSeconds() - cpuBefore;
  const std::map<DWORD, TThreadCpu> threadsAfter = ThreadCpu();
  // Paused, a seek back to the middle: the queue is emptied and read again.
  control->Pause();
  const double seekCpu = ProcessCpuSeconds();
  const DWORD seekAt = GetTickCount();
  LONGLONG middle = stop / 2;
  seeking->SetPositions(&middle, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning);
  WaitForReadAhead(source);
  const double seekUsed = ProcessCpuSeconds() - seekCpu;
  const DWORD seekWall = GetTickCount() - seekAt;
  control->Stop();
  std::printf("preview: %.3f CPU s in %.3f s of playback, %.3f CPU s per s\n", cpu, wall, cpu / wall);
  std::vector<TThreadCpu> used;
  for (const auto& [id, after] : threadsAfter) {
    const auto before = threadsBefore.find(id);
    TThreadCpu thread = after;
    if (before != threadsBefore.end()) thread.cpu -= before->second.cpu;
    if (thread.cpu > 0) used.push_back(thread);
  }
  std::sort(used.begin(), used.end(), [](const TThreadCpu& a, const TThreadCpu& b) { return a.cpu > b.cpu; });
  for (const TThreadCpu& thread : used) std::printf("thread %s: %.3f CPU s\n", thread.start.c_str(), thread.cpu);
  std::printf("seek: %.3f CPU s to queue the pictures again in %lu ms\n", seekUsed,
              static_cast<unsigned long>(seekWall));
  control->Release();
  seeking->Release();
  graph->Release();
  renderer->Release();
  source->Release();
  CoUninitialize();
  return 0;
}
