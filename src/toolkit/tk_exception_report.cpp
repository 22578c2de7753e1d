/*
 * Turns a caught exception into readable text and puts it in a modal dialog. The static report
 * builds the dialog on the stack, blocks in exec until it is answered, and passes a Quit on to the
 * current application, if there is one. The buttons answer through done, whose value exec returns.
 */
#include "toolkit/tk_exception_report.h"

#include <new>

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "runtime/exceptions.h"
#include "toolkit/tk_application.h"

namespace toolkit {

namespace {

// The name of the exception, then its message when it has one; first what went wrong in plain
// words, where that is known.
std::string description_of(const std::exception_ptr& failure) {
  // Rethrowing is the way to reach the object behind an exception_ptr by its type. The handlers
  // are tried in order, so bad_alloc must stand before its base std::exception.
  try {
    std::rethrow_exception(failure);
  } catch (const runtime::EXCEPTION& e) {
    const std::string kind = std::string(e.name()) + "\n" + e.message();
    return e.explanation().empty() ? kind : e.explanation() + "\n\n" + kind;
  } catch (const std::bad_alloc& e) {
    return std::string("There is not enough memory for this operation.\n\n") + e.what();
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "Unknown exception";
  }
}

}  // namespace

TK_EXCEPTION_REPORT::TK_EXCEPTION_REPORT(const std::string& description) {
  setObjectName("exception_report");
  setWindowTitle("Exception");
  setModal(true);

  auto* text = new QLabel(QString::fromStdString(description));
  text->setObjectName("description");
  // Plain text keeps a message holding "<" or "&" from being read as markup.
  text->setTextFormat(Qt::PlainText);
  text->setTextInteractionFlags(Qt::TextSelectableByMouse);

  auto* continue_button = new QPushButton("Continue");
  continue_button->setObjectName("continue");
  continue_button->setDefault(true);
  connect(continue_button, &QPushButton::clicked, this, [this] { done(CONTINUE); });

  auto* quit_button = new QPushButton("Quit");
  quit_button->setObjectName("quit");
  connect(quit_button, &QPushButton::clicked, this, [this] { done(QUIT); });

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(continue_button);
  buttons->addWidget(quit_button);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(text);
  layout->addLayout(buttons);
}

void TK_EXCEPTION_REPORT::report(const std::exception_ptr& failure) {
  TK_EXCEPTION_REPORT dialog(description_of(failure));
  // Closing the dialog otherwise (Escape, title bar) goes on like Continue.
  if (dialog.exec() == QUIT) {
    if (TK_APPLICATION* application = TK_APPLICATION::current()) {
      application->destroy();
    }
  }
}

}  // namespace toolkit
