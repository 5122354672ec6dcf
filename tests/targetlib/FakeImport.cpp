// A target library for the tests of the import contract. Its engine is a
// stand-in connection. The definitions are looked up in DATABASEDIRECTORY +
// "/definitions/"; DATABASENAME chooses what happens:
//   anything else the database holds the tables T1 and T2;
//   "fail"        Connect fails after a log line;
//   "crash"       the import throws something that is no EKORError;
//   "garbage"     the model text it returns cannot be read.

#include "zAttribute.h"
#include "zDBConnection.h"
#include "zDataDictionary.h"
#include "zEntity.h"
#include "zExceptions.h"
#include "zSettingsList.h"
#include "zTargetDatabases.h"
#include "zTargetLibrary.h"

#include <stdexcept>

namespace {

class TFakeEngineConnection : public TDBConnection {
public:
  explicit TFakeEngineConnection(QString mode) : m_mode(std::move(mode)) {}

  void Connect() override {
    if (m_mode == u"fail") {
      Log(MessageKind::Info, nullptr, QStringLiteral("Opening the database."));
      throw EKORError(QStringLiteral("The database \"fail\" cannot be opened."));
    }
  }
  void GetTableNames(QStringList& names) override { names = {QStringLiteral("T1"), QStringLiteral("T2")}; }
  void ImportTables(TKORDataDictionary& dictionary) override {
    if (m_mode == u"crash") throw std::runtime_error("engine stopped");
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
};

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
  return RunLibraryImport(owner, targetId, params, progress, log, result,
                          [](const TKORSettingsList& parameters) -> std::unique_ptr<TDBConnection> {
                            const QString folder = parameters.GetValue(QStringLiteral("DATABASEDIRECTORY"));
                            SetDefinitionsFolders({folder + QStringLiteral("/definitions/")});
                            return std::make_unique<TFakeEngineConnection>(
                                parameters.GetValue(QStringLiteral("DATABASENAME")));
                          });
}
