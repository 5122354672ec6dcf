#include "zInterBaseConnection.h"

#include "zAttribute.h"
#include "zCatalogueImport.h"
#include "zConstraint.h"
#include "zDataDictionary.h"
#include "zDataType.h"
#include "zDataTypesFile.h"
#include "zDatabaseSettings.h"
#include "zDomain.h"
#include "zEntity.h"
#include "zExceptions.h"
#include "zFirebirdClient.h"
#include "zIndex.h"
#include "zProcedure.h"
#include "zRelationship.h"
#include "zSequence.h"
#include "zSettingsList.h"
#include "zStrings.h"
#include "zTrigger.h"
#include "zView.h"

#include <QCoreApplication>
#include <QMap>
#include <QSet>

#include <QDeadlineTimer>
#include <QLibrary>
#include <QSqlDriver>
#include <QScopeGuard>

#include <cerrno>
#include <memory>

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The target's own word for an index's order: the Firebird and InterBase
// definitions say ASCENDING and DESCENDING, where the catalogue has a flag.
QString SortOptionCode(const TKORDatabaseSettings& settings, bool descending) {
  const QLatin1StringView word(descending ? "DESC" : "ASC");
  for (const QString& code : settings.IdxOrderCodeList)
    if (code.startsWith(word, Qt::CaseInsensitive)) return code;
  return word;
}

QString Tr(const char* text) { return QCoreApplication::translate("InterBaseConnection", text); }

const QString kCRLF = QStringLiteral("\r\n");

// A text blob as two columns: the text itself when it is short, as a
// VARCHAR that comes with the row, and the blob only when it is longer. Each
// blob the server sends costs the client three round trips of its own, which
// for the defaults and descriptions of thousands of columns is most of the
// import's time.
// The short text goes as its bytes (OCTETS), as the blob would: a cast to a
// character set has the server convert it, guarded by signal handlers that it
// sets and resets for each value. The client asks for rows in batches sized
// by the widest row the statement can return, so the VARCHAR is kept as
// narrow as the texts at hand allow: descriptions, defaults and checks are
// short, the code of triggers, procedures and views often is not.
constexpr int kShortText = 500;
constexpr int kCodeText = 8000;
QString InlineText(const char* blob, int bytes = kShortText) {
  return QStringLiteral("case when octet_length(%1) <= %2 then cast(%1 as varchar(%2) character set octets) end,"
                        " case when octet_length(%1) > %2 then %1 end")
      .arg(QLatin1StringView(blob))
      .arg(bytes);
}

// The text of a column pair made by InlineText.
QString InlinedText(const TCatalogueRow& row, int column) {
  return row.IsNull(column) ? row.RawText(column + 1) : row.RawText(column);
}

// User relations that are tables: no views, no system tables.
//
// Here and in every query below, names are selected trimmed. The server keeps
// them as CHAR, which travels padded to its full width, four bytes a character
// in UTF8: trimmed they are VARCHARs of their own length, a tenth of the bytes
// that both sides encrypt and copy, row by row.
// Global temporary tables came with Firebird 2.1 (relation types 4 and 5).
QString TablesSql(bool relationType = false) {
  return QStringLiteral("select trim(r.rdb$relation_name), ") + InlineText("r.rdb$description") +
         (relationType ? QStringLiteral(", r.rdb$relation_type") : QStringLiteral(", cast(null as integer)")) +
         QStringLiteral(" from rdb$relations r where r.rdb$view_blr is null and coalesce(r.rdb$system_flag, 0) = 0"
                        " order by r.rdb$relation_name");
}

// Every column of every user table. The dimensions of an array column are
// not joined: one row per column, however many dimensions it has.
// Identity columns came with Firebird 3: on an older server the column's
// place holds NULL.
QString ColumnsSql(bool identity) {
  return QStringLiteral("select trim(f.rdb$relation_name), trim(f.rdb$field_name), trim(f.rdb$field_source),"
                        " f.rdb$null_flag, ") +
         InlineText("f.rdb$default_source") +
         QStringLiteral(", fs.rdb$field_type, fs.rdb$field_length, fs.rdb$field_scale, fs.rdb$field_sub_type,"
                        " fs.rdb$segment_length, ") +
         InlineText("fs.rdb$computed_source") +
         QStringLiteral(", fs.rdb$character_length, fs.rdb$field_precision, ") + InlineText("f.rdb$description") +
         (identity ? QStringLiteral(", f.rdb$identity_type") : QStringLiteral(", cast(null as integer)")) +
         QStringLiteral(", fs.rdb$dimensions, trim(co.rdb$collation_name)") +
         QStringLiteral(" from rdb$relation_fields f"
                        " join rdb$relations r on r.rdb$relation_name = f.rdb$relation_name"
                        " left join rdb$fields fs on fs.rdb$field_name = f.rdb$field_source"
                        // A collation other than its character set's default
                        // (number 0), named on the column or its own type.
                        " left join rdb$collations co on co.rdb$character_set_id = fs.rdb$character_set_id"
                        " and co.rdb$collation_id = coalesce(f.rdb$collation_id, fs.rdb$collation_id)"
                        " and co.rdb$collation_id <> 0"
                        " where r.rdb$view_blr is null and coalesce(r.rdb$system_flag, 0) = 0"
                        " order by f.rdb$relation_name, f.rdb$field_position");
}
enum ColumnField {
  ColRelation, ColName, ColSource, ColNullFlag, ColDefault, ColDefaultLong, ColType, ColLength, ColScale, ColSubType,
  ColSegment, ColComputed, ColComputedLong, ColCharLength, ColPrecision, ColDescription, ColDescriptionLong,
  ColIdentity, ColDimensions, ColCollation
};

// The bounds of every dimension of the array columns of user tables.
const char kDimensionsSql[] =
    "select trim(f.rdb$relation_name), trim(f.rdb$field_name), d.rdb$lower_bound, d.rdb$upper_bound"
    " from rdb$relation_fields f join rdb$field_dimensions d on d.rdb$field_name = f.rdb$field_source"
    " order by f.rdb$relation_name, f.rdb$field_name, d.rdb$dimension";

// In the order they were made.
const char kExceptionsSql[] =
    "select trim(e.rdb$exception_name), e.rdb$message from rdb$exceptions e"
    " where coalesce(e.rdb$system_flag, 0) = 0 order by e.rdb$exception_number";

const char kVersionSql[] = "select rdb$get_context('SYSTEM', 'ENGINE_VERSION') from rdb$database";

// Every user index with its segments, the constraint it serves and, for a
// foreign key, its rules. An index on an expression has no segments and the
// expression's text instead.
QString IndexesSql() {
  return QStringLiteral("select trim(i.rdb$relation_name), trim(i.rdb$index_name), i.rdb$unique_flag,"
                        " i.rdb$index_type, trim(i.rdb$foreign_key), trim(s.rdb$field_name),"
                        " trim(c.rdb$constraint_name), trim(c.rdb$constraint_type), trim(rc.rdb$update_rule),"
                        " trim(rc.rdb$delete_rule), ") +
         InlineText("i.rdb$description") + u", " + InlineText("i.rdb$expression_source") + QStringLiteral(
    " from rdb$indices i"
    " left join rdb$index_segments s on s.rdb$index_name = i.rdb$index_name"
    " left join rdb$relation_constraints c on c.rdb$index_name = i.rdb$index_name"
    " left join rdb$ref_constraints rc on rc.rdb$constraint_name = c.rdb$constraint_name"
    " where coalesce(i.rdb$system_flag, 0) = 0"
    " order by i.rdb$relation_name, i.rdb$index_name, s.rdb$field_position");
}

// Table checks: the server keeps each as triggers; the insert trigger holds its text.
QString ChecksSql() {
  return QStringLiteral("select trim(c.rdb$relation_name), trim(c.rdb$constraint_name), ") +
         InlineText("t.rdb$trigger_source") +
         QStringLiteral(" from rdb$relation_constraints c"
                        " join rdb$check_constraints cc on cc.rdb$constraint_name = c.rdb$constraint_name"
                        " join rdb$triggers t on t.rdb$trigger_name = cc.rdb$trigger_name"
                        " where c.rdb$constraint_type = 'CHECK' and t.rdb$trigger_type = 1"
                        " order by c.rdb$relation_name, c.rdb$constraint_name");
}

// The fields the server made for columns declared without a domain are
// named "RDB$..." and are left out here, not after their texts were fetched.
// The ranges around that prefix say the same to the server's index of names,
// which then passes over the made ones instead of visiting every field; the
// STARTING WITH 'RDB%' catches names that the index orders after 'RDB%' and a
// plain comparison, padding with blanks, before it ('RDB%' and a tab).
QString DomainsSql() {
  return QStringLiteral("select trim(f.rdb$field_name), f.rdb$field_type, f.rdb$field_sub_type,"
                        " f.rdb$character_length, f.rdb$field_precision, f.rdb$field_scale, ") +
         InlineText("f.rdb$default_source") + u", " + InlineText("f.rdb$validation_source") + u", " +
         InlineText("f.rdb$description") +
         QStringLiteral(", f.rdb$null_flag, f.rdb$field_length, f.rdb$segment_length"
                        " from rdb$fields f where coalesce(f.rdb$system_flag, 0) = 0"
                        " and f.rdb$field_name not starting with 'RDB$'"
                        " and (f.rdb$field_name < 'RDB$' or f.rdb$field_name >= 'RDB%'"
                        " or f.rdb$field_name starting with 'RDB%')"
                        " order by f.rdb$field_name");
}
enum DomainField {
  DomName, DomType, DomSubType, DomCharLength, DomPrecision, DomScale, DomDefault, DomDefaultLong, DomCheck,
  DomCheckLong, DomDescription, DomDescriptionLong, DomNullFlag, DomLength, DomSegment
};

QString GeneratorsSql() {
  return QStringLiteral("select trim(g.rdb$generator_name), g.rdb$initial_value, g.rdb$generator_increment, ") +
         InlineText("g.rdb$description") +
         QStringLiteral(" from rdb$generators g where coalesce(g.rdb$system_flag, 0) = 0"
                        " order by g.rdb$generator_name");
}

QString TriggersSql() {
  return QStringLiteral("select trim(t.rdb$trigger_name), trim(t.rdb$relation_name), ") +
         InlineText("t.rdb$trigger_source", kCodeText) + u", " + InlineText("t.rdb$description") +
         QStringLiteral(", t.rdb$trigger_type, t.rdb$trigger_sequence, t.rdb$trigger_inactive"
                        " from rdb$triggers t"
                        " where coalesce(t.rdb$system_flag, 0) = 0"
                        " and t.rdb$trigger_name not in (select cc.rdb$trigger_name from rdb$check_constraints cc)"
                        " order by t.rdb$relation_name, t.rdb$trigger_sequence, t.rdb$trigger_name");
}
enum TriggerField {
  TrgName, TrgRelation, TrgSource, TrgSourceLong, TrgDescription, TrgDescriptionLong, TrgType, TrgSequence, TrgInactive
};

QString ProceduresSql() {
  return QStringLiteral("select trim(p.rdb$procedure_name), ") + InlineText("p.rdb$procedure_source", kCodeText) +
         u", " + InlineText("p.rdb$description") +
         QStringLiteral(" from rdb$procedures p where coalesce(p.rdb$system_flag, 0) = 0"
                        " order by p.rdb$procedure_name");
}

const char kParametersSql[] =
    "select trim(p.rdb$procedure_name), trim(p.rdb$parameter_name), p.rdb$parameter_type, f.rdb$field_type,"
    " f.rdb$field_sub_type, f.rdb$character_length, f.rdb$field_precision, f.rdb$field_scale,"
    " trim(p.rdb$field_source)"
    " from rdb$procedure_parameters p"
    " left join rdb$fields f on f.rdb$field_name = p.rdb$field_source"
    " where coalesce(p.rdb$system_flag, 0) = 0"
    " order by p.rdb$procedure_name, p.rdb$parameter_type, p.rdb$parameter_number";

// Firebird 3's functions written in its own language, and the outside
// functions of libraries that it still declares; the package's own are left
// to their package.
QString FunctionsSql() {
  return QStringLiteral("select trim(f.rdb$function_name), f.rdb$return_argument, ") +
         InlineText("f.rdb$function_source", kCodeText) + u", " + InlineText("f.rdb$description") +
         QStringLiteral(", coalesce(f.rdb$deterministic_flag, 0), trim(f.rdb$module_name)"
                        " from rdb$functions f where coalesce(f.rdb$system_flag, 0) = 0 and f.rdb$package_name is null"
                        " order by f.rdb$function_name");
}
enum FunctionField {
  FunName, FunReturn, FunSource, FunSourceLong, FunDescription, FunDescriptionLong, FunDeterministic, FunModule
};

// The arguments of the functions, the returned value among them, laid out
// as the procedure parameters are (ParameterType), with their defaults.
QString FunctionArgumentsSql() {
  return QStringLiteral("select trim(a.rdb$function_name), trim(a.rdb$argument_name), a.rdb$argument_position,"
                        " f.rdb$field_type, f.rdb$field_sub_type, f.rdb$character_length, f.rdb$field_precision,"
                        " f.rdb$field_scale, trim(a.rdb$field_source), ") +
         InlineText("a.rdb$default_source") +
         QStringLiteral(" from rdb$function_arguments a left join rdb$fields f on f.rdb$field_name = a.rdb$field_source"
                        " where a.rdb$package_name is null order by a.rdb$function_name, a.rdb$argument_position");
}

// Before Firebird 3 every function is a library's.
const char kLibraryFunctionsSql[] =
    "select trim(f.rdb$function_name), trim(f.rdb$module_name) from rdb$functions f"
    " where coalesce(f.rdb$system_flag, 0) = 0 order by f.rdb$function_name";

QString ViewsSql() {
  return QStringLiteral("select trim(r.rdb$relation_name), ") + InlineText("r.rdb$view_source", kCodeText) + u", " +
         InlineText("r.rdb$description") +
         QStringLiteral(" from rdb$relations r"
                        " where r.rdb$view_source is not null and coalesce(r.rdb$system_flag, 0) = 0"
                        " order by r.rdb$relation_name");
}

// True when the text's first "(" closes at its last character.
bool IsEnclosedInParentheses(const QString& text) {
  if (text.size() < 2 || text.front() != u'(' || text.back() != u')') return false;
  int depth = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text.at(i) == u'(') ++depth;
    else if (text.at(i) == u')' && --depth == 0) return i == text.size() - 1;
  }
  return false;
}

bool IsExactNumeric(const QString& typeName) { return typeName == u"NUMERIC" || typeName == u"DECIMAL"; }

bool IsCharacterType(int fieldType) { return fieldType == 14 || fieldType == 15 || fieldType == 37 || fieldType == 38; }

// A default source "DEFAULT 'abc'" without its keyword.
QString StripDefaultKeyword(const QString& text) {
  QString value = text.trimmed();
  if (TextStartsWith(value, QStringLiteral("DEFAULT"))) value = value.mid(7).trimmed();
  return value;
}

// Constraint names the server gives unnamed constraints ("INTEG_12"): the
// model leaves such a constraint unnamed, as it was before it was created.
bool IsServerConstraintName(const QString& name) {
  return name.startsWith(u"INTEG_") && name.size() > 6 && IsDigitsOnly(name.mid(6));
}

// The declaration of a procedure parameter: the domain when it has one, else
// the type written out.
QString ParameterType(const TCatalogueRow& row) {
  const QString source = row.Text(8);
  if (!source.isEmpty() && !IsSystemName(source)) return source;
  const int fieldType = static_cast<int>(row.Integer(3));
  const QString typeName = IBTypeName(fieldType, static_cast<int>(row.Integer(4)));
  if (IsExactNumeric(typeName))
    return typeName % u'(' % QString::number(row.Integer(6)) % u',' % QString::number(qAbs(row.Integer(7))) % u')';
  if (IsCharacterType(fieldType)) return typeName % u'(' % QString::number(row.Integer(5)) % u')';
  if (typeName == u"BLOB") return QStringLiteral("BLOB SUB_TYPE ") + QString::number(row.Integer(4));
  return typeName;
}

// A blob's sub type and segment size as the type's text takes them: the
// numbers alone, as "BLOB[ %SUBTYPE][ %SEGMENTSIZE]" writes the keywords
// itself. A text blob is the target's text blob type when it has one. The
// server's default segment size is left out, as a declaration without one
// gets it.
void SetBlobType(TKORDataType& type, const TSLDatatypes& types, int subType, qint64 segmentSize) {
  const QString textBlob = QStringLiteral("BLOB TEXT");
  if (subType == 1 && types.IndexOfName(textBlob) >= 0)
    type.SetTypeName(textBlob);
  else
    type.SetSubType(QString::number(subType));
  if (segmentSize > 0 && segmentSize != 80) type.SetSegmentSize(QString::number(segmentSize));
}

// "BEFORE INSERT OR UPDATE" from RDB$TRIGGER_TYPE: the type plus one holds
// the phase in its lowest bit and up to three events (1 insert, 2 update,
// 3 delete) in the bit pairs above it.
QString TriggerTypeText(qint64 type) {
  const qint64 value = type + 1;
  QStringList events;
  for (int shift : {1, 3, 5}) {
    switch ((value >> shift) & 3) {
      case 1: events.append(QStringLiteral("INSERT")); break;
      case 2: events.append(QStringLiteral("UPDATE")); break;
      case 3: events.append(QStringLiteral("DELETE")); break;
      default: break;
    }
  }
  return ((value & 1) ? QStringLiteral("AFTER ") : QStringLiteral("BEFORE ")) + events.join(QStringLiteral(" OR "));
}

}  // namespace

QString IBTypeName(int fieldType, int subType) {
  switch (fieldType) {
    case 7: return subType == 2 ? QStringLiteral("DECIMAL") : subType ? QStringLiteral("NUMERIC") : QStringLiteral("SMALLINT");
    case 8: return subType == 2 ? QStringLiteral("DECIMAL") : subType ? QStringLiteral("NUMERIC") : QStringLiteral("INTEGER");
    case 16: return subType == 2 ? QStringLiteral("DECIMAL") : subType ? QStringLiteral("NUMERIC") : QStringLiteral("BIGINT");
    case 9: return QStringLiteral("QUAD");
    case 10:
    case 11: return QStringLiteral("FLOAT");
    case 12: return QStringLiteral("DATE");
    case 13: return QStringLiteral("TIME");
    case 14:
    case 15: return QStringLiteral("CHAR");
    case 17:
    case 23: return QStringLiteral("BOOLEAN");
    case 24:
    case 25: return QStringLiteral("DECFLOAT");
    case 26: return QStringLiteral("INT128");
    case 27: return QStringLiteral("DOUBLE PRECISION");
    case 28: return QStringLiteral("TIME WITH TIME ZONE");
    case 29: return QStringLiteral("TIMESTAMP WITH TIME ZONE");
    case 35: return QStringLiteral("TIMESTAMP");
    case 45:
    case 261: return QStringLiteral("BLOB");
    default: return QStringLiteral("VARCHAR");
  }
}

bool IsSystemName(const QString& name) { return name.size() > 4 && name.at(3) == u'$'; }

TKORReferentialAction RuleCode(const QString& text) {
  const QString rule = text.trimmed();
  if (rule.compare(u"RESTRICT", Qt::CaseInsensitive) == 0) return TKORReferentialAction::Restrict;
  if (rule.compare(u"CASCADE", Qt::CaseInsensitive) == 0) return TKORReferentialAction::Cascade;
  if (rule.compare(u"SET NULL", Qt::CaseInsensitive) == 0) return TKORReferentialAction::SetNull;
  if (rule.compare(u"SET DEFAULT", Qt::CaseInsensitive) == 0) return TKORReferentialAction::SetDefault;
  return TKORReferentialAction::None;
}

// ---- Connection ---------------------------------------------------------------------------

TInterBaseConnection::TInterBaseConnection() : TDBSqlConnection(QStringLiteral("QIBASE")) {
  ShutDownFirebirdClientAtExit();
  SetQuery(CreateQuery());
  SetRestructure(std::make_unique<TInterBaseRestructure>(this));
}

TInterBaseConnection::~TInterBaseConnection() = default;

QString TInterBaseConnection::GetDatabaseName() {
  return Params().GetValue(QLatin1StringView(KORConnectionParam::DatabaseName));
}

namespace {

// Whether the server at host:port answers the first packet of the wire
// protocol (a connect request, answered by an accept or a reject) within the
// time. Empty when it did; else why not. The wait ends early once the watch
// is interrupted.
QString ProbeServer(const QString& host, int port, const QString& database, int timeoutMs,
                    const TDBServerWatch& watch) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const QByteArray service = QByteArray::number(port);
  if (::getaddrinfo(host.toUtf8().constData(), service.constData(), &hints, &found) != 0 || !found)
    return Tr("the host \"%1\" is not known").arg(host);
  const std::unique_ptr<addrinfo, void (*)(addrinfo*)> addresses(found, ::freeaddrinfo);
  const int socket = ::socket(found->ai_family, found->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (socket < 0) return qt_error_string(errno);
  const auto closer = qScopeGuard([socket] { ::close(socket); });
  QDeadlineTimer deadline(timeoutMs);
  const auto wait = [&](short events) {
    for (;;) {
      if (watch.Cancelled()) return false;
      pollfd poller{socket, events, 0};
      const qint64 left = std::max<qint64>(deadline.remainingTime(), 0);
      const int ready = ::poll(&poller, 1, static_cast<int>(std::min<qint64>(left, 100)));
      if ((ready < 0 && errno == EINTR) || (ready == 0 && left > 100)) continue;
      return ready > 0;
    }
  };
  if (::connect(socket, found->ai_addr, found->ai_addrlen) != 0) {
    if (errno != EINPROGRESS) return qt_error_string(errno);
    int error = 0;
    socklen_t size = sizeof error;
    if (!wait(POLLOUT)) return Tr("the server did not take the connection within %1 seconds").arg(timeoutMs / 1000);
    ::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &size);
    if (error != 0) return qt_error_string(error);
  }
  // op_connect for op_attach, in XDR: one protocol offered (version 10,
  // generic architecture, plain to lazy packets) and no user details.
  QByteArray packet;
  const auto put = [&packet](quint32 value) {
    for (int shift = 24; shift >= 0; shift -= 8) packet.append(static_cast<char>((value >> shift) & 0xFF));
  };
  const auto putBytes = [&](const QByteArray& bytes) {
    put(static_cast<quint32>(bytes.size()));
    packet.append(bytes);
    while (packet.size() % 4) packet.append('\0');
  };
  put(1);   // op_connect
  put(19);  // op_attach
  put(2);   // connect version
  put(1);   // generic architecture
  putBytes(database.toUtf8());
  put(1);  // protocols offered
  putBytes(QByteArray());
  for (const quint32 value : {10u, 1u, 2u, 5u, 2u}) put(value);
  if (::send(socket, packet.constData(), static_cast<size_t>(packet.size()), MSG_NOSIGNAL) != packet.size())
    return qt_error_string(errno);
  if (!wait(POLLIN)) return Tr("the server did not answer within %1 seconds").arg(timeoutMs / 1000);
  return {};
}

}  // namespace

void TInterBaseConnection::Connect() {
  const QString host = Params().GetValue(QLatin1StringView(KORConnectionParam::Host)).trimmed();
  if (!host.isEmpty()) {
    bool isPort = false;
    const int port = Params().GetValue(QLatin1StringView(KORConnectionParam::Port)).trimmed().toInt(&isPort);
    const QString reason =
        ProbeServer(host, isPort && port > 0 ? port : 3050, GetDatabaseName(),
                    std::min(kLoginTimeoutSeconds * 1000, TDBServerWatch::LimitMs()), Watch());
    if (Watch().Cancelled()) Watch().ThrowIfLost();
    if (!reason.isEmpty())
      throw EDatabaseError(
          Tr("Could not connect to database %1 on %2: %3").arg(GetDatabaseName(), ServerText(), reason));
  }
  TDBSqlConnection::Connect();
}

namespace {

// The few calls of the Firebird client library that a transaction of our own
// needs; Qt's driver has loaded the library already. The types are those of
// the library's interface on a 64-bit system.
using TIscStatus = intptr_t;
using TIscHandle = unsigned int;
constexpr int kStatusLength = 20;

struct TFirebirdClient {
  using TStart = TIscStatus (*)(TIscStatus*, TIscHandle*, short, ...);
  using TExecute = TIscStatus (*)(TIscStatus*, TIscHandle*, TIscHandle*, unsigned short, const char*, unsigned short,
                                  const void*);
  using TEnd = TIscStatus (*)(TIscStatus*, TIscHandle*);
  using TInterpret = int (*)(char*, unsigned int, const TIscStatus**);

  TStart start = nullptr;
  TExecute execute = nullptr;
  TEnd commit = nullptr;
  TEnd rollback = nullptr;
  TInterpret interpret = nullptr;

  bool Loaded() const { return start && execute && commit && rollback && interpret; }

  // The messages of a status vector, joined as the driver joins them.
  QString Message(const TIscStatus* status) const {
    QStringList messages;
    char buffer[1024];
    const TIscStatus* vector = status;
    while (interpret(buffer, sizeof buffer, &vector) > 0) messages.append(QString::fromUtf8(buffer));
    return messages.join(QStringLiteral(" - "));
  }
};

const TFirebirdClient& FirebirdClient() {
  static const TFirebirdClient client = [] {
    TFirebirdClient loaded;
    QLibrary library(QStringLiteral("fbclient"), 2);
    if (!library.load()) return loaded;
    loaded.start = reinterpret_cast<TFirebirdClient::TStart>(library.resolve("isc_start_transaction"));
    loaded.execute = reinterpret_cast<TFirebirdClient::TExecute>(library.resolve("isc_dsql_execute_immediate"));
    loaded.commit = reinterpret_cast<TFirebirdClient::TEnd>(library.resolve("isc_commit_transaction"));
    loaded.rollback = reinterpret_cast<TFirebirdClient::TEnd>(library.resolve("isc_rollback_transaction"));
    loaded.interpret = reinterpret_cast<TFirebirdClient::TInterpret>(library.resolve("fb_interpret"));
    return loaded;
  }();
  return client;
}

// A writing transaction that sees what was committed before it started and
// gives up waiting on a lock another transaction holds well before the watch
// would end the connection: the server's own error says what it waited for.
QByteArray TransactionParameters() {
  constexpr char kVersion3 = 3, kWrite = 9, kConcurrency = 2, kWait = 6, kLockTimeout = 21;
  const quint32 seconds = std::max(1, TDBServerWatch::LimitMs() * 3 / 4 / 1000);
  const char parameters[] = {kVersion3,
                             kWrite,
                             kConcurrency,
                             kWait,
                             kLockTimeout,
                             4,
                             static_cast<char>(seconds & 0xFF),
                             static_cast<char>((seconds >> 8) & 0xFF),
                             static_cast<char>((seconds >> 16) & 0xFF),
                             static_cast<char>((seconds >> 24) & 0xFF)};
  return QByteArray(parameters, sizeof parameters);
}

}  // namespace

TInterBaseQuery::TInterBaseQuery(TDBConnection* connection, const QSqlDatabase& database)
    : TDBSqlQuery(connection, database), m_database(database) {}

void TInterBaseQuery::ExecQuery() {
  const TFirebirdClient& client = FirebirdClient();
  const QVariant handle = m_database.isOpen() ? m_database.driver()->handle() : QVariant();
  // With parameters the driver binds them; without the library's calls it
  // runs the statement as it can.
  if (!client.Loaded() || GetParams()->Count() > 0 || handle.metaType() != QMetaType::fromType<TIscHandle>()) {
    TDBSqlQuery::ExecQuery();
    return;
  }
  SqlDataSet().Close();
  const QString statement = SqlDataSet().StatementText();
  const QByteArray text = statement.toUtf8();
  TIscHandle database = *static_cast<const TIscHandle*>(handle.constData());
  TIscHandle transaction = 0;
  TIscStatus status[kStatusLength] = {};
  const QByteArray parameters = TransactionParameters();
  TDBServerWatch* watch = TDBServerWatch::Of(m_database);
  if (WaitOnServer(watch, TDBServerStage::Running, [&] {
        return client.start(status, &transaction, 1, &database, static_cast<int>(parameters.size()),
                            parameters.constData());
      }))
    throw EDatabaseError(client.Message(status), statement);
  // Length 0: the text ends with its terminating zero. Dialect 3. A lost
  // connection takes its transaction with it on the server.
  const auto rollback = [&] {
    TIscStatus rollbackStatus[kStatusLength] = {};
    WaitOnServerQuietly(watch, TDBServerStage::Ending, [&] { client.rollback(rollbackStatus, &transaction); });
  };
  try {
    const auto execute = [&] {
      return client.execute(status, &database, &transaction, 0, text.constData(), 3, nullptr);
    };
    if (WaitOnServer(watch, TDBServerStage::Running, execute) ||
        WaitOnServer(watch, TDBServerStage::Ending, [&] { return client.commit(status, &transaction); })) {
      const QString message = client.Message(status);
      rollback();
      throw EDatabaseError(message, statement);
    }
  } catch (const EConnectionLost&) {
    rollback();
    throw;
  }
}

std::unique_ptr<TDBQuery> TInterBaseConnection::CreateQuery() {
  return std::make_unique<TInterBaseQuery>(this, Database());
}

int TInterBaseConnection::FirebirdVersion() {
  if (m_firebirdVersion >= 0) return m_firebirdVersion;
  m_firebirdVersion = 0;
  try {
    ForEachCatalogueRow(Database(), QLatin1StringView(kVersionSql), {}, [this](const TCatalogueRow& row) {
      m_firebirdVersion = row.Text(0).section(u'.', 0, 0).toInt();
    });
  } catch (const EDatabaseError&) {
    // InterBase and Firebird before 2.1 know no such context: no Firebird 3.
  }
  return m_firebirdVersion;
}

QString TInterBaseConnection::ServerTargetID(const QString& chosen) {
  if (chosen.compare(u"interbase6", Qt::CaseInsensitive) == 0 && FirebirdVersion() >= 3) {
    Log(MessageKind::Info, nullptr,
        Tr("The server is Firebird %1: the model's target is Firebird 3.").arg(FirebirdVersion()));
    return QStringLiteral("firebird3");
  }
  return chosen;
}

void TInterBaseConnection::GetTableNames(QStringList& names) {
  names.clear();
  ForEachCatalogueRow(Database(), TablesSql(), {},
                      [&names](const TCatalogueRow& row) { names.append(row.Text(0)); });
}

void TInterBaseConnection::ImportSequences(TKORDataDictionary& dictionary) {
  try {
    ForEachCatalogueRow(Database(), GeneratorsSql(), {}, [&](const TCatalogueRow& row) {
      auto* sequence = dictionary.AddNewObject<TKORSequence>(KORObjectType::Sequence);
      const QString name = row.Text(0);
      try {
        sequence->SetName(name);
        DoObjectAdded(sequence);
        Log(MessageKind::Info, sequence, Tr("Adding generator \"%1\".").arg(name));
        sequence->SetIncrement(row.IsNull(2) ? 1 : static_cast<int>(row.Integer(2)));
        sequence->SetMin(QStringLiteral("0"));
        sequence->SetSeed(static_cast<int>(row.Integer(1)));
        sequence->SetDescription(InlinedText(row, 3).trimmed());
      } catch (const EKORError& error) {
        dictionary.DeleteObject(sequence);
        Log(MessageKind::Error, nullptr, Tr("Error while retrieving generator \"%1\".").arg(name) + error.Message());
      }
    });
  } catch (const EKORError& error) {
    Log(MessageKind::Error, nullptr, Tr("Error while retrieving generators.") + error.Message());
  }
}

void TInterBaseConnection::ImportDomains(TKORDataDictionary& dictionary) {
  try {
    ForEachCatalogueRow(Database(), DomainsSql(), {}, [&](const TCatalogueRow& row) {
      const QString name = row.Text(DomName);
      if (IsSystemName(name)) return;
      auto* domain = dictionary.AddNewObject<TKORDomain>(KORObjectType::Domain);
      try {
        domain->SetName(name);
        DoObjectAdded(domain);
        Log(MessageKind::Info, domain, Tr("Adding domain \"%1\".").arg(name));
        TKORDataType& type = domain->DataType();
        const int fieldType = static_cast<int>(row.Integer(DomType));
        const QString typeName = IBTypeName(fieldType, static_cast<int>(row.Integer(DomSubType)));
        type.SetTypeName(typeName);
        type.SetLength(QString::number(row.Integer(DomCharLength)));
        type.SetPrecision(static_cast<int>(row.Integer(DomPrecision)));
        if (IsExactNumeric(typeName)) {
          type.SetLength(QString::number(row.Integer(DomPrecision)));
          type.SetPrecision(static_cast<int>(qAbs(row.Integer(DomScale))));
        } else if (fieldType == 261) {
          SetBlobType(type, dictionary.DataTypes(), static_cast<int>(row.Integer(DomSubType)), row.Integer(DomSegment));
        }
        domain->SetDefaultValue(ImportedDefaultValue(StripDefaultKeyword(InlinedText(row, DomDefault))));
        domain->SetCheckConstraint(StripCheckClause(InlinedText(row, DomCheck)));
        domain->SetDescription(InlinedText(row, DomDescription).trimmed());
        // The model's domains have no NOT NULL: their columns take it.
        if (row.Integer(DomNullFlag) == 1) {
          m_notNullDomains.insert(name);
          Log(MessageKind::Warning, domain,
              Tr("NOT NULL of domain \"%1\" not kept: its columns are NOT NULL themselves.").arg(name));
        }
      } catch (const EKORError& error) {
        Log(MessageKind::Error, domain, Tr("Error while retrieving domain \"%1\".").arg(name) + error.Message());
      }
    });
  } catch (const EKORError& error) {
    Log(MessageKind::Error, nullptr, Tr("Error while retrieving domains.") + error.Message());
  }
}

void TInterBaseConnection::ImportTables(TKORDataDictionary& dictionary) {
  QHash<QString, TKOREntity*> entities;  // exact catalogue name -> entity
  try {
    QSet<QString> selected;
    for (const QString& name : std::as_const(SelectedTables())) selected.insert(FoldName(name));
    ForEachCatalogueRow(Database(), TablesSql(FirebirdVersion() >= 3), {}, [&](const TCatalogueRow& row) {
      const QString name = row.Text(0);
      if (!selected.contains(FoldName(name))) return;
      auto* entity = dictionary.AddNewObject<TKOREntity>(KORObjectType::Entity);
      try {
        entity->SetName(name);
        Log(MessageKind::Info, entity, Tr("Adding table \"%1\".").arg(name));
        DoObjectAdded(entity);
        entity->SetDescription(InlinedText(row, 1).trimmed());
        // A global temporary table keeps its ON COMMIT clause in its
        // options, where the target's statement makes such a table of it.
        if (const qint64 type = row.Integer(3); type == 4 || type == 5) {
          const QString clause = type == 4 ? QStringLiteral("ON COMMIT PRESERVE ROWS") : QStringLiteral("ON COMMIT DELETE ROWS");
          if (dictionary.DatabaseSettings().CreatesGlobalTemporaryTables())
            entity->SetTableOptions(clause);
          else
            Log(MessageKind::Warning, entity,
                Tr("Table \"%1\" is a global temporary table (%2), which the target cannot create; it is kept as an "
                   "ordinary table.")
                    .arg(name, clause));
        }
        entities.insert(name, entity);
      } catch (const EKORError& error) {
        Log(MessageKind::Error, nullptr, Tr("Error while retrieving table \"%1\".").arg(name) + error.Message());
      }
    });
  } catch (const EKORError& error) {
    Log(MessageKind::Error, nullptr, Tr("Error while retrieving tables.") + error.Message());
    return;
  }
  if (entities.isEmpty()) return;
  ImportColumns(dictionary, entities);
  ImportIndexes(entities);
  ImportChecks(entities);
}

void TInterBaseConnection::ImportColumns(TKORDataDictionary& dictionary, const QHash<QString, TKOREntity*>& entities) {
  QString failedTable;
  try {
    QHash<QString, QStringList> dimensions;  // table + "\n" + column -> "1:3"
    ForEachCatalogueRow(Database(), QLatin1StringView(kDimensionsSql), {}, [&dimensions](const TCatalogueRow& row) {
      dimensions[row.Text(0) % u'\n' % row.Text(1)].append(QString::number(row.Integer(2)) % u':' %
                                                          QString::number(row.Integer(3)));
    });
    ForEachCatalogueRow(Database(), ColumnsSql(FirebirdVersion() >= 3), {}, [&](const TCatalogueRow& row) {
      const QString table = row.Text(ColRelation);
      TKOREntity* entity = entities.value(table);
      if (!entity) return;
      failedTable = table;
      auto* attribute = entity->AddChild<TKORAttribute>();
      const QString name = row.Text(ColName);
      try {
        attribute->SetName(name);
        Log(MessageKind::Info, attribute, Tr("Adding column \"%1.%2\".").arg(table, name));
        TKORDataType& type = attribute->GetDataType();
        const int fieldType = static_cast<int>(row.Integer(ColType));
        const QString typeName = IBTypeName(fieldType, static_cast<int>(row.Integer(ColSubType)));
        type.SetTypeName(typeName);
        if (IsExactNumeric(typeName)) {
          type.SetLength(QString::number(row.Integer(ColPrecision)));
          type.SetPrecision(static_cast<int>(qAbs(row.Integer(ColScale))));
        } else {
          // RDB$FIELD_LENGTH counts bytes: a UTF8 VARCHAR(40) holds 160 of them.
          const bool characters = IsCharacterType(fieldType) && !row.IsNull(ColCharLength);
          type.SetLength(QString::number(row.Integer(characters ? ColCharLength : ColLength)));
          type.SetPrecision(static_cast<int>(row.Integer(ColPrecision)));
          if (fieldType == 261)
            SetBlobType(type, dictionary.DataTypes(), static_cast<int>(row.Integer(ColSubType)),
                        row.Integer(ColSegment));
        }
        const QString source = row.Text(ColSource);
        if (!IsSystemName(source))
          if (const TKORDomain* domain = dictionary.FindDomain(source)) attribute->SetDomainID(domain->ID());
        attribute->SetNotNull(row.Integer(ColNullFlag) == 1 || m_notNullDomains.contains(source));
        // Firebird 3's identity column: the target's autonumber.
        if (!row.IsNull(ColIdentity)) type.SetAutoNumber(true);
        if (!row.IsNull(ColCollation)) attribute->SetCollate(row.Text(ColCollation));
        if (row.Integer(ColDimensions) > 0)
          Log(MessageKind::Warning, attribute,
              Tr("Array dimensions of column \"%1\" not kept: %2")
                  .arg(attribute->GetFullName(), u'[' + dimensions.value(table % u'\n' % name).join(u',') + u']'));
        const QString defaultValue = ImportedDefaultValue(StripDefaultKeyword(InlinedText(row, ColDefault)));
        if (!defaultValue.isEmpty() || attribute->GetDomainID() < 0) attribute->SetDefaultValue(defaultValue);
        const QString computed = InlinedText(row, ColComputed);
        type.SetExpression(computed);
        if (!computed.trimmed().isEmpty()) {
          type.SetTypeName(QStringLiteral("COMPUTED BY"));
          type.SetLength(QStringLiteral("0"));
          // The type's text reads "COMPUTED BY (%EXPRESSION)": the expression
          // goes in without the parentheses the server keeps around it.
          QString expression = computed.trimmed();
          if (expression.startsWith(u'(') && expression.endsWith(u')'))
            expression = StripCheckClause(expression);
          type.SetExpression(expression);
        }
        attribute->SetDescription(InlinedText(row, ColDescription).trimmed());
      } catch (const EKORError& error) {
        Log(MessageKind::Error, nullptr, Tr("Error while retrieving column \"%1.%2\".").arg(table, name) + error.Message());
      }
    });
  } catch (const EKORError& error) {
    Log(MessageKind::Error, nullptr,
        Tr("Error while retrieving columns for table \"%1\".").arg(failedTable) + error.Message());
  }
}

void TInterBaseConnection::ReadIndexes() {
  if (m_indexesRead) return;
  m_indexes.clear();
  m_indexByName.clear();
  ForEachCatalogueRow(Database(), IndexesSql(), {}, [this](const TCatalogueRow& row) {
    const QString name = row.Text(1);
    auto found = m_indexByName.constFind(name);
    if (found == m_indexByName.constEnd()) {
      TIndexInfo index;
      index.relation = row.Text(0);
      index.name = name;
      index.unique = row.Integer(2) >= 1;
      index.descending = row.Integer(3) >= 1;
      index.foreignKeyIndex = row.Text(4);
      index.constraintName = row.Text(6);
      index.constraintType = row.Text(7);
      index.updateRule = row.Text(8);
      index.deleteRule = row.Text(9);
      index.description = InlinedText(row, 10);
      index.expression = InlinedText(row, 12).trimmed();
      found = m_indexByName.insert(name, static_cast<int>(m_indexes.size()));
      m_indexes.append(index);
    }
    if (!row.IsNull(5)) m_indexes[*found].fields.append(row.Text(5));
  });
  m_indexesRead = true;
}

void TInterBaseConnection::ImportIndexes(const QHash<QString, TKOREntity*>& entities) {
  QString failedTable;
  try {
    ReadIndexes();
    for (const TIndexInfo& info : std::as_const(m_indexes)) {
      TKOREntity* entity = entities.value(info.relation);
      if (!entity) continue;
      failedTable = info.relation;
      if (info.constraintType == u"PRIMARY KEY") {
        TKORConstraint& key = entity->PKConstraint();
        try {
          key.SetNameTemplate(IsServerConstraintName(info.constraintName) ? QString() : info.constraintName);
          Log(MessageKind::Info, &key,
              Tr("Adding primary key constraint \"%1.%2\".").arg(info.relation, info.constraintName));
          AddColumnsByName(*entity, info.fields, key.GetAttributeIDs());
        } catch (const EKORError& error) {
          Log(MessageKind::Error, nullptr,
              Tr("Error while retrieving primary key for table \"%1\".").arg(info.relation) + error.Message());
        }
        continue;
      }
      if (info.constraintType == u"UNIQUE") {
        try {
          TKORConstraint* unique = entity->AddTableConstraint(ConstraintType::Unique, ConstraintLevel::TableConstraint);
          unique->SetNameTemplate(IsServerConstraintName(info.constraintName) ? QString() : info.constraintName);
          Log(MessageKind::Info, unique,
              Tr("Adding unique constraint \"%1.%2\".").arg(info.relation, info.constraintName));
          AddColumnsByName(*entity, info.fields, unique->GetAttributeIDs());
        } catch (const EKORError& error) {
          Log(MessageKind::Error, nullptr,
              Tr("Error while retrieving constraint \"%1.%2\".").arg(info.relation, info.constraintName) +
                  error.Message());
        }
        continue;
      }
      // A constraint's index comes and goes with its constraint: importing it
      // as an index of its own would create it twice.
      if (!info.constraintType.isEmpty() || IsSystemName(info.name)) continue;
      // An index on an expression keeps it in its options, written in place
      // of the columns: COMPUTED BY (expression).
      QString options;
      if (!info.expression.isEmpty()) {
        if (!DatabaseSettings().enableindexexpressions) {
          Log(MessageKind::Warning, nullptr,
              Tr("Index \"%1.%2\" not kept: it indexes the expression %3, which the target cannot hold.")
                  .arg(info.relation, info.name, info.expression));
          continue;
        }
        options = QStringLiteral("COMPUTED BY ") +
                  (IsEnclosedInParentheses(info.expression) ? info.expression : u'(' + info.expression + u')');
      }
      AddImportedIndex(*this, *entity,
                       {info.relation, info.name, info.unique ? QStringLiteral("UNIQUE") : QString(),
                        SortOptionCode(DatabaseSettings(), info.descending), info.description,
                        info.fields, options});
    }
  } catch (const EKORError& error) {
    Log(MessageKind::Error, nullptr,
        Tr("Error while retrieving indexes for table \"%1\".").arg(failedTable) + error.Message());
  }
}

void TInterBaseConnection::ImportChecks(const QHash<QString, TKOREntity*>& entities) {
  try {
    ForEachCatalogueRow(Database(), ChecksSql(), {}, [&](const TCatalogueRow& row) {
      const QString table = row.Text(0);
      TKOREntity* entity = entities.value(table);
      if (!entity) return;
      const QString name = row.Text(1);
      AddImportedCheck(*this, *entity, table, name, IsServerConstraintName(name) ? QString() : name,
                       StripCheckClause(InlinedText(row, 2)));
    });
  } catch (const EKORError& error) {
    Log(MessageKind::Error, nullptr, Tr("Error while retrieving check constraints.") + error.Message());
  }
}

void TInterBaseConnection::ImportTriggers(TKORDataDictionary& dictionary) {
  ImportExceptions(dictionary);
  try {
    ForEachCatalogueRow(Database(), TriggersSql(), {}, [&](const TCatalogueRow& row) {
      const QString table = row.Text(TrgRelation);
      TKOREntity* entity = table.isEmpty() ? nullptr : dictionary.FindEntity(table);
      if (!entity) return;
      const QString name = row.Text(TrgName);
      auto* trigger = entity->AddChild<TKORTrigger>();
      try {
        trigger->SetName(name);
        Log(MessageKind::Info, trigger, Tr("Adding trigger \"%1.%2\".").arg(table, name));
        // The catalogue keeps only the body; the header is rebuilt from the
        // trigger's type, position and state so that the code creates it again.
        const QString header = QStringLiteral("CREATE TRIGGER %triggername% FOR %tablename%") % kCRLF %
                               (row.Integer(TrgInactive) == 1 ? QStringLiteral("INACTIVE ") : QStringLiteral("ACTIVE ")) %
                               TriggerTypeText(row.Integer(TrgType)) % QStringLiteral(" POSITION ") %
                               QString::number(row.Integer(TrgSequence));
        trigger->SetCode(header + kCRLF + InlinedText(row, TrgSource).trimmed());
        trigger->SetDescription(InlinedText(row, TrgDescription).trimmed());
      } catch (const EKORError& error) {
        Log(MessageKind::Error, nullptr,
            Tr("Error while retrieving trigger \"%1.%2\".").arg(table, name) + error.Message());
      }
    });
  } catch (const EKORError& error) {
    Log(MessageKind::Error, nullptr, Tr("Error while retrieving triggers.") + error.Message());
  }
}

void TInterBaseConnection::ImportExceptions(TKORDataDictionary& dictionary) {
  if (m_exceptionsRead) return;
  m_exceptionsRead = true;
  try {
    // The model has no exceptions, and the procedures and triggers that raise
    // one need it: each is kept as its statement in the model's begin script,
    // which runs ahead of everything the model creates.
    // On Firebird the statement also runs where a drop script, which leaves
    // the begin script's objects, has been run before.
    const TKORDatabaseSettings& settings = dictionary.DatabaseSettings();
    const QString create =
        FirebirdVersion() >= 2 ? QStringLiteral("CREATE OR ALTER EXCEPTION ") : QStringLiteral("CREATE EXCEPTION ");
    QStringList statements;
    ForEachCatalogueRow(Database(), QLatin1StringView(kExceptionsSql), {}, [&](const TCatalogueRow& row) {
      const QString name = row.Text(0);
      if (!settings.enablebeginendscripts) {
        Log(MessageKind::Warning, nullptr, Tr("Exception \"%1\" not kept: %2").arg(name, row.RawText(1)));
        return;
      }
      QString message = row.RawText(1);
      message.replace(u'\'', QStringLiteral("''"));
      statements.append(create % settings.BracketName(name) % QStringLiteral(" '") %
                        message % QStringLiteral("'%terminator%"));
      Log(MessageKind::Info, nullptr, Tr("Exception \"%1\" kept in the model's begin script.").arg(name));
    });
    if (statements.isEmpty()) return;
    const QString key = QStringLiteral("BeginDatabaseScript");
    const QString script = dictionary.DDSETTINGS().GetValue(key);
    if (!script.isEmpty()) statements.prepend(script);
    dictionary.DDSETTINGS().StoreValue(key, statements.join(kCRLF));
  } catch (const EKORError& error) {
    Log(MessageKind::Error, nullptr, Tr("Error while retrieving exceptions.") + error.Message());
  }
}

void TInterBaseConnection::ImportProcedures(TKORDataDictionary& dictionary) {
  ImportExceptions(dictionary);
  try {
    // The parameters of all procedures first: "(A INTEGER, B VARCHAR(10))"
    // and "RETURNS (X INTEGER)" per procedure name.
    QHash<QString, QPair<QStringList, QStringList>> parameters;
    ForEachCatalogueRow(Database(), QLatin1StringView(kParametersSql), {}, [&](const TCatalogueRow& row) {
      QPair<QStringList, QStringList>& lists = parameters[row.Text(0)];
      (row.Integer(2) == 0 ? lists.first : lists.second).append(row.Text(1) + u' ' + ParameterType(row));
    });
    ForEachCatalogueRow(Database(), ProceduresSql(), {}, [&](const TCatalogueRow& row) {
      const QString name = row.Text(0);
      auto* procedure = dictionary.AddNewObject<TKORProcedure>(KORObjectType::Procedure);
      try {
        procedure->SetName(name);
        Log(MessageKind::Info, procedure, Tr("Adding procedure \"%1\".").arg(name));
        DoObjectAdded(procedure);
        QString header = QStringLiteral("CREATE PROCEDURE %procname%");
        const QPair<QStringList, QStringList> lists = parameters.value(name);
        if (!lists.first.isEmpty()) header += QStringLiteral(" (") + lists.first.join(QStringLiteral(", ")) + u')';
        if (!lists.second.isEmpty())
          header += kCRLF + QStringLiteral("RETURNS (") + lists.second.join(QStringLiteral(", ")) + u')';
        const QString source = InlinedText(row, 1);
        const bool separated = !source.isEmpty() && source.front().isSpace();
        procedure->SetCode(header % kCRLF % QStringLiteral("AS") % (separated ? QString() : kCRLF) % source);
        procedure->SetDescription(InlinedText(row, 3).trimmed());
      } catch (const EKORError& error) {
        Log(MessageKind::Error, nullptr, Tr("Error while retrieving procedure \"%1\".").arg(name) + error.Message());
      }
    });
  } catch (const EKORError& error) {
    Log(MessageKind::Error, nullptr, Tr("Error while retrieving procedures.") + error.Message());
  }
  ImportFunctions(dictionary);
}

void TInterBaseConnection::ImportFunctions(TKORDataDictionary& dictionary) {
  const auto notKept = [this](const QString& name, const QString& library) {
    Log(MessageKind::Warning, nullptr,
        Tr("Function \"%1\" of the library \"%2\" not kept: the model holds no outside functions; declare it in the "
           "model's begin script.")
            .arg(name, library));
  };
  try {
    if (FirebirdVersion() < 3) {
      ForEachCatalogueRow(Database(), QLatin1StringView(kLibraryFunctionsSql), {},
                          [&](const TCatalogueRow& row) { notKept(row.Text(0), row.Text(1)); });
      return;
    }
    // Each function's arguments by position: "X INTEGER = 0", the returned
    // value's type alone.
    QHash<QString, QMap<qint64, QString>> arguments;
    ForEachCatalogueRow(Database(), FunctionArgumentsSql(), {}, [&](const TCatalogueRow& row) {
      const QString defaultValue = InlinedText(row, 9).trimmed();
      const QString declared = row.IsNull(1) ? ParameterType(row) : row.Text(1) + u' ' + ParameterType(row);
      arguments[row.Text(0)].insert(row.Integer(2), defaultValue.isEmpty() ? declared : declared + u' ' + defaultValue);
    });
    ForEachCatalogueRow(Database(), FunctionsSql(), {}, [&](const TCatalogueRow& row) {
      const QString name = row.Text(FunName);
      if (!row.IsNull(FunModule)) {
        notKept(name, row.Text(FunModule));
        return;
      }
      // A function is a procedure of the model whose code creates a function.
      auto* procedure = dictionary.AddNewObject<TKORProcedure>(KORObjectType::Procedure);
      try {
        procedure->SetName(name);
        Log(MessageKind::Info, procedure, Tr("Adding function \"%1\".").arg(name));
        DoObjectAdded(procedure);
        QMap<qint64, QString> list = arguments.value(name);
        const QString returned = list.take(row.Integer(FunReturn));
        QString header = QStringLiteral("CREATE FUNCTION %procname%");
        if (!list.isEmpty()) header += QStringLiteral(" (") + list.values().join(QStringLiteral(", ")) + u')';
        header += kCRLF + QStringLiteral("RETURNS ") + returned;
        if (row.Integer(FunDeterministic) == 1) header += QStringLiteral(" DETERMINISTIC");
        const QString source = InlinedText(row, FunSource);
        const bool separated = !source.isEmpty() && source.front().isSpace();
        procedure->SetCode(header % kCRLF % QStringLiteral("AS") % (separated ? QString() : kCRLF) % source);
        procedure->SetDescription(InlinedText(row, FunDescription).trimmed());
      } catch (const EKORError& error) {
        Log(MessageKind::Error, nullptr, Tr("Error while retrieving function \"%1\".").arg(name) + error.Message());
      }
    });
  } catch (const EKORError& error) {
    Log(MessageKind::Error, nullptr, Tr("Error while retrieving functions.") + error.Message());
  }
}

void TInterBaseConnection::ImportViews(TKORDataDictionary& dictionary) {
  try {
    ForEachCatalogueRow(Database(), ViewsSql(), {}, [&](const TCatalogueRow& row) {
      const QString name = row.Text(0);
      auto* view = dictionary.AddNewObject<TKORView>(KORObjectType::View);
      try {
        view->SetName(name);
        Log(MessageKind::Info, view, Tr("Adding view \"%1\".").arg(name));
        DoObjectAdded(view);
        const QString source = InlinedText(row, 1);
        const bool separated = !source.isEmpty() && source.front().isSpace();
        view->SetCode(QStringLiteral("CREATE VIEW %viewname%") % kCRLF % QStringLiteral("AS") %
                      (separated ? QString() : kCRLF) % source);
        view->SetDescription(InlinedText(row, 3).trimmed());
      } catch (const EKORError& error) {
        Log(MessageKind::Error, nullptr, Tr("Error while retrieving view \"%1\".").arg(name) + error.Message());
      }
    });
  } catch (const EKORError& error) {
    Log(MessageKind::Error, nullptr, Tr("Error while retrieving views.") + error.Message());
  }
}

void TInterBaseConnection::ImportRelationships(TKORDataDictionary& dictionary) {
  try {
    ReadIndexes();
    for (const TIndexInfo& info : std::as_const(m_indexes)) {
      if (info.constraintType != u"FOREIGN KEY") continue;
      const QString name = info.constraintName;
      if (IsSystemName(name)) continue;
      TKOREntity* child = dictionary.FindEntity(info.relation);
      if (!child) {
        Log(MessageKind::Error, nullptr,
            Tr("Error while retrieving relationship \"%1\". Child table \"%2\" not found.").arg(name, info.relation));
        continue;
      }
      auto* relationship = dictionary.AddNewObject<TKORRelationship>(KORObjectType::Relationship);
      try {
        relationship->SetNameTemplate(name);
        relationship->SetChildObjectID(child->ID());
        relationship->FKConstraint().SetNameTemplate(IsServerConstraintName(name) ? QString() : name);
        Log(MessageKind::Info, relationship, Tr("Adding relationship \"%1\".").arg(name));
        DoObjectAdded(relationship);
        ReadReferentialRules(*relationship, info);
        ReadKeyPairs(dictionary, *relationship, info, *child);
      } catch (const EKORError& error) {
        // The pairs already made name columns of the child that were imported
        // with the table: they stay when the relationship goes.
        const bool preparing = dictionary.Preparing();
        dictionary.SetPreparing(true);
        dictionary.DeleteObject(relationship);
        dictionary.SetPreparing(preparing);
        Log(MessageKind::Error, nullptr, Tr("Error while retrieving relationship \"%1\".").arg(name) + error.Message());
      }
    }
  } catch (const EKORError& error) {
    Log(MessageKind::Error, nullptr, Tr("Error while retrieving relationships.") + error.Message());
  }
}

void TInterBaseConnection::ReadReferentialRules(TKORRelationship& relationship, const TIndexInfo& foreignKey) {
  // Firebird records RESTRICT for a key declared without a rule and accepts
  // no RESTRICT clause: it is the key without a rule.
  auto rule = [](const QString& text) {
    const TKORReferentialAction action = RuleCode(text);
    return action == TKORReferentialAction::Restrict ? TKORReferentialAction::None : action;
  };
  relationship.SetDeleteRule(rule(foreignKey.deleteRule));
  relationship.SetUpdateRule(rule(foreignKey.updateRule));
}

void TInterBaseConnection::ReadKeyPairs(TKORDataDictionary& dictionary, TKORRelationship& relationship,
                                        const TIndexInfo& foreignKey, TKOREntity& child) {
  const auto parentIndex = m_indexByName.constFind(foreignKey.foreignKeyIndex);
  const TIndexInfo* parentInfo = parentIndex == m_indexByName.constEnd() ? nullptr : &m_indexes.at(*parentIndex);
  const QString parentTable = parentInfo ? parentInfo->relation : QString();
  for (int i = 0; i < foreignKey.fields.size(); ++i) {
    const QString& field = foreignKey.fields.at(i);
    auto* childAttribute = dynamic_cast<TKORAttribute*>(child.Attributes().FindByName(field));
    if (!childAttribute) throw EKORError(Tr("FK column \"%1\" not found.").arg(field));
    TKOREntity* parent = dictionary.FindEntity(parentTable);
    if (!parent) throw EKORError(Tr("Parent table \"%1\" not found.").arg(parentTable));
    const QString parentField = i < parentInfo->fields.size() ? parentInfo->fields.at(i) : QString();
    auto* parentAttribute = dynamic_cast<TKORAttribute*>(parent->Attributes().FindByName(parentField));
    if (!parentAttribute) throw EKORError(Tr("Parent column \"%1\" not found.").arg(parentField));
    relationship.SetParentObjectID(parent->ID());
    relationship.AddPair(parentAttribute->ID(), childAttribute->ID());
  }
  SetImportedRelationshipKind(relationship, child);
}

// ---- Restructure --------------------------------------------------------------------------

bool TInterBaseRestructure::NeedsRecreate(TKOREntity& newEntity, TKOREntity& oldEntity) {
  const QString newName = newEntity.GetName();
  const QString oldName = oldEntity.GetName();
  if (newName == oldName) return false;
  const TKORDatabaseSettings* settings = GetSettings();
  const bool quoted = settings && !(settings->BRACKETBEGIN.isEmpty() && settings->BRACKETEND.isEmpty());
  return quoted || newName.compare(oldName, Qt::CaseInsensitive) != 0;
}

QStringList TInterBaseRestructure::TableUsers(const QString& table) {
  QStringList users;
  auto* connection = dynamic_cast<TInterBaseConnection*>(Connection());
  if (ScriptOnly() || !connection) return users;
  // The table's own triggers, check constraints among them, go with it.
  ForEachCatalogueRow(connection->Database(),
                      QStringLiteral("SELECT DISTINCT D.RDB$DEPENDENT_NAME FROM RDB$DEPENDENCIES D WHERE "
                                     "D.RDB$DEPENDED_ON_NAME = ? AND D.RDB$DEPENDED_ON_TYPE = 0 AND "
                                     "D.RDB$DEPENDENT_NAME <> ? AND NOT EXISTS (SELECT 1 FROM RDB$TRIGGERS T WHERE "
                                     "T.RDB$TRIGGER_NAME = D.RDB$DEPENDENT_NAME AND T.RDB$RELATION_NAME = ?) AND "
                                     "NOT EXISTS (SELECT 1 FROM RDB$RELATION_FIELDS F WHERE F.RDB$FIELD_SOURCE = "
                                     "D.RDB$DEPENDENT_NAME AND F.RDB$RELATION_NAME = ?) ORDER BY 1"),
                      {table, table, table, table},
                      [&users](const TCatalogueRow& row) { users.append(row.RawText(0).trimmed()); });
  return users;
}

bool TInterBaseRestructure::RecreateTable(TKOREntity& newEntity, TKOREntity& oldEntity) {
  // Without the new table full of the old rows the old table must stay: it
  // still holds the only copy of the data.
  const int errorsBefore = ErrorCount();
  const auto failed = [&] { return ErrorCount() != errorsBefore; };
  if (!ExecuteStatement(TemplateFiller().FillTable(newEntity, Settings().SQLCreateTempTable)) || failed()) {
    LogNotRecreated(oldEntity, QStringLiteral("the new table could not be created"));
    return false;
  }
  if (!CopyRows(newEntity, oldEntity, newEntity.GetName()) || failed()) {
    LogNotRecreated(oldEntity, QStringLiteral("copying its rows into the new table failed"));
    DropTable(newEntity);
    return false;
  }
  // The server drops a table with its own constraints, indexes and triggers in
  // one statement, and refuses it whole while anything else uses the table (a
  // view, a procedure): dropped one by one first, they would be lost then.
  const QStringList users = TableUsers(oldEntity.GetName());
  if (!users.isEmpty()) {
    QStringList quoted;
    for (const QString& user : users) quoted.append(u'"' + user + u'"');
    LogNotRecreated(oldEntity, QStringLiteral("the old table could not be dropped, as it is still used by %1")
                                   .arg(quoted.join(QStringLiteral(", "))));
    DropTable(newEntity);
    return false;
  }
  DropObject(&oldEntity);
  if (oldEntity.GeneratedMark() != 1 || failed()) {
    LogNotRecreated(oldEntity, QStringLiteral("the old table could not be dropped"));
    DropTable(newEntity);
    return false;
  }
  // Gone with the table: the triggers are created again by the repair step
  // at the end of the run.
  for (TKORConstraint* constraint : oldEntity.GetConstraints()) constraint->SetGeneratedMark(1);
  for (const TKORDatabaseObjectsList* list : {&oldEntity.Indexes(), &oldEntity.Triggers()})
    for (TKORNamedObject* object : *list) static_cast<TKORDatabaseObject*>(object)->SetGeneratedMark(1);
  for (TKORConstraint* constraint : newEntity.GetConstraints())
    if (constraint->Type() != ConstraintType::ForeignKey) AddObject(constraint);
  for (TKORNamedObject* index : newEntity.Indexes()) AddObject(index);
  return true;
}
