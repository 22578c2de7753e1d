#include "toolkit/tk_text_field.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QWheelEvent>

#include "runtime/exceptions.h"
#include "toolkit/tk_accessible_text_field.h"

namespace toolkit {

namespace {

// Room between the frame and the text, as Qt's own line edit leaves it.
constexpr int horizontal_margin = 2;
constexpr int vertical_margin = 1;
// One wheel notch, in Qt's eighths of a degree.
constexpr int wheel_notch = 120;

// The cast matters where char is signed: bytes from 0x80 up would be negative there and pass the
// test.
bool is_ascii(const char* begin, const char* end) {
  return std::all_of(begin, end, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Text for the clipboard. ASCII goes as its bytes, without a 16-bit copy of a long text.
QMimeData* text_data(const std::string& text, std::size_t start, std::size_t end) {
  auto* data = new QMimeData;
  const char* begin = text.data() + start;
  const auto size = static_cast<qsizetype>(end - start);
  if (is_ascii(begin, begin + size)) {
    data->setData("text/plain", QByteArray(begin, size));
  } else {
    // Each byte is one Latin-1 character, so bytes from 0x80 up need a real conversion instead of
    // being passed on as they are.
    data->setText(QString::fromLatin1(begin, size));
  }
  return data;
}

}  // namespace

TK_TEXT_FIELD::TK_TEXT_FIELD() : TK_WIDGET(static_cast<QWidget&>(*this)) {
  setFocusPolicy(Qt::StrongFocus);
  setSizePolicy(QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed, QSizePolicy::LineEdit));
  setCursor(Qt::IBeamCursor);
  setBackgroundRole(QPalette::Base);
  TK_ACCESSIBLE_TEXT_FIELD::install();
}

void TK_TEXT_FIELD::disable_edit() {
  if (read_only_) return;
  read_only_ = true;
  update();
  TK_ACCESSIBLE_TEXT_FIELD::announce_read_only(*this);
}

void TK_TEXT_FIELD::add_key_press_action(std::function<void(const TK_KEY&)> action) {
  key_press_actions_.add(std::move(action));
}

void TK_TEXT_FIELD::set_text(std::string text) {
  const TK_ACCESSIBLE_TEXT_FIELD::TEXT_CHANGE change = TK_ACCESSIBLE_TEXT_FIELD::change_between(text_, text);
  const std::size_t anchor = anchor_;
  const std::size_t caret = caret_;
  text_ = std::move(text);
  caret_ = anchor_ = text_.size();
  selecting_ = false;
  view().show_end();
  update();
  TK_ACCESSIBLE_TEXT_FIELD::announce(*this, change, caret_);
  TK_ACCESSIBLE_TEXT_FIELD::announce_selection(*this, anchor, caret);
}

void TK_TEXT_FIELD::set_focus() {
  if (is_displayed()) {
    setFocus(Qt::OtherFocusReason);
  }
}

bool TK_TEXT_FIELD::has_focus() const { return hasFocus(); }

void TK_TEXT_FIELD::set_caret_position(int64_t position) {
  // Callers count from 1, and the place after the last character is valid too: a text of 5
  // characters accepts 1 to 6, an empty one only 1.
  const auto last = static_cast<int64_t>(text_.size()) + 1;
  if (position < 1 || position > last) {
    runtime::raise("TK_TEXT_FIELD.set_caret_position: position " + std::to_string(position) + " outside 1.." +
                   std::to_string(last));
  }
  move_caret(static_cast<std::size_t>(position - 1), false);
}

void TK_TEXT_FIELD::select_all() {
  // The caret goes to the end, so a long text scrolls there.
  select(0, text_.size());
  offer_selection();
}

std::string TK_TEXT_FIELD::selected_text() const {
  return text_.substr(selection_start(), selection_end() - selection_start());
}

void TK_TEXT_FIELD::copy() const {
  if (has_selection()) {
    QGuiApplication::clipboard()->setMimeData(text_data(text_, selection_start(), selection_end()));
  }
}

// Puts the selection on the separate clipboard that X11 pastes with the middle button; platforms
// without one are skipped. select does not call this, so each user action that finishes a
// selection has to.
void TK_TEXT_FIELD::offer_selection() const {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (has_selection() && clipboard->supportsSelection()) {
    clipboard->setMimeData(text_data(text_, selection_start(), selection_end()), QClipboard::Selection);
  }
}

void TK_TEXT_FIELD::move_caret(std::size_t position, bool extend) {
  // Extending leaves anchor_ where it is and moves only the caret; otherwise both meet at the new
  // position and the selection is gone.
  select(extend ? anchor_ : position, position);
}

void TK_TEXT_FIELD::select(std::size_t anchor, std::size_t caret) {
  const std::size_t anchor_before = anchor_;
  const std::size_t caret_before = caret_;
  anchor_ = anchor;
  caret_ = caret;
  view().show(caret_);
  update();
  TK_ACCESSIBLE_TEXT_FIELD::announce_selection(*this, anchor_before, caret_before);
}

// A word here is a run of digits or a run of anything else. In "12+345", position 4 lies in the
// digits and selects 3 to 6, while position 2 selects just the "+".
void TK_TEXT_FIELD::select_word_at(std::size_t position) {
  if (text_.empty()) return;
  // A click after the last character picks the last word, and the index stays inside the text.
  const std::size_t probe = std::min(position, text_.size() - 1);
  const auto is_digit = [this](std::size_t i) { return std::isdigit(static_cast<unsigned char>(text_[i])) != 0; };
  const bool digits = is_digit(probe);
  std::size_t start = probe;
  while (start > 0 && is_digit(start - 1) == digits) --start;
  std::size_t end = probe + 1;
  while (end < text_.size() && is_digit(end) == digits) ++end;
  select(start, end);
}

void TK_TEXT_FIELD::replace_selection(const std::string& characters) {
  replace(selection_start(), selection_end() - selection_start(), characters);
}

void TK_TEXT_FIELD::replace(std::size_t start, std::size_t count, const std::string& characters) {
  const TK_ACCESSIBLE_TEXT_FIELD::TEXT_CHANGE change =
      TK_ACCESSIBLE_TEXT_FIELD::change_at(text_, start, count, characters);
  text_.replace(start, count, characters);
  const std::size_t caret = start + characters.size();
  TK_ACCESSIBLE_TEXT_FIELD::announce(*this, change, caret);
  move_caret(caret, false);
}

// ---- keys

void TK_TEXT_FIELD::keyPressEvent(QKeyEvent* event) {
  // The field handles the key before the actions are called, so they see the new text and caret.
  handle_key(*event);
  // Also accepted when the field has no use for the key, so it does not travel on to the parent
  // widget.
  event->accept();
  key_press_actions_.call(TK_KEY(key_code_of(*event)));
}

bool TK_TEXT_FIELD::handle_key(const QKeyEvent& event) {
  if (event.matches(QKeySequence::SelectAll)) {
    select_all();
    return true;
  }
  if (event.matches(QKeySequence::Copy)) {
    copy();
    return true;
  }
  const bool extend = event.modifiers().testFlag(Qt::ShiftModifier);
  switch (event.key()) {
    case Qt::Key_Home:
      move_caret(0, extend);
      break;
    case Qt::Key_End:
      move_caret(text_.size(), extend);
      break;
    case Qt::Key_Left:
      // Without Shift, an arrow key first collapses a selection to the end on its side: with 3 to
      // 7 selected, Left goes to 3 and Right to 7. At either end of the text the caret stays.
      move_caret(!extend && has_selection() ? selection_start() : caret_ - (caret_ > 0 ? 1 : 0), extend);
      break;
    case Qt::Key_Right:
      move_caret(!extend && has_selection() ? selection_end() : caret_ + (caret_ < text_.size() ? 1 : 0), extend);
      break;
    default:
      // Keys that change the text are reached only here, so this one test protects a read-only
      // field.
      return !read_only_ && handle_edit_key(event);
  }
  if (extend) offer_selection();
  return true;
}

bool TK_TEXT_FIELD::handle_edit_key(const QKeyEvent& event) {
  const bool backward = event.key() == Qt::Key_Backspace;
  if (backward || event.key() == Qt::Key_Delete) {
    if (!has_selection()) {
      // Nothing lies on that side to delete, but the key still counts as handled.
      if (backward ? caret_ == 0 : caret_ == text_.size()) return true;
      // Selects the one neighbouring character, so that deleting it and deleting a selection share
      // the same path.
      select(backward ? caret_ - 1 : caret_ + 1, caret_);
    }
    replace_selection("");
    return true;
  }
  const QString typed = event.text();
  const bool command = (event.modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) != 0;
  // Keys without text, Control or Meta combinations and control characters such as Tab or Escape
  // insert nothing.
  if (typed.isEmpty() || command || !typed.front().isPrint()) return false;
  replace_selection(typed.toLatin1().toStdString());
  return true;
}

// ---- mouse

void TK_TEXT_FIELD::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QWidget::mousePressEvent(event);
    return;
  }
  const QPoint point = event->position().toPoint();
  // Qt has no triple-click event, so a press soon after a double click and close to it counts as
  // one. A negative time means that no double click is pending.
  const bool triple = double_click_time_ >= 0 &&
                      event->timestamp() - static_cast<quint64>(double_click_time_) <
                          static_cast<quint64>(QApplication::doubleClickInterval()) &&
                      (point - double_click_point_).manhattanLength() < QApplication::startDragDistance();
  // Cleared on every left press, so a fourth quick click is an ordinary one.
  double_click_time_ = -1;
  if (triple) {
    select_all();
    return;
  }
  move_caret(position_at(point), event->modifiers().testFlag(Qt::ShiftModifier));
  // Set only for a plain press, so moving the mouse after a double or triple click leaves the
  // selection alone.
  selecting_ = true;
}

void TK_TEXT_FIELD::mouseMoveEvent(QMouseEvent* event) {
  if (selecting_ && event->buttons().testFlag(Qt::LeftButton)) {
    // Beyond an edge, position_at gives the boundary just outside the view, and move_caret then
    // scrolls to it, about one character for each move event.
    move_caret(position_at(event->position().toPoint()), true);
  }
}

void TK_TEXT_FIELD::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && selecting_) {
    selecting_ = false;
    offer_selection();
  }
}

void TK_TEXT_FIELD::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPoint point = event->position().toPoint();
  select_word_at(position_at(point));
  offer_selection();
  // The release that follows a double click then neither extends nor offers the selection again.
  selecting_ = false;
  double_click_time_ = static_cast<qint64>(event->timestamp());
  double_click_point_ = point;
}

void TK_TEXT_FIELD::wheelEvent(QWheelEvent* event) {
  const QPoint delta = event->angleDelta();
  // Down and right move towards the end.
  const int eighths = delta.y() != 0 ? -delta.y() : -delta.x();
  TK_LINE_VIEW line = view();
  const TK_LINE_VIEW::SPAN span = line.span();
  // One notch scrolls a third of the characters in view, but at least one. With 30 in view the
  // step is 10; a notch of 120 moves 10 * 120 / 120 = 10 characters and a half notch of 60 moves
  // 5.
  const auto step = std::max<std::ptrdiff_t>(1, static_cast<std::ptrdiff_t>(span.last - span.first) / 3);
  // Only the view moves, so the caret may end up out of sight until the next caret move brings it
  // back.
  line.scroll(step * eighths / wheel_notch);
  update();
  event->accept();
}

void TK_TEXT_FIELD::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  QAction* copy_action = menu.addAction("&Copy");
  copy_action->setShortcut(QKeySequence::Copy);
  copy_action->setEnabled(has_selection());
  connect(copy_action, &QAction::triggered, this, [this] { copy(); });
  menu.addSeparator();
  QAction* select_all_action = menu.addAction("Select All");
  select_all_action->setShortcut(QKeySequence::SelectAll);
  select_all_action->setEnabled(!text_.empty());
  connect(select_all_action, &QAction::triggered, this, [this] { select_all(); });
  // Blocks until the menu closes, so the menu can live on the stack and the entries reflect the
  // state at opening.
  menu.exec(event->globalPos());
}

void TK_TEXT_FIELD::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
    // The cached advances belong to the old font; keeping them would put the caret and clicks
    // beside the drawn characters. The size hints depend on the font too, hence updateGeometry.
    advances_known_ = false;
    updateGeometry();
  }
  update();
  QWidget::changeEvent(event);
}

// ---- geometry and paint

QFont TK_TEXT_FIELD::text_font() const {
  // Without kerning and shaping, each character stands at the sum of the advances before it, which
  // is how the view measures.
  QFont text_font = font();
  // Kerning or shaping would make a drawn run wider or narrower than the sum of its characters,
  // and x_of would no longer match the picture.
  text_font.setKerning(false);
  text_font.setStyleStrategy(QFont::StyleStrategy(text_font.styleStrategy() | QFont::PreferNoShaping));
  return text_font;
}

const TK_LINE_VIEW::ADVANCES& TK_TEXT_FIELD::advances() const {
  if (!advances_known_) {
    const QFontMetricsF metrics(text_font());
    // 8-bit codes equal the first 256 Unicode code points, so the index serves directly as the
    // character.
    for (std::size_t c = 0; c < advances_.size(); ++c) {
      advances_[c] = metrics.horizontalAdvance(QChar(static_cast<char16_t>(c)));
    }
    advances_known_ = true;
  }
  return advances_;
}

QStyleOptionFrame TK_TEXT_FIELD::frame_option() const {
  QStyleOptionFrame option;
  option.initFrom(this);
  option.rect = contentsRect();
  option.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this);
  option.midLineWidth = 0;
  option.state |= QStyle::State_Sunken;
  if (read_only_) option.state |= QStyle::State_ReadOnly;
  option.features = QStyleOptionFrame::None;
  return option;
}

// Painting, hit testing and the view's width all start from this rectangle, so a click lands on
// the character drawn there.
QRect TK_TEXT_FIELD::text_rect() const {
  const QStyleOptionFrame option = frame_option();
  return style()
      ->subElementRect(QStyle::SE_LineEditContents, &option, this)
      .adjusted(horizontal_margin, vertical_margin, -horizontal_margin, -vertical_margin);
}

int TK_TEXT_FIELD::line_top(const QRect& area, const QFontMetrics& metrics) {
  return area.top() + (area.height() - metrics.height() + 1) / 2;
}

TK_LINE_VIEW TK_TEXT_FIELD::view() {
  // In a very narrow field the margins can make the width negative; 0 then leaves an empty view.
  return TK_LINE_VIEW(text_, advances(), std::max(0, text_rect().width()), view_anchor_);
}

std::size_t TK_TEXT_FIELD::position_at(const QPoint& point) {
  const TK_LINE_VIEW line = view();
  return line.position_at(point.x() - text_rect().left(), line.span());
}

QSize TK_TEXT_FIELD::sizeHint() const {
  // The style may set the font only when the widget is polished, so this comes before measuring.
  ensurePolished();
  const QFontMetrics metrics(font());
  const QSize text(metrics.horizontalAdvance(QLatin1Char('x')) * 17 + 2 * horizontal_margin,
                   std::max(metrics.height(), 14) + 2 * vertical_margin);
  const QStyleOptionFrame option = frame_option();
  return style()->sizeFromContents(QStyle::CT_LineEdit, &option, text, this);
}

QSize TK_TEXT_FIELD::minimumSizeHint() const {
  ensurePolished();
  const QFontMetrics metrics(font());
  const QSize text(metrics.maxWidth() + 2 * horizontal_margin, metrics.height() + 2 * vertical_margin);
  const QStyleOptionFrame option = frame_option();
  return style()->sizeFromContents(QStyle::CT_LineEdit, &option, text, this);
}

void TK_TEXT_FIELD::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QStyleOptionFrame option = frame_option();
  style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);
  const QRect area = text_rect();
  // The first or last character may be cut by an edge of the view; clipping keeps it off the frame
  // and margin.
  painter.setClipRect(area);
  const TK_LINE_VIEW line = view();
  const TK_LINE_VIEW::SPAN span = line.span();
  painted_ = {span.first, span.last};
  paint_text(painter, area, line, span);
}

void TK_TEXT_FIELD::paint_text(QPainter& painter, const QRect& area, const TK_LINE_VIEW& line,
                               const TK_LINE_VIEW::SPAN& span) {
  const QFont font = text_font();
  painter.setFont(font);
  const QFontMetrics metrics(font);
  const int top = line_top(area, metrics);
  const int baseline = top + metrics.ascent();
  const QPalette::ColorGroup group = !isEnabled() ? QPalette::Disabled
                                     : isActiveWindow() ? QPalette::Active
                                                        : QPalette::Inactive;
  const QPalette& colors = palette();
  const auto x_of = [&](std::size_t position) { return area.left() + line.x_of(position, span); };

  // The part before the selection, the selection, the part after it.
  const std::size_t bounds[4] = {span.first, std::clamp(selection_start(), span.first, span.last),
                                 std::clamp(selection_end(), span.first, span.last), span.last};
  for (int part = 0; part < 3; ++part) {
    const std::size_t start = bounds[part];
    const std::size_t end = bounds[part + 1];
    if (start == end) continue;
    const bool selected = part == 1;
    if (selected) {
      painter.fillRect(QRectF(x_of(start), top, x_of(end) - x_of(start), metrics.height()),
                       colors.brush(group, QPalette::Highlight));
    }
    painter.setPen(colors.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    painter.drawText(QPointF(x_of(start), baseline),
                     QString::fromLatin1(text_.data() + start, static_cast<qsizetype>(end - start)));
  }
  if (!read_only_ && hasFocus() && caret_ >= span.first && caret_ <= span.last) {
    const int caret_width = style()->pixelMetric(QStyle::PM_TextCursorWidth, nullptr, this);
    painter.fillRect(QRectF(x_of(caret_), top, caret_width, metrics.height()), colors.color(group, QPalette::Text));
  }
}

}  // namespace toolkit
