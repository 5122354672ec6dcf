#include "zProjectFileWriter.h"

#include "zEncoding.h"
#include "zExceptions.h"
#include "zFiles.h"
#include "zVersionText.h"
#include "zVersions.h"
#include "zXml.h"

#include <QCoreApplication>
#include <QSaveFile>

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("Project", text); }

const QByteArray kDeclaration = QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?><quintor>");

}  // namespace

void WriteProjectFile(const QString& fileName, const TKORSettingsList& settings, const TKORDataDictionary& dictionary,
                      const TKORDiagrams& diagrams, const TKOROldVersions& versions) {
  // The current version goes into the file while it is written: a large model
  // is never held whole, neither as text nor as bytes. Until the commit the old
  // file stays as it was.
  QSaveFile file(fileName);
  QString reason;
  bool written = file.open(QIODevice::WriteOnly);
  if (!written) reason = file.errorString();
  if (written) {
    try {
      TKORVersionFileWriter writer(file);
      writer.WriteBytes(kDeclaration + "\r\n" +
                        EncodeLatin1WithCharRefs(XmlElement(QStringLiteral("FILEFORMATVERSION"), QStringLiteral("41"))) +
                        "\r\n");
      writer.WriteVersion(nullptr, &settings, &dictionary, &diagrams);
      // A store that cannot give every archived version stops the save
      // instead of dropping the history; the old file stays as it was.
      const bool archived = writer.Ok() && versions.WriteArchivedVersions(file);
      writer.WriteBytes(QByteArrayLiteral("\r\n</quintor>"));
      written = archived && writer.Ok();
      if (!written) {
        reason = WriteFailure(file);
        file.cancelWriting();
      } else {
        written = CommitWhole(file, reason);
      }
    } catch (...) {
      file.cancelWriting();
      throw;
    }
  }
  if (!written) throw EKORFileError(Tr("Cannot save the project file \"%1\": %2").arg(fileName, reason));
}
