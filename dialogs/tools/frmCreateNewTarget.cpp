/*
 * Asks for an ID, a name and a database to copy from, and then has the files of a new target
 * database created. CreateNewTarget runs the dialog, whose accept throws on bad input, so the
 * values read afterwards have passed its checks. The same trimming getters feed both the checks
 * and the copying. The chosen list index is used directly as an index into the target catalogue,
 * which ties the order of the combo box to the catalogue's.
 */
#include "frmCreateNewTarget.h"

#include "zExceptions.h"
#include "zFolders.h"
#include "zGuarded.h"
#include "zHelpRouter.h"
#include "zLabeledControls.h"
#include "zLayoutGroupBox.h"
#include "zNewTarget.h"
#include "zPrompt.h"
#include "zRegistry.h"
#include "zTargetDatabases.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace {

// The grid's caption column is made 6 narrower than this, so its minimum is 164.
constexpr int kCaptionWidth = 170;

}  // namespace

TFormCreateNewTarget::TFormCreateNewTarget(const TTargetDatabases& targets, QWidget* parent) : TFormSimple(parent) {
  setObjectName(QStringLiteral("FormCreateNewTarget"));
  setWindowTitle(tr("Create new target database"));
  SetRegistryKey(RegistryRootKey);
  OkButton()->setText(tr("Create"));
  PlaceButtons();
  connect(HelpButton(), &QPushButton::clicked, this,
          Guarded(this, [] { ShowHelpTopic(QStringLiteral("CreatingnewtargetDBMS")); }));

  QWidget* client = ClientPanel();
  m_info = new QLabel(client);
  m_info->setObjectName(QStringLiteral("lInfo"));
  m_info->setWordWrap(true);
  m_info->setText(
      tr("Fill out an ID (for ex. \"ib7\") and a database name (for ex. \"Interbase 7\"). Two files will be created "
         "then: database definition file \"ib7.def\" and data types in \"ib7.typ\"."));
  // All its lines at the design width: a window of fixed size does not grow
  // a wrapping label by itself.
  m_info->setMinimumHeight(m_info->heightForWidth(424));
  auto* grid = new QGridLayout(client);
  // The side margins of 8 leave 424 of the window's width of 440, the width for which the info
  // text is measured above.
  grid->setContentsMargins(8, 8, 8, 4);
  grid->setVerticalSpacing(20);
  grid->addWidget(m_info, 0, 0, 1, 2);
  grid->setColumnMinimumWidth(0, kCaptionWidth - 6);
  grid->setColumnStretch(1, 1);
  KeepDesignWidth(grid, 424);

  // Caption at the left, the controls one below the other.
  int row = 1;
  // Generic because the edits and the combo box are of different types. AddLabeledRow returns the
  // next free row, which is kept in the captured variable; row 0 holds the info text across both
  // columns.
  const auto place = [&](auto* control, const char* name, const QString& caption) {
    control->setObjectName(QLatin1String(name));
    control->SetLabelPosition(TLabelPosition::lpLeft);
    control->BoundLabel()->SetCaption(caption);
    row = AddLabeledRow(grid, row, control);
  };
  m_id = new TKORLabeledEdit(client);
  place(m_id, "eID", tr("Target database ID:"));
  m_name = new TKORLabeledEdit(client);
  place(m_name, "eName", tr("Target database name:"));
  m_basedOn = new TKORLabeledComboBox(client);
  m_basedOn->setEditable(false);
  place(m_basedOn, "cbBasedOn", tr("Initially copy definition from:"));
  // Listed in catalogue order, so that the list index is the catalogue index.
  m_basedOn->addItems(targets.GetNames());
  // Adding to an empty combo box selects its first entry, so the selection is cleared afterwards.
  // The user then has to choose, as accept refuses -1.
  m_basedOn->setCurrentIndex(-1);

  // By now this is the row after the last control, so spare height gathers below the controls and
  // not between them.
  grid->setRowStretch(row, 1);
  // Fixed at the size its controls need, no less than the design's.
  resize(440, 240);
  SetSizeable(false);
}

QString TFormCreateNewTarget::TargetID() const { return m_id->text().trimmed(); }

QString TFormCreateNewTarget::TargetName() const { return m_name->text().trimmed(); }

int TFormCreateNewTarget::BaseIndex() const { return m_basedOn->currentIndex(); }

// A failed check throws before TFormSimple::accept is reached, so the dialog is not closed. The
// first failure decides the message, and the file lookup comes last, once the ID is known to be a
// plain name.
void TFormCreateNewTarget::accept() {
  const auto required = [](const TKORLabeledEdit* edit, const QString& text) {
    if (text.isEmpty()) throw EKORError(tr("%1 may not be empty.").arg(edit->BoundLabel()->text()));
  };
  required(m_id, TargetID());
  required(m_name, TargetName());
  if (BaseIndex() < 0) throw EKORError(tr("No \"copy from database\" selected."));
  // The id becomes the names of the new files.
  CheckPlainName(TargetID(), tr("target ID"));
  // An ID typed as " ib7 " is trimmed and looked up as ib7.def.
  const QString definition = TargetID() + QLatin1String(".def");
  if (!FindTargetFile(definition).isEmpty())
    throw EKORError(tr("There already exists a target DBMS with ID \"%1\".").arg(TargetID()));
  TFormSimple::accept();
}

void TFormCreateNewTarget::showEvent(QShowEvent* event) {
  TFormSimple::showEvent(event);
  m_id->setFocus();
}

bool CreateNewTarget(TTargetDatabases& targets, QWidget* owner) {
  TFormCreateNewTarget dialog(targets, owner);
  if (dialog.exec() != QDialog::Accepted) return false;
  // An index below 0 has been refused by accept, and the list was filled from this same catalogue.
  const TTargetInfo& base = targets.GetByIndex(dialog.BaseIndex());
  const QString id = dialog.TargetID();
  // An exception from the copying goes to the caller, so the message below follows a copy that
  // returned normally.
  CopyTargetFiles(targets, id, dialog.TargetName(), base.ID);
  ShowInfoMessage(QCoreApplication::translate(
                      "TFormCreateNewTarget",
                      "New target DBMS has been added. You can modify the data types now by selecting the appropriate "
                      "menu. You can modify the database settings by opening the file \"%1.def\" with a text editor.")
                      .arg(id));
  return true;
}
