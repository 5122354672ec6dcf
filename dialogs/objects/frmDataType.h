#pragma once

#include "frmSimple.h"
#include "zDataTypesFile.h"

class QCheckBox;
class QLabel;
class TKORLabeledComboBox;
class TKORLabeledEdit;
class TKORLabeledIntegerEdit;

// "Edit Data Type": the fields of one data-type definition of a target's
// list, with a preview of the type text its templates give. The record is
// written on OK only, after the checks; whether it is the default type is
// decided by the list's dialog, not here.
class TFormDataType : public TFormSimple {
  Q_OBJECT

public:
  // Field widths in the data-type file: longer texts are cut when stored.
  static constexpr int kNameWidth = 30;
  static constexpr int kGroupWidth = 20;

  // `types` is the list the definition belongs to (or is to join): a list
  // name is unique in it.
  TFormDataType(const TDefRec& record, const TSLDatatypes& types, QWidget* parent = nullptr);

  // The record as the controls give it, texts cut to their widths.
  TDefRec Record() const;

  TKORLabeledEdit* ListName() const { return m_listName; }
  TKORLabeledEdit* BaseTemplate() const { return m_baseTemplate; }
  TKORLabeledEdit* AddProps() const { return m_addProps; }
  TKORLabeledEdit* AutoNumberProps() const { return m_autoNumberProps; }
  TKORLabeledComboBox* TypeGroup() const { return m_typeGroup; }
  TKORLabeledIntegerEdit* DefaultLength() const { return m_defaultLength; }
  TKORLabeledIntegerEdit* DefaultPrecision() const { return m_defaultPrecision; }
  TKORLabeledIntegerEdit* MaxLength() const { return m_maxLength; }
  QCheckBox* EnableAutoNumbering() const { return m_enableAutoNumbering; }
  QCheckBox* IsAutoNumber() const { return m_isAutoNumber; }
  TKORLabeledEdit* FKName() const { return m_fkName; }
  TKORLabeledEdit* Synonyms() const { return m_synonyms; }
  TKORLabeledIntegerEdit* DefinitionID() const { return m_definitionID; }
  TKORLabeledEdit* Preview() const { return m_preview; }

  // An autonumber-capable type and an autonumber type exclude each other;
  // only an autonumber type names the type of foreign keys to it.
  void UpdateAutoNumberControls();
  // The three templates expanded with sample values.
  void UpdatePreview();
  // Throws EKORError with the first refusal.
  void CheckValues() const;
  void accept() override;

protected:
  void showEvent(QShowEvent* event) override;

private:
  TDefRec m_record;
  const TSLDatatypes& m_types;
  TKORLabeledEdit* m_listName;
  TKORLabeledEdit* m_baseTemplate;
  TKORLabeledEdit* m_addProps;
  TKORLabeledEdit* m_autoNumberProps;
  TKORLabeledComboBox* m_typeGroup;
  TKORLabeledIntegerEdit* m_defaultLength;
  TKORLabeledIntegerEdit* m_defaultPrecision;
  TKORLabeledIntegerEdit* m_maxLength;
  QCheckBox* m_enableAutoNumbering;
  QCheckBox* m_isAutoNumber;
  TKORLabeledEdit* m_fkName;
  TKORLabeledEdit* m_synonyms;
  TKORLabeledIntegerEdit* m_definitionID;
  TKORLabeledEdit* m_preview;
};

// Shows the dialog on a copy of the record; on OK the record takes the
// dialog's fields and the answer is true. Cancel leaves the record as it was.
bool EditDataType(TDefRec& record, const TSLDatatypes& types, QWidget* owner);
