// The application: its event loop, ended by destroy, and the report of exceptions that escape
// actions.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>

#include <QCursor>
#include <QGuiApplication>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "runtime/exceptions.h"
#include "test_support.h"
#include "toolkit/tk_application.h"
#include "toolkit/tk_button.h"
#include "toolkit/tk_qt_application.h"
#include "toolkit/tk_table.h"
#include "toolkit/tk_text_field.h"
#include "toolkit/tk_titled_window.h"

using namespace toolkit;
using toolkit_test::REPORT_SEEN;

namespace {

// Dereferences current() without a check, so the application must exist before a test calls this.
TK_APPLICATION& application() { return *TK_APPLICATION::current(); }

TEST(Application, TheTestProgramMadeTheOneApplication) {
  // ASSERT ends the test here on null, because application() below dereferences the same pointer.
  ASSERT_NE(TK_APPLICATION::current(), nullptr);
  EXPECT_NE(dynamic_cast<TK_QT_APPLICATION*>(QCoreApplication::instance()), nullptr);
  EXPECT_FALSE(application().is_launched());
  // While the one application exists, constructing another must throw rather than take its place.
  EXPECT_THROW(TK_APPLICATION second, runtime::EXCEPTION);
}

// The click is queued, so it reaches the button only once launch() runs the event loop. The
// button's action then calls destroy(), and that is what lets launch() return. The test does not
// destroy the window itself, as releasing it is part of what launch() is checked for.
TEST(Application, LaunchReturnsAfterDestroyFromAnActionAndReleasesTheWindows) {
  auto* window = new TK_TITLED_WINDOW("launch");
  bool launched_in_action = false;
  auto* button = new TK_BUTTON("off", [&launched_in_action] {
    launched_in_action = application().is_launched();
    application().destroy();
  });
  window->put(*button);
  window->show();
  // A QPointer turns null when its widget is deleted, so the window can be asked about after
  // launch() without touching freed memory.
  QPointer<QWidget> alive(window);
  // A single-shot timer is dropped with its context object, so no callback can run after the
  // locals it refers to are gone.
  QObject context;
  QTimer::singleShot(0, &context, [button] { QTest::mouseClick(button, Qt::LeftButton); });

  application().launch();
  EXPECT_TRUE(launched_in_action);
  EXPECT_FALSE(application().is_launched());
  EXPECT_TRUE(alive.isNull());
}

// A destroy() made before launch() still counts: launch() must return without handling the queued
// timer.
TEST(Application, DestroyBeforeLaunchMakesItReturnAtOnce) {
  application().destroy();
  bool loop_ran = false;
  QObject context;
  QTimer::singleShot(0, &context, [&loop_ran] {
    loop_ran = true;
    // Reached only if the loop does run; it ends that loop, so the test then fails on loop_ran
    // instead of hanging.
    application().destroy();
  });
  application().launch();
  EXPECT_FALSE(loop_ran);
  EXPECT_FALSE(application().is_launched());
}

// One kind of thrown value and the exact text that the report's "description" label must show for
// it.
struct THROWING_CASE {
  const char* what;
  std::function<void()> action;
  std::string description;
};

TEST(ExceptionReport, NamesTheExceptionThatEscapedAnAction) {
  const THROWING_CASE cases[] = {
      {"run-time exception", [] { runtime::raise_integer_division(); },
       "Integer division by zero\nInteger division by Zero"},
      {"developer exception", [] { runtime::raise("no such digit"); }, "Developer exception\nno such digit"},
      {"standard exception", [] { throw std::out_of_range("index 7"); }, "index 7"},
      {"no memory", [] { throw std::bad_alloc(); },
       "There is not enough memory for this operation.\n\nstd::bad_alloc"},
      {"anything else", [] { throw 7; }, "Unknown exception"},
  };
  for (const THROWING_CASE& c : cases) {
    auto* window = new TK_TITLED_WINDOW("report");
    bool later_action_called = false;
    // The throwing action is the button's first and the flag setter its second, so a flag still
    // false after the click shows that an exception skips the actions after it.
    auto* button = new TK_BUTTON("throw", c.action);
    button->add_select_action([&later_action_called] { later_action_called = true; });
    window->put(*button);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));

    QObject context;
    REPORT_SEEN seen;
    // The answer has to be queued before the click: the report is modal and is shown and closed
    // within mouseClick, so a later line could not press its button.
    toolkit_test::answer_report(context, seen, "continue");
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(seen.shown) << c.what;
    EXPECT_EQ(seen.object_name, "exception_report") << c.what;
    EXPECT_EQ(seen.description, c.description) << c.what;
    EXPECT_FALSE(later_action_called) << c.what;
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << c.what;
    window->destroy();
    // destroy() leaves the deletion to a deferred event, and no application loop runs here, so
    // each pass delivers those events itself before the next window is made.
    test_support::flush_deletions();
  }
}

// The three kinds of actions the layer calls, each made to throw.
TEST(ExceptionReport, CoversEveryKindOfAction) {
  // `trigger` is handed all three widgets, and each case uses the one that sets off its kind of
  // action.
  struct CASE {
    const char* what;
    std::function<void(TK_TITLED_WINDOW&, TK_TEXT_FIELD&, TK_BUTTON&)> trigger;
  };
  // `what` is also the end of the expected message: "key press" must match the "from key press"
  // that the field's action raises, so the names and the messages have to change together.
  const CASE cases[] = {
      {"select", [](TK_TITLED_WINDOW&, TK_TEXT_FIELD&, TK_BUTTON& b) { QTest::mouseClick(&b, Qt::LeftButton); }},
      {"key press", [](TK_TITLED_WINDOW&, TK_TEXT_FIELD& f, TK_BUTTON&) { QTest::keyClick(&f, Qt::Key_5); }},
      {"close request", [](TK_TITLED_WINDOW& w, TK_TEXT_FIELD&, TK_BUTTON&) { w.windowHandle()->close(); }},
  };
  for (const CASE& c : cases) {
    auto* window = new TK_TITLED_WINDOW("report");
    auto* table = new TK_TABLE;
    auto* field = new TK_TEXT_FIELD;
    auto* button = new TK_BUTTON("throw", [] { runtime::raise("from select"); });
    field->add_key_press_action([](const TK_KEY&) { runtime::raise("from key press"); });
    window->add_close_request_action([] { runtime::raise("from close request"); });
    table->resize(1, 2);
    table->put(*field, 1, 1, 1, 1);
    table->put(*button, 1, 2, 1, 1);
    window->put(*table);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));

    QObject context;
    REPORT_SEEN seen;
    toolkit_test::answer_report(context, seen, "continue");
    c.trigger(*window, *field, *button);
    EXPECT_EQ(seen.description, std::string("Developer exception\nfrom ") + c.what) << c.what;
    // The window stays displayed in every case, the close request included: an exception from that
    // action does not close it.
    EXPECT_TRUE(window->is_displayed()) << c.what;
    window->destroy();
    test_support::flush_deletions();
  }
}

// A window with a button whose action throws and one whose action destroys the application.
struct THROWING_WINDOW {
  // The buttons and the window are made by the member initialisers below, which run before this
  // body, so they can be dereferenced here. There is no destructor: the tests using this struct
  // run launch(), which releases the windows when it returns.
  THROWING_WINDOW() {
    auto* table = new TK_TABLE;
    table->resize(2, 1);
    table->put(*throwing, 1, 1, 1, 1);
    table->put(*off, 2, 1, 1, 1);
    window->put(*table);
    window->show();
  }

  TK_TITLED_WINDOW* window = new TK_TITLED_WINDOW("loop");
  TK_BUTTON* throwing = new TK_BUTTON("throw", [] { runtime::raise_integer_division(); });
  TK_BUTTON* off = new TK_BUTTON("off", [] { application().destroy(); });
};

TEST(ExceptionReport, ContinueGoesOnWithTheEventLoop) {
  THROWING_WINDOW w;
  QObject context;
  REPORT_SEEN seen;
  bool loop_went_on = false;
  // Runs as the loop's first work. mouseClick comes back only after the report has been answered,
  // and the inner timer is queued after that, so it can fire only if the loop is still going.
  QTimer::singleShot(0, &context, [&] {
    toolkit_test::answer_report(context, seen, "continue");
    QTest::mouseClick(w.throwing, Qt::LeftButton);
    QTimer::singleShot(0, &context, [&] {
      loop_went_on = application().is_launched();
      // Ends the loop through the other button; without this click launch() would not return after
      // "continue".
      QTest::mouseClick(w.off, Qt::LeftButton);
    });
  });

  application().launch();
  EXPECT_TRUE(seen.shown);
  EXPECT_TRUE(loop_went_on);
  EXPECT_FALSE(application().is_launched());
}

TEST(ExceptionReport, QuitEndsTheEventLoop) {
  THROWING_WINDOW w;
  QObject context;
  REPORT_SEEN seen;
  bool loop_went_on = false;
  QTimer::singleShot(0, &context, [&] {
    toolkit_test::answer_report(context, seen, "quit");
    QTest::mouseClick(w.throwing, Qt::LeftButton);
    // Queued after "quit" was pressed, so it must stay unfired; `context` drops it at the end of
    // the test.
    QTimer::singleShot(0, &context, [&] { loop_went_on = true; });
  });

  application().launch();
  EXPECT_TRUE(seen.shown);
  EXPECT_EQ(seen.description, "Integer division by zero\nInteger division by Zero");
  EXPECT_FALSE(loop_went_on);
  EXPECT_FALSE(application().is_launched());
}

// An action runs under the busy cursor; the cursor from before is back after it, also when it
// throws, and before its report shows.
TEST(BusyCursor, CoversEachActionAndEndsWithIt) {
  // overrideCursor() is null when no override is set, which counts as not busy.
  const auto busy = [] {
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor != nullptr && cursor->shape() == Qt::WaitCursor;
  };
  for (const bool throws : {false, true}) {
    bool busy_in_action = false;
    auto* window = new TK_TITLED_WINDOW("busy");
    auto* button = new TK_BUTTON("work", [&] {
      busy_in_action = busy();
      if (throws) runtime::raise("failed");
    });
    window->put(*button);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));

    QObject context;
    // Starts as true, so the check below passes only if the timer really ran and found the cursor
    // restored.
    bool busy_in_report = true;
    // Queued ahead of the answer, so it looks at the cursor while the report is still open.
    QTimer::singleShot(0, &context, [&] { busy_in_report = busy(); });
    REPORT_SEEN seen;
    toolkit_test::answer_report(context, seen, "continue");
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(busy_in_action) << "throws: " << throws;
    // Without an exception there is no dialog; answer_report then finds no modal widget and leaves
    // `seen` untouched, so `shown` equals `throws` in both passes.
    EXPECT_EQ(seen.shown, throws);
    if (throws) {
      EXPECT_FALSE(busy_in_report);
    }
    // Null means that no override is left over, so every one set for the action was taken off
    // again.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "throws: " << throws;
    window->destroy();
    test_support::flush_deletions();
  }
}

}  // namespace
