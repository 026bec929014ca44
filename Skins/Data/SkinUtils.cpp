/*
 * Collects small helpers shared by the skin code: colour and number parsing, splitting text into
 * words on sets of delimiters, string edits, rectangle arithmetic and file access. File names go
 * through PathOf, so paths written with backslashes also open on other systems, and their bytes
 * are read as UTF-8. The file and folder helpers report failure through their results rather than
 * by throwing. Words are numbered from 1, and a run of delimiters counts as a single gap.
 */
#include "SkinUtils.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace lv {

namespace {

std::filesystem::path PathOf(const std::string& name) {
  std::string text = name;
#ifndef _WIN32
  // Backslashes are turned into slashes only off Windows, where the backslash is not a separator.
  for (char& c : text)
    if (c == '\\') c = '/';
#endif
  // Building the path from a u8string makes it read the bytes as UTF-8 rather than in the local
  // code page.
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

TColor SkinColorToRGB(TColor color) {
  // Negative colours go through ResolveColor; other values pass unchanged.
  return color < 0 ? ResolveColor(color) : color;
}

int ClampByte(int value) { return value < 0 ? 0 : (value > 255 ? 255 : value); }

uint64_t ParseHex64(std::string_view text) {
  // A trailing H or h is dropped, so "1FH" gives 31. Any other non-hex character, or an empty
  // text, gives 0, and digits past the sixteenth push the oldest ones out.
  if (!text.empty() && (text.back() == 'H' || text.back() == 'h')) text.remove_suffix(1);
  uint64_t result = 0;
  for (char c : text) {
    const int digit = HexDigit(c);
    if (digit < 0) return 0;
    result = (result << 4) | static_cast<uint64_t>(digit);
  }
  return result;
}

bool IsBetween(int value, int bound1, int bound2) {
  // Both ends are inclusive, and the bounds may come in either order.
  return bound1 <= bound2 ? value >= bound1 && value <= bound2 : value >= bound2 && value <= bound1;
}

int AddPercentOfRemainder(int a, int b) {
  // Adds a per cent of what b leaves to 100: a = 50 and b = 20 give 20 + round(50 * 80 / 100) =
  // 60.
  return b + static_cast<int>(std::lround(static_cast<double>(a) * (100 - b) / 100.0));
}

bool RectsOverlap(const PixelRect& r1, const PixelRect& r2) {
  // An empty r2 never overlaps, and rectangles that only share an edge do not overlap either.
  if (r2.Right <= r2.Left || r2.Bottom <= r2.Top) return false;
  return !(r1.Top >= r2.Bottom || r1.Left >= r2.Right || r2.Left >= r1.Right || r2.Top >= r1.Bottom);
}

int RectWidth(const PixelRect& r, bool clip) {
  const int w = r.Right - r.Left;
  // A negative width is kept unless clip asks for 0.
  return clip && w < 0 ? 0 : w;
}

int RectHeight(const PixelRect& r, bool clip) {
  const int h = r.Bottom - r.Top;
  return clip && h < 0 ? 0 : h;
}

TParentCacheRef MakeCacheInfo(const Bitmap32* bitmap, int x, int y) {
  TParentCacheRef ref;
  ref.Bitmap = bitmap;
  ref.X = x;
  ref.Y = y;
  // The reference is marked ready, with the key colour as its fill.
  ref.FillColor = KeyColor;
  ref.Ready = true;
  return ref;
}

bool CharInSet(char c, std::string_view set) { return set.find(c) != std::string_view::npos; }

size_t WordPosition(int n, std::string_view text, std::string_view delimiters) {
  int count = 0;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && CharInSet(text[i], delimiters)) ++i;
    if (i >= text.size()) break;
    // Returns the word's 1-based start: n = 2 in "a;;bc" with ";" gives 4. An n below 1 or past
    // the last word gives 0.
    if (++count == n) return i + 1;
    while (i < text.size() && !CharInSet(text[i], delimiters)) ++i;
  }
  return 0;
}

std::string ExtractWord(int n, std::string_view text, std::string_view delimiters) {
  const size_t position = WordPosition(n, text, delimiters);
  if (position == 0) return {};
  // The position is 1-based, so the word starts at position - 1 and runs to the next delimiter or
  // the end.
  size_t end = position - 1;
  while (end < text.size() && !CharInSet(text[end], delimiters)) ++end;
  return std::string(text.substr(position - 1, end - (position - 1)));
}

int WordCount(std::string_view text, std::string_view delimiters) {
  int count = 0;
  bool inWord = false;
  for (char c : text) {
    const bool delimiter = CharInSet(c, delimiters);
    // Counts each change from a delimiter, or from the start, into a word.
    if (!delimiter && !inWord) ++count;
    inWord = !delimiter;
  }
  return count;
}

int WordToInt(int n, std::string_view text, std::string_view delimiters) {
  int value = 0;
  // A missing word, or one that is not an integer, gives 0.
  return ParseSkinInteger(ExtractWord(n, text, delimiters), value) ? value : 0;
}

std::string DeleteChars(std::string_view text, char c) {
  std::string result;
  result.reserve(text.size());
  for (char x : text)
    if (x != c) result += x;
  return result;
}

std::string ReplaceAll(std::string_view text, std::string_view oldText, std::string_view newText) {
  // An empty oldText would match everywhere and never advance, so the text comes back unchanged.
  if (oldText.empty()) return std::string(text);
  std::string result;
  size_t start = 0;
  // Matches are found left to right without overlapping; the search resumes after each one.
  for (size_t found; (found = text.find(oldText, start)) != std::string_view::npos; start = found + oldText.size()) {
    result.append(text.substr(start, found - start));
    result.append(newText);
  }
  result.append(text.substr(start));
  return result;
}

std::string UpperCase(std::string_view text) {
  // Changes ASCII letters only; all other bytes stay as they are.
  std::string result(text);
  for (char& c : result)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return result;
}

std::string WithTrailingBackslash(std::string_view path) {
  std::string result(path);
  if (result.empty() || result.back() == '\\') return result;
  if (result.back() == '/') {
    result.back() = '\\';
    return result;
  }
  // A one-character path is taken as a drive letter: "C" becomes "C:\", while "dir" becomes
  // "dir\".
  return result + (result.size() == 1 ? ":\\" : "\\");
}

std::optional<std::vector<uint8_t>> ReadWholeFile(const std::string& fileName) {
  std::ifstream file(PathOf(fileName), std::ios::binary);
  if (!file) return std::nullopt;
  // The extra parentheses keep this line from parsing as a function declaration.
  std::vector<uint8_t> data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // Reaching the end sets only eof and fail, so only a bad stream counts as failure.
  if (file.bad()) return std::nullopt;
  return data;
}

std::optional<std::vector<uint8_t>> ReadFileUpTo(const std::string& fileName, std::size_t limit) {
  std::ifstream file(PathOf(fileName), std::ios::binary);
  if (!file) return std::nullopt;
  std::vector<uint8_t> data;
  std::array<char, 65536> chunk;
  // Reads at most limit + 1 bytes, so a result longer than limit tells the caller the file is
  // larger; with limit 10, reading stops at 11 bytes. The end of the file ends the loop through
  // the stream's fail state.
  while (data.size() <= limit && file) {
    file.read(chunk.data(), static_cast<std::streamsize>(std::min(chunk.size(), limit + 1 - data.size())));
    data.insert(data.end(), chunk.begin(), chunk.begin() + file.gcount());
  }
  if (file.bad()) return std::nullopt;
  return data;
}

bool WriteWholeFile(const std::string& fileName, const std::vector<uint8_t>& data) {
  std::ofstream file(PathOf(fileName), std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  // The result reflects the stream after flushing, which also covers a failed open; errors when
  // the destructor closes the file are not seen.
  return static_cast<bool>(file.flush());
}

bool FileExists(const std::string& fileName) {
  std::error_code error;
  // The error_code overload returns false on errors instead of throwing.
  return std::filesystem::is_regular_file(PathOf(fileName), error);
}

bool DirectoryExists(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_directory(PathOf(path), error);
}

std::vector<TFolderEntry> ListFolder(const std::string& path) {
  std::vector<TFolderEntry> entries;
  std::error_code error;
  // Stops at the first iteration error and returns the entries read so far.
  for (std::filesystem::directory_iterator it(PathOf(path), error), end; !error && it != end; it.increment(error)) {
    const std::u8string name = it->path().filename().u8string();
    std::error_code kindError;
    // An entry whose kind can't be read counts as not being a folder.
    entries.push_back({std::string(name.begin(), name.end()), it->is_directory(kindError)});
  }
  return entries;
}

bool ParseSkinInteger(std::string_view text, int& value) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  // Spaces and tabs are trimmed from both ends first. One sign may follow, then "$" or "0x"
  // switches to hexadecimal.
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  int base = 10;
  if (!text.empty() && text.front() == '$') {
    base = 16;
    text.remove_prefix(1);
  } else if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  // A sign or prefix with no digits fails. On any failure, value is left as it was.
  if (text.empty()) return false;
  uint64_t magnitude = 0;
  for (char c : text) {
    const int digit = HexDigit(c);
    if (digit < 0 || digit >= base) return false;
    magnitude = magnitude * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
    // The check after each digit keeps the magnitude within 32 bits, so it cannot overflow.
    if (magnitude > 0xFFFFFFFFull) return false;
  }
  // A decimal text must fit int32: "-2147483648" passes and "2147483648" fails. A hexadecimal one
  // may use all 32 bits, so "-$1" also gives -1.
  if (base == 10 && magnitude > (negative ? 0x80000000ull : 0x7FFFFFFFull)) return false;
  // Hexadecimal texts name the 32 bits: $FFFFFFFF is -1, as colours are written.
  const auto bits = static_cast<uint32_t>(negative ? 0u - static_cast<uint32_t>(magnitude)
                                                   : static_cast<uint32_t>(magnitude));
  value = static_cast<int32_t>(bits);
  return true;
}

bool IsNeverSkinnedClass(const std::string& className) {
  static constexpr std::array<std::string_view, 2> kNeverSkinned = {"TApplication", "TfcPopup"};
  // binary_search needs the names sorted byte-wise, which they are ('A' sorts below 'f'). The
  // match is exact and case-sensitive.
  return std::binary_search(kNeverSkinned.begin(), kNeverSkinned.end(), std::string_view(className));
}

}  // namespace lv
