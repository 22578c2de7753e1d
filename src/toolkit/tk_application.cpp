/*
 * Ties the lifetime of the Qt application and the toolkit's parentless widgets to one object per
 * process. Control passes from default_create to launch, which blocks in Qt's loop until destroy
 * asks it to exit. Both launch and the destructor clear leftover widgets through release_widgets.
 */
#include "toolkit/tk_application.h"

#include <cerrno>

#include <QPointer>
#include <QWidget>

#include "runtime/exceptions.h"
#include "toolkit/tk_qt_application.h"
#include "toolkit/tk_widget.h"

namespace toolkit {

TK_APPLICATION* TK_APPLICATION::current_ = nullptr;

TK_APPLICATION::TK_APPLICATION() : program_name_(program_invocation_name) {
  if (current_ != nullptr) {
    runtime::raise("TK_APPLICATION: there is already an application in this process");
  }
  // Qt keeps pointers into argv_, which itself points into program_name_, so neither may change
  // while the Qt application lives.
  argv_ = {program_name_.data(), nullptr};
  current_ = this;
}

TK_APPLICATION::~TK_APPLICATION() {
  if (qt_application_) {
    release_widgets();
  }
  // Widgets need a living QApplication, so it goes after them.
  qt_application_.reset();
  current_ = nullptr;
}

void TK_APPLICATION::default_create() {
  if (QCoreApplication::instance() != nullptr) {
    runtime::raise("TK_APPLICATION: the Qt application exists already");
  }
  qt_application_ = std::make_unique<TK_QT_APPLICATION>(argc_, argv_.data());
}

void TK_APPLICATION::launch() {
  if (!qt_application_) {
    runtime::raise("TK_APPLICATION: launch before default_create");
  }
  if (launched_) {
    runtime::raise("TK_APPLICATION: launch while launched");
  }
  if (!destroy_requested_) {
    // Reset also when an exception leaves the loop.
    struct LAUNCHED {
      bool& flag;
      explicit LAUNCHED(bool& f) : flag(f) { flag = true; }
      ~LAUNCHED() { flag = false; }
    } launched(launched_);
    QApplication::exec();
  }
  destroy_requested_ = false;
  release_widgets();
}

void TK_APPLICATION::destroy() {
  destroy_requested_ = true;
  if (launched_) {
    QCoreApplication::exit(0);
  }
}

void TK_APPLICATION::release_widgets() {
  // Deletions already queued by deleteLater run first, so those widgets are not collected below.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QList<QPointer<QWidget>> unplaced;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->parentWidget() == nullptr && dynamic_cast<TK_WIDGET*>(widget) != nullptr) {
      unplaced.append(widget);
    }
  }
  // Deleting one widget may delete another in the list; its QPointer then turns null, and deleting
  // null does nothing.
  for (const QPointer<QWidget>& widget : unplaced) {
    delete widget.data();
  }
}

}  // namespace toolkit
