/*
 * Tests the registry of skinned forms and the skin-change transition that runs in three calls:
 * PrepareSkinChange, FreezeSkinnedForms, then FinishSkinChange. A FakeForm answers the
 * transition's questions from plain fields and writes each action into a shared log as
 * "name:action", so the tests can compare both which actions happen and their order. The fixture's
 * TearDown empties the registry, resets the host hooks and clears the animation flag, because all
 * three are global and would otherwise carry over into the next test.
 */
#include "SkinForms.h"

#include "SkinManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace lv;

// A form that writes down what the skin change does to it.
struct FakeForm : ISkinnedForm {
  // The name prefixes every log entry. The manager is what ProviderManager reports, so a form
  // built with another manager is left out of a transition run for this one.
  FakeForm(std::string formName, const TsSkinManager* formManager) : name(std::move(formName)), manager(formManager) {}
  std::string name;
  const TsSkinManager* manager;
  // The defaults describe a visible, normal, top-level form that draws its own non-client area and
  // has no border window, border form or cover image.
  bool visible = true, minimized = false, maximized = false, mdiChild = false, parent = false;
  bool drawsNonClient = true, borderWindow = false, borderForm = false, cover = false;
  // 255 is the form's own blend. It appears in the "show cover" and "reappear" entries, so the
  // test can tell which blend reached them.
  std::uint8_t blend = 255;
  // A bit set that is changed only through SetStateBit. The transition test reads sfsSnapshotShown
  // from it.
  unsigned state = 0;
  bool inAnimation = false;
  // While this is null the form records nothing. Tests point it at the fixture's log_ to see the
  // order of calls across several forms.
  std::vector<std::string>* log = nullptr;

  void Note(const std::string& what) const {
    if (log) log->push_back(name + ":" + what);
  }
  bool Destroying() const override { return false; }
  bool Visible() const override { return visible; }
  bool Minimized() const override { return minimized; }
  bool Maximized() const override { return maximized; }
  bool MdiChild() const override { return mdiChild; }
  bool HasParent() const override { return parent; }
  const TsSkinManager* ProviderManager() const override { return manager; }
  bool DrawsNonClient() const override { return drawsNonClient; }
  bool HasBorderWindow() const override { return borderWindow; }
  bool HasBorderForm() const override { return borderForm; }
  std::uint8_t BlendValue() const override { return blend; }
  // Sets or clears only the given bit. For example, state 0 with SetStateBit(4, true) gives 4, and
  // a following SetStateBit(4, false) gives 0 again.
  void SetStateBit(unsigned bit, bool on) override { state = on ? state | bit : state & ~bit; }
  void SetInAnimation(bool on) override { inAnimation = on; }
  bool HasCoverImage() const override { return cover; }
  // Setting cover makes HasCoverImage report true afterwards, as a real form would.
  void MakeCoverImage() override {
    cover = true;
    Note("cover");
  }
  void ShowCoverInBorder(std::uint8_t alpha) override { Note("show cover " + std::to_string(alpha)); }
  void SetRedraw(bool on) override { Note(on ? "redraw on" : "redraw off"); }
  void AnimateReappear(unsigned ms, std::uint8_t b, TacAnimType mode) override {
    Note("reappear " + std::to_string(ms) + " " + std::to_string(b) + (mode == TacAnimType::atFading ? " fade" : " aero"));
  }
  void ReshowMaximized() override { Note("reshow maximized"); }
  void RefreshFormRegion() override { Note("region"); }
  void Redraw(bool frame) override { Note(frame ? "redraw frame" : "redraw"); }
  void UpdateBorder() override { Note("border"); }
  // Only the high 16 bits of WParam are logged. A WParam of 3u << 16 is logged as "message 3".
  void Send(const TSkinMessage& m) override { Note("message " + std::to_string(m.WParam >> 16)); }
};

// Every test leaves the registry and the host as it found them.
class SkinFormsTest : public ::testing::Test {
protected:
  void TearDown() override {
    // Iterates over a copy because UnregisterSkinnedForm changes the registry that SkinnedForms
    // returns.
    for (ISkinnedForm* form : std::vector<ISkinnedForm*>(SkinnedForms())) UnregisterSkinnedForm(form);
    // A default-constructed host clears every hook a test installed, such as ApplicationMinimized,
    // SendToAttachedProviders and CloseAllGlows.
    SkinFormsHost() = {};
    SetSkinAnimationInProgress(false);
  }
  TsSkinManager manager_;
  std::vector<std::string> log_;
};

TEST_F(SkinFormsTest, RegistryAddsAndRemoves) {
  FakeForm a("a", &manager_), b("b", &manager_), c("c", &manager_);
  UnregisterSkinnedForm(&a);  // an empty registry: nothing to touch
  EXPECT_TRUE(SkinnedForms().empty());
  RegisterSkinnedForm(&a);
  UnregisterSkinnedForm(&a);
  EXPECT_TRUE(SkinnedForms().empty());
  for (FakeForm* f : {&a, &b, &c}) RegisterSkinnedForm(f);
  UnregisterSkinnedForm(&b);  // the last one takes its place
  EXPECT_EQ(SkinnedForms(), (std::vector<ISkinnedForm*>{&a, &c}));
  UnregisterSkinnedForm(&b);  // not registered: nothing changes
  EXPECT_EQ(SkinnedForms().size(), 2u);
  RegisterSkinnedForm(&a);  // twice: both entries go
  UnregisterSkinnedForm(&a);
  EXPECT_EQ(SkinnedForms(), (std::vector<ISkinnedForm*>{&c}));
}

// Five forms that differ in one way each: main is plain; bordered has a border window and form, is
// maximized and has blend 200; hidden is invisible; child has a parent; foreign belongs to another
// manager.
TEST_F(SkinFormsTest, SkinChangeTransitionOfTheDefaultManager) {
  ASSERT_TRUE(manager_.IsDefault());
  TsSkinManager other;
  FakeForm main("main", &manager_), bordered("bordered", &manager_), hidden("hidden", &manager_),
      child("child", &manager_), foreign("foreign", &other);
  bordered.borderWindow = bordered.borderForm = true;
  bordered.maximized = true;
  bordered.blend = 200;
  hidden.visible = false;
  child.parent = true;
  for (FakeForm* f : {&main, &bordered, &hidden, &child, &foreign}) {
    f->log = &log_;
    RegisterSkinnedForm(f);
  }

  PrepareSkinChange(manager_);
  EXPECT_TRUE(SkinAnimationInProgress());
  // Only bordered gets a cover image, and no other form writes anything during preparation.
  EXPECT_EQ(log_, (std::vector<std::string>{"bordered:cover"}));
  EXPECT_EQ(bordered.state, unsigned{sfsSnapshotShown});
  // Only main and bordered are taken into the animation. The hidden form, the child and the form
  // of the other manager stay out of it.
  EXPECT_TRUE(main.inAnimation && bordered.inAnimation);
  EXPECT_FALSE(hidden.inAnimation || child.inAnimation || foreign.inAnimation);

  log_.clear();
  FreezeSkinnedForms(manager_);
  // Freezing turns redraw off on both animated forms. Bordered first shows its cover at its own
  // blend of 200.
  EXPECT_EQ(log_, (std::vector<std::string>{"main:redraw off", "bordered:show cover 200", "bordered:redraw off"}));

  log_.clear();
  FinishSkinChange(manager_, true);
  EXPECT_FALSE(SkinAnimationInProgress());
  // Redraw is switched on for every form before any form reappears. Each reappear uses the
  // SkinChanging time of 100 ms and the form's own blend. Only bordered, which is maximized and
  // has a border, also gets "reshow maximized" and "border".
  EXPECT_EQ(log_, (std::vector<std::string>{"main:redraw on", "bordered:redraw on", "main:reappear 100 255 fade",
                                            "main:region", "main:redraw", "bordered:reappear 100 200 fade",
                                            "bordered:reshow maximized", "bordered:region", "bordered:redraw",
                                            "bordered:border"}));
  // Finishing clears the snapshot bit that preparation set.
  EXPECT_EQ(bordered.state, 0u);
  EXPECT_FALSE(main.inAnimation || bordered.inAnimation);

  // Without the skin-change animation: no fade, the rest as before; a form
  // that does not draw its frame is redrawn with it.
  manager_.AnimEffects().SkinChanging.Active = false;
  main.drawsNonClient = false;
  log_.clear();
  FinishSkinChange(manager_, true);
  // Index 2 directly follows the two "redraw on" entries. So, with the animation off, no reappear
  // or region entry comes before main's frame redraw, nor before bordered's reshow at index 3.
  EXPECT_EQ(log_[2], "main:redraw frame");
  EXPECT_EQ(log_[3], "bordered:reshow maximized");
}

// While the application reports itself minimized, the three steps touch no form and still end with
// the flag cleared. A broadcast still reaches every registered form and the attached providers.
TEST_F(SkinFormsTest, MinimisedApplicationSkipsTheStepsButHearsTheBroadcast) {
  FakeForm main("main", &manager_);
  main.log = &log_;
  RegisterSkinnedForm(&main);
  SkinFormsHost().ApplicationMinimized = [] { return true; };
  std::vector<unsigned> providers;
  // The provider hook keeps the high word of WParam, which is the same part the fake form logs.
  SkinFormsHost().SendToAttachedProviders = [&](const TSkinMessage& m) { providers.push_back(unsigned(m.WParam >> 16)); };
  PrepareSkinChange(manager_);
  FreezeSkinnedForms(manager_);
  FinishSkinChange(manager_, true);
  EXPECT_TRUE(log_.empty());
  EXPECT_FALSE(SkinAnimationInProgress());
  // WParam carries 3 in its high word. The test expects to see it once from the form and once from
  // the provider hook.
  BroadcastToSkinnedForms({0xA100, 3u << 16, 0});
  EXPECT_EQ(log_, (std::vector<std::string>{"main:message 3"}));
  EXPECT_EQ(providers, (std::vector<unsigned>{3}));
}

TEST_F(SkinFormsTest, AFailedLoadDoesNotLeaveTheAnimationFlagOn) {
  FakeForm main("main", &manager_);
  main.borderWindow = main.borderForm = true;
  RegisterSkinnedForm(&main);
  manager_.SetExtendedBorders(true);  // the transition starts before the load
  manager_.SetSkinName("no such skin");  // no skin anywhere: the load ends without one
  // The transition begun by SetExtendedBorders must end even though the load that follows finds no
  // skin. Otherwise the flag and the form's inAnimation would stay on.
  EXPECT_FALSE(SkinAnimationInProgress());
  EXPECT_FALSE(main.inAnimation);
}

// Glow windows belong to the skin they were drawn from: every refresh and
// every removal closes them before the windows hear of the change.
TEST_F(SkinFormsTest, GlowsCloseBeforeTheSkinIsRefreshedOrRemoved) {
  // Records each broadcast command as "command N" in the same log as the glows hook, so the two
  // kinds of entry can be ordered.
  struct Notices : ISkinNotices {
    std::vector<std::string>* log;
    void Broadcast(TSkinCommand command, TsSkinManager&) override { log->push_back("command " + std::to_string(command)); }
    void ShowSkinError(const std::string&) override {}
  } notices;
  notices.log = &log_;
  manager_.SetNotices(&notices);
  SkinFormsHost().CloseAllGlows = [this] { log_.push_back("glows"); };
  manager_.RefreshAllSkinnedWindows(false);
  manager_.DeactivateSkin();
  // Detached before notices goes out of scope, so manager_ keeps no pointer to a destroyed object
  // for the rest of the test.
  manager_.SetNotices(nullptr);
  // "glows" must come before each command: once for the refresh and once for the removal of the
  // skin.
  EXPECT_EQ(log_, (std::vector<std::string>{"glows", "command " + std::to_string(SkinCmdRefresh), "glows",
                                            "command " + std::to_string(SkinCmdRemoveSkin)}));
  // With the hook cleared, the following CloseAllSkinGlows call must return without calling
  // anything.
  SkinFormsHost().CloseAllGlows = nullptr;
  CloseAllSkinGlows();  // unset: nothing
}

TEST(SkinEffects, SettingsStartAtTheirDefaults) {
  TsSkinManager manager;
  const TacAnimEffects& e = manager.AnimEffects();
  // Both the effects and the button effects point back to the manager that owns them.
  EXPECT_EQ(e.Manager, &manager);
  EXPECT_EQ(e.Buttons.Manager, &manager);
  EXPECT_EQ(e.SkinChanging.Mode, TacAnimType::atFading);
  EXPECT_EQ(e.SkinChanging.Time, 100);
  EXPECT_EQ(e.FormShow.Mode, TacAnimType::atAero);
  EXPECT_EQ(e.Minimizing.Time, 200);
  EXPECT_TRUE(e.Minimizing.Active);
  EXPECT_FALSE(e.BlendOnMoving.Active);
  EXPECT_EQ(e.BlendOnMoving.BlendValue, 170);
  EXPECT_EQ(e.BlendOnMoving.Time, 1000);
  // By default, button animation reacts to all four mouse events.
  EXPECT_EQ(e.Buttons.Events, unsigned{beMouseEnter | beMouseLeave | beMouseDown | beMouseUp});

  // Glows need layered windows, and not the glow-off case.
  TacSkinEffects effects;
  // SkinSystemCaps is global, so its value is saved here and put back after the three cases.
  const TSkinSystemCaps saved = SkinSystemCaps();
  SkinSystemCaps() = {false, false};
  EXPECT_FALSE(effects.GetAllowGlowing());
  SkinSystemCaps() = {true, false};
  EXPECT_TRUE(effects.GetAllowGlowing());
  SkinSystemCaps() = {true, true};
  EXPECT_FALSE(effects.GetAllowGlowing());
  SkinSystemCaps() = saved;
}

}  // namespace
