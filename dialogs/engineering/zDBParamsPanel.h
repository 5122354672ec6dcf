#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <memory>

class TKORSettingsList;

// The connection parameters of a target as a column of labelled editors, one
// per known parameter key: edits for SERVERNAME, DATABASENAME, USERNAME, HOST
// and a masked one for PASSWORD, file pickers for DATABASEFILE and the three
// SQL files, a folder picker for DATABASEDIRECTORY, a check box for
// USENTLOGIN and an integer edit for PORT. A parameter of any other name gets
// no editor and is not given back. The generate, import and alter dialogs
// each fill Parameters from the target's parameter definitions and the values
// last used, Build, and in their OK check call ValidateAndStore.
//
// Each editor carries its key itself (KeyOf), so captions may be translated.
// File and folder values are absolute: a relative one is taken in BaseFolder
// (the project's folder), never in the process's current folder, which a
// desktop start leaves anywhere. Folders end with "/".
class TKORDBParamsPanel : public QWidget {
  Q_OBJECT

public:
  explicit TKORDBParamsPanel(QWidget* parent = nullptr);
  ~TKORDBParamsPanel() override;

  // The parameters: names and values in order. Filled by the owner before
  // Build; ValidateAndStore replaces them by what the editors hold.
  TKORSettingsList& Parameters() { return *m_parameters; }
  const TKORSettingsList& Parameters() const { return *m_parameters; }

  // The file pickers' filter ("Description|*.ext|..."); "All files (*.*)|*.*" by default.
  const QString& FileFilter() const { return m_fileFilter; }
  void SetFileFilter(const QString& filter) { m_fileFilter = filter; }
  // The width of every editor's caption; 155 by default.
  int CaptionWidth() const { return m_captionWidth; }
  void SetCaptionWidth(int width) { m_captionWidth = width; }
  // Keys (upper case) that may stay empty, as the modify file of a target
  // that alters the database live without one.
  void SetOptionalKeys(const QStringList& keys) { m_optionalKeys = keys; }
  // Where relative file and folder values lead; the current folder when empty.
  const QString& BaseFolder() const { return m_baseFolder; }
  void SetBaseFolder(const QString& folder) { m_baseFolder = folder; }

  // Makes the editors for the parameters, in their order, each showing its
  // value, and sizes the panel to them (no editor: height 0).
  void Build();
  // The editors of the last Build, in order.
  const QList<QWidget*>& Editors() const { return m_editors; }
  // The editor of a key (any case); none when the panel has none for it.
  QWidget* Editor(const QString& key) const;
  // The canonical upper-case key an editor stands for.
  static QString KeyOf(const QWidget* editor);

  // Clears the list and stores each editor's value under its key.
  void ReadValues(TKORSettingsList& values) const;
  // Checks the editors' values; throws EKORError with the first failing
  // message ("Database name is required.", "Port must be a number.", ...).
  void Validate() const;
  // The checks of Validate on a list of values, for every key it holds; the
  // optional keys may be empty.
  static void ValidateValues(const TKORSettingsList& values, const QStringList& optionalKeys = {});
  // Validate, then ReadValues into Parameters.
  void ValidateAndStore();
  // Gives the focus to the first editor that can take it.
  void FocusFirstEditor();

private:
  void Arrange();
  QString Absolute(const QString& path) const;

  std::unique_ptr<TKORSettingsList> m_parameters;
  QString m_fileFilter;
  int m_captionWidth = 155;
  QString m_baseFolder;
  QStringList m_optionalKeys;
  QList<QWidget*> m_editors;
};
