/*
 * Hiding is immediate, deletion deferred, so handlers can destroy their own widget.
 */
#include "toolkit/tk_widget.h"

#include <QWidget>

namespace toolkit {

void TK_WIDGET::destroy() {
  self_.hide();
  self_.deleteLater();
}

bool TK_WIDGET::is_displayed() const { return self_.isVisible(); }

}  // namespace toolkit
