// The stored form of the video filters that the wizard builds, and its
// translation into a filter graph of the media libraries.
//
// The stored form (kept in the task database, so texts written by earlier
// versions must still convert) is a list of items joined by ",", an item
// holding a blank, a control character or a comma being quoted with blanks
// (a blank, the item with its blanks doubled, a blank). An item is one of:
//
//   movie=0:png:<path> [wm];[in][wm] overlay=<x>:<y>:1 [out]        a logo
//   drawtext=fontfile=\'<path>\'#text='<text>'#x=..#y=..#fontsize=..
//            #fgcolor=0xRRGGBBAA#bgcolor=0xRRGGBBAA                   a text
//   ass=filename$<path>#font$<path>#color$0xRRGGBB00[#codepage$<name>]
//                                                                    subtitles
//   vflip,hflip,drawbox=x:y:w:h:<colour>,negate,rotate=<degrees>     standard
//
// In paths a backslash is doubled; in the subtitle item "#" and "$" are
// written "\#" and "\$"; in the overlay text a line break is "\n" and a
// backslash "\\". Whatever a user types therefore comes back exactly, and
// TranslateFilterText quotes it for the libraries so that it reaches its
// filter as an option value and nothing else: no text can add a filter.
//
// Items of no known kind are handed on as filter-graph text as they are (a
// text of the libraries' own syntax, such as "crop=160:100:0:0").
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace lv {

class EFilterTextError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// The items joined by the list rule above ("" for none).
std::string JoinFilterTexts(const std::vector<std::string>& items);
// The items of a joined text, quotes taken off.
std::vector<std::string> SplitFilterTexts(const std::string& text);

// One filter of a stored filter text as the conversion reads it. An item of
// a known kind stands for the filters it is made into, whatever text is
// typed into it; any other text is read in the libraries' syntax, a filter
// ending at a "," or ";" outside quotes ('...') and escapes ("\,").
struct TFilterTextPart {
  // The filter as written, blanks around it trimmed; "" for an item of a
  // known kind.
  std::string filter;
  // Whether it begins a chain after a ";" rather than following the filter
  // before it.
  bool afterSemicolon = false;
  // The stored filter text without this part and all that follows it, in
  // the text's own form.
  std::string before;
  // The stored filter text without this part and all that goes before it,
  // in the text's own form.
  std::string after;
};
// The parts of a stored filter text in their order; empty items and empty
// filters are no parts.
std::vector<TFilterTextPart> FilterTextParts(const std::string& text);

// A path as it stands in a filter item: every backslash doubled.
std::string EscapeFilterPath(const std::string& path);
// A value of the subtitle item: a path's backslashes doubled, "#" and "$"
// written "\#" and "\$".
std::string EscapeSubtitleValue(const std::string& value);
// The overlay text as it stands in its item: CR LF and a lone LF become
// "\n", a backslash "\\".
std::string EscapeOverlayText(const std::string& text);

// A value quoted for an option of a filter-graph text: it reaches the filter
// exactly as given.
std::string QuoteFilterOption(const std::string& value);

// The filter graph for the libraries of a stored filter text: a chain from
// the open output "in" to the open input "out" where the text holds items of
// the stored form; a text without any is returned as it is. "" stays "".
// Throws EFilterTextError for an item of a known kind that is malformed.
// fontFamily names the family of a font file for the subtitle renderer (""
// when it cannot be told); the engine passes FontFamilyOfFile.
using TFontFamilyOf = std::string (*)(const std::string& fontFile);
std::string TranslateFilterText(const std::string& text, TFontFamilyOf fontFamily = nullptr);

// The family name in the naming table of a TrueType or OpenType font file
// (the first face of a collection); "" when it cannot be read.
std::string FontFamilyOfFile(const std::string& fontFile);
// The same, from the file's bytes.
std::string FontFamilyOfData(const std::string& data);

}  // namespace lv
