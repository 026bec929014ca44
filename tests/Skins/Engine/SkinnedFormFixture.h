// A skinned form for the tests of the form routers: the program's skin
// manager with the internal skin as the default manager, a framework form
// with a label, and the form's provider. Its messages go through the state
// and command routers the way the provider's router hands them on: skin
// commands first, then the unskinned state, then window states and
// notifications, the rest to the form itself.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <memory>

#include "Forms.h"
#include "RouterCommands.h"
#include "RouterState.h"
#include "SkinCommonData.h"
#include "SkinManager.h"
#include "SkinEngineTestSupport.h"
#include "SkinProvider.h"
#include "SkinWindows.h"
#include "StdCtrls.h"
#include "WindowHooks.h"

namespace skinned_form_test {

using Environment = engine_test::Environment;

// Hands the form's messages to the routers under test: a hook on top of the
// form's hooks, so it sees them before the provider's router does.
class StateRouter : public lv::TWindowHook {
public:
  explicit StateRouter(lv::TsSkinProvider& provider) : provider_(provider) { Attach(provider.HostForm); }
  int MenuChanges = 0;

protected:
  void HookProc(lv::TMessage& m) override {
    if (m.Msg == lv::CM_MENUCHANGED) ++MenuChanges;
    if (m.Msg == lv::SkinMessage()) {
      if (!lv::RouteSkinCommand(provider_, m)) provider_.CallSavedWindowProc(m);
      return;
    }
    if (!lv::FormSkinnedNow(provider_)) {
      lv::RouteUnskinnedMessage(provider_, m);
      return;
    }
    if (lv::RouteStateMessage(provider_, m) || lv::RouteNotification(provider_, m)) return;
    provider_.CallSavedWindowProc(m);
  }

private:
  lv::TsSkinProvider& provider_;
};

class SkinnedFormTest : public ::testing::Test {
protected:
  void SetUp() override {
    lv::PrepareProgramSkinManager(manager_);
    manager_.SetIsDefault(true);
    manager_.SetSkinName(lv::kInternalSkinName);
    ASSERT_TRUE(manager_.Active());
    ASSERT_TRUE(manager_.LoadedSkin().SkinActive);
    form_ = std::make_unique<lv::TForm>(nullptr);
    form_->SetCaption("Skinned");
    form_->SetBounds(200, 150, 420, 300);
    label_ = new lv::TLabel(form_.get());
    label_->SetParent(form_.get());
    label_->SetCaption("label");
    label_->SetTransparent(false);
    form_->HandleNeeded();
    provider_ = new lv::TsSkinProvider(form_.get());
    router_ = std::make_unique<StateRouter>(*provider_);
    ASSERT_TRUE(lv::FormSkinnedNow(*provider_));
  }
  void TearDown() override {
    router_.reset();
    form_.reset();
    manager_.SetIsDefault(false);
  }
  HWND Window() const { return form_->Handle(); }
  RECT WindowRect() const {
    RECT r{};
    GetWindowRect(Window(), &r);
    return r;
  }

  lv::TWindowSkinNotices notices_;
  lv::TsSkinManager manager_{&notices_};
  std::unique_ptr<lv::TForm> form_;
  lv::TLabel* label_ = nullptr;
  lv::TsSkinProvider* provider_ = nullptr;  // owned by the form
  std::unique_ptr<StateRouter> router_;
};

}  // namespace skinned_form_test
