#include "zProjectFileReader.h"

#include "zConversion.h"
#include "zDataDictionary.h"
#include "zElementCheck.h"
#include "zEncoding.h"
#include "zExceptions.h"
#include "zFileFormat.h"
#include "zFiles.h"
#include "zOldFormat.h"
#include "zProjectFileBytes.h"
#include "zVersionText.h"
#include "zVersions.h"
#include "zXml.h"

#include <QCoreApplication>
#include <QFile>

#include <cstring>
#include <optional>
#include <utility>

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("Project", text); }

}  // namespace

TKORProjectFileReader::TKORProjectFileReader(TKORProjectParts parts, THooks hooks)
    : m_parts(parts), m_hooks(std::move(hooks)) {}

void TKORProjectFileReader::ReadFile(const QString& fileName) {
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
      ReadBytes(fileName, StoredFormOfUtf8(bytes, fileName));
    else
      ReadBytes(fileName, bytes);
  } catch (const EKORError&) {
    if (!file.CutShort()) throw;
  }
  if (file.CutShort())
    throw EKORFileError(Tr("The project file \"%1\" was cut short by another program while it was read.").arg(fileName));
}

void TKORProjectFileReader::ReadBytes(const QString& fileName, QByteArrayView text) {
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
  if (m_hooks.read) m_hooks.read(format, false);
  if (format == u"40")
    m_parts.dictionary.DDSETTINGS().StoreValue(QStringLiteral("INDEXNAMETEMPLATE"), QStringLiteral("IDX_%table%_%counter%"));
}

void TKORProjectFileReader::ReadOlderFormat(const QString& fileName, QByteArrayView text, const QString& format) {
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
  const QString backupFileName = ConversionBackupFileName(fileName, format);
  if (m_hooks.conversionStarting) m_hooks.conversionStarting(format, backupFileName);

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
  if (m_hooks.conversionDone) m_hooks.conversionDone();
  // The backup only of a file that converts: a refusal leaves nothing beside
  // it. The copy never replaces a file: the name was free when it was chosen,
  // and one made since then stops the open rather than being lost.
  QFile source(fileName);
  if (!source.copy(backupFileName))
    throw EKORFileError(Tr("Cannot make the backup copy \"%1\" of the project file \"%2\": %3")
                            .arg(backupFileName, fileName, source.errorString()));
  m_versionReplaced = false;
  try {
    try {
      LoadVersion(converted.currentVersion.size() + converted.currentParts.size(), [&] {
        ReadOlderVersionXML(&m_parts.settings, &m_parts.dictionary, converted.currentVersion, converted.dictionaryTags,
                            converted.currentParts, &m_parts.diagrams);
      });
      m_parts.versions.TakeStore(store);
      m_parts.versions.LoadList();
    } catch (const EKORFormatError& e) {
      throw EKORFormatError(Tr("%1 cannot be opened: %2").arg(what, e.Message()), e.Detail());
    }
  } catch (...) {
    // The copy made above, of a file that is not opened after all.
    if (!m_versionReplaced) QFile::remove(backupFileName);
    throw;
  }
  if (m_hooks.read) m_hooks.read(format, true);
}

bool TKORProjectFileReader::ConvertFromVersion2(QByteArrayView storedText, QIODevice& out) {
  QString targetID;
  if (m_hooks.askTargetDBMS) targetID = m_hooks.askTargetDBMS();
  if (targetID.isEmpty()) throw EKORError(Tr("Conversion aborted by user."));
  TKOROldFormat reader(storedText);
  reader.SetTargetID(targetID);
  reader.SetOnProgress([this](int percent) {
    if (m_hooks.progress) m_hooks.progress(percent);
  });
  return reader.ConvertVersion2File(out);
}

void TKORProjectFileReader::ReadCurrentFormat(const QString& fileName, QByteArrayView text) {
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

bool TKORProjectFileReader::ReadProjectFile(QByteArrayView text, const QString& what,
                                            const std::vector<TKORElementTags>& tags, bool passedOver) {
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
    if (versionWhole) {
      LoadVersion(current.size(), [&] {
        ReadVersionXML(&m_parts.settings, &m_parts.dictionary, current, &m_parts.diagrams, dictionaryTags);
      });
    } else {
      QString decoded = DecodeWindows1252(current);
      const qsizetype size = decoded.size();
      LoadVersion(size, [&] {
        ReadVersionXML(nullptr, &m_parts.settings, &m_parts.dictionary, std::move(decoded), &m_parts.diagrams);
      });
    }
    m_parts.versions.TakeStore(store);
    m_parts.versions.LoadList();
  } catch (const EKORFormatError& e) {
    throw EKORFormatError(Tr("%1 cannot be opened: %2").arg(what, e.Message()), e.Detail());
  }
  return true;
}

void TKORProjectFileReader::LoadVersion(qsizetype size, const std::function<void()>& read) {
  const auto readAndNote = [&] {
    read();
    m_versionReplaced = true;
  };
  if (m_hooks.loadVersion)
    m_hooks.loadVersion(size, readAndNote);
  else
    readAndNote();
}
