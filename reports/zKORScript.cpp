/*
 * Turns a data dictionary into Pascal include files and runs a report script against them.
 * RunScript first has WriteIncludeFiles write three files into m_dataFolder (target settings,
 * report constants, the model), then ExecuteScript compiles and runs the script with that folder
 * first in its search paths. The model file declares string arrays and fills them cell by cell:
 * the TGroupInfo tables give names and column order, TRowWriter tracks the current cell, and
 * TIncludeFileWriter escapes, buffers and saves the text. The values of a row are matched to
 * columns by position alone, so a column table and the block that writes its rows have to change
 * together. Messages and output of the latest execution stay in the object's fields.
 */
#include "zKORScript.h"

#include "zAttribute.h"
#include "zConstraint.h"
#include "zDataDictionary.h"
#include "zDataType.h"
#include "zDatabaseSettings.h"
#include "zDomain.h"
#include "zEntity.h"
#include "zExceptions.h"
#include "zFolders.h"
#include "zIndex.h"
#include "zProcedure.h"
#include "zRelationship.h"
#include "zScriptEngine.h"
#include "zSequence.h"
#include "zSettingsList.h"
#include "zStrings.h"
#include "zTemplateFiller.h"
#include "zTrigger.h"
#include "zView.h"

#include <QCoreApplication>
#include <QDir>
#include <QSaveFile>

#include <charconv>
#include <type_traits>

namespace {

// TKORScript::PascalLiteral of UTF-8 text: quotes, CR and LF are single bytes
// there, so the bytes can be escaped as they stand.
void AppendPascalLiteral(QByteArray& out, const QByteArray& utf8) {
  // The text it's becomes 'it''s', and an empty text becomes '', so the result is a complete
  // literal even without content.
  out += '\'';
  const char* data = utf8.constData();
  const qsizetype size = utf8.size();
  for (qsizetype i = 0; i < size; ++i) {
    const char c = data[i];
    if (c == '\'') {
      out += "''";
    } else if (c == '\r' || c == '\n') {
      // Steps over the LF of a CR LF pair so that the pair gives one #13#10. A lone CR or a lone
      // LF gives one as well, so every line break style ends up the same in the script.
      if (c == '\r' && i + 1 < size && data[i + 1] == '\n') ++i;
      out += "#13#10";
    } else {
      out += c;
    }
  }
  out += '\'';
}

}  // namespace

// Streams one include file: datadict.inc of a large model runs to millions of
// lines, so it is never held whole. Lines end with CR LF; the text is UTF-8.
// Written through QSaveFile, so a failed write leaves no half file behind.
class TIncludeFileWriter {
public:
  // A file that cannot be opened throws here, before any line is built. Until Commit succeeds the
  // text goes to QSaveFile's temporary file, so an exception between the two leaves an existing
  // file of that name as it was.
  explicit TIncludeFileWriter(const QString& fileName) : m_file(fileName) {
    if (!m_file.open(QIODevice::WriteOnly)) Fail();
    m_buffer.reserve(kFlushBytes + 4096);
  }

  // An empty view gives a blank line. The size is tested after the line is added, so the buffer
  // may pass kFlushBytes by the length of one line, and a flush falls between lines.
  void Line(QStringView text) {
    m_buffer += text.toUtf8();
    m_buffer += "\r\n";
    if (m_buffer.size() >= kFlushBytes) Flush();
  }
  // For the fixed ASCII texts of this file. Text from the model has to come as QString, since
  // bytes of UTF-8 would be read as Latin-1 here.
  void Line(const char* text) { Line(QString::fromLatin1(text)); }
  // const name = value;
  void Const(QStringView name, QStringView value) {
    // The value goes in as Pascal source, without quoting: callers pass text through Literal
    // first, while column numbers and counts stay bare so that they can serve as array indexes and
    // bounds.
    m_line.clear();
    m_line += QLatin1String("const ");
    m_line += name;
    m_line += QLatin1String(" = ");
    m_line += value;
    m_line += u';';
    Line(m_line);
  }
  // array[row, column] := value; with the value written as a literal.
  template <class T>
  void Cell(const QByteArray& array, int row, const QByteArray& column, const T& value) {
    // Builds the line straight in the byte buffer, with no QString for the whole line, because
    // this runs once for each written cell. Row 2 of Entities with the name Order gives
    // Entities[2, arEntName] := 'Order'; and the column is written as its constant's name, not as
    // a number.
    m_buffer += array;
    m_buffer += '[';
    AppendNumber(row);
    m_buffer += ", ";
    m_buffer += column;
    m_buffer += "] := ";
    AppendLiteral(value);
    m_buffer += ";\r\n";
    if (m_buffer.size() >= kFlushBytes) Flush();
  }

  // Has to be the last call. It writes what is still buffered and lets QSaveFile replace the
  // target; without it the destructor discards everything written.
  void Commit() {
    Flush();
    if (!m_file.commit()) Fail();
  }

private:
  // One MiB: large enough to keep the number of write calls low, small enough that a huge model
  // does not gather in memory.
  static constexpr qsizetype kFlushBytes = 1 << 20;

  void AppendNumber(qint64 value) {
    // The longest qint64 takes 19 digits and a sign, 20 characters, so to_chars cannot run out of
    // room and its error code needs no test.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    m_buffer.append(digits, end - digits);
  }
  template <class T>
  void AppendLiteral(const T& value) {
    // bool has to be tested first because it also counts as an integral type and would otherwise
    // be written as '1' or '0'. Numbers are quoted too, since the arrays hold strings. An enum
    // class matches neither branch and does not convert to QString, so callers cast it to int.
    if constexpr (std::is_same_v<T, bool>) {
      m_buffer += value ? "'Yes'" : "'No'";
    } else if constexpr (std::is_integral_v<T>) {
      m_buffer += '\'';
      AppendNumber(value);
      m_buffer += '\'';
    } else {
      AppendText(value);
    }
  }
  void AppendText(const QString& value) { AppendPascalLiteral(m_buffer, value.toUtf8()); }

  void Flush() {
    if (m_buffer.isEmpty()) return;
    // A short write counts as a failure as well, as the rest of the buffer would be lost when it
    // is cleared.
    if (m_file.write(m_buffer) != m_buffer.size()) Fail();
    m_buffer.clear();
  }
  [[noreturn]] void Fail() {
    // Throws, so the code after a failed step is not reached. The message takes its reason from
    // QSaveFile, which makes it depend on being called before another operation on the file.
    throw EKORFileError(QCoreApplication::translate("Reports", "Unable to write file \"%1\": %2")
                            .arg(QDir::toNativeSeparators(m_file.fileName()), m_file.errorString()));
  }

  QSaveFile m_file;
  QByteArray m_buffer;
  QString m_line;
};

namespace {

QString Literal(const QString& value) { return TKORScript::PascalLiteral(value); }

// ---- Column tables --------------------------------------------------------------------------

// Per group: the array, its type, the comment over its column constants and
// the constants in column order. The last column of every array (SelCol) is
// written as '0' for every row.
struct TGroupInfo {
  // Names the Pascal array variable. It also stands in the comment line over the group's rows.
  const char* array;
  const char* typeName;
  const char* comment;
  // The constant that holds the number of rows. It is declared among the count lines and used
  // again as the upper row bound in the array type, so the counts have to be written before the
  // types.
  const char* countName;
  // A position in this list is the column's number in the script: arEntID is 0, arEntName 1. A
  // column added in the middle needs a Value or Skip at the same place in the rows of
  // WriteModelInclude, or the later values shift by one column.
  std::initializer_list<const char*> columns;
};

// In the order of the column-constant sections of datadict.inc.
const TGroupInfo kEntities{"Entities", "TEntities", "//Entity", "arEntCount",
                           {"arEntID", "arEntName", "arEntDescription", "arEntToDo", "arEntAbbreviation",
                            "arEntPKConstraintName", "arEntBeginTableScript", "arEntEndTableScript",
                            "arEntTableOptions", "arEntPKAttributes", "arEntPKAttributeIDs", "arEntAttrCount",
                            "arEntSelCol"}};
// The 13 columns from arAttrLength to arAttrIncrement are filled by WriteTypeValues and have to
// keep its order.
const TGroupInfo kAttributes{
    "Attributes", "TAttributes", "//Attribute", "arAttrCount",
    {"arAttrID", "arAttrName", "arAttrDescription", "arAttrToDo", "arAttrEntID", "arAttrEntName", "arAttrPK",
     "arAttrFK", "arAttrNotNull", "arAttrNotNullConstraintName", "arAttrUnique", "arAttrUniqueConstraintName",
     "arAttrCheckConstraint", "arAttrCheckConstraintName", "arAttrDefaultValue", "arAttrDefaultConstraintName",
     "arAttrDataType", "arAttrScriptDataType", "arAttrPhysicalDataType", "arAttrDomainID", "arAttrDomainName",
     "arAttrLength", "arAttrPrecision", "arAttrItems", "arAttrExpression", "arAttrCharacterSet", "arAttrSubType",
     "arAttrSegmentSize", "arAttrUnsigned", "arAttrZeroFill", "arAttrAllowZeroLength", "arAttrAutoNumber",
     "arAttrSeed", "arAttrIncrement", "arAttrSelCol"}};
const TGroupInfo kRelationships{"Relationships", "TRelationships", "//Relationships", "arRelCount",
                                {"arRelID", "arRelName", "arRelDescription", "arRelToDo", "arRelParentID",
                                 "arRelChildID", "arRelParentName", "arRelChildName", "arRelCardinality", "arRelType",
                                 "arRelMandatoryParent", "arRelParentPhrase", "arRelChildPhrase",
                                 "arRelFKConstraintName", "arRelUpdateRule", "arRelDeleteRule", "arRelSelCol"}};
// arDomLength to arDomIncrement repeat the order of the same columns of kAttributes, because
// WriteTypeValues fills both.
const TGroupInfo kDomains{"Domains", "TDomains", "//Domains", "arDomCount",
                          {"arDomID", "arDomName", "arDomDescription", "arDomToDo", "arDomCheckConstraint",
                           "arDomDefaultValue", "arDomDataType", "arDomScriptDataType", "arDomPhysicalDataType",
                           "arDomLength", "arDomPrecision", "arDomItems", "arDomExpression", "arDomCharacterSet",
                           "arDomSubType", "arDomSegmentSize", "arDomUnsigned", "arDomZeroFill",
                           "arDomAllowZeroLength", "arDomAutoNumber", "arDomSeed", "arDomIncrement", "arDomSelCol"}};
// One row stands for one pair of parent and child key attributes. A relationship over a key of two
// columns therefore takes two rows with the same arFKRelID.
const TGroupInfo kForeignKeys{"ForeignKeys", "TForeignKeys", "//Foreign Keys", "arFKCount",
                              {"arFKRelID", "arFKParentEntID", "arFKChildEntID", "arFKParentAttrID",
                               "arFKChildAttrID", "arFKParentEntName", "arFKChildEntName", "arFKParentAttrName",
                               "arFKChildAttrName", "arFKConstraintName", "arFKSelCol"}};
const TGroupInfo kIndexes{"Indexes", "TIndexes", "//Indexes", "arIdxCount",
                          {"arIdxID", "arIdxName", "arIdxDescription", "arIdxToDo", "arIdxEntID", "arIdxEntName",
                           "arIdxType", "arIdxSortOption", "arIdxCase", "arIdxCompression", "arIdxAttributes",
                           "arIdxAttributeIDs", "arIdxOptions", "arIdxSelCol"}};
const TGroupInfo kSequences{"Sequences", "TSequences", "//Sequences", "arSeqCount",
                            {"arSeqID", "arSeqName", "arSeqDescription", "arSeqToDo", "arSeqIncrement", "arSeqSeed",
                             "arSeqMax", "arSeqMin", "arSeqCache", "arSeqCycle", "arSeqOrder", "arSeqSelCol"}};
// Has the same layout as kViews, five values and the closing column, which lets one lambda in
// WriteModelInclude write both groups.
const TGroupInfo kProcedures{"Procedures", "TProcedures", "//Procedures", "arProcCount",
                             {"arProcID", "arProcName", "arProcDescription", "arProcToDo", "arProcCode",
                              "arProcSelCol"}};
const TGroupInfo kViews{"Views", "TViews", "//Views", "arViewCount",
                        {"arViewID", "arViewName", "arViewDescription", "arViewToDo", "arViewCode", "arViewSelCol"}};
const TGroupInfo kConstraints{"Constraints", "TConstraints", "//Constraints", "arConCount",
                              {"arConID", "arConName", "arConEntID", "arConEntName", "arConValue", "arConRelID",
                               "arConLevel", "arConType", "arConAttributes", "arConAttributeIDs",
                               "arConParentAttributes", "arConParentAttributeIDs", "arConParentEntID",
                               "arConParentEntName", "arConSelCol"}};
const TGroupInfo kTriggers{"Triggers", "TTriggers", "//Triggers", "arTrgCount",
                           {"arTrgID", "arTrgName", "arTrgDescription", "arTrgToDo", "arTrgWhen", "arTrgType",
                            "arTrgCode", "arTrgEntID", "arTrgEntName", "arTrgSelCol"}};

// Column-constant sections, in file order.
const TGroupInfo* const kSectionOrder[] = {&kEntities,    &kAttributes, &kRelationships, &kDomains,
                                           &kForeignKeys, &kIndexes,    &kSequences,     &kProcedures,
                                           &kViews,       &kConstraints, &kTriggers};
// Count lines, type lines and variable lines, each in its own order.
const TGroupInfo* const kCountOrder[] = {&kEntities, &kRelationships, &kAttributes, &kForeignKeys,
                                         &kIndexes,  &kDomains,       &kSequences,  &kProcedures,
                                         &kViews,    &kConstraints,   &kTriggers};
// Differs from kCountOrder in its last two entries, so the two lists cannot stand in for each
// other.
const TGroupInfo* const kTypeOrder[] = {&kEntities,  &kRelationships, &kAttributes, &kForeignKeys,
                                        &kIndexes,   &kDomains,       &kSequences,  &kProcedures,
                                        &kViews,     &kTriggers,      &kConstraints};

// The rows of one group: each value goes to the next column; a column the
// group never writes is skipped, so its cell keeps the empty string.
class TRowWriter {
public:
  // Writes the heading of the group at once, so a writer is created only when the rows are due.
  // The names are turned into byte arrays here, once, instead of for each cell. The writer keeps a
  // reference to out, which has to outlive it.
  TRowWriter(TIncludeFileWriter& out, const TGroupInfo& group) : m_out(out), m_array(group.array) {
    m_out.Line(QStringView());
    m_out.Line(QString(QLatin1String("//") + QLatin1String(group.array)));
    for (const char* column : group.columns) m_columns.append(QByteArray(column));
  }

  // Only the column goes back to the start; the row number moves on in EndRow. Each BeginRow
  // therefore needs its EndRow, or the next object overwrites the same row.
  void BeginRow() { m_column = 0; }
  // The value as a literal (a number, 'Yes' or 'No', a text).
  template <class T>
  void Value(const T& value) {
    // The column is not checked against the end of the list, so a row may hold at most as many
    // Value and Skip calls as the group has columns, the one in EndRow included.
    m_out.Cell(m_array, m_row, m_columns.at(m_column), value);
    ++m_column;
  }
  void Skip() { ++m_column; }
  // The SelCol column closes every row.
  void EndRow() {
    // Writes to whatever column is current. The '0' reaches the SelCol column only when Value and
    // Skip together were called once for each column before it, for example 12 times for the 13
    // columns of kEntities.
    Value(0);
    ++m_row;
  }
  int Rows() const { return m_row; }

private:
  TIncludeFileWriter& m_out;
  QByteArray m_array;
  QList<QByteArray> m_columns;
  int m_row = 0;
  int m_column = 0;
};

// A missing object gives an empty name, so callers can pass the result of a lookup or an owner
// without testing it.
QString NameOf(const TKORNamedObject* object) { return object ? object->GetName() : QString(); }
// A missing object gives -1, which the script sees as '-1', while the name beside it is empty.
int IDOf(const TKORNamedObject* object) { return object ? object->ID() : -1; }

// Fills the 13 type columns shared by attributes and domains. The row has to stand at the Length
// column when this is called, and stands at SelCol afterwards.
void WriteTypeValues(TRowWriter& row, const TKORDataType& type) {
  row.Value(type.Length());
  row.Value(type.Precision());
  row.Value(type.Items());
  row.Value(type.Expression());
  row.Value(type.CharacterSet());
  row.Value(type.SubType());
  row.Value(type.SegmentSize());
  row.Value(type.Unsigned());
  row.Value(type.ZeroFill());
  row.Value(type.AllowZeroLength());
  row.Value(type.AutoNumber());
  row.Value(type.Seed());
  row.Value(type.Increment());
}

// A null entry adds an empty name and keeps its place, so the n-th name here and the n-th number
// of JoinIDs belong to the same attribute.
QString JoinNames(const QList<TKORAttribute*>& attributes, QLatin1String separator) {
  QStringList names;
  for (const TKORAttribute* attribute : attributes) names.append(NameOf(attribute));
  return names.join(separator);
}

QString JoinIDs(const QList<TKORAttribute*>& attributes) {
  QStringList ids;
  for (const TKORAttribute* attribute : attributes) ids.append(QString::number(IDOf(attribute)));
  return ids.join(u',');
}

}  // namespace

// ---- TKORScript -----------------------------------------------------------------------------

TKORScript::TKORScript() = default;
TKORScript::~TKORScript() = default;

// Goes through UTF-8 to share the byte-wise escaping with the cell writer, so constants and array
// cells are escaped by the same rules.
QString TKORScript::PascalLiteral(const QString& value) {
  QByteArray literal;
  AppendPascalLiteral(literal, value.toUtf8());
  return QString::fromUtf8(literal);
}

// Accepts null for an object without a check constraint and gives the empty text for it.
QString TKORScript::CheckScriptValue(const TKORConstraint* constraint) {
  return constraint ? constraint->GetScriptValue() : QString();
}

QString TKORScript::DefaultScriptValue(const QString& value, const TKORDataType& dataType,
                                       const TKORDatabaseSettings& settings) {
  // An empty default means that there is none. Returning here keeps it from becoming a quoted
  // empty string in the script.
  if (value.isEmpty()) return {};
  // Square brackets mark an expression, which goes out without them and without quotes whatever
  // the type: [CURRENT_DATE] gives CURRENT_DATE. The size test keeps a single bracket from
  // counting as both ends.
  if (value.size() >= 2 && value.startsWith(u'[') && value.endsWith(u']')) return value.mid(1, value.size() - 2);
  const auto group = static_cast<TKORTypeGroup>(dataType.GetTypeGroup());
  // Only text, date and set types need quotes in the target's SQL. For another type group, 42
  // stays 42.
  if (group != TKORTypeGroup::String && group != TKORTypeGroup::DateAndTime && group != TKORTypeGroup::Set)
    return value;
  // QuoteLiteral drops quotes the value already has and doubles the target's.
  return settings.QuoteLiteral(value);
}

bool TKORScript::RunScript(const QByteArray& script, const QString& name, TKORDataDictionary& dictionary) {
  // The files have to be complete before the compiler looks for them. If one cannot be written,
  // the exception leaves here and the script is not run, so the messages and output of the
  // previous run remain.
  WriteIncludeFiles(dictionary);
  return ExecuteScript(script, name);
}

void TKORScript::WriteIncludeFiles(TKORDataDictionary& dictionary) {
  const QString folder = IncludeTrailingSlash(m_dataFolder);
  // Each file is committed on its own. When a later one fails, those before it have already been
  // replaced, so the folder can then hold files from two different runs.
  WriteDbSettingsInclude(dictionary.DatabaseSettings(), folder + QLatin1String(kDbSettingsFile));
  WriteReportOptionsInclude(folder + QLatin1String(kReportOptionsFile));
  WriteModelInclude(dictionary, folder + QLatin1String(kModelFile));
}

bool TKORScript::ExecuteScript(const QByteArray& script, const QString& name) {
  TScriptEngine engine;
  // The data folder comes before the template folders in the list handed to the engine.
  QStringList paths{m_dataFolder};
  paths += m_templateFolders;
  engine.SetScriptPaths(paths);
  engine.SetFileRoot(m_outputFolder);
  // Cleared before compiling, so a script that fails to compile does not show the output or
  // messages of an earlier run.
  m_compileMessages.clear();
  m_execMessages.clear();
  m_output.clear();
  if (engine.Compile(script, name)) {
    engine.Execute();
    // The engine is local to this method, so its texts are copied out before it goes. Output is
    // taken even when execution left messages, so a script that stopped halfway still shows what
    // it had written.
    for (const TScriptMessage& message : engine.ExecMessages()) m_execMessages.append(message.text);
    m_output = engine.Output();
  } else {
    for (const TScriptMessage& message : engine.CompileMessages()) m_compileMessages.append(message.text);
  }
  // A single execution message is enough for false, even though the script compiled and may have
  // produced output.
  return m_compileMessages.isEmpty() && m_execMessages.isEmpty();
}

void TKORScript::WriteDbSettingsInclude(const TKORDatabaseSettings& settings, const QString& fileName) const {
  TIncludeFileWriter out(fileName);
  // Flags are the texts '1' and '0' here, unlike the 'Yes' and 'No' of boolean cells in the model
  // arrays. Scripts compare with these texts, so the two forms are not interchangeable.
  const auto flag = [](bool value) { return Literal(QString::fromLatin1(value ? "1" : "0")); };
  const std::pair<const char*, QString> lines[] = {
      {"C_QUOTE", Literal(settings.QUOTE)},
      {"C_BRACKETBEGIN", Literal(settings.BRACKETBEGIN)},
      {"C_BRACKETEND", Literal(settings.BRACKETEND)},
      {"C_BLOCKCOMMENTBEGIN", Literal(settings.BLOCKCOMMENTBEGIN)},
      {"C_BLOCKCOMMENTEND", Literal(settings.BLOCKCOMMENTEND)},
      {"C_LINECOMMENT", Literal(settings.LINECOMMENT)},
      {"C_TERMINATOR", Literal(settings.TERMINATOR)},
      {"C_BLOCKTERMINATOR", Literal(settings.BLOCKTERMINATOR)},
      {"C_ENABLEPKCONSTRAINTNAMES", flag(settings.enablepkconstraintnames)},
      {"C_ENABLEFKCONSTRAINTNAMES", flag(settings.enablefkconstraintnames)},
      {"C_ENABLECHECKCOLUMNCONSTRAINTNAMES", flag(settings.enablecheckcolumnconstraintnames)},
      {"C_ENABLENOTNULLCONSTRAINTNAMES", flag(settings.enablenotnullconstraintnames)},
      {"C_ENABLEDEFAULTCONSTRAINTNAMES", flag(settings.enabledefaultconstraintnames)},
      {"C_ENABLEUNIQUECONSTRAINTNAMES", flag(settings.enableuniqueconstraintnames)},
      {"C_ENABLECHECKTABLECONSTRAINTNAMES", flag(settings.enablechecktableconstraintnames)},
  };
  for (const auto& [name, value] : lines) out.Const(QString::fromLatin1(name), value);
  out.Commit();
}

void TKORScript::WriteReportOptionsInclude(const QString& fileName) const {
  TIncludeFileWriter out(fileName);
  // The name goes out unchanged and has to be a valid Pascal identifier; only the value is
  // escaped. With no constants the file is still created, empty, so an include of it can be
  // resolved.
  for (const auto& [name, value] : m_reportConstants) out.Const(name, Literal(value));
  out.Commit();
}

void TKORScript::WriteModelInclude(TKORDataDictionary& dictionary, const QString& fileName) {
  // Used for the defaults of attributes and domains, which are quoted by the rules of the target
  // database.
  const TKORDatabaseSettings& target = dictionary.DatabaseSettings();

  // The objects first: the counts stand before the rows.
  QList<TKOREntity*> entities;
  dictionary.GetEntities(entities);
  QList<TKORAttribute*> attributes;
  dictionary.GetAllAttributes(attributes);
  QList<TKORTrigger*> triggers;
  dictionary.GetAllTriggers(triggers);
  QList<TKORIndex*> indexes;
  dictionary.GetAllIndexes(indexes);
  QList<TKORConstraint*> constraints;
  dictionary.GetAllConstraints(constraints);
  // Has to happen before the counts are taken: a constraint not in force gets no row, and counting
  // it would make scripts loop over an empty one.
  constraints.removeIf([](const TKORConstraint* constraint) { return !constraint->IsInForce(); });
  QList<TKORRelationshipBase*> connections;
  dictionary.GetRelationships(connections);
  // Subcategory connections have no key pairs, rules or cardinality.
  QList<TKORRelationship*> relationships;
  // Sums the pairs over all relationships, because ForeignKeys has a row for each pair:
  // relationships with 1 and 3 pairs give 4. The rows come from GetKeyPairIDs, which has to yield
  // as many pairs as are counted here.
  int pairCount = 0;
  for (TKORRelationshipBase* connection : connections)
    if (auto* relationship = dynamic_cast<TKORRelationship*>(connection)) {
      relationships.append(relationship);
      pairCount += relationship->Pairs().Count();
    }
  QList<TKORDomain*> domains;
  dictionary.GetDomains(domains);
  QList<TKORSequence*> sequences;
  dictionary.GetSequences(sequences);
  QList<TKORProcedure*> procedures;
  dictionary.GetProcedures(procedures);
  QList<TKORView*> views;
  dictionary.GetViews(views);

  const auto setCount = [this](TGroup group, qsizetype count) {
    // Stored in the object rather than locally, so the counts remain available after the file is
    // written. They are set before the file is opened and therefore change even when writing then
    // fails.
    m_counts[static_cast<size_t>(group)] = static_cast<int>(count);
  };
  setCount(TGroup::Entities, entities.size());
  setCount(TGroup::Relationships, relationships.size());
  setCount(TGroup::Attributes, attributes.size());
  setCount(TGroup::ForeignKeys, pairCount);
  setCount(TGroup::Indexes, indexes.size());
  setCount(TGroup::Domains, domains.size());
  setCount(TGroup::Sequences, sequences.size());
  setCount(TGroup::Procedures, procedures.size());
  setCount(TGroup::Views, views.size());
  setCount(TGroup::Constraints, constraints.size());
  setCount(TGroup::Triggers, triggers.size());

  TIncludeFileWriter out(fileName);

  // 1, 2: the project and the target.
  out.Line(QStringView());
  out.Line("//Project");
  const std::pair<const char*, const char*> project[] = {
      {"C_PROJECTFILENAME", "ProjectFileName"}, {"C_PROJECTNAME", "ProjectName"},
      {"C_PROJECTDESCRIPTION", "Description"},  {"C_PROJECTCOPYRIGHT", "CopyRight"},
      {"C_PROJECTAUTHOR", "Author"},            {"C_PROJECTCREATED", "Created"},
      {"C_PROJECTMODIFIED", "Modified"},
  };
  // Without settings the constants are still declared, with empty text, so a script that names
  // them compiles.
  for (const auto& [constant, setting] : project)
    out.Const(QString::fromLatin1(constant),
              Literal(m_settings ? m_settings->GetValue(QString::fromLatin1(setting)) : QString()));
  // The two database scripts come from the dictionary's own settings list, not from m_settings,
  // and are present even when m_settings is null.
  const TKORSettingsList& ddSettings = dictionary.DDSETTINGS();
  out.Const(u"C_PROJECTBEGINDBSCRIPT", Literal(ddSettings.GetValue(QStringLiteral("BeginDatabaseScript"))));
  out.Const(u"C_PROJECTENDDBSCRIPT", Literal(ddSettings.GetValue(QStringLiteral("EndDatabaseScript"))));
  out.Const(u"C_TARGETDBMS", Literal(dictionary.GetTargetDBMS()));

  // 3: the column constants.
  for (const TGroupInfo* group : kSectionOrder) {
    out.Line(QStringView());
    out.Line(group->comment);
    // Numbering starts again at 0 for each group, as every array has its own columns.
    int index = 0;
    for (const char* column : group->columns) out.Const(QString::fromLatin1(column), QString::number(index++));
  }

  // 4 to 6: counts, types, variables.
  out.Line(QStringView());
  out.Line("//Number of Objects");
  // Runs parallel to kCountOrder: entry i of both has to mean the same group, or a count is
  // written under another group's constant. A new group needs an entry in both and a matching
  // kGroupCount.
  const TGroup countGroups[] = {TGroup::Entities, TGroup::Relationships, TGroup::Attributes, TGroup::ForeignKeys,
                                TGroup::Indexes,  TGroup::Domains,       TGroup::Sequences,  TGroup::Procedures,
                                TGroup::Views,    TGroup::Constraints,   TGroup::Triggers};
  for (int i = 0; i < kGroupCount; ++i)
    out.Const(QString::fromLatin1(kCountOrder[i]->countName), QString::number(Count(countGroups[i])));
  out.Line(QStringView());
  // For entities this gives type TEntities=array[0..arEntCount,0..12] of string; because 13
  // columns end at index 12. Rows run from 0 to arEntCount - 1, so the array has one row to spare,
  // which keeps the bounds valid for a model with no entities (0..0).
  for (const TGroupInfo* group : kTypeOrder)
    out.Line(QStringLiteral("type %1=array[0..%2,0..%3] of string;")
                 .arg(QLatin1String(group->typeName), QLatin1String(group->countName))
                 .arg(group->columns.size() - 1));
  out.Line(QStringView());
  // Needs the types above it. Variables follow the same list, so every declared type gets its
  // array.
  for (const TGroupInfo* group : kTypeOrder)
    out.Line(QStringLiteral("var %1:%2;").arg(QLatin1String(group->array), QLatin1String(group->typeName)));
  out.Line(QStringView());

  // 7: the rows, group by group. The code of triggers, views and procedures
  // reads as in the script: "%triggername%" stands for the trigger's name.
  const TKORTemplateFiller filler(&dictionary.DatabaseSettings());
  {
    // Each group has its writer in a block of its own, which starts rows and columns at 0. The
    // order of the blocks is free, as each fills a different array, but within a block the order
    // of the calls is that of the column table.
    TRowWriter row(out, kEntities);
    for (const TKOREntity* entity : entities) {
      const TKORConstraint& key = entity->PKConstraint();
      QList<TKORAttribute*> keyColumns;
      // Resolves the key's attribute IDs to objects once; the names and the IDs of the key are
      // then both joined from this list and stay in step.
      key.GetAttributeIDs().GetAttributes(keyColumns);
      row.BeginRow();
      row.Value(entity->ID());
      row.Value(entity->GetName());
      row.Value(entity->Description());
      row.Value(entity->ToDo());
      row.Value(entity->Abbreviation());
      row.Value(key.GetName());
      row.Value(entity->BeginTableScript());
      row.Value(entity->EndTableScript());
      row.Value(entity->TableOptions());
      row.Value(JoinNames(keyColumns, QLatin1String(", ")));
      row.Value(JoinIDs(keyColumns));
      row.Value(entity->Attributes().Count());
      row.EndRow();
    }
  }
  {
    TRowWriter row(out, kAttributes);
    for (const TKORAttribute* attribute : attributes) {
      // The owner may be null as far as this code goes: the two columns then hold '-1' and an
      // empty name.
      const TKORTable* entity = attribute->GetEntity();
      const TKORDataType& type = attribute->GetDataType();
      row.BeginRow();
      row.Value(attribute->ID());
      row.Value(attribute->GetName());
      row.Value(attribute->Description());
      row.Value(attribute->ToDo());
      row.Value(IDOf(entity));
      row.Value(NameOf(entity));
      row.Value(attribute->IsPrimaryKey());
      row.Value(attribute->IsForeignKey());
      row.Value(attribute->IsNotNull());
      row.Value(attribute->NotNullConstraint().GetName());
      row.Skip();  // unique
      row.Skip();  // unique constraint name
      // The value may come from a null constraint, which CheckScriptValue turns into empty text.
      row.Value(CheckScriptValue(attribute->CheckConstraintIfAny()));
      row.Value(attribute->CheckConstraint().GetName());
      row.Value(DefaultScriptValue(attribute->GetDefaultValue(), type, target));
      row.Value(attribute->DefaultConstraint().GetName());
      // The type is given in three forms side by side: its list name, the text used in scripts and
      // the expanded physical name. Mixing up their order would not fail to compile, as all three
      // are texts.
      row.Value(type.ListName());
      row.Value(attribute->GetDataTypeText());
      row.Value(type.ExpandedPhysName());
      row.Value(attribute->GetDomainID());
      row.Value(attribute->GetDomainName());
      WriteTypeValues(row, type);
      row.EndRow();
    }
  }
  {
    TRowWriter row(out, kTriggers);
    for (TKORTrigger* trigger : triggers) {
      const TKOREntity* entity = trigger->Entity();
      row.BeginRow();
      row.Value(trigger->ID());
      row.Value(trigger->GetName());
      row.Value(trigger->Description());
      row.Value(trigger->ToDo());
      row.Skip();  // when
      row.Skip();  // type
      row.Value(filler.TriggerCode(*trigger));
      row.Value(IDOf(entity));
      row.Value(NameOf(entity));
      row.EndRow();
    }
  }
  {
    TRowWriter row(out, kIndexes);
    for (const TKORIndex* index : indexes) {
      // The entity is looked up once and serves both the ID and the name column through the
      // helpers that accept null.
      const TKOREntity* entity = index->Entity();
      row.BeginRow();
      row.Value(index->ID());
      row.Value(index->GetName());
      row.Value(index->Description());
      row.Value(index->ToDo());
      row.Value(IDOf(entity));
      row.Value(NameOf(entity));
      row.Value(index->IndexType());
      row.Value(index->SortOption());
      row.Value(index->CaseOption());
      row.Value(index->Compression());
      row.Value(index->AttributeIDs().GetNamesText());
      row.Value(index->AttributeIDs().GetIDsText());
      row.Value(index->IndexOptions());
      row.EndRow();
    }
  }
  {
    TRowWriter row(out, kConstraints);
    for (const TKORConstraint* constraint : constraints) {
      const TKORTable* entity = constraint->GetOwnerTable();
      // Only a foreign key whose owner is a relationship has a parent side. In every other case
      // the pointer is null, which gives -1 as the relationship ID and leaves the parent columns
      // empty.
      const auto* relationship = constraint->Type() == ConstraintType::ForeignKey
                                     ? dynamic_cast<const TKORRelationship*>(constraint->Owner())
                                     : nullptr;
      row.BeginRow();
      row.Value(constraint->ID());
      row.Value(constraint->GetName());
      row.Value(IDOf(entity));
      row.Value(NameOf(entity));
      row.Value(constraint->Value());
      row.Value(relationship ? relationship->ID() : -1);
      // Level and type are written as names, whereas the enums of a relationship are written as
      // numbers; scripts have to test them accordingly.
      row.Value(ConstraintLevelName(static_cast<int>(constraint->Level())));
      row.Value(ConstraintTypeName(static_cast<int>(constraint->Type())));
      row.Value(constraint->GetAttributeIDs().GetNamesText());
      row.Value(constraint->GetAttributeIDs().GetIDsText());
      if (relationship) {
        QList<TKORAttribute*> parentKeys;
        relationship->GetParentKeyAttributes(parentKeys);
        const TKOREntity* parent = relationship->GetParentEntity();
        // Joined with a bare comma, while the primary key names of an entity use a comma and a
        // space. A script that splits both lists has to allow for this.
        row.Value(JoinNames(parentKeys, QLatin1String(",")));
        row.Value(JoinIDs(parentKeys));
        row.Value(IDOf(parent));
        row.Value(NameOf(parent));
      } else {
        // This branch has to advance by four columns like the one above, so that EndRow meets
        // arConSelCol. A skipped cell and a written empty text read the same in the script.
        row.Skip();
        row.Value(QString());
        row.Value(QString());
        row.Value(QString());
      }
      row.EndRow();
    }
  }
  {
    TRowWriter row(out, kRelationships);
    for (const TKORRelationship* relationship : relationships) {
      const TKOREntity* parent = relationship->GetParentEntity();
      const TKOREntity* child = relationship->GetChildEntity();
      row.BeginRow();
      row.Value(relationship->ID());
      row.Value(relationship->GetName());
      row.Value(relationship->Description());
      row.Value(relationship->ToDo());
      row.Value(IDOf(parent));
      row.Value(IDOf(child));
      row.Value(NameOf(parent));
      row.Value(NameOf(child));
      // Cast to int because the cell writer takes booleans, integers and text. Scripts thus see
      // the numeric values of the enums, and renumbering one changes what existing reports read.
      row.Value(static_cast<int>(relationship->Cardinality()));
      row.Value(static_cast<int>(relationship->RelationshipType()));
      row.Value(relationship->MandatoryParent());
      row.Value(relationship->ParentPhrase());
      row.Value(relationship->ChildPhrase());
      row.Value(relationship->FKConstraint().GetName());
      row.Value(static_cast<int>(relationship->UpdateRule()));
      row.Value(static_cast<int>(relationship->DeleteRule()));
      row.EndRow();
    }
  }
  {
    TRowWriter row(out, kForeignKeys);
    for (const TKORRelationship* relationship : relationships) {
      const TKOREntity* parent = relationship->GetParentEntity();
      const TKOREntity* child = relationship->GetChildEntity();
      // Fetched once per relationship, since all its pairs repeat the same constraint name.
      const QString constraintName = relationship->FKConstraint().GetName();
      for (const auto& [parentID, childID] : relationship->GetKeyPairIDs()) {
        // When an ID leads to no attribute, the name cell is empty but the row is still written
        // with both IDs, so the number of rows does not depend on the lookups.
        const TKORAttribute* parentKey = relationship->FindParentAttribute(parentID);
        const TKORAttribute* foreignKey = relationship->FindChildAttribute(childID);
        row.BeginRow();
        row.Value(relationship->ID());
        row.Value(IDOf(parent));
        row.Value(IDOf(child));
        row.Value(parentID);
        row.Value(childID);
        row.Value(NameOf(parent));
        row.Value(NameOf(child));
        row.Value(NameOf(parentKey));
        row.Value(NameOf(foreignKey));
        row.Value(constraintName);
        row.EndRow();
      }
    }
  }
  {
    TRowWriter row(out, kDomains);
    for (const TKORDomain* domain : domains) {
      const TKORDataType& type = domain->DataType();
      row.BeginRow();
      row.Value(domain->ID());
      row.Value(domain->GetName());
      row.Value(domain->Description());
      row.Value(domain->ToDo());
      // A domain hands out its constraint by reference, so the null case of CheckScriptValue does
      // not arise here as it can for attributes.
      row.Value(CheckScriptValue(&domain->CheckConstraint()));
      row.Value(DefaultScriptValue(domain->DefaultConstraint().Value(), type, target));
      row.Value(type.ListName());
      row.Value(type.GetTypeText());
      row.Value(type.ExpandedPhysName());
      WriteTypeValues(row, type);
      row.EndRow();
    }
  }
  {
    TRowWriter row(out, kSequences);
    for (const TKORSequence* sequence : sequences) {
      row.BeginRow();
      row.Value(sequence->ID());
      row.Value(sequence->GetName());
      row.Value(sequence->Description());
      row.Value(sequence->ToDo());
      row.Value(sequence->Increment());
      row.Value(sequence->Seed());
      // Max stands before Min, as in kSequences; swapped calls would compile and exchange the two
      // columns.
      row.Value(sequence->Max());
      row.Value(sequence->Min());
      row.Value(sequence->Cache());
      row.Value(sequence->Cycle());
      row.Value(sequence->Order());
      row.EndRow();
    }
  }
  // Procedures and views differ only in the filler method that expands their code, which the flag
  // selects. The lambda is generic because the two lists hold different pointer types, both usable
  // as TKORCodeObject.
  const auto writeCode = [&out, &filler](const TGroupInfo& info, const auto& objects, bool view) {
    TRowWriter row(out, info);
    for (const TKORCodeObject* object : objects) {
      row.BeginRow();
      row.Value(object->ID());
      row.Value(object->GetName());
      row.Value(object->Description());
      row.Value(object->ToDo());
      row.Value(view ? filler.ViewCode(*object) : filler.ProcedureCode(*object));
      row.EndRow();
    }
  };
  writeCode(kProcedures, procedures, false);
  writeCode(kViews, views, true);
  // Comes after the last group: only now does the new model file replace the previous one, so a
  // failure in any block above leaves the old file whole.
  out.Commit();
}
