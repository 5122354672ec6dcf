#pragma once

#include <QString>

#include <functional>

class QMenu;
class TTargetDatabases;

// The File and Database menus' "Import" sub-menu: one item per family with a
// target that can import, under it one item per such target, and under that
// "Import <target> from database..." (a native importer) and "Import <target>
// SQL file..." (an SQL target). `import` gets the target's id and whether an
// SQL file is to be read. The menu is emptied first.
void BuildImportMenu(QMenu& menu, const TTargetDatabases& targets,
                     const std::function<void(const QString& targetID, bool sqlFile)>& import);

// Imports a live database (`sqlFile` false) or an SQL script of the target
// into a new project or, when the user wants, into the open one, through the
// application host (zApplication.h). The dialogs, the table selection and the
// import itself all run before anything of the open project changes: a
// cancelled dialog, a failed connection, a failed or cancelled import leave
// it as it was, and an import that finds no table says so and loads nothing.
// The table listing and the import run on a thread of their own under the
// progress window, so the windows keep painting while a server is slow, and
// its Cancel ends them at once ("The import was cancelled." is thrown).
// Then, for a new project, the open one is closed (asking to save it) and a
// project of the imported model made, archived as the imported model; else the
// imported objects join the open project's model on a new subdiagram or the
// active diagram. Only the new entities' symbols are laid out. The import's
// Warnings go to the messages window; its log is offered at the end.
// Errors are thrown.
void DoImport(const QString& targetID, bool sqlFile);
