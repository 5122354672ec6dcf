#pragma once

// The user of "Generate database" as the command's tests play it: answers the
// generate dialog (after `edit`, Generate, or Cancel), the model check's
// result box and the list of generated files, whose rows and archived version
// it keeps. The progress window is left to the run; each look at it counts
// (only an event loop that keeps running gives them), and Cancel is pressed
// there when asked. Any other window is a failure.

#include "ModalAnswer.h"
#include "frmGenerate.h"
#include "frmGeneratedFiles.h"
#include "frmModelCheck.h"
#include "frmProgress.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <functional>

class TGenerateUser {
public:
  std::function<void(TFormGenerate&)> edit;
  bool cancelDialog = false;
  bool cancelRun = false;
  int dialogs = 0;
  int checkBoxes = 0;
  int progressLooks = 0;
  QStringList listedFiles;
  QString listedVersion;
  bool resultsShown = false;

private:
  TModalAnswer m_answer{[this](QWidget* modal) {
    if (auto* generate = qobject_cast<TFormGenerate*>(modal)) {
      // Still open after Generate: the dialog refused what was typed.
      if (++dialogs > 1) {
        ADD_FAILURE() << "the generate dialog stayed open";
        generate->reject();
        return true;
      }
      if (edit) edit(*generate);
      if (cancelDialog)
        generate->reject();
      else
        generate->OkButton()->click();
      return true;
    }
    if (auto* progress = qobject_cast<TFormProgress*>(modal)) {
      ++progressLooks;
      if (cancelRun && progress->IsCancellable()) progress->findChild<QPushButton*>(QStringLiteral("bCancel"))->click();
      return false;
    }
    if (auto* results = qobject_cast<TFormGeneratedFiles*>(modal)) {
      resultsShown = true;
      for (int i = 0; i < results->FileList()->count(); ++i) listedFiles.append(results->FileList()->item(i)->text());
      listedVersion = results->VersioningPanel()->isVisible() ? results->ArchivedVersionEdit()->text() : QString();
      results->accept();
      return true;
    }
    // The check window is modal while it checks too; only its result box waits for OK.
    if (auto* check = qobject_cast<TFormModelCheck*>(modal); check && check->ObjectText() == u"Model checked") {
      ++checkBoxes;
      check->accept();
      return true;
    }
    return RejectUnexpected(modal);
  }};
};
