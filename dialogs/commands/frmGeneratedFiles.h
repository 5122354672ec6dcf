#pragma once

#include "frmSimple.h"

#include <QString>
#include <QStringList>

#include <functional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class TKORProject;

// The files a generation wrote ("Results"), or the project's last generated
// files ("Last generated files"), each viewable; in results mode also the
// version archived for the run, which may be renamed or deleted here.
class TFormGeneratedFiles : public TFormSimple {
  Q_OBJECT

public:
  // Opens a file with the desktop's program for it: above 32 on success (as
  // ShellOpenFile).
  using TFileOpener = std::function<int(const QString& folder, const QString& fileName)>;
  // Shows a file in the program's own viewer.
  using TFileViewer = std::function<void(const QString& path)>;

  // The two modes of the dialog: the files of the run just ended, or the
  // project's last generated files.
  enum class TMode { Results, LastGenerated };

  // `versionNumber` empty: no archived version. The project holds the
  // version; it must outlive the dialog.
  TFormGeneratedFiles(TKORProject* project, const QStringList& files, const QString& versionNumber,
                      TMode mode = TMode::Results, QWidget* parent = nullptr);

  // Stand-ins for tests; empty functions restore ShellOpenFile and ShowSQLFile.
  static void SetFileOpener(TFileOpener opener);
  static void SetFileViewer(TFileViewer viewer);

  // Views the file of that row: script, text and log files with the desktop's
  // program for them (the internal viewer when none can), any other file in
  // the internal viewer, since the desktop could run it. Nothing for a blank row.
  void ViewFile(int row);
  // Gives the archived version the label as typed. Throws "Archived version
  // of your model was deleted." once it was deleted here, "Name may not be
  // empty." for a blank label, "Version label is not unique." when another
  // version has it.
  void RenameVersion(const QString& label);
  // Asks, then marks the version deleted; false when the user said No.
  bool DeleteVersion();

  QListWidget* FileList() const { return m_files; }
  QLineEdit* ArchivedVersionEdit() const { return m_archivedVersion; }
  QWidget* VersioningPanel() const { return m_versioningPanel; }
  QPushButton* RenameButton() const { return m_rename; }
  QPushButton* DeleteButton() const { return m_delete; }

protected:
  void showEvent(QShowEvent* event) override;

private:
  void AskRename();

  TKORProject* m_project;
  QString m_versionNumber;
  bool m_deleted = false;
  QListWidget* m_files;
  QWidget* m_versioningPanel;
  QLineEdit* m_archivedVersion;
  QPushButton* m_view;
  QPushButton* m_rename;
  QPushButton* m_delete;
};

// The generated-files dialog after a generation run, modal.
void ShowGenerationResults(TKORProject* project, const QStringList& files, const QString& versionNumber,
                           QWidget* parent = nullptr);
// The same for the project's last generated files, without a version.
void ShowLastGeneratedFiles(TKORProject* project, const QStringList& files, QWidget* parent = nullptr);
