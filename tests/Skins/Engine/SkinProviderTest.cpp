/*
 * Tests the rules TsSkinProvider keeps when attaching to a form. It refuses an owner that is not a
 * form. On a designed form it refuses a second instance. On a running form it makes a second
 * provider Redundant, with no router and no registration. A hook-made provider still waiting to
 * start is freed in favour of an explicit one. When it is freed, under a later subclass or
 * together with its form, it leaves the registry and the form's message path working, and takes
 * its vanish cover window along. It also reports caption height by border style. A final test
 * installs the CBT hook and checks that a new form gets exactly one provider.
 */
#include "SkinProvider.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <memory>

#include "CreationHook.h"
#include "FormTaskbar.h"
#include "FrameworkTestSupport.h"
#include "SkinEngineTestSupport.h"

namespace {

using namespace lv;

// Providers are found among the form's owned components with dynamic_cast.
int ProvidersOf(TCustomForm& form) {
  int count = 0;
  for (int i = 0; i < form.ComponentCount(); ++i)
    if (dynamic_cast<TsSkinProvider*>(form.Components(i)) != nullptr) ++count;
  return count;
}

bool Registered(const TsSkinProvider* provider) {
  const auto& forms = SkinnedForms();
  // Exactly one entry is required, so both absence and a duplicate fail. The pointer is converted
  // to ISkinnedForm, the registry's element type, before comparing.
  return std::count(forms.begin(), forms.end(), static_cast<const ISkinnedForm*>(provider)) == 1;
}

class SkinProviderTest : public ::testing::Test {
protected:
  // The Application must exist before a form is made. Each test starts from a form whose window
  // already exists.
  void SetUp() override {
    engine_test::EnsureApplication();
    form_ = std::make_unique<TForm>(nullptr);
    form_->SetBounds(40, 40, 320, 240);
    form_->HandleNeeded();
  }
  std::unique_ptr<TForm> form_;
};

TEST_F(SkinProviderTest, OnlyFormsCanCarryAProvider) {
  TComponent plain(nullptr);
  try {
    // The constructor throws EAbort. The plain component must then own nothing, so the failed
    // provider is not left in its list.
    new TsSkinProvider(&plain);
    FAIL() << "a provider was made for a component that is not a form";
  } catch (const EAbort& error) {
    EXPECT_STREQ(error.what(), "TsSkinProvider component may be used with forms only!");
  }
  EXPECT_EQ(plain.ComponentCount(), 0);
}

TEST_F(SkinProviderTest, ASecondProviderIsRedundantAndLeavesTheFirstInCharge) {
  // Both providers are owned by the form; the first is freed with the form in TearDown via form_.
  auto* first = new TsSkinProvider(form_.get());
  auto* second = new TsSkinProvider(form_.get());
  EXPECT_FALSE(first->Redundant);
  EXPECT_TRUE(second->Redundant);
  EXPECT_TRUE(first->RouterInstalled());
  EXPECT_FALSE(second->RouterInstalled());
  EXPECT_FALSE(Registered(second));

  delete second;
  EXPECT_TRUE(first->RouterInstalled());
  EXPECT_TRUE(Registered(first));
  EXPECT_EQ(ProvidersOf(*form_), 1);
}

TEST_F(SkinProviderTest, NotifyFormProviderReachesTheFormsProvider) {
  EXPECT_EQ(NotifyFormProvider(*form_), nullptr);
  auto* provider = new TsSkinProvider(form_.get());
  EXPECT_EQ(NotifyFormProvider(*form_), provider);
}

TEST_F(SkinProviderTest, AProviderMadeByTheHookGivesWayToANewOne) {
  // CreateForForm makes the hook's kind of provider, marked InitPending. The watcher records when
  // it is freed, which must happen as soon as a provider is placed on the form.
  TsSkinProvider* hooked = TsSkinProvider::CreateForForm(form_.get());
  EXPECT_TRUE(hooked->InitPending);
  framework_test::FreeWatcher watcher(hooked);

  auto* placed = new TsSkinProvider(form_.get());
  EXPECT_TRUE(watcher.freed);
  EXPECT_FALSE(placed->Redundant);
  EXPECT_TRUE(placed->RouterInstalled());
  EXPECT_TRUE(Registered(placed));
  EXPECT_EQ(ProvidersOf(*form_), 1);
  // Messages still reach the form through the new provider.
  form_->SetCaption("after");
  // "after" has 5 characters, so the form's own text handling still answers through the new
  // provider's router.
  EXPECT_EQ(form_->Perform(WM_GETTEXTLENGTH), 5);
}

TEST_F(SkinProviderTest, AFreedProviderLeavesNoProcedureBehindForALaterSubclass) {
  auto* provider = new TsSkinProvider(form_.get());
  const void* gone = provider;
  std::vector<std::pair<std::string, UINT>> log;
  {
    // Something subclasses the form after the provider, then the provider goes first.
    framework_test::MessageSpy spy(*form_, log);
    delete provider;
    form_->SetCaption("still here");
    EXPECT_EQ(form_->Perform(WM_GETTEXTLENGTH), 10);
  }
  // The form's window procedure must no longer point at the freed provider.
  EXPECT_NE(static_cast<const void*>(form_->WindowProc.Data), gone);
  EXPECT_FALSE(Registered(static_cast<const TsSkinProvider*>(gone)));
  form_->SetCaption("and after");
  EXPECT_EQ(form_->Perform(WM_GETTEXTLENGTH), 9);
}

TEST_F(SkinProviderTest, AFormFreedWithItsProviderLeavesTheRegistryClean) {
  auto* provider = new TsSkinProvider(form_.get());
  const void* gone = provider;
  // Freeing the form frees the provider it owns, which must also leave the registry.
  form_.reset();
  EXPECT_FALSE(Registered(static_cast<const TsSkinProvider*>(gone)));
}

// A form being designed refuses a second provider; the first stays.
TEST_F(SkinProviderTest, ADesignedFormTakesOneProviderOnly) {
  struct TDesignedForm : TForm {
    // Adding csDesigning makes a second provider throw instead of becoming Redundant as on a
    // running form.
    TDesignedForm() : TForm(nullptr) { SetComponentState(ComponentState() | csDesigning); }
  } designed;
  auto* first = new TsSkinProvider(&designed);
  try {
    new TsSkinProvider(&designed);
    FAIL() << "a second provider was made for a designed form";
  } catch (const EAbort& error) {
    EXPECT_STREQ(error.what(), "Only one instance of the TsSkinProvider component is allowed!");
  }
  ASSERT_EQ(ProvidersOf(designed), 1);
  EXPECT_EQ(designed.Components(0), first);
}

// A provider that goes while its form is hiding takes the form's still
// picture off the screen with it.
TEST_F(SkinProviderTest, AProviderFreedWhileItsFormHidesTakesTheFormsPictureAlong) {
  auto* provider = new TsSkinProvider(form_.get());
  form_->Show();
  // The cover is a window showing the form's picture and held by the provider. Deleting the
  // provider must destroy that window.
  provider->VanishCover.reset(CreateImageCover(*provider));
  ASSERT_NE(provider->VanishCover, nullptr);
  HWND cover = provider->VanishCover->Handle();
  ASSERT_TRUE(IsWindowVisible(cover));
  delete provider;
  EXPECT_FALSE(IsWindow(cover));
}

TEST_F(SkinProviderTest, CaptionHeightOfLiveFormsByBorderStyle) {
  const struct {
    TFormBorderStyle style;
    int expected;
  } cases[] = {
      {TFormBorderStyle::bsSizeable, GetSystemMetrics(SM_CYCAPTION)},
      {TFormBorderStyle::bsDialog, GetSystemMetrics(SM_CYCAPTION)},
      {TFormBorderStyle::bsToolWindow, GetSystemMetrics(SM_CYSMCAPTION)},
      {TFormBorderStyle::bsSizeToolWin, GetSystemMetrics(SM_CYSMCAPTION)},
      {TFormBorderStyle::bsNone, 0},
  };
  for (const auto& c : cases) {
    // Each case makes a new form, freeing the previous form and its provider.
    form_ = std::make_unique<TForm>(nullptr);
    form_->SetBorderStyle(c.style);
    form_->SetBounds(40, 40, 320, 240);
    form_->HandleNeeded();
    auto* provider = new TsSkinProvider(form_.get());
    EXPECT_EQ(provider->CaptionHeight(false), c.expected) << static_cast<int>(c.style);
  }
  // A bordered form without the caption style has none until it is iconic.
  form_ = std::make_unique<TForm>(nullptr);
  form_->SetBounds(40, 40, 320, 240);
  form_->HandleNeeded();
  HWND window = form_->Handle();
  auto* provider = new TsSkinProvider(form_.get());
  // WS_CAPTION is WS_BORDER plus WS_DLGFRAME, so clearing WS_DLGFRAME removes the caption but
  // keeps the border. Minimizing then gives the system caption height.
  SetWindowLongW(window, GWL_STYLE, GetWindowLongW(window, GWL_STYLE) & ~WS_DLGFRAME);
  EXPECT_EQ(provider->CaptionHeight(false), 0);
  ShowWindow(window, SW_SHOWMINIMIZED);
  EXPECT_EQ(provider->CaptionHeight(false), GetSystemMetrics(SM_CYCAPTION));
}

}  // namespace

namespace {

using namespace lv;

TEST(ProviderFactory, AFormMadeUnderTheHookGetsOneProviderWaitingForItsFirstMessages) {
  engine_test::EnsureApplication();
  // The factories are put back at 589 so later tests see none installed by this one.
  const TSkinAttachFactories saved = SkinAttachFactories();
  TsSkinManager manager;
  // The manager becomes the default simply by being constructed.
  ASSERT_EQ(TsSkinManager::Default(), &manager);
  engine_test::PrepareManager(manager);
  RegisterFormProviderFactory();
  ASSERT_TRUE(CBTHookInstalled());

  auto form = std::make_unique<TForm>(nullptr);
  form->SetBounds(50, 50, 300, 200);
  // Creating the window under the hook attaches the provider, before any test code touches the
  // form.
  form->HandleNeeded();
  TsSkinProvider* provider = nullptr;
  for (int i = 0; i < form->ComponentCount(); ++i)
    if (auto* p = dynamic_cast<TsSkinProvider*>(form->Components(i))) provider = p;
  ASSERT_NE(provider, nullptr);
  EXPECT_EQ(ProvidersOf(*form), 1);
  EXPECT_TRUE(provider->InitPending);
  EXPECT_FALSE(provider->UseGlobalColor());
  EXPECT_TRUE(provider->RouterInstalled());
  EXPECT_EQ(provider->HostForm, form.get());

  // The form goes first, then the hook, so no window is made or freed while the hook and factories
  // are half removed.
  form.reset();
  RemoveCBTHook(manager);
  SkinAttachFactories() = saved;
}

}  // namespace
