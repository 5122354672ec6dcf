/*
 * Lets the user pick one name from a list of target databases. The constructor fills the list,
 * selects the remembered name if it is still offered, and ties the OK button to the selection.
 * After the dialog is accepted, the caller reads the choice with GetSelectedTarget().
 */
#include "frmSelectTarget.h"

#include "zRegistry.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TFormSelectTarget::TFormSelectTarget(const QStringList& names, const QString& selected, QWidget* parent)
    : TFormSimple(parent) {
  setObjectName(QStringLiteral("FormSelectTarget"));
  setWindowTitle(tr("New project"));
  SetRegistryKey(RegistryRootKey);
  HelpButton()->hide();
  PlaceButtons();
  QWidget* client = ClientPanel();
  auto* layout = new QVBoxLayout(client);
  layout->addWidget(new QLabel(tr("Please select a target DBMS:"), client));
  m_targets = new QListWidget(client);
  m_targets->setObjectName(QStringLiteral("lbTargets"));
  m_targets->addItems(names);
  // indexOf gives -1 for a name that is not offered; no row is selected then and OK starts
  // disabled.
  const int index = names.indexOf(selected);
  if (index >= 0) m_targets->setCurrentRow(index);
  // Without a chosen target there is nothing to make a project for: OK waits
  // for a selection (a remembered target may have left the catalogue).
  auto followSelection = [this] { OkButton()->setEnabled(!GetSelectedTarget().isEmpty()); };
  connect(m_targets, &QListWidget::itemSelectionChanged, this, followSelection);
  followSelection();
  connect(m_targets, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
  layout->addWidget(m_targets);
}

void TFormSelectTarget::showEvent(QShowEvent* event) {
  TFormSimple::showEvent(event);
  // Scrolling waits until the form is shown, when the list has its real height.
  if (QListWidgetItem* current = m_targets->currentItem()) m_targets->scrollToItem(current);
  m_targets->setFocus(Qt::OtherFocusReason);
}

QString TFormSelectTarget::GetSelectedTarget() const {
  const QListWidgetItem* item = m_targets->currentItem();
  // The current item can be unselected, for instance after a Ctrl+click on it, so being current is
  // not enough to count as chosen.
  return item && item->isSelected() ? item->text() : QString();
}
