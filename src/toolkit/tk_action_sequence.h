// TK_ACTION_SEQUENCE: the actions a widget calls on one kind of event. This is the layer's one
// place of dispatch: an action runs under the busy cursor, and an exception escaping it never goes
// on into Qt; it is reported and the remaining actions of that event are skipped.
#pragma once

#include <exception>
#include <functional>
#include <utility>
#include <vector>

#include "toolkit/tk_busy_cursor.h"
#include "toolkit/tk_exception_report.h"

namespace toolkit {

template <class... ARGUMENTS>
class TK_ACTION_SEQUENCE {
 public:
  using ACTION = std::function<void(ARGUMENTS...)>;

  void add(ACTION action) { actions_.push_back(std::move(action)); }

  void call(const ARGUMENTS&... arguments) const {
    // A copy, so that an action may add actions to this sequence.
    const std::vector<ACTION> actions = actions_;
    for (const ACTION& action : actions) {
      std::exception_ptr failure;
      try {
        const TK_BUSY_CURSOR busy;
        action(arguments...);
      } catch (...) {
        failure = std::current_exception();
      }
      if (failure) {
        TK_EXCEPTION_REPORT::report(failure);
        return;
      }
    }
  }

 private:
  std::vector<ACTION> actions_;
};

}  // namespace toolkit
