/*
 * Edits one group box's name in a fixed-size dialog. The constructor copies the name into the
 * edit, and accept checks the text and writes it to the group box before the base class closes the
 * dialog.
 */
#include "frmGroupBox.h"

#include "zExceptions.h"
#include "zGroupbox.h"
#include "zLabeledControls.h"
#include "zLayoutGroupBox.h"
#include "zRegistry.h"

#include <QGridLayout>

TformGroupBox::TformGroupBox(TKORGroupbox& groupBox, QWidget* parent) : TFormSimple(parent), m_groupBox(groupBox) {
  setObjectName(QStringLiteral("formGroupBox"));
  setWindowTitle(tr("Edit groupbox : ") + groupBox.GetName());
  SetRegistryKey(RegistryRootKey);
  HelpButton()->hide();
  PlaceButtons();
  m_name = new TKORLabeledEdit(ClientPanel());
  m_name->setObjectName(QStringLiteral("eName"));
  m_name->BoundLabel()->SetCaption(tr("Groupbox name:"));
  m_name->setText(groupBox.GetName());
  auto* grid = new QGridLayout(ClientPanel());
  grid->setContentsMargins(8, 12, 8, 4);
  AddLabeledRow(grid, 0, m_name);
  grid->setColumnStretch(1, 1);
  grid->setRowStretch(1, 1);
  resize(418, 107);
  SetSizeable(false);
}

void TformGroupBox::accept() {
  const QString name = m_name->text();
  try {
    // Trimming serves this test alone: "   " is refused, while " Sales" is checked and stored with
    // its space.
    if (name.trimmed().isEmpty()) throw EKORError(tr("Name of groupbox may not be empty."));
    m_groupBox.CheckName(name, tr("Groupbox name"), m_groupBox.OwningList(), -1, {});
  } catch (...) {
    // Puts the user back in the field, then rethrows so neither SetName nor the base accept runs.
    m_name->setFocus();
    throw;
  }
  m_groupBox.SetName(name);
  TFormSimple::accept();
}

void TformGroupBox::showEvent(QShowEvent* event) {
  TFormSimple::showEvent(event);
  m_name->setFocus();
}
