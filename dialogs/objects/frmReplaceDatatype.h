#pragma once

#include "frmSimple.h"

class QCheckBox;
class TKORDataDictionary;
class TKORDataType;
class TKORLabeledComboBox;
class TKORLabeledIntegerEdit;

// "Search & replace data types": every column of the model (and, when asked,
// every domain) whose type is the searched one, with the searched length and
// precision unless those are ignored, gets the replacement type, with the
// length and precision given or kept. Columns that follow a domain or an
// attribute package are left alone: their type comes from the domain or the
// package and would be derived from it again.
class TFormReplaceDataType : public TFormSimple {
  Q_OBJECT

public:
  TFormReplaceDataType(TKORDataDictionary& dictionary, QWidget* parent = nullptr);

  TKORLabeledComboBox* SearchType() const { return m_searchType; }
  TKORLabeledIntegerEdit* SearchLength() const { return m_searchLength; }
  QCheckBox* IgnoreLength() const { return m_ignoreLength; }
  TKORLabeledIntegerEdit* SearchPrecision() const { return m_searchPrecision; }
  QCheckBox* IgnorePrecision() const { return m_ignorePrecision; }
  TKORLabeledComboBox* ReplaceType() const { return m_replaceType; }
  TKORLabeledIntegerEdit* ReplaceLength() const { return m_replaceLength; }
  QCheckBox* PreserveLength() const { return m_preserveLength; }
  TKORLabeledIntegerEdit* ReplacePrecision() const { return m_replacePrecision; }
  QCheckBox* PreservePrecision() const { return m_preservePrecision; }
  QCheckBox* ReplaceInDomains() const { return m_inDomains; }
  int AttributesReplaced() const { return m_attributes; }
  int DomainsReplaced() const { return m_domains; }

  // Which edits and boxes the two types' capabilities leave open.
  void UpdateControls();
  // Replaces every match and reports the two counts; the diagrams show the
  // new types afterwards.
  void ReplaceAll();
  // Tests one type and replaces it on a match; true when it matched.
  bool ReplaceInType(TKORDataType& type);
  // ReplaceAll, then the dialog closes.
  void accept() override;

private:
  TKORDataDictionary& m_dictionary;
  TKORLabeledComboBox* m_searchType;
  TKORLabeledIntegerEdit* m_searchLength;
  QCheckBox* m_ignoreLength;
  TKORLabeledIntegerEdit* m_searchPrecision;
  QCheckBox* m_ignorePrecision;
  TKORLabeledComboBox* m_replaceType;
  TKORLabeledIntegerEdit* m_replaceLength;
  QCheckBox* m_preserveLength;
  TKORLabeledIntegerEdit* m_replacePrecision;
  QCheckBox* m_preservePrecision;
  QCheckBox* m_inDomains;
  int m_attributes = 0;
  int m_domains = 0;
};
