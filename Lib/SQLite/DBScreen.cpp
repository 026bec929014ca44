#include "DBScreen.h"

namespace lv {

namespace {

TCustomDBScreen* g_screen = nullptr;

TCustomDBScreen& RememberingScreen() {
  static TCustomDBScreen screen;
  return screen;
}

}  // namespace

TCustomDBScreen& DBScreen() { return g_screen != nullptr ? *g_screen : RememberingScreen(); }

TCustomDBScreen* SetDBScreen(TCustomDBScreen* screen) {
  TCustomDBScreen* previous = g_screen;
  g_screen = screen;
  return previous;
}

TDBCursorScope::TDBCursorScope(bool show) : show_(show) {
  if (!show_) return;
  previous_ = DBScreen().Cursor();
  DBScreen().SetCursor(TDBScreenCursor::dcrSQLWait);
}

TDBCursorScope::~TDBCursorScope() {
  if (!show_) return;
  DBScreen().SetCursor(previous_ == TDBScreenCursor::dcrSQLWait ? TDBScreenCursor::dcrDefault : previous_);
}

}  // namespace lv
