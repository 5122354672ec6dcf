#pragma once

#include <QString>

class TFormMain;
class QWidget;

// The user settings of the program: the application options and the placement
// of the object browser, the messages window and the six tool bars, kept under the program's
// root key ("Application", "Options", "Search", "Reports", "Toolbars\<name>").

// R\Toolbars, where every tool window and tool bar keeps its placement.
QString ToolbarsKey();

// Reads every option and restores the placements. A stored version other
// than this one makes the run a first run: the Application key is written at
// once. On a first start the three folders take their defaults. Throws
// "Problem reading application settings from registry." when the store cannot
// be read; the options then keep their defaults and WriteSettings writes
// nothing, so a store that could not be read is not overwritten.
void ReadSettings(TFormMain& form);
// Writes every option and placement; nothing while the run is still a first
// run (the start-up has not finished) or the store could not be read. Throws
// "Unable to write to the registry. ..." when a value cannot be written.
void WriteSettings(TFormMain& form);
// "appversionnumber", "firstrun", "firstrunmodel" and "installdir".
void WriteApplicationKey();

// The six tool bars as stored, or at their default places.
void PlaceToolbars(TFormMain& form);
// Forgets the tool bars' stored placements and puts them at their default places.
void RestoreToolbars(TFormMain& form);
void DeleteToolbarKey(const QString& name);
// Forgets the messages window's placement: docked at the bottom, 100 high.
void RestoreMessagesWindow(TFormMain& form);
// Forgets the object browser's placement and widths: docked on the left, 215 wide.
void RestoreObjectBrowser(TFormMain& form);
// The object browser as stored (at least 150 wide), or at its default place.
void RestoreObjectBrowserPlacement(TFormMain& form);
void RestoreMessagesWindowPlacement(TFormMain& form);
