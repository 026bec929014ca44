/*
 * Keeps a registry of class records, each linked to its parent, so a class can be tested against
 * an ancestor and a published property can be found by name up that chain. The property-by-name
 * functions use that lookup, cast the object for the declaring class and call the property's
 * accessors. TComponent handles ownership: an owner keeps what it owns, deletes it when it goes,
 * passes notifications down to it, and keeps two-way free-notification links. An insert notice may
 * wait until Constructed runs, and loading state spreads from an owner to what it owns, with
 * Loaded run as EndLoading finishes.
 */
#include "Classes.h"

#include <algorithm>
#include <cctype>

namespace lv {

// ---- Class records

namespace {

// A function-local static is built on its first call, so records constructed during static
// initialization, in any order, find the list ready.
std::vector<const TClassRecord*>& Records() {
  static std::vector<const TClassRecord*> records;
  return records;
}

}  // namespace

TClassRecord::TClassRecord(std::string name, const TClassRecord* parent, TCaster cast,
                           std::vector<TPublishedProperty> properties, const TClassRecord* isA)
    : name_(std::move(name)), parent_(parent), cast_(cast), properties_(std::move(properties)), isA_(isA) {
  // Keeps the record's address, so Registered and Find see every record built so far.
  Records().push_back(this);
}

bool TClassRecord::InheritsFrom(const TClassRecord& ancestor) const {
  // Starts at this record itself, so a class counts as inheriting from itself.
  for (const TClassRecord* record = this; record != nullptr; record = record->parent_)
    if (record == &ancestor) return true;
  return false;
}

bool TClassRecord::Matches(std::string_view name) const {
  // isA_ may be null; then only the record's own name matches.
  return name_ == name || (isA_ != nullptr && isA_->Name() == name);
}

const TPublishedProperty* TClassRecord::FindProperty(std::string_view name, const TClassRecord** declaring) const {
  // Searches the nearest class first, so a property of the same name in a subclass hides the
  // parent's.
  for (const TClassRecord* record = this; record != nullptr; record = record->parent_) {
    for (const TPublishedProperty& property : record->properties_) {
      if (property.name != name) continue;
      if (declaring != nullptr) *declaring = record;
      return &property;
    }
  }
  return nullptr;
}

const std::vector<const TClassRecord*>& TClassRecord::Registered() { return Records(); }

const TClassRecord* TClassRecord::Find(std::string_view name) {
  // A linear search; with two records of one name, the first registered wins.
  for (const TClassRecord* record : Records())
    if (record->Name() == name) return record;
  return nullptr;
}

const TClassRecord& TObject::StaticClass() {
  // TObject's record has no parent, which ends every chain walked above.
  static const TClassRecord record("TObject", nullptr, &CastObject<TObject>);
  return record;
}

// ---- Properties by name

namespace {

// The property called name of object's class, of one of the kinds wanted,
// and the pointer its accessors take.
const TPublishedProperty& Lookup(TObject& object, std::string_view name, bool (*wanted)(TPropertyKind),
                                 void*& self) {
  const TClassRecord* declaring = nullptr;
  // declaring receives the class that declares the property, not the object's own class.
  const TPublishedProperty* property = object.ClassType().FindProperty(name, &declaring);
  if (property == nullptr)
    throw EPropertyError(object.ClassName() + " has no published property " + std::string(name));
  if (!wanted(property->kind))
    throw EPropertyError(object.ClassName() + "." + std::string(name) + " is a property of another kind");
  // The accessors are bound to the declaring class, so the object pointer is cast to that class;
  // for Tag, declared on TComponent, self is the object seen as a TComponent.
  self = declaring->Cast(&object);
  return *property;
}

}  // namespace

bool IsPublishedProp(const TObject& object, std::string_view name) {
  // Checks only that the name exists, whatever its kind.
  return object.ClassType().FindProperty(name) != nullptr;
}

int64_t GetOrdProp(TObject& object, std::string_view name) {
  void* self = nullptr;
  return Lookup(object, name, IsOrdinalKind, self).getOrdinal(self);
}

void SetOrdProp(TObject& object, std::string_view name, int64_t value) {
  void* self = nullptr;
  Lookup(object, name, IsOrdinalKind, self).setOrdinal(self, value);
}

std::string GetStrProp(TObject& object, std::string_view name) {
  void* self = nullptr;
  return Lookup(object, name, [](TPropertyKind kind) { return kind == TPropertyKind::String; }, self).getString(self);
}

void SetStrProp(TObject& object, std::string_view name, const std::string& value) {
  void* self = nullptr;
  Lookup(object, name, [](TPropertyKind kind) { return kind == TPropertyKind::String; }, self).setString(self, value);
}

void* GetObjectProp(TObject& object, std::string_view name, const TPublishedClass*& objectClass) {
  void* self = nullptr;
  const TPublishedProperty& property =
      Lookup(object, name, [](TPropertyKind kind) { return kind == TPropertyKind::Object; }, self);
  // Null when the property gives no class function.
  objectClass = property.objectClass != nullptr ? &property.objectClass() : nullptr;
  return property.getMutableObject(self);
}

// ---- TComponent

std::vector<TPublishedProperty> TComponent::PublishedProperties() {
  // Published on every component; SetName keeps names unique among one owner's components.
  return {StringProperty("Name", &TComponent::Name, &TComponent::SetName),
          Int64Property("Tag", &TComponent::Tag, &TComponent::SetTag)};
}

TComponent::TComponent(TComponent* owner) {
  if (owner != nullptr) owner->InsertComponent(this);
}

TComponent::TComponent(TComponent* owner, TInsertNotice notice) {
  if (owner == nullptr) return;
  if (notice == TInsertNotice::AtOnce) {
    owner->InsertComponent(this);
    return;
  }
  // Joins the owner's list now, but the owner hears of the insertion only when Constructed runs.
  owner->Insert(this);
  insertNoticePending_ = true;
}

void TComponent::Constructed() {
  if (!insertNoticePending_) return;
  insertNoticePending_ = false;
  // No notice when the component has since lost its owner or is being destroyed.
  if (owner_ != nullptr && (state_ & csDestroying) == 0) owner_->Notification(this, TOperation::opInsert);
}

TComponent::~TComponent() {
  // Destroying runs first, so free-notification partners hear of the removal and csDestroying is
  // set before owned components are deleted.
  Destroying();
  DestroyComponents();
  if (owner_ != nullptr) owner_->RemoveComponent(this);
}

void TComponent::Destroying() {
  // The flag makes it run once, even when called before the destructor.
  if (destroyNotified_) return;
  destroyNotified_ = true;
  state_ |= csDestroying;
  // Those that asked to be told forget this component before it goes.
  std::vector<TComponent*> notifies;
  // Swapping empties this list first; each partner also drops this component from its own list
  // before its Notification runs.
  notifies.swap(freeNotifies_);
  for (TComponent* other : notifies) {
    auto& list = other->freeNotifies_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    other->Notification(this, TOperation::opRemove);
  }
  BeforeDestruction();
}

int TComponent::ComponentIndex() const {
  if (owner_ == nullptr) return -1;
  auto found = std::find(owner_->components_.begin(), owner_->components_.end(), this);
  return found == owner_->components_.end() ? -1 : static_cast<int>(found - owner_->components_.begin());
}

void TComponent::InsertComponent(TComponent* component) {
  Insert(component);
  // Told now: a notice still waiting for the end of its construction is due
  // no more.
  component->insertNoticePending_ = false;
  Notification(component, TOperation::opInsert);
}

void TComponent::Insert(TComponent* component) {
  // Leaves a previous owner first, which hears opRemove.
  if (component->owner_ != nullptr) component->owner_->RemoveComponent(component);
  // Empty names never clash; others are compared without regard to case.
  if (!component->name_.empty() && FindComponent(component->name_) != nullptr)
    throw EComponentError("A component named " + component->name_ + " already exists");
  components_.push_back(component);
  component->owner_ = this;
  // Made while its owner loads: it loads with it, and is told Loaded with it.
  if ((state_ & csLoading) != 0) component->BeginLoading();
}

void TComponent::RemoveComponent(TComponent* component) {
  auto found = std::find(components_.begin(), components_.end(), component);
  if (found == components_.end()) return;
  Notification(component, TOperation::opRemove);
  // Searched again because Notification may have changed the list.
  found = std::find(components_.begin(), components_.end(), component);
  if (found != components_.end()) components_.erase(found);
  component->owner_ = nullptr;
}

TComponent* TComponent::FindComponent(const std::string& name) const {
  // An empty name never matches, even a component whose name is empty.
  if (name.empty()) return nullptr;
  for (TComponent* component : components_) {
    if (component->name_.size() != name.size()) continue;
    // ASCII letters compare without case, so "Button1" finds "BUTTON1".
    if (std::equal(name.begin(), name.end(), component->name_.begin(),
                   [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) ==
                                               std::tolower(static_cast<unsigned char>(b)); }))
      return component;
  }
  return nullptr;
}

void TComponent::DestroyComponents() {
  while (!components_.empty()) {
    // Deletes from the back, the reverse of insertion; removing before delete means the destructor
    // finds no owner to leave.
    TComponent* last = components_.back();
    RemoveComponent(last);
    delete last;
  }
}

void TComponent::SetName(const std::string& name) {
  if (name == name_) return;
  // Uniqueness uses the same case-blind lookup as Insert.
  if (owner_ != nullptr && owner_->FindComponent(name) != nullptr)
    throw EComponentError("A component named " + name + " already exists");
  name_ = name;
}

void TComponent::BeginLoading() {
  state_ |= csLoading;
  // Spreads to every owned component, down the whole tree.
  for (TComponent* component : components_) component->BeginLoading();
}

void TComponent::EndLoading() {
  // Works on a copy, so Loaded may add or remove components; owned components finish before this
  // one, and Loaded runs only if this one was loading.
  for (TComponent* component : std::vector<TComponent*>(components_)) component->EndLoading();
  if ((state_ & csLoading) == 0) return;
  state_ &= ~static_cast<unsigned>(csLoading);
  Loaded();
}

void TComponent::Loaded() {}

void TComponent::FreeNotification(TComponent* component) {
  if (component == nullptr || component == this) return;
  // The link is kept on both sides; a second request for the same partner adds nothing.
  if (std::find(freeNotifies_.begin(), freeNotifies_.end(), component) == freeNotifies_.end()) {
    freeNotifies_.push_back(component);
    component->freeNotifies_.push_back(this);
  }
}

void TComponent::RemoveFreeNotification(TComponent* component) {
  // Unlinks both sides; component is dereferenced, so it must not be null.
  freeNotifies_.erase(std::remove(freeNotifies_.begin(), freeNotifies_.end(), component), freeNotifies_.end());
  auto& theirs = component->freeNotifies_;
  theirs.erase(std::remove(theirs.begin(), theirs.end(), this), theirs.end());
}

void TComponent::Notification(TComponent* component, TOperation operation) {
  // The owner passes what happens to one component on to all it owns.
  for (TComponent* owned : std::vector<TComponent*>(components_))
    if (owned != component) owned->Notification(component, operation);
}

}  // namespace lv
