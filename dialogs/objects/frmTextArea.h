#pragma once

#include "frmSimple.h"

class TKORLabeledEdit;
class TKORLabeledMemo;
class TKORTextArea;

// "Edit Text Area": the name and the text of a text area. The text area is
// written on OK only; a blank name is refused there and the dialog stays open.
// Names of text areas need not be unique.
class TFormTextArea : public TFormSimple {
  Q_OBJECT

public:
  TFormTextArea(TKORTextArea& textArea, QWidget* parent = nullptr);

  TKORLabeledEdit* NameEdit() const { return m_name; }
  TKORLabeledMemo* TextMemo() const { return m_text; }

  // Throws EKORError "Text area name may not be empty." for a blank name.
  void accept() override;

protected:
  void showEvent(QShowEvent* event) override;

private:
  TKORTextArea& m_textArea;
  TKORLabeledEdit* m_name;
  TKORLabeledMemo* m_text;
};
