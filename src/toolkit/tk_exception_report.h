// TK_EXCEPTION_REPORT: the modal dialog that reports an exception escaping an action and asks
// whether to go on ("Continue") or to end the application ("Quit").
#pragma once

#include <exception>
#include <string>

#include <QDialog>

namespace toolkit {

class TK_EXCEPTION_REPORT : public QDialog {
 public:
  // Shows the report of `failure` and waits for the answer; Quit destroys the current
  // application.
  static void report(const std::exception_ptr& failure);

 private:
  enum ANSWER { CONTINUE = 1, QUIT = 2 };

  explicit TK_EXCEPTION_REPORT(const std::string& description);
};

}  // namespace toolkit
