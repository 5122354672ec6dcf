// The engine's files as a damaged or hostile copy holds them: values nested
// without end and stored values that are no values are refused naming the
// file, and the rest of the import goes on.

#include "EngineFilesCheck.h"
#include "enginefixture.h"
#include "testsupport.h"
#include "zEngine.h"
#include "zEngineSql.h"
#include "zExceptions.h"
#include "zNexusDBConnection.h"

#include <gtest/gtest.h>

#include <QDataStream>
#include <QDir>
#include <QMetaType>

namespace {

// A list holding a list ... `depth` deep around one integer, as QDataStream
// writes nested QVariants; made here without nesting anything.
QByteArray NestedList(int depth) {
  QByteArray bytes;
  QDataStream out(&bytes, QIODevice::WriteOnly);
  for (int i = 0; i < depth; ++i) out << quint32(QMetaType::QVariantList) << qint8(0) << quint32(1);
  out << QVariant(7);
  return bytes;
}

QByteArray Packed(const QVariant& value) {
  QByteArray bytes;
  QDataStream out(&bytes, QIODevice::WriteOnly);
  out << value;
  return bytes;
}

class EngineFilesTest : public EngineFolderTest {};

// A trigger row of the catalogue, or a row of a table, whose stored value is
// damaged: the read is refused with the file's name, and the other objects of
// the import come in.
TEST_F(EngineFilesTest, DamagedStoredValuesAreRefusedNamingTheFile) {
  struct Case {
    const char* name;
    QByteArray value;
  };
  const QByteArray deep = NestedList(40'000);
  const Case cases[] = {
      {"nested 40,000 deep", deep},
      {"nested 33 deep", NestedList(33)},
      {"a list that claims more items than it holds", Packed(QVariantList{1, 2}).replace(8, 1, "\x09")},
      {"cut short", deep.left(deep.size() / 2)},
      {"bytes after the value", Packed(QVariantMap{}) + "x"},
      {"a type that holds values of its own", Packed(QVariant::fromValue(QStringList{QStringLiteral("a")}))},
      {"an integer where a record belongs", Packed(QVariant(1))},
  };
  const TEngineDialect& v2 = NexusDB2Dialect();
  Run(v2, "CREATE TABLE T (ID INT)");
  Run(v2, "INSERT INTO T VALUES (1)");
  TEngineDatabase database(m_dir.path(), v2);
  database.AddSystemRow(QStringLiteral("#triggers"), {{QStringLiteral("TRIGGER_NAME"), QStringLiteral("TR")},
                                                      {QStringLiteral("TRIGGER_TARGET"), QStringLiteral("T")}});
  database.AddSystemRow(QStringLiteral("#views"), {{QStringLiteral("VIEW_NAME"), QStringLiteral("V")},
                                                   {QStringLiteral("VIEW_SOURCE"), QStringLiteral("SELECT * FROM T")}});
  const QString catalogue = QDir::toNativeSeparators(m_dir.filePath(QStringLiteral("engine.catalogue")));
  const QString table = QDir::toNativeSeparators(m_dir.filePath(QStringLiteral("T.nx1")));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(FuzzChecks::PlantStoredValue(catalogue, "system_rows", c.value));
    ASSERT_TRUE(FuzzChecks::PlantStoredValue(table, "engine_rows", c.value));
    const QString damaged = QStringLiteral("The file \"%1\" is damaged");
    for (const auto& [file, statement] : {std::pair{catalogue, "SELECT * FROM \"#triggers\""},
                                          std::pair{table, "SELECT * FROM T"}}) {
      SCOPED_TRACE(statement);
      try {
        Run(v2, statement);
        ADD_FAILURE() << "read";
      } catch (const EDatabaseError& error) {
        EXPECT_TRUE(error.Message().startsWith(damaged.arg(file))) << error.Message().toStdString();
      }
    }
    TNexusDB2Connection connection;
    TKORDataDictionary dictionary;
    Import(connection, "nexusdb2", dictionary);
    EXPECT_TRUE(dictionary.FindEntity(QStringLiteral("T")));
    const QString log = connection.Lines().join(u'\n');
    EXPECT_TRUE(log.contains(QStringLiteral("Error while retrieving triggers.") + damaged.arg(catalogue)))
        << log.toStdString();
  }
}

// Values a sound file holds come back as they were written, nested lists and
// maps among them.
TEST_F(EngineFilesTest, SoundStoredValuesReadBack) {
  const TEngineDialect& v2 = NexusDB2Dialect();
  TEngineDatabase database(m_dir.path(), v2);
  const TEngineRecord record{{QStringLiteral("TRIGGER_NAME"), QStringLiteral("TR")},
                             {QStringLiteral("NULL"), QVariant()},
                             {QStringLiteral("EMPTY"), QString()},
                             {QStringLiteral("NUMBERS"), QVariantList{1, 2.5, qlonglong(1) << 40, true}},
                             {QStringLiteral("NESTED"), QVariantMap{{QStringLiteral("a"), QVariantList{QVariantList{}}}}},
                             {QStringLiteral("BYTES"), QByteArray("\0\1", 2)}};
  database.AddSystemRow(QStringLiteral("#triggers"), record);
  const QList<TEngineRecord> rows = database.SystemRows(QStringLiteral("#triggers"));
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows.first(), record);
}

// The kept inputs of the engine files' fuzz target pass its check.
TEST(EngineFilesFuzz, TheKeptInputsPassTheCheck) {
  const QDir corpus(QStringLiteral(QUINTOR_TEST_DATA "/fuzzcorpus-enginefiles"));
  const QStringList inputs = corpus.entryList(QDir::Files);
  EXPECT_FALSE(inputs.isEmpty());
  for (const QString& input : inputs) {
    SCOPED_TRACE(input.toStdString());
    EXPECT_EQ(FuzzChecks::CheckEngineFiles(TestSupport::ReadBytes(corpus.filePath(input))), QString());
  }
}

}  // namespace
