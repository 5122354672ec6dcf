#pragma once

#include "frmSimple.h"
#include "zObjectTypes.h"

#include <QList>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QRadioButton;
class TKORDataDictionary;

// "Naming tool": a search and replace in names, or a change of letter case,
// over the kinds of objects ticked. OK ("Execute") applies it; a failed check
// keeps the dialog open and renames nothing. Triggers, sequences, views and
// procedures are offered only where the dictionary's target has them.
class TFormNamingTool : public TFormSimple {
  Q_OBJECT

public:
  TFormNamingTool(TKORDataDictionary& dictionary, QWidget* parent = nullptr);

  // The check box of the kind; none for a kind the tool does not rename.
  QCheckBox* KindBox(TKORObjectType kind) const;
  QList<TKORObjectType> TickedKinds() const;
  // The number of names the last Execute changed.
  int Renamed() const { return m_renamed; }

  void accept() override;

private:
  void NormaliseRadios();

  TKORDataDictionary& m_dictionary;
  QRadioButton* m_searchAndReplace;
  QRadioButton* m_case;
  QLineEdit* m_search;
  QLineEdit* m_replace;
  QComboBox* m_caseMode;
  QGroupBox* m_applyTo;
  QList<QPair<TKORObjectType, QCheckBox*>> m_kinds;
  int m_renamed = 0;
};
