/*
 * Builds a two-list picker and a version of it tied to a table's attributes. An arrow click goes
 * through MoveSelected, which calls the virtual MoveToChosen or MoveToAvailable once per selected
 * row; the attribute selector overrides both to carry each move over to the ID list while live
 * updating is on. The ID stored under Qt::UserRole links an item to its attribute and travels with
 * it. Refresh fills both lists, so it has to run before ChosenIDs reflects a newly set table or ID
 * list.
 */
#include "zAttributesSelector.h"

#include "zAttribute.h"
#include "zAttributeIDs.h"
#include "zGuarded.h"
#include "zListWidthDelegate.h"
#include "zModelLinks.h"
#include "zNamedObjectsList.h"
#include "zPanelGlyphs.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace {

QListWidget* MakeList(QWidget* parent, const QString& name) {
  auto* list = new QListWidget(parent);
  list->setObjectName(name);
  list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  return list;
}

QToolButton* MakeArrow(QWidget* parent, const QString& name, const char* glyph) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  button->setAutoRaise(true);
  button->setIcon(PanelGlyph(QLatin1String(glyph)));
  button->setFixedSize(25, 25);
  return button;
}

QStringList Texts(const QListWidget* list) {
  QStringList texts;
  texts.reserve(list->count());
  for (int row = 0; row < list->count(); ++row) texts.append(list->item(row)->text());
  return texts;
}

// An empty list measures 0, so it never outweighs the other one in UpdateScrollWidth.
int WidestText(const QFontMetrics& metrics, const QListWidget* list) {
  int widest = 0;
  for (int row = 0; row < list->count(); ++row)
    widest = std::max(widest, metrics.horizontalAdvance(list->item(row)->text()));
  return widest;
}

}  // namespace

// ---------------------------------------------------------------- TKORDualListBox

TKORDualListBox::TKORDualListBox(QWidget* parent) : QWidget(parent) {
  m_availableLabel = new QLabel(this);
  m_chosenLabel = new QLabel(this);
  // Captions come from the owner's texts and names: never read as markup.
  m_availableLabel->setTextFormat(Qt::PlainText);
  m_chosenLabel->setTextFormat(Qt::PlainText);
  m_available = MakeList(this, QStringLiteral("lbAvailable"));
  m_chosen = MakeList(this, QStringLiteral("lbChosen"));
  m_availableLabel->setBuddy(m_available);
  m_chosenLabel->setBuddy(m_chosen);
  // Each delegate is owned by its list; the pointers are kept only to pass on new widths.
  m_availableWidth = new TListWidthDelegate(m_available);
  m_chosenWidth = new TListWidthDelegate(m_chosen);
  m_toChosen = MakeArrow(this, QStringLiteral("sbRight"), "RIGHT1");
  m_toAvailable = MakeArrow(this, QStringLiteral("sbLeft"), "LEFT1");

  // The two buttons sit just above and just below the middle of the lists.
  auto* buttons = new QVBoxLayout;
  buttons->setSpacing(6);
  buttons->addStretch(1);
  buttons->addWidget(m_toChosen);
  buttons->addWidget(m_toAvailable);
  buttons->addStretch(1);

  auto* layout = new QGridLayout(this);
  layout->setContentsMargins(8, 8, 8, 8);
  layout->setHorizontalSpacing(7);
  layout->setVerticalSpacing(4);
  layout->addWidget(m_availableLabel, 0, 0);
  layout->addWidget(m_chosenLabel, 0, 2);
  layout->addWidget(m_available, 1, 0);
  layout->addLayout(buttons, 1, 1);
  layout->addWidget(m_chosen, 1, 2);
  layout->setColumnStretch(0, 1);
  layout->setColumnStretch(2, 1);
  layout->setRowStretch(1, 1);

  connect(m_toChosen, &QToolButton::clicked, this, Guarded(this, [this] { MoveSelectedToChosen(); }));
  connect(m_toAvailable, &QToolButton::clicked, this, Guarded(this, [this] { MoveSelectedToAvailable(); }));
}

void TKORDualListBox::SetAvailableCaption(const QString& text) { m_availableLabel->setText(text); }

void TKORDualListBox::SetChosenCaption(const QString& text) { m_chosenLabel->setText(text); }

QStringList TKORDualListBox::AvailableItems() const { return Texts(m_available); }

QStringList TKORDualListBox::ChosenItems() const { return Texts(m_chosen); }

// Both lists get the larger width: with 80 pixels on the left and 120 on the right, each scrolls
// to 120.
void TKORDualListBox::UpdateScrollWidth() {
  const QFontMetrics metrics(font());
  const int widest = std::max(WidestText(metrics, m_available), WidestText(metrics, m_chosen));
  m_availableWidth->SetTextWidth(widest);
  m_chosenWidth->SetTextWidth(widest);
}

void TKORDualListBox::MoveSelectedToChosen() { MoveSelected(m_available, true); }

void TKORDualListBox::MoveSelectedToAvailable() { MoveSelected(m_chosen, false); }

// With A, B, C, D available and B and D selected, the rows are sorted to 3, 1, so D is taken first
// and the chosen list ends in D, B. Row numbers are copied out before anything moves, because
// model indexes do not stay valid while rows are removed.
void TKORDualListBox::MoveSelected(QListWidget* from, bool toChosen) {
  QList<int> rows;
  for (const QModelIndex& index : from->selectionModel()->selectedRows()) rows.append(index.row());
  if (rows.isEmpty()) return;
  // Last first: taking a row never shifts the rows still to come, and a row
  // is found without a search whatever the list's length.
  std::sort(rows.begin(), rows.end(), std::greater<>());
  from->clearSelection();
  for (const int row : rows) toChosen ? MoveToChosen(row) : MoveToAvailable(row);
  UpdateScrollWidth();
}

// takeItem gives up ownership and addItem hands it to the other list, so callers may read the
// returned item but must not delete it.
QListWidgetItem* TKORDualListBox::MoveToAvailable(int chosenRow) {
  QListWidgetItem* item = m_chosen->takeItem(chosenRow);
  if (item) m_available->addItem(item);
  return item;
}

QListWidgetItem* TKORDualListBox::MoveToChosen(int availableRow) {
  QListWidgetItem* item = m_available->takeItem(availableRow);
  if (item) m_chosen->addItem(item);
  return item;
}

void TKORDualListBox::showEvent(QShowEvent* event) {
  UpdateScrollWidth();
  QWidget::showEvent(event);
}

// ---------------------------------------------------------------- TKORAttributesSelector

TKORAttributesSelector::TKORAttributesSelector(QWidget* parent) : TKORDualListBox(parent) {}

// With attributes 1, 2, 3 and an ID list of 3, 9, 1, the chosen list becomes 3, 1 and the
// available list 2; 9 matches no attribute and is skipped.
void TKORAttributesSelector::Refresh() {
  AvailableList()->clear();
  ChosenList()->clear();
  if (!m_entity) {
    UpdateScrollWidth();
    return;
  }
  auto addItem = [](QListWidget* list, const TKORNamedObject& attribute) {
    auto* item = new QListWidgetItem(attribute.GetName());
    item->setData(Qt::UserRole, attribute.ID());
    list->addItem(item);
  };
  // Holds just the IDs shown as chosen, so the second loop can test each attribute without
  // searching the list.
  QSet<int> chosen;
  if (m_attributeIDs) {
    for (const QString& idText : *m_attributeIDs) {
      // toInt returns 0 for text that is no number, so ok is what tells such text from a real 0.
      bool ok = false;
      const int id = idText.trimmed().toInt(&ok);
      const TKORNamedObject* attribute = ok ? m_entity->Attributes().FindByID(id) : nullptr;
      if (!attribute) continue;
      addItem(ChosenList(), *attribute);
      chosen.insert(id);
    }
  }
  for (const TKORNamedObject* attribute : m_entity->Attributes())
    if (!chosen.contains(attribute->ID())) addItem(AvailableList(), *attribute);
  UpdateScrollWidth();
}

QList<int> TKORAttributesSelector::ChosenIDs() const {
  QList<int> ids;
  ids.reserve(ChosenList()->count());
  for (int row = 0; row < ChosenList()->count(); ++row) ids.append(ItemID(ChosenList()->item(row)));
  return ids;
}

// Gives 0 for a null item and also for an item that carries no ID.
int TKORAttributesSelector::ItemID(const QListWidgetItem* item) {
  return item ? item->data(Qt::UserRole).toInt() : 0;
}

// Null when there is no table, no item or no TKORAttribute under the item's ID; the move overrides
// rely on this to leave the ID list alone.
TKORAttribute* TKORAttributesSelector::AttributeOf(const QListWidgetItem* item) const {
  if (!m_entity || !item) return nullptr;
  return dynamic_cast<TKORAttribute*>(m_entity->Attributes().FindByID(ItemID(item)));
}

// The item can still be read after the base move because the available list now owns it. For a row
// out of range it is null, and the ID list stays as it was.
QListWidgetItem* TKORAttributesSelector::MoveToAvailable(int chosenRow) {
  QListWidgetItem* item = TKORDualListBox::MoveToAvailable(chosenRow);
  if (m_liveUpdate && m_attributeIDs)
    if (const TKORAttribute* attribute = AttributeOf(item)) m_attributeIDs->RemoveAttribute(*attribute);
  return item;
}

// Adding the ID right after each single move keeps the ID list in the order in which items arrive
// in the chosen list.
QListWidgetItem* TKORAttributesSelector::MoveToChosen(int availableRow) {
  QListWidgetItem* item = TKORDualListBox::MoveToChosen(availableRow);
  if (m_liveUpdate && m_attributeIDs)
    if (const TKORAttribute* attribute = AttributeOf(item)) m_attributeIDs->AddAttribute(*attribute);
  return item;
}
