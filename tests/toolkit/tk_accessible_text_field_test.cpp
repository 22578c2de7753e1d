// A text field as assistive technology sees it through Qt's accessibility: role and states, the
// text and slices of a long one, Qt's own character and word rules, caret and selection, where
// the characters in view stand, and the events that changes send.
#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include <QAccessible>
#include <QTest>

#include "support/accessibility.h"
#include "test_support.h"
#include "toolkit/tk_text_field.h"

using namespace toolkit;
using toolkit_test::digits;
using toolkit_test::FIELD_WINDOW;

namespace {

// Null for a widget without an accessible interface, or without a text interface.
QAccessibleInterface* interface_of(TK_TEXT_FIELD& field) { return QAccessible::queryAccessibleInterface(&field); }
QAccessibleTextInterface* text_of(TK_TEXT_FIELD& field) {
  QAccessibleInterface* iface = interface_of(field);
  return iface != nullptr ? iface->textInterface() : nullptr;
}

// As Qt's line edit: editable, and read-only as well after disable_edit, with both text interfaces.
TEST(AccessibleTextField, IsAnEditableTextReadOnlyAfterDisableEditAndFocusedAsTheWidget) {
  FIELD_WINDOW w(2);
  TK_TEXT_FIELD& field = *w.fields[0];
  ASSERT_NE(interface_of(field), nullptr);
  QAccessibleInterface& iface = *interface_of(field);
  EXPECT_EQ(iface.role(), QAccessible::EditableText);
  EXPECT_NE(iface.textInterface(), nullptr);
  EXPECT_NE(iface.editableTextInterface(), nullptr);
  EXPECT_TRUE(iface.state().editable);
  EXPECT_FALSE(iface.state().readOnly);
  field.disable_edit();
  EXPECT_TRUE(iface.state().readOnly);
  EXPECT_TRUE(iface.state().editable);
  EXPECT_NE(iface.editableTextInterface(), nullptr);
  EXPECT_TRUE(iface.state().focusable);

  ASSERT_TRUE(test_support::show_active(*w.window));
  w.fields[1]->set_focus();
  EXPECT_FALSE(iface.state().focused);
  field.set_focus();
  EXPECT_TRUE(iface.state().focused);

  field.set_text("-12+345");
  EXPECT_EQ(iface.text(QAccessible::Value).toStdString(), "-12+345");
}

TEST(AccessibleTextField, ReadsSlicesAtTheStartMiddleAndEndOfALongText) {
  FIELD_WINDOW w(1);
  TK_TEXT_FIELD& field = *w.fields[0];
  const std::string text = "12+" + digits(1'000'000) + "-45";
  field.set_text(text);
  ASSERT_NE(text_of(field), nullptr);
  QAccessibleTextInterface& accessible = *text_of(field);
  ASSERT_EQ(accessible.characterCount(), static_cast<int>(text.size()));
  const int middle = static_cast<int>(text.size() / 2);
  const int end = accessible.characterCount();
  struct SLICE {
    int start;
    int end;
  };
  for (const SLICE& slice : {SLICE{0, 16}, SLICE{middle - 8, middle + 8}, SLICE{end - 16, end}, SLICE{end - 3, -1}}) {
    const std::size_t last = slice.end == -1 ? text.size() : static_cast<std::size_t>(slice.end);
    EXPECT_EQ(accessible.text(slice.start, slice.end).toStdString(),
              text.substr(static_cast<std::size_t>(slice.start), last - static_cast<std::size_t>(slice.start)))
        << slice.start << ".." << slice.end;
  }
  EXPECT_EQ(accessible.text(0, end).size(), end);

  int start = 0;
  int stop = 0;
  for (const int offset : {0, middle, end - 1}) {
    EXPECT_EQ(accessible.textAtOffset(offset, QAccessible::CharBoundary, &start, &stop).toStdString(),
              text.substr(static_cast<std::size_t>(offset), 1));
    EXPECT_EQ(start, offset);
    EXPECT_EQ(stop, offset + 1);
  }
  // The word in the middle is the whole number.
  EXPECT_EQ(accessible.textAtOffset(middle, QAccessible::WordBoundary, &start, &stop).size(), 1'000'000);
  EXPECT_EQ(start, 3);
  EXPECT_EQ(stop, end - 3);
  EXPECT_EQ(accessible.textAfterOffset(middle, QAccessible::WordBoundary, &start, &stop).toStdString(), "-");
  EXPECT_EQ(start, end - 3);
  // At the end, where Qt's rule would not return, the word is the last one.
  EXPECT_EQ(accessible.textAtOffset(end, QAccessible::WordBoundary, &start, &stop).toStdString(), "45");
  EXPECT_EQ(start, end - 2);
  EXPECT_EQ(stop, end);
  // -2 is the caret.
  accessible.setCursorPosition(1);
  EXPECT_EQ(accessible.textAtOffset(-2, QAccessible::WordBoundary, &start, &stop).toStdString(), "12");
}

// Edits from assistive technology change an editable field as typing would, the caret after the
// edit; a read-only field refuses each of them and keeps its text, caret and selection.
TEST(AccessibleTextField, EditsChangeAnEditableFieldAndAreRefusedByAReadOnlyOne) {
  using EDIT = void (*)(QAccessibleInterface&);
  struct CASE {
    const char* what;
    EDIT edit;
    const char* edited;
    int caret;
  };
  const CASE cases[] = {
      {"insert", [](QAccessibleInterface& i) { i.editableTextInterface()->insertText(3, "9"); }, "12+9345", 4},
      {"insert at the end", [](QAccessibleInterface& i) { i.editableTextInterface()->insertText(6, "-1"); },
       "12+345-1", 8},
      {"delete", [](QAccessibleInterface& i) { i.editableTextInterface()->deleteText(0, 3); }, "345", 0},
      {"replace", [](QAccessibleInterface& i) { i.editableTextInterface()->replaceText(1, 5, "0*"); }, "10*5", 3},
      {"replace beyond the end", [](QAccessibleInterface& i) { i.editableTextInterface()->replaceText(4, 99, "7"); },
       "12+37", 5},
      {"set the value", [](QAccessibleInterface& i) { i.setText(QAccessible::Value, "42"); }, "42", 2},
  };
  for (const bool read_only : {false, true}) {
    for (const CASE& c : cases) {
      FIELD_WINDOW w(1);
      TK_TEXT_FIELD& field = *w.fields[0];
      if (read_only) field.disable_edit();
      field.set_text("12+345");
      field.set_caret_position(2);
      ASSERT_NE(interface_of(field), nullptr);
      ASSERT_NE(interface_of(field)->editableTextInterface(), nullptr);
      c.edit(*interface_of(field));
      const std::string where = std::string(c.what) + (read_only ? ", read-only" : ", editable");
      EXPECT_EQ(field.text(), read_only ? "12+345" : c.edited) << where;
      EXPECT_EQ(field.caret_position(), read_only ? 2 : c.caret + 1) << where;
    }
  }
}

// Characters, words and the line answer as Qt's own rules on the whole text do, which Qt's line
// edit uses, wherever those rules return.
TEST(AccessibleTextField, AnswersBoundaryQueriesAsQtsRulesOnTheWholeText) {
  FIELD_WINDOW w(1);
  TK_TEXT_FIELD& field = *w.fields[0];
  ASSERT_NE(text_of(field), nullptr);
  QAccessibleTextInterface& accessible = *text_of(field);
  std::string mixed;
  const char alphabet[] = "0123456789+-*/^ Nx";
  uint64_t state = 12345;
  for (int i = 0; i < 200; ++i) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    const auto pick = (state >> 33) % (sizeof alphabet - 1);
    mixed.append(pick < 10 ? std::string(1 + (state >> 40) % 12, alphabet[pick]) : std::string(1, alphabet[pick]));
  }
  using QUERY = QString (QAccessibleTextInterface::*)(int, QAccessible::TextBoundaryType, int*, int*) const;
  using QT_RULE = QString (*)(const QAccessibleTextInterface&, int, QAccessible::TextBoundaryType, int*, int*);
  struct KIND {
    const char* name;
    QUERY query;
    // Qt's own rule, which reads the whole text.
    QT_RULE qt_rule;
  };
  const KIND kinds[] = {
      {"before", &QAccessibleTextInterface::textBeforeOffset,
       [](const QAccessibleTextInterface& t, int o, QAccessible::TextBoundaryType b, int* s, int* e) {
         return t.QAccessibleTextInterface::textBeforeOffset(o, b, s, e);
       }},
      {"at", &QAccessibleTextInterface::textAtOffset,
       [](const QAccessibleTextInterface& t, int o, QAccessible::TextBoundaryType b, int* s, int* e) {
         return t.QAccessibleTextInterface::textAtOffset(o, b, s, e);
       }},
      {"after", &QAccessibleTextInterface::textAfterOffset,
       [](const QAccessibleTextInterface& t, int o, QAccessible::TextBoundaryType b, int* s, int* e) {
         return t.QAccessibleTextInterface::textAfterOffset(o, b, s, e);
       }},
  };
  const QAccessible::TextBoundaryType boundaries[] = {QAccessible::CharBoundary, QAccessible::WordBoundary,
                                                      QAccessible::ParagraphBoundary, QAccessible::LineBoundary,
                                                      QAccessible::NoBoundary};
  for (const std::string& text : {std::string(), std::string("7"), std::string("12+345"), std::string("-5--3"),
                                  std::string("Not supported..."), std::string("2^4294967295+42949672951"), mixed}) {
    field.set_text(text);
    const int count = static_cast<int>(text.size());
    for (const KIND& kind : kinds) {
      for (const QAccessible::TextBoundaryType boundary : boundaries) {
        for (int offset = -1; offset <= count + 1; ++offset) {
          // Where Qt's rule for the word at an offset does not return.
          const bool qt_hangs = kind.query == &QAccessibleTextInterface::textAtOffset &&
                                boundary == QAccessible::WordBoundary &&
                                (offset == -1 || offset == count ||
                                 (offset == 0 && count > 0 && !QChar::fromLatin1(text[0]).isLetterOrNumber()));
          if (qt_hangs) continue;
          int start = 0;
          int end = 0;
          int whole_start = 0;
          int whole_end = 0;
          const QString whole = kind.qt_rule(accessible, offset, boundary, &whole_start, &whole_end);
          const QString answer = (accessible.*kind.query)(offset, boundary, &start, &end);
          const std::string where =
              std::string(kind.name) + " " + std::to_string(offset) + ", boundary " + std::to_string(boundary);
          if (whole_start == -1 && whole_end >= 0) {
            // Qt's answer when no word comes before the one at the offset: the field says none.
            whole_end = -1;
          }
          ASSERT_EQ(answer, whole) << where << " in \"" << text << "\"";
          ASSERT_EQ(start, whole_start) << where << " in \"" << text << "\"";
          ASSERT_EQ(end, whole_end) << where << " in \"" << text << "\"";
        }
      }
    }
  }
}

TEST(AccessibleTextField, ReadsAndSetsTheCaretAndTheSelection) {
  FIELD_WINDOW w(1);
  TK_TEXT_FIELD& field = *w.fields[0];
  field.disable_edit();
  ASSERT_TRUE(test_support::show_active(*w.window));
  field.set_text("12+345");
  ASSERT_NE(text_of(field), nullptr);
  QAccessibleTextInterface& accessible = *text_of(field);
  EXPECT_EQ(accessible.cursorPosition(), 6);
  EXPECT_EQ(accessible.selectionCount(), 0);

  accessible.setCursorPosition(2);
  EXPECT_EQ(field.caret_position(), 3);
  accessible.setCursorPosition(100);
  EXPECT_EQ(accessible.cursorPosition(), 6) << "held to the text";

  int start = -1;
  int end = -1;
  accessible.setSelection(0, 1, 4);
  EXPECT_EQ(field.selected_text(), "2+3");
  EXPECT_EQ(accessible.selectionCount(), 1);
  accessible.selection(0, &start, &end);
  EXPECT_EQ(start, 1);
  EXPECT_EQ(end, 4);
  accessible.addSelection(5, 3);
  EXPECT_EQ(field.selected_text(), "34") << "replaces the selection, caret at its start";
  EXPECT_EQ(accessible.cursorPosition(), 3);
  accessible.removeSelection(0);
  EXPECT_EQ(accessible.selectionCount(), 0);
  EXPECT_EQ(field.selected_text(), "");

  // What the user selects.
  QTest::keyClick(&field, Qt::Key_End);
  QTest::keyClick(&field, Qt::Key_Left, Qt::ShiftModifier);
  QTest::keyClick(&field, Qt::Key_Left, Qt::ShiftModifier);
  accessible.selection(0, &start, &end);
  EXPECT_EQ(start, 4);
  EXPECT_EQ(end, 6);
  EXPECT_EQ(accessible.cursorPosition(), 4);
}

TEST(AccessibleTextField, PlacesTheCharactersInViewOnTheScreen) {
  FIELD_WINDOW w(1);
  TK_TEXT_FIELD& field = *w.fields[0];
  field.disable_edit();
  ASSERT_TRUE(test_support::show_active(*w.window));
  field.set_text(digits(100'000));
  field.repaint();
  const TK_TEXT_FIELD::CHARACTERS in_view = field.painted_characters();
  ASSERT_LT(in_view.first + 10, in_view.last);
  ASSERT_NE(text_of(field), nullptr);
  QAccessibleTextInterface& accessible = *text_of(field);
  const QRect field_on_screen(field.mapToGlobal(QPoint(0, 0)), field.size());

  EXPECT_TRUE(accessible.characterRect(0).isEmpty()) << "out of view";
  QRect previous;
  for (std::size_t i = in_view.first + 1; i < in_view.last; ++i) {
    const int offset = static_cast<int>(i);
    const QRect cell = accessible.characterRect(offset);
    ASSERT_FALSE(cell.isEmpty()) << offset;
    EXPECT_TRUE(field_on_screen.contains(cell)) << offset;
    if (!previous.isNull()) {
      EXPECT_GE(cell.left(), previous.right()) << offset;
    }
    EXPECT_EQ(accessible.offsetAtPoint(cell.center()), offset);
    previous = cell;
  }
  EXPECT_EQ(accessible.offsetAtPoint(field_on_screen.topLeft() - QPoint(5, 5)), -1);

  QTest::keyClick(&field, Qt::Key_Home);
  const QRect first = accessible.characterRect(0);
  EXPECT_FALSE(first.isEmpty());
  EXPECT_LT(first.left() - field_on_screen.left(), 8) << "at the left, inside the frame";
}

// The events as a client receives them, here an update handler. Qt sends them only while its
// accessibility is active, so these tests run on the accessibility bus and skip elsewhere.
class ACCESSIBLE_EVENTS : public testing::Test {
 protected:
  struct EVENT {
    QAccessible::Event type;
    int position = -1;
    std::string removed = "";
    std::string inserted = "";
    bool operator==(const EVENT&) const = default;
    // A long stretch shows as its length and its first characters.
    static std::string shown(const std::string& text) {
      return text.size() <= 40 ? text : std::to_string(text.size()) + " characters: " + text.substr(0, 40) + "...";
    }
    friend std::ostream& operator<<(std::ostream& out, const EVENT& e) {
      return out << "{" << e.type << ", " << e.position << ", \"" << shown(e.removed) << "\", \"" << shown(e.inserted)
                 << "\"}";
    }
  };

  void SetUp() override {
    if (!test_support::accessibility_active()) {
      if (test_support::accessibility_required()) FAIL() << "accessibility is not active on the accessibility bus";
      GTEST_SKIP() << "accessibility is not active (no accessibility bus)";
    }
    seen().clear();
    watched() = w.fields[0];
    previous_handler_ = QAccessible::installUpdateHandler(&record);
  }
  void TearDown() override {
    QAccessible::installUpdateHandler(previous_handler_);
    watched() = nullptr;
  }

  static std::vector<EVENT>& seen() {
    static std::vector<EVENT> events;
    return events;
  }
  // The caret that the last text update gave.
  static int& update_caret() {
    static int caret = -1;
    return caret;
  }
  static QObject*& watched() {
    static QObject* field = nullptr;
    return field;
  }
  // Text, caret, selection and state events of the watched field.
  static void record(QAccessibleEvent* event) {
    if (event->object() != watched()) return;
    switch (event->type()) {
      case QAccessible::TextUpdated: {
        auto* update = static_cast<QAccessibleTextUpdateEvent*>(event);
        seen().push_back({event->type(), update->changePosition(), update->textRemoved().toStdString(),
                          update->textInserted().toStdString()});
        update_caret() = update->cursorPosition();
        break;
      }
      case QAccessible::TextCaretMoved:
      case QAccessible::TextSelectionChanged:
        seen().push_back({event->type(), static_cast<QAccessibleTextCursorEvent*>(event)->cursorPosition(), "", ""});
        break;
      case QAccessible::StateChanged:
        if (static_cast<QAccessibleStateChangeEvent*>(event)->changedStates().readOnly) {
          seen().push_back({event->type(), -1, "", ""});
        }
        break;
      default:
        break;
    }
  }

  TK_TEXT_FIELD& field() { return *w.fields[0]; }

  FIELD_WINDOW w{1};
  QAccessible::UpdateHandler previous_handler_ = nullptr;
};

TEST_F(ACCESSIBLE_EVENTS, SettingTheTextSendsTheChangedStretchAndTheCaret) {
  field().disable_edit();
  using enum QAccessible::Event;
  EXPECT_EQ(seen(), (std::vector<EVENT>{{StateChanged}}));
  struct STEP {
    const char* text;
    std::vector<EVENT> events;
  };
  const STEP steps[] = {
      {"7", {{TextUpdated, 0, "", "7"}, {TextCaretMoved, 1}}},
      {"7+", {{TextUpdated, 1, "", "+"}, {TextCaretMoved, 2}}},
      {"7+8", {{TextUpdated, 2, "", "8"}, {TextCaretMoved, 3}}},
      {"15", {{TextUpdated, 0, "7+8", "15"}, {TextCaretMoved, 2}}},
      {"150", {{TextUpdated, 2, "", "0"}, {TextCaretMoved, 3}}},
      {"10", {{TextUpdated, 1, "5", ""}, {TextCaretMoved, 2}}},
  };
  for (const STEP& step : steps) {
    seen().clear();
    field().set_text(step.text);
    EXPECT_EQ(seen(), step.events) << step.text;
  }
  // A long text: only what differs travels.
  const std::string long_number = digits(1'000'000);
  field().set_text(long_number);
  seen().clear();
  field().set_text(long_number + "7");
  EXPECT_EQ(seen(), (std::vector<EVENT>{{TextUpdated, 1'000'000, "", "7"}, {TextCaretMoved, 1'000'001}}));
}

// A stretch longer than Qt's line edit holds, 32,767 characters, travels cut to that length: the
// event's place and the caret are true, and the count and slices give the rest.
TEST_F(ACCESSIBLE_EVENTS, ALongChangeTravelsAsItsFirstCharacters) {
  field().disable_edit();
  const std::string number = digits(1'000'000);
  const std::string head = number.substr(0, 32'767);
  using enum QAccessible::Event;
  struct STEP {
    std::string text;
    EVENT update;
    int caret;
  };
  const STEP steps[] = {
      {"12+" + number, {TextUpdated, 0, "", "12+" + head.substr(0, 32'764)}, 1'000'003},
      {"12+" + number.substr(0, 32'767) + "-" + number, {TextUpdated, 32'770, "", "-" + head.substr(0, 32'766)},
       1'032'771},
      {"9", {TextUpdated, 0, "12+" + head.substr(0, 32'764), "9"}, 1},
  };
  for (const STEP& step : steps) {
    seen().clear();
    field().set_text(step.text);
    EXPECT_EQ(seen(), (std::vector<EVENT>{step.update, {TextCaretMoved, step.caret}})) << step.caret;
    EXPECT_EQ(update_caret(), step.caret);
  }
}

TEST_F(ACCESSIBLE_EVENTS, MovingTheCaretAndSelectingSendTheirEvents) {
  field().disable_edit();
  ASSERT_TRUE(test_support::show_active(*w.window));
  field().set_text("12+345");
  using enum QAccessible::Event;
  seen().clear();
  QTest::keyClick(&field(), Qt::Key_Home);
  EXPECT_EQ(seen(), (std::vector<EVENT>{{TextCaretMoved, 0}}));
  seen().clear();
  QTest::keyClick(&field(), Qt::Key_End, Qt::ShiftModifier);
  EXPECT_EQ(seen(), (std::vector<EVENT>{{TextCaretMoved, 6}, {TextSelectionChanged, 6}}));
  seen().clear();
  field().set_text("1");
  EXPECT_EQ(seen(),
            (std::vector<EVENT>{{TextUpdated, 1, "2+345", ""}, {TextCaretMoved, 1}, {TextSelectionChanged, 0}}));
}

}  // namespace
