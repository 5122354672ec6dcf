#pragma once

#include "frmSimple.h"

class TKORGroupbox;
class TKORLabeledEdit;

// "Edit groupbox": the name (the caption) of a group box, written on OK. A
// group box's name is unique among all objects of its dictionary.
class TformGroupBox : public TFormSimple {
  Q_OBJECT

public:
  TformGroupBox(TKORGroupbox& groupBox, QWidget* parent = nullptr);

  TKORLabeledEdit* NameEdit() const { return m_name; }

  // Throws EKORError for a blank name ("Name of groupbox may not be empty.")
  // and for any refusal of the name check; the dialog stays open.
  void accept() override;

protected:
  void showEvent(QShowEvent* event) override;

private:
  TKORGroupbox& m_groupBox;
  TKORLabeledEdit* m_name;
};
