#pragma once

#include "frmSimple.h"

#include <QString>

class QGroupBox;
class QRadioButton;
class TKORLabeledFilePicker;

// "Import a SQL file": the script to read and, when the import goes into the
// open project, where the imported objects go. OK refuses an empty name ("SQL
// file is required.") and a file that is not there ("Selected SQL file does
// not exist.").
class TFormImportSQLFile : public TFormSimple {
  Q_OBJECT

public:
  TFormImportSQLFile(bool newProject, QWidget* parent = nullptr);

  QString GetSQLFileName() const;
  bool AddToNewSubdiagram() const;

  TKORLabeledFilePicker* FileEdit() const { return m_file; }
  QGroupBox* DiagramGroup() const { return m_diagram; }

  void accept() override;
  // The check of OK; throws EKORError.
  void Commit();

protected:
  void showEvent(QShowEvent* event) override;

private:
  bool m_newProject;
  TKORLabeledFilePicker* m_file;
  QGroupBox* m_diagram;
  QRadioButton* m_newSubdiagram;
};
