#include "toolkit/tk_button.h"

#include <utility>

namespace toolkit {

TK_BUTTON::TK_BUTTON(const std::string& label, std::function<void()> select_action)
    : TK_WIDGET(static_cast<QWidget&>(*this)) {
  // "&&" stands for "&" in a Qt button label; a single "&" would mark a shortcut letter.
  setText(QString::fromStdString(label).replace('&', "&&"));
  // Grows to the height of the table rows it covers.
  setSizePolicy(sizePolicy().horizontalPolicy(), QSizePolicy::Preferred);
  select_actions_.add(std::move(select_action));
  connect(this, &QPushButton::clicked, this, [this] { select_actions_.call(); });
}

void TK_BUTTON::add_select_action(std::function<void()> action) { select_actions_.add(std::move(action)); }

std::string TK_BUTTON::text() const { return QAbstractButton::text().replace("&&", "&").toStdString(); }

}  // namespace toolkit
