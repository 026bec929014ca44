// A fixed-size ring of bytes guarded by a mutex: one thread writes, another
// reads. The DVD title stream keeps the blocks it has read from the disc in
// one until the media libraries ask for them.
//
// The ring never fills completely (equal positions mean empty), so it holds
// at most Size() - 1 bytes. Reads and writes are all or nothing: a call that
// cannot move every byte it was asked for moves none and returns false. No
// allocation after construction; at most two block copies per call.
#pragma once

#include <mutex>
#include <vector>

namespace lv {

class TCircularBuffer {
public:
  // A zero-filled ring of size bytes (size > 0).
  explicit TCircularBuffer(int size);
  TCircularBuffer(const TCircularBuffer&) = delete;
  TCircularBuffer& operator=(const TCircularBuffer&) = delete;

  int Size() const { return size_; }
  // Drops everything held.
  void Clear();
  // Bytes waiting to be read. Takes the mutex only when lock is true.
  int GetDataSize(bool lock = true) const;
  // Bytes that may be written; Size() when empty (one less may be written).
  int GetFreeSize(bool lock = true) const;
  // Takes count bytes into dest: all of them, or none and false.
  bool Read(void* dest, int count);
  // Appends len bytes of source: all of them, or none and false.
  bool Write(const void* source, int len);

private:
  int DataSize() const;
  int FreeSize() const;

  mutable std::mutex mutex_;
  std::vector<unsigned char> buffer_;
  const int size_;
  int writePos_ = 0;  // 0 .. size_ - 1
  int readPos_ = 0;   // 0 .. size_; size_ means the next read starts at 0
};

}  // namespace lv
