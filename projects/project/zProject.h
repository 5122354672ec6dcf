#pragma once

#include "zFileStamp.h"
#include "zNamedObject.h"
#include "zObjectTypes.h"

#include <QByteArrayView>
#include <QList>

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QIODevice;
class TKORDataDictionary;
class TKORDiagram;
class TKORDiagrams;
class TKOROldVersions;
class TKORProjects;
class TKORSettingsList;
class TKORVersionInfo;
class TSLDatatypes;
class TIntegersList;

// One open project file: its current model, its diagrams, its project
// settings and its archived versions; opened from and saved to a ".qtr" file.
class TKORProject {
public:
  using TProjectEvent = std::function<void(TKORProject& project)>;
  using TAskTargetEvent = std::function<void(TKORProject& project, QString& targetID)>;
  using TProgressEvent = std::function<void(TKORProject& project, int percent)>;
  using TDiagramEvent = std::function<void(TKORDiagram* diagram)>;

  // Every event may stay unassigned.
  struct TEvents {
    TProjectEvent OnBeforeConversion;
    TProjectEvent OnConversionStarting;
    TProjectEvent OnConversionDone;
    TProjectEvent OnConvertedFileLoaded;
    TAskTargetEvent OnAskTargetDBMS;
    // SetFileName stored a different name.
    TProjectEvent OnFileNameChanged;
    // Relays of the diagram list.
    TDiagramEvent OnActiveDiagramChanged;
    TDiagramEvent OnDiagramRenamed;
    TDiagramEvent OnDiagramRemoved;
    TDiagramEvent OnDiagramAdded;
    // Relays of the dictionary; OnObjectDeleted comes once the object's
    // symbols have left every diagram.
    TKORNotifyEvent OnObjectRenamed;
    TKORNotifyEvent OnObjectDeleted;
    TKORNotifyEvent OnObjectAdded;
    // A version text has been loaded into the project.
    TProjectEvent OnLoaded;
    // The project is being closed (its list listens here).
    TProjectEvent OnRemoved;
    // The percentage of the version text read changed while loading.
    TProgressEvent OnProgress;
  };

  // The nine project settings, registered in this order (also their order in
  // the file), each empty.
  static const QStringList& SettingNames();

  // An empty project: no file, an empty dictionary without target, no
  // diagram, an empty version store.
  explicit TKORProject(TKORProjects* ownerList = nullptr);
  // Unhooks the dictionary, frees the diagrams, then the dictionary, then the
  // versions and their store.
  ~TKORProject();
  TKORProject(const TKORProject&) = delete;
  TKORProject& operator=(const TKORProject&) = delete;

  TEvents& Events() { return m_events; }
  TKORProjects* OwnerList() const { return m_ownerList; }

  TKORDataDictionary& DataDictionary() { return *m_dictionary; }
  const TKORDataDictionary& DataDictionary() const { return *m_dictionary; }
  TKORDiagrams& Diagrams() { return *m_diagrams; }
  const TKORDiagrams& Diagrams() const { return *m_diagrams; }
  TKORSettingsList& ProjectSettings() { return *m_settings; }
  const TKORSettingsList& ProjectSettings() const { return *m_settings; }
  TKOROldVersions& Versions() { return *m_versions; }
  const TKOROldVersions& Versions() const { return *m_versions; }
  TKORDiagram* GetActiveDiagramControl() const;
  TSLDatatypes& GetDataTypes();

  const QString& FileName() const { return m_fileName; }
  // When the name differs: stores it, sets PROJECTFILENAME, OnFileNameChanged.
  // The file of the new name is not one this project has read or written.
  void SetFileName(const QString& fileName);
  // Format of the file the project was read from ("41", "40", "30", "20"); "41" once
  // saved; empty for a new project.
  const QString& FileFormat() const { return m_fileFormat; }

  QString GetProjectName() const;
  void SetProjectName(const QString& value);
  QString GetDescription() const;
  void SetDescription(const QString& value);
  QString GetCopyRight() const;
  void SetCopyRight(const QString& value);
  QString GetAuthor() const;
  void SetAuthor(const QString& value);
  // Dates "yyyy-mm-dd", set by SaveProject.
  QString GetCreated() const;
  void SetCreated(const QString& value);
  QString GetModified() const;
  void SetModified(const QString& value);
  QString GetLastGeneratedFiles() const;
  void SetLastGeneratedFiles(const QString& value);

  // Fires OnRemoved; a project of a list then leaves the list, which frees
  // it: the project must not be touched afterwards.
  void Close();

  // ---- The project file -----------------------------------------------------------------

  // Opens the file into the project. The whole file is checked before
  // anything is read from it: an unknown format throws "Unsupported file
  // format.", a damaged file (an element not closed, a cut-off end, a value
  // that must be a number and is not) throws EKORFormatError saying what is
  // wrong, and the project keeps what it held, its file name (and so its
  // modified state) included. Files of the format "40" get
  // the index name template. Files of the older formats "30" and "20" are
  // converted: OnBeforeConversion and OnConversionStarting, a backup copy
  // beside the file (BackupFileName; never over an existing file), for "20"
  // OnAskTargetDBMS (no target: "Conversion aborted by user.") and the 1:1
  // questions through the installed prompt, OnConversionDone, the load,
  // OnConvertedFileLoaded. The file itself is only read; FileFormat keeps the
  // old format until the project is saved.
  void OpenProject(const QString& fileName);
  // The backup copy the last conversion of an older file made, or chose a
  // name for; empty when no file was converted.
  const QString& BackupFileName() const { return m_backupFileName; }
  // Writes the project file: settings, model and diagrams as the current
  // version, then the archived versions that are not deleted. Sets Modified
  // (and Created when empty) to today. The file is replaced only once the new
  // one is complete (QSaveFile): on any failure (EKORFileError) the old file
  // stays whole. A file that another program (another window, another user of
  // the folder) has saved since this project opened or last saved it is not
  // overwritten unasked: the installed prompt asks (Overwrite, or Cancel, its
  // default, which keeps the other's work and saves nothing), unless
  // `replaceChangedFile` says the user has chosen to replace that file (Save
  // as). Saves of one file by two programs at the same moment take turns
  // (TKORProjectFileLock). True when the file was written, false when the
  // user kept the other's file.
  bool SaveProject(bool replaceChangedFile = false);
  // Replaces the model, the diagrams and the settings it names by those of
  // the version text; nothing changes when the text cannot be read. Progress
  // goes to OnProgress; the dictionary's added, renamed, changed and delete
  // events are held back meanwhile. Then the stamps are refreshed and OnLoaded fires.
  void LoadVersionText(const QString& text, bool resyncKeys);
  // True when the file does not exist, when archived versions changed since
  // the last open or save, or when the current version differs from the
  // file's (MODIFIED, VERSIONDATE and PROJECTFILENAME left out).
  bool IsModified() const;

  // ---- Versions -------------------------------------------------------------------------

  // Takes the entry into the version list and stores the current project as
  // that version (with the diagrams when the entry's type is 0).
  TKORVersionInfo* ArchiveVersion(std::unique_ptr<TKORVersionInfo> entry);
  // Stores the dictionary as a new data-dictionary-only version; its number.
  QString ArchiveDictionaryVersion(const TKORDataDictionary& dictionary);
  // The dictionary becomes the version's model: a copy of the current model
  // for an empty number, else read from the stored version. Then its
  // generation options are fitted to its target.
  void LoadVersionDictionary(const QString& number, TKORDataDictionary& dictionary);
  // The label of the entry with that number; empty when none.
  QString GetVersionLabel(const QString& number) const;
  // Makes the archived version the current one (GetVersionText, then the
  // load of LoadVersionText). The project keeps its file name. A version of
  // the data dictionary only keeps the current diagrams, without the symbols
  // of objects the version lacks.
  void RestoreVersion(const QString& number);

  // ---- Objects on diagrams --------------------------------------------------------------

  // A new top-level object of the type in the dictionary (a connection gets
  // the parent and child IDs), with its symbol on the diagram (a control at
  // left, top), mirrored on the main diagram. None, and nothing made, when the
  // diagram is not one of this project's. The object is returned also when
  // its kind has no symbol.
  TKORNamedObject* AddObjectToDiagram(TKORObjectType objectType, TKORDiagram* diagram, int left, int top,
                                      int parentID, int childID);
  // The elements of the objects, in list order, then the symbol elements of
  // those of them on the diagram: what the copy command puts on the clipboard.
  QString CopyObjectsAsText(const QList<TKORNamedObject*>& objects, const TKORDiagram* diagram) const;
  // Reads the objects of a copied text into the dictionary under new IDs and
  // unique names (connections only when asked), their symbols onto the
  // diagram, mirrored on the main diagram; the objects made are appended to
  // `created`. Text from the clipboard of any program: a text that cannot be
  // read throws and adds nothing.
  void PasteObjects(const QString& text, TKORDiagram* diagram, bool withConnections,
                    QList<TKORNamedObject*>* created = nullptr);
  // Gives the entities (by ID), then the relationships, then the text areas
  // that have no symbol on any diagram a symbol on the diagram: entities at
  // 100,100 (their IDs appended to entityIDs, for the automatic layout), text
  // areas at 10,10.
  void PlaceObjectsWithoutControls(TKORDiagram* diagram, TIntegersList& entityIDs);

  // ---- Model upkeep ---------------------------------------------------------------------

  // Every stamp takes the project name, dates, author, copyright and the
  // target's name; runs whenever a project setting changes and after a load.
  void RefreshStamps();
  // Adds the count to the bytes read and fires OnProgress when the rounded
  // percentage of the version text changed.
  void ReportProgress(qint64 count);

private:
  friend class TKORProjects;

  void ObjectDeleted(TKORNamedObject* object);
  void LoadVersion(QString text, bool resyncKeys, bool withDiagrams);
  // OpenProject without putting the project's name back when it fails.
  void OpenProjectFile(const QString& fileName);
  // The load of LoadVersion around `read`, which reads a version of `size` characters.
  void LoadVersionWith(qsizetype size, bool resyncKeys, bool withDiagrams, const std::function<void()>& read);
  void HookDictionary();
  void UnhookDictionary();

  qint64 m_bytesRead = 0;
  int m_lastPercent = -1;
  // Set once a load has put the read version in place, before its listeners
  // are told: from then on an error is no reason to read the file again.
  bool m_versionReplaced = false;
  qint64 m_totalBytes = 0;
  QString m_fileName;
  // The file as this project last opened or saved it; none for a file it has
  // not.
  std::optional<TKORFileStamp> m_fileStamp;
  QString m_fileFormat;
  QString m_backupFileName;
  TKORProjects* m_ownerList;
  TEvents m_events;
  std::unique_ptr<TKOROldVersions> m_versions;
  std::unique_ptr<TKORDataDictionary> m_dictionary;
  std::unique_ptr<TKORSettingsList> m_settings;
  std::unique_ptr<TKORDiagrams> m_diagrams;
};

// Runs the loads of two versions of a project, each into a dictionary of its
// own, at the same time (RunSideBySide); an empty number is the current model.
// Its copy shares the model's texts and so takes the least memory: it is made
// aside. Two copies of the current model would read it at the same time: they
// are made in turn. As in turn, an error of the first is thrown before one of
// the second.
void LoadVersionsSideBySide(const QString& firstNumber, const std::function<void()>& loadFirst,
                            const QString& secondNumber, const std::function<void()>& loadSecond);
