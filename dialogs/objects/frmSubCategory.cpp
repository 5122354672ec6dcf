/*
 * Shows a subcategory's name and texts for editing, with its parent and children as buttons that
 * open the entity behind them. The constructor finds these neighbours through the connections in
 * the owning list and refuses to build the dialog unless there is exactly one parent. The buttons
 * act at once, while the edited name and texts reach the subcategory only in accept.
 */
#include "frmSubCategory.h"

#include "zApplication.h"
#include "zConnection.h"
#include "zDataDictionary.h"
#include "zEntity.h"
#include "zExceptions.h"
#include "zGuarded.h"
#include "zLabeledControls.h"
#include "zLayoutGroupBox.h"
#include "zMemoText.h"
#include "zModelGraph.h"
#include "zRegistry.h"
#include "zSubCategory.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int kBoxWidth = 380;

// A connection end without an object gives an empty name, and so a button without a caption,
// instead of a null access.
QString NameOf(const TKORNamedObject* object) { return object ? object->GetName() : QString(); }

}  // namespace

TFormSubCategory::TFormSubCategory(TKORSubCategory& subCategory, QWidget* parent)
    : TFormSimple(parent), m_subCategory(subCategory) {
  QList<TKORConnection*> parents;
  QList<TKORConnection*> children;
  // Without an owning list both lists stay empty, and the parent check below then refuses the
  // subcategory.
  if (const TKORNamedObjectsList* list = subCategory.OwningList()) {
    // The parent connection is the one in which the subcategory is the child; the connections in
    // which it is the parent lead to its children.
    GetConnectionsByChild(subCategory.ID(), *list, parents);
    GetConnectionsByParent(subCategory.ID(), *list, children);
  }
  // Both none and two or more are refused, before any page is built. The parent button below
  // depends on this when it takes the front element.
  if (parents.size() != 1)
    throw EKORError(tr("Sub-Category \"%1\" is corrupt. The Sub Category must have and can only have one parent "
                       "entity.")
                        .arg(subCategory.GetName()));

  setObjectName(QStringLiteral("FormSubCategory"));
  setWindowTitle(tr("Edit subcategory : ") + subCategory.GetName());
  SetRegistryKey(RegistryRootKey);
  HelpButton()->hide();
  PlaceButtons();
  auto* layout = new QVBoxLayout(ClientPanel());
  layout->setContentsMargins(4, 4, 4, 4);
  m_pages = new QTabWidget(ClientPanel());
  m_pages->setObjectName(QStringLiteral("PageControl"));
  layout->addWidget(m_pages);

  auto* general = new QWidget;
  general->setObjectName(QStringLiteral("tsGeneral"));
  m_pages->addTab(general, tr("&General"));
  m_name = new TKORLabeledEdit(general);
  m_name->setObjectName(QStringLiteral("eSubcategoryName"));
  m_name->BoundLabel()->SetCaption(tr("Subcategory name:"));
  m_name->setText(subCategory.GetName());

  m_parentBox = new QGroupBox(tr("Parent: "), general);
  m_parentBox->setObjectName(QStringLiteral("gpParent"));
  new QVBoxLayout(m_parentBox);
  AddEntityButton(m_parentBox, NameOf(parents.front()->GetParentObject()));

  m_childrenBox = new QGroupBox(tr("Children: "), general);
  m_childrenBox->setObjectName(QStringLiteral("gpChildren"));
  new QVBoxLayout(m_childrenBox);
  for (const TKORConnection* child : std::as_const(children))
    AddEntityButton(m_childrenBox, NameOf(child->GetChildObject()));

  auto* grid = new QGridLayout(general);
  grid->setContentsMargins(8, 10, 8, 8);
  grid->setVerticalSpacing(8);
  AddLabeledRow(grid, 0, m_name);
  grid->addWidget(m_parentBox, 1, 0, 1, 2);
  grid->addWidget(m_childrenBox, 2, 0, 1, 2);
  grid->setColumnStretch(1, 1);
  grid->setRowStretch(3, 1);
  KeepDesignWidth(grid, kBoxWidth);

  m_description = new QPlainTextEdit;
  m_description->setObjectName(QStringLiteral("memDescription"));
  m_pages->addTab(m_description, tr("De&scription"));
  m_toDo = new QPlainTextEdit;
  m_toDo->setObjectName(QStringLiteral("memToDo"));
  m_pages->addTab(m_toDo, tr("&To Do"));
  ShowModelText(m_description, subCategory.Description());
  ShowModelText(m_toDo, subCategory.ToDo());
  // Connected only after all pages exist: adding the first tab already changes the current page,
  // and FocusPage needs the name edit and both memos to be set.
  connect(m_pages, &QTabWidget::currentChanged, this, [this](int page) { FocusPage(page); });

  // Each child adds a row of its button to the dialog.
  resize(kBoxWidth + 32, 0);
  SetSizeable(false);
}

QPushButton* TFormSubCategory::AddEntityButton(QGroupBox* box, const QString& name) {
  auto* button = new QPushButton(name, box);
  // The number is the count of buttons so far: the parent becomes bEntity0 and the children follow
  // from bEntity1 in the order of their connections.
  button->setObjectName(QStringLiteral("bEntity%1").arg(m_buttons.size()));
  // Centred in its group, 25 pixels wider than the name on either side.
  button->setMinimumSize(QFontMetrics(font()).horizontalAdvance(name) + 50, 25);
  box->layout()->addWidget(button);
  box->layout()->setAlignment(button, Qt::AlignHCenter);
  // The name is captured by value because the parameter is a reference that may be gone by the
  // time of the click.
  connect(button, &QPushButton::clicked, this, Guarded(this, [this, name] {
            TKORDataDictionary* dictionary = GetDataDictionary(&m_subCategory);
            // The entity is found by name when clicked: the name is what the
            // button shows, and a name that names no entity opens nothing.
            if (TKOREntity* entity = dictionary ? dictionary->FindEntity(name) : nullptr)
              EditObjectProperties(entity, 1);
          }));
  m_buttons.append(button);
  return button;
}

void TFormSubCategory::FocusPage(int page) {
  // The indexes follow the order in which the constructor adds the tabs, with the to-do memo
  // taking whatever is not 0 or 1. The cast gives the unrelated edit classes a common pointer
  // type.
  QWidget* target = page == 0 ? static_cast<QWidget*>(m_name) : page == 1 ? m_description : m_toDo;
  if (target->isEnabled()) target->setFocus();
}

void TFormSubCategory::showEvent(QShowEvent* event) {
  TFormSimple::showEvent(event);
  // Showing the dialog doesn't change the page, so currentChanged won't set the first focus.
  FocusPage(m_pages->currentIndex());
}

void TFormSubCategory::accept() {
  // The name is written first: should its setter throw, neither text has been stored and the base
  // accept is not reached.
  m_subCategory.SetName(m_name->text());
  StoreModelText(m_toDo, [this](const QString& text) { m_subCategory.SetToDo(text); });
  StoreModelText(m_description, [this](const QString& text) { m_subCategory.SetDescription(text); });
  TFormSimple::accept();
}
