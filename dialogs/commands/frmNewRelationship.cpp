/*
 * Asks the user for the two entities a new relationship joins. The constructor fills two fixed
 * lists with the same sorted entity names, taken from the diagram passed in. Showing the form
 * clears both choices, and accept() lets it close with OK once each list has a choice. The caller
 * then reads the two names and looks the entities up itself.
 */
#include "frmNewRelationship.h"

#include "cvPanel.h"
#include "zEntity.h"
#include "zLabeledControls.h"
#include "zLayoutGroupBox.h"
#include "zPrompt.h"
#include "zRegistry.h"

#include <QPushButton>

#include <QGridLayout>

#include <algorithm>

TFormNewRelationship::TFormNewRelationship(const TCVPanel& diagram, QWidget* parent) : TFormSimple(parent) {
  setObjectName(QStringLiteral("FormNewRelationship"));
  setWindowTitle(tr("New relationship"));
  SetRegistryKey(RegistryRootKey);
  HelpButton()->hide();
  OkButton()->setText(tr("Create"));
  PlaceButtons();
  QWidget* client = ClientPanel();
  auto* grid = new QGridLayout(client);
  grid->setContentsMargins(8, 8, 8, 4);
  grid->setVerticalSpacing(3);
  KeepDesignWidth(grid, 264);

  QList<TKORNamedObject*> objects;
  diagram.GetModelObjects(objects);
  QStringList names;
  // The diagram also hands over objects of other kinds, and the cast keeps the entities. Names are
  // copied, so the form holds no pointer into the model.
  for (const TKORNamedObject* object : std::as_const(objects))
    if (dynamic_cast<const TKOREntity*>(object)) names.append(object->GetName());
  std::sort(names.begin(), names.end(),
            [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });

  int row = 1;
  // Both calls share `row` by reference: each takes its labelled row and an 8 pixel spacer, so the
  // second list starts below the first.
  auto makeList = [&](const char* name, const QString& caption) {
    auto* list = new TKORLabeledComboBox(client);
    list->setObjectName(QLatin1String(name));
    list->setEditable(false);
    list->addItems(names);
    list->SetLabelPosition(TLabelPosition::lpAbove);
    list->BoundLabel()->SetCaption(caption);
    row = AddLabeledRow(grid, row, list);
    grid->addItem(new QSpacerItem(0, 8), row++, 0);
    return list;
  };
  m_parent = makeList("cbParent", tr("Parent entity:"));
  m_child = makeList("cbChild", tr("Child entity:"));
  grid->setRowStretch(row, 1);
  // Fixed at the size its controls need.
  resize(0, 0);
  SetSizeable(false);
}

QString TFormNewRelationship::GetParentName() const { return m_parent->currentText(); }

QString TFormNewRelationship::GetChildName() const { return m_child->currentText(); }

void TFormNewRelationship::accept() {
  if (GetParentName().isEmpty()) {
    ShowErrorMessage(tr("Parent entity is required."));
    m_parent->setFocus();
    return;
  }
  if (GetChildName().isEmpty()) {
    ShowErrorMessage(tr("Child entity is required."));
    m_child->setFocus();
    return;
  }
  TFormSimple::accept();
}

void TFormNewRelationship::showEvent(QShowEvent* event) {
  TFormSimple::showEvent(event);
  // Filling a combo box selects its first entry. Clearing that here makes the user choose both
  // ends, and an untouched list then fails the test for empty text in accept().
  m_parent->setCurrentIndex(-1);
  m_child->setCurrentIndex(-1);
  m_parent->setFocus();
}
