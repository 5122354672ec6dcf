#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <functional>

class TKORDataDictionary;
class TKORSettingsList;
struct TKORReportProgress;
struct TKORReportSettings;

// Runs a script template on the (restricted) model: the template path, the
// file its printed output is saved to (text reports only; empty otherwise),
// the model, the project's settings and the settings of the run. The include
// files go to a folder of this run, searched first, then dbmstemplates/ and
// the template's own folder; the template's file functions reach only the
// report's output folder. False when compiling or running reported an error:
// the messages are then shown (ShowScriptErrors) and nothing else happens.
// Throws EKORFileError when the template cannot be read (naming it) or a file
// of the run cannot be written. The compile and run go through the
// progress's runLong when it has one; a cancel there throws EKORError saying
// so and naming the files the template wrote before it, which remain.
bool GenerateFromTemplate(const QString& templatePath, const QString& outputFile, TKORDataDictionary& dictionary,
                          const TKORSettingsList& projectSettings, const TKORReportSettings& settings,
                          const TKORReportProgress& progress);

// The constants of repopt.inc for the settings, in file order.
QList<QPair<QString, QString>> ReportScriptConstants(const TKORReportSettings& settings);

// Where a failed run's messages go: by default the text editor captioned
// "Script errors"; tests and headless runs install their own. Returns the
// display that was installed before.
using TScriptErrorsDisplay = std::function<void(const QString& messages)>;
TScriptErrorsDisplay SetScriptErrorsDisplay(TScriptErrorsDisplay display);
