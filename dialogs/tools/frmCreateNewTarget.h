#pragma once

#include "frmSimple.h"

class QLabel;
class TKORLabeledComboBox;
class TKORLabeledEdit;
class TTargetDatabases;

// "Create new target database": the id and name of a new target and the
// existing target it starts as a copy of. "Create" checks the entries and
// stays open on an error; the files are made by CreateNewTarget afterwards.
class TFormCreateNewTarget : public TFormSimple {
  Q_OBJECT

public:
  TFormCreateNewTarget(const TTargetDatabases& targets, QWidget* parent = nullptr);

  TKORLabeledEdit* IDEdit() const { return m_id; }
  TKORLabeledEdit* NameEdit() const { return m_name; }
  TKORLabeledComboBox* BasedOnCombo() const { return m_basedOn; }
  QLabel* InfoLabel() const { return m_info; }

  QString TargetID() const;
  QString TargetName() const;
  // The catalogue index of the chosen base target; -1 when none is chosen.
  int BaseIndex() const;

  void accept() override;

protected:
  void showEvent(QShowEvent* event) override;

private:
  TKORLabeledEdit* m_id;
  TKORLabeledEdit* m_name;
  TKORLabeledComboBox* m_basedOn;
  QLabel* m_info;
};

// Asks for the new target and makes it (CopyTargetFiles), then tells the user
// where its files are. True when a target was made; an error of the copy is
// thrown after the dialog has closed.
bool CreateNewTarget(TTargetDatabases& targets, QWidget* owner);
