// ZEPHAR_DEMO: the program's root: sets up the application, shows the calculator window and runs
// the event loop until the application is destroyed.
#pragma once

#include "toolkit/tk_application.h"

namespace calculator {

class ZEPHAR_DEMO : public toolkit::TK_APPLICATION {
 public:
  // Returns when the event loop has ended.
  void make();
};

}  // namespace calculator
