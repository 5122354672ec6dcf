#include "frmAlign.h"

#include "cvDiagramCanvas.h"
#include "cvPanel.h"
#include "zApplication.h"
#include "zProjects.h"
#include "zRadioGroup.h"

#include <QPushButton>

TFormAlign::TFormAlign(QWidget* parent) : TFormSimple(parent) {
  setObjectName(QStringLiteral("FormAlign"));
  setWindowTitle(tr("Align"));
  HelpButton()->hide();
  PlaceButtons();
  QWidget* client = ClientPanel();
  client->setMinimumSize(277, 145);
  m_horizontal = new TKORRadioGroup(tr("Horizontal: "),
                                    {tr("No Change"), tr("Left Sides"), tr("Right Sides"), tr("Center")}, client);
  m_horizontal->setObjectName(QStringLiteral("rgHorizontal"));
  m_horizontal->setGeometry(8, 8, 125, 129);
  m_vertical = new TKORRadioGroup(tr("Vertical: "),
                                  {tr("No Change"), tr("Top Sides"), tr("Bottom Sides"), tr("Center")}, client);
  m_vertical->setObjectName(QStringLiteral("rgVertical"));
  m_vertical->setGeometry(144, 8, 125, 129);
  m_horizontal->SetItemIndex(0);
  m_vertical->SetItemIndex(0);
  // Fixed at the size its controls need.
  resize(minimumSizeHint());
  SetSizeable(false);
}

int TFormAlign::GetHorizontal() const { return m_horizontal->ItemIndex(); }

int TFormAlign::GetVertical() const { return m_vertical->ItemIndex(); }

void AlignSelection() {
  const TKORApplicationHost* host = ApplicationHost();
  TFormAlign dialog(host ? host->window : nullptr);
  if (dialog.exec() != QDialog::Accepted) return;
  if (TCVPanel* panel = DiagramPanel(ActiveDiagramControl()))
    panel->Selection().Align(dialog.GetHorizontal(), dialog.GetVertical());
}
