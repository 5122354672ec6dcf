#pragma once

#include "frmSimple.h"

#include <QString>

#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QRadioButton;
class TKORDBParamsPanel;
class TKORDatabaseSettings;
class TKORSettingsList;

// "Import a <DBMS> database": the source database's connection parameters,
// the kinds of objects to load and, when the import goes into the open
// project, where the imported objects go. The parameters start from the
// target's definitions, replaced by the values last used for the target (the
// password excepted: it is never stored, only kept for this session). OK
// checks and stores the parameters and the RevEng options and remembers the
// parameters; Cancel remembers nothing.
class TFormImportDatabase : public TFormSimple {
  Q_OBJECT

public:
  TFormImportDatabase(const QString& targetID, bool newProject, QWidget* parent = nullptr);
  ~TFormImportDatabase() override;

  // After OK: the validated parameters with their canonical keys.
  const TKORSettingsList& GetConnectionParams() const;
  // After OK: RevEngSequences, RevEngViews, RevEngTriggers, RevEngRelationships
  // and RevEngProcedures, each "1" or "0".
  const TKORSettingsList& ImportOptions() const { return *m_options; }
  // True when the import goes into the open project and "New subdiagram" is chosen.
  bool AddToNewSubdiagram() const;

  TKORDBParamsPanel* ParamsPanel() const { return m_params; }
  QLabel* InfoLabel() const { return m_info; }
  QGroupBox* ObjectsGroup() const { return m_objects; }
  QGroupBox* DiagramGroup() const { return m_diagram; }
  // chRelationships, chViews, chTriggers, chProcedures, chSequences, in that order.
  QList<QCheckBox*> ObjectBoxes() const;

  void accept() override;
  // The checks and writes of OK; throws EKORError with the first failing check.
  void Commit();

  // The settings key under which the parameters of the target are remembered.
  static QString RememberedParamsKey(const QString& targetID);

protected:
  void showEvent(QShowEvent* event) override;

private:
  void LayOutObjectBoxes();

  QString m_targetID;
  bool m_newProject;
  std::unique_ptr<TKORDatabaseSettings> m_target;
  std::unique_ptr<TKORSettingsList> m_options;
  QLabel* m_info;
  TKORDBParamsPanel* m_params;
  QGroupBox* m_objects;
  QCheckBox* m_relationships;
  QCheckBox* m_views;
  QCheckBox* m_triggers;
  QCheckBox* m_procedures;
  QCheckBox* m_sequences;
  QGroupBox* m_diagram;
  QRadioButton* m_newSubdiagram;
  QRadioButton* m_activeDiagram;
};
