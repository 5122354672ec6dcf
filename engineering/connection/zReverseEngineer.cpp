// The reverse engineering of a connection: the import steps in their fixed
// order, then the tidying of what they read.

#include "zDBConnection.h"

#include "zAttribute.h"
#include "zConvertDataTypes.h"
#include "zDataDictionary.h"
#include "zDataType.h"
#include "zDataTypesFile.h"
#include "zDatabaseSettings.h"
#include "zDomain.h"
#include "zEntity.h"
#include "zExceptions.h"
#include "zServerWatch.h"
#include "zSettingsList.h"

#include <QCoreApplication>
#include <QDateTime>

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("DBConnection", text); }

// A default read from a catalogue loses one pair of enclosing quotes; the
// quote doubled inside becomes single again (and, where a backslash escapes,
// an escaped backslash or quote), so that quoting it for a script later gives
// back the server's text and not a doubled-again one. The literal stays as the
// server wrote it wherever generation would not quote the bare text back into
// the same value: an empty text (which means no default), a text in brackets
// (which means an expression), a type whose values go in unquoted (binary
// strings), and an escape other than a doubled backslash or quote (\0).
QString UnquoteDefault(const QString& value, TKORTypeGroup group, bool escapeBackslash) {
  for (const QChar quote : {QChar(u'"'), QChar(u'\'')}) {
    if (value.isEmpty() || value.front() != quote || value.back() != quote) continue;
    if (value.size() < 2) return {};
    const bool quoted = group == TKORTypeGroup::String || group == TKORTypeGroup::DateAndTime ||
                        group == TKORTypeGroup::Set;
    if (!quoted) return value;
    QString inner;
    const QStringView text = QStringView(value).mid(1, value.size() - 2);
    inner.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
      const QChar c = text.at(i);
      if (c == quote && i + 1 < text.size() && text.at(i + 1) == quote) {
        inner.append(c);
        ++i;
      } else if (escapeBackslash && c == u'\\') {
        if (i + 1 >= text.size()) return value;
        const QChar next = text.at(++i);
        if (next != u'\\' && next != u'\'' && next != u'"') return value;
        inner.append(next);
      } else {
        inner.append(c);
      }
    }
    if (inner.isEmpty() || (inner.startsWith(u'[') && inner.endsWith(u']'))) return value;
    return inner;
  }
  return value;
}

// Length and precision of a type whose template has no place for them carry
// nothing the model can generate.
void TidyImportedType(TKORDataType& dataType, const TSLDatatypes& types) {
  const bool known = types.IndexOfName(dataType.ListName()) >= 0;
  if (!known) return;
  const TKORTypeCapabilities capabilities = types.GetCapabilities(dataType.ListName());
  if (dataType.Length() != u"0" && !(capabilities & KORTypeCapability::Length)) dataType.SetLength(QStringLiteral("0"));
  if (dataType.Precision() != 0 && !(capabilities & KORTypeCapability::Precision)) dataType.SetPrecision(0);
}

}  // namespace

bool TDBConnection::ReverseEngineer(TKORDataDictionary* dictionary, const TKORSettingsList* options) {
  if (m_dbid.isEmpty()) throw EKORError(Tr("Please set DBID first before calling this procedure."));
  if (!dictionary) return false;
  Log(MessageKind::Info, nullptr, Tr("Reverse engineer/import ") % m_databaseSettings->dbmsname % Tr(" database."));
  Log(MessageKind::Info, nullptr,
      Tr("Date/time: ") + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm")));

  auto wanted = [options](const char* key) { return !options || options->GetValue(QLatin1StringView(key)) != u"0"; };
  // One failing kind of object does not cost the others: its failure is
  // logged and the import goes on with the next kind.
  struct TStep {
    void (TDBConnection::*import)(TKORDataDictionary&);
    bool run;
    const char* failure;
  };
  const TStep steps[] = {
      {&TDBConnection::ImportSequences, wanted("RevEngSequences"),
       QT_TRANSLATE_NOOP("DBConnection", "Error while importing sequences. ")},
      {&TDBConnection::ImportDomains, true, QT_TRANSLATE_NOOP("DBConnection", "Error while importing domains. ")},
      {&TDBConnection::ImportTables, true, QT_TRANSLATE_NOOP("DBConnection", "Error while importing tables. ")},
      {&TDBConnection::ImportTriggers, wanted("RevEngTriggers"),
       QT_TRANSLATE_NOOP("DBConnection", "Error while importing triggers. ")},
      {&TDBConnection::ImportProcedures, wanted("RevEngProcedures"),
       QT_TRANSLATE_NOOP("DBConnection", "Error while importing procedures. ")},
      {&TDBConnection::ImportViews, wanted("RevEngViews"),
       QT_TRANSLATE_NOOP("DBConnection", "Error while importing views. ")},
      {&TDBConnection::ImportRelationships, wanted("RevEngRelationships"),
       QT_TRANSLATE_NOOP("DBConnection", "Error while importing relationships. ")},
  };
  for (const TStep& step : steps) {
    if (!step.run) continue;
    try {
      (this->*step.import)(*dictionary);
    } catch (const EKORError& error) {
      Log(MessageKind::Error, nullptr, Tr(step.failure) + error.Message());
    }
    // A server that stopped answering answers no later step either. The step
    // has logged its failure, or caught it and logged its own.
    if (const QString lost = LostMessage(); !lost.isEmpty()) throw EConnectionLost(lost);
  }

  ConvertDataTypes(*dictionary);
  const TSLDatatypes& types = dictionary->DataTypes();
  const bool escapeBackslash = dictionary->DatabaseSettings().ESCAPEBACKSLASH;
  QList<TKORDomain*> domains;
  dictionary->GetDomains(domains);
  for (TKORDomain* domain : std::as_const(domains)) {
    TidyImportedType(domain->DataType(), types);
    const QString value = domain->GetDefaultValue();
    if (!value.isEmpty())
      domain->SetDefaultValue(
          UnquoteDefault(value, types.GetTypeGroup(domain->DataType().ListName()), escapeBackslash));
  }
  QList<TKOREntity*> entities;
  dictionary->GetEntities(entities);
  for (TKOREntity* entity : entities) {
    for (TKORNamedObject* object : entity->Attributes()) {
      auto* attribute = dynamic_cast<TKORAttribute*>(object);
      if (!attribute) continue;
      TidyImportedType(attribute->GetDataType(), types);
      const QString value = attribute->GetDefaultValue();
      if (!value.isEmpty())
        attribute->SetDefaultValue(UnquoteDefault(
            value, types.GetTypeGroup(attribute->GetDataType().ListName()), escapeBackslash));
    }
  }
  return true;
}
