// Published properties of the framework's objects, asked for by name where a
// missing property is an answer rather than an error: the skinning engine
// looks at controls of any class and touches only what they publish.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "Classes.h"

namespace lv {

// The object's class (or an ancestor) publishes a property called name.
bool HasProperty(const TObject& object, std::string_view name);
// The owned object of an object-typed property (its class's table in
// objectClass when asked for); nullptr when there is no such property.
void* GetObjectProperty(TObject& object, std::string_view name, const TPublishedClass** objectClass = nullptr);
// An ordinal value (a colour, a style) of an object a control publishes by
// name, such as a grid's TitleFont or a tree's VETColors; Ok() is false when
// either is missing.
struct TPublishedValue {
  void* Object = nullptr;
  const TPublishedProperty* Property = nullptr;
  bool Ok() const { return Property != nullptr; }
  int64_t Get() const;
  void Set(int64_t value) const;
};
TPublishedValue PublishedValue(TObject& owner, std::string_view objectName, std::string_view name);
// A set-typed property holds the member called member (ordinals 0 to 31);
// false when there is no such property or member.
bool SetPropertyContains(TObject& object, std::string_view property, std::string_view member);
// Adds member to, or removes it from, a set-typed property; nothing without
// such a property or member.
void ChangeSetProperty(TObject& object, std::string_view property, std::string_view member, bool add);
// The value of an ordinal property; -1 when there is none.
int64_t GetOrdProperty(TObject& object, std::string_view name);
// Sets an ordinal property when the object has one; false (nothing set) when
// it publishes no ordinal property of that name, so that a caller that counts
// on the property can tell a misnamed one from a set one.
bool SetOrdProperty(TObject& object, std::string_view name, int64_t value);

}  // namespace lv
