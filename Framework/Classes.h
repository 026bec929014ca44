// The root of the framework's objects and components.
//
// TObject carries its class's record (TClassRecord): the class name that the
// rest of the program matches as text (window class names of forms, the
// skinning engine's class lists), the parent class, and the published
// properties, read and written by name (GetOrdProp, SetStrProp, ...).
// TComponent adds ownership: an owner frees the components it owns, tells
// them about insertions and removals and carries the component state.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "Published.h"

namespace lv {

class TObject;

// A class's record: made once per class by LV_CLASS and its kin below.
class TClassRecord {
public:
  // Turns a TObject of the class into the pointer its property table takes.
  using TCaster = void* (*)(TObject* object);

  TClassRecord(std::string name, const TClassRecord* parent, TCaster cast,
               std::vector<TPublishedProperty> properties = {}, const TClassRecord* isA = nullptr);
  TClassRecord(const TClassRecord&) = delete;
  TClassRecord& operator=(const TClassRecord&) = delete;

  const std::string& Name() const { return name_; }
  const TClassRecord* Parent() const { return parent_; }
  // A helper subclass stands for the plain class it is made from (a wizard's
  // button is a TButton): that class's record; nullptr for other classes.
  const TClassRecord* IsA() const { return isA_; }
  // This class or one of its ancestors is ancestor.
  bool InheritsFrom(const TClassRecord& ancestor) const;
  // Matching by exact name: the class's own name, or the name of the class
  // it stands for.
  bool Matches(std::string_view name) const;
  // The properties this class publishes itself.
  const std::vector<TPublishedProperty>& Properties() const { return properties_; }
  // The property called name of this class or of its nearest ancestor that
  // publishes one, or nullptr; declaring gets the record that publishes it.
  const TPublishedProperty* FindProperty(std::string_view name, const TClassRecord** declaring = nullptr) const;
  void* Cast(TObject* object) const { return cast_(object); }

  // Every record made so far, in the order they were made.
  static const std::vector<const TClassRecord*>& Registered();
  static const TClassRecord* Find(std::string_view name);

private:
  std::string name_;
  const TClassRecord* parent_;
  TCaster cast_;
  std::vector<TPublishedProperty> properties_;
  const TClassRecord* isA_;
};

template <class T>
void* CastObject(TObject* object) {
  return static_cast<T*>(object);
}

class TObject {
public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;

  static const TClassRecord& StaticClass();
  virtual const TClassRecord& ClassType() const { return StaticClass(); }
  // The class's own name, e.g. "TButton".
  std::string ClassName() const { return ClassType().Name(); }
  bool InheritsFrom(const TClassRecord& ancestor) const { return ClassType().InheritsFrom(ancestor); }
};

// The record of a class, one line in the class's body, where the line of its
// name would be. Class: the class, Parent: the class it derives from.
//   LV_CLASS(TButton, TButtonControl)
// LV_CLASS_PUBLISHED also takes the class's own table of published
// properties, made by its static PublishedProperties() with the builders of
// Published.h; LV_CLASS_IS_A gives a helper subclass the plain class it
// stands for. Each record is made when the program starts.
#define LV_CLASS_RECORD_(Class, Parent, Properties, IsA)                                                     \
 public:                                                                                                     \
  static const ::lv::TClassRecord& StaticClass() {                                                           \
    static const ::lv::TClassRecord record(#Class, &Parent::StaticClass(), &::lv::CastObject<Class>, Properties, \
                                           IsA);                                                           \
    return record;                                                                                           \
  }                                                                                                          \
  const ::lv::TClassRecord& ClassType() const override { return StaticClass(); }                             \
  static inline const ::lv::TClassRecord* const classRecord_ = &StaticClass();                               \
                                                                                                             \
 public:
#define LV_CLASS(Class, Parent) LV_CLASS_RECORD_(Class, Parent, {}, nullptr)
#define LV_CLASS_PUBLISHED(Class, Parent)                           \
  static std::vector<::lv::TPublishedProperty> PublishedProperties(); \
  LV_CLASS_RECORD_(Class, Parent, PublishedProperties(), nullptr)
#define LV_CLASS_IS_A(Class, Parent, IsA) LV_CLASS_RECORD_(Class, Parent, {}, &IsA::StaticClass())

// Properties by name, the object's own class's or an ancestor's. A property
// that is not there, or of another kind, is an EPropertyError.
//   ordinal: integer, Boolean, enumeration, set, character and colour values
//   string:  texts
//   object:  an owned object, e.g. the font, read and changed in place
class EPropertyError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};
bool IsPublishedProp(const TObject& object, std::string_view name);
int64_t GetOrdProp(TObject& object, std::string_view name);
void SetOrdProp(TObject& object, std::string_view name, int64_t value);
std::string GetStrProp(TObject& object, std::string_view name);
void SetStrProp(TObject& object, std::string_view name, const std::string& value);
// The object property's object and its class's published table.
void* GetObjectProp(TObject& object, std::string_view name, const TPublishedClass*& objectClass);
template <class G>
G& GetObjectProp(TObject& object, std::string_view name) {
  const TPublishedClass* objectClass = nullptr;
  void* found = GetObjectProp(object, name, objectClass);
  if (objectClass != &Published<G>()) throw EPropertyError(std::string(name) + " is not a " + Published<G>().Name());
  return *static_cast<G*>(found);
}

using TNotifyEvent = std::function<void(TObject* sender)>;

// A method of an object, comparable by object and method like a bound method
// pointer; what a control's WindowProc holds.
template <class... Args>
struct TMethod {
  TObject* Data = nullptr;
  void (TObject::*Code)(Args...) = nullptr;

  template <class T>
  static TMethod Of(T* object, void (T::*method)(Args...)) {
    return {object, static_cast<void (TObject::*)(Args...)>(method)};
  }
  void operator()(Args... args) const { (Data->*Code)(args...); }
  explicit operator bool() const { return Data != nullptr && Code != nullptr; }
  bool operator==(const TMethod& other) const = default;
};

enum class TOperation { opInsert, opRemove };

enum TComponentStateFlag : unsigned {
  csLoading = 1u << 0,
  csReading = 1u << 1,
  csWriting = 1u << 2,
  csDestroying = 1u << 3,
  csDesigning = 1u << 4,  // never set at run time
  csAncestor = 1u << 5,
  csUpdating = 1u << 6,
};
using TComponentState = unsigned;

class TComponent : public TObject {
public:
  // Joins the owner's components; the owner and all it owns are told
  // (Notification opInsert) at once.
  explicit TComponent(TComponent* owner);
  ~TComponent() override;
  LV_CLASS_PUBLISHED(TComponent, TObject)

  TComponent* Owner() const { return owner_; }
  int ComponentCount() const { return static_cast<int>(components_.size()); }
  TComponent* Components(int index) const { return components_.at(static_cast<size_t>(index)); }
  int ComponentIndex() const;
  void InsertComponent(TComponent* component);
  void RemoveComponent(TComponent* component);
  TComponent* FindComponent(const std::string& name) const;
  // Frees every owned component, last first.
  void DestroyComponents();

  const std::string& Name() const { return name_; }
  virtual void SetName(const std::string& name);
  int64_t Tag() const { return tag_; }
  void SetTag(int64_t tag) { tag_ = tag; }
  TComponentState ComponentState() const { return state_; }

  // Loading: BeginLoading marks this component and its owned components as
  // loading (a component made into a loading owner is marked too);
  // EndLoading clears the mark and calls Loaded on each that was loading,
  // the owned ones first.
  void BeginLoading();
  void EndLoading();

  // Asks component to be told (Notification opRemove) when this one goes.
  void FreeNotification(TComponent* component);
  void RemoveFreeNotification(TComponent* component);

protected:
  // An owner told from inside this constructor sees a plain TComponent: none
  // of the derived class and none of its parts. A class whose owners look at
  // what it is passes WhenConstructed: it joins the owner's components at
  // once, and the owner hears of it when the class's constructor ends with
  // Constructed().
  enum class TInsertNotice { AtOnce, WhenConstructed };
  TComponent(TComponent* owner, TInsertNotice notice);
  // Tells the owner of a component made with WhenConstructed that it is
  // there; once, and only while it still belongs to that owner and is not
  // going.
  void Constructed();

  virtual void Notification(TComponent* component, TOperation operation);
  virtual void Loaded();
  // Called by the destructor of the most-derived framework class, before
  // its parts go: marks the component destroying, tells the others and then
  // calls BeforeDestruction, once.
  void Destroying();
  // The component is going and its parts are still whole.
  virtual void BeforeDestruction() {}
  void SetComponentState(TComponentState state) { state_ = state; }

private:
  // Puts component among this one's components, telling nobody.
  void Insert(TComponent* component);

  TComponent* owner_ = nullptr;
  std::vector<TComponent*> components_;
  std::vector<TComponent*> freeNotifies_;
  std::string name_;
  int64_t tag_ = 0;
  TComponentState state_ = 0;
  bool destroyNotified_ = false;
  bool insertNoticePending_ = false;
};

// An error that the framework raises for a misuse; its message is shown by
// the application's exception handler.
class EComponentError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

}  // namespace lv
