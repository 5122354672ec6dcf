#pragma once

#include "frmSimple.h"
#include "zReports.h"

class QGroupBox;
class QLabel;
class QListWidget;
class QTabWidget;
class TKORLabeledComboBox;
class TKORLabeledDirectoryPicker;
class TKORLabeledFilePicker;
class TKORProject;

// "Generate ... report": the report definition of one kind, the output file
// (the folder for HTML), the diagram, the style sheet (HTML) and the options
// the definition offers and the project's target supports. It generates
// nothing: on OK it stores the choices in the report settings of the
// process-wide options, which the report command runs.
class TFormGenerateReport : public TFormSimple {
  Q_OBJECT

public:
  // Loads the definitions of the templates folder (a missing definitions
  // file throws and no dialog is made) and the project's diagrams (none
  // without a project). The remembered output file takes the kind's extension.
  TFormGenerateReport(QWidget* parent, TKORReportKind kind, const TKORProject* project,
                      const QString& templatesFolder = ReportTemplatesFolder());

  TKORReportKind Kind() const { return m_kind; }
  // The options bits 0 to 22 that the project's target supports.
  TKORReportOptions AvailableOptions() const;
  // Rebuilds the option list for the selected report: its options that the
  // target supports, all checked.
  void RefreshOptions();

  // Validates (the message keeps the dialog open, its control focused), then
  // stores the settings.
  void accept() override;

  TKORLabeledComboBox* ReportList() const { return m_reportName; }
  TKORLabeledFilePicker* FileEdit() const { return m_file; }
  TKORLabeledDirectoryPicker* DirectoryEdit() const { return m_directory; }
  TKORLabeledComboBox* DiagramList() const { return m_diagram; }
  TKORLabeledComboBox* StyleSheetList() const { return m_styleSheet; }
  QListWidget* OptionList() const { return m_options; }
  QLabel* NoOptionsLabel() const { return m_noOptions; }

protected:
  void showEvent(QShowEvent* event) override;

private:
  void LoadDialog();
  void StoreSettings();
  void FocusReport();
  const TKORReportDefinition* SelectedDefinition() const;

  TKORReportKind m_kind;
  const TKORProject* m_project;
  QString m_templatesFolder;
  TKORReportDefinitions m_definitions;
  QTabWidget* m_pages = nullptr;
  TKORLabeledComboBox* m_reportName = nullptr;
  TKORLabeledFilePicker* m_file = nullptr;
  TKORLabeledDirectoryPicker* m_directory = nullptr;
  TKORLabeledComboBox* m_diagram = nullptr;
  QGroupBox* m_optionsGroup = nullptr;
  QLabel* m_noOptions = nullptr;
  TKORLabeledComboBox* m_styleSheet = nullptr;
  QListWidget* m_options = nullptr;
};

// The output file with the extension of the kind: ".txt", ".html", ".pdf" or
// ".doc" in place of its own (added when it has none); empty stays empty.
QString ReportFileWithKindExtension(const QString& fileName, TKORReportKind kind);

// Shows the report dialog of the kind for the active project modally over the
// main form; true when it closed with OK (the settings are stored then).
bool ShowReportDialog(TKORReportKind kind);
