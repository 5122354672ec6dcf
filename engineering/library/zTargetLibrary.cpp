#include "zTargetLibrary.h"

#include "zDBConnection.h"
#include "zDataDictionary.h"
#include "zExceptions.h"
#include "zObjectTypes.h"
#include "zSettingsList.h"
#include "zXml.h"

#include <QCoreApplication>

#include <cstdlib>
#include <cstring>
#include <exception>

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("TargetLibrary", text); }

}  // namespace

char* QuintorAllocText(const QString& text) {
  const QByteArray bytes = text.toUtf8();
  auto* block = static_cast<char*>(std::malloc(static_cast<size_t>(bytes.size()) + 1));
  if (!block) return nullptr;
  std::memcpy(block, bytes.constData(), static_cast<size_t>(bytes.size()));
  block[bytes.size()] = '\0';
  return block;
}

QString QuintorTakeText(char* block) {
  if (!block) return {};
  const QString text = QString::fromUtf8(block);
  std::free(block);
  return text;
}

QString ObjectAddedText(const TKORNamedObject& object) {
  const auto* databaseObject = dynamic_cast<const TKORDatabaseObject*>(&object);
  if (!databaseObject) return {};
  return QStringLiteral("Adding ") + ObjectTypeDbmsTerm(databaseObject->ObjectType()) + QStringLiteral(" \"") +
         databaseObject->GetFullName() + u'"';
}

int32_t RunLibraryImport(void* owner, char* targetId, char* params, TQuintorProgressFunction progress, char** log,
                         char** result, const std::function<std::unique_ptr<TDBConnection>(const TKORSettingsList& params)>& makeConnection) {
  const QString id = QuintorTakeText(targetId);
  const QString paramText = QuintorTakeText(params);
  if (log) *log = nullptr;
  if (result) *result = nullptr;

  auto report = [owner, progress](const QString& text) noexcept {
    if (!progress) return;
    if (char* block = QuintorAllocText(text)) progress(owner, block);
  };

  std::unique_ptr<TDBConnection> connection;
  QString resultText;
  int32_t code = 0;
  try {
    TKORSettingsList parameters;
    qsizetype position = 0;
    parameters.LoadFromXML(XmlReadElement(QStringLiteral("DBPARAMS"), position, paramText));
    connection = makeConnection(parameters);
    if (!connection) throw EKORError(Tr("The library has no connection for the target \"%1\".").arg(id));
    TKORDataDictionary dictionary;
    dictionary.SetTargetDBMS(id);
    connection->SetOnObjectAdded([&report](TKORNamedObject* object) {
      if (object) report(ObjectAddedText(*object));
    });
    connection->SetDBID(id);
    connection->Params().Assign(parameters);
    connection->Connect();
    QStringList tables;
    connection->GetTableNames(tables);
    connection->SelectedTables() = tables;
    TKORSettingsList options;
    for (const char* key : {"RevEngSequences", "RevEngTriggers", "RevEngProcedures", "RevEngViews",
                            "RevEngRelationships"})
      options.SetValue(QLatin1StringView(key), QStringLiteral("1"));
    connection->ReverseEngineer(&dictionary, &options);
    resultText = dictionary.SaveToXML();
  } catch (const EKORError& error) {
    code = -1;
    resultText = error.Message();
  } catch (const std::exception& error) {
    // A late failure is a failure: an empty model must never pass for a
    // successful import.
    code = -1;
    resultText = Tr("Error while importing. %1").arg(QString::fromLocal8Bit(error.what()));
  } catch (...) {
    code = -1;
    resultText = Tr("Error while importing. %1").arg(Tr("Unknown error."));
  }
  if (code != 0) report(resultText);
  try {
    if (connection && log && !connection->Lines().isEmpty())
      *log = QuintorAllocText(connection->Lines().join(QStringLiteral("\r\n")));
    if (result && !resultText.isEmpty()) *result = QuintorAllocText(resultText);
  } catch (...) {
    code = -1;
  }
  return code;
}
