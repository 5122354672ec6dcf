/*
 * Lets the user link parent columns to child columns by button or by drag and drop, and draws the
 * links between two lists. Initialize copies the relationship's pairs into two parallel working
 * lists; clicks and drops change those alone, and ApplyPairs writes them back. The list boxes only
 * report scrolling, input and drops through signals, which the panel answers by refreshing the
 * button and repainting. List rows stand for attribute indexes, so both lists must be filled in
 * the entities' attribute order.
 */
#include "zLinkedAttributesPanel.h"

#include "zAttribute.h"
#include "zEntity.h"
#include "zGuarded.h"
#include "zRelationship.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>

#include <algorithm>
#include <map>

namespace {

// Fits the 100 pixels that PlaceControls leaves between the lists, 50 taken from each half.
constexpr int kButtonWidth = 90;
constexpr int kButtonTop = 2;
constexpr int kListGap = 4;

// Null for a missing entity and for a row out of range, including the -1 that a list without a
// current row reports.
TKORAttribute* AttributeAt(const TKOREntity* entity, int row) {
  return entity && row >= 0 && row < entity->Attributes().Count() ? entity->GetAttribute(row) : nullptr;
}

int RowOf(const TKOREntity* entity, const TKORAttribute* attribute) {
  return entity && attribute ? entity->Attributes().IndexOf(attribute) : -1;
}

}  // namespace

// ---- The list box -------------------------------------------------------------------------

const char* const TScrollListBox::DragType = "application/x-quintor-linked-attribute";

TScrollListBox::TScrollListBox(QWidget* parent) : QListWidget(parent) {
  setSelectionMode(QAbstractItemView::SingleSelection);
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &TScrollListBox::Scrolled);
}

// Mouse and drop events reach a scroll area in viewport coordinates, which is what indexAt
// expects, so event positions can be passed in unconverted.
int TScrollListBox::RowAt(const QPoint& position) const {
  const QModelIndex index = indexAt(position);
  return index.isValid() ? index.row() : -1;
}

// In each of these input handlers the base class runs first, so the selection has already moved
// when the panel answers Touched by reading it.
void TScrollListBox::keyPressEvent(QKeyEvent* event) {
  QListWidget::keyPressEvent(event);
  Q_EMIT Touched();
}

void TScrollListBox::keyReleaseEvent(QKeyEvent* event) {
  QListWidget::keyReleaseEvent(event);
  Q_EMIT Touched();
}

void TScrollListBox::mousePressEvent(QMouseEvent* event) {
  QListWidget::mousePressEvent(event);
  Q_EMIT Touched();
}

void TScrollListBox::mouseReleaseEvent(QMouseEvent* event) {
  QListWidget::mouseReleaseEvent(event);
  Q_EMIT Touched();
}

void TScrollListBox::mouseDoubleClickEvent(QMouseEvent* event) {
  QListWidget::mouseDoubleClickEvent(event);
  Q_EMIT Touched();
}

// The base handler is skipped once a link drag starts; otherwise the list would treat the same
// movement as its own selection or drag.
void TScrollListBox::mouseMoveEvent(QMouseEvent* event) {
  if (!startsLinkDrags || event->buttons() != Qt::LeftButton || !currentItem()) {
    QListWidget::mouseMoveEvent(event);
    return;
  }
  auto* drag = new QDrag(this);
  auto* data = new QMimeData;
  // The row number is only a payload: the drop side tests the format and then links whatever row
  // is selected in the parent list.
  data->setData(QLatin1String(DragType), QByteArray::number(currentRow()));
  drag->setMimeData(data);
  drag->exec(Qt::LinkAction);
}

// A widget must accept the enter event to receive the moves and the drop that follow.
void TScrollListBox::dragEnterEvent(QDragEnterEvent* event) {
  if (acceptsLinkDrops && event->mimeData()->hasFormat(QLatin1String(DragType)))
    event->acceptProposedAction();
  else
    event->ignore();
}

void TScrollListBox::dragMoveEvent(QDragMoveEvent* event) {
  if (!acceptsLinkDrops || !event->mimeData()->hasFormat(QLatin1String(DragType))) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
  const int row = RowAt(event->position().toPoint());
  // Over the empty space below the last row nothing is emitted, so the row selected last stays
  // selected.
  if (row >= 0) Q_EMIT LinkDragOver(row);
}

void TScrollListBox::dropEvent(QDropEvent* event) {
  if (!acceptsLinkDrops || !event->mimeData()->hasFormat(QLatin1String(DragType))) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
  // May carry -1 for a drop beside the rows; DropOnChildRow filters it out.
  Q_EMIT LinkDropped(RowAt(event->position().toPoint()));
}

// ---- The panel ----------------------------------------------------------------------------

TKORLinkedAttributesPanel::TKORLinkedAttributesPanel(TKORRelationship& relationship, QWidget* parent)
    : QWidget(parent), m_relationship(relationship) {
  setObjectName(QStringLiteral("LinkedAttributesPanel"));
  m_parentLabel = new QLabel(this);
  m_childLabel = new QLabel(this);
  m_parentList = new TScrollListBox(this);
  m_parentList->setObjectName(QStringLiteral("lbParent"));
  m_parentList->startsLinkDrags = true;
  m_childList = new TScrollListBox(this);
  m_childList->setObjectName(QStringLiteral("lbChild"));
  m_childList->acceptsLinkDrops = true;
  m_childList->setAcceptDrops(true);
  // Drag events of a scroll area arrive at its viewport, so that has to accept drops as well.
  m_childList->viewport()->setAcceptDrops(true);
  m_button = new QPushButton(this);
  m_button->setObjectName(QStringLiteral("bLink"));
  connect(m_button, &QPushButton::clicked, this, Guarded(this, [this] { LinkButtonClick(); }));
  for (TScrollListBox* list : {m_parentList, m_childList}) {
    // Lines and button caption depend on scroll position and selection, so every signal that can
    // alter either ends here.
    const auto repaint = [this] {
      UpdateButton();
      update();
    };
    connect(list, &TScrollListBox::Scrolled, this, repaint);
    connect(list, &TScrollListBox::Touched, this, repaint);
    connect(list, &QListWidget::currentRowChanged, this, repaint);
  }
  // Selecting the hovered row also changes the current row, so the button already shows during the
  // drag what a drop would do.
  connect(m_childList, &TScrollListBox::LinkDragOver, this, [this](int row) {
    m_childList->setFocus();
    m_childList->setCurrentRow(row);
  });
  connect(m_childList, &TScrollListBox::LinkDropped, this,
          Guarded(this, [this](int row) { DropOnChildRow(row); }));
  UpdateButton();
}

void TKORLinkedAttributesPanel::Initialize() {
  const TKOREntity* parent = m_relationship.GetParentEntity();
  const TKOREntity* child = m_relationship.GetChildEntity();
  m_parentLabel->setText(parent ? parent->GetName() + u':' : QString());
  m_childLabel->setText(child ? child->GetName() + u':' : QString());
  m_parentLabel->adjustSize();
  m_childLabel->adjustSize();
  m_parentList->clear();
  m_childList->clear();
  if (parent)
    for (const TKORNamedObject* attribute : parent->Attributes()) m_parentList->addItem(attribute->GetName());
  if (child)
    for (const TKORNamedObject* attribute : child->Attributes()) m_childList->addItem(attribute->GetName());
  m_parents.clear();
  m_children.clear();
  for (const TKORNamedObject* object : m_relationship.Pairs()) {
    const auto* pair = static_cast<const TKORPair*>(object);
    TKORAttribute* parentAttribute = m_relationship.FindParentAttribute(pair->KeyID());
    TKORAttribute* childAttribute = m_relationship.FindChildAttribute(pair->ForeignKeyID());
    // A pair whose column is gone (an older file, a damaged one) has nothing
    // to link: it is left out, and so dropped when the pairs are applied.
    if (!parentAttribute || !childAttribute) continue;
    // Appended together, so that index i names the two ends of one link in both lists. Code that
    // changes one list must change the other at the same index.
    m_parents.append(parentAttribute);
    m_children.append(childAttribute);
  }
  // Needed after the new captions, because the labels are placed by their height.
  PlaceControls();
  UpdateButton();
  update();
}

TKORAttribute* TKORLinkedAttributesPanel::SelectedAttribute(const QListWidget* list, const TKOREntity* entity) const {
  // A list can have a current item that is not selected; such a row counts as no selection.
  return list->currentItem() && list->currentItem()->isSelected() ? AttributeAt(entity, list->currentRow()) : nullptr;
}

// With links A-X and B-Y, selecting A and X gives Linked, and C and Z, both without a link, gives
// Free. A and Y gives Unlinked, because each already belongs to another link.
TKORLinkedAttributesPanel::LinkState TKORLinkedAttributesPanel::GetLinkState() const {
  const TKORAttribute* parent = SelectedAttribute(m_parentList, m_relationship.GetParentEntity());
  const TKORAttribute* child = SelectedAttribute(m_childList, m_relationship.GetChildEntity());
  if (!parent || !child) return LinkState::Unlinked;
  for (int i = 0; i < m_parents.size(); ++i)
    if (m_parents[i] == parent && m_children[i] == child) return LinkState::Linked;
  if (!m_parents.contains(parent) && !m_children.contains(child)) return LinkState::Free;
  return LinkState::Unlinked;
}

void TKORLinkedAttributesPanel::LinkButtonClick() {
  TKORAttribute* parent = SelectedAttribute(m_parentList, m_relationship.GetParentEntity());
  TKORAttribute* child = SelectedAttribute(m_childList, m_relationship.GetChildEntity());
  // The state is worked out anew rather than read from the button. Free and Linked both imply two
  // selected columns, so neither pointer is null in those cases.
  switch (GetLinkState()) {
    case LinkState::Free:
      m_parents.append(parent);
      m_children.append(child);
      break;
    case LinkState::Linked: {
      const int index = static_cast<int>(m_parents.indexOf(parent));
      m_parents.removeAt(index);
      m_children.removeAt(index);
      break;
    }
    case LinkState::Unlinked: break;
  }
  UpdateButton();
  update();
}

// Works as a toggle through LinkButtonClick: a drop on a free child connects it to the selected
// parent column, and a drop on the child already linked to that column disconnects the two.
void TKORLinkedAttributesPanel::DropOnChildRow(int row) {
  if (row < 0 || row >= m_childList->count()) return;
  m_childList->setFocus();
  m_childList->setCurrentRow(row);
  LinkButtonClick();
}

// Compares by position, so the same links in another order count as a change. A pair left out by
// Initialize does too: three stored pairs against two working ones return true at once.
bool TKORLinkedAttributesPanel::PairsChanged() const {
  const TKORDatabaseObjectsList& pairs = m_relationship.Pairs();
  if (pairs.Count() != m_parents.size()) return true;
  for (int i = 0; i < pairs.Count(); ++i) {
    const auto* pair = static_cast<const TKORPair*>(pairs.GetItem(i));
    if (pair->KeyID() != m_parents[i]->ID() || pair->ForeignKeyID() != m_children[i]->ID()) return true;
  }
  return false;
}

void TKORLinkedAttributesPanel::ApplyPairs() {
  if (!PairsChanged()) return;
  // Whether the relationship made a column is kept with the pair that names
  // it: a pair that stays is still the same link.
  std::map<std::pair<int, int>, bool> made;
  TKORDatabaseObjectsList& pairs = m_relationship.Pairs();
  for (const TKORNamedObject* object : pairs) {
    const auto* pair = static_cast<const TKORPair*>(object);
    // Must be collected before the pairs are deleted below. A pair that does not know its origin
    // gets no entry, which keeps "unknown" apart from false.
    if (pair->CreatedForeignKeyKnown()) made[{pair->KeyID(), pair->ForeignKeyID()}] = pair->CreatedForeignKey();
  }
  // The pairs go as objects only: their columns stay in the child.
  while (!pairs.IsEmpty()) pairs.DeleteObject(pairs.GetItem(pairs.Count() - 1));
  for (int i = 0; i < m_parents.size(); ++i) {
    TKORPair* pair = m_relationship.AddPair(m_parents[i]->ID(), m_children[i]->ID());
    const auto found = made.find({m_parents[i]->ID(), m_children[i]->ID()});
    // A link new to the relationship has no entry and keeps what AddPair gave it.
    if (found != made.end()) pair->SetCreatedForeignKey(found->second);
  }
}

// Caption, enabled state and colour all follow GetLinkState, so this has to run after each change
// of selection or links.
void TKORLinkedAttributesPanel::UpdateButton() {
  QPalette palette = m_button->palette();
  switch (GetLinkState()) {
    case LinkState::Linked:
      m_button->setText(tr("Disconnect"));
      m_button->setEnabled(true);
      // Without a colour group this sets the colour for all groups, which also replaces the red
      // left by an earlier Unlinked state.
      palette.setColor(QPalette::ButtonText, Qt::darkGreen);
      break;
    case LinkState::Free:
      m_button->setText(tr("Connect"));
      m_button->setEnabled(true);
      palette.setColor(QPalette::ButtonText, Qt::white);
      break;
    case LinkState::Unlinked:
      m_button->setText(tr("Unlinked"));
      m_button->setEnabled(false);
      palette.setColor(QPalette::Disabled, QPalette::ButtonText, Qt::red);
      break;
  }
  m_button->setPalette(palette);
}

// At width 400 the button spans x 155 to 245, the parent list 0 to 150 and the child list starts
// at 250, leaving a gap of 100 for the lines. Below a width of 140 the lists stop shrinking at 20
// pixels. The labels sit just above the lists, beside the button.
void TKORLinkedAttributesPanel::PlaceControls() {
  const int buttonHeight = m_button->sizeHint().height();
  m_button->setGeometry((width() - kButtonWidth) / 2, kButtonTop, kButtonWidth, buttonHeight);
  const int listTop = kButtonTop + buttonHeight + kListGap;
  const int listWidth = std::max(width() / 2 - 50, 20);
  const int listHeight = std::max(height() - listTop, 20);
  m_parentList->setGeometry(0, listTop, listWidth, listHeight);
  m_childList->setGeometry(width() - listWidth, listTop, listWidth, listHeight);
  m_parentLabel->move(m_parentList->x(), listTop - kListGap - m_parentLabel->height());
  m_childLabel->move(m_childList->x(), listTop - kListGap - m_childLabel->height());
}

void TKORLinkedAttributesPanel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  PlaceControls();
}

int TKORLinkedAttributesPanel::RowCentre(const QListWidget* list, int row) const {
  // The rectangle is relative to the viewport, so the list's position and its frame are added.
  // With top 32, a row whose centre lies at -40 in the viewport gives -8, which is clamped to 32.
  const QRect item = list->visualItemRect(list->item(row));
  const int top = list->y() + list->viewport()->y();
  const int centre = top + item.center().y();
  // A row scrolled out of sight is drawn at the list's nearer edge.
  return std::clamp(centre, top, top + list->viewport()->height());
}

void TKORLinkedAttributesPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(QPen(Qt::black, 1, Qt::SolidLine));
  const TKOREntity* parent = m_relationship.GetParentEntity();
  const TKOREntity* child = m_relationship.GetChildEntity();
  // QRect::right() is the last pixel inside the list, so one more is the first pixel of the gap.
  // Drawing must stay in that gap, since the child widgets cover the rest.
  const int parentRight = m_parentList->geometry().right() + 1;
  const int childLeft = m_childList->x() - 1;
  for (int i = 0; i < m_parents.size(); ++i) {
    const int parentRow = RowOf(parent, m_parents[i]);
    const int childRow = RowOf(child, m_children[i]);
    // A column that its entity does not list has no row to draw to.
    if (parentRow < 0 || childRow < 0) continue;
    const int y1 = RowCentre(m_parentList, parentRow);
    const int y2 = RowCentre(m_childList, childRow);
    // Each link is a short level stub at either list with a slanting line between. At width 400
    // the stubs end at x 163 and 237.
    painter.drawLine(parentRight, y1, parentRight + 13, y1);
    painter.drawLine(parentRight + 13, y1, childLeft - 12, y2);
    painter.drawLine(childLeft - 12, y2, childLeft, y2);
    // Arrowheads against each list: strokes growing towards the list.
    for (int k = 1; k <= 4; ++k) {
      // For a parent edge at 150, k = 1 draws at x 154 from y1 - 1 to y1 + 1, and k = 4 at x 151
      // from y1 - 4 to y1 + 4. The child side mirrors this.
      const int half = k;
      painter.drawLine(parentRight + 5 - k, y1 - half, parentRight + 5 - k, y1 + half);
      painter.drawLine(childLeft - 5 + k, y2 - half, childLeft - 5 + k, y2 + half);
    }
  }
}
