#pragma once

#include "zGridWidths.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class QTreeView;

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class TKORDatabaseObject;
class TKORGrid;
class TKORNamedObject;

// What the dialogs that edit model objects share: their registration with the
// application commands, and the pieces every such dialog is built from (the
// numbered page captions, the grids that keep Enter to themselves, the check
// of a typed value, the column widths kept per grid, the sub-pages that stand
// empty while no row is focused).

// Registers every object dialog of this room with the application commands'
// registry of object dialogs (zApplication.h), by kind. The main window calls
// it once when it is made; calling it again replaces the registrations.
void RegisterObjectDialogs();

// Gives every visible page of the tab widget the caption "&" + its position
// among the visible pages (from 1) + ". " + its own caption. The own captions
// are those the pages had when this was first called for the widget, so it may
// run again after pages were shown or hidden.
void NumberPages(QTabWidget* pages);
// The caption a page had before NumberPages changed it.
QString PageBaseCaption(const QTabWidget* pages, int index);

// While the focus is inside one of the grids, the OK button is not the
// dialog's default button: Enter in a grid moves within it and never closes
// the dialog. OK is the default again once the focus leaves them.
class TKeepEnterInGrids : public QObject {
  Q_OBJECT

public:
  // A child of the OK button; follows the grids added later too.
  explicit TKeepEnterInGrids(QPushButton* okButton);
  void AddGrid(QWidget* grid);

private:
  void FocusChanged(QWidget* old, QWidget* now);

  QPushButton* m_ok;
  QList<QPointer<QWidget>> m_grids;
  bool m_inGrid = false;
};

// The value of a dictionary setting (DDSETTINGS: the name templates and the
// others) of the object's dictionary; empty outside one.
QString DictionarySetting(const TKORDatabaseObject& object, const char* name);

// The check every cell and property editor of an object dialog runs before a
// typed value is stored: the object's CheckPropertyValue, which throws to
// refuse the value. Skipped while the focus is on the dialog's Cancel button
// (the editor commits as the focus leaves it for Cancel, and a cancelled
// dialog keeps nothing of the value anyway).
void CheckValueUnlessCancelling(const QPushButton* cancelButton, TKORNamedObject* object,
                                const QString& propertyName, const QString& value);

// Memos show model texts, whose line breaks are CR LF as in the project file,
// and give them back so. ShowMemoText marks the memo unchanged; StoreMemoText
// hands its text to `store` only when the user changed it since (a text shown
// and not touched is never written back, so nothing changes that was not
// edited), then marks it unchanged again. True when it stored.
void ShowMemoText(QPlainTextEdit* memo, const QString& text);
QString MemoText(const QPlainTextEdit* memo);
bool StoreMemoText(QPlainTextEdit* memo, const std::function<void(const QString& text)>& store);

// One page of the small page control under a dialog's grid: it shows its
// content while a row is focused, and a placeholder text ("No attribute
// selected.") in its place while none is.
class TObjectSubPage : public QWidget {
  Q_OBJECT

public:
  TObjectSubPage(const QString& placeholder, QWidget* parent = nullptr);

  // The widget shown with an object; owned by the page from now on.
  void SetContent(QWidget* content);
  QWidget* Content() const { return m_content; }
  QLabel* Placeholder() const { return m_placeholder; }
  // Content with an object, the placeholder without.
  void ShowObject(bool shown);
  bool ObjectShown() const { return m_shown; }

private:
  QWidget* m_content = nullptr;
  QLabel* m_placeholder;
  bool m_shown = false;
};
