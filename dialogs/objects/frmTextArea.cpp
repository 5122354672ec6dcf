/*
 * Builds a small form over one text area, fills its name and text from the model, and writes both
 * back when the user confirms. The constructor only reads the model; accept checks the name first
 * and then stores name and text, so a cancelled dialog leaves the text area as it was.
 */
#include "frmTextArea.h"

#include "zExceptions.h"
#include "zLabeledControls.h"
#include "zMemoText.h"
#include "zRegistry.h"
#include "zTextArea.h"

#include "zLayoutGroupBox.h"
#include <QGridLayout>
#include <QResizeEvent>

TFormTextArea::TFormTextArea(TKORTextArea& textArea, QWidget* parent) : TFormSimple(parent), m_textArea(textArea) {
  setObjectName(QStringLiteral("FormTextArea"));
  setWindowTitle(tr("Edit Text Area : ") + textArea.GetName());
  SetRegistryKey(RegistryRootKey);
  HelpButton()->hide();
  PlaceButtons();
  QWidget* client = ClientPanel();
  auto* grid = new QGridLayout(client);
  grid->setContentsMargins(8, 8, 8, 4);

  m_name = new TKORLabeledEdit(client);
  m_name->setObjectName(QStringLiteral("eName"));
  m_name->BoundLabel()->SetCaption(tr("Text area name:"));
  m_text = new TKORLabeledMemo(client);
  m_text->setObjectName(QStringLiteral("memText"));
  m_text->SetLabelPosition(TLabelPosition::lpAbove);
  m_text->BoundLabel()->SetCaption(tr("Text:"));
  m_text->setMinimumSize(292, 100);
  AddLabeledRow(grid, 0, m_name);
  grid->addItem(new QSpacerItem(0, 8), 1, 0);
  AddLabeledRow(grid, 2, m_text);
  grid->setRowStretch(3, 1);
  grid->setColumnStretch(1, 1);

  m_name->setText(textArea.GetName());
  ShowModelText(m_text, textArea.Text());
  SetDesignSize(QSize(423, 368));
}

void TFormTextArea::accept() {
  const QString name = m_name->text();
  // Checked before the first write, so a refused name leaves the text unsaved too. Trimming serves
  // this test only: "  " is refused, while " Note " is passed on with its blanks.
  if (name.trimmed().isEmpty()) {
    m_name->setFocus();
    throw EKORError(tr("Text area name may not be empty."));
  }
  m_textArea.SetName(name);
  // The setter runs only for an edited memo.
  StoreModelText(m_text, [this](const QString& text) { m_textArea.SetText(text); });
  TFormSimple::accept();
}

void TFormTextArea::showEvent(QShowEvent* event) {
  TFormSimple::showEvent(event);
  m_name->setFocus();
}
