#include "SharedLibrary.h"

#include <dlfcn.h>

namespace lv {

bool SharedLibrary::Load(const std::string& fileName) {
  Free();
  fileName_ = fileName;
  // Released libraries stay mapped: the media libraries pull in dependencies
  // that keep process-wide state and exit handlers, which must not outlive
  // their code.
  handle_ = dlopen(fileName.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (handle_ == nullptr) {
    const char* reason = dlerror();
    lastError_ = reason != nullptr ? reason : "unknown error";
    return false;
  }
  lastError_.clear();
  return true;
}

bool SharedLibrary::Free() {
  if (handle_ == nullptr) return true;
  const bool freed = dlclose(handle_) == 0;
  if (!freed) {
    const char* reason = dlerror();
    lastError_ = reason != nullptr ? reason : "unknown error";
  }
  handle_ = nullptr;
  return freed;
}

void* SharedLibrary::Symbol(const char* name) const {
  return handle_ != nullptr ? dlsym(handle_, name) : nullptr;
}

}  // namespace lv
