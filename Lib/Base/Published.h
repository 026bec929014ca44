// Published properties: the declared list of a settings class's stored values
// (name, kind, declared default, getter and setter), from which the XML form
// of the settings is written and read (PropertyXml.h).
//
// Each class keeps its table as data next to the class, made with the
// builders below from its own accessors:
//
//   template <> const TPublishedClass& Published<TRational>() {
//     static const TPublishedClass table{"TRational", {
//         IntegerProperty("num", &TRational::num, &TRational::SetNum, TRational::kDefaultNum),
//         IntegerProperty("den", &TRational::den, &TRational::SetDen, TRational::kDefaultDen)}};
//     return table;
//   }
//
// The order of a table is the order in which the properties are written.
// Accessors are erased to functions of void*; the builders take member
// pointers of the class, so a table can only be made from that class's own
// accessors, and Published<T>() ties it to T.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "Strings.h"

namespace lv {

enum class TPropertyKind {
  Integer,
  Boolean,
  Enumeration,
  Set,
  Char,
  WideChar,
  Int64,
  Float,
  DateTime,
  String,
  StringList,
  Object,
  Collection
};

// The kinds whose values are read and written as integers (getOrdinal).
inline bool IsOrdinalKind(TPropertyKind kind) {
  switch (kind) {
    case TPropertyKind::Integer:
    case TPropertyKind::Boolean:
    case TPropertyKind::Enumeration:
    case TPropertyKind::Set:
    case TPropertyKind::Char:
    case TPropertyKind::WideChar:
    case TPropertyKind::Int64: return true;
    default: return false;
  }
}

class TPublishedClass;

struct TPublishedProperty {
  std::string name;
  TPropertyKind kind = TPropertyKind::Integer;
  // Integer, Boolean (0 or 1), enumeration (ordinal), set (members as bits)
  // and character (code) properties: the declared default. Without one the
  // value is always written.
  std::optional<int64_t> declaredDefault;
  // Enumeration and set: the identifiers of the values, by ordinal.
  std::span<const char* const> identifiers;

  // Integer, Boolean, enumeration, set, character and 64-bit integer values.
  std::function<int64_t(const void*)> getOrdinal;
  std::function<void(void*, int64_t)> setOrdinal;
  // Floating point and date-time values.
  std::function<double(const void*)> getFloat;
  std::function<void(void*, double)> setFloat;
  std::function<std::string(const void*)> getString;
  std::function<void(void*, std::string)> setString;
  std::function<const TStrings&(const void*)> getList;
  std::function<void(void*, const TStrings&)> setList;
  // Object and collection: the owned object, read and written in place. A
  // collection without properties of its own has no objectClass.
  std::function<const void*(const void*)> getObject;
  std::function<void*(void*)> getMutableObject;
  const TPublishedClass& (*objectClass)() = nullptr;
  // Collection: its items, given the collection object.
  std::function<int(const void*)> itemCount;
  std::function<const void*(const void*, int)> getItem;
  std::function<void(void*)> clearItems;
  std::function<void*(void*)> addItem;
  const TPublishedClass& (*itemClass)() = nullptr;
};

class TPublishedClass {
public:
  TPublishedClass(std::string name, std::vector<TPublishedProperty> properties)
      : name_(std::move(name)), properties_(std::move(properties)) {}
  const std::string& Name() const { return name_; }
  const std::vector<TPublishedProperty>& Properties() const { return properties_; }

private:
  std::string name_;
  std::vector<TPublishedProperty> properties_;
};

// The published properties of T; each settings class declares its
// specialisation next to itself.
template <class T>
const TPublishedClass& Published();

// ---- builders ---------------------------------------------------------------

inline TPublishedProperty NewProperty(std::string name, TPropertyKind kind) {
  TPublishedProperty p;
  p.name = std::move(name);
  p.kind = kind;
  return p;
}

template <class T>
TPublishedProperty IntegerProperty(std::string name, int (T::*get)() const, void (T::*set)(int),
                                   std::optional<int> declaredDefault = std::nullopt) {
  TPublishedProperty p = NewProperty(std::move(name), TPropertyKind::Integer);
  if (declaredDefault) p.declaredDefault = *declaredDefault;
  p.getOrdinal = [get](const void* o) -> int64_t { return (static_cast<const T*>(o)->*get)(); };
  p.setOrdinal = [set](void* o, int64_t v) { (static_cast<T*>(o)->*set)(static_cast<int>(v)); };
  return p;
}

template <class T>
TPublishedProperty BooleanProperty(std::string name, bool (T::*get)() const, void (T::*set)(bool),
                                   std::optional<bool> declaredDefault = std::nullopt) {
  TPublishedProperty p = NewProperty(std::move(name), TPropertyKind::Boolean);
  if (declaredDefault) p.declaredDefault = *declaredDefault ? 1 : 0;
  p.getOrdinal = [get](const void* o) -> int64_t { return (static_cast<const T*>(o)->*get)() ? 1 : 0; };
  p.setOrdinal = [set](void* o, int64_t v) { (static_cast<T*>(o)->*set)(v != 0); };
  return p;
}

// identifiers: the enumeration's identifiers by ordinal, from 0.
template <class T, class E>
TPublishedProperty EnumProperty(std::string name, E (T::*get)() const, void (T::*set)(E),
                                std::span<const char* const> identifiers) {
  TPublishedProperty p = NewProperty(std::move(name), TPropertyKind::Enumeration);
  p.identifiers = identifiers;
  p.getOrdinal = [get](const void* o) -> int64_t { return static_cast<int64_t>((static_cast<const T*>(o)->*get)()); };
  p.setOrdinal = [set](void* o, int64_t v) { (static_cast<T*>(o)->*set)(static_cast<E>(v)); };
  return p;
}

// S: an unsigned integer whose bit i stands for the member of ordinal i;
// identifiers: the members' identifiers by ordinal, from 0.
template <class T, class S>
TPublishedProperty SetProperty(std::string name, S (T::*get)() const, void (T::*set)(S),
                               std::span<const char* const> identifiers,
                               std::type_identity_t<std::optional<S>> declaredDefault = std::nullopt) {
  static_assert(std::is_unsigned_v<S> && sizeof(S) <= sizeof(int64_t));
  TPublishedProperty p = NewProperty(std::move(name), TPropertyKind::Set);
  p.identifiers = identifiers;
  if (declaredDefault) p.declaredDefault = static_cast<int64_t>(*declaredDefault);
  p.getOrdinal = [get](const void* o) { return static_cast<int64_t>((static_cast<const T*>(o)->*get)()); };
  p.setOrdinal = [set](void* o, int64_t v) { (static_cast<T*>(o)->*set)(static_cast<S>(v)); };
  return p;
}

// C: char (an 8-bit character, Latin-1 in the XML text) or char16_t (a
// UTF-16 code unit).
template <class T, class C>
TPublishedProperty CharProperty(std::string name, C (T::*get)() const, void (T::*set)(C),
                                std::type_identity_t<std::optional<C>> declaredDefault = std::nullopt) {
  static_assert(std::is_same_v<C, char> || std::is_same_v<C, char16_t>);
  using Code = std::conditional_t<sizeof(C) == 1, unsigned char, char16_t>;
  TPublishedProperty p = NewProperty(std::move(name), sizeof(C) == 1 ? TPropertyKind::Char : TPropertyKind::WideChar);
  if (declaredDefault) p.declaredDefault = static_cast<Code>(*declaredDefault);
  p.getOrdinal = [get](const void* o) -> int64_t { return static_cast<Code>((static_cast<const T*>(o)->*get)()); };
  p.setOrdinal = [set](void* o, int64_t v) { (static_cast<T*>(o)->*set)(static_cast<C>(v)); };
  return p;
}

template <class T>
TPublishedProperty Int64Property(std::string name, int64_t (T::*get)() const, void (T::*set)(int64_t)) {
  TPublishedProperty p = NewProperty(std::move(name), TPropertyKind::Int64);
  p.getOrdinal = [get](const void* o) { return (static_cast<const T*>(o)->*get)(); };
  p.setOrdinal = [set](void* o, int64_t v) { (static_cast<T*>(o)->*set)(v); };
  return p;
}

// F: float or double.
template <class T, class F>
TPublishedProperty FloatProperty(std::string name, F (T::*get)() const, void (T::*set)(F)) {
  TPublishedProperty p = NewProperty(std::move(name), TPropertyKind::Float);
  p.getFloat = [get](const void* o) -> double { return (static_cast<const T*>(o)->*get)(); };
  p.setFloat = [set](void* o, double v) { (static_cast<T*>(o)->*set)(static_cast<F>(v)); };
  return p;
}

// A point in time as days since 1899-12-30 00:00, the time of day being the
// fraction. D: double, or a type holding that double as its member "value"
// and made from it (the data sets' TDateTime). A date alone has no fraction;
// a time alone lies on day 0.
template <class T, class D>
TPublishedProperty DateTimeProperty(std::string name, D (T::*get)() const, void (T::*set)(D)) {
  TPublishedProperty p = NewProperty(std::move(name), TPropertyKind::DateTime);
  p.getFloat = [get](const void* o) -> double {
    const D value = (static_cast<const T*>(o)->*get)();
    if constexpr (std::is_floating_point_v<D>) return value;
    else return value.value;
  };
  p.setFloat = [set](void* o, double v) { (static_cast<T*>(o)->*set)(D(v)); };
  return p;
}

// G: std::string or a reference to one; S: std::string or const std::string&.
template <class T, class G, class S>
TPublishedProperty StringProperty(std::string name, G (T::*get)() const, void (T::*set)(S)) {
  static_assert(std::is_same_v<std::remove_cvref_t<G>, std::string> && std::is_same_v<std::remove_cvref_t<S>, std::string>);
  TPublishedProperty p = NewProperty(std::move(name), TPropertyKind::String);
  p.getString = [get](const void* o) { return std::string((static_cast<const T*>(o)->*get)()); };
  p.setString = [set](void* o, std::string v) { (static_cast<T*>(o)->*set)(std::move(v)); };
  return p;
}

// The list is stored through its setter on reading, so that a setter's check
// (the quantiser matrices) runs on what a file holds.
template <class T>
TPublishedProperty StringListProperty(std::string name, const TStrings& (T::*get)() const,
                                      void (T::*set)(const TStrings&)) {
  TPublishedProperty p = NewProperty(std::move(name), TPropertyKind::StringList);
  p.getList = [get](const void* o) -> const TStrings& { return (static_cast<const T*>(o)->*get)(); };
  p.setList = [set](void* o, const TStrings& v) { (static_cast<T*>(o)->*set)(v); };
  return p;
}

// An owned object of class G, written and read in place through its own table.
template <class T, class G>
TPublishedProperty ObjectProperty(std::string name, G& (T::*get)()) {
  TPublishedProperty p = NewProperty(std::move(name), TPropertyKind::Object);
  p.getObject = [get](const void* o) -> const void* { return &(const_cast<T*>(static_cast<const T*>(o))->*get)(); };
  p.getMutableObject = [get](void* o) -> void* { return &(static_cast<T*>(o)->*get)(); };
  p.objectClass = &Published<G>;
  return p;
}

// An owned collection G of items of class G::value_type, each written and
// read through its own table. G keeps its items like a std::vector: size(),
// operator[], clear() and emplace_back() of a default item.
template <class T, class G>
TPublishedProperty CollectionProperty(std::string name, G& (T::*get)()) {
  using Item = typename G::value_type;
  TPublishedProperty p = NewProperty(std::move(name), TPropertyKind::Collection);
  p.getObject = [get](const void* o) -> const void* { return &(const_cast<T*>(static_cast<const T*>(o))->*get)(); };
  p.getMutableObject = [get](void* o) -> void* { return &(static_cast<T*>(o)->*get)(); };
  p.itemCount = [](const void* c) { return static_cast<int>(static_cast<const G*>(c)->size()); };
  p.getItem = [](const void* c, int i) -> const void* { return &(*static_cast<const G*>(c))[static_cast<size_t>(i)]; };
  p.clearItems = [](void* c) { static_cast<G*>(c)->clear(); };
  p.addItem = [](void* c) -> void* { return &static_cast<G*>(c)->emplace_back(); };
  p.itemClass = &Published<Item>;
  return p;
}

}  // namespace lv
