/*
 * Runs SQL and opens connections through Qt SQL, with the calls that may wait on the server passed
 * through the connection's TDBServerWatch. The connection attaches its watch to the Qt driver
 * before it creates a query, and each dataset looks the watch up there when it is built. Open and
 * Exec share Run for sending the statement; after it Open keeps the result and stands on a row,
 * while Exec reads the results through and lets go. Closing uses the quiet form of the wait, so it
 * takes place on a lost connection as well.
 */
#include "zSqlConnection.h"

#include "zExceptions.h"
#include "zSettingsList.h"
#include "zStrings.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlRecord>

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("DBConnection", text); }

QString NotConnected() { return Tr("The connection to the database is not open."); }

}  // namespace

// ---- Dataset ------------------------------------------------------------------------------

TDBSqlDataSet::TDBSqlDataSet(const QSqlDatabase& database)
    : m_database(database), m_watch(TDBServerWatch::Of(database)) {}

QString TDBSqlDataSet::StatementText() const { return m_sql.join(u'\n'); }

void TDBSqlDataSet::Run() {
  const QString statement = StatementText();
  if (!m_database.isOpen()) throw EDatabaseError(NotConnected(), statement);
  m_query = QSqlQuery(m_database);
  bool ok;
  if (m_params.Count() == 0) {
    // Sent as it stands: without parameters nothing in the text is taken for a
    // placeholder (code bodies use ":name" for their own variables).
    ok = WaitOnServer(m_watch, TDBServerStage::Running, [&] { return m_query.exec(statement); });
  } else {
    ok = WaitOnServer(m_watch, TDBServerStage::Running, [&] { return m_query.prepare(statement); });
    if (ok) {
      // Binding only stores values in the query, so it needs no watch; a parameter named ID fills
      // the placeholder ":ID".
      for (int i = 0; i < m_params.Count(); ++i) m_query.bindValue(u':' + m_params.At(i).name, m_params.At(i).value);
      ok = WaitOnServer(m_watch, TDBServerStage::Running, [&] { return m_query.exec(); });
    }
  }
  if (!ok) {
    // Copied first: ReleaseQuery replaces the query, and its error with it.
    const QString message = m_query.lastError().text();
    ReleaseQuery();
    throw EDatabaseError(message.trimmed(), statement);
  }
}

void TDBSqlDataSet::Open() {
  Close();
  Run();
  m_active = true;
  // A statement without rows stays active with m_eof true and no fields, as Close left them.
  if (!m_query.isSelect()) return;
  const QSqlRecord record = m_query.record();
  QStringList names;
  names.reserve(record.count());
  for (int i = 0; i < record.count(); ++i) names.append(record.fieldName(i));
  SetFieldNames(names);
  // first returns false on an empty result, which makes m_eof true and lets ReadRow fill the
  // fields with nulls.
  m_eof = !WaitOnServer(m_watch, TDBServerStage::Reading, [this] { return m_query.first(); });
  ReadRow();
}

void TDBSqlDataSet::Exec() {
  Close();
  Run();
  // A text of several statements returns one result each; an error of a later
  // one shows only while the results are read.
  while (WaitOnServer(m_watch, TDBServerStage::Reading, [this] { return m_query.nextResult(); })) {
  }
  // Taken before the release for the same reason as in Run, and after the loop, which also ends
  // when a later statement fails.
  const QSqlError error = m_query.lastError();
  ReleaseQuery();
  if (error.isValid()) throw EDatabaseError(error.text().trimmed(), StatementText());
}

void TDBSqlDataSet::ReleaseQuery() {
  // Qt's Firebird driver ends the query's transaction as it lets go of it.
  WaitOnServerQuietly(m_watch, TDBServerStage::Ending, [this] { m_query = QSqlQuery(); });
}

// The SQL and the parameters are kept, so Open can run them again. m_eof set to true also makes
// Next do nothing on a closed dataset.
void TDBSqlDataSet::Close() {
  ReleaseQuery();
  m_active = false;
  m_eof = true;
  ClearFields();
}

void TDBSqlDataSet::First() {
  if (!m_active || !m_query.isSelect()) return;
  m_eof = !WaitOnServer(m_watch, TDBServerStage::Reading, [this] { return m_query.first(); });
  ReadRow();
}

void TDBSqlDataSet::Next() {
  if (m_eof) return;
  m_eof = !WaitOnServer(m_watch, TDBServerStage::Reading, [this] { return m_query.next(); });
  ReadRow();
}

void TDBSqlDataSet::ReadRow() {
  for (int i = 0; i < Fields().size(); ++i) SetRowValue(i, m_eof ? QVariant() : m_query.value(i));
}

// ---- Query --------------------------------------------------------------------------------

TDBSqlQuery::TDBSqlQuery(TDBConnection* connection, const QSqlDatabase& database)
    : TDBParamsQuery(connection), m_database(database) {
  // A virtual call in a constructor: it reaches this class's CreateDataSet, and needs m_database,
  // which the initialiser list has set by now.
  CreateDataSet();
}

void TDBSqlQuery::CreateDataSet() { SetDataSet(std::make_unique<TDBSqlDataSet>(m_database)); }

TDBParams* TDBSqlQuery::GetParams() { return &SqlDataSet().Params(); }

void TDBSqlQuery::ExecQuery() { SqlDataSet().Exec(); }

// ---- Connection ---------------------------------------------------------------------------

TDBSqlConnection::TDBSqlConnection(const QString& qtDriverName) : m_qtDriverName(qtDriverName) {
  if (!QSqlDatabase::isDriverAvailable(qtDriverName))
    throw EDatabaseError(Tr("The database driver %1 is not installed.").arg(qtDriverName));
  // Qt keeps connections by name and replaces one whose name is added again, so each object takes
  // the next number: quintor-connection-1, then quintor-connection-2.
  static QAtomicInteger<quint64> counter;
  m_connectionName = QStringLiteral("quintor-connection-") + QString::number(++counter);
  m_database = QSqlDatabase::addDatabase(qtDriverName, m_connectionName);
  m_watch.Attach(m_database);
  // Must follow Attach, since a dataset asks for the watch only in its constructor. CreateQuery is
  // this class's own here, even when a derived class overrides it.
  SetQuery(CreateQuery());
}

TDBSqlConnection::~TDBSqlConnection() {
  // Every handle on the database goes before the database itself.
  SetQuery(nullptr);
  m_watch.WaitQuietly(TDBServerStage::Closing, [this] { m_database.close(); });
  // removeDatabase expects no QSqlDatabase copy to be left, so the member lets go first.
  m_database = QSqlDatabase();
  QSqlDatabase::removeDatabase(m_connectionName);
}

QString TDBSqlConnection::GetDatabaseName() {
  const QString database = Params().GetValue(QLatin1StringView(KORConnectionParam::DatabaseName));
  const QString host = Params().GetValue(QLatin1StringView(KORConnectionParam::Host));
  return host.isEmpty() ? database : database % u" on " % host;
}

std::unique_ptr<TDBQuery> TDBSqlConnection::CreateQuery() { return std::make_unique<TDBSqlQuery>(this, m_database); }

// For QMYSQL the second number fills both %2 places: 8 seconds to connect, 60 to read and 60 to
// write.
QString TDBSqlConnection::ConnectOptions() const {
  if (m_qtDriverName == u"QIBASE") return QStringLiteral("ISC_DPB_LC_CTYPE=UTF8");
  // A server that takes the connection and then says nothing ends the wait
  // with an error: at the login after a few seconds, during a query after a
  // minute (the client tries a read three times).
  if (m_qtDriverName == u"QMYSQL")
    return QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=%1;MYSQL_OPT_READ_TIMEOUT=%2;MYSQL_OPT_WRITE_TIMEOUT=%2")
        .arg(kLoginTimeoutSeconds)
        .arg(kQueryTimeoutSeconds);
  return {};
}

int TDBSqlConnection::DefaultPort() const {
  if (m_qtDriverName == u"QMYSQL") return 3306;
  if (m_qtDriverName == u"QIBASE") return 3050;
  return 0;
}

QString TDBSqlConnection::ServerText() const {
  const QString host = Params().GetValue(QLatin1StringView(KORConnectionParam::Host)).trimmed();
  const QString port = Params().GetValue(QLatin1StringView(KORConnectionParam::Port)).trimmed();
  return port.isEmpty() ? host : host % u':' % port;
}

void TDBSqlConnection::Connect() {
  const TKORSettingsList& params = Params();
  // An open connection is closed before its settings change, and quietly, as the old one may be
  // lost.
  m_watch.WaitQuietly(TDBServerStage::Closing, [this] { m_database.close(); });
  const QString host = params.GetValue(QLatin1StringView(KORConnectionParam::Host)).trimmed();
  m_database.setHostName(host);
  bool isPort = false;
  const int port = params.GetValue(QLatin1StringView(KORConnectionParam::Port)).trimmed().toInt(&isPort);
  // A port that is no number leaves the driver's default.
  m_database.setPort(isPort && port > 0 ? port : -1);
  const QString database = params.GetValue(QLatin1StringView(KORConnectionParam::DatabaseName));
  m_database.setDatabaseName(database);
  m_database.setUserName(params.GetValue(QLatin1StringView(KORConnectionParam::UserName)));
  m_database.setPassword(params.GetValue(QLatin1StringView(KORConnectionParam::Password)));
  m_database.setConnectOptions(ConnectOptions());
  // Clears the password from the Qt connection on success, failure and exception alike, so
  // reopening must go through Connect, which sets it again.
  const auto forgetPassword = qScopeGuard([this] { m_database.setPassword(QString()); });
  // The port by which the watch picks out the sockets: PORT 3307 gives 3307, while PORT "abc" with
  // QMYSQL gives 3306. Without a host it is 0, which matches any port.
  const int serverPort = host.isEmpty() ? 0 : isPort && port > 0 ? port : DefaultPort();
  // A false result is a failure the driver reported; a wait that ran out or was cancelled throws
  // EConnectionLost here instead.
  const bool opened = m_watch.Connect(ServerText(), database, serverPort, [this] { return m_database.open(); });
  if (!opened)
    throw EDatabaseError(
        Tr("Could not connect to database %1: %2").arg(GetDatabaseName(), m_database.lastError().text().trimmed()));
}

void TDBSqlConnection::Disconnect() {
  m_watch.WaitQuietly(TDBServerStage::Closing, [this] { m_database.close(); });
}

// The watch's BeginConnect clears Silent but not Cancelled, so after this the object refuses a new
// Connect too.
void TDBSqlConnection::Interrupt() {
  TDBConnection::Interrupt();
  m_watch.Interrupt();
}

QString TDBSqlConnection::LostMessage() const {
  const QString lost = m_watch.LostMessage();
  return lost.isEmpty() ? TDBConnection::LostMessage() : lost;
}

void TDBSqlConnection::GetTableNames(QStringList& names) {
  if (!m_database.isOpen()) throw EDatabaseError(NotConnected());
  QStringList tables = m_watch.Wait(TDBServerStage::Running, [this] { return m_database.tables(QSql::Tables); });
  for (QString& table : tables) table = table.trimmed();
  std::sort(tables.begin(), tables.end(),
            [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
  // The caller's list is replaced, not added to, and only at the end: a failure before this leaves
  // it as it was.
  names = tables;
}
