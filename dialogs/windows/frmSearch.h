#pragma once

#include "frmSimple.h"

class QCheckBox;
class QRadioButton;
class TKORLabeledEdit;

// "Search": the text to find in the model and how. The dialog shows the last
// search's text and options and stores them again whenever it closes, Cancel
// included, so that what was typed is there for the next search.
class TFormSearch : public TFormSimple {
  Q_OBJECT

public:
  explicit TFormSearch(QWidget* parent = nullptr);

  TKORLabeledEdit* TextEdit() const { return m_text; }
  // 0 "Project", 1 "Active diagram".
  int ScopeIndex() const;
  void SetScopeIndex(int index);

  void done(int result) override;

protected:
  void showEvent(QShowEvent* event) override;

private:
  TKORLabeledEdit* m_text;
  QCheckBox* m_caseSensitive;
  QCheckBox* m_wholeWordsOnly;
  QRadioButton* m_scopeProject;
  QRadioButton* m_scopeDiagram;
};
