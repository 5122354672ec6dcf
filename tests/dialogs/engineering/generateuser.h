#pragma once

// The user of "Generate database" and "Alter database" as the commands' tests
// play it: answers the generate or alter dialog (after `edit` or `editAlter`,
// Generate, or Cancel), the model check's result box and the list of
// generated files, whose rows and archived version it keeps. The progress
// window is left to the run; each look at it counts (only an event loop that
// keeps running gives them), so does the count it shows, and Cancel is
// pressed there when asked, once a table is done. Any other window is a
// failure.

#include "ModalAnswer.h"
#include "frmGenerate.h"
#include "frmGeneratedFiles.h"
#include "frmModelCheck.h"
#include "frmModifyDatabase.h"
#include "frmProgress.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>

#include <functional>
#include <type_traits>

class TGenerateUser {
public:
  std::function<void(TFormGenerate&)> edit;
  std::function<void(TFormModifyDatabase&)> editAlter;
  bool cancelDialog = false;
  bool cancelRun = false;
  int dialogs = 0;
  int checkBoxes = 0;
  int progressLooks = 0;
  // Looks at a count ("done of total"), the largest total seen, and whether
  // Cancel was offered.
  int countedLooks = 0;
  int largestTotal = 0;
  bool cancelOffered = false;
  QStringList listedFiles;
  QString listedVersion;
  bool resultsShown = false;

private:
  TModalAnswer m_answer{[this](QWidget* modal) {
    if (auto* generate = qobject_cast<TFormGenerate*>(modal)) return Answer(*generate, edit);
    if (auto* alter = qobject_cast<TFormModifyDatabase*>(modal)) return Answer(*alter, editAlter);
    if (auto* progress = qobject_cast<TFormProgress*>(modal)) {
      ++progressLooks;
      const auto* bar = progress->findChild<QProgressBar*>(QStringLiteral("bar"));
      const bool counting = bar && bar->isVisible();
      if (counting) {
        ++countedLooks;
        largestTotal = std::max(largestTotal, bar->maximum());
      }
      cancelOffered = cancelOffered || progress->IsCancellable();
      // A generation counts from the start; an alter once it knows its tables.
      if (cancelRun && progress->IsCancellable() && (!m_alterRun || (counting && bar->value() > 0)))
        progress->findChild<QPushButton*>(QStringLiteral("bCancel"))->click();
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

  template <class TDialog>
  bool Answer(TDialog& dialog, const std::function<void(TDialog&)>& change) {
    // Still open after Generate: the dialog refused what was typed.
    if (++dialogs > 1) {
      ADD_FAILURE() << "the dialog stayed open: " << dialog.windowTitle().toStdString();
      dialog.reject();
      return true;
    }
    m_alterRun = std::is_same_v<TDialog, TFormModifyDatabase>;
    if (change) change(dialog);
    if (cancelDialog)
      dialog.reject();
    else
      dialog.OkButton()->click();
    return true;
  }
  bool m_alterRun = false;
};
