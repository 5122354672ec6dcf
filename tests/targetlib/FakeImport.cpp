// A target library for the tests of the library contract. Its engine is a
// stand-in connection. The definitions are looked up in DATABASEDIRECTORY +
// "/definitions/"; DATABASENAME chooses what an import finds:
//   anything else the database holds the tables T1 and T2;
//   "empty"       the database holds no tables;
//   "fail"        Connect fails after a log line;
//   "crash"       the import throws something that is no EKORError;
//   "garbage"     the model text it returns cannot be read.
// A generation appends its statements to DATABASEDIRECTORY + "/built.sql";
// a statement naming "REFUSED" fails, and DATABASENAME "crash" throws
// something that is no EKORError on connecting.

#include "zAttribute.h"
#include "zDBConnection.h"
#include "zDataDictionary.h"
#include "zEntity.h"
#include "zExceptions.h"
#include "zSettingsList.h"
#include "zRestructure.h"
#include "zTargetDatabases.h"
#include "zTargetLibrary.h"
#include "zXml.h"

#include <QFile>

#include <stdexcept>

namespace {

class TFakeEngineQuery : public TDBParamsQuery {
public:
  TFakeEngineQuery(TDBConnection* connection, QString file) : TDBParamsQuery(connection), m_file(std::move(file)) {}

  QStringList* GetSQL() override { return &m_sql; }
  void ExecQuery() override {
    const QString statement = m_sql.join(u'\n');
    if (statement.contains(QStringLiteral("REFUSED"))) throw EDatabaseError(QStringLiteral("The engine refuses it."));
    QFile file(m_file);
    if (!file.open(QIODevice::Append) || file.write((statement + u'\n').toUtf8()) < 0)
      throw EDatabaseError(QStringLiteral("Cannot write the database."));
  }

private:
  QString m_file;
  QStringList m_sql;
};

class TFakeEngineConnection : public TDBConnection {
public:
  TFakeEngineConnection(QString mode, QString folder) : m_mode(std::move(mode)), m_folder(std::move(folder)) {
    SetQuery(CreateQuery());
    SetRestructure(TDBRestructurePtr(new TDBRestructure(this)));
  }

  std::unique_ptr<TDBQuery> CreateQuery() override {
    return std::make_unique<TFakeEngineQuery>(this, m_folder + QStringLiteral("/built.sql"));
  }
  void Connect() override {
    if (m_mode == u"crash") throw std::runtime_error("engine stopped");
    if (m_mode == u"fail") {
      Log(MessageKind::Info, nullptr, QStringLiteral("Opening the database."));
      throw EKORError(QStringLiteral("The database \"fail\" cannot be opened."));
    }
  }
  void GetTableNames(QStringList& names) override {
    if (m_mode != u"empty") names = {QStringLiteral("T1"), QStringLiteral("T2")};
  }
  void ImportTables(TKORDataDictionary& dictionary) override {
    for (const QString& name : SelectedTables()) {
      auto* entity = dictionary.AddNewObject<TKOREntity>(KORObjectType::Entity);
      entity->SetName(name);
      DoObjectAdded(entity);
      auto* column = entity->AddChild<TKORAttribute>();
      column->SetName(QStringLiteral("ID"));
      DoObjectAdded(column);
      Log(MessageKind::Info, entity, QStringLiteral("Table read."));
    }
  }

private:
  QString m_mode;
  QString m_folder;
};

std::unique_ptr<TDBConnection> MakeConnection(const TKORSettingsList& parameters) {
  const QString folder = parameters.GetValue(QStringLiteral("DATABASEDIRECTORY"));
  SetDefinitionsFolders({folder + QStringLiteral("/definitions/")});
  return std::make_unique<TFakeEngineConnection>(parameters.GetValue(QStringLiteral("DATABASENAME")), folder);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int32_t ImportDatabase(void* owner, char* targetId, char* params,
                                                                         TQuintorProgressFunction progress,
                                                                         char** log, char** result) {
  if (params && QString::fromUtf8(params).contains(QStringLiteral(">garbage<"))) {
    free(targetId);
    free(params);
    *log = nullptr;
    *result = QuintorAllocText(QStringLiteral("<DATADICT><ENT>broken"));
    return 0;
  }
  return RunLibraryImport(owner, targetId, params, progress, log, result, &MakeConnection);
}

extern "C" __attribute__((visibility("default"))) int32_t GenerateDatabase(void*, char* targetId, char* settings,
                                                                           char* model, char** logFile) {
  // The model is read before the connection is made: its target's definition
  // must be found by then.
  if (settings) {
    qsizetype position = 0;
    const QString folder = XmlReadValue(QStringLiteral("DATABASEDIRECTORY"), position, QString::fromUtf8(settings));
    SetDefinitionsFolders({folder + QStringLiteral("/definitions/")});
  }
  return RunLibraryGenerate(targetId, settings, model, logFile, &MakeConnection);
}
