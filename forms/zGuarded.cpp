/*
 * Turns the exception being handled into text and passes it to one replaceable, program-wide
 * handler, which starts out as an error prompt.
 */
#include "zGuarded.h"

#include "frmDialog.h"
#include "zExceptions.h"

#include <QCoreApplication>
#include <QtGlobal>

#include <exception>

namespace {

void ShowErrorBox(QWidget* parent, const QString& message, const QString& /*detail*/) {
  TKORPromptRequest request{TKORDialogKind::Error, message, {{TKORModalResult::OK, QCoreApplication::translate("Forms", "&OK"), true}}};
  ShowPromptDialog(request, parent);
}

TGuardHandler& Handler() {
  // Built on the first call, so a handler can be installed even during static initialisation.
  static TGuardHandler handler = ShowErrorBox;
  return handler;
}

}  // namespace

void SetGuardHandler(TGuardHandler handler) { Handler() = handler ? std::move(handler) : TGuardHandler(ShowErrorBox); }

void HandleCurrentException(QWidget* parent) noexcept {
  QString message;
  QString detail;
  try {
    // The bare throw raises the caller's exception again so the catch clauses can sort it by type;
    // with no exception active it would end the program.
    throw;
  } catch (const EKORError& error) {
    message = error.Message();
    detail = error.Detail();
  } catch (const std::exception& error) {
    message = QString::fromUtf8(error.what());
  } catch (...) {
    message = QCoreApplication::translate("Forms", "An unexpected error occurred.");
  }
  try {
    Handler()(parent, message, detail);
  } catch (...) {
    // The handler itself failed (no memory for the box, a broken handler):
    // there is nobody left to tell but the log.
    qWarning("Error not shown: %s", qUtf8Printable(message));
  }
}
