/*
 * Edits a stamp's name and its choice of items through a name field and a pair of lists. The
 * constructor divides the offered items between the lists, and accept checks both inputs before it
 * writes either back to the stamp.
 */
#include "frmStampProperties.h"

#include "zAttributesSelector.h"
#include "zExceptions.h"
#include "zLabeledControls.h"
#include "zRegistry.h"
#include "zStamp.h"

#include "zLayoutGroupBox.h"
#include <QGridLayout>
#include <QListWidget>

TFormStampProperties::TFormStampProperties(TKORStamp& stamp, const QStringList& items, QWidget* parent)
    : TFormSimple(parent), m_stamp(stamp) {
  setObjectName(QStringLiteral("FormStampProperties"));
  setWindowTitle(tr("Edit Stamp : ") + stamp.GetName());
  SetRegistryKey(RegistryRootKey);
  HelpButton()->hide();
  PlaceButtons();
  QWidget* client = ClientPanel();
  m_name = new TKORLabeledEdit(client);
  m_name->setObjectName(QStringLiteral("eName"));
  m_name->BoundLabel()->SetCaption(tr("Stamp Name:"));
  m_name->setText(stamp.GetName());

  m_items = new TKORDualListBox(client);
  m_items->setObjectName(QStringLiteral("DualListBox"));
  m_items->SetAvailableCaption(tr("Available items:"));
  m_items->SetChosenCaption(tr("Visible items:"));
  m_items->setMinimumSize(286, 180);
  auto* grid = new QGridLayout(client);
  grid->setContentsMargins(8, 8, 8, 4);
  grid->setVerticalSpacing(10);
  AddLabeledRow(grid, 0, m_name);
  grid->addWidget(m_items, 1, 0, 1, 2);
  grid->setColumnStretch(1, 1);
  grid->setRowStretch(1, 1);
  // No item stands in both lists: with A, B, C offered and a stamp showing C, A, the available
  // list gets B and the chosen list C, A. A stamp item that isn't among those offered still
  // appears as chosen.
  for (const QString& item : items)
    if (!stamp.Properties().contains(item)) m_items->AvailableList()->addItem(item);
  m_items->ChosenList()->addItems(stamp.Properties());
  m_items->UpdateScrollWidth();
  resize(311, 293);
  SetSizeable(false);
}

void TFormStampProperties::accept() {
  const QString name = m_name->text();
  QString refusal;
  // Trimming serves the test only; the name is stored with its spaces as typed. If both inputs are
  // refused, the message is the one about the name.
  if (name.trimmed().isEmpty())
    refusal = tr("Stamp name may not be empty.");
  else if (m_items->ChosenList()->count() == 0)
    refusal = tr("At least one item should be visible.");
  if (!refusal.isEmpty()) {
    m_name->setFocus();
    throw EKORError(refusal);
  }
  m_stamp.SetName(name);
  m_stamp.Properties() = m_items->ChosenItems();
  TFormSimple::accept();
}

void TFormStampProperties::showEvent(QShowEvent* event) {
  TFormSimple::showEvent(event);
  m_name->setFocus();
}
