// TK_QT_APPLICATION: the Qt application object of the layer. It does not end its event loop
// when its last window closes: only TK_APPLICATION::destroy ends it.
#pragma once

#include <QApplication>

namespace toolkit {

class TK_QT_APPLICATION : public QApplication {
 public:
  // `argc` and `argv` must outlive the application, as Qt keeps them.
  TK_QT_APPLICATION(int& argc, char** argv);
};

}  // namespace toolkit
