// The root of the framework's objects and components.
//
// TObject carries the class name that the rest of the program matches as
// text (window class names of forms, the skinning engine's class lists).
// TComponent adds ownership: an owner frees the components it owns, tells
// them about insertions and removals and carries the component state.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace lv {

class TObject {
public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;

  // The class's own name, e.g. "TButton"; every class of the framework and
  // every form class of the program overrides it.
  virtual std::string ClassName() const { return "TObject"; }
};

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
  explicit TComponent(TComponent* owner);
  ~TComponent() override;
  std::string ClassName() const override { return "TComponent"; }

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
  long long Tag() const { return tag_; }
  void SetTag(long long tag) { tag_ = tag; }
  TComponentState ComponentState() const { return state_; }

  // Loading: BeginLoading marks this component and its owned components as
  // loading; EndLoading clears the mark and calls Loaded on each.
  void BeginLoading();
  void EndLoading();

  // Asks component to be told (Notification opRemove) when this one goes.
  void FreeNotification(TComponent* component);
  void RemoveFreeNotification(TComponent* component);

protected:
  virtual void Notification(TComponent* component, TOperation operation);
  virtual void Loaded();
  // Called by the destructor of the most-derived framework class, before
  // its parts go: marks the component destroying and tells the others.
  void Destroying();
  void SetComponentState(TComponentState state) { state_ = state; }

private:
  TComponent* owner_ = nullptr;
  std::vector<TComponent*> components_;
  std::vector<TComponent*> freeNotifies_;
  std::string name_;
  long long tag_ = 0;
  TComponentState state_ = 0;
  bool destroyNotified_ = false;
};

// An error that the framework raises for a misuse; its message is shown by
// the application's exception handler.
class EComponentError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

}  // namespace lv
