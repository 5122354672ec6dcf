#include "zProject.h"

#include "zConnection.h"
#include "zDataDictionary.h"
#include "zDatabaseSettings.h"
#include "zDiagrams.h"
#include "zEncoding.h"
#include "zEntity.h"
#include "zExceptions.h"
#include "zFiles.h"
#include "zProjects.h"
#include "zPrompt.h"
#include "zElementCheck.h"
#include "zFileFormat.h"
#include "zProjectFileReader.h"
#include "zProjectFileWriter.h"
#include "zVersionText.h"
#include "zSettingsList.h"
#include "zSideBySide.h"
#include "zRelationshipBase.h"
#include "zStamp.h"
#include "zTextArea.h"
#include "zStrings.h"
#include "zVersions.h"
#include "zXml.h"

#include <QCoreApplication>
#include <QFile>

#include <cmath>
#include <optional>

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("Project", text); }

// The content of a version text's VERSION element without the elements that
// change with every save, in the bytes the file holds, so that a version in
// memory and the one in the file compare equal when nothing else changed.
QString ComparableVersion(const QString& versionContent) {
  QString text = XmlRemoveElements(QStringLiteral("MODIFIED"), versionContent);
  text = XmlRemoveElements(QStringLiteral("VERSIONDATE"), text);
  // Where the file lay when it was saved: a project copied or moved (the
  // sample model among them) is not changed by that.
  text = XmlRemoveElements(QStringLiteral("PROJECTFILENAME"), text);
  return DecodeWindows1252(EncodeLatin1WithCharRefs(text));
}

}  // namespace

const QStringList& TKORProject::SettingNames() {
  static const QStringList names = {QStringLiteral("PROJECTFILENAME"), QStringLiteral("MODIFIED"),
                                    QStringLiteral("CREATED"),         QStringLiteral("CREATED2"),
                                    QStringLiteral("PROJECTNAME"),     QStringLiteral("DESCRIPTION"),
                                    QStringLiteral("AUTHOR"),          QStringLiteral("COPYRIGHT"),
                                    QStringLiteral("LASTGENERATEDFILES")};
  return names;
}

TKORProject::TKORProject(TKORProjects* ownerList)
    : m_ownerList(ownerList),
      m_versions(std::make_unique<TKOROldVersions>()),
      m_dictionary(std::make_unique<TKORDataDictionary>()),
      m_settings(std::make_unique<TKORSettingsList>()),
      m_diagrams(std::make_unique<TKORDiagrams>(this)) {
  HookDictionary();
  m_diagrams->SetDataDictionary(m_dictionary.get());
  m_diagrams->SetOnActiveDiagramChanged([this](TKORDiagram* diagram) {
    if (m_events.OnActiveDiagramChanged) m_events.OnActiveDiagramChanged(diagram);
  });
  m_diagrams->SetOnDiagramRenamed([this](TKORDiagram* diagram) {
    if (m_events.OnDiagramRenamed) m_events.OnDiagramRenamed(diagram);
  });
  m_diagrams->SetOnDiagramRemoved([this](TKORDiagram* diagram) {
    if (m_events.OnDiagramRemoved) m_events.OnDiagramRemoved(diagram);
  });
  m_diagrams->SetOnDiagramAdded([this](TKORDiagram* diagram) {
    if (m_events.OnDiagramAdded) m_events.OnDiagramAdded(diagram);
  });
  for (const QString& name : SettingNames()) m_settings->StoreValue(name, QString());
  m_settings->SetOnChange([this](TKORSettingsList&) { RefreshStamps(); });
}

TKORProject::~TKORProject() {
  // Model objects must not call into diagrams that are going, nor diagrams
  // refer to objects that are gone: unhook, free the diagrams, then the model.
  UnhookDictionary();
  m_settings->SetOnChange({});
  m_diagrams.reset();
  m_dictionary.reset();
  m_settings.reset();
  m_versions.reset();
}

void TKORProject::HookDictionary() {
  m_dictionary->SetOnObjectNameChanged([this](TKORNamedObject* object) {
    m_diagrams->ObjectChanged(object);
    if (m_events.OnObjectRenamed) m_events.OnObjectRenamed(object);
  });
  m_dictionary->SetOnObjectAdded([this](TKORNamedObject* object) {
    if (m_events.OnObjectAdded) m_events.OnObjectAdded(object);
  });
  m_dictionary->SetOnObjectChanged([this](TKORNamedObject* object) { m_diagrams->ObjectChanged(object); });
  m_dictionary->SetOnDelete([this](TKORNamedObject* object) { ObjectDeleted(object); });
}

void TKORProject::UnhookDictionary() {
  m_dictionary->SetOnObjectNameChanged({});
  m_dictionary->SetOnObjectAdded({});
  m_dictionary->SetOnObjectChanged({});
  m_dictionary->SetOnDelete({});
  m_dictionary->SetOnReadProgress({});
}

void TKORProject::ObjectDeleted(TKORNamedObject* object) {
  // Children of entities have IDs of their own numbering: only top-level
  // objects have symbols.
  m_diagrams->ObjectDeleted(object, object->Owner() == m_dictionary.get());
  if (m_events.OnObjectDeleted) m_events.OnObjectDeleted(object);
}

TKORDiagram* TKORProject::GetActiveDiagramControl() const { return m_diagrams->ActiveDiagram(); }

TSLDatatypes& TKORProject::GetDataTypes() { return m_dictionary->DataTypes(); }

void TKORProject::SetFileName(const QString& fileName) {
  if (fileName == m_fileName) return;
  m_fileName = fileName;
  m_fileStamp.reset();
  m_settings->StoreValue(QStringLiteral("PROJECTFILENAME"), fileName);
  if (m_events.OnFileNameChanged) m_events.OnFileNameChanged(*this);
}

QString TKORProject::GetProjectName() const { return m_settings->GetValue(QStringLiteral("ProjectName")); }
void TKORProject::SetProjectName(const QString& value) { m_settings->StoreValue(QStringLiteral("ProjectName"), value); }
QString TKORProject::GetDescription() const { return m_settings->GetValue(QStringLiteral("Description")); }
void TKORProject::SetDescription(const QString& value) { m_settings->StoreValue(QStringLiteral("Description"), value); }
QString TKORProject::GetCopyRight() const { return m_settings->GetValue(QStringLiteral("CopyRight")); }
void TKORProject::SetCopyRight(const QString& value) { m_settings->StoreValue(QStringLiteral("CopyRight"), value); }
QString TKORProject::GetAuthor() const { return m_settings->GetValue(QStringLiteral("Author")); }
void TKORProject::SetAuthor(const QString& value) { m_settings->StoreValue(QStringLiteral("Author"), value); }
QString TKORProject::GetCreated() const { return m_settings->GetValue(QStringLiteral("Created")); }
void TKORProject::SetCreated(const QString& value) { m_settings->StoreValue(QStringLiteral("Created"), value); }
QString TKORProject::GetModified() const { return m_settings->GetValue(QStringLiteral("Modified")); }
void TKORProject::SetModified(const QString& value) { m_settings->StoreValue(QStringLiteral("Modified"), value); }
QString TKORProject::GetLastGeneratedFiles() const { return m_settings->GetValue(QStringLiteral("LastGeneratedFiles")); }
void TKORProject::SetLastGeneratedFiles(const QString& value) {
  m_settings->StoreValue(QStringLiteral("LastGeneratedFiles"), value);
}

void TKORProject::Close() {
  if (m_events.OnRemoved) m_events.OnRemoved(*this);
  if (m_ownerList) m_ownerList->Release(this);
}

// ---- The project file ----------------------------------------------------------------------

void TKORProject::OpenProject(const QString& fileName) {
  // A file that is refused leaves the project under the name it had: a later
  // save must never write the model it kept over the file that was refused.
  const QString previousName = m_fileName;
  const QString previousSetting = m_settings->GetValue(QStringLiteral("PROJECTFILENAME"));
  const QString previousFormat = m_fileFormat;
  const std::optional<TKORFileStamp> previousStamp = m_fileStamp;
  m_versionReplaced = false;
  try {
    OpenProjectFile(fileName);
  } catch (...) {
    // Once the file's version is in place the project is the file's.
    if (!m_versionReplaced) {
      const bool renamed = m_fileName != previousName;
      m_fileName = previousName;
      m_fileFormat = previousFormat;
      m_fileStamp = previousStamp;
      m_settings->StoreValue(QStringLiteral("PROJECTFILENAME"), previousSetting);
      if (renamed && m_events.OnFileNameChanged) m_events.OnFileNameChanged(*this);
    }
    throw;
  }
}

void TKORProject::OpenProjectFile(const QString& fileName) {
  SetFileName(fileName);
  TKORProjectFileReader::THooks hooks;
  hooks.loadVersion = [this](qsizetype size, const std::function<void()>& read) {
    LoadVersionWith(size, false, true, read);
  };
  // The format and the backup's name are set before the listeners are told,
  // so that their messages can name both.
  hooks.conversion.starting = [this](const QString& format, const QString& backupFileName) {
    m_fileFormat = format;
    m_backupFileName = backupFileName;
    if (m_events.OnBeforeConversion) m_events.OnBeforeConversion(*this);
    if (m_events.OnConversionStarting) m_events.OnConversionStarting(*this);
  };
  hooks.conversion.done = [this] {
    if (m_events.OnConversionDone) m_events.OnConversionDone(*this);
  };
  hooks.conversion.askTargetDBMS = [this] {
    QString targetID;
    if (m_events.OnAskTargetDBMS) m_events.OnAskTargetDBMS(*this, targetID);
    return targetID;
  };
  hooks.conversion.progress = [this](int percent) {
    if (m_events.OnProgress) m_events.OnProgress(*this, percent);
  };
  hooks.read = [this](const QString& format, bool converted) {
    m_fileFormat = format;
    if (converted && m_events.OnConvertedFileLoaded) m_events.OnConvertedFileLoaded(*this);
  };
  TKORProjectFileReader reader({*m_settings, *m_dictionary, *m_diagrams, *m_versions}, std::move(hooks));
  m_fileStamp.reset();
  reader.ReadFile(fileName);
  m_fileStamp = reader.Stamp();
}

namespace {

// Whether the user will have the project replace a file that another program
// saved; the default keeps that file.
bool ConfirmReplaceChangedFile(const QString& fileName) {
  TKORPromptRequest request;
  request.kind = TKORDialogKind::Question;
  request.message = Tr("The project file \"%1\" has been saved by another program since this project was opened or "
                       "last saved.\r\n\r\nOverwrite it with this project? What the other program saved there will "
                       "be lost.")
                        .arg(fileName);
  request.buttons = {{TKORModalResult::Yes, Tr("&Overwrite"), false}, {TKORModalResult::Cancel, Tr("Cancel"), true}};
  return AskPrompt(request) == TKORModalResult::Yes;
}

}  // namespace

bool TKORProject::SaveProject(bool replaceChangedFile) {
  // The state of the changed file that the user chose to overwrite: a file
  // changed again while the question was open is asked about again.
  std::optional<TKORFileIdentity> agreed;
  while (true) {
    std::optional<TKORFileIdentity> changed;
    {
      // The file is checked and replaced in one turn: no other program's
      // save comes in between.
      const TKORProjectFileLock lock(m_fileName);
      if (m_fileStamp && !replaceChangedFile) changed = ChangedSince(m_fileName, *m_fileStamp);
      if (!changed || changed == agreed) {
        const QString today = ProjectNow().date().toString(QStringLiteral("yyyy-MM-dd"));
        SetModified(today);
        if (GetCreated().isEmpty()) SetCreated(today);
        m_fileStamp = WriteProjectFile(m_fileName, *m_settings, *m_dictionary, *m_diagrams, *m_versions);
        break;
      }
    }
    if (!ConfirmReplaceChangedFile(m_fileName)) return false;
    agreed = changed;
  }
  m_fileFormat = QStringLiteral("41");
  m_versions->ClearChanged();
  return true;
}

void TKORProject::LoadVersionText(const QString& text, bool resyncKeys) { LoadVersion(text, resyncKeys, true); }

void TKORProject::LoadVersion(QString text, bool resyncKeys, bool withDiagrams) {
  const qsizetype size = text.size();
  LoadVersionWith(size, resyncKeys, withDiagrams, [&] {
    ReadVersionXML(nullptr, m_settings.get(), m_dictionary.get(), std::move(text),
                   withDiagrams ? m_diagrams.get() : nullptr);
  });
}

void TKORProject::LoadVersionWith(qsizetype size, bool resyncKeys, bool withDiagrams,
                                  const std::function<void()>& read) {
  m_totalBytes = size;
  m_bytesRead = 0;
  m_lastPercent = -1;
  m_dictionary->SetOnReadProgress([this](TKORDataDictionary&, qint64 length) { ReportProgress(length); });
  m_diagrams->SetOnReadProgress([this](TKORDiagrams&, qint64 length) { ReportProgress(length); });
  const TKORNotifyEvent added = m_dictionary->OnObjectAdded();
  const TKORNotifyEvent renamed = m_dictionary->OnObjectNameChanged();
  const TKORNotifyEvent changed = m_dictionary->OnObjectChanged();
  // The objects a load replaces keep their symbols: the symbols read with
  // them, or for a version without diagrams the current ones, follow below.
  const TKORNotifyEvent deleted = m_dictionary->OnDelete();
  m_dictionary->SetOnObjectAdded({});
  m_dictionary->SetOnObjectNameChanged({});
  m_dictionary->SetOnObjectChanged({});
  m_dictionary->SetOnDelete({});
  // Symbols point at model objects: the canvases go while the objects are
  // replaced and come back on the objects that are there afterwards.
  m_diagrams->DetachCanvases();
  auto restore = [&] {
    m_diagrams->AttachCanvases();
    m_dictionary->SetOnReadProgress({});
    m_diagrams->SetOnReadProgress({});
    m_dictionary->SetOnObjectAdded(added);
    m_dictionary->SetOnObjectNameChanged(renamed);
    m_dictionary->SetOnObjectChanged(changed);
    m_dictionary->SetOnDelete(deleted);
  };
  try {
    read();
    if (!withDiagrams) m_diagrams->DropSymbolsWithoutObjects();
    if (resyncKeys) m_dictionary->RefreshRelationships();
  } catch (...) {
    restore();
    throw;
  }
  restore();
  m_versionReplaced = true;
  RefreshStamps();
  if (m_events.OnLoaded) m_events.OnLoaded(*this);
}

bool TKORProject::IsModified() const {
  if (m_fileName.isEmpty() || !QFile::exists(m_fileName)) return true;
  if (m_versions->IsChanged()) return true;
  const QString current = WriteVersionXML(nullptr, m_settings.get(), m_dictionary.get(), m_diagrams.get());
  qsizetype position = 0;
  const QString inMemory = XmlReadElement(QStringLiteral("VERSION"), position, current);
  QString inFile;
  try {
    inFile = ReadFirstVersion(m_fileName);
  } catch (const EKORError&) {
    return true;
  }
  return ComparableVersion(inMemory) != ComparableVersion(inFile);
}

// ---- Versions ------------------------------------------------------------------------------

TKORVersionInfo* TKORProject::ArchiveVersion(std::unique_ptr<TKORVersionInfo> entry) {
  const bool withDiagrams = entry->VersionType() == TKORVersionType::DiagramsAndDictionary;
  // Stored first: an entry whose version could not be stored would be lost at
  // the next save.
  m_versions->AppendVersion(*entry, m_settings.get(), withDiagrams ? m_diagrams.get() : nullptr, m_dictionary.get());
  return m_versions->AddEntry(std::move(entry));
}

QString TKORProject::ArchiveDictionaryVersion(const TKORDataDictionary& dictionary) {
  std::unique_ptr<TKORVersionInfo> entry = m_versions->NewVersionInfo();
  entry->SetVersionType(TKORVersionType::DictionaryOnly);
  m_versions->AppendVersion(*entry, nullptr, nullptr, &dictionary);
  return m_versions->AddEntry(std::move(entry))->VersionNumber();
}

void TKORProject::LoadVersionDictionary(const QString& number, TKORDataDictionary& dictionary) {
  if (number.isEmpty())
    dictionary.CopyFrom(*m_dictionary);
  else
    m_versions->ReadVersionBytes(number, [&](QByteArrayView stored) { ReadVersionDictionary(stored, dictionary); });
  dictionary.AdjustGenerationOptions();
}

void LoadVersionsSideBySide(const QString& firstNumber, const std::function<void()>& loadFirst,
                            const QString& secondNumber, const std::function<void()>& loadSecond) {
  if (firstNumber.isEmpty() && secondNumber.isEmpty()) {
    loadFirst();
    loadSecond();
    return;
  }
  RunSideBySide(loadFirst, loadSecond, firstNumber.isEmpty() ? TSideBySide::FirstAside : TSideBySide::SecondAside);
}

QString TKORProject::GetVersionLabel(const QString& number) const {
  const TKORVersionInfo* entry = m_versions->FindByNumber(number);
  return entry ? entry->VersionLabel() : QString();
}

void TKORProject::RestoreVersion(const QString& number) {
  LoadVersion(m_versions->GetVersionText(number), false, m_versions->HasDiagrams(number));
  // The version's settings hold the path the project had when it was archived.
  m_settings->StoreValue(QStringLiteral("PROJECTFILENAME"), m_fileName);
}

// ---- Objects on diagrams ------------------------------------------------------------------

namespace {

QString PositionBody(int left, int top) {
  return XmlTrimText(XmlElement(QStringLiteral("L"), QString::number(left)) %
                     XmlElement(QStringLiteral("T"), QString::number(top)));
}

}  // namespace

TKORNamedObject* TKORProject::AddObjectToDiagram(TKORObjectType objectType, TKORDiagram* diagram, int left, int top,
                                                 int parentID, int childID) {
  if (!m_diagrams->Contains(diagram)) return nullptr;
  TKORNamedObject* object = m_dictionary->AddNewObject(objectType);
  auto* connection = dynamic_cast<TKORConnection*>(object);
  if (connection) {
    connection->SetParentObjectID(parentID);
    connection->SetChildObjectID(childID);
  }
  // A connector follows its ends; only controls have a position of their own.
  if (m_diagrams->CreateObjectControl(object, diagram, connection ? QString() : PositionBody(left, top))) {
    m_diagrams->CopyControlToMainDiagram(object, diagram);
    // Every other diagram that shows both ends shows the new connection too.
    m_diagrams->CopyConnectionToDiagrams(object);
  }
  return object;
}

QString TKORProject::CopyObjectsAsText(const QList<TKORNamedObject*>& objects, const TKORDiagram* diagram) const {
  QString text;
  for (const TKORNamedObject* object : objects) text += object->WriteElement(QString());
  if (!diagram) return text;
  for (const TKORNamedObject* object : objects)
    if (std::optional<TKORStoredSymbol> symbol = diagram->FindSymbol(object->ID()))
      text += SymbolElement(*symbol, diagram->ID());
  return text;
}

void TKORProject::PasteObjects(const QString& text, TKORDiagram* diagram, bool withConnections,
                               QList<TKORNamedObject*>* created) {
  CheckElementText(text, Tr("The pasted text"));
  // Symbols are read and checked before any object is added.
  QList<TKORDiagrams::TStagedSymbol> symbols = TKORDiagrams::StageControls(text);
  m_dictionary->ResetOldIDs();
  TIntegersList ids;
  m_dictionary->ReadObjects(text, true, &ids, withConnections);
  // Pasted connections join the pasted copies of their ends, not the
  // objects that were copied.
  for (qint32 id : ids.Items()) {
    TKORNamedObject* object = m_dictionary->FindByID(id);
    auto* connection = dynamic_cast<TKORConnection*>(object);
    if (!connection) continue;
    if (const TKORNamedObject* parent = m_dictionary->FindByOldID(connection->ParentObjectID()))
      connection->SetParentObjectID(parent->ID());
    if (const TKORNamedObject* child = m_dictionary->FindByOldID(connection->ChildObjectID()))
      connection->SetChildObjectID(child->ID());
    // A name made by its template names the new ends now: who showed the old
    // name hears of the new one.
    object->NameChanged();
  }
  m_diagrams->ApplyControls(symbols, diagram);
  for (qint32 id : ids.Items())
    if (TKORNamedObject* object = m_dictionary->FindByID(id); object && created) created->append(object);
  // Connectors last: a connector is mirrored only once both its ends are.
  for (bool connections : {false, true}) {
    for (qint32 id : ids.Items()) {
      TKORNamedObject* object = m_dictionary->FindByID(id);
      if (object && (object->AsConnection() != nullptr) == connections)
        m_diagrams->CopyControlToMainDiagram(object, diagram);
    }
  }
}

void TKORProject::PlaceObjectsWithoutControls(TKORDiagram* diagram, TIntegersList& entityIDs) {
  QList<TKOREntity*> entities;
  m_dictionary->GetEntities(entities);
  for (TKOREntity* entity : entities) {
    if (m_diagrams->HasSymbolOnAnyDiagram(entity->ID())) continue;
    if (!m_diagrams->CreateObjectControl(entity, diagram, PositionBody(100, 100))) continue;
    entityIDs.Add(entity->ID());
    m_diagrams->CopyControlToMainDiagram(entity, diagram);
  }
  QList<TKORRelationshipBase*> relationships;
  m_dictionary->GetRelationships(relationships);
  for (TKORRelationshipBase* relationship : relationships)
    if (!m_diagrams->HasSymbolOnAnyDiagram(relationship->ID()) &&
        m_diagrams->CreateObjectControl(relationship, diagram))
      m_diagrams->CopyControlToMainDiagram(relationship, diagram);
  QList<TKORTextArea*> textAreas;
  m_dictionary->GetTextAreas(textAreas);
  for (TKORTextArea* textArea : textAreas)
    if (!m_diagrams->HasSymbolOnAnyDiagram(textArea->ID()) &&
        m_diagrams->CreateObjectControl(textArea, diagram, PositionBody(10, 10)))
      m_diagrams->CopyControlToMainDiagram(textArea, diagram);
}

// ---- Model upkeep --------------------------------------------------------------------------

void TKORProject::RefreshStamps() {
  if (!m_dictionary) return;
  const QString dbmsName = m_dictionary->DatabaseSettings().dbmsname;
  QList<TKORStamp*> stamps;
  m_dictionary->GetObjectsOfClass(stamps);
  for (TKORStamp* stamp : stamps) {
    stamp->SetProjectName(GetProjectName());
    stamp->SetCreated(GetCreated());
    stamp->SetModified(GetModified());
    stamp->SetAuthor(GetAuthor());
    stamp->SetCopyright(GetCopyRight());
    stamp->SetDbmsName(dbmsName);
    stamp->Changed();
  }
}

void TKORProject::ReportProgress(qint64 count) {
  m_bytesRead += count;
  if (m_totalBytes <= 0) return;
  const int percent = static_cast<int>(std::lround(static_cast<double>(m_bytesRead) / m_totalBytes * 100.0));
  if (percent == m_lastPercent) return;
  m_lastPercent = percent;
  if (m_events.OnProgress) m_events.OnProgress(*this, percent);
}
