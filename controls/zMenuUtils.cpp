/*
 * Keeps a list of recently used files as actions in a menu, and switches, checks or frees the
 * items of menus and tool bars. The list is read from the registry on construction and written
 * back on destruction; in between, Add reorders it and a click leads through ClickItem to the
 * Clicked signal. Entries are held by guarded pointers, because the menu owns the actions and may
 * delete them first. The free functions keep no state and work on the menu or bar they are given.
 */
#include "zMenuUtils.h"

#include "zExceptions.h"
#include "zGuarded.h"
#include "zRegistry.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

TKORMRU::TKORMRU(QMenu* parentItem, const QString& baseKey, QObject* owner)
    : QObject(owner), m_parentItem(parentItem), m_baseKey(baseKey) {
  // Counted before Load adds entries, so it marks the place below the menu's own items.
  m_firstIndex = static_cast<int>(parentItem->actions().size());
  Load();
}

TKORMRU::~TKORMRU() {
  try {
    Save();
  } catch (...) {
  }
}

QString TKORMRU::SectionKey(int position) const {
  return m_baseKey + QStringLiteral("\\MRU\\Menu") + QString::number(position);
}

QList<QAction*> TKORMRU::Entries() const {
  QList<QAction*> entries;
  // Entries whose action was deleted elsewhere are left out, so Save numbers the rest without
  // gaps.
  for (const QPointer<QAction>& entry : m_entries)
    if (entry != nullptr) entries << entry.data();
  return entries;
}

QString TKORMRU::EntryFile(const QAction* entry) { return entry->data().toString(); }

void TKORMRU::Add(const QString& fileName) {
  if (m_parentItem == nullptr) return;
  QList<QAction*> entries = Entries();
  QString caption = fileName;
  caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
  auto* entry = new QAction(caption, m_parentItem);
  entry->setData(fileName);
  connect(entry, &QAction::triggered, this,
          Guarded(m_parentItem, [this, guard = QPointer<QAction>(entry)] {
            if (guard != nullptr) ClickItem(guard);
          }));
  const QList<QAction*> items = m_parentItem->actions();
  // With an empty list, the new entry goes before whatever now stands at the first index, or to
  // the end if nothing does.
  QAction* before = !entries.isEmpty() ? entries.first() : items.value(m_firstIndex, nullptr);
  m_parentItem->insertAction(before, entry);
  // Old entries go only after the insertion, since one of them may be the action inserted before.
  // Deleting an action also takes it off the menu. With eight entries, a known file leaves eight;
  // a new one makes nine and the last is dropped.
  for (qsizetype i = entries.size() - 1; i >= 0; --i) {
    if (EntryFile(entries.at(i)) == fileName) {
      delete entries.at(i);
      entries.removeAt(i);
    }
  }
  entries.prepend(entry);
  while (entries.size() > MaxEntries) delete entries.takeLast();
  m_entries.clear();
  for (QAction* kept : entries) m_entries << kept;
}

void TKORMRU::Load() {
  // Each Add puts its file on top, so reading from position 7 down to 0 restores the saved order.
  for (int n = MaxEntries - 1; n >= 0; --n) {
    const QString file = ReadRegistryString(SectionKey(n), QStringLiteral("FileName"), QString());
    // A file that is gone stays listed: choosing it says so (ClickItem).
    if (!file.trimmed().isEmpty()) Add(file);
  }
}

void TKORMRU::Save() {
  const QList<QAction*> entries = Entries();
  for (int i = 0; i < entries.size(); ++i)
    WriteRegistryString(SectionKey(i), QStringLiteral("FileName"), EntryFile(entries.at(i)));
}

QAction* TKORMRU::FirstItem() const {
  const QList<QAction*> entries = Entries();
  return entries.isEmpty() ? nullptr : entries.first();
}

void TKORMRU::EnableItems() {
  for (QAction* entry : Entries()) entry->setEnabled(true);
}

QStringList TKORMRU::Files() const {
  QStringList files;
  for (QAction* entry : Entries()) files << EntryFile(entry);
  return files;
}

void TKORMRU::ClickItem(QAction* entry) {
  // The path is copied first, so it stays valid if a receiver of Clicked calls Add and this entry
  // is deleted.
  const QString file = EntryFile(entry);
  if (!QFileInfo::exists(file)) throw EKORError(QStringLiteral("Cannot find file \"%1\".").arg(file));
  Q_EMIT Clicked(file);
}

void CheckMenuItems(QMenu* menu, bool checked) {
  for (QAction* item : menu->actions()) {
    // An action shows a check only when it is checkable. Unchecking leaves that property alone, so
    // plain items do not turn into check items.
    if (checked) item->setCheckable(true);
    item->setChecked(checked);
  }
}

void EnableToolBarControls(QToolBar* toolBar, bool enabled) {
  for (QAction* item : toolBar->actions()) {
    item->setEnabled(enabled);
    if (QWidget* control = toolBar->widgetForAction(item)) control->setEnabled(enabled);
  }
}

void EnableMenuItems(QMenu* menu, bool enabled) {
  for (QAction* item : menu->actions()) {
    item->setEnabled(enabled);
    if (QMenu* subMenu = item->menu()) EnableMenuItems(subMenu, enabled);
  }
}

void EnableMainMenu(QMenuBar* menuBar, bool enabled) {
  for (QAction* item : menuBar->actions())
    if (QMenu* menu = item->menu()) EnableMenuItems(menu, enabled);
}

void FreeMenuSubItems(QMenu* menu) {
  const QList<QAction*> items = menu->actions();
  for (qsizetype i = items.size() - 1; i >= 0; --i) {
    QAction* item = items.at(i);
    menu->removeAction(item);
    // A submenu's own action belongs to the submenu and is freed with it, so only one of the two
    // is deleted. The loop runs over a copy of the action list, which removeAction does not
    // change.
    if (QMenu* subMenu = item->menu(); subMenu != nullptr && subMenu->parent() == menu) delete subMenu;
    else if (item->parent() == menu) delete item;
  }
}
