#pragma once

#include "frmSimple.h"

class QLabel;
class QRadioButton;
class TKORDataDictionary;

// "Apply name templates": gives the constraints of one kind, or the
// relationships, the dictionary's default name template of that kind, either
// all of them or only those whose name is empty.
class TFormApplyNameTemplates : public TFormSimple {
  Q_OBJECT

public:
  // `key` is one of the eight template settings (see ApplyNameTemplate).
  TFormApplyNameTemplates(const TKORDataDictionary& dictionary, const QString& key, QWidget* parent = nullptr);

  const QString& Key() const { return m_key; }
  QString InfoText() const;
  // 0 all names, 1 empty names.
  int Scope() const;
  void SetScope(int scope);

private:
  QString m_key;
  QLabel* m_info;
  QRadioButton* m_all;
  QRadioButton* m_empty;
};

// The dialog for the key; on "Apply" the template is applied with the chosen
// scope and "<count> names changes." is shown. True on "Apply".
bool ShowApplyNameTemplate(TKORDataDictionary& dictionary, const QString& key, QWidget* parent);
