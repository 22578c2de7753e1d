#include "toolkit/tk_accessible_text_field.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>

#include <QFontMetrics>

#include "toolkit/tk_line_view.h"
#include "toolkit/tk_text_field.h"

namespace toolkit {

namespace {

constexpr std::size_t largest_offset = std::numeric_limits<int>::max();

int offset_of(std::size_t position) { return static_cast<int>(std::min(position, largest_offset)); }

QString latin1(const std::string& text, std::size_t first, std::size_t last) {
  return QString::fromLatin1(text.data() + first, static_cast<qsizetype>(last - first));
}

// The stretch as an event carries it.
QString announced(const std::string& text, std::size_t first, std::size_t last) {
  return latin1(text, first, std::min(last, first + TK_ACCESSIBLE_TEXT_FIELD::longest_announced_text));
}

// Texts may be 10^8 characters long: they are compared in blocks before character by character.
constexpr std::size_t block = 4096;

std::size_t common_start(const std::string& a, const std::string& b) {
  const std::size_t limit = std::min(a.size(), b.size());
  std::size_t n = 0;
  while (n + block <= limit && std::memcmp(a.data() + n, b.data() + n, block) == 0) n += block;
  while (n < limit && a[n] == b[n]) ++n;
  return n;
}

// The length of the common end, at most `limit`.
std::size_t common_end(const std::string& a, const std::string& b, std::size_t limit) {
  std::size_t n = 0;
  while (n + block <= limit &&
         std::memcmp(a.data() + a.size() - n - block, b.data() + b.size() - n - block, block) == 0) {
    n += block;
  }
  while (n < limit && a[a.size() - n - 1] == b[b.size() - n - 1]) ++n;
  return n;
}

// The selected stretch, or none when anchor and caret are one.
std::optional<std::pair<std::size_t, std::size_t>> selected(std::size_t anchor, std::size_t caret) {
  if (anchor == caret) return std::nullopt;
  return std::pair{std::min(anchor, caret), std::max(anchor, caret)};
}

// Words as Qt's rules have them: runs of letters and digits. A query searches from its offset for
// the edges of words, where one starts or ends; the start and the end of the text end a search.
// Its cost is the length of the stretch it answers.
class WORDS {
 public:
  explicit WORDS(const std::string& text) : text_(text) {}

  // Requires `position` <= size.
  [[nodiscard]] std::size_t edge_at_or_before(std::size_t position) const {
    while (position > 0 && !is_edge(position)) --position;
    return position;
  }
  // Requires `position` < size.
  [[nodiscard]] std::size_t edge_after(std::size_t position) const {
    do ++position;
    while (position < text_.size() && !is_edge(position));
    return position;
  }

 private:
  [[nodiscard]] bool in_word(std::size_t i) const { return QChar::fromLatin1(text_[i]).isLetterOrNumber(); }
  [[nodiscard]] bool is_edge(std::size_t position) const {
    const bool word_before = position > 0 && in_word(position - 1);
    const bool word_after = position < text_.size() && in_word(position);
    return word_before != word_after;
  }

  const std::string& text_;
};

enum class SIDE { BEFORE, AT, AFTER };

struct RANGE {
  std::size_t start;
  std::size_t end;
};

// The characters, the word or the line before, at or after `offset` (-1 stands for the end), as
// Qt's own rules answer. Sentences and paragraphs are the one line.
std::optional<RANGE> range_by_boundary(const std::string& text, SIDE side, int offset,
                                       QAccessible::TextBoundaryType boundary) {
  const std::size_t size = text.size();
  if (size == 0 || offset < -1 || (offset >= 0 && static_cast<std::size_t>(offset) > size)) return std::nullopt;
  const std::size_t at = offset == -1 ? size : static_cast<std::size_t>(offset);
  switch (boundary) {
    case QAccessible::CharBoundary:
      if (side == SIDE::BEFORE) return at >= 1 ? std::optional<RANGE>({at - 1, at}) : std::nullopt;
      if (side == SIDE::AT) return at < size ? std::optional<RANGE>({at, at + 1}) : std::nullopt;
      return at + 1 < size ? std::optional<RANGE>({at + 1, at + 2}) : std::nullopt;
    case QAccessible::WordBoundary: {
      const WORDS words(text);
      if (side == SIDE::BEFORE) {
        const std::size_t end = words.edge_at_or_before(at);
        if (end == 0) return std::nullopt;
        return RANGE{words.edge_at_or_before(end - 1), end};
      }
      if (side == SIDE::AT) {
        const std::size_t start = words.edge_at_or_before(std::min(at, size - 1));
        return RANGE{start, words.edge_after(start)};
      }
      if (at == size) return std::nullopt;
      const std::size_t start = words.edge_after(at);
      if (start == size) return std::nullopt;
      return RANGE{start, words.edge_after(start)};
    }
    default:
      return side == SIDE::AT ? std::optional<RANGE>({0, size}) : std::nullopt;
  }
}

QString text_by_boundary(const std::string& text, SIDE side, int offset, QAccessible::TextBoundaryType boundary,
                         int* startOffset, int* endOffset) {
  const std::optional<RANGE> range = range_by_boundary(text, side, offset, boundary);
  *startOffset = range ? offset_of(range->start) : -1;
  *endOffset = range ? offset_of(range->end) : -1;
  return range ? latin1(text, range->start, range->end) : QString();
}

QAccessibleInterface* interface_of_text_field(const QString&, QObject* object) {
  auto* field = dynamic_cast<TK_TEXT_FIELD*>(object);
  return field != nullptr ? new TK_ACCESSIBLE_TEXT_FIELD(*field) : nullptr;
}

}  // namespace

TK_ACCESSIBLE_TEXT_FIELD::TK_ACCESSIBLE_TEXT_FIELD(TK_TEXT_FIELD& field)
    : QAccessibleWidget(&field, QAccessible::EditableText) {}

void TK_ACCESSIBLE_TEXT_FIELD::install() {
  static const bool installed = (QAccessible::installFactory(&interface_of_text_field), true);
  (void)installed;
}

// ---- events

TK_ACCESSIBLE_TEXT_FIELD::TEXT_CHANGE TK_ACCESSIBLE_TEXT_FIELD::change_between(const std::string& before,
                                                                               const std::string& after) {
  if (!QAccessible::isActive()) return {};
  const std::size_t start = common_start(before, after);
  const std::size_t end = common_end(before, after, std::min(before.size(), after.size()) - start);
  return {true, offset_of(start), announced(before, start, before.size() - end),
          announced(after, start, after.size() - end)};
}

TK_ACCESSIBLE_TEXT_FIELD::TEXT_CHANGE TK_ACCESSIBLE_TEXT_FIELD::change_at(const std::string& text, std::size_t position,
                                                                          std::size_t count,
                                                                          const std::string& inserted) {
  if (!QAccessible::isActive()) return {};
  return {true, offset_of(position), announced(text, position, position + count),
          announced(inserted, 0, inserted.size())};
}

void TK_ACCESSIBLE_TEXT_FIELD::announce(TK_TEXT_FIELD& field, const TEXT_CHANGE& change, std::size_t caret) {
  if (!change.active) return;
  QAccessibleTextUpdateEvent event(&field, change.position, change.removed, change.inserted);
  event.setCursorPosition(offset_of(caret));
  QAccessible::updateAccessibility(&event);
}

void TK_ACCESSIBLE_TEXT_FIELD::announce_selection(TK_TEXT_FIELD& field, std::size_t anchor, std::size_t caret) {
  if (!QAccessible::isActive()) return;
  if (field.caret_ != caret) {
    QAccessibleTextCursorEvent event(&field, offset_of(field.caret_));
    QAccessible::updateAccessibility(&event);
  }
  const auto now = selected(field.anchor_, field.caret_);
  if (now != selected(anchor, caret)) {
    QAccessibleTextSelectionEvent event(&field, now ? offset_of(now->first) : -1, now ? offset_of(now->second) : -1);
    QAccessible::updateAccessibility(&event);
  }
}

void TK_ACCESSIBLE_TEXT_FIELD::announce_read_only(TK_TEXT_FIELD& field) {
  if (!QAccessible::isActive()) return;
  QAccessible::State changed;
  changed.readOnly = true;
  QAccessibleStateChangeEvent event(&field, changed);
  QAccessible::updateAccessibility(&event);
}

// ---- the object

TK_TEXT_FIELD& TK_ACCESSIBLE_TEXT_FIELD::field() const { return *static_cast<TK_TEXT_FIELD*>(widget()); }

std::size_t TK_ACCESSIBLE_TEXT_FIELD::clamped(int offset) const {
  return std::min(static_cast<std::size_t>(std::max(offset, 0)), field().text_.size());
}

QAccessible::State TK_ACCESSIBLE_TEXT_FIELD::state() const {
  QAccessible::State state = QAccessibleWidget::state();
  state.editable = true;
  state.readOnly = field().is_read_only();
  state.selectableText = true;
  return state;
}

QString TK_ACCESSIBLE_TEXT_FIELD::text(QAccessible::Text t) const {
  if (t == QAccessible::Value) return QString::fromLatin1(field().text_);
  return QAccessibleWidget::text(t);
}

void TK_ACCESSIBLE_TEXT_FIELD::setText(QAccessible::Text t, const QString& text) {
  if (t == QAccessible::Value) {
    edit(0, -1, text);
  } else {
    QAccessibleWidget::setText(t, text);
  }
}

void* TK_ACCESSIBLE_TEXT_FIELD::interface_cast(QAccessible::InterfaceType t) {
  if (t == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
  if (t == QAccessible::EditableTextInterface) return static_cast<QAccessibleEditableTextInterface*>(this);
  return QAccessibleWidget::interface_cast(t);
}

// ---- caret and selection

void TK_ACCESSIBLE_TEXT_FIELD::selection(int selectionIndex, int* startOffset, int* endOffset) const {
  *startOffset = *endOffset = 0;
  const auto now = selected(field().anchor_, field().caret_);
  if (selectionIndex != 0 || !now) return;
  *startOffset = offset_of(now->first);
  *endOffset = offset_of(now->second);
}

int TK_ACCESSIBLE_TEXT_FIELD::selectionCount() const { return field().has_selection() ? 1 : 0; }

void TK_ACCESSIBLE_TEXT_FIELD::addSelection(int startOffset, int endOffset) { setSelection(0, startOffset, endOffset); }

void TK_ACCESSIBLE_TEXT_FIELD::removeSelection(int selectionIndex) {
  if (selectionIndex == 0) field().move_caret(field().caret_, false);
}

void TK_ACCESSIBLE_TEXT_FIELD::setSelection(int selectionIndex, int startOffset, int endOffset) {
  if (selectionIndex == 0) field().select(clamped(startOffset), clamped(endOffset));
}

int TK_ACCESSIBLE_TEXT_FIELD::cursorPosition() const {
  return offset_of(std::min(field().caret_, field().text_.size()));
}

void TK_ACCESSIBLE_TEXT_FIELD::setCursorPosition(int position) { field().move_caret(clamped(position), false); }

// ---- text

// -2 stands for the caret's offset, as in Qt's line edit.
int TK_ACCESSIBLE_TEXT_FIELD::at_caret_for(int offset) const { return offset == -2 ? cursorPosition() : offset; }

QString TK_ACCESSIBLE_TEXT_FIELD::text(int startOffset, int endOffset) const {
  const std::size_t start = clamped(startOffset);
  const std::size_t end = endOffset == -1 ? field().text_.size() : std::max(start, clamped(endOffset));
  return latin1(field().text_, start, end);
}

QString TK_ACCESSIBLE_TEXT_FIELD::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                                   int* startOffset, int* endOffset) const {
  return text_by_boundary(field().text_, SIDE::BEFORE, at_caret_for(offset), boundaryType, startOffset, endOffset);
}

QString TK_ACCESSIBLE_TEXT_FIELD::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                                  int* startOffset, int* endOffset) const {
  return text_by_boundary(field().text_, SIDE::AFTER, at_caret_for(offset), boundaryType, startOffset, endOffset);
}

QString TK_ACCESSIBLE_TEXT_FIELD::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                               int* endOffset) const {
  return text_by_boundary(field().text_, SIDE::AT, at_caret_for(offset), boundaryType, startOffset, endOffset);
}

int TK_ACCESSIBLE_TEXT_FIELD::characterCount() const { return offset_of(field().text_.size()); }

// ---- geometry

QRect TK_ACCESSIBLE_TEXT_FIELD::characterRect(int offset) const {
  TK_TEXT_FIELD& f = field();
  const TK_LINE_VIEW line = f.view();
  const TK_LINE_VIEW::SPAN span = line.span();
  if (offset < 0 || static_cast<std::size_t>(offset) < span.first || static_cast<std::size_t>(offset) >= span.last) {
    return {};
  }
  const auto position = static_cast<std::size_t>(offset);
  const QRect area = f.text_rect();
  const QFontMetrics metrics(f.text_font());
  const int left = area.left() + static_cast<int>(std::floor(line.x_of(position, span)));
  const int right = area.left() + static_cast<int>(std::ceil(line.x_of(position + 1, span)));
  const QRect cell(left, f.line_top(area, metrics), right - left, metrics.height());
  return cell.intersected(area).translated(f.mapToGlobal(QPoint(0, 0)));
}

int TK_ACCESSIBLE_TEXT_FIELD::offsetAtPoint(const QPoint& point) const {
  TK_TEXT_FIELD& f = field();
  const QPoint local = f.mapFromGlobal(point);
  const QRect area = f.text_rect();
  if (!area.contains(local)) return -1;
  const TK_LINE_VIEW line = f.view();
  const std::optional<std::size_t> character = line.character_at(local.x() - area.left(), line.span());
  return character ? offset_of(*character) : -1;
}

void TK_ACCESSIBLE_TEXT_FIELD::scrollToSubstring(int startIndex, int endIndex) {
  TK_TEXT_FIELD& f = field();
  f.view().show(clamped(endIndex));
  f.view().show(clamped(startIndex));
  f.update();
}

QString TK_ACCESSIBLE_TEXT_FIELD::attributes(int, int* startOffset, int* endOffset) const {
  *startOffset = 0;
  *endOffset = characterCount();
  return {};
}

// ---- edits

// -1 as `endOffset` stands for the end.
void TK_ACCESSIBLE_TEXT_FIELD::edit(int startOffset, int endOffset, const QString& text) {
  TK_TEXT_FIELD& f = field();
  if (f.is_read_only()) return;
  const std::size_t start = clamped(startOffset);
  const std::size_t end = endOffset == -1 ? f.text_.size() : std::max(start, clamped(endOffset));
  f.replace(start, end - start, text.toLatin1().toStdString());
}

void TK_ACCESSIBLE_TEXT_FIELD::deleteText(int startOffset, int endOffset) { edit(startOffset, endOffset, {}); }

void TK_ACCESSIBLE_TEXT_FIELD::insertText(int offset, const QString& text) { edit(offset, offset, text); }

void TK_ACCESSIBLE_TEXT_FIELD::replaceText(int startOffset, int endOffset, const QString& text) {
  edit(startOffset, endOffset, text);
}

}  // namespace toolkit
