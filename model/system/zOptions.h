#pragma once

#include "zObjectTypes.h"

#include <QString>
#include <QStringList>

// The process-wide options. The shell loads them from the settings store when
// the main window is first shown and saves them when it closes; the rest of the
// program reads them through Options(). Values absent from the store keep their
// defaults. Registry keys (below the program's root key) and value names are
// given per field.
struct TKOROptions {
  // "Options"
  QString lastDirectory;                 // "lastdirectory", empty
  QString lastTargetDbms = QStringLiteral("Oracle 9i");  // "lasttargetdbms"
  QString dataDirectory = DefaultDataDirectory();          // "datadirectory"
  QString packagesDirectory = DefaultPackagesDirectory();  // "packagesdirectory"
  QString logFilesDirectory = DefaultLogFilesDirectory();  // "logfilesdirectory"
  bool objectBrowser = true;             // "objectbrowser"
  bool messagesWindow = true;            // "messageswindow"
  bool minimap = true;                   // "minimap"
  int leftMinimap = 0;                   // "leftminimap"
  int topMinimap = 0;                    // "topminimap"
  bool displayGrid = false;              // "displaygrid"
  bool displayPageDividers = true;       // "displaypagedividers"
  int gridSize = 30;                     // "gridsize", 10..200
  int gridPointColor = 0;                // "gridpointcolor", a colour value (black)
  bool snapToGrid = false;               // "snaptogrid"
  bool confirmDeletions = true;          // "confirmdeletions"
  bool autoOpen = false;                 // "autoopen"
  bool autoSizeEntities = true;          // "autosizeentities"
  bool displayShadows = true;            // "displayshadows"
  QString sortAttributes = QStringLiteral("PRU");  // "sortattributes"
  int leftObjectBrowserWidth = 215;      // "leftobjectbrowserwidth"
  int rightObjectBrowserWidth = 215;     // "rightobjectbrowserwidth"
  int messageListHeight = 100;           // "messagelistheight"
  QString lastGeneratedFile;             // "lastgeneratedfile", empty
  bool createNewVersion = true;          // "createnewversion": the generate dialog starts checked
  QString fkColumnNameTemplate = QStringLiteral("%columnname%");  // "fkcolumnnamegenerationoption3"
  TKORNameConflictMode nameConflictResolution = TKORNameConflictMode::ReuseExisting;  // "nameconflictresolution"
  bool fkPropagateOnDelete = true;       // "fkpropagateondelete"

  // "Application"
  bool firstRun = true;                  // "firstrun"
  QString firstRunModel = QStringLiteral("licenses.qtr");  // "firstrunmodel"

  // "Search"
  QString searchText;                    // "text", empty
  bool searchCaseSensitive = false;      // "searchcasesensitive"
  bool searchWholeWordsOnly = false;     // "searchwholewordsonly"
  int searchScope = 0;                   // "searchscope": 1 = only the objects on the active diagram

  // "Reports", all empty by default
  QString reportOutputFile;              // "reportoutputfile"
  QString reportOutputDir;               // "reportoutputdir"
  QString htmlReportName;                // "htmlreportname"
  QString textReportName;                // "textreportname"
  QString rtfReportName;                 // "rtfreportname"
  QString pdfReportName;                 // "pdfreportname"
  QString reportStyleSheet;              // "reportstylesheet"
  QString reportDiagramImageFile;        // "reportdiagramimagefile"
  QString reportDiagramName;             // "reportdiagramname"

  // Process-wide values that are not stored.
  bool busy = false;                     // a long operation runs; the main window refuses to close
  QStringList stampFieldNames;           // filled by the main window
  QStringList objectCopyBuffer;          // objects copied by the main window
  QStringList connectorCopyBuffer;       // a copied connector
  QString reportName;                    // the current report run
  int reportImageWidth = 0;
  int reportImageHeight = 0;
  quint32 reportOptions = 0;             // set of report options, bit = option
  int reportKind = 0;
  QString reportRtfImageFile;
  QString reportImageMap;
  // Printer page, read when the main window is created and when printing is set
  // up; these are the values used when no printer is installed.
  int printerOrientation = 0;
  int printerPageWidth = 2400;
  int printerPageHeight = 3357;

  // Every value back to its default (tests; a fresh start).
  void Reset();
  // Reset, then read every stored value from the settings store. A missing,
  // malformed or out-of-range value keeps its default; the three folders accept
  // "\" and always end with "/". Returns the keys ("Application", "Options",
  // "Search", "Reports") that hold a value that is not of its kind (a number
  // or a Boolean that is neither), each once, in that order; "gridpointcolor"
  // is not counted.
  QStringList Load();
  // Writes every stored value; throws EKORFileError when the store cannot be
  // written.
  void Save() const;

  // "lastdirectory" when its trimmed text is not empty, else the empty text.
  QString GetLastDirectory() const;

  // Defaults of the three folders. The program writes into them, so they lie in
  // the user's data folder: dbmstemplates/ (the data folder), packages/ (new
  // packages; the program's own packages/ is searched after it) and logfiles/.
  static QString DefaultDataDirectory();
  static QString DefaultPackagesDirectory();
  static QString DefaultLogFilesDirectory();
};

// The one options object of the process.
TKOROptions& Options();

// Shorthand for Options().GetLastDirectory().
QString GetLastDirectory();
