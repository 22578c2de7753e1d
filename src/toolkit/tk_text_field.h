// TK_TEXT_FIELD: a single-line text field for text of any length, drawn by the layer itself: it
// measures and paints only the characters in view, so a text of 10^9 characters costs a paint no
// more than one of 10. Characters are 8-bit; positions count characters from 1, and the caret
// position count + 1 is after the last character.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include <QWidget>

#include "toolkit/tk_action_sequence.h"
#include "toolkit/tk_key.h"
#include "toolkit/tk_line_view.h"
#include "toolkit/tk_widget.h"

class QFontMetrics;
class QMenu;
class QStyleOptionFrame;

namespace toolkit {

class TK_TEXT_FIELD : public QWidget, public TK_WIDGET {
 public:
  TK_TEXT_FIELD();

  using TK_WIDGET::destroy;

  // The user can no longer change the text; the field still takes the focus and key presses.
  void disable_edit();
  [[nodiscard]] bool is_read_only() const { return read_only_; }

  // Adds an action called with every key press that reaches the field, after the field's
  // own handling of the key.
  void add_key_press_action(std::function<void(const TK_KEY&)> action);

  // Replaces the whole text, which the field takes over; the caret goes after the last character
  // and the view shows the end.
  void set_text(std::string text);
  [[nodiscard]] const std::string& text() const { return text_; }

  // Takes the keyboard focus if the field is displayed; does nothing otherwise.
  void set_focus();
  [[nodiscard]] bool has_focus() const;

  // Requires 1 <= position <= count + 1. The view follows the caret.
  void set_caret_position(int64_t position);
  [[nodiscard]] int64_t caret_position() const { return static_cast<int64_t>(caret_) + 1; }

  // The selection, as the mouse, Shift with the moving keys, Ctrl+A or a triple click make it.
  void select_all();
  [[nodiscard]] std::string selected_text() const;
  // Puts the selection on the clipboard, as Ctrl+C and the context menu's "Copy" do.
  void copy() const;

  // The characters [first, last) that the last paint drew, 0-based.
  struct CHARACTERS {
    std::size_t first = 0;
    std::size_t last = 0;
  };
  [[nodiscard]] CHARACTERS painted_characters() const { return painted_; }

  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  // Its accessible interface reads and moves the caret, the selection and the view, and edits.
  friend class TK_ACCESSIBLE_TEXT_FIELD;

  [[nodiscard]] bool has_selection() const { return anchor_ != caret_; }
  [[nodiscard]] std::size_t selection_start() const { return std::min(anchor_, caret_); }
  [[nodiscard]] std::size_t selection_end() const { return std::max(anchor_, caret_); }

  // Moves the caret; the selection runs from the anchor to it when `extend`, else it is empty.
  void move_caret(std::size_t position, bool extend);
  void select(std::size_t anchor, std::size_t caret);
  // Shares the selection with other programs through the window system's primary selection.
  void offer_selection() const;
  // The field's own handling of a key: moving, selecting, copying, and editing unless read-only.
  bool handle_key(const QKeyEvent& event);
  bool handle_edit_key(const QKeyEvent& event);
  void replace_selection(const std::string& characters);
  // Replaces `count` characters from `start`, which the text holds, and puts the caret after them.
  void replace(std::size_t start, std::size_t count, const std::string& characters);
  // The run of digits, or of other characters, around `position`.
  void select_word_at(std::size_t position);

  [[nodiscard]] QFont text_font() const;
  [[nodiscard]] const TK_LINE_VIEW::ADVANCES& advances() const;
  [[nodiscard]] QStyleOptionFrame frame_option() const;
  // Where the text goes: inside the frame and the margins.
  [[nodiscard]] QRect text_rect() const;
  // The top of the line of text in `area`, centred in its height.
  [[nodiscard]] static int line_top(const QRect& area, const QFontMetrics& metrics);
  [[nodiscard]] TK_LINE_VIEW view();
  [[nodiscard]] std::size_t position_at(const QPoint& point);
  void paint_text(QPainter& painter, const QRect& area, const TK_LINE_VIEW& view, const TK_LINE_VIEW::SPAN& span);

  std::string text_;
  std::size_t caret_ = 0;
  std::size_t anchor_ = 0;
  TK_LINE_VIEW::ANCHOR view_anchor_;
  bool read_only_ = false;
  bool selecting_ = false;
  // A press soon after a double click, near it, is a triple click: it selects all.
  qint64 double_click_time_ = -1;
  QPoint double_click_point_;
  mutable bool advances_known_ = false;
  mutable TK_LINE_VIEW::ADVANCES advances_{};
  CHARACTERS painted_;
  TK_ACTION_SEQUENCE<TK_KEY> key_press_actions_;
};

}  // namespace toolkit
