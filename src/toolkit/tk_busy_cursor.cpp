#include "toolkit/tk_busy_cursor.h"

#include <QCursor>
#include <QGuiApplication>
#include <xcb/xcb.h>

namespace toolkit {

namespace {

// Sends what Qt has queued for the window system (here the cursor change) at once, rather than
// when the event loop next runs.
void flush_window_system() {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
  if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) {
    if (xcb_connection_t* connection = x11->connection()) xcb_flush(connection);
  }
}

}  // namespace

TK_BUSY_CURSOR::TK_BUSY_CURSOR() {
  QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  flush_window_system();
}

TK_BUSY_CURSOR::~TK_BUSY_CURSOR() {
  QGuiApplication::restoreOverrideCursor();
  flush_window_system();
}

}  // namespace toolkit
