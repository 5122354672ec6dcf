/*
 * Lets the user reorder linked column pairs held in two parallel lists that belong to the caller.
 * The list box is filled from them, and each row carries the index of its pair, so moving rows
 * changes nothing outside the box. On OK the rows are read from top to bottom and both lists are
 * rebuilt in that order. Auto-arrange instead rewrites the caller's lists at once and fills the
 * box again. The two lists must be of equal length, since one index serves both.
 */
#include "frmArrangeLinkedAttributesOrder.h"

#include "zAttribute.h"
#include "zEntity.h"
#include "zGraphics.h"
#include "zGuarded.h"
#include "zRegistry.h"
#include "zRelationship.h"

#include <QLabel>
#include <QListWidget>
#include <QGridLayout>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

TFormArrangeLinkedAttributesOrder::TFormArrangeLinkedAttributesOrder(TKORRelationship& relationship,
                                                                     QList<TKORAttribute*>& parents,
                                                                     QList<TKORAttribute*>& children,
                                                                     QWidget* parent)
    : TFormSimple(parent), m_relationship(relationship), m_parents(parents), m_children(children) {
  setObjectName(QStringLiteral("FormArrangeLinkedAttributesOrder"));
  setWindowTitle(tr("Arrange linked attributes"));
  SetRegistryKey(RegistryRootKey);
  HelpButton()->hide();
  PlaceButtons();
  QWidget* client = ClientPanel();
  auto* caption = new QLabel(tr("Arrange linked attributes:"), client);
  m_list = new QListWidget(client);
  m_list->setObjectName(QStringLiteral("lb"));
  m_list->setMinimumSize(330, 200);
  m_up = new QToolButton(client);
  m_up->setObjectName(QStringLiteral("sbUp"));
  m_up->setToolTip(tr("Move Upwards"));
  m_up->setArrowType(Qt::UpArrow);
  m_up->setAutoRaise(true);
  m_up->setFixedSize(22, 22);
  m_down = new QToolButton(client);
  m_down->setObjectName(QStringLiteral("sbDown"));
  m_down->setToolTip(tr("Move Downwards"));
  m_down->setArrowType(Qt::DownArrow);
  m_down->setAutoRaise(true);
  m_down->setFixedSize(22, 22);
  m_autoArrange = new QPushButton(tr("Auto-arrange based on key order..."), client);
  m_autoArrange->setObjectName(QStringLiteral("bAutoArrange"));
  // The size hint wins over 230 where a longer translated text needs more room.
  m_autoArrange->setMinimumSize(std::max(230, m_autoArrange->sizeHint().width()), 25);
  // The list with its arrows beside it, the button below.
  auto* grid = new QGridLayout(client);
  grid->setContentsMargins(8, 6, 8, 4);
  grid->setVerticalSpacing(3);
  grid->addWidget(caption, 0, 0);
  grid->addWidget(m_list, 1, 0);
  auto* arrows = new QVBoxLayout;
  arrows->addWidget(m_up);
  arrows->addWidget(m_down);
  arrows->addStretch(1);
  grid->addLayout(arrows, 1, 1);
  grid->addWidget(m_autoArrange, 2, 0, Qt::AlignLeft);
  grid->setRowStretch(1, 1);
  connect(m_up, &QToolButton::clicked, this, Guarded(this, [this] { MoveUp(); }));
  connect(m_down, &QToolButton::clicked, this, Guarded(this, [this] { MoveDown(); }));
  connect(m_autoArrange, &QPushButton::clicked, this, Guarded(this, [this] { AutoArrange(); }));
  // Comes after the widgets are made and the lists bound, as it reads both lists and writes to the
  // box.
  Fill();
  SetDesignSize(QSize(380, 310));
}

// Numbers the rows afresh from the current working lists, so any moves not yet applied are
// dropped. It must run again whenever those lists are reordered, or the stored indexes would point
// at other pairs.
void TFormArrangeLinkedAttributesOrder::Fill() {
  m_list->clear();
  for (int i = 0; i < m_parents.size(); ++i) {
    auto* item = new QListWidgetItem(m_parents[i]->GetName() + QLatin1String(" <-> ") + m_children[i]->GetName());
    // The pair is known by its place in the working lists, never by the text:
    // a column name may hold anything.
    item->setData(Qt::UserRole, i);
    m_list->addItem(item);
  }
  // A current row is set from the start so that the arrows have something to move; an empty list
  // has none.
  if (m_list->count() > 0) m_list->setCurrentRow(0);
}

// Exchanges two neighbouring rows and does nothing when either is outside the list. That also
// covers the arrows at both ends and a list without a current row, where currentRow() is -1.
void TFormArrangeLinkedAttributesOrder::Swap(int row, int other) {
  if (row < 0 || other < 0 || row >= m_list->count() || other >= m_list->count()) return;
  const int low = std::min(row, other);
  // Lifting the lower row above the upper one serves both directions: moving row 2 up to 1 and
  // moving row 1 down to 2 both take item 2 and insert it at 1.
  QListWidgetItem* item = m_list->takeItem(low + 1);
  m_list->insertItem(low, item);
  // The selection follows the moved pair, so repeated clicks carry the same pair further.
  m_list->setCurrentRow(other);
}

void TFormArrangeLinkedAttributesOrder::MoveUp() { Swap(m_list->currentRow(), m_list->currentRow() - 1); }

void TFormArrangeLinkedAttributesOrder::MoveDown() { Swap(m_list->currentRow(), m_list->currentRow() + 1); }

void TFormArrangeLinkedAttributesOrder::AutoArrange() {
  const TKOREntity* parent = m_relationship.GetParentEntity();
  if (!parent) return;
  QList<TKORAttribute*> parents;
  QList<TKORAttribute*> children;
  // Walks the parent's columns in their order and picks up the pairs of each: with columns A, B,
  // C, the pairs C <-> x and A <-> y become A <-> y and C <-> x. The inner loop runs on after a
  // match, so a column linked twice keeps both pairs.
  for (TKORNamedObject* object : parent->Attributes())
    for (int i = 0; i < m_parents.size(); ++i)
      if (m_parents[i] == object) {
        parents.append(m_parents[i]);
        children.append(m_children[i]);
      }
  m_parents = parents;
  m_children = children;
  Fill();
}

void TFormArrangeLinkedAttributesOrder::accept() {
  QList<TKORAttribute*> parents;
  QList<TKORAttribute*> children;
  for (int row = 0; row < m_list->count(); ++row) {
    // The index refers to the working lists as they were when the box was filled, so the new order
    // is gathered in local lists and assigned only after the loop. Rows holding 2, 0, 1 turn
    // parents A, B, C into C, A, B, and the children likewise.
    const int pair = m_list->item(row)->data(Qt::UserRole).toInt();
    parents.append(m_parents[pair]);
    children.append(m_children[pair]);
  }
  m_parents = parents;
  m_children = children;
  TFormSimple::accept();
}

void TFormArrangeLinkedAttributesOrder::showEvent(QShowEvent* event) {
  TFormSimple::showEvent(event);
  m_list->setFocus();
}

void ArrangeLinkedAttributes(TKORRelationship& relationship, QList<TKORAttribute*>& parents,
                             QList<TKORAttribute*>& children, QWidget* owner) {
  TFormArrangeLinkedAttributesOrder form(relationship, parents, children, owner);
  form.exec();
}
