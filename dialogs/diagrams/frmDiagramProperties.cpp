/*
 * Edits a diagram's name and description and, for a subdiagram, which dictionary objects appear on
 * it. The constructor builds the pages and loads them from the diagram; the controls then hold the
 * edits until OK, when the name is checked first and the values and symbols are written straight
 * to the diagram. The dialog is reached through the object dialog registry, under the diagram
 * kind.
 */
#include "frmDiagramProperties.h"

#include "cvDiagramCanvas.h"
#include "cvPanel.h"
#include "zApplication.h"
#include "zDataDictionary.h"
#include "zDiagram.h"
#include "zDiagramCommands.h"
#include "zDiagrams.h"
#include "zEntity.h"
#include "zExceptions.h"
#include "zGuarded.h"
#include "zHelpRouter.h"
#include "zLabeledControls.h"
#include "zLayoutGroupBox.h"
#include "zRegistry.h"
#include "zSelectObjects.h"
#include "zSubCategory.h"

#include <QPushButton>
#include <QGridLayout>
#include <QTabWidget>
#include <QVBoxLayout>

TFormDiagramProperties::TFormDiagramProperties(TKORDiagram& diagram, int page, QWidget* parent)
    : TFormSimple(parent), m_diagram(diagram) {
  setObjectName(QStringLiteral("FormDiagramProperties"));
  setWindowTitle(tr("Diagram : ") + diagram.Name());
  SetRegistryKey(RegistryRootKey);
  PlaceButtons();
  connect(HelpButton(), &QPushButton::clicked, this,
          Guarded(this, [] { ShowHelpTopic(QStringLiteral("Managingsubdiagrams")); }));
  m_pages = new QTabWidget(ClientPanel());
  m_pages->setObjectName(QStringLiteral("PageControl1"));
  auto* clientLayout = new QVBoxLayout(ClientPanel());
  clientLayout->setContentsMargins(4, 4, 4, 4);
  clientLayout->addWidget(m_pages);

  auto* general = new QWidget;
  general->setObjectName(QStringLiteral("tsGeneral"));
  m_pages->addTab(general, tr("General"));
  m_name = new TKORLabeledEdit(general);
  m_name->setObjectName(QStringLiteral("eDiagramName"));
  m_name->BoundLabel()->SetCaption(tr("Diagram name:"));
  m_name->SetLabelPosition(TLabelPosition::lpAbove);
  m_description = new TKORLabeledMemo(general);
  m_description->setObjectName(QStringLiteral("memDescription"));
  m_description->BoundLabel()->SetCaption(tr("Description:"));
  m_description->SetLabelPosition(TLabelPosition::lpAbove);
  auto* generalLayout = new QGridLayout(general);
  generalLayout->setContentsMargins(8, 8, 8, 8);
  generalLayout->setVerticalSpacing(3);
  const int memoRow = AddLabeledRow(generalLayout, 0, m_name);
  generalLayout->addItem(new QSpacerItem(0, 9), memoRow, 0);
  const int last = AddLabeledRow(generalLayout, memoRow + 1, m_description);
  // AddLabeledRow's result serves as the next free row: the spacer takes memoRow, the description
  // starts one below it, and last - 1 is the final row the description uses, which gets the spare
  // height.
  generalLayout->setRowStretch(last - 1, 1);
  generalLayout->setColumnStretch(0, 1);
  KeepDesignWidth(generalLayout, 376);
  m_description->setMinimumHeight(200);

  TKORDiagrams* diagrams = diagram.OwnerList();
  // The main diagram, or one without a list or dictionary, gets no objects page; loading and
  // saving test m_objects and then deal with the name and description alone.
  if (!diagram.IsMainDiagram() && diagrams && diagrams->DataDictionary()) {
    m_objectsPage = new QWidget;
    m_objectsPage->setObjectName(QStringLiteral("tsObjects"));
    m_pages->addTab(m_objectsPage, tr("Add/remove objects"));
    m_objects = new TSelectObjectsPanel(m_objectsPage);
    m_objects->setObjectName(QStringLiteral("SelectObjects"));
    m_objects->SetObjects(diagrams->DataDictionary());
    m_objects->SetDiagramControl(&diagram);
    auto* objectsLayout = new QVBoxLayout(m_objectsPage);
    objectsLayout->setContentsMargins(0, 0, 0, 0);
    objectsLayout->addWidget(m_objects);
  }
  // Needs all tabs in place, since the count is the limit: page 1 is ignored on the main diagram,
  // which has only page 0, and "General" stays in front.
  if (page >= 0 && page < m_pages->count()) m_pages->setCurrentIndex(page);
  // Connected after the starting page is set, so that choice does not trigger it; the first focus
  // comes from showEvent.
  connect(m_pages, &QTabWidget::currentChanged, this, [this] { FocusName(); });
  LoadDiagram();
  // Fixed at the size its controls need, no less than the design's.
  resize(416, 379);
  SetSizeable(false);
}

void TFormDiagramProperties::LoadDiagram() {
  m_name->setText(m_diagram.Name());
  m_description->setPlainText(m_diagram.Description());
  if (!m_objects) return;
  // The list must hold the entities and subcategories before CheckObjects can tick those the
  // diagram's panel shows.
  m_objects->Fill<TKOREntity, TKORSubCategory>();
  QList<TKORNamedObject*> shown;
  if (const TCVPanel* panel = DiagramPanel(&m_diagram)) panel->GetModelObjects(shown);
  m_objects->CheckObjects(shown);
}

void TFormDiagramProperties::showEvent(QShowEvent* event) {
  TFormSimple::showEvent(event);
  FocusName();
}

void TFormDiagramProperties::FocusName() {
  if (m_pages->currentIndex() == 0) m_name->setFocus();
}

// Checks the name before changing anything, so a refused name leaves the diagram's name,
// description and symbols as they were. The refusal is thrown to accept.
void TFormDiagramProperties::SaveDiagram() {
  const QString name = m_name->text();
  QString refusal;
  if (name.trimmed().isEmpty())
    refusal = tr("%1 may not be empty.");
  else if (TKORDiagrams* diagrams = m_diagram.OwnerList(); diagrams && !diagrams->IsNameUnique(name, &m_diagram))
    refusal = tr("%1 is not unique.");
  if (!refusal.isEmpty()) {
    // The name field must be on the visible page to take the focus. The explicit setFocus is
    // needed too: when page 0 is already current, no page change is signalled and FocusName does
    // not run.
    m_pages->setCurrentIndex(0);
    m_name->setFocus();
    throw EKORError(refusal.arg(m_name->BoundLabel()->text()));
  }
  m_diagram.SetName(name);
  m_diagram.SetDescription(m_description->toPlainText());
  if (m_objects) ApplyObjects();
}

// Removes the symbols of unchecked objects that are on the diagram, then passes the whole checked
// list, not just new ticks, to AddObjectsToDiagram with the main diagram as the source.
void TFormDiagramProperties::ApplyObjects() {
  QList<TKORNamedObject*> unchecked;
  m_objects->GetUnchecked(unchecked);
  for (qsizetype i = unchecked.size() - 1; i >= 0; --i)
    if (m_diagram.HasObject(unchecked[i]->ID())) m_diagram.RemoveSymbolsOf(unchecked[i]->ID());
  QList<TKORNamedObject*> checked;
  m_objects->GetChecked(checked);
  if (TKORDiagrams* diagrams = m_diagram.OwnerList())
    AddObjectsToDiagram(checked, diagrams->GetMainDiagram(), &m_diagram);
  if (TCVPanel* panel = DiagramPanel(&m_diagram)) panel->InvalidateAll();
}

void TFormDiagramProperties::accept() {
  // An exception from SaveDiagram ends in RunGuarded and the dialog stays open for correction; it
  // closes with OK only after the save went through.
  if (RunGuarded(this, [this] { SaveDiagram(); })) TFormSimple::accept();
}

void RegisterDiagramPropertiesDialog() {
  RegisterObjectDialog(KORObjectType::Diagram, [](const TKORObjectDialogRequest& request) {
    if (!request.diagram) return false;
    TFormDiagramProperties dialog(*request.diagram, request.page, request.owner);
    return dialog.exec() == QDialog::Accepted;
  });
}
