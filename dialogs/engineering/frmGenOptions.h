#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class QCheckBox;
class QGroupBox;
class TKORDatabaseSettings;
class TKORLabeledEdit;
class TKORSettingsList;

// The generation options as check boxes: which kinds of object a generation
// creates, and the global prefix, the indexes on keys and the conversion of
// domains. Each box stands for one setting of the model's DDSETTINGS ("1" on,
// anything else off); what the target cannot generate is hidden. The generate
// dialog shows it on its "Options" page; other engineering dialogs may too.
//
//   frame.Bind(dictionary.DatabaseSettings());
//   frame.Load(dictionary.DDSETTINGS());
//   ... the user edits ...
//   frame.Save();   // into the list Load was given
class TFrameGenOptions : public QWidget {
  Q_OBJECT

public:
  explicit TFrameGenOptions(QWidget* parent = nullptr);

  // Shows the boxes the target supports and captions the sequences box with
  // the target's name for them. The target must outlive the frame's use.
  void Bind(const TKORDatabaseSettings& target);
  // Sets every box from its setting and remembers the list for Save.
  void Load(TKORSettingsList& settings);
  // Writes every setting into the list of the last Load, shown or not. A
  // target that requires indexes on keys always gets GenIndexes "1"; one
  // without comments GenComments "0". Nothing without a Load.
  void Save();
  // The boxes that belong to a table (constraints, table options, table
  // scripts) follow "Tables": enabled while it is checked, unchecked when not.
  void TablesClick();

  // The control of a setting (the check box, or the prefix edit for
  // GlobalPrefix); none for another name.
  QWidget* Control(const QString& setting) const;
  QGroupBox* ObjectsGroup() const { return m_objects; }
  QGroupBox* AdditionalGroup() const { return m_additional; }

private:
  struct TOption {
    const char* setting;
    QCheckBox* box;
  };

  QCheckBox* AddBox(QGroupBox* group, const char* objectName, const QString& caption, const char* setting);
  void Relayout();
  bool IsBoxShown(const TOption& option) const;

  const TKORDatabaseSettings* m_target = nullptr;
  TKORSettingsList* m_settings = nullptr;
  QGroupBox* m_objects;
  QGroupBox* m_additional;
  QList<TOption> m_options;
  QCheckBox* m_tables = nullptr;
  QCheckBox* m_sequences = nullptr;
  QList<QCheckBox*> m_tableParts;
  TKORLabeledEdit* m_prefix = nullptr;
};
