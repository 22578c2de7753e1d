// TK_TITLED_WINDOW: a top-level window with a title bar and one child as its whole content.
// A close request from the title bar only calls the close request actions: the window stays.
#pragma once

#include <functional>
#include <string>

#include <QPointer>
#include <QWidget>

#include "toolkit/tk_action_sequence.h"
#include "toolkit/tk_widget.h"

class QVBoxLayout;

namespace toolkit {

class TK_TITLED_WINDOW : public QWidget, public TK_WIDGET {
 public:
  // A hidden window with `title` in its title bar.
  explicit TK_TITLED_WINDOW(const std::string& title);

  using TK_WIDGET::destroy;

  // `child` becomes the whole content; a previous content is destroyed.
  void put(TK_WIDGET& child);

  // Adds an action called when the title bar asks the window to close.
  void add_close_request_action(std::function<void()> action);

  void show();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  QVBoxLayout* layout_;
  QPointer<QWidget> content_;
  TK_ACTION_SEQUENCE<> close_request_actions_;
};

}  // namespace toolkit
