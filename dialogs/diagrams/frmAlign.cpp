/*
 * Asks how the selected symbols should line up across and down, and on OK applies the answer to
 * the active diagram. The chosen button's index is handed unchanged from the radio groups through
 * the getters to the selection's Align.
 */
#include "frmAlign.h"

#include "cvDiagramCanvas.h"
#include "cvPanel.h"
#include "zApplication.h"
#include "zProjects.h"
#include "zRadioGroup.h"

#include <QPushButton>
#include <QHBoxLayout>

TFormAlign::TFormAlign(QWidget* parent) : TFormSimple(parent) {
  setObjectName(QStringLiteral("FormAlign"));
  setWindowTitle(tr("Align"));
  HelpButton()->hide();
  PlaceButtons();
  QWidget* client = ClientPanel();
  auto* layout = new QHBoxLayout(client);
  layout->setContentsMargins(8, 8, 8, 4);
  layout->setSpacing(11);
  // The order of the captions is the mode number: "Right Sides" is the third one, so GetHorizontal
  // returns 2 and Align receives 2. Moving or inserting a caption would change what the choices
  // do, here and in the vertical group.
  m_horizontal = new TKORRadioGroup(tr("Horizontal: "),
                                    {tr("No Change"), tr("Left Sides"), tr("Right Sides"), tr("Center")}, client);
  m_horizontal->setObjectName(QStringLiteral("rgHorizontal"));
  m_horizontal->setMinimumSize(m_horizontal->minimumSizeHint().expandedTo(QSize(125, 129)));
  layout->addWidget(m_horizontal);
  m_vertical = new TKORRadioGroup(tr("Vertical: "),
                                  {tr("No Change"), tr("Top Sides"), tr("Bottom Sides"), tr("Center")}, client);
  m_vertical->setObjectName(QStringLiteral("rgVertical"));
  m_vertical->setMinimumSize(m_vertical->minimumSizeHint().expandedTo(QSize(125, 129)));
  layout->addWidget(m_vertical);
  m_horizontal->SetItemIndex(0);
  m_vertical->SetItemIndex(0);
  // Fixed at the size its controls need.
  resize(0, 0);
  SetSizeable(false);
}

int TFormAlign::GetHorizontal() const { return m_horizontal->ItemIndex(); }

int TFormAlign::GetVertical() const { return m_vertical->ItemIndex(); }

void AlignSelection() {
  const TKORApplicationHost* host = ApplicationHost();
  TFormAlign dialog(host ? host->window : nullptr);
  if (dialog.exec() != QDialog::Accepted) return;
  // Looked up only after OK; with no panel for an active diagram the choice is dropped.
  if (TCVPanel* panel = DiagramPanel(ActiveDiagramControl()))
    panel->Selection().Align(dialog.GetHorizontal(), dialog.GetVertical());
}
