/*
 * Holds the screen in use in an atomic pointer, with a static remembering screen as the fallback;
 * TDBCursorScope swaps in the wait cursor for its lifetime.
 */
#include "DBScreen.h"

#include <atomic>

namespace lv {

namespace {

std::atomic<TCustomDBScreen*> g_screen{nullptr};

TCustomDBScreen& RememberingScreen() {
  // Built on the first call that finds no screen in place; the thread making that call becomes its
  // own thread.
  static TCustomDBScreen screen;
  return screen;
}

}  // namespace

TCustomDBScreen& DBScreen() {
  TCustomDBScreen* screen = g_screen.load();
  return screen != nullptr ? *screen : RememberingScreen();
}

TCustomDBScreen* SetDBScreen(TCustomDBScreen* screen) { return g_screen.exchange(screen); }

TDBCursorScope::TDBCursorScope(bool show) {
  if (!show) return;
  TCustomDBScreen& screen = DBScreen();
  // On another thread screen_ stays null, so the destructor changes nothing.
  if (!screen.OnOwnThread()) return;
  screen_ = &screen;
  previous_ = screen.Cursor();
  screen.SetCursor(TDBScreenCursor::dcrSQLWait);
}

TDBCursorScope::~TDBCursorScope() {
  if (screen_ == nullptr) return;
  screen_->SetCursor(previous_ == TDBScreenCursor::dcrSQLWait ? TDBScreenCursor::dcrDefault : previous_);
}

}  // namespace lv
