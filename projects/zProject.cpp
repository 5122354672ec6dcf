#include "zProject.h"

#include "zConnection.h"
#include "zConversion.h"
#include "zDataDictionary.h"
#include "zDatabaseSettings.h"
#include "zDiagrams.h"
#include "zEncoding.h"
#include "zEntity.h"
#include "zExceptions.h"
#include "zFiles.h"
#include "zOldFormat.h"
#include "zProjects.h"
#include "zQuintorXMLUtils.h"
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
#include <QSaveFile>
#include <QStringDecoder>

#include <cmath>
#include <cstring>
#include <optional>

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("Project", text); }

const QByteArray kDeclaration = QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?><quintor>");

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

// Whether the text opens with an XML declaration whose encoding is UTF-8
// (a file another tool wrote); this program declares ISO-8859-1.
bool DeclaresUtf8(QByteArrayView text) {
  if (text.startsWith("\xEF\xBB\xBF")) text = text.sliced(3);
  if (!text.startsWith("<?xml")) return false;
  const qsizetype close = text.indexOf("?>");
  if (close < 0) return false;
  const QByteArray declaration = text.first(close).toByteArray().toLower();
  const qsizetype encoding = declaration.indexOf("encoding");
  if (encoding < 0) return false;
  QByteArray value = declaration.mid(encoding + 8).trimmed();
  if (!value.startsWith('=')) return false;
  value = value.mid(1).trimmed();
  if (value.isEmpty() || (value[0] != '"' && value[0] != '\'')) return false;
  const qsizetype end = value.indexOf(value[0], 1);
  const QByteArray name = value.mid(1, end < 0 ? -1 : end - 1).trimmed();
  return name == "utf-8" || name == "utf8";
}

// A UTF-8 file's text in the form this program stores (ISO-8859-1 with
// character references), which the reader takes. Throws EKORFormatError when
// the bytes are not UTF-8: decoding them anyway would change the text unseen.
QByteArray StoredFormOfUtf8(QByteArrayView text, const QString& fileName) {
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString decoded = decoder.decode(text);
  if (decoder.hasError())
    throw EKORFormatError(
        Tr("The project file \"%1\" declares the UTF-8 encoding, but its text is not UTF-8.").arg(fileName));
  return EncodeLatin1WithCharRefs(decoded);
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
  m_versionReplaced = false;
  try {
    OpenProjectFile(fileName);
  } catch (...) {
    // Once the file's version is in place the project is the file's.
    if (!m_versionReplaced) {
      const bool renamed = m_fileName != previousName;
      m_fileName = previousName;
      m_fileFormat = previousFormat;
      m_settings->StoreValue(QStringLiteral("PROJECTFILENAME"), previousSetting);
      if (renamed && m_events.OnFileNameChanged) m_events.OnFileNameChanged(*this);
    }
    throw;
  }
}

void TKORProject::OpenProjectFile(const QString& fileName) {
  SetFileName(fileName);
  // The file is checked and read as it stores its text: only what is read is
  // decoded, object by object, and the model's text is never held whole.
  const TKORProjectFileBytes file(fileName);
  // A NUL cannot stand in XML and a save writes a blank in its place: read as
  // that blank, a value comes back from a save as it was read.
  QByteArrayView bytes = file.Bytes();
  QByteArray withoutNul;
  if (!bytes.isEmpty() && std::memchr(bytes.data(), 0, static_cast<size_t>(bytes.size()))) {
    withoutNul = bytes.toByteArray();
    withoutNul.replace('\0', ' ');
    bytes = withoutNul;
  }
  try {
    if (DeclaresUtf8(bytes))
      ReadProjectFileBytes(fileName, StoredFormOfUtf8(bytes, fileName));
    else
      ReadProjectFileBytes(fileName, bytes);
  } catch (const EKORError&) {
    if (!file.CutShort()) throw;
  }
  if (file.CutShort())
    throw EKORFileError(Tr("The project file \"%1\" was cut short by another program while it was read.").arg(fileName));
}

void TKORProject::ReadProjectFileBytes(const QString& fileName, QByteArrayView text) {
  const QString format = FileFormatOfText(text);
  if (format.isEmpty()) throw EKORFormatError(Tr("Unsupported file format."));
  if (format.toInt() > 41)
    throw EKORFormatError(Tr("The project file \"%1\" was written by a later version of the program (file format %2); "
                             "this version reads file formats up to 41.")
                              .arg(fileName, format));
  if (format == u"30" || format == u"20") {
    ReadOlderFormat(fileName, text, format);
    return;
  }
  if (format != u"41" && format != u"40")
    throw EKORFormatError(Tr("The project file \"%1\" has the older format %2, which this version cannot convert.")
                              .arg(fileName, format));
  ReadCurrentFormat(fileName, text);
  m_fileFormat = format;
  if (format == u"40")
    m_dictionary->DDSETTINGS().StoreValue(QStringLiteral("INDEXNAMETEMPLATE"), QStringLiteral("IDX_%table%_%counter%"));
}

void TKORProject::ReadOlderFormat(const QString& fileName, QByteArrayView text, const QString& format) {
  const QString what = Tr("The project file \"%1\"").arg(fileName);
  // A value longer than any a project may hold is refused before the text is
  // decoded and converted, which take several times its size.
  {
    qsizetype runStart = 0, line = 1, runLine = 1;
    for (qsizetype i = 0; i <= text.size(); ++i) {
      const char c = i < text.size() ? text[i] : '\n';
      if (c != '\n' && c != '<' && c != '>') continue;
      if (i - runStart > kMaxProjectTextRun)
        throw EKORFormatError(Tr("%1 is damaged: %2.")
                                  .arg(what, Tr("the text on line %1 is longer than %2 MB, more than any value of a "
                                                "project may be")
                                                 .arg(runLine)
                                                 .arg(kMaxProjectTextRun >> 20)));
      if (c == '\n') ++line;
      runStart = i + 1;
      runLine = line;
    }
  }
  // The format and the backup's name are set before the listeners are told,
  // so that their messages can name both.
  m_fileFormat = format;
  m_backupFileName = ConversionBackupFileName(fileName, format);
  if (m_events.OnBeforeConversion) m_events.OnBeforeConversion(*this);
  if (m_events.OnConversionStarting) m_events.OnConversionStarting(*this);

  // The archived versions go into a store of their own as each is converted;
  // the current version's model is read into the project below, from the
  // file's bytes as they stand. No version's model is written out as text to
  // be read back, and no two models are held together.
  // A version-2 file is first read into one version of the format-3 layout,
  // written to a temporary file as each object's text is made and then read
  // as a format-3 file's bytes are: neither the decoded file nor the
  // version's text is held whole in memory.
  // The file goes when the open ends, either way, after its bytes are unmapped.
  struct TRemovedFile {
    QString name;
    ~TRemovedFile() {
      if (!name.isEmpty()) QFile::remove(name);
    }
  } version3Name;
  std::optional<TKORProjectFileBytes> version3;
  if (format == u"20") {
    QFile file;
    version3Name.name = OpenUniqueFile(file, GetTempFolder(), QStringLiteral("qtrconvert"), QStringLiteral(".qtr"),
                                       QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    try {
      if (!ConvertFromVersion2(text, file) || !file.flush())
        throw EKORFileError(
            Tr("Cannot write the temporary file \"%1\": %2").arg(version3Name.name, file.errorString()));
    } catch (const EKORFormatError& e) {
      throw EKORFormatError(Tr("%1 cannot be converted: %2").arg(what, e.Message()), e.Detail());
    }
    file.close();
    version3.emplace(version3Name.name);
  }
  TKORConvertedFile converted;
  TKORStagedStore store([&](QIODevice& archived) {
    converted = ConvertVersion3Text(version3 ? version3->Bytes() : text, what, archived);
  });
  if (m_events.OnConversionDone) m_events.OnConversionDone(*this);
  // The backup only of a file that converts: a refusal leaves nothing beside
  // it. The copy never replaces a file: the name was free when it was chosen,
  // and one made since then stops the open rather than being lost.
  QFile source(fileName);
  if (!source.copy(m_backupFileName))
    throw EKORFileError(Tr("Cannot make the backup copy \"%1\" of the project file \"%2\": %3")
                            .arg(m_backupFileName, fileName, source.errorString()));
  m_versionReplaced = false;
  try {
    try {
      LoadVersionWith(converted.currentVersion.size() + converted.currentParts.size(), false, true, [&] {
        ReadOlderVersionXML(m_settings.get(), m_dictionary.get(), converted.currentVersion, converted.dictionaryTags,
                            converted.currentParts, m_diagrams.get());
      });
      m_versions->TakeStore(store);
      m_versions->LoadList();
    } catch (const EKORFormatError& e) {
      throw EKORFormatError(Tr("%1 cannot be opened: %2").arg(what, e.Message()), e.Detail());
    }
  } catch (...) {
    // The copy made above, of a file that is not opened after all.
    if (!m_versionReplaced) QFile::remove(m_backupFileName);
    throw;
  }
  m_fileFormat = format;
  if (m_events.OnConvertedFileLoaded) m_events.OnConvertedFileLoaded(*this);
}

bool TKORProject::ConvertFromVersion2(QByteArrayView storedText, QIODevice& out) {
  QString targetID;
  if (m_events.OnAskTargetDBMS) m_events.OnAskTargetDBMS(*this, targetID);
  if (targetID.isEmpty()) throw EKORError(Tr("Conversion aborted by user."));
  TKOROldFormat reader(storedText);
  reader.SetTargetID(targetID);
  reader.SetOnProgress([this](int percent) {
    if (m_events.OnProgress) m_events.OnProgress(*this, percent);
  });
  return reader.ConvertVersion2File(out);
}

void TKORProject::ReadCurrentFormat(const QString& fileName, QByteArrayView text) {
  const QString what = Tr("The project file \"%1\"").arg(fileName);
  // The model's objects are nearly all of the file, and their reader walks
  // each one's tags anyway: the check passes over them and they are checked
  // as they are read. Whatever is found wrong that way, the file is read again
  // after a check of all of it, which names the first damage in the text (or
  // reads a file that the quick way does not take, as before).
  bool read = false;
  m_versionReplaced = false;
  try {
    TXmlElementPlaces places(TKORDataDictionary::ObjectElementTags() +
                             QStringList{QStringLiteral("VERSION"), QStringLiteral("DATADICT")});
    read = ReadProjectFile(text, what, CheckProjectFileText(text, what, places), true);
  } catch (const EKORError&) {
    // What fails once the version is in place (a listener, the version
    // list) is not the file's damage.
    if (m_versionReplaced) throw;
    read = false;
  }
  if (!read) {
    // The check notes where the model's objects stand, for the load below.
    TXmlElementPlaces places(TKORDataDictionary::ObjectElementTags());
    ReadProjectFile(text, what, CheckElementText(text, what, {u"VERSION", u"DATADICT"}, &places), false);
  }
}

bool TKORProject::ReadProjectFile(QByteArrayView text, const QString& what, const std::vector<TKORElementTags>& tags,
                                  bool passedOver) {
  if (!text.contains("<quintor>"))
    throw EKORFormatError(Tr("%1 is damaged: %2.").arg(what, Tr("it has no \"quintor\" element")));
  qsizetype position = 0;
  bool versionWhole = false;
  const QByteArrayView current = CheckedElementView(QStringLiteral("VERSION"), text, tags[0], position, &versionWhole);
  if (position == 0) throw EKORFormatError(Tr("%1 is damaged: %2.").arg(what, Tr("it holds no project version")));
  const qsizetype start = current.data() - text.data();
  const TKORElementTags dictionaryTags = ShiftedTags(tags[1], start, current.size());
  // Objects passed over are checked only where the model is read from the
  // places the check noted.
  if (passedOver && (!versionWhole || dictionaryTags.start < 0)) return false;
  // The archived versions follow the current one, from the end of its end
  // tag on. Their entries are read; their models are copied to the store as
  // the file holds them, and read only when a version is asked for.
  const QByteArrayView archived = text.sliced(position - 1);

  try {
    // Everything that can be found wrong is found before the project
    // changes: a damaged file leaves the project as it was.
    ReadVersionEntries(archived, false);
    TKORStagedStore store(archived);
    if (versionWhole)
      LoadStoredVersion(current, dictionaryTags);
    else
      LoadVersion(DecodeWindows1252(current), false, true);
    m_versions->TakeStore(store);
    m_versions->LoadList();
  } catch (const EKORFormatError& e) {
    throw EKORFormatError(Tr("%1 cannot be opened: %2").arg(what, e.Message()), e.Detail());
  }
  return true;
}

bool TKORProject::SaveProject() {
  const QString today = ProjectNow().date().toString(QStringLiteral("yyyy-MM-dd"));
  SetModified(today);
  if (GetCreated().isEmpty()) SetCreated(today);

  // The current version goes into the file while it is written: a large model
  // is never held whole, neither as text nor as bytes. Until the commit the old
  // file stays as it was.
  QSaveFile file(m_fileName);
  bool written = file.open(QIODevice::WriteOnly);
  if (written) {
    try {
      TKORVersionFileWriter writer(file);
      writer.WriteBytes(kDeclaration + "\r\n" +
                        EncodeLatin1WithCharRefs(XmlElement(QStringLiteral("FILEFORMATVERSION"), QStringLiteral("41"))) +
                        "\r\n");
      writer.WriteVersion(nullptr, m_settings.get(), m_dictionary.get(), m_diagrams.get());
      // A store that cannot give every archived version stops the save
      // instead of dropping the history; the old file stays as it was.
      const bool archived = writer.Ok() && m_versions->WriteArchivedVersions(file);
      writer.WriteBytes(QByteArrayLiteral("\r\n</quintor>"));
      written = archived && writer.Ok() && file.commit();
    } catch (...) {
      file.cancelWriting();
      throw;
    }
  }
  if (!written) {
    const QString reason = file.errorString();
    file.cancelWriting();
    throw EKORFileError(Tr("Cannot save the project file \"%1\": %2").arg(m_fileName, reason));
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

void TKORProject::LoadStoredVersion(QByteArrayView storedText, const TKORElementTags& dictionaryTags) {
  LoadVersionWith(storedText.size(), false, true, [&] {
    ReadVersionXML(m_settings.get(), m_dictionary.get(), storedText, m_diagrams.get(), dictionaryTags);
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
