// Small routines the skinning engine shares: numbers, rectangles, words of a
// text, paths, the engine's captions and the number of its private message.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "AlphaGraph.h"
#include "Bitmap32.h"

namespace lv {

// Colours hold red in the low byte; negative values are system colours
// (0xFF0000nn, nn the system colour index), turned into RGB through the
// system colour resolver (AlphaGraph.h); other values stay as they are.
TColor SkinColorToRGB(TColor color);

int ClampByte(int value);
// Hexadecimal digits, upper or lower case, with an optional final "H"; any
// other character, and the empty text, give 0.
uint64_t ParseHex64(std::string_view text);
// Inclusive; the bounds may come in either order.
bool IsBetween(int value, int bound1, int bound2);
// b plus a per cent of what b leaves to 100, rounded: two transparencies one
// over the other.
int AddPercentOfRemainder(int a, int b);
bool RectsOverlap(const PixelRect& r1, const PixelRect& r2);
int RectWidth(const PixelRect& r, bool clip = false);
int RectHeight(const PixelRect& r, bool clip = false);

// A ready reference to a parent's cache bitmap at an offset, filled with the
// key colour where it has no pixels.
TParentCacheRef MakeCacheInfo(const Bitmap32* bitmap, int x, int y);

// Words are runs of characters that are not in the delimiter set. Positions
// count from 1; 0 means there are fewer words.
bool CharInSet(char c, std::string_view set);
size_t WordPosition(int n, std::string_view text, std::string_view delimiters);
std::string ExtractWord(int n, std::string_view text, std::string_view delimiters);
int WordCount(std::string_view text, std::string_view delimiters);
// The n-th word as an integer (decimal, "$" or "0x" hexadecimal); 0 when it is
// missing or no integer.
int WordToInt(int n, std::string_view text, std::string_view delimiters);

std::string DeleteChars(std::string_view text, char c);
// Every occurrence of oldText replaced, scanning on after each replacement;
// an empty oldText leaves the text as it is.
std::string ReplaceAll(std::string_view text, std::string_view oldText, std::string_view newText);
std::string UpperCase(std::string_view text);

// A folder path ending in one backslash: a final "/" becomes "\", a drive
// letter alone gets ":\", the empty path stays empty.
std::string WithTrailingBackslash(std::string_view path);

// Files of skins, names in UTF-8 as the skin manager builds them: with "\"
// between folders, which the host takes as "/". ReadWholeFile gives nullopt
// when the file does not exist or cannot be read.
std::optional<std::vector<uint8_t>> ReadWholeFile(const std::string& fileName);
// The same, reading no more than limit + 1 bytes: a result longer than limit
// means a larger file.
std::optional<std::vector<uint8_t>> ReadFileUpTo(const std::string& fileName, std::size_t limit);
bool WriteWholeFile(const std::string& fileName, const std::vector<uint8_t>& data);
bool FileExists(const std::string& fileName);
bool DirectoryExists(const std::string& path);
// The names in a folder (files and folders, "." and ".." left out), unsorted.
struct TFolderEntry {
  std::string Name;
  bool IsFolder = false;
};
std::vector<TFolderEntry> ListFolder(const std::string& path);

// Integer texts as skin descriptions write them: optional sign, decimal,
// "$" or "0x"/"0X" hexadecimal (up to 32 bits, wrapping into the sign as
// colours do). False for anything else, surrounding blanks allowed.
bool ParseSkinInteger(std::string_view text, int& value);

// The class names (sorted) whose windows are never given a skin provider;
// the one list of them, read by the creation hook and the skin state.
bool IsNeverSkinnedClass(const std::string& className);

}  // namespace lv
