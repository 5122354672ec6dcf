/*
 * Presents possible relationships between entities for the user to accept or reject before they go
 * into the dictionary. RunSmartRelationshipFinder drives it: FindProposals fills m_proposals and
 * the grid, the dialog runs only if there is something to show, and AddChecked follows on
 * "Continue". The tick state lives in the proposals, and the grid merely displays it. ToggleRow
 * and SetAllTicked therefore change the proposal first and then call ShowTick to redraw the cell.
 */
#include "frmSmartRelationshipFinder.h"

#include "zEntity.h"
#include "zGuarded.h"
#include "zHelpRouter.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Zero-based, so this is the fifth column, after the four text columns that FillGrid writes.
constexpr int kTickColumn = 4;

}  // namespace

TFormSmartRelationshipFinder::TFormSmartRelationshipFinder(TKORDataDictionary& dictionary, QWidget* parent)
    : TFormSimple(parent), m_dictionary(dictionary) {
  setObjectName(QStringLiteral("FormSmartRelationshipFinder"));
  setWindowTitle(tr("Smart relationship finder"));
  OkButton()->setText(tr("&Continue"));
  OkButton()->setObjectName(QStringLiteral("bContinue"));
  CancelButton()->setText(tr("Cancel"));
  PlaceButtons();
  connect(HelpButton(), &QPushButton::clicked, this,
          Guarded(this, [] { ShowHelpTopic(QStringLiteral("Smartrelationshipfinder")); }));

  QWidget* client = ClientPanel();
  auto* layout = new QVBoxLayout(client);
  auto* header = new QLabel(
      tr("The Smart Relationship Finder found some potential relationships. You can find the relationships in the "
         "list below.") +
          QLatin1Char('\n') + tr("Check/Uncheck the relationships. Checked relationships will be added to your data model."),
      client);
  header->setObjectName(QStringLiteral("lHeader"));
  header->setWordWrap(true);
  // A label does not paint its own background by default, so without this the white set in the
  // palette would not show.
  header->setAutoFillBackground(true);
  QPalette palette = header->palette();
  palette.setColor(QPalette::Window, Qt::white);
  header->setPalette(palette);
  header->setMargin(8);
  layout->addWidget(header);

  auto* strip = new QHBoxLayout;
  auto* selectAll = new QToolButton(client);
  selectAll->setObjectName(QStringLiteral("sbSelectAll"));
  selectAll->setToolTip(tr("Select All"));
  selectAll->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
  auto* unselectAll = new QToolButton(client);
  unselectAll->setObjectName(QStringLiteral("sbUnselectAll"));
  unselectAll->setToolTip(tr("Unselect All"));
  unselectAll->setIcon(style()->standardIcon(QStyle::SP_DialogResetButton));
  strip->addWidget(selectAll);
  strip->addWidget(unselectAll);
  strip->addStretch();
  layout->addLayout(strip);
  connect(selectAll, &QToolButton::clicked, this, Guarded(this, [this] { SetAllTicked(true); }));
  connect(unselectAll, &QToolButton::clicked, this, Guarded(this, [this] { SetAllTicked(false); }));

  m_grid = new QTableWidget(0, 5, client);
  m_grid->setObjectName(QStringLiteral("sgRelationships"));
  m_grid->setHorizontalHeaderLabels(
      {tr("Parent"), tr("Parent Attributes"), tr("Child"), tr("Child Attributes"), tr("Add Relationship")});
  m_grid->verticalHeader()->hide();
  m_grid->verticalHeader()->setDefaultSectionSize(18);
  m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_grid->setSelectionMode(QAbstractItemView::NoSelection);
  m_grid->setShowGrid(true);
  layout->addWidget(m_grid, 1);
  // A press anywhere in the tick cell flips it, not just one on the check mark. Presses in the
  // four text columns do nothing.
  connect(m_grid, &QTableWidget::cellPressed, this, Guarded(this, [this](int row, int column) {
            if (column == kTickColumn) ToggleRow(row);
          }));

  m_number = new QLabel(client);
  m_number->setObjectName(QStringLiteral("pNumber"));
  layout->addWidget(m_number);
  resize(720, 420);
}

// Has to run before exec, since the constructor leaves the grid without rows.
int TFormSmartRelationshipFinder::FindProposals() {
  FindPotentialRelationships(m_dictionary, m_proposals);
  FillGrid();
  return static_cast<int>(m_proposals.size());
}

// Row n of the grid stands for m_proposals[n], and ToggleRow, ShowTick and SetAllTicked rely on
// it. Sorting the grid or removing a row on its own would make ticks land on the wrong proposal.
void TFormSmartRelationshipFinder::FillGrid() {
  m_grid->setRowCount(static_cast<int>(m_proposals.size()));
  for (int row = 0; row < m_grid->rowCount(); ++row) {
    const TPotentialRelationship& proposal = *m_proposals[static_cast<size_t>(row)];
    const TKOREntity* parent = proposal.ParentEntity();
    const TKOREntity* child = proposal.ChildEntity();
    // A proposal without a parent or child entity gets an empty cell, so the row is still there
    // and the numbering holds.
    const QString texts[] = {parent ? parent->GetName() : QString(), proposal.ParentText(),
                             child ? child->GetName() : QString(), proposal.ChildText()};
    for (int column = 0; column < 4; ++column) m_grid->setItem(row, column, new QTableWidgetItem(texts[column]));
    auto* tick = new QTableWidgetItem;
    tick->setBackground(QColor(0xE0, 0xE0, 0xE0));
    // Leaves out Qt::ItemIsUserCheckable, so Qt does not change the mark by itself. Otherwise a
    // click on the mark could be handled twice, once by Qt and once by ToggleRow.
    tick->setFlags(Qt::ItemIsEnabled);
    m_grid->setItem(row, kTickColumn, tick);
    // The item must already be in the grid, because ShowTick fetches it from there.
    ShowTick(row);
  }
  m_grid->resizeColumnsToContents();
  // Adds 12 pixels to the width fitted to the contents, so a column fitted at 80 becomes 92.
  for (int column = 0; column < 5; ++column) m_grid->setColumnWidth(column, m_grid->columnWidth(column) + 12);
  m_number->setText(QString::number(m_proposals.size()) + tr(" potential relationships found."));
}

void TFormSmartRelationshipFinder::ShowTick(int row) {
  m_grid->item(row, kTickColumn)
      ->setCheckState(m_proposals[static_cast<size_t>(row)]->ticked ? Qt::Checked : Qt::Unchecked);
}

void TFormSmartRelationshipFinder::ToggleRow(int row) {
  // Also covers a call before FindProposals: with no proposals, row 0 is already out of range.
  if (row < 0 || row >= static_cast<int>(m_proposals.size())) return;
  TPotentialRelationship& proposal = *m_proposals[static_cast<size_t>(row)];
  proposal.ticked = !proposal.ticked;
  ShowTick(row);
}

// Sets the ticks outright instead of flipping them, so a second call with the same value changes
// nothing.
void TFormSmartRelationshipFinder::SetAllTicked(bool ticked) {
  for (size_t row = 0; row < m_proposals.size(); ++row) {
    m_proposals[row]->ticked = ticked;
    ShowTick(static_cast<int>(row));
  }
}

// A result of 0 has several causes, and the message tells them apart: it is filled when nothing
// was found, and stays empty when the user cancelled or no relationship was added.
int RunSmartRelationshipFinder(TKORDataDictionary& dictionary, QString& message, QWidget* owner) {
  message.clear();
  TFormSmartRelationshipFinder dialog(dictionary, owner);
  if (dialog.FindProposals() == 0) {
    message = TFormSmartRelationshipFinder::tr("Smart Relationship Finder did not find any potential relationship.");
    return 0;
  }
  // The dictionary gets its new relationships from AddChecked, so leaving here on Cancel adds
  // none, whatever is ticked.
  if (dialog.exec() != QDialog::Accepted) return 0;
  return dialog.AddChecked();
}
