#include "frmTextArea.h"

#include "zExceptions.h"
#include "zLabeledControls.h"
#include "zMemoText.h"
#include "zRegistry.h"
#include "zTextArea.h"

#include <QResizeEvent>

TFormTextArea::TFormTextArea(TKORTextArea& textArea, QWidget* parent) : TFormSimple(parent), m_textArea(textArea) {
  setObjectName(QStringLiteral("FormTextArea"));
  setWindowTitle(tr("Edit Text Area : ") + textArea.GetName());
  SetRegistryKey(RegistryRootKey);
  HelpButton()->hide();
  PlaceButtons();
  QWidget* client = ClientPanel();
  client->setMinimumSize(300, 160);

  m_name = new TKORLabeledEdit(client);
  m_name->setObjectName(QStringLiteral("eName"));
  m_name->BoundLabel()->SetCaption(tr("Text area name:"));
  m_name->setGeometry(104, 8, 294, 22);
  m_text = new TKORLabeledMemo(client);
  m_text->setObjectName(QStringLiteral("memText"));
  m_text->SetLabelPosition(TLabelPosition::lpAbove);
  m_text->BoundLabel()->SetCaption(tr("Text:"));
  m_text->setGeometry(8, 56, 394, 200);

  m_name->setText(textArea.GetName());
  ShowModelText(m_text, textArea.Text());
  resize(423, 368);
}

void TFormTextArea::accept() {
  const QString name = m_name->text();
  if (name.trimmed().isEmpty()) {
    m_name->setFocus();
    throw EKORError(tr("Text area name may not be empty."));
  }
  m_textArea.SetName(name);
  StoreModelText(m_text, [this](const QString& text) { m_textArea.SetText(text); });
  TFormSimple::accept();
}

void TFormTextArea::showEvent(QShowEvent* event) {
  TFormSimple::showEvent(event);
  m_name->setFocus();
}

void TFormTextArea::resizeEvent(QResizeEvent* event) {
  TFormSimple::resizeEvent(event);
  // The edits grow with the dialog; the label column keeps its width.
  const int width = event->size().width();
  m_name->resize(std::max(width - 129, 40), m_name->height());
  m_text->resize(std::max(width - 29, 40), std::max(ClientPanel()->height() - 74, 40));
}
