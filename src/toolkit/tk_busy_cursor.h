// TK_BUSY_CURSOR: the busy cursor over the application's windows for as long as the object lives.
// The change is sent to the window system at once, so the cursor shows even though the work that
// follows keeps the event loop from running.
#pragma once

namespace toolkit {

class TK_BUSY_CURSOR {
 public:
  TK_BUSY_CURSOR();
  TK_BUSY_CURSOR(const TK_BUSY_CURSOR&) = delete;
  TK_BUSY_CURSOR& operator=(const TK_BUSY_CURSOR&) = delete;
  // The cursor from before.
  ~TK_BUSY_CURSOR();
};

}  // namespace toolkit
