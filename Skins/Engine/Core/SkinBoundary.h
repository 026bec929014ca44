// The line between the skin and the window it serves, for one message.
//
// The skin works on a message in front of the window's own procedure (a
// control handler, a form's provider) and hands it on there. What fails on
// the skin's side of the line is the skin's own: it is reported to nobody, and
// the window answers the message unskinned when it has not had it yet. What
// fails on the window's side (the window's procedure, the program's handlers
// it runs, the program's events the skin calls) goes on as it would without
// the skin, unchanged.
//
// Main thread only. Boundaries nest: a message sent from inside another one
// has a boundary of its own, and a hand-on counts for the innermost boundary
// of the same owner only.
#pragma once

#include <exception>

namespace lv {

namespace skin_boundary {

// A failure of the window's side on its way up through the skin.
struct TWindowFailure {
  std::exception_ptr error;
};

// One message behind one owner's boundary.
struct TCall {
  const void* owner = nullptr;
  bool passedOn = false;
  TCall* outer = nullptr;
};

inline TCall* current = nullptr;

// Runs code as the window's side: inside a boundary what it throws is
// wrapped once, to be unwrapped where the boundary ends.
template <class Code>
void RunWindowSide(Code&& code) {
  if (current == nullptr) {
    code();
    return;
  }
  try {
    code();
  } catch (const TWindowFailure&) {
    throw;
  } catch (...) {
    throw TWindowFailure{std::current_exception()};
  }
}

}  // namespace skin_boundary

// Runs skin, the skin's work on one message for owner. When the skin fails,
// the failure stays here and plain (which hands the message on unskinned,
// through PassToWindow) runs, unless the window has had the message already.
// What the window's side throws, in either, goes up as it came.
template <class Skin, class Plain>
void RunBehindSkinBoundary(const void* owner, Skin&& skin, Plain&& plain) {
  using namespace skin_boundary;
  TCall call{owner, false, current};
  current = &call;
  struct TLeave {
    TCall& call;
    ~TLeave() { current = call.outer; }
  } leave{call};
  try {
    skin();
    return;
  } catch (const TWindowFailure& failure) {
    std::rethrow_exception(failure.error);
  } catch (...) {
  }
  if (call.passedOn) return;
  try {
    plain();
  } catch (const TWindowFailure& failure) {
    std::rethrow_exception(failure.error);
  } catch (...) {
  }
}

// Hands the message on to owner's window: from here on the message is the
// window's, and what it throws is the window's own.
template <class Pass>
void PassToWindow(const void* owner, Pass&& pass) {
  using namespace skin_boundary;
  TCall* const call = current;
  if (call == nullptr || call->owner != owner) {
    pass();
    return;
  }
  call->passedOn = true;
  RunWindowSide(pass);
}

// Runs the program's own code from inside the skin (a form's event, a user
// title button's): what it throws is the program's, not the skin's.
template <class Code>
void RunProgramCode(Code&& code) {
  skin_boundary::RunWindowSide(code);
}

}  // namespace lv
