#include "zHelpRouter.h"

#include "zExceptions.h"

#include <QCoreApplication>
#include "zGuarded.h"

#include <QProcess>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

THelpRouter* g_program = nullptr;

constexpr char kIndexPage[] = "index.html";
constexpr char kTopicsFile[] = "topics.txt";
// The topics of every page of a help fit in a few kilobytes; a larger file is
// not ours.
constexpr qint64 kMaxTopicsSize = 1 << 20;

QString Tr(const char* text) { return QCoreApplication::translate("THelpRouter", text); }

// A page named by topics.txt stays inside the help folder: a plain file name.
bool IsPlainPageName(const QString& page) {
  if (page.isEmpty() || page.startsWith(u'.')) return false;
  for (const QChar c : page)
    if (!(c.isLetterOrNumber() || c == u'_' || c == u'-' || c == u'.')) return false;
  return true;
}

// The desktop's program for the page, started by xdg-open; it goes on after
// this program ends. xdg-open answers only once it knows whether anything
// could open the page: a failure is shown then, the main window going on
// meanwhile. False when xdg-open itself cannot be started.
bool OpenWithDesktop(const QUrl& url) {
  // Not parented: a process object destroyed at the end of the program would
  // take the browser it started with it.
  auto* process = new QProcess;
  process->setProgram(QStringLiteral("xdg-open"));
  process->setArguments({url.toString(QUrl::FullyEncoded)});
  process->setProcessChannelMode(QProcess::ForwardedChannels);
  const QString page = url.toLocalFile();
  QObject::connect(process, &QProcess::finished, process, [process, page](int code, QProcess::ExitStatus status) {
    process->deleteLater();
    if (status == QProcess::NormalExit && code == 0) return;
    RunGuarded(nullptr, [&] {
      throw EKORError(Tr("Unable to show the help file \"%1\": no program is set to open it.").arg(page));
    });
  });
  process->start();
  if (process->waitForStarted(5000)) return true;
  delete process;
  return false;
}

}  // namespace

THelpRouter::THelpRouter(QString helpFolder, TOpener opener)
    : m_helpFolder(std::move(helpFolder)), m_opener(std::move(opener)) {
  g_program = this;
}

THelpRouter::~THelpRouter() {
  if (g_program == this) g_program = nullptr;
}

THelpRouter* THelpRouter::Program() { return g_program; }

void THelpRouter::SetOpener(TOpener opener) { m_opener = std::move(opener); }

const QHash<QString, QString>& THelpRouter::Topics() const {
  if (m_topicsRead) return m_topics;
  QFile file(m_helpFolder + QLatin1String(kTopicsFile));
  if (!file.exists()) {
    m_topicsRead = true;
    return m_topics;
  }
  if (file.size() > kMaxTopicsSize)
    throw EKORFormatError(Tr("The help topics file \"%1\" is too large.").arg(file.fileName()));
  if (!file.open(QIODevice::ReadOnly))
    throw EKORFileError(Tr("Unable to read the file \"%1\".").arg(file.fileName()), file.errorString());
  QHash<QString, QString> topics;
  const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
  for (const QString& raw : lines) {
    const QString line = raw.trimmed();
    if (line.isEmpty() || line.startsWith(u'#')) continue;
    const qsizetype gap = line.indexOf(QRegularExpression(QStringLiteral("\\s")));
    if (gap < 0) continue;
    topics.insert(line.left(gap).toLower(), line.mid(gap + 1).trimmed());
  }
  m_topics = std::move(topics);
  m_topicsRead = true;
  return m_topics;
}

QUrl THelpRouter::TopicUrl(const QString& contextID) const {
  QString target = QLatin1String(kIndexPage);
  if (!contextID.isEmpty()) target = Topics().value(contextID.toLower(), target);
  const qsizetype hash = target.indexOf(u'#');
  const QString page = hash < 0 ? target : target.left(hash);
  if (!IsPlainPageName(page))
    throw EKORFormatError(Tr("The help topic \"%1\" names the page \"%2\", which is not a page of the help.")
                              .arg(contextID, page));
  const QFileInfo info(m_helpFolder + page);
  if (!info.isFile()) throw EKORFileError(Tr("Unable to find the help file \"%1\".").arg(info.filePath()));
  QUrl url = QUrl::fromLocalFile(info.absoluteFilePath());
  if (hash >= 0) url.setFragment(target.mid(hash + 1));
  return url;
}

void THelpRouter::ShowTopic(const QString& contextID) const {
  const QUrl url = TopicUrl(contextID);
  const bool shown = m_opener ? m_opener(url) : OpenWithDesktop(url);
  if (!shown) throw EKORError(Tr("Unable to show the help file \"%1\": no program is set to open it.").arg(url.toLocalFile()));
}

void ShowHelpTopic(const QString& contextID) {
  if (THelpRouter* router = THelpRouter::Program()) router->ShowTopic(contextID);
}
