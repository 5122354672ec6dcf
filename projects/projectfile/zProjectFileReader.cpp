#include "zProjectFileReader.h"

#include "zDataDictionary.h"
#include "zElementCheck.h"
#include "zExceptions.h"
#include "zFileFormat.h"
#include "zProjectFileBytes.h"
#include "zVersions.h"
#include "zXml.h"

#include <QCoreApplication>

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
  try {
    ReadBytes(fileName, file.Bytes());
  } catch (const EKORError&) {
    if (!file.CutShort()) throw;
  }
  if (file.CutShort())
    throw EKORFileError(Tr("The project file \"%1\" was cut short by another program while it was read.").arg(fileName));
  m_stamp = file.Stamp();
}

void TKORProjectFileReader::ReadBytes(const QString& fileName, QByteArrayView bytes) {
  QByteArray own;
  const QByteArrayView text = ReaderFormOfFile(bytes, fileName, own);
  const QString format = ReadableFileFormat(text, fileName);
  const auto frame = [this](qsizetype size, const std::function<void()>& read) { LoadVersion(size, read); };
  m_versionReplaced = false;
  if (IsOlderFormat(format)) {
    ReadOlderFile(fileName, text, format, m_parts, m_hooks.conversion, frame);
    if (m_hooks.read) m_hooks.read(format, true);
    return;
  }
  const QString what = Tr("The project file \"%1\"").arg(fileName);
  // The model's objects are nearly all of the file, and their reader walks
  // each one's tags anyway: the first check passes over them and they are
  // checked as they are read. Whatever is found wrong that way, the file is
  // read again after a check of all of it, which names the first damage in
  // the text (or reads a file that the quick way does not take, as before).
  for (const bool passOver : {true, false}) {
    // The check notes where the model's objects stand, for the read below.
    TXmlElementPlaces places(passOver ? TKORDataDictionary::ObjectElementTags() +
                                            QStringList{QStringLiteral("VERSION"), QStringLiteral("DATADICT")}
                                      : TKORDataDictionary::ObjectElementTags());
    try {
      const TKORProjectFileParts parts = CheckProjectFileParts(text, what, places, passOver);
      // Objects passed over are checked only where the model is read from
      // the places the check noted.
      if (passOver && (!parts.currentWhole || !parts.current.places)) continue;
      try {
        // Everything that can be found wrong is found before the project
        // changes: a damaged file leaves the project as it was. The archived
        // versions' entries are read; their models are copied to the store as
        // the file holds them, and read only when a version is asked for.
        ReadVersionEntries(parts.archived, false);
        TKORStagedStore store(parts.archived);
        // A first VERSION element whose content is not itself a whole
        // element text (a nested VERSION, a tag inside a declaration) has
        // its content checked on its own, as the version it is read as.
        TXmlElementPlaces versionPlaces(TKORDataDictionary::ObjectElementTags());
        const TKORCheckedVersion current =
            parts.currentWhole ? parts.current
                               : CheckVersionText(parts.current.text, Tr("The project version"), versionPlaces, false);
        ReadFileVersions(m_parts, {current, false, {}}, store, frame);
      } catch (const EKORFormatError& e) {
        throw EKORFormatError(Tr("%1 cannot be opened: %2").arg(what, e.Message()), e.Detail());
      }
      break;
    } catch (const EKORError&) {
      // What fails once the version is in place (a listener, the version
      // list) is not the file's damage.
      if (!passOver || m_versionReplaced) throw;
    }
  }
  if (m_hooks.read) m_hooks.read(format, false);
  if (format == u"40")
    m_parts.dictionary.DDSETTINGS().StoreValue(QStringLiteral("INDEXNAMETEMPLATE"), QStringLiteral("IDX_%table%_%counter%"));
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
