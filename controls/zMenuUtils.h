#pragma once

#include <QAction>
#include <QList>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QString>

class QMenuBar;
class QToolBar;

// The most recently used project files under a menu item ("Reopen"): at most
// eight, the most recent first, below the items the menu held when the list was
// made. Stored under BaseKey\MRU\Menu0..Menu7, value "FileName", and written
// back when the list is destroyed. An entry shows its path (with "&" doubled,
// so the menu takes no accelerator from it) and keeps it in the action's data,
// so a path holding "&" opens as it is.
class TKORMRU : public QObject {
  Q_OBJECT

public:
  // Records the menu and the key, then Load.
  TKORMRU(QMenu* parentItem, const QString& baseKey, QObject* owner = nullptr);
  // Saves; a failure to write the settings is dropped here, as nothing could
  // show it during shut-down.
  ~TKORMRU() override;

  const QString& BaseKey() const { return m_baseKey; }
  QMenu* ParentItem() const { return m_parentItem; }
  int FirstIndex() const { return m_firstIndex; }
  static constexpr int MaxEntries = 8;

  // Puts the file on top; an entry of exactly the same path (letter case
  // counts) leaves, and entries beyond eight are dropped.
  void Add(const QString& fileName);
  // Adds the stored files, the oldest first, so Menu0 ends on top. Files that
  // no longer exist are kept: choosing one says it cannot be found.
  void Load();
  // Writes the entries to Menu0 onwards. Sections beyond the current count are
  // left as they are. Throws EKORFileError when the settings cannot be written.
  void Save();
  // The top entry; none while the list is empty.
  QAction* FirstItem() const;
  void EnableItems();
  // The entries' files, top first.
  QStringList Files() const;
  QList<QAction*> Entries() const;

  // The file an entry stands for.
  static QString EntryFile(const QAction* entry);
  // Chooses an entry: throws EKORError "Cannot find file "<path>"." when the
  // file is missing (the entry stays), else fires Clicked.
  void ClickItem(QAction* entry);

Q_SIGNALS:
  void Clicked(const QString& fileName);

private:
  QString SectionKey(int position) const;

  QPointer<QMenu> m_parentItem;
  QString m_baseKey;
  int m_firstIndex = 0;
  QList<QPointer<QAction>> m_entries;
};

// Sets the checked state of each direct sub-item (checkable from then on when
// checked).
void CheckMenuItems(QMenu* menu, bool checked);
// Sets the enabled state of each action and control on the tool bar.
void EnableToolBarControls(QToolBar* toolBar, bool enabled);
// Sets the enabled state of every sub-item, nested ones included; the menu's
// own item stays as it is.
void EnableMenuItems(QMenu* menu, bool enabled);
// EnableMenuItems for each top-level menu: the top-level items stay as they are.
void EnableMainMenu(QMenuBar* menuBar, bool enabled);
// Frees every sub-item, the last first; items the menu does not own are only
// taken off it.
void FreeMenuSubItems(QMenu* menu);
