// Item-identifier lists as the shell keeps them, free of the shell itself: a
// run of items, each a 16-bit byte size (the size field included) followed by
// its data, ended by an item of size 0 (two zero bytes). Sizes are read
// byte by byte, so a list may start at any address. The Windows side
// (ShellFolder.cpp) passes the shell's allocator; the tests pass their own.
#pragma once

#include <cstddef>
#include <cstdint>

namespace lv {

// Gives a block of that many bytes, or nullptr.
using TPidlAlloc = void* (*)(std::size_t size);

// The byte size of the list's first item (0 for the terminator and for
// nullptr).
std::uint16_t PidlItemSize(const void* list);

// The item after the first one: the list plus the first item's size
// (nullptr for nullptr; the terminator answers itself).
const void* PidlNext(const void* list);

// The bytes of the list with its terminator: 0 for nullptr, 2 for an empty
// list. An item whose size is 1 (too small to hold its own size) cannot be
// stepped over and is taken as the end of the list.
std::size_t PidlSize(const void* list);

// A new list of PidlSize bytes holding the same items, from alloc; nullptr for
// nullptr or when alloc gives nothing. The copy always ends in a terminator.
void* PidlCopy(const void* list, TPidlAlloc alloc);

// A new list from alloc: the items of first, then those of second, then the
// terminator; nullptr for either stands for an empty list. nullptr when alloc
// gives nothing.
void* PidlConcat(const void* first, const void* second, TPidlAlloc alloc);

}  // namespace lv
