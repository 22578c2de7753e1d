// Qt helpers of the widget tests: deleting what was destroyed, showing a window for key presses.
#pragma once

#include <concepts>

#include <QCoreApplication>
#include <QTest>
#include <QWidget>

namespace test_support {

// Deletes the widgets destroyed so far.
inline void flush_deletions() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// Shows `window` with its own `show`, as a program shows it, and waits until it is on screen and
// active: key presses reach a widget only in the active window.
template <std::derived_from<QWidget> WINDOW>
[[nodiscard]] bool show_active(WINDOW& window) {
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) {
    return false;
  }
  window.activateWindow();
  return QTest::qWaitForWindowActive(&window);
}

}  // namespace test_support
