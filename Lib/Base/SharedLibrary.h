// Loading a shared library by file name and finding its entry points by name.
//
// The media libraries and SQLite are not linked to the program: they are
// loaded at run time by bare file name ("avcodec-59.dll" on Windows,
// "libavcodec.so.59" on Linux), so that a missing or broken library becomes an
// error message instead of a program that does not start.
#pragma once

#include <string>

namespace lv {

class SharedLibrary {
public:
  SharedLibrary() = default;
  ~SharedLibrary();
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;
  SharedLibrary(SharedLibrary&& other) noexcept;
  SharedLibrary& operator=(SharedLibrary&& other) noexcept;

  // Loads fileName; on failure returns false and keeps the system's reason in
  // LastError(). Loading again first releases what was loaded before.
  bool Load(const std::string& fileName);
  // Releases the library. False, with the system's reason in LastError(),
  // when the system refused (the handle is forgotten either way).
  bool Free();

  bool IsLoaded() const { return handle_ != nullptr; }
  const std::string& FileName() const { return fileName_; }
  const std::string& LastError() const { return lastError_; }

  // The address of an exported entry point, or nullptr when there is none.
  void* Symbol(const char* name) const;

  template <typename Fn>
  Fn Function(const char* name) const {
    return reinterpret_cast<Fn>(Symbol(name));
  }

private:
  void* handle_ = nullptr;
  std::string fileName_;
  std::string lastError_;
};

}  // namespace lv
