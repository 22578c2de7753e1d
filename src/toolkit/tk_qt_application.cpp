/*
 * Overrides a Qt default that would otherwise end the loop early.
 */
#include "toolkit/tk_qt_application.h"

namespace toolkit {

TK_QT_APPLICATION::TK_QT_APPLICATION(int& argc, char** argv) : QApplication(argc, argv) {
  setQuitOnLastWindowClosed(false);
}

}  // namespace toolkit
