/*
 * Implements the ring declared in CircularBuffer.h. DataSize and FreeSize work out the fill level
 * from the two positions alone, with no count kept. Read and Write take the mutex, check that
 * level, then copy either in one piece or in two pieces around the end of the buffer. GetDataSize
 * and GetFreeSize wrap the private counts and lock only on request.
 */
#include "CircularBuffer.h"

#include <cstring>
#include <stdexcept>

namespace lv {

TCircularBuffer::TCircularBuffer(int size) : size_(size) {
  if (size <= 0) throw std::invalid_argument("TCircularBuffer: size must be positive");
  buffer_.assign(static_cast<size_t>(size), 0);
}

void TCircularBuffer::Clear() {
  std::lock_guard<std::mutex> guard(mutex_);
  readPos_ = 0;
  writePos_ = 0;
}

int TCircularBuffer::DataSize() const {
  // Example in a ring of 8: read 6 and write 2 gives 2 - 6 + 8 = 4 bytes held; read 8 (the wrap
  // marker) and write 0 gives 0 - 8 + 8 = 0.
  if (writePos_ == readPos_) return 0;
  return writePos_ - readPos_ + (readPos_ >= writePos_ ? size_ : 0);
}

int TCircularBuffer::FreeSize() const {
  if (writePos_ == readPos_) return size_;
  // This count includes the slot kept empty, so Write accepts one byte less than it returns: read
  // 6 and write 2 in a ring of 8 gives 4 here, and at most 3 bytes may be written.
  return readPos_ - writePos_ + (writePos_ >= readPos_ ? size_ : 0);
}

int TCircularBuffer::GetDataSize(bool lock) const {
  if (!lock) return DataSize();
  std::lock_guard<std::mutex> guard(mutex_);
  return DataSize();
}

int TCircularBuffer::GetFreeSize(bool lock) const {
  if (!lock) return FreeSize();
  std::lock_guard<std::mutex> guard(mutex_);
  return FreeSize();
}

bool TCircularBuffer::Read(void* dest, int count) {
  if (count < 0) return false;
  if (count == 0) return true;
  std::lock_guard<std::mutex> guard(mutex_);
  // A read asking for more than is held moves nothing, so the caller can retry the same count
  // later.
  if (DataSize() < count) return false;
  auto* out = static_cast<unsigned char*>(dest);
  // The data wraps: the tail of the buffer is copied first, then the rest from the start.
  if (readPos_ + count > size_) {
    const int first = size_ - readPos_;
    std::memcpy(out, buffer_.data() + readPos_, static_cast<size_t>(first));
    std::memcpy(out + first, buffer_.data(), static_cast<size_t>(count - first));
    readPos_ = count - first;
  } else {
    std::memcpy(out, buffer_.data() + readPos_, static_cast<size_t>(count));
    readPos_ += count;
  }
  return true;
}

bool TCircularBuffer::Write(const void* source, int len) {
  if (len < 0) return false;
  if (len == 0) return true;
  std::lock_guard<std::mutex> guard(mutex_);
  // Refusing a len equal to the free count keeps writePos_ from catching up with readPos_, which
  // would read as empty.
  if (len >= FreeSize()) return false;
  const auto* in = static_cast<const unsigned char*>(source);
  // A write that ends exactly at the end takes the second branch with an empty second copy, so
  // writePos_ goes back to 0 and never equals size_.
  if (writePos_ + len < size_) {
    std::memcpy(buffer_.data() + writePos_, in, static_cast<size_t>(len));
    writePos_ += len;
  } else {
    const int first = size_ - writePos_;
    std::memcpy(buffer_.data() + writePos_, in, static_cast<size_t>(first));
    std::memcpy(buffer_.data(), in + first, static_cast<size_t>(len - first));
    writePos_ = len - first;
  }
  return true;
}

}  // namespace lv
