// Published properties by name where a missing one is an answer: on framework
// controls and on a component that publishes a set.
#include "SkinProps.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "Forms.h"
#include "Graphics.h"
#include "StdCtrls.h"

namespace {

using namespace lv;

// A component with a set of four members, as the skinning engine meets on
// third-party controls.
class TSetHolder : public TComponent {
public:
  using TComponent::TComponent;
  LV_CLASS_PUBLISHED(TSetHolder, TComponent)
  unsigned Sides() const { return sides_; }
  // Counts every call, so the tests can tell whether a change reached the setter.
  void SetSides(unsigned value) {
    sides_ = value;
    ++writes;
  }
  int writes = 0;

private:
  // Bit i stands for entry i of kSides: bit 0 is sdLeft and bit 2 is sdRight.
  unsigned sides_ = 0b0101;  // sdLeft, sdRight
};

// Publishes one set property, Sides, whose member names map to bits by their position in kSides.
std::vector<TPublishedProperty> TSetHolder::PublishedProperties() {
  static constexpr const char* kSides[] = {"sdLeft", "sdTop", "sdRight", "sdBottom"};
  return {SetProperty("Sides", &TSetHolder::Sides, &TSetHolder::SetSides, kSides)};
}

TEST(SkinProps, ControlsAnswerForPropertiesTheyHaveAndTheyLack) {
  TForm form(nullptr);
  auto* button = new TButton(&form);
  button->SetParent(&form);
  button->SetAlign(TAlign::alLeft);
  button->SetWidth(77);

  // Ordinal -1 is the answer for a property that is absent or is not ordinal.
  struct Case {
    const char* name;
    bool has;
    int64_t ordinal;   // GetOrdProperty
    bool isObject;     // GetObjectProperty is not nullptr
  };
  // "width" fails while "Width" succeeds, so names are matched case sensitively.
  const Case cases[] = {
      {"Width", true, 77, false},   {"Align", true, int64_t(TAlign::alLeft), false},
      {"Font", true, -1, true},     {"Caption", true, -1, false},
      {"Name", true, -1, false},    {"NoSuchThing", false, -1, false},
      {"width", false, -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(HasProperty(*button, c.name), c.has);
    EXPECT_EQ(GetOrdProperty(*button, c.name), c.ordinal);
    const TPublishedClass* objectClass = nullptr;
    void* object = GetObjectProperty(*button, c.name, &objectClass);
    EXPECT_EQ(object != nullptr, c.isObject);
    EXPECT_EQ(objectClass != nullptr, c.isObject);
    // No case here is a set containing fsBold, so every lookup answers false.
    EXPECT_FALSE(SetPropertyContains(*button, c.name, "fsBold"));
  }
  // Font is returned as the button's own font object.
  EXPECT_EQ(GetObjectProperty(*button, "Font"), &button->Font());

  EXPECT_TRUE(SetOrdProperty(*button, "Width", 55));
  EXPECT_EQ(button->Width(), 55);
  // Visible is an ordinal property, so 0 hides the button.
  EXPECT_TRUE(SetOrdProperty(*button, "Visible", 0));
  EXPECT_FALSE(button->Visible());
  // Absent, misnamed or not ordinal: nothing happens, nothing is thrown, and
  // the caller is told.
  EXPECT_FALSE(SetOrdProperty(*button, "NoSuchThing", 3));
  EXPECT_FALSE(SetOrdProperty(*button, "FontColor", 3));
  EXPECT_FALSE(SetOrdProperty(*button, "Caption", 3));
  // Width is not a set, so changing a set member on it leaves the width at 55.
  ChangeSetProperty(*button, "Width", "sdTop", true);
  EXPECT_EQ(button->Width(), 55);
}

TEST(SkinProps, SetMembersAreTestedAddedAndRemovedByName) {
  TSetHolder holder(nullptr);
  struct Case {
    const char* member;
    bool add;
    unsigned expected;
    bool written;
  };
  // Steps run in order, each on the last one's result. Starting from 0b0101, adding sdTop (bit 1)
  // gives 0b0111. A step that changes nothing, or names an unknown or wrongly cased member, must
  // not call the setter.
  const Case steps[] = {
      {"sdTop", true, 0b0111, true},      {"sdTop", true, 0b0111, false},  // already there: unchanged
      {"sdLeft", false, 0b0110, true},    {"sdLeft", false, 0b0110, false},
      {"sdBottom", true, 0b1110, true},   {"sdMiddle", true, 0b1110, false},  // no such member
      {"sdtop", false, 0b1110, false},
  };
  for (const Case& step : steps) {
    SCOPED_TRACE(step.member);
    const int writes = holder.writes;
    ChangeSetProperty(holder, "Sides", step.member, step.add);
    EXPECT_EQ(holder.Sides(), step.expected);
    // Exactly one setter call for a real change and none otherwise.
    EXPECT_EQ(holder.writes - writes, step.written ? 1 : 0);
  }
  EXPECT_FALSE(SetPropertyContains(holder, "Sides", "sdLeft"));
  EXPECT_TRUE(SetPropertyContains(holder, "Sides", "sdTop"));
  EXPECT_TRUE(SetPropertyContains(holder, "Sides", "sdBottom"));
  EXPECT_FALSE(SetPropertyContains(holder, "Sides", "sdMiddle"));
  EXPECT_FALSE(SetPropertyContains(holder, "Edges", "sdTop"));
  // The set reads back as an ordinal holding its bits.
  EXPECT_EQ(GetOrdProperty(holder, "Sides"), 0b1110);
  ChangeSetProperty(holder, "Edges", "sdTop", true);  // no such property
  EXPECT_EQ(holder.Sides(), 0b1110u);
}

}  // namespace
