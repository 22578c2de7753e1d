// What a text field paints of a long text: the true end after the text is set, the start after
// Home, and the stretches the moving keys and the wheel scroll to. The characters it reports
// painting are checked for every length, and its pixels against a field that holds just those
// characters.
#include <gtest/gtest.h>

#include <string>

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QTest>
#include <QWheelEvent>

#include "test_support.h"
#include "toolkit/tk_text_field.h"

using namespace toolkit;
using toolkit_test::digits;
using toolkit_test::FIELD_WINDOW;

namespace {

// Paints `field` now and reports what it drew.
TK_TEXT_FIELD::CHARACTERS painted(TK_TEXT_FIELD& field) {
  field.repaint();
  return field.painted_characters();
}

QImage picture_of(TK_TEXT_FIELD& field) { return field.grab().toImage(); }

// The first and last columns in which two pictures of a size differ; -1 where they do not.
struct COLUMNS {
  int first = -1;
  int last = -1;
};
COLUMNS changed_columns(const QImage& picture, const QImage& before) {
  COLUMNS columns;
  for (int x = 0; x < picture.width(); ++x) {
    for (int y = 0; y < picture.height(); ++y) {
      if (picture.pixel(x, y) != before.pixel(x, y)) {
        if (columns.first < 0) columns.first = x;
        columns.last = x;
        break;
      }
    }
  }
  return columns;
}

class TEXT_VIEW : public testing::Test {
 protected:
  void SetUp() override {
    for (TK_TEXT_FIELD* field : w.fields) field->disable_edit();
    w.window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.window));
    // Both fields unfocused, so that their frames look alike.
    for (TK_TEXT_FIELD* field : w.fields) field->clearFocus();
  }

  // The first field shows `text`; the second one, of the same size, only what the first drew.
  // The pictures of the two must be the same.
  void expect_same_picture_as_the_stretch(const std::string& text, bool at_start) {
    TK_TEXT_FIELD::CHARACTERS seen = painted(long_field());
    const std::string stretch = text.substr(seen.first, seen.last - seen.first);
    short_field().set_text(stretch);
    if (at_start) QTest::keyClick(&short_field(), Qt::Key_Home);
    EXPECT_EQ(picture_of(long_field()), picture_of(short_field())) << text.size() << " characters";
  }

  TK_TEXT_FIELD& long_field() { return *w.fields[0]; }
  TK_TEXT_FIELD& short_field() { return *w.fields[1]; }

  FIELD_WINDOW w{2};
};

TEST_F(TEXT_VIEW, PaintsTheEndAfterTheTextIsSetAndTheStartAfterHome) {
  for (const std::size_t size : {std::size_t{10}, std::size_t{1'000'000}, std::size_t{1'500'000},
                                 std::size_t{10'000'000}}) {
    const std::string text = digits(size);
    long_field().set_text(text);
    TK_TEXT_FIELD::CHARACTERS end = painted(long_field());
    EXPECT_EQ(end.last, size);
    EXPECT_LT(end.last - end.first, 1000U) << "paints only what is in view";
    expect_same_picture_as_the_stretch(text, false);

    QTest::keyClick(&long_field(), Qt::Key_Home);
    TK_TEXT_FIELD::CHARACTERS start = painted(long_field());
    EXPECT_EQ(start.first, 0U);
    if (end.first == 0) {
      EXPECT_EQ(start.last, size) << "a text that fits is in view whole";
    }
    expect_same_picture_as_the_stretch(text, true);

    QTest::keyClick(&long_field(), Qt::Key_End);
    EXPECT_EQ(painted(long_field()).last, size);
  }
}

TEST_F(TEXT_VIEW, ShortTextStandsAtTheLeftAndWhollyInView) {
  const QImage blank = picture_of(long_field());
  const std::string text = "-5--3";
  long_field().set_text(text);
  TK_TEXT_FIELD::CHARACTERS seen = painted(long_field());
  EXPECT_EQ(seen.first, 0U);
  EXPECT_EQ(seen.last, 5U);
  // Drawn just inside the frame at the left, over the width of the text.
  const QImage picture = picture_of(long_field());
  const COLUMNS ink = changed_columns(picture, blank);
  const int text_width = QFontMetrics(long_field().font()).horizontalAdvance(QString::fromStdString(text));
  EXPECT_GE(ink.first, 0);
  EXPECT_LE(ink.first, 8) << "of " << picture.width() << " columns";
  EXPECT_NEAR(ink.last + 1 - ink.first, text_width, 3);
  // Its pixels differ from those of another text: what is painted is the text.
  long_field().set_text("-5--4");
  EXPECT_NE(picture_of(long_field()), picture);
}

TEST_F(TEXT_VIEW, MovingKeysScrollOneCharacterPastTheEdge) {
  const std::string text = digits(100'000);
  long_field().set_text(text);
  const TK_TEXT_FIELD::CHARACTERS end = painted(long_field());
  const std::size_t in_view = end.last - end.first;

  // Left within the view moves the caret only; past the left edge it scrolls.
  QTest::keyClick(&long_field(), Qt::Key_Left);
  EXPECT_EQ(painted(long_field()).last, text.size());
  for (std::size_t i = 1; i < in_view + 5; ++i) QTest::keyClick(&long_field(), Qt::Key_Left);
  const TK_TEXT_FIELD::CHARACTERS scrolled = painted(long_field());
  EXPECT_LT(scrolled.last, text.size());
  EXPECT_EQ(static_cast<std::size_t>(long_field().caret_position() - 1), scrolled.first);

  QTest::keyClick(&long_field(), Qt::Key_Home);
  EXPECT_EQ(long_field().caret_position(), 1);
  EXPECT_EQ(painted(long_field()).first, 0U);
  for (std::size_t i = 0; i < in_view + 5; ++i) QTest::keyClick(&long_field(), Qt::Key_Right);
  const TK_TEXT_FIELD::CHARACTERS right = painted(long_field());
  EXPECT_GT(right.first, 0U);
  EXPECT_EQ(static_cast<std::size_t>(long_field().caret_position() - 1), right.last);

  // The caret set from outside is followed too.
  long_field().set_caret_position(50'001);
  const TK_TEXT_FIELD::CHARACTERS middle = painted(long_field());
  EXPECT_LE(middle.first, 50'000U);
  EXPECT_GE(middle.last, 50'000U);
}

TEST_F(TEXT_VIEW, WheelScrollsTowardsEitherEndAndStopsThere) {
  const std::string text = digits(100'000);
  long_field().set_text(text);
  const auto turn = [this](int notches) {
    const QPointF at(long_field().width() / 2.0, long_field().height() / 2.0);
    QWheelEvent wheel(at, long_field().mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&long_field(), &wheel);
  };
  const TK_TEXT_FIELD::CHARACTERS end = painted(long_field());
  turn(1);  // up: towards the start
  const TK_TEXT_FIELD::CHARACTERS up = painted(long_field());
  EXPECT_LT(up.first, end.first);
  EXPECT_LT(up.last, end.last);
  turn(-1);
  EXPECT_EQ(painted(long_field()).last, text.size());
  turn(-5);  // past the end: stays at the end
  EXPECT_EQ(painted(long_field()).last, text.size());
  // The wheel moves the view, not the caret.
  EXPECT_EQ(long_field().caret_position(), static_cast<int64_t>(text.size()) + 1);
}

}  // namespace
