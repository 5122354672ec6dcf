#pragma once

#include "frmSimple.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class TKORGrid;
class TKORNamedObject;
class TKORProject;
class TKORVersionInfo;

// "Manage versions": the project's archived versions as working copies of
// their entries. Archiving, relabelling, commenting and deleting touch only
// the copies until "Save changes" (or a confirmed switch) writes them to the
// project; Cancel leaves the project as it was.
class TFormVersions2 : public TFormSimple {
  Q_OBJECT

public:
  // Compares two versions (empty number: the current model), the old first.
  using TCompare = std::function<void(const QString& oldNumber, const QString& newNumber)>;

  TFormVersions2(TKORProject& project, QWidget* parent = nullptr);
  ~TFormVersions2() override;

  TKORGrid* Grid() const { return m_grid; }
  QPlainTextEdit* Comments() const { return m_comments; }
  QPushButton* CompareButton() const { return m_compare; }
  int EntryCount() const { return static_cast<int>(m_entries.size()); }
  TKORVersionInfo* EntryAt(int index) const { return m_entries[static_cast<size_t>(index)].get(); }
  TKORVersionInfo* FocusedEntry() const;
  void FocusEntry(TKORVersionInfo* entry);
  // The number of the version to switch to once the dialog closed; empty for
  // none.
  const QString& SwitchNumber() const { return m_switchNumber; }
  void SetOnCompare(TCompare compare) { m_onCompare = std::move(compare); }

  // The button actions; the errors are thrown.
  void ArchiveCurrentVersion();
  void DeleteVersion();
  void SwitchToVersion();
  void CompareVersions();

  void accept() override;

private:
  void FocusChanged();
  void FitColumns();
  void CommitComments();
  void Save();

  TKORProject& m_project;
  std::vector<std::unique_ptr<TKORVersionInfo>> m_entries;
  QList<TKORNamedObject*> m_rows;
  TKORGrid* m_grid = nullptr;
  QTabWidget* m_commentsPage = nullptr;
  QPlainTextEdit* m_comments = nullptr;
  QPushButton* m_compare = nullptr;
  TKORVersionInfo* m_focused = nullptr;
  QString m_switchNumber;
  TCompare m_onCompare;
};

// The versions dialog on the active project; the number of the version to
// switch to (empty for none). "Compare..." shows the differences of the two
// versions chosen.
QString ManageVersions();
