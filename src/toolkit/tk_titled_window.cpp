/*
 * Hosts one toolkit widget in a margin-free layout and turns the window's close event into calls
 * of the registered actions.
 */
#include "toolkit/tk_titled_window.h"

#include <utility>

#include <QCloseEvent>
#include <QVBoxLayout>

namespace toolkit {

TK_TITLED_WINDOW::TK_TITLED_WINDOW(const std::string& title)
    : TK_WIDGET(static_cast<QWidget&>(*this)), layout_(new QVBoxLayout(this)) {
  setWindowTitle(QString::fromStdString(title));
  layout_->setContentsMargins(0, 0, 0, 0);
}

void TK_TITLED_WINDOW::put(TK_WIDGET& child) {
  QWidget& qt_child = qt_widget_of(child);
  if (content_ == &qt_child) {
    return;
  }
  // The QPointer is null once the old content has been deleted elsewhere. Content that has since
  // moved to another parent is not this window's to destroy.
  if (content_ && content_->parentWidget() == this) {
    dynamic_cast<TK_WIDGET&>(*content_).destroy();
    layout_->removeWidget(content_);
  }
  layout_->addWidget(&qt_child);
  content_ = &qt_child;
}

void TK_TITLED_WINDOW::add_close_request_action(std::function<void()> action) {
  close_request_actions_.add(std::move(action));
}

void TK_TITLED_WINDOW::show() { QWidget::show(); }

void TK_TITLED_WINDOW::closeEvent(QCloseEvent* event) {
  event->ignore();
  close_request_actions_.call();
}

}  // namespace toolkit
