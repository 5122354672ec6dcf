// The sample model a first run opens, created live on its own target straight
// from the file, as it stands: no model check runs first.

#include "scratchdatabase.h"
#include "zConnectionClasses.h"
#include "zDBConnection.h"
#include "zDataDictionary.h"
#include "zDatabaseSettings.h"
#include "zEntity.h"
#include "zFolders.h"
#include "zProject.h"
#include "zRestructure.h"
#include "zSettingsList.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

namespace {

using TestSupport::TServerKind;

// The column names of a table of the scratch database, in order.
QStringList ServerColumns(const TestSupport::TServerAccess& access, const QString& table) {
  const QString name = QUuid::createUuid().toString(QUuid::WithoutBraces);
  QStringList columns;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
    db.setHostName(access.host);
    db.setPort(access.port.toInt());
    db.setDatabaseName(access.database);
    db.setUserName(access.user);
    db.setPassword(access.password);
    if (db.open()) {
      QSqlQuery query(db);
      query.prepare(QStringLiteral("SELECT column_name FROM information_schema.columns WHERE "
                                   "table_schema = DATABASE() AND table_name = ? ORDER BY ordinal_position"));
      query.addBindValue(table);
      if (query.exec())
        while (query.next()) columns.append(query.value(0).toString());
    }
    db.close();
  }
  QSqlDatabase::removeDatabase(name);
  return columns;
}

TEST(SampleModelLiveTest, TheSampleModelCreatesLiveOnItsTargetAsItStands) {
  const std::optional<TestSupport::TServerAccess> server = TestSupport::ServerAccess(TServerKind::MariaDB);
  if (!server) GTEST_SKIP() << TestSupport::SkipHint(TServerKind::MariaDB);
  TestSupport::TScratchDatabase scratch(TServerKind::MariaDB, *server);
  const TestSupport::TServerAccess& access = scratch.Access();

  const QString sample = ProgramSubFolder(QString::fromLatin1(KORFolder::SampleModels)) + QStringLiteral("licenses.qtr");
  QTemporaryDir dir;
  const QString copy = dir.filePath(QStringLiteral("licenses.qtr"));
  ASSERT_TRUE(QFile::copy(sample, copy));
  TKORProject project;
  project.OpenProject(copy);
  TKORDataDictionary& model = project.DataDictionary();
  ASSERT_EQ(model.DatabaseSettings().drivername, QStringLiteral("mysql"));

  std::unique_ptr<TDBConnection> connection = CreateConnection(model.DatabaseSettings().drivername);
  connection->SetDBID(model.GetTargetDBMS());
  TestSupport::StoreServerParams(connection->Params(), access);
  TDBRestructure& restructure = *connection->Restructure();
  EXPECT_TRUE(restructure.BuildDatabase(&model, false)) << restructure.Lines().join(u'\n').toStdString();
  EXPECT_EQ(restructure.ErrorCount(), 0);

  QList<TKOREntity*> entities;
  model.GetEntities(entities);
  ASSERT_GE(entities.size(), 5);
  for (const TKOREntity* entity : entities) {
    SCOPED_TRACE(entity->GetName().toStdString());
    QStringList columns;
    for (const TKORNamedObject* column : entity->Attributes()) columns.append(column->GetName());
    EXPECT_EQ(ServerColumns(access, entity->GetName()), columns);
  }
}

}  // namespace
