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
#include <vector>

#include "Strings.h"

namespace lv {

enum class TPropertyKind { Integer, Boolean, Enumeration, Int64, Float, String, StringList, Object };

class TPublishedClass;

struct TPublishedProperty {
  std::string name;
  TPropertyKind kind = TPropertyKind::Integer;
  // Integer, Boolean (0 or 1) and enumeration (ordinal) properties: the
  // declared default. Without one the value is always written.
  std::optional<int64_t> declaredDefault;
  // Enumeration: the identifiers of the values, by ordinal.
  std::span<const char* const> identifiers;

  // Integer, Boolean, enumeration and 64-bit integer values.
  std::function<int64_t(const void*)> getOrdinal;
  std::function<void(void*, int64_t)> setOrdinal;
  std::function<double(const void*)> getFloat;
  std::function<void(void*, double)> setFloat;
  std::function<std::string(const void*)> getString;
  std::function<void(void*, std::string)> setString;
  std::function<const TStrings&(const void*)> getList;
  std::function<void(void*, const TStrings&)> setList;
  // Object: the owned object, read and written in place.
  std::function<const void*(const void*)> getObject;
  std::function<void*(void*)> getMutableObject;
  const TPublishedClass& (*objectClass)() = nullptr;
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

template <class T>
TPublishedProperty StringProperty(std::string name, std::string (T::*get)() const, void (T::*set)(std::string)) {
  TPublishedProperty p = NewProperty(std::move(name), TPropertyKind::String);
  p.getString = [get](const void* o) { return (static_cast<const T*>(o)->*get)(); };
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

}  // namespace lv
