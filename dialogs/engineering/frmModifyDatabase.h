#pragma once

#include "frmSimple.h"

#include <QString>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TKORDBParamsPanel;
class TKORProject;
class TKORSettingsList;

// "Alter database": the version the database holds now ("from"), the version
// it is to become ("to"), the target's modify-database parameters and three
// options. The version lists keep each version's number with its item, so a
// label shared by two versions, or one that reads like the current version,
// still names exactly one. OK ("Generate") checks and collects the values;
// nothing is written to the project here.
class TFormModifyDatabase : public TFormSimple {
  Q_OBJECT

public:
  // Lists the differences of two versions (old, new) with a global prefix.
  using TListDifferences =
      std::function<void(const QString& oldNumber, const QString& newNumber, const QString& prefix)>;

  explicit TFormModifyDatabase(TKORProject& project, QWidget* parent = nullptr);
  ~TFormModifyDatabase() override;

  QComboBox* FromVersionBox() const { return m_from; }
  QComboBox* ToVersionBox() const { return m_to; }
  TKORDBParamsPanel* ParamsPanel() const { return m_params; }
  QLineEdit* PrefixEdit() const { return m_prefix; }
  QCheckBox* AutoIndexesBox() const { return m_autoIndexes; }
  QCheckBox* ConvertDomainsBox() const { return m_convertDomains; }
  QPushButton* ListDifferencesButton() const { return m_listDifferences; }
  void SetOnListDifferences(TListDifferences handler);

  // The chosen versions' numbers; empty for the current version.
  QString FromVersion() const;
  QString ToVersion() const;
  // The values collected by OK: the parameters, GlobalPrefix,
  // AUTOCREATEINDEXESONKEYS and ConvertDomains.
  const TKORSettingsList& Settings() const { return *m_settings; }

  // The checks and collection of OK; throws EKORError, nothing collected then.
  void Commit();
  void accept() override;

protected:
  // "from" takes the focus: the version the database is at comes first.
  void showEvent(QShowEvent* event) override;

private:
  // Throws "Selected versions are identical." when both lists name one version.
  void CheckVersionsDiffer() const;
  void VersionChanged();
  bool IsDictionaryOnly(const QString& number) const;

  TKORProject& m_project;
  std::unique_ptr<TKORSettingsList> m_settings;
  QLabel* m_info = nullptr;
  QComboBox* m_from = nullptr;
  QComboBox* m_to = nullptr;
  TKORDBParamsPanel* m_params = nullptr;
  QLineEdit* m_prefix = nullptr;
  QCheckBox* m_autoIndexes = nullptr;
  QCheckBox* m_convertDomains = nullptr;
  QPushButton* m_listDifferences = nullptr;
  TListDifferences m_onListDifferences;
};

// Shows the alter dialog on the project. True on OK, with the two version
// numbers (empty: the current model) and the dialog's values added to
// `settings`; false on Cancel, the outputs left alone.
bool ShowAlterDatabaseDialog(TKORProject& project, QString& fromVersion, QString& toVersion,
                             TKORSettingsList& settings, QWidget* owner = nullptr);
