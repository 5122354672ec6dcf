/*
 * Lets the user arrange three sort criteria by moving them up and down a list. The constructor
 * builds the list from the stored option, and the two arrow buttons reorder the rows through
 * Move(). Each row carries its criterion's letter beside the translated caption. accept() joins
 * those letters from top to bottom into the option, so the next form starts with the same order.
 */
#include "frmSortAttributes.h"

#include "zOptions.h"
#include "zRegistry.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Letter and caption of each criterion, in the order a missing one is appended.
struct TCriterion {
  // The value written to the option; it does not depend on the language of the caption.
  QChar letter;
  // Marked for translation here and translated by tr() when the list is filled.
  const char* caption;
};
const TCriterion kCriteria[] = {
    {u'P', QT_TRANSLATE_NOOP("TFormSortAttributes", "Primary Key")},
    {u'U', QT_TRANSLATE_NOOP("TFormSortAttributes", "Unique")},
    {u'R', QT_TRANSLATE_NOOP("TFormSortAttributes", "Required")},
};

}  // namespace

TFormSortAttributes::TFormSortAttributes(QWidget* parent) : TFormSimple(parent) {
  setObjectName(QStringLiteral("FormSortAttributes"));
  setWindowTitle(tr("Sort attributes"));
  SetRegistryKey(RegistryRootKey);
  OkButton()->setText(tr("Sort"));
  HelpButton()->hide();
  PlaceButtons();

  QWidget* client = ClientPanel();
  auto* layout = new QVBoxLayout(client);
  layout->addWidget(new QLabel(tr("Sort all attributes based on:"), client));
  auto* row = new QHBoxLayout;
  m_list = new QListWidget(client);
  m_list->setObjectName(QStringLiteral("ListBox"));
  row->addWidget(m_list, 1);
  auto* buttons = new QVBoxLayout;
  m_up = new QToolButton(client);
  m_up->setObjectName(QStringLiteral("sbUp"));
  m_up->setToolTip(tr("Move Upwards"));
  m_up->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
  m_down = new QToolButton(client);
  m_down->setObjectName(QStringLiteral("sbDown"));
  m_down->setToolTip(tr("Move Downwards"));
  m_down->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
  buttons->addWidget(m_up);
  buttons->addWidget(m_down);
  buttons->addStretch();
  row->addLayout(buttons);
  layout->addLayout(row);
  connect(m_up, &QToolButton::clicked, this, [this] { MoveUp(); });
  connect(m_down, &QToolButton::clicked, this, [this] { MoveDown(); });

  // The stored order first (its first three letters; others, and a letter
  // repeated, add nothing), then whatever it left out.
  QList<const TCriterion*> order;
  // With "RXP" stored, R comes first, X matches nothing, P comes second, and the loop after this
  // one appends U: the list reads R, P, U. An empty option gives P, U, R.
  const QString stored = Options().sortAttributes.left(3);
  for (const QChar letter : stored)
    for (const TCriterion& criterion : kCriteria)
      if (criterion.letter == letter && !order.contains(&criterion)) order.append(&criterion);
  for (const TCriterion& criterion : kCriteria)
    if (!order.contains(&criterion)) order.append(&criterion);
  for (const TCriterion* criterion : std::as_const(order)) {
    auto* item = new QListWidgetItem(tr(criterion->caption), m_list);
    // accept() reads the letter back from here, so the order survives a translated caption.
    item->setData(Qt::UserRole, QString(criterion->letter));
  }
  m_list->setCurrentRow(0);
}

QStringList TFormSortAttributes::Items() const {
  QStringList items;
  for (int i = 0; i < m_list->count(); ++i) items.append(m_list->item(i)->text());
  return items;
}

void TFormSortAttributes::Move(int step) {
  // -1 when no row is current. Moving row 0 up gives target -1 and moving row 2 of three down
  // gives 3; both are refused.
  const int row = m_list->currentRow();
  const int target = row + step;
  if (row < 0 || target < 0 || target >= m_list->count()) return;
  // takeItem hands the item over to this method, and insertItem gives it back to the list. In
  // between nothing else owns it, so no return may come between the two.
  QListWidgetItem* item = m_list->takeItem(row);
  m_list->insertItem(target, item);
  // Taking the row out made another one current. Selecting the moved row again lets repeated
  // clicks carry the same criterion further.
  m_list->setCurrentRow(target);
}

void TFormSortAttributes::accept() {
  QString order;
  // Rows Unique, Required, Primary Key give "URP".
  for (int i = 0; i < m_list->count(); ++i) order += m_list->item(i)->data(Qt::UserRole).toString();
  Options().sortAttributes = order;
  TFormSimple::accept();
}
