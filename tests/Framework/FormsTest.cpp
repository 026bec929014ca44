// Forms, the application and the screen: modal forms, releasing forms,
// exceptions that reach the application, hints and the screen's lists.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ActnList.h"
#include "Dialogs.h"
#include "Forms.h"
#include "FrameworkTestSupport.h"
#include "MainThread.h"
#include "Menus.h"
#include "StdCtrls.h"
#include "Threads.h"

namespace {

using namespace lv;
using framework_test::MessageSpy;
using framework_test::Owned;
using framework_test::Pump;
using framework_test::TFormMain;

// Exception messages the application reports are collected here; tests clear the list before
// provoking an error and compare it afterwards, so entries from earlier tests never count.
std::vector<std::string>& g_errors = framework_test::Errors();

// What ShowMessage's form looked like while it was shown.
struct SeenMessageForm {
  // className is the object's own class name and windowClass the class Windows registered for its
  // window, read back from the handle; the test expects both to read the same.
  std::string className, windowClass, caption, text;
  TFormBorderStyle border = TFormBorderStyle::bsNone;
  // The text's and the OK button's bounds and the form's client rectangle, kept so the test can
  // check the layout after ShowMessage has returned and the form is gone.
  RECT label{}, button{}, client{};
  // Stays false if no showing message form was ever seen, which stops the test at its ASSERT
  // before it reads the other fields.
  bool found = false;
};
// A global because a thread timer's callback gets no context pointer.
SeenMessageForm g_seenMessage;

// Looks at the message form on the screen and clicks its OK button.
void CALLBACK ReadAndCloseMessageForm(HWND, UINT, UINT_PTR timer, DWORD) {
  // Runs on every tick of a thread timer while ShowMessage's modal loop dispatches messages; it
  // does nothing until a message form is actually showing.
  for (int i = 0; i < Screen->FormCount(); ++i) {
    auto* form = dynamic_cast<TMessageForm*>(Screen->Forms(i));
    if (form == nullptr || !form->Showing()) continue;
    // Killed on the first hit, so the form is read and clicked once; the id comes in as an
    // argument because SetTimer with no window makes up its own.
    KillTimer(nullptr, timer);
    SeenMessageForm& seen = g_seenMessage;
    seen.found = true;
    seen.className = form->ClassName();
    wchar_t name[64] = {};
    GetClassNameW(form->Handle(), name, 64);
    // Copies each wide character into a narrow string, which is enough for class names made of
    // plain ASCII letters.
    seen.windowClass = std::string(name, name + wcslen(name));
    seen.caption = form->Caption();
    seen.text = form->Message()->Caption();
    seen.border = form->BorderStyle();
    seen.label = form->Message()->BoundsRect();
    seen.button = form->OkButton()->BoundsRect();
    seen.client = form->ClientRect();
    // Posted rather than sent, so the click is handled by the modal loop after this callback
    // returns, and ShowMessage then returns with the form already read.
    PostMessageW(form->OkButton()->Handle(), BM_CLICK, 0, 0);
    return;
  }
}

TEST(Forms, ShowMessageShowsAMessageFormUntilOkIsClicked) {
  // The title is saved so it can be put back for later tests.
  const std::string title = Application->Title();
  // The message form is expected to take its caption from the application's title.
  Application->SetTitle("转换器");
  std::string text;
  // Sixty repeats give 360 characters, far wider than one line of the form.
  for (int i = 0; i < 60; ++i) text += "words ";  // wraps at the form's text width
  // Cleared so a result left by an earlier run cannot pass this one.
  g_seenMessage = {};
  // The timer must be set before ShowMessage, which blocks until OK is clicked; every 50 ms the
  // modal loop dispatches its tick.
  SetTimer(nullptr, 0, 50, &ReadAndCloseMessageForm);
  ShowMessage(text);
  Application->SetTitle(title);
  const SeenMessageForm& seen = g_seenMessage;
  ASSERT_TRUE(seen.found);
  EXPECT_EQ(seen.className, "TMessageForm");
  EXPECT_EQ(seen.windowClass, "TMessageForm");
  EXPECT_EQ(seen.caption, "转换器");
  EXPECT_EQ(seen.text, text);
  EXPECT_EQ(seen.border, TFormBorderStyle::bsDialog);
  // The text's width is capped, so a long message wraps instead of widening the form.
  EXPECT_LE(seen.label.right - seen.label.left, TMessageForm::kMaxTextWidth);
  EXPECT_GT(seen.label.bottom - seen.label.top, 20);  // more than one line
  EXPECT_GT(seen.button.top, seen.label.bottom);
  EXPECT_LE(seen.button.bottom, seen.client.bottom);
  // Half the client width; the tolerance of 1 covers integer halving, for example 301 / 2 = 150
  // while the button's centre can come out as 151.
  const int middle = (seen.client.right - seen.client.left) / 2;
  EXPECT_NEAR((seen.button.left + seen.button.right) / 2, middle, 1);
}

TEST(Forms, AMessageFormWithAShortTextIsWideEnoughForItsCaption) {
  // Made through MakeForm, so its layout runs as it would for a form the program shows.
  auto form = MakeForm<TMessageForm>(nullptr);
  form->SetCaption("Lumivarta 视频转换器");
  form->SetMessage("好");
  HDC dc = GetDC(nullptr);
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof(metrics);
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0));
  // The title is measured in the system's caption font, the font Windows draws the title bar with.
  HFONT font = CreateFontIndirectW(&metrics.lfCaptionFont);
  HGDIOBJ old = SelectObject(dc, font);
  SIZE caption{};
  GetTextExtentPoint32W(dc, L"Lumivarta 视频转换器", 16, &caption);
  // The old font is put back before the new one is deleted, because GDI does not delete a font
  // that is still selected into a context.
  SelectObject(dc, old);
  DeleteObject(font);
  ReleaseDC(nullptr, dc);
  // The caption and a close button fit beside each other.
  EXPECT_GE(form->ClientWidth(), caption.cx + GetSystemMetrics(SM_CXSIZE));
  // The button stays centred under the text.
  EXPECT_NEAR(form->OkButton()->Left() + form->OkButton()->Width() / 2, form->ClientWidth() / 2, 1);
}

// A component that keeps what it saw of its loading.
class TLoadWitness : public TComponent {
public:
  // Owned by the form that makes it, so the form's loading reaches it as well.
  explicit TLoadWitness(TComponent* owner) : TComponent(owner) {}
  // How many times loading ended for this component; 1 when its owner loaded it, 0 when nothing
  // did.
  int LoadedCalls = 0;

protected:
  // The base runs first so the component's own loading state is finished before the call is
  // counted.
  void Loaded() override {
    TComponent::Loaded();
    ++LoadedCalls;
  }
};

// A form laid out in its constructor as the program's forms are: an aligned
// panel, an auto-sized label, a component of its own.
class TLoadingForm : public TForm {
public:
  // Builds its controls in the constructor, so whether csLoading is already set here depends on
  // how the form is made.
  explicit TLoadingForm(TComponent* owner) : TForm(owner) {
    SetBounds(0, 0, 320, 200);
    // Owned by the form, so it shares the form's loading state and is told Loaded when that ends.
    witness = new TLoadWitness(this);
    panel = new TPanel(this);
    panel->SetParent(this);
    // Aligned to the top, so once layout has run the panel has to span the whole client width.
    panel->SetAlign(TAlign::alTop);
    panel->SetHeight(40);
    label = new TLabel(this);
    label->SetParent(this);
    label->SetCaption("一段较长的说明文字");
    // True only if the form, its own component and a child control were all still loading while
    // the constructor ran.
    loadingWhileMade = (ComponentState() & csLoading) != 0 && (witness->ComponentState() & csLoading) != 0 &&
                       (label->ComponentState() & csLoading) != 0;
  }
  TLoadWitness* witness;
  TPanel* panel;
  TLabel* label;
  // Compared with each case's loads flag: true for MakeForm and CreateForm, false for plain new.
  bool loadingWhileMade = false;
};

TEST(Forms, AFormLoadsWhileItsConstructorsRunAndIsToldLoadedAfter) {
  struct Case {
    const char* how;
    // Each case returns an owning pointer, so the form is freed at the end of its loop pass.
    std::function<std::unique_ptr<TLoadingForm>()> make;
    bool loads;
  };
  const Case cases[] = {
      {"MakeForm", [] { return MakeForm<TLoadingForm>(nullptr); }, true},
      {"CreateForm",
       [] {
         // CreateForm can make the new form the application's main form; the previous one is put
         // back so it never names a form this case frees.
         TCustomForm* main = Application->MainForm();
         std::unique_ptr<TLoadingForm> form(Application->CreateForm<TLoadingForm>());
         Application->SetMainForm(main);
         return form;
       },
       true},
      {"new", [] { return std::make_unique<TLoadingForm>(nullptr); }, false},
  };
  // The same checks run for every way of making a form; only loadingWhileMade and the Loaded count
  // depend on the case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    std::unique_ptr<TLoadingForm> form = c.make();
    EXPECT_EQ(form->loadingWhileMade, c.loads);
    // Loading has ended by the time the form is handed back, whichever way it was made.
    EXPECT_EQ(form->ComponentState() & csLoading, 0u);
    EXPECT_EQ(form->label->ComponentState() & csLoading, 0u);
    // Loaded is called exactly once when the form loaded, and never for a form made with plain
    // new.
    EXPECT_EQ(form->witness->LoadedCalls, c.loads ? 1 : 0);
    // Laid out as its controls were made.
    EXPECT_EQ(form->panel->Width(), form->ClientWidth());
    EXPECT_EQ(form->panel->Top(), 0);
    EXPECT_GT(form->label->Width(), 20);
    EXPECT_GT(form->label->Height(), 5);
  }
}

TEST(Forms, ShowModalReturnsTheButtonsResultAndLeavesTheFormToRead) {
  // The owner is shown first, because a modal form disables the other forms while it runs and
  // enables them again after.
  Owned<TFormMain> owner(new TFormMain(nullptr));
  owner->Show();
  // A raw pointer, freed by hand after ShowModal so the edit can still be read once the dialog has
  // closed.
  auto* dialog = new TForm(nullptr);
  dialog->SetPosition(TPosition::poScreenCenter);
  auto* edit = new TEdit(dialog);
  edit->SetParent(dialog);
  auto* ok = new TButton(dialog);
  ok->SetParent(dialog);
  ok->SetModalResult(mrOk);
  bool ownerDisabled = false;
  TFormMain* ownerForm = owner.get();
  // The click is posted, not sent, so the modal loop handles it after the form is showing and
  // takes the button's mrOk as the result.
  dialog->OnShow = [&](TObject*) {
    edit->SetText("h264");
    PostMessageW(ok->Handle(), BM_CLICK, 0, 0);
  };
  int levelInside = 0;
  // Read while the dialog is active, that is, inside the modal loop: the owner should be disabled
  // and the modal level 1.
  dialog->OnActivate = [&](TObject*) {
    ownerDisabled = !IsWindowEnabled(ownerForm->Handle());
    levelInside = Application->ModalLevel();
  };
  // Each handler should run once per ShowModal call, one as the modal loop starts and one as it
  // ends.
  int begun = 0, ended = 0;
  Application->OnModalBegin = [&](TObject*) { ++begun; };
  Application->OnModalEnd = [&](TObject*) { ++ended; };
  EXPECT_EQ(dialog->ShowModal(), mrOk);
  // Cleared before the checks, because the handlers capture locals that are gone once the test
  // returns.
  Application->OnModalBegin = nullptr;
  Application->OnModalEnd = nullptr;
  EXPECT_EQ(levelInside, 1);
  EXPECT_EQ(Application->ModalLevel(), 0);
  EXPECT_EQ(begun, 1);
  EXPECT_EQ(ended, 1);
  EXPECT_TRUE(ownerDisabled);
  EXPECT_TRUE(IsWindowEnabled(owner->Handle()));
  // ShowModal hides the form and leaves it alive; freeing it is up to the caller.
  EXPECT_FALSE(dialog->Visible());
  EXPECT_EQ(edit->Text(), "h264");
  delete dialog;
  // A form that is already showing cannot be made modal.
  EXPECT_THROW(owner->ShowModal(), EComponentError);  // already visible
}

TEST(Forms, ReleaseFreesTheFormAfterPendingMessagesAndCloseHidesOthers) {
  bool freed = false;
  // The destructor sets the flag, so the test can tell when the form really was freed.
  struct Watched : TForm {
    explicit Watched(bool& freed) : TForm(nullptr), freed_(freed) {}
    ~Watched() override { freed_ = true; }
    bool& freed_;
  };
  auto* form = new Watched(freed);
  form->Show();
  // With no OnClose handler, closing only hides the form.
  form->Close();
  EXPECT_FALSE(form->Visible());
  // caFree turns the next Close into a deferred free, not an immediate one.
  form->OnClose = [](TObject*, TCloseAction& action) { action = TCloseAction::caFree; };
  form->Show();
  form->Close();
  // Still alive right after Close: the free waits for the messages already queued.
  EXPECT_FALSE(freed);
  // Once the queue has been handled, the form's destructor has run.
  Pump();
  EXPECT_TRUE(freed);
}

TEST(Application, AnExceptionInAHandlerIsReportedAndTheProgramGoesOn) {
  Owned<TFormMain> form(new TFormMain(nullptr));
  auto* button = new TButton(form.get());
  button->SetParent(form.get());
  // Thrown from inside the button's window procedure while it handles the click.
  button->OnClick = [](TObject*) { throw std::runtime_error("转换失败"); };
  form->Show();
  g_errors.clear();
  // Sent, so the handler runs and throws before SendMessageW returns; the framework catches the
  // exception and passes its message to the application's reporting.
  SendMessageW(button->Handle(), BM_CLICK, 0, 0);
  ASSERT_EQ(g_errors.size(), 1u);
  EXPECT_EQ(g_errors[0], "转换失败");
  // The form's window survives the failed handler.
  EXPECT_TRUE(IsWindow(form->Handle()));
}

TEST(Application, AnExceptionInTheMessageLoopIsReportedAndAModalDialogStaysUsable) {
  // A shortcut runs its action from the message loop itself, outside any
  // window procedure.
  auto* dialog = new TFormMain(nullptr);
  // The dialog is freed at the end of the test even if a check stops it early.
  Owned<TFormMain> owned(dialog);
  auto* list = new TActionList(dialog);
  auto* action = new TAction(dialog);
  action->SetActionList(list);
  // F5 is the action's shortcut, which the message loop checks before a key message is dispatched.
  action->SetShortCut(VK_F5);
  action->OnExecute = [](TObject*) { throw std::runtime_error("快捷键失败"); };
  int closeQueries = 0;
  // The first close query throws, so the first attempt to end the modal loop is reported and the
  // dialog stays open; the second query lets it close.
  dialog->OnCloseQuery = [&closeQueries](TObject*, bool&) {
    if (++closeQueries == 1) throw std::runtime_error("not yet");
  };
  // Both key presses are queued before ModalResult is set, so the modal loop sees the shortcuts
  // and the failing close while it runs.
  dialog->OnShow = [dialog](TObject*) {
    PostMessageW(dialog->Handle(), WM_KEYDOWN, VK_F5, 0);
    PostMessageW(dialog->Handle(), WM_KEYDOWN, VK_F5, 0);
    dialog->SetModalResult(mrOk);
  };
  g_errors.clear();
  bool timerSet = false;
  // The first close fails; a second try, a moment later, closes the dialog.
  auto* timer = new TTimer(dialog);
  timer->SetInterval(50);
  timer->OnTimer = [&](TObject*) {
    // The guard keeps the timer from setting ModalResult more than once, after the first close
    // query has failed.
    if (closeQueries == 1 && !timerSet) {
      timerSet = true;
      dialog->SetModalResult(mrOk);
    }
  };
  // The second close attempt succeeds and ShowModal returns mrOk.
  EXPECT_EQ(dialog->ShowModal(), mrOk);
  EXPECT_EQ(closeQueries, 2);
  EXPECT_FALSE(IsWindowVisible(dialog->Handle()));
  // The fsModal flag is cleared once the loop has ended.
  EXPECT_EQ(dialog->FormState() & fsModal, 0u);
  // Handles any key messages still queued, so every report has arrived before the comparison.
  Pump();
  std::vector<std::string> expected = {"not yet", "快捷键失败", "快捷键失败"};
  // The reports can arrive in any order, so both lists are sorted before comparing: one from the
  // close query and one from each shortcut.
  std::sort(expected.begin(), expected.end());
  std::sort(g_errors.begin(), g_errors.end());
  EXPECT_EQ(g_errors, expected);
}

TEST(Application, FreesAFormThatAnotherFormOwnsOnce) {
  // The application is made again around the test; the tests after it use
  // the new one.
  TExceptionEvent onException = Application->OnException;
  auto restart = [&onException] {
    // Deleting the application frees the forms it holds; the new object is reached only through
    // the global Application, which the next line uses at once.
    delete Application;
    new TApplication;
    Application->OnException = onException;
  };
  restart();
  // Static because a local class cannot use the enclosing function's automatic variables.
  static int freed = 0;
  struct Counted : TForm {
    explicit Counted(TComponent* owner) : TForm(owner) {}
    ~Counted() override { ++freed; }
  };
  // Owned by nobody, so only the application's teardown can free it.
  auto* outer = new TForm(nullptr);
  // Owned by the outer form, which frees it; the test checks the application does not free it a
  // second time.
  new Counted(outer);
  outer->Show();
  // The restart frees the shown outer form and, through it, the owned one; a count of 1 means it
  // was freed exactly once.
  restart();
  EXPECT_EQ(freed, 1);
}

// Asked for its icons (as the task bar and Alt+Tab ask), a form's window
// answers with its own, else with the application's large and small ones; a
// dialog answers with none.
TEST(Forms, AFormsWindowCarriesItsIconElseTheApplicationsAndADialogNone) {
  // WM_GETICON with ICON_BIG or ICON_SMALL asks a window for the icon it reports to the shell.
  const auto icon = [](HWND window, WPARAM which) {
    return reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, which, 0));
  };
  const auto setIcon = [](HWND window, WPARAM which, HICON value) {
    SendMessageW(window, WM_SETICON, which, reinterpret_cast<LPARAM>(value));
  };
  HWND application = Application->Handle();
  // The application window's icons are saved and put back at the end, so later tests see what they
  // had.
  const HICON savedBig = icon(application, ICON_BIG), savedSmall = icon(application, ICON_SMALL);
  // Three distinct stock icons, so each expected answer can be told apart.
  HICON big = LoadIconW(nullptr, IDI_INFORMATION), small = LoadIconW(nullptr, IDI_WARNING),
        own = LoadIconW(nullptr, IDI_QUESTION);
  setIcon(application, ICON_BIG, big);
  setIcon(application, ICON_SMALL, small);
  // An ordinary border gives the application's two icons; a dialog border gives none; a form's own
  // icon is answered as the big one while the small one stays empty.
  const struct {
    TFormBorderStyle style;
    HICON own, big, small;
  } cases[] = {{TFormBorderStyle::bsSizeable, nullptr, big, small},
               {TFormBorderStyle::bsSingle, nullptr, big, small},
               {TFormBorderStyle::bsDialog, nullptr, nullptr, nullptr},
               {TFormBorderStyle::bsSizeable, own, own, nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.style));
    Owned<TForm> form(new TForm(nullptr));
    form->SetBorderStyle(c.style);
    // The icon is set before the window exists, so it must be applied when the window is made.
    if (c.own != nullptr) form->SetIcon(c.own);
    // Reading Handle creates the window here.
    HWND window = form->Handle();
    EXPECT_EQ(icon(window, ICON_BIG), c.big);
    EXPECT_EQ(icon(window, ICON_SMALL), c.small);
  }
  // An icon given to a form with a window, and taken back.
  Owned<TForm> form(new TForm(nullptr));
  HWND window = form->Handle();
  form->SetIcon(own);
  EXPECT_EQ(icon(window, ICON_BIG), own);
  EXPECT_EQ(icon(window, ICON_SMALL), nullptr);
  // Taking the form's icon away brings back the application's big and small icons.
  form->SetIcon(nullptr);
  EXPECT_EQ(icon(window, ICON_BIG), big);
  EXPECT_EQ(icon(window, ICON_SMALL), small);
  // The saved icons are put back on the application window.
  setIcon(application, ICON_BIG, savedBig);
  setIcon(application, ICON_SMALL, savedSmall);
}

// A hint window of the program's own kind, as the skinning engine installs.
class RecordingHintWindow : public THintWindow {
public:
  explicit RecordingHintWindow(TComponent* owner) : THintWindow(owner) {}
  LV_CLASS(RecordingHintWindow, THintWindow)
  RECT CalcHintRect(int maxWidth, const std::string& text, void* data) override {
    // Counts measurements, so the test can check the hint text is sized exactly once.
    ++measured;
    return THintWindow::CalcHintRect(maxWidth, text, data);
  }
  void ActivateHint(RECT rect, const std::string& text) override {
    // Records the text after OnShowHint has changed it, then shows it as usual.
    shown.push_back(text);
    THintWindow::ActivateHint(rect, text);
  }
  int measured = 0;
  std::vector<std::string> shown;
};

TEST(Hints, ControlHintShowsInTheReplaceableHintWindowAfterThePause) {
  Owned<TFormMain> form(new TFormMain(nullptr));
  form->SetBounds(0, 0, 300, 200);
  auto* button = new TButton(form.get());
  button->SetParent(form.get());
  button->SetBounds(10, 10, 120, 30);
  button->SetHint("开始转换所选任务");
  button->SetShowHint(true);
  form->Show();
  RecordingHintWindow* window = nullptr;
  // The previous maker is kept; putting it back later replaces the recording window.
  THintWindowClass::Maker oldClass = Application->HintWindowClass.Get();
  // The lambda stores each window it makes in the test's pointer, so the test can read the window
  // the application creates.
  Application->HintWindowClass = [&window](TComponent* owner) { return window = new RecordingHintWindow(owner); };
  // Appending "!" shows that the text the handler edits is the text the window gets.
  Application->OnShowHint = [](std::string& text, bool&, THintInfo& info) {
    EXPECT_NE(info.HintControl, nullptr);
    text += "!";
  };
  // A short pause so the hint appears quickly, and a long hide pause so it is still visible when
  // checked.
  Application->SetHintPause(20);
  Application->SetHintHidePause(60000);

  POINT inButton{20, 20};
  PostMessageW(button->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(inButton.x, inButton.y));
  // Up to 50 rounds of 10 ms, about half a second, for the pause to pass and the hint to show.
  for (int i = 0; i < 50 && (window == nullptr || window->shown.empty()); ++i) {
    Application->ProcessMessages();
    Sleep(10);
  }
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(window->shown.size(), 1u);
  EXPECT_EQ(window->shown[0], "开始转换所选任务!");
  EXPECT_EQ(window->measured, 1);
  wchar_t className[64] = {};
  GetClassNameW(window->Handle(), className, 64);
  EXPECT_STREQ(className, L"RecordingHintWindow");
  EXPECT_TRUE(IsWindowVisible(window->Handle()));
  // A click takes the hint away.
  PostMessageW(button->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(inButton.x, inButton.y));
  PostMessageW(button->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(inButton.x, inButton.y));
  Application->ProcessMessages();
  EXPECT_FALSE(IsWindowVisible(window->Handle()));

  // A control that answers CM_HINTSHOW with non-zero shows none.
  std::vector<std::pair<std::string, UINT>> log;
  MessageSpy spy(*button, log);
  // The spy answers CM_HINTSHOW with 77, a non-zero result, which has to cancel the hint.
  spy.Swallow(CM_HINTSHOW);
  POINT screen = button->ClientToScreen(inButton);
  // Asked directly at the button's screen point; the shown count staying at 1 means no hint
  // appeared.
  Application->ActivateHint(screen);
  EXPECT_EQ(window->shown.size(), 1u);
  // Set back to 0 so the spy passes CM_HINTSHOW through again.
  spy.Swallow(0);

  // Another kind of hint window replaces the one made already, and hints
  // switched off keep none.
  HWND recorded = window->Handle();
  // Changing the maker destroys the hint window already made, window and object both.
  Application->HintWindowClass = oldClass;
  EXPECT_EQ(Application->HintWindow(), nullptr);
  EXPECT_FALSE(IsWindow(recorded));
  // The next hint makes a window of the restored kind.
  Application->ActivateHint(screen);
  ASSERT_NE(Application->HintWindow(), nullptr);
  EXPECT_EQ(Application->HintWindow()->ClassName(), "THintWindow");
  // Switching hints off drops the hint window; switching them back on does not make one at once.
  Application->SetShowHint(false);
  EXPECT_EQ(Application->HintWindow(), nullptr);
  Application->SetShowHint(true);
  Application->OnShowHint = nullptr;
}

TEST(Screen, KnowsTheFormsFontsAndMonitorWorkAreas) {
  // Forms left by other tests are counted too, so the check is relative to this number.
  const int before = Screen->CustomFormCount();
  {
    Owned<TFormMain> form(new TFormMain(nullptr));
    EXPECT_EQ(Screen->CustomFormCount(), before + 1);
    // A new form is added at the end of the screen's list and removed when it is freed.
    EXPECT_EQ(Screen->CustomForms(before), form.get());
  }
  EXPECT_EQ(Screen->CustomFormCount(), before);
  std::vector<std::string> fonts = Screen->Fonts();
  ASSERT_FALSE(fonts.empty());
  // The font list comes back sorted.
  EXPECT_TRUE(std::is_sorted(fonts.begin(), fonts.end()));
  std::vector<TMonitorInfo> monitors = Screen->Monitors();
  ASSERT_FALSE(monitors.empty());
  RECT work = Screen->WorkAreaRect();
  bool primaryMatches = false;
  // Only the primary monitor's work area has to equal the screen's work area.
  for (const TMonitorInfo& monitor : monitors)
    if (monitor.Primary) primaryMatches = EqualRect(&monitor.WorkareaRect, &work) != 0;
  EXPECT_TRUE(primaryMatches);
  // The menu and hint fonts are the system's.
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof(metrics);
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0));
  LOGFONTW menu{}, hint{};
  // GetObjectW returns the bytes it wrote, so 0 means the handle is not a valid font.
  ASSERT_NE(GetObjectW(Screen->MenuFont().Handle(), sizeof(menu), &menu), 0);
  ASSERT_NE(GetObjectW(Screen->HintFont().Handle(), sizeof(hint), &hint), 0);
  EXPECT_STREQ(menu.lfFaceName, metrics.lfMenuFont.lfFaceName);
  EXPECT_EQ(menu.lfHeight, metrics.lfMenuFont.lfHeight);
  // The hint font follows the system's status font.
  EXPECT_STREQ(hint.lfFaceName, metrics.lfStatusFont.lfFaceName);
  EXPECT_EQ(hint.lfHeight, metrics.lfStatusFont.lfHeight);
}

// A private message that only the hooks below react to.
constexpr UINT kAppPing = WM_APP + 22;

TEST(Screen, TellsWhenFormsAreMadeAndFreedAndWhenTheActiveFormChanges) {
  std::vector<std::string> events;
  // The handlers capture the local list and are cleared at the end of the test.
  Screen->OnFormCreate = [&events](TCustomForm* form) { events.push_back("create " + form->Name()); };
  Screen->OnFormDestroy = [&events](TCustomForm* form) {
    // Records whether the form's window still exists when the form is reported destroyed.
    events.push_back("destroy " + form->Name() + (form->HandleAllocated() ? " with window" : ""));
  };
  Screen->OnActiveFormChange = [&events](TObject*) {
    TCustomForm* active = Screen->ActiveForm();
    // "?" stands for a change to no active form.
    events.push_back("active " + (active != nullptr ? active->Name() : std::string("?")));
  };
  auto one = std::make_unique<TForm>(nullptr);
  one->SetName("One");
  auto two = std::make_unique<TForm>(nullptr);
  two->SetName("Two");
  one->Show();
  // The first event of Show is the form's creation; activation may follow it.
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.front(), "create One");
  events.clear();
  two->Show();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.front(), "create Two");
  SetActiveWindow(one->Handle());
  EXPECT_EQ(events.back(), "active One");
  SetActiveWindow(two->Handle());
  EXPECT_EQ(events.back(), "active Two");
  events.clear();
  // Activating the form that is already active raises no event.
  SetActiveWindow(two->Handle());  // no change
  EXPECT_TRUE(events.empty());
  // Freeing the form reports it while its window still exists.
  two.reset();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.front(), "destroy Two with window");
  Screen->OnFormCreate = nullptr;
  Screen->OnFormDestroy = nullptr;
  Screen->OnActiveFormChange = nullptr;
}

// Hooks on the application's window.
struct AppHook : TObject {
  // The log is shared by all three hooks, so it shows the order they were asked in.
  AppHook(std::string hookName, std::vector<std::string>& sharedLog, bool handlesPings)
      : name(std::move(hookName)), log(sharedLog), handles(handlesPings) {}
  std::string name;
  std::vector<std::string>& log;
  bool handles;
  // Every message on the application's window passes through each hook, but only pings are logged
  // or answered.
  void Handle(TMessage& message, bool& handled) {
    if (message.Msg != kAppPing) return;
    log.push_back(name);
    // A hook that sets handled stops the chain, so older hooks never see the message.
    handled = handles;
    if (handles) message.Result = 42;
  }
  // A fresh hook made from the same object and method is passed to unhook, so the application has
  // to match hooks by object and method.
  TApplicationHook Hook() { return TApplicationHook::Of(this, &AppHook::Handle); }
};

TEST(Application, HooksOnItsWindowSeeMessagesNewestFirstUntilOneHandlesThem) {
  std::vector<std::string> log;
  AppHook older("older", log, false), handler("handler", log, true), newer("newer", log, false);
  Application->HookMainWindow(older.Hook());
  Application->HookMainWindow(handler.Hook());
  Application->HookMainWindow(newer.Hook());
  // The newest hook sees the ping first, the handler answers 42, and the older one is never asked.
  EXPECT_EQ(SendMessageW(Application->Handle(), kAppPing, 0, 0), 42);
  EXPECT_EQ(log, (std::vector<std::string>{"newer", "handler"}));
  // Taken off out of order: the handler first, then the older one.
  Application->UnhookMainWindow(handler.Hook());
  log.clear();
  // With no hook handling it the ping is answered 0 and both remaining hooks see it.
  EXPECT_EQ(SendMessageW(Application->Handle(), kAppPing, 0, 0), 0);
  EXPECT_EQ(log, (std::vector<std::string>{"newer", "older"}));
  Application->UnhookMainWindow(older.Hook());
  Application->UnhookMainWindow(newer.Hook());
  log.clear();
  // With every hook removed, none of them is asked.
  SendMessageW(Application->Handle(), kAppPing, 0, 0);
  EXPECT_TRUE(log.empty());
}

}  // namespace

namespace {

// A form with AutoScroll shows a bar only where its children reach beyond
// the client area, scrolls them with the bar's requests, and puts them back
// when AutoScroll goes off.
TEST(Forms, AutoScrollScrollsTheChildrenThatReachBeyondTheClientArea) {
  TForm form(nullptr);
  // A 300 by 200 window; its client area is smaller by the frame and caption.
  form.SetBounds(100, 100, 300, 200);
  auto* distant = new TButton(&form);
  distant->SetParent(&form);
  // The button's top at 400 is below the client area, and its right edge at 90 fits across.
  distant->SetBounds(10, 400, 80, 25);
  // AutoScroll is on before the window is shown, so the scroll range is set when it appears.
  form.SetAutoScroll(true);
  form.Show();
  // Lets the layout and the scroll bars settle before reading the style.
  Pump();
  HWND window = form.Handle();
  EXPECT_NE(GetWindowLongW(window, GWL_STYLE) & WS_VSCROLL, 0);
  EXPECT_EQ(GetWindowLongW(window, GWL_STYLE) & WS_HSCROLL, 0) << "the children fit across";
  RECT client{};
  GetClientRect(window, &client);
  // The largest position puts the button's bottom at 400 + 25 = 425 on the client area's bottom; a
  // client height of 161, for example, gives 264.
  const int last = 425 - client.bottom;  // the bottom of the button at the bottom of the client area
  struct Step {
    WPARAM request;
    int position;
  };
  // Line down moves by the form's step; thumb track goes straight to 100; page up from 100 stops
  // at 0; bottom goes to the last position; a line further stays there; top goes back to 0.
  const Step steps[] = {
      {SB_LINEDOWN, TCustomForm::kScrollLineStep},
      {MAKEWPARAM(SB_THUMBTRACK, 100), 100},
      {SB_PAGEUP, 0},
      {SB_BOTTOM, last},
      {SB_LINEDOWN, last},
      {SB_TOP, 0},
  };
  for (const Step& s : steps) {
    // The trace shows which request failed.
    SCOPED_TRACE(LOWORD(s.request));
    SendMessageW(window, WM_VSCROLL, s.request, 0);
    EXPECT_EQ(form.ScrollPosition().y, s.position);
    // The child moves up by exactly the scroll position.
    EXPECT_EQ(distant->Top(), 400 - s.position);
    EXPECT_EQ(GetScrollPos(window, SB_VERT), s.position);
  }
  // Scrolled to the bottom first, so the next move starts from the last position.
  SendMessageW(window, WM_VSCROLL, SB_BOTTOM, 0);
  // A child moved into view takes the bar away, the view back to the top.
  distant->SetBounds(10, 40 - last, 80, 25);
  Pump();
  EXPECT_EQ(GetWindowLongW(window, GWL_STYLE) & WS_VSCROLL, 0);
  EXPECT_EQ(form.ScrollPosition().y, 0);
  EXPECT_EQ(distant->Top(), 40);
  // Put far down again and scrolled to the bottom, so turning AutoScroll off has an offset to
  // undo.
  distant->SetBounds(10, 400, 80, 25);
  SendMessageW(window, WM_VSCROLL, SB_BOTTOM, 0);
  form.SetAutoScroll(false);
  // Turning AutoScroll off puts the child back at its unscrolled top and takes the bar away.
  EXPECT_EQ(distant->Top(), 400);
  EXPECT_EQ(GetWindowLongW(window, GWL_STYLE) & WS_VSCROLL, 0);
}

}  // namespace
