#include "zProjectFileWriter.h"

#include "zEncoding.h"
#include "zExceptions.h"
#include "zFiles.h"
#include "zVersionText.h"
#include "zVersions.h"
#include "zXml.h"

#include <QCoreApplication>
#include <QIODevice>
#include <QSaveFile>

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("Project", text); }

const QByteArray kDeclaration = QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?><quintor>");

// Hands what is written on to the file and hashes what the file took.
class THashingDevice : public QIODevice {
public:
  explicit THashingDevice(QIODevice& target) : m_target(target) { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }
  const TKORContentHash& Hash() const { return m_hash; }

protected:
  qint64 readData(char*, qint64) override { return -1; }
  qint64 writeData(const char* data, qint64 size) override {
    const qint64 written = m_target.write(data, size);
    if (written > 0) m_hash.Add(QByteArrayView(data, written));
    return written;
  }

private:
  QIODevice& m_target;
  TKORContentHash m_hash;
};

}  // namespace

TKORFileStamp WriteProjectFile(const QString& fileName, const TKORSettingsList& settings,
                               const TKORDataDictionary& dictionary, const TKORDiagrams& diagrams,
                               const TKOROldVersions& versions) {
  // The current version goes into the file while it is written: a large model
  // is never held whole, neither as text nor as bytes. Until the commit the old
  // file stays as it was.
  QSaveFile file(fileName);
  TKORFileStamp stamp;
  QString reason;
  bool written = file.open(QIODevice::WriteOnly);
  if (!written) reason = file.errorString();
  if (written) {
    try {
      THashingDevice device(file);
      TKORVersionFileWriter writer(device);
      writer.WriteBytes(kDeclaration + "\r\n" +
                        EncodeLatin1WithCharRefs(XmlElement(QStringLiteral("FILEFORMATVERSION"), QStringLiteral("41"))) +
                        "\r\n");
      writer.WriteVersion(nullptr, &settings, &dictionary, &diagrams);
      // A store that cannot give every archived version stops the save
      // instead of dropping the history; the old file stays as it was.
      const bool archived = writer.Ok() && versions.WriteArchivedVersions(device);
      writer.WriteBytes(QByteArrayLiteral("\r\n</quintor>"));
      written = archived && writer.Ok();
      if (!written) {
        reason = WriteFailure(file);
        file.cancelWriting();
      } else {
        stamp.size = device.Hash().Size();
        stamp.hash = device.Hash().Result();
        const TKORFileIdentity made = IdentityOfOpenFile(file.handle());
        written = CommitWhole(file, reason);
        // The file that now has the name is known for the one written only
        // when it is that file: one another program put there meanwhile is
        // told by its bytes.
        if (const std::optional<TKORFileIdentity> now = IdentityOfFile(fileName); now && now->SameFile(made))
          stamp.identity = now;
      }
    } catch (...) {
      file.cancelWriting();
      throw;
    }
  }
  if (!written) throw EKORFileError(Tr("Cannot save the project file \"%1\": %2").arg(fileName, reason));
  return stamp;
}
