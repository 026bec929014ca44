// The data-access screen: the cursor the data-set layer shows while it works
// (a data set reading its rows on Open), in the layer's own terms. The layer
// knows no windows: the program's window side puts a screen of its own in
// place (SetDBScreen), which shows these cursors as the mouse pointer. Until
// then the cursor is only remembered.
//
//   TDBCursorScope wait(dataset.SQLCursor());   // the wait cursor until the scope ends
//
// A screen belongs to the thread that made it (the program's: its main
// thread): a data set that reads its rows on another thread, a worker's,
// leaves the cursor alone.
#pragma once

#include <thread>

namespace lv {

enum class TDBScreenCursor { dcrDefault, dcrHourGlass, dcrSQLWait, dcrOther };

class TCustomDBScreen {
public:
  virtual ~TCustomDBScreen() = default;
  virtual TDBScreenCursor Cursor() const { return cursor_; }
  virtual void SetCursor(TDBScreenCursor cursor) { cursor_ = cursor; }
  // Whether the calling thread is the screen's own.
  bool OnOwnThread() const { return std::this_thread::get_id() == owner_; }

private:
  TDBScreenCursor cursor_ = TDBScreenCursor::dcrDefault;
  const std::thread::id owner_ = std::this_thread::get_id();
};

// The screen in use: the one put in place, else one that only remembers.
TCustomDBScreen& DBScreen();
// Puts screen in place (nullptr: the remembering one again); returns the one
// it replaced (nullptr for the remembering one).
TCustomDBScreen* SetDBScreen(TCustomDBScreen* screen);

// Shows the data-access wait cursor for its life when show is true and the
// screen is this thread's own; at its end the cursor before it comes back,
// or the default one when that was the wait cursor itself (an outer wait
// that is over by then).
class TDBCursorScope {
public:
  explicit TDBCursorScope(bool show);
  ~TDBCursorScope();
  TDBCursorScope(const TDBCursorScope&) = delete;
  TDBCursorScope& operator=(const TDBCursorScope&) = delete;

private:
  TCustomDBScreen* screen_ = nullptr;
  TDBScreenCursor previous_ = TDBScreenCursor::dcrDefault;
};

}  // namespace lv
