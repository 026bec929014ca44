/*
 * Reads and writes published properties by name. Each call first checks the property's kind, so a
 * missing or differently typed property gives a neutral answer (null, -1, false or no change)
 * before GetObjectProp, GetOrdProp or SetOrdProp is reached. Set properties are treated as bit
 * masks in which bit n stands for the nth identifier, with at most 32 identifiers considered.
 */
#include "SkinProps.h"

#include <algorithm>

namespace lv {

namespace {

// Null both when the class publishes no such property and when the predicate rejects its kind.
const TPublishedProperty* FindOfKind(const TObject& object, std::string_view name, bool (*wanted)(TPropertyKind)) {
  const TPublishedProperty* property = object.ClassType().FindProperty(name);
  return property != nullptr && wanted(property->kind) ? property : nullptr;
}

bool IsSetKind(TPropertyKind kind) { return kind == TPropertyKind::Set; }

// The ordinal of member among the set's identifiers (0 to 31), or -1.
int MemberOrdinal(const TPublishedProperty& property, std::string_view member) {
  // Only the first 32 identifiers count, so an ordinal always fits a bit of the set value. Null
  // identifier entries are skipped.
  const std::size_t count = std::min<std::size_t>(property.identifiers.size(), 32);
  for (std::size_t i = 0; i < count; ++i) {
    // The comparison is exact and case-sensitive.
    if (property.identifiers[i] != nullptr && member == property.identifiers[i]) return int(i);
  }
  return -1;
}

}  // namespace

bool HasProperty(const TObject& object, std::string_view name) { return IsPublishedProp(object, name); }

void* GetObjectProperty(TObject& object, std::string_view name, const TPublishedClass** objectClass) {
  if (FindOfKind(object, name, [](TPropertyKind kind) { return kind == TPropertyKind::Object; }) == nullptr) {
    // When objectClass is given it is always written: null on failure, else the class
    // GetObjectProp reports.
    if (objectClass != nullptr) *objectClass = nullptr;
    return nullptr;
  }
  const TPublishedClass* found = nullptr;
  void* value = GetObjectProp(object, name, found);
  if (objectClass != nullptr) *objectClass = found;
  return value;
}

// Unlike Set, Get calls through Property without a check, so Ok() must be true first.
int64_t TPublishedValue::Get() const { return Property->getOrdinal(Object); }

void TPublishedValue::Set(int64_t value) const {
  if (Property != nullptr) Property->setOrdinal(Object, value);
}

TPublishedValue PublishedValue(TObject& owner, std::string_view objectName, std::string_view name) {
  const TPublishedClass* cls = nullptr;
  void* object = GetObjectProperty(owner, objectName, &cls);
  if (object == nullptr || cls == nullptr) return {};
  // Takes the first property with exactly this name that has both an ordinal getter and a setter;
  // otherwise the result is the default, with Ok() false.
  for (const TPublishedProperty& p : cls->Properties())
    if (p.name == name && p.getOrdinal && p.setOrdinal) return {object, &p};
  return {};
}

bool SetPropertyContains(TObject& object, std::string_view property, std::string_view member) {
  const TPublishedProperty* set = FindOfKind(object, property, IsSetKind);
  if (set == nullptr) return false;
  const int ordinal = MemberOrdinal(*set, member);
  // Example: ordinal 3 tests bit 3, so a value of 0b1010 holds the member.
  return ordinal >= 0 && (GetOrdProp(object, property) >> ordinal & 1) != 0;
}

void ChangeSetProperty(TObject& object, std::string_view property, std::string_view member, bool add) {
  const TPublishedProperty* set = FindOfKind(object, property, IsSetKind);
  if (set == nullptr) return;
  const int ordinal = MemberOrdinal(*set, member);
  if (ordinal < 0) return;
  const int64_t bit = int64_t(1) << ordinal;
  const int64_t value = GetOrdProp(object, property);
  const int64_t changed = add ? value | bit : value & ~bit;
  // SetOrdProp is called only when the bit actually changes, so adding a present member or
  // removing an absent one writes nothing.
  if (changed != value) SetOrdProp(object, property, changed);
}

int64_t GetOrdProperty(TObject& object, std::string_view name) {
  // A property whose value is -1 reads the same as a missing one.
  return FindOfKind(object, name, IsOrdinalKind) != nullptr ? GetOrdProp(object, name) : -1;
}

bool SetOrdProperty(TObject& object, std::string_view name, int64_t value) {
  if (FindOfKind(object, name, IsOrdinalKind) == nullptr) return false;
  SetOrdProp(object, name, value);
  return true;
}

}  // namespace lv
