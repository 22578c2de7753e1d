// TK_APPLICATION: the application object, one per process. A program's root class derives
// from it, calls `default_create` before making any widget, then `launch`.
#pragma once

#include <array>
#include <memory>
#include <string>

namespace toolkit {

class TK_QT_APPLICATION;

class TK_APPLICATION {
 public:
  TK_APPLICATION();
  TK_APPLICATION(const TK_APPLICATION&) = delete;
  TK_APPLICATION& operator=(const TK_APPLICATION&) = delete;
  // Deletes the windows and other unplaced widgets still left, then the Qt application.
  virtual ~TK_APPLICATION();

  // Sets up the Qt application; must come before any widget.
  void default_create();

  // Runs the event loop on the calling thread until `destroy`, then deletes the windows and
  // other unplaced widgets still left. Returns at once when `destroy` came first. The
  // application may be launched again afterwards.
  void launch();
  // True while `launch` runs its event loop.
  [[nodiscard]] bool is_launched() const { return launched_; }

  // Ends the event loop: `launch` returns once the current event has been handled.
  void destroy();

  // The application of this process, or null.
  [[nodiscard]] static TK_APPLICATION* current() { return current_; }

 private:
  void release_widgets();

  static TK_APPLICATION* current_;

  std::string program_name_;
  int argc_ = 1;
  std::array<char*, 2> argv_{};
  std::unique_ptr<TK_QT_APPLICATION> qt_application_;
  bool launched_ = false;
  bool destroy_requested_ = false;
};

}  // namespace toolkit
