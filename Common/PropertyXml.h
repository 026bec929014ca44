// The XML form of a settings object's published properties (Published.h):
// the configuration file and the task settings column of the task database.
//
//   <data PropFormat="node">
//     <TAVConfiguration>
//       <OutputFolder>C:\Conversion</OutputFolder>
//       <PerformanceOptions><ThreadCount>0</ThreadCount>...</PerformanceOptions>
//     </TAVConfiguration>
//   </data>
//
// The root "data" holds one element named after the object's class, which
// holds one element per written property. Values equal to their declared
// default, zero numbers and date-times and empty texts are left out; on
// reading, a property that is absent gets its declared default (integer,
// Boolean, enumeration, set, character), 0 (floating point, date-time), an
// empty text (string, string list), no items (collection), or keeps its
// value (64-bit integer, one of the first kinds without a declared default,
// object).
//
// Texts of the kinds that are not plain numbers: an enumeration by its
// identifier, a set as "[a,b]", a character as itself, a date-time as
// "2011-03-18T20:48:03.000" ("2011-03-18" at midnight, "20:48:03.000" on day
// 0). A collection's items are "o" elements holding each item's properties.
// The writer writes the "node" form only; the reader also accepts "attr"
// (values as attributes of the object's element, string list entries as
// attributes of the list's element, objects and items still as elements).
//
// Reading fills an existing object and stops at the first bad value with
// EPropertyXmlError; what was read before stays in the object.
#pragma once

#include <stdexcept>
#include <string>

#include "Published.h"

namespace lv {

class EPropertyXmlError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// The document as text, without indentation (the task settings column).
std::string WritePropertiesToText(const TPublishedClass& cls, const void* object);
// The document saved to fileName (UTF-8) with indentation; fails with
// EPropertyXmlError when the file cannot be written.
void WritePropertiesToFile(const TPublishedClass& cls, const void* object, const std::string& fileName);
void ReadPropertiesFromText(const TPublishedClass& cls, void* object, const std::string& text);
void ReadPropertiesFromFile(const TPublishedClass& cls, void* object, const std::string& fileName);

template <class T>
std::string WritePropertiesToText(const T& object) {
  return WritePropertiesToText(Published<T>(), &object);
}
template <class T>
void WritePropertiesToFile(const T& object, const std::string& fileName) {
  WritePropertiesToFile(Published<T>(), &object, fileName);
}
template <class T>
void ReadPropertiesFromText(T& object, const std::string& text) {
  ReadPropertiesFromText(Published<T>(), &object, text);
}
template <class T>
void ReadPropertiesFromFile(T& object, const std::string& fileName) {
  ReadPropertiesFromFile(Published<T>(), &object, fileName);
}

}  // namespace lv
