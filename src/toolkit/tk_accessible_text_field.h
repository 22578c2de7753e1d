// TK_ACCESSIBLE_TEXT_FIELD: what assistive technology sees of a TK_TEXT_FIELD, as Qt's line edit
// offers it: an editable text, also read-only after `disable_edit`, with its text, caret, selection
// and the place of each character in view, edits of the text, and events when they change.
//
// Every query converts only the characters it asks for, so that its cost does not grow with the
// length of the text. A request for the whole text (the value, text(0, count), a line, a sentence
// or a paragraph of the one line) converts all of it: 2 bytes a character, about 0.16 s and 200 MB
// at 10^8 characters. Edits go through as typing would while the field is editable; a read-only
// field refuses them all, so that its text changes only through `set_text`.
//
// Events are made only while an accessibility client is active. A change of the text is sent as
// the stretch that gave way and the one that came, from where the texts differ, and the caret
// after the change. A stretch of up to `longest_announced_text` characters, as many as Qt's line
// edit holds, travels whole. Of a longer one a client receives only its first
// `longest_announced_text` characters, and so on AT-SPI that many as the change's length, at the
// change's true place and with the true caret; it reads the rest through the count and slices.
// No event nears the bus's limit of 128 MiB a message, whatever the length of the text.
#pragma once

#include <cstddef>
#include <string>

#include <QAccessibleWidget>
#include <QString>

namespace toolkit {

class TK_TEXT_FIELD;

class TK_ACCESSIBLE_TEXT_FIELD : public QAccessibleWidget,
                                 public QAccessibleTextInterface,
                                 public QAccessibleEditableTextInterface {
 public:
  static constexpr std::size_t longest_announced_text = 32'767;

  explicit TK_ACCESSIBLE_TEXT_FIELD(TK_TEXT_FIELD& field);

  // Makes Qt's accessibility use this interface for every text field; done once.
  static void install();

  // A replacement of part of a field's text as a client is told of it: `removed` gave way to
  // `inserted` at `position`, each cut to `longest_announced_text`. Empty unless a client is active.
  struct TEXT_CHANGE {
    bool active = false;
    int position = 0;
    QString removed;
    QString inserted;
  };
  // The stretch in which `before` and `after` differ, between their common start and end.
  [[nodiscard]] static TEXT_CHANGE change_between(const std::string& before, const std::string& after);
  // `count` characters of `text` from `position` give way to `inserted`.
  [[nodiscard]] static TEXT_CHANGE change_at(const std::string& text, std::size_t position, std::size_t count,
                                             const std::string& inserted);

  // Each tells an active client of the field's state after a change; `caret` is the caret after it.
  static void announce(TK_TEXT_FIELD& field, const TEXT_CHANGE& change, std::size_t caret);
  // The caret and the selection, which were at `anchor` and `caret` before.
  static void announce_selection(TK_TEXT_FIELD& field, std::size_t anchor, std::size_t caret);
  static void announce_read_only(TK_TEXT_FIELD& field);

  [[nodiscard]] QAccessible::State state() const override;
  // The value is the whole text; setting it is an edit that replaces the whole text.
  [[nodiscard]] QString text(QAccessible::Text t) const override;
  void setText(QAccessible::Text t, const QString& text) override;
  [[nodiscard]] void* interface_cast(QAccessible::InterfaceType t) override;

  // QAccessibleTextInterface. Offsets count characters from 0; the one selection has index 0.
  void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
  [[nodiscard]] int selectionCount() const override;
  // As in Qt's line edit, adding a selection replaces the one there is.
  void addSelection(int startOffset, int endOffset) override;
  void removeSelection(int selectionIndex) override;
  void setSelection(int selectionIndex, int startOffset, int endOffset) override;
  [[nodiscard]] int cursorPosition() const override;
  void setCursorPosition(int position) override;
  [[nodiscard]] QString text(int startOffset, int endOffset) const override;
  // Characters, words and the line as Qt's own rules give them: a word is a run of letters and
  // digits, the characters between two words count as one, and a sentence or a paragraph is the
  // one line. Qt's rule for the word at an offset does not return at the end of a text, nor in a
  // text's leading run of other characters: there the word is the last one, and that run.
  [[nodiscard]] QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                         int* endOffset) const override;
  [[nodiscard]] QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                        int* endOffset) const override;
  [[nodiscard]] QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                     int* endOffset) const override;
  [[nodiscard]] int characterCount() const override;
  // In screen coordinates; an empty rectangle for a character out of view.
  [[nodiscard]] QRect characterRect(int offset) const override;
  // The character in view under `point` (screen coordinates), or -1.
  [[nodiscard]] int offsetAtPoint(const QPoint& point) const override;
  // Scrolls the view, not the caret, so that the stretch's start is in view.
  void scrollToSubstring(int startIndex, int endIndex) override;
  // The field has no text attributes: one empty run over the whole text.
  [[nodiscard]] QString attributes(int offset, int* startOffset, int* endOffset) const override;

  // QAccessibleEditableTextInterface: refused by a read-only field. Offsets are held to the text;
  // characters outside Latin-1 become '?', as typed ones do.
  void deleteText(int startOffset, int endOffset) override;
  void insertText(int offset, const QString& text) override;
  void replaceText(int startOffset, int endOffset, const QString& text) override;

 private:
  [[nodiscard]] TK_TEXT_FIELD& field() const;
  [[nodiscard]] std::size_t clamped(int offset) const;
  [[nodiscard]] int at_caret_for(int offset) const;
  void edit(int startOffset, int endOffset, const QString& text);
};

}  // namespace toolkit
