// The hourglass while work runs, as a counted scope. Scopes nest: the
// cursor goes back to normal only when the last open scope ends, so one
// part of the program finishing never clears the hourglass of another
// that is still working, and an exception leaving a scope puts it back.
// Every hourglass of the program goes through here.
#pragma once

class WaitCursor {
 public:
  WaitCursor();
  ~WaitCursor();
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

  // How many scopes are open now (0: the normal cursor).
  static int OpenScopes();
};
