/*
 * Supplies what the database-specific connections share: in-memory result sets, parameter lookup,
 * query wrappers and a few ready-made statements. A connection owns its settings and a working
 * query, a query owns one dataset, and field values travel from the dataset's rows through the
 * query to the caller. Queries reach back to their connection for the target's name bracketing, so
 * a connection has to outlive the queries built on it. Without a dataset or parameter collection
 * the wrappers answer with empty results, while running a statement without a query throws.
 */
#include "zDBConnection.h"

#include "zDatabaseSettings.h"
#include "zExceptions.h"
#include "zSettingsList.h"
#include "zStrings.h"

#include <QCoreApplication>
#include <QFile>

namespace {

// Uses the same "DBConnection" context as the QT_TRANSLATE_NOOP marks, without which the marked
// texts would not be found in the translations.
QString Tr(const char* text) { return QCoreApplication::translate("DBConnection", text); }

// Fields() returns a reference, so the empty answer must be an object that outlives the call.
const QList<TDBField>& NoFields() {
  static const QList<TDBField> none;
  return none;
}

}  // namespace

QString ConnectionParamCaption(const QString& key) {
  // The table keeps the untranslated texts and is built once; translating at each call lets a
  // language installed later take effect.
  static const QList<QPair<QLatin1StringView, const char*>> captions = {
      {QLatin1StringView(KORConnectionParam::ServerName), QT_TRANSLATE_NOOP("DBConnection", "Server name")},
      {QLatin1StringView(KORConnectionParam::DatabaseName), QT_TRANSLATE_NOOP("DBConnection", "Database name")},
      {QLatin1StringView(KORConnectionParam::Host), QT_TRANSLATE_NOOP("DBConnection", "Host")},
      {QLatin1StringView(KORConnectionParam::Port), QT_TRANSLATE_NOOP("DBConnection", "Port")},
      {QLatin1StringView(KORConnectionParam::UseNTLogin), QT_TRANSLATE_NOOP("DBConnection", "Windows authentication")},
      {QLatin1StringView(KORConnectionParam::DatabaseDirectory),
       QT_TRANSLATE_NOOP("DBConnection", "Database directory")},
      {QLatin1StringView(KORConnectionParam::DatabaseFile), QT_TRANSLATE_NOOP("DBConnection", "Database file")},
      {QLatin1StringView(KORConnectionParam::UserName), QT_TRANSLATE_NOOP("DBConnection", "User name")},
      {QLatin1StringView(KORConnectionParam::Password), QT_TRANSLATE_NOOP("DBConnection", "Password")},
      {QLatin1StringView(KORConnectionParam::SQLCreateFile), QT_TRANSLATE_NOOP("DBConnection", "SQL create file")},
      {QLatin1StringView(KORConnectionParam::SQLDropFile), QT_TRANSLATE_NOOP("DBConnection", "SQL drop file")},
      {QLatin1StringView(KORConnectionParam::SQLModifyFile), QT_TRANSLATE_NOOP("DBConnection", "SQL modify file")},
  };
  for (const auto& [name, caption] : captions)
    if (key.compare(name, Qt::CaseInsensitive) == 0) return Tr(caption);
  return key;
}

// ---- Datasets and parameters --------------------------------------------------------------

TDBDataSet::~TDBDataSet() = default;

int TDBDataSet::FieldIndex(const QString& name) const { return m_fieldIndex.value(FoldName(name), -1); }

// For the columns ID, Name, id the third insert looks up the folded name, finds 0 and stores 0
// again, so FieldIndex("id") gives 0. All three fields still exist, and the last one can be
// reached only by its index 2.
void TDBDataSet::SetFieldNames(const QStringList& names) {
  ClearFields();
  m_fields.reserve(names.size());
  for (const QString& name : names) {
    // The first of two equal names wins, as a lookup by name finds it first.
    m_fieldIndex.insert(FoldName(name), m_fieldIndex.value(FoldName(name), static_cast<int>(m_fields.size())));
    m_fields.append(TDBField{name, {}});
  }
}

void TDBDataSet::ClearFields() {
  m_fields.clear();
  m_fieldIndex.clear();
}

// The pointer leads into the list's own storage: use it before the next SetValue or Clear, since
// an append may move the items.
TDBParam* TDBParams::Find(const QString& name) {
  for (TDBParam& param : m_items)
    if (SameText(param.name, name)) return &param;
  return nullptr;
}

void TDBParams::SetValue(const QString& name, const QVariant& value) {
  if (TDBParam* param = Find(name))
    param->value = value;
  else
    m_items.append(TDBParam{name, value});
}

void TDBRowsDataSet::Close() {
  m_rows.clear();
  m_row = 0;
  m_active = false;
  ClearFields();
}

void TDBRowsDataSet::First() {
  m_row = 0;
  ShowRow();
}

// The row number is not capped. Stepping past the end makes Eof true but leaves the last row's
// values in the fields, so test Eof before reading them.
void TDBRowsDataSet::Next() {
  ++m_row;
  ShowRow();
}

// The order matters: ShowRow writes into fields that must already exist, and it does nothing while
// Eof is true, which it is until m_active is set.
void TDBRowsDataSet::SetResult(const QStringList& fieldNames, QList<QVariantList> rows) {
  SetFieldNames(fieldNames);
  m_rows = std::move(rows);
  m_active = true;
  First();
}

// A row may not have more values than there are field names, as each value is written by index. A
// shorter row leaves the remaining fields as they were.
void TDBRowsDataSet::ShowRow() {
  if (Eof()) return;
  const QVariantList& row = m_rows.at(m_row);
  for (qsizetype i = 0; i < row.size(); ++i) SetRowValue(int(i), row.at(i));
}

// ---- Queries ------------------------------------------------------------------------------

TDBQuery::TDBQuery(TDBConnection* connection) : m_connection(connection) {}

TDBQuery::~TDBQuery() = default;

QStringList* TDBQuery::GetSQL() { return m_dataSet ? m_dataSet->SQL() : nullptr; }

// In table mode the SQL list is rewritten at every open, so a statement set by hand is lost.
// Without a connection the table name goes in unbracketed.
void TDBQuery::OpenQuery() {
  if (m_tableMode) {
    if (QStringList* sql = GetSQL()) {
      const TKORDatabaseSettings* settings = GetSettings();
      const QString table = settings ? settings->BracketName(m_tableName) : m_tableName;
      *sql = QStringList{QStringLiteral("SELECT * FROM ") + table};
    }
  }
  if (m_dataSet) m_dataSet->Open();
}

// The base has no parameter collection, so these lookups find nothing and the setters drop their
// input; LoadParamFromFile does not even open the file.
TDBParam* TDBQuery::FindParam(const QString& name) { return nullptr; }
QString TDBQuery::GetParamName(int index) { return {}; }
QVariant TDBQuery::GetParamValue(const QString& name) { return {}; }
void TDBQuery::SetParamValue(const QString& name, const QVariant& value) {}
int TDBQuery::ParamCount() { return 0; }
void TDBQuery::LoadParamFromFile(const QString& name, const QString& fileName) {}

TKORDatabaseSettings* TDBQuery::GetSettings() const {
  return m_connection ? &m_connection->DatabaseSettings() : nullptr;
}

// The result points into the dataset's field list: its value follows the current row, and it must
// not be used after the query is closed or reopened.
const TDBField* TDBQuery::FieldByName(const QString& name) const {
  if (!m_dataSet) return nullptr;
  const TKORDatabaseSettings* settings = GetSettings();
  int index = m_dataSet->FieldIndex(settings ? settings->BracketName(name) : name);
  if (index < 0 && settings) index = m_dataSet->FieldIndex(settings->UnbracketName(name));
  return index < 0 ? nullptr : &m_dataSet->Fields().at(index);
}

void TDBQuery::Close() {
  if (m_dataSet) m_dataSet->Close();
}
void TDBQuery::First() {
  if (m_dataSet) m_dataSet->First();
}
void TDBQuery::Next() {
  if (m_dataSet) m_dataSet->Next();
}
// A missing dataset counts as finished, so a loop that runs until Eof ends at once.
bool TDBQuery::Eof() const { return !m_dataSet || m_dataSet->Eof(); }
const QList<TDBField>& TDBQuery::Fields() const { return m_dataSet ? m_dataSet->Fields() : NoFields(); }

TDBParam* TDBParamsQuery::FindParam(const QString& name) {
  TDBParams* params = GetParams();
  if (!params) return nullptr;
  const TKORDatabaseSettings* settings = GetSettings();
  if (!settings) return params->Find(name);
  TDBParam* param = params->Find(settings->BracketName(name));
  return param ? param : params->Find(settings->UnbracketName(name));
}

QString TDBParamsQuery::GetParamName(int index) {
  const TDBParams* params = GetParams();
  return params && index >= 0 && index < params->Count() ? params->At(index).name : QString();
}

QVariant TDBParamsQuery::GetParamValue(const QString& name) {
  const TDBParam* param = FindParam(name);
  return param ? param->value : QVariant();
}

// A new parameter is stored under the name exactly as given, neither bracketed nor stripped.
void TDBParamsQuery::SetParamValue(const QString& name, const QVariant& value) {
  if (TDBParam* param = FindParam(name))
    param->value = value;
  else if (TDBParams* params = GetParams())
    params->SetValue(name, value);
}

int TDBParamsQuery::ParamCount() {
  const TDBParams* params = GetParams();
  return params ? params->Count() : 0;
}

// The file is opened before any parameter is touched, so a failed open leaves the parameters
// unchanged.
void TDBParamsQuery::LoadParamFromFile(const QString& name, const QString& fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly))
    throw EKORFileError(Tr("Unable to open file \"%1\": %2").arg(fileName, file.errorString()));
  SetParamValue(name, file.readAll());
}

void TDBParamsQuery::ClearParams() {
  if (TDBParams* params = GetParams()) params->Clear();
}

// ---- Connections --------------------------------------------------------------------------

TDBConnection::TDBConnection()
    : m_params(std::make_unique<TKORSettingsList>()), m_databaseSettings(std::make_unique<TKORDatabaseSettings>()) {}

// Defined here because the unique_ptr members need the complete settings types, which the header
// only declares.
TDBConnection::~TDBConnection() = default;

void TDBConnection::SetRestructure(TDBRestructurePtr restructure) {
  m_restructure = std::move(restructure);
}

// The id is stored only after the load succeeds, so a throwing load keeps the former DBID. Once an
// empty id has cleared it, setting the former id again reloads the definition.
void TDBConnection::SetDBID(const QString& id) {
  if (id == m_dbid) return;
  if (id.isEmpty()) {
    m_dbid.clear();
    return;
  }
  m_databaseSettings->ID = id;
  m_databaseSettings->LoadFromFile();
  m_dbid = id;
}

QString TDBConnection::GetDatabaseName() { return {}; }

// The flag is atomic because Interrupt may set it from another thread while this one reads it.
QString TDBConnection::LostMessage() const {
  return m_interrupted.load() ? Tr("The connection to the database was cancelled.") : QString();
}

std::unique_ptr<TDBQuery> TDBConnection::CreateQuery() { return nullptr; }

TDBQuery& TDBConnection::RequireQuery(TDBQuery* query) const {
  // The generic SQL targets have no live connection: they generate scripts.
  if (!query) throw EDatabaseError(Tr("This target has no live connection; generate a script instead."));
  return *query;
}

// Counts through a query of its own, so a result open in the working query stays undisturbed. A
// null count, like a missing row, gives 0.
qint64 TDBConnection::RecordCount(const QString& tableName) {
  const std::unique_ptr<TDBQuery> query = CreateQuery();
  TDBQuery& q = RequireQuery(query.get());
  if (QStringList* sql = q.GetSQL())
    *sql = QStringList{QStringLiteral("SELECT COUNT(*) FROM ") + m_databaseSettings->BracketName(tableName)};
  q.OpenQuery();
  return q.Eof() || q.Fields().isEmpty() ? 0 : q.Fields().first().AsInteger();
}

void TDBConnection::EmptyTable(const QString& tableName) {
  const std::unique_ptr<TDBQuery> query = CreateQuery();
  TDBQuery& q = RequireQuery(query.get());
  if (QStringList* sql = q.GetSQL())
    *sql = QStringList{QStringLiteral("DELETE FROM ") + m_databaseSettings->BracketName(tableName)};
  q.ExecQuery();
}

void TDBConnection::DoObjectAdded(TKORNamedObject* object) {
  if (m_onObjectAdded && object) m_onObjectAdded(object);
}

// The working query is reused, so the former result is closed and its parameters dropped before
// the new text goes in; otherwise old values could reach this statement.
void TDBConnection::ExecSQL(const QString& statement) {
  TDBQuery& q = RequireQuery(m_query.get());
  q.Close();
  q.ClearParams();
  if (QStringList* sql = q.GetSQL()) *sql = QStringList{statement};
  q.ExecQuery();
}

// The working query must not be in table mode, or OpenQuery replaces the statement with its own
// SELECT. The result stays in Query() until the next ExecSQL or OpenSQL closes it.
void TDBConnection::OpenSQL(const QString& statement) {
  TDBQuery& q = RequireQuery(m_query.get());
  q.Close();
  q.ClearParams();
  if (QStringList* sql = q.GetSQL()) *sql = QStringList{statement};
  q.OpenQuery();
}
