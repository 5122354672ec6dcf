/*
 * Turns a data dictionary into statements that create or drop a database, either collected as one
 * script text or executed one by one on a live connection. BuildDatabase and GenerateDropScript
 * set the run's state (dictionaries, script-only flag, cleared marks) and walk the objects so that
 * what others depend on is made early and dropped late. AddObject and DropObject pick a statement
 * method by kind; it fills a template from the database settings and passes the text to
 * ExecuteStatement or ExecuteCodeStatement, where script and live runs part. Generated marks on
 * the objects, 2 for added and 1 for dropped, stop a repeat within a run. m_statementFailed tells
 * a refused statement from a blank one.
 */
#include "zRestructure.h"

#include "zAttribute.h"
#include "zConstraint.h"
#include "zDBConnection.h"
#include "zDataDictionary.h"
#include "zDataType.h"
#include "zDatabaseSettings.h"
#include "zDomain.h"
#include "zEntity.h"
#include "zExceptions.h"
#include "zIndex.h"
#include "zLargeMemory.h"
#include "zNameTemplate.h"
#include "zProcedure.h"
#include "zSequence.h"
#include "zSettingsList.h"
#include "zSqlText.h"
#include "zStrings.h"
#include "zTrigger.h"
#include "zView.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>
#include <functional>

namespace {

// AppendScript ends each element with this break and Script splits on it, so both must use the
// same one. WriteScriptText turns it into a bare LF on the way to a file.
const QString kCrLf = QStringLiteral("\r\n");
constexpr char kGeneratorText[] = "Quintor for Databases v4.1.3";
// The three widths belong together: a rule line has 1 + 70 + 1 = 72 characters between the comment
// marks, and a header line has 1 + 23 + 48 = 72. Changing one alone puts the closing marks out of
// line.
constexpr qsizetype kRuleWidth = 70;
constexpr qsizetype kHeaderLabelWidth = 23;
constexpr qsizetype kHeaderValueWidth = 48;

// The context string is part of the key under which translations are looked up; with another
// context Qt finds no match and returns the source text.
QString Tr(const char* text) { return QCoreApplication::translate("DBRestructure", text); }

QString Quoted(const QString& text) { return u'"' % text % u'"'; }

QString Stamp(const QDateTime& time) { return time.toString(QStringLiteral("yyyy-MM-dd hh:mm")); }

// Blank when it holds nothing but blanks and control characters.
bool IsBlankStatement(const QString& text) {
  // Empty text counts as blank too, since all_of is true for an empty range. Characters above
  // U+0020, such as a no-break space, make the text a statement.
  return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() <= u' '; });
}

// Gives None for a null pointer and for a named object that is not a database object, so callers
// can filter mixed lists without checking first.
TKORObjectType TypeOf(const TKORNamedObject* object) {
  const auto* databaseObject = dynamic_cast<const TKORDatabaseObject*>(object);
  return databaseObject ? databaseObject->ObjectType() : KORObjectType::None;
}

// Objects that carry a creation order of their own among their kind.
bool OrderedByPosNR(TKORObjectType objectType) {
  return objectType == KORObjectType::View || objectType == KORObjectType::Procedure ||
         objectType == KORObjectType::Sequence;
}

// Kinds without a creation order keep the order of the list. For the ordered kinds the sort is
// stable, so objects with equal positions also stay as they were listed.
QList<TKORNamedObject*> OfType(const QList<TKORNamedObject*>& list, TKORObjectType objectType) {
  QList<TKORNamedObject*> result;
  for (TKORNamedObject* object : list)
    if (TypeOf(object) == objectType) result.append(object);
  if (OrderedByPosNR(objectType))
    std::stable_sort(result.begin(), result.end(),
                     [](const TKORNamedObject* a, const TKORNamedObject* b) { return a->PosNR() < b->PosNR(); });
  return result;
}

// Each pointer is converted to its base class implicitly, so this compiles only for types derived
// from TKORNamedObject. The objects themselves are not copied.
template <class T>
QList<TKORNamedObject*> AsObjects(const QList<T*>& list) {
  QList<TKORNamedObject*> result;
  result.reserve(list.size());
  for (T* object : list) result.append(object);
  return result;
}

// The names a code or check text uses, folded, in the order they stand:
// words, and names in quotes, backticks or brackets; string literals are
// passed over.
QStringList NamesUsedIn(const QString& text) {
  QStringList names;
  const qsizetype size = text.size();
  for (qsizetype i = 0; i < size;) {
    const QChar c = text.at(i);
    if (c == u'\'') {
      // A doubled quote inside a literal is stepped over as a pair. In 'it''s' the quotes at 3 and
      // 4 are taken together, and the scan stops at the closing quote at 6. An unclosed literal
      // swallows the rest of the text.
      qsizetype end = i + 1;
      while (end < size && (text.at(end) != u'\'' || (end + 1 < size && text.at(end + 1) == u'\'')))
        end += text.at(end) == u'\'' ? 2 : 1;
      i = end + 1;
    } else if (c == u'"' || c == u'`' || c == u'[') {
      const QChar close = c == u'[' ? QChar(u']') : c;
      qsizetype end = text.indexOf(close, i + 1);
      // A name whose closing mark is missing runs to the end of the text; i then lands past the
      // size and the loop ends.
      if (end < 0) end = size;
      names.append(FoldName(text.mid(i + 1, end - i - 1)));
      i = end + 1;
    } else if (c.isLetterOrNumber() || c == u'_' || c == u'$') {
      qsizetype end = i + 1;
      while (end < size && (text.at(end).isLetterOrNumber() || text.at(end) == u'_' || text.at(end) == u'$')) ++end;
      // Keywords and numbers are taken as well: price > 0 AND t.qty yields price, 0, AND, t and
      // qty, each folded. Callers look the names up in a table of known objects, so words that
      // match nothing have no effect.
      names.append(FoldName(text.mid(i, end - i)));
      i = end;
    } else {
      ++i;
    }
  }
  return names;
}

// The code objects in an order in which each comes after those its code
// names (a procedure after the procedures it calls), otherwise in the order
// given; a cycle is broken where it closes.
QList<TKORNamedObject*> DependencyOrder(const QList<TKORNamedObject*>& objects) {
  // Names are folded here just as NamesUsedIn folds them, or the lookups would miss. When two
  // objects fold to the same name, the later one replaces the earlier in the map, though both
  // still reach the result.
  QHash<QString, TKORNamedObject*> byName;
  for (TKORNamedObject* object : objects) byName.insert(FoldName(object->GetName()), object);
  enum class TState : quint8 { Visiting, Done };
  QHash<const TKORNamedObject*, TState> states;
  QList<TKORNamedObject*> result;
  result.reserve(objects.size());
  // The lambda calls itself through its own captured variable, which needs a declared type; auto
  // would not allow that. Recursion goes as deep as the longest chain of calls between the
  // objects.
  std::function<void(TKORNamedObject*)> visit = [&](TKORNamedObject* object) {
    if (states.contains(object)) return;
    // The state is recorded before the names are followed, which is what ends a cycle. With A
    // calling B and B calling A, visiting A enters B, B finds A already present and is appended,
    // then A follows: the result is B, A.
    states.insert(object, TState::Visiting);
    if (const auto* code = dynamic_cast<const TKORCodeObject*>(object))
      for (const QString& name : NamesUsedIn(code->Code()))
        if (TKORNamedObject* used = byName.value(name); used && used != object) visit(used);
    states.insert(object, TState::Done);
    result.append(object);
  };
  for (TKORNamedObject* object : objects) visit(object);
  return result;
}

// OfType and AddObjects take a QList, so the dictionary's own sequence is copied once into a list
// of pointers, in dictionary order.
QList<TKORNamedObject*> TopLevelObjects(const TKORDataDictionary& dictionary) {
  QList<TKORNamedObject*> result;
  result.reserve(dictionary.Count());
  for (TKORNamedObject* object : dictionary) result.append(object);
  return result;
}

}  // namespace

// The filler receives the settings once, at construction, and they are null without a connection.
// m_connection has to be set before the body runs, because GetSettings reads it.
TDBRestructure::TDBRestructure(TDBConnection* connection) : m_connection(connection) {
  m_templateFiller.SetDatabaseSettings(GetSettings());
}

TDBRestructure::~TDBRestructure() = default;

// The deletion stands where the class is complete, so the full destructor runs.
void TDBRestructureDeleter::operator()(TDBRestructure* restructure) const { delete restructure; }

QStringList TDBRestructure::Script() const {
  // An empty script splits into one empty piece, which is then removed, so the result is an empty
  // list. A statement that holds CRLF breaks of its own comes back as several lines.
  QStringList lines = m_script.split(kCrLf);
  // Every element ends with a line break, so the last piece is empty.
  if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
  return lines;
}

// QSaveFile writes to a temporary file and puts it in place of the target only on commit, so a
// failed write leaves an existing script as it was. Any of the three steps failing raises the same
// error, with the device's reason.
void TDBRestructure::SaveScriptToFile(const QString& fileName) const {
  QSaveFile file(fileName);
  if (!file.open(QIODevice::WriteOnly) || !WriteScriptText(file, m_script) || !file.commit())
    throw EKORFileError(Tr("Could not write the script file \"%1\".").arg(fileName), file.errorString());
}

// Encodes the text to UTF-8 piece by piece, so a large script is not held a second time in full;
// the two buffers are reused between pieces. Empty text writes nothing and succeeds.
bool TDBRestructure::WriteScriptText(QIODevice& device, QStringView text, qsizetype chunkSize) {
  // With a size of zero a piece would hold nothing and the loop could not advance.
  chunkSize = std::max<qsizetype>(chunkSize, 2);
  QString piece;
  QByteArray bytes;
  for (qsizetype from = 0; from < text.size();) {
    // With a chunk size of 4, the text abc CR LF d would first end after the CR; the end moves to
    // 5, so the CR LF stays whole and becomes one LF. Cut apart, the CR would look like a lone one
    // and be kept, and half a surrogate pair could not be encoded.
    qsizetype to = std::min(text.size(), from + chunkSize);
    // A piece ends neither between CR and LF nor inside a surrogate pair.
    if (to < text.size() && ((text[to - 1] == u'\r' && text[to] == u'\n') ||
                              (text[to - 1].isHighSurrogate() && text[to].isLowSurrogate())))
      ++to;
    const QStringView part = text.mid(from, to - from);
    piece.clear();
    qsizetype i = 0;
    for (qsizetype cr = part.indexOf(u'\r'); cr >= 0; cr = part.indexOf(u'\r', cr + 1)) {
      // A CR with no LF after it is not a line break here: i stays where it was, so the CR is
      // copied along with the text around it.
      if (cr + 1 == part.size() || part[cr + 1] != u'\n') continue;
      piece += part.mid(i, cr - i);
      i = cr + 1;
    }
    piece += part.mid(i);
    bytes = piece.toUtf8();
    // A short write counts as failure just as an error return of -1 does, since the rest of the
    // piece would be lost.
    if (device.write(bytes) != bytes.size()) return false;
    from = to;
  }
  return true;
}

// A clock that has been set replaces the system time, both in the script header and in the log's
// date line.
QDateTime TDBRestructure::Now() const { return m_clock ? m_clock() : QDateTime::currentDateTime(); }

// The result is null when there is no connection; code that only reads settings goes through
// Settings, which covers that case.
TKORDatabaseSettings* TDBRestructure::GetSettings() const {
  return m_connection ? &m_connection->DatabaseSettings() : nullptr;
}

const TKORDatabaseSettings& TDBRestructure::Settings() const {
  // Static because the function returns a reference that callers keep for a while, as
  // WriteScriptHeader does with the comment marks. Without a connection they read
  // default-constructed settings.
  static const TKORDatabaseSettings none;
  const TKORDatabaseSettings* settings = GetSettings();
  return settings ? *settings : none;
}

// ---- Script text ------------------------------------------------------------------------

void TDBRestructure::AppendScript(const QString& text) {
  // Grown by doubling as QString grows, but a script of megabytes goes into
  // memory backed by huge pages.
  const qsizetype needed = m_script.size() + text.size() + kCrLf.size();
  // The needed size includes the closing line break, so neither append below has to grow the text
  // again. With 900 characters held, 200 to add and a capacity of 1000, needed is 1102 and 2204
  // are reserved.
  if (needed > m_script.capacity()) ReserveLargeText(m_script, needed * 2);
  m_script += text;
  m_script += kCrLf;
}

// The heading goes to the log as well, so the log of a live run shows the same sections as a
// script.
void TDBRestructure::WriteHeading(const QString& text) {
  AppendScript(CommentBlock(text, Settings().BLOCKCOMMENTBEGIN, Settings().BLOCKCOMMENTEND));
  Log(MessageKind::Info, nullptr, text);
}

void TDBRestructure::WriteSubHeading(const QString& text) {
  AppendScript(CommentLine(text, Settings().BLOCKCOMMENTBEGIN, Settings().BLOCKCOMMENTEND));
  Log(MessageKind::Info, nullptr, text);
}

void TDBRestructure::WriteScriptHeader(const QString& scriptType) {
  const QString& begin = Settings().BLOCKCOMMENTBEGIN;
  const QString& end = Settings().BLOCKCOMMENTEND;
  const QString rule = begin % u' ' % QString(kRuleWidth, u'-') % u' ' % end;
  // The name comes from the settings of the new dictionary, not from the connection, so
  // m_newDictionary must be set before the header is written; without it the field stays blank.
  const QString target = m_newDictionary ? m_newDictionary->DatabaseSettings().dbmsname : QString();
  const std::pair<const char*, QString> lines[] = {
      {"Script generated with:", QString::fromLatin1(kGeneratorText)},
      {"Target DBMS:", target},
      {"Project file:", m_projectFile},
      {"Project name:", m_projectName},
      {"Author:", m_author},
      {"Script type:", scriptType},
      {"Created on:", Stamp(Now())},
  };
  AppendScript(rule);
  // Project name, file and author are free text placed inside a comment, which is why each value
  // passes through CommentText with both comment marks before it is padded.
  for (const auto& [label, value] : lines)
    AppendScript(begin % u' ' % PadRight(QString::fromLatin1(label), u' ', kHeaderLabelWidth) %
                 PadRight(CommentText(value, begin, end), u' ', kHeaderValueWidth) % end);
  AppendScript(rule);
  AppendScript(QString());
}

// Gives the object another name for as long as this guard lives. The stored name is read in the
// initializer list, before SetName replaces it. Only a reference is kept, so the object must
// outlive the guard.
TTemporaryName::TTemporaryName(TKORNamedObject& object, const QString& name)
    : m_object(object), m_name(object.StoredName()) {
  m_object.SetName(name);
}

// Running in the destructor, the name is put back on an early return or an exception too.
TTemporaryName::~TTemporaryName() { m_object.SetName(m_name); }

// ---- Statements ---------------------------------------------------------------------------

QString TDBRestructure::StripTerminator(const QString& statement, const QString& terminator) {
  // Settings may spell a line break as the literal text #13#10, which is taken out before
  // comparing. With the terminator ;#13#10 the mark is a plain semicolon, and DROP TABLE t;
  // becomes DROP TABLE t. One mark at most is removed, and letter case is ignored for terminators
  // that are words.
  QString mark = terminator;
  mark.remove(QStringLiteral("#13#10"), Qt::CaseInsensitive);
  mark = TrimBlanksAndLineBreaks(mark);
  QString result = TrimBlanksAndLineBreaks(statement);
  if (!mark.isEmpty() && result.size() >= mark.size() &&
      QStringView(result).right(mark.size()).compare(mark, Qt::CaseInsensitive) == 0)
    result.chop(mark.size());
  return result;
}

// True means the text was written to the script or carried out by the server. False means either
// that it was blank, so nothing was done, or that the server refused it; only the second sets
// m_statementFailed.
bool TDBRestructure::ExecuteStatement(const QString& statement) {
  QString text = statement;
  if (m_stripStatementTerminator) text = StripTerminator(text, Settings().TERMINATOR);
  if (IsBlankStatement(text)) return false;
  if (m_scriptOnly) {
    // An empty element goes before each statement, so statements stand apart in the script.
    AppendScript(QString());
    AppendScript(text);
    return true;
  }
  try {
    if (!m_connection) throw EDatabaseError(Tr("This target has no live connection; generate a script instead."));
    m_connection->ExecSQL(text);
  } catch (const EKORError& error) {
    // AddObject and DropObject clear this flag before each object and read it afterwards, to tell
    // a refusal from a template that gave no statement.
    m_statementFailed = true;
    // A server that stopped answering answers no later statement: the run
    // ends, and whether this one was done is not known.
    if (const QString lost = m_connection ? m_connection->LostMessage() : QString(); !lost.isEmpty())
      throw TDBConnectionLost{lost, text};
    // The statement goes on the log with the error, and the run goes on; the
    // caller learns of it, so that no object is reported as made.
    m_refusedStatements.append({text, error.Message()});
    Log(MessageKind::Error, nullptr, error.Message() % kCrLf % text);
    return false;
  }
  // Only live statements are recorded here; a script run has returned by now, as its statements
  // are in m_script.
  m_executedStatements.append(text);
  Log(MessageKind::Info, nullptr, Tr("SQL executed: ") % kCrLf % text);
  return true;
}

// The pattern of the plain statement methods: the filler for the kind of object combines it with a
// template from the settings, and ExecuteStatement takes the text. If the filled text is blank the
// result is false, and AddObject reports nothing as added.
bool TDBRestructure::CreateTable(TKOREntity& entity) {
  return ExecuteStatement(m_templateFiller.FillTable(entity, Settings().SQLCreateTable));
}

bool TDBRestructure::AddColumn(TKORAttribute& attribute) {
  return ExecuteStatement(m_templateFiller.FillColumn(attribute, Settings().SQLAddColumn));
}

bool TDBRestructure::CreateIndex(TKORIndex& index) {
  return ExecuteStatement(m_templateFiller.FillIndex(index, Settings().SQLCreateIndex));
}

bool TDBRestructure::CreateDomain(TKORDomain& domain) {
  return ExecuteStatement(m_templateFiller.FillDomain(domain, Settings().SQLCreateDomain));
}

// Code of triggers and procedures can hold the statement terminator inside its body, which would
// make a script client end the statement too soon. Such code is wrapped in lines that switch the
// terminator and switch it back. A live run, or settings without those lines, takes the plain
// route.
bool TDBRestructure::ExecuteCodeStatement(const QString& statement) {
  const TKORDatabaseSettings& settings = Settings();
  if (!m_scriptOnly || settings.BLOCKTERMINATORBEGIN.isEmpty() || settings.TERMINATOR.isEmpty())
    return ExecuteStatement(statement);
  // The closing terminator is removed first, so that only one inside the body counts below. With a
  // semicolon, SELECT 1; is left as SELECT 1 and needs no wrapping, while BEGIN a; b; END; still
  // holds two and does.
  const QString body = StripTerminator(statement, settings.TERMINATOR);
  if (IsBlankStatement(body)) return false;
  QString terminator = settings.TERMINATOR;
  terminator.remove(QStringLiteral("#13#10"), Qt::CaseInsensitive);
  if (!body.contains(TrimBlanksAndLineBreaks(terminator))) return ExecuteStatement(statement);
  AppendScript(QString());
  AppendScript(settings.BLOCKTERMINATORBEGIN);
  // The body has lost its ordinary terminator and gets the block terminator instead, the one in
  // force between the begin and end lines.
  AppendScript(body % settings.BLOCKTERMINATOR);
  AppendScript(settings.BLOCKTERMINATOREND);
  return true;
}

bool TDBRestructure::CreateTrigger(TKORTrigger& trigger) {
  return ExecuteCodeStatement(m_templateFiller.FillTrigger(trigger, Settings().SQLCreateTrigger));
}

bool TDBRestructure::CreateView(TKORView& view) {
  return ExecuteStatement(m_templateFiller.FillView(view, Settings().SQLCreateView));
}

bool TDBRestructure::CreateSequence(TKORSequence& sequence) {
  const QString statement = m_templateFiller.FillSequence(sequence, Settings().SQLCreateSequence);
  if (m_scriptOnly) return ExecuteStatement(statement);
  // A target that sets a generator's start apart from creating it writes both
  // statements into the one template, each closed by the terminator at the end
  // of its line; the server takes one statement at a time.
  QString terminator = Settings().TERMINATOR;
  terminator.remove(QStringLiteral("#13#10"), Qt::CaseInsensitive);
  terminator = TrimBlanksAndLineBreaks(terminator);
  if (terminator.isEmpty()) return ExecuteStatement(statement);
  // Only a terminator directly followed by a line break separates statements, so one in the middle
  // of a line does not split. CREATE SEQUENCE s; CRLF SET GENERATOR s TO 5; gives two parts, the
  // second running to the end of the text since no further match is found.
  const QString lineEnd = terminator % kCrLf;
  bool done = false;
  qsizetype from = 0;
  while (from < statement.size()) {
    const qsizetype at = statement.indexOf(lineEnd, from);
    const qsizetype end = at < 0 ? statement.size() : at + terminator.size();
    const QString part = statement.mid(from, end - from);
    // The next part starts after the line break, while the part just taken keeps its terminator;
    // ExecuteStatement strips that if the target asks for it.
    from = at < 0 ? statement.size() : at + lineEnd.size();
    if (IsBlankStatement(part)) continue;
    // A refused part ends the sequence, because the statements after it build on it. The result is
    // then false even when an earlier part was carried out, and m_statementFailed is set.
    if (!ExecuteStatement(part)) return false;
    done = true;
  }
  return done;
}

bool TDBRestructure::CreateProcedure(TKORProcedure& procedure) {
  return ExecuteCodeStatement(m_templateFiller.FillProcedure(procedure, Settings().SQLCreateProcedure));
}

bool TDBRestructure::AddPKConstraint(TKORConstraint& constraint) {
  return ExecuteStatement(m_templateFiller.FillConstraintAndMark(constraint, Settings().SQLAddPKConstraint));
}

bool TDBRestructure::AddFKConstraint(TKORConstraint& constraint) {
  return ExecuteStatement(m_templateFiller.FillConstraintAndMark(constraint, Settings().SQLAddFKConstraint));
}

bool TDBRestructure::AddNotNullConstraint(TKORConstraint& constraint) {
  return ExecuteStatement(m_templateFiller.FillConstraintAndMark(constraint, Settings().SQLAddNotNullConstraint));
}

bool TDBRestructure::AddUniqueConstraint(TKORConstraint& constraint) {
  return ExecuteStatement(m_templateFiller.FillConstraintAndMark(constraint, Settings().SQLAddUniqueConstraint));
}

bool TDBRestructure::AddCheckConstraint(TKORConstraint& constraint) {
  return ExecuteStatement(m_templateFiller.FillConstraintAndMark(constraint, Settings().SQLAddCheckConstraint));
}

bool TDBRestructure::AddDefaultConstraint(TKORConstraint& constraint) {
  return ExecuteStatement(m_templateFiller.FillConstraintAndMark(constraint, Settings().SQLAddDefaultConstraint));
}

bool TDBRestructure::DropTable(TKOREntity& entity) {
  return ExecuteStatement(m_templateFiller.FillTable(entity, Settings().SQLDropTable));
}

// All six constraint drops come through here. DROP CONSTRAINT %constraintname% is skipped for an
// unnamed constraint, while a template with the name right before a closing brace goes on to the
// filler. A skip sets no failure flag, so DropObject neither logs nor marks the constraint.
bool TDBRestructure::DropConstraint(TKORConstraint& constraint, const QString& statementTemplate) {
  // An unnamed constraint cannot be named in a drop statement, unless the
  // name stands only in an optional section, which the filler then drops.
  if (constraint.GetName().isEmpty() && statementTemplate.contains(u"%constraintname%", Qt::CaseInsensitive) &&
      !statementTemplate.contains(u"%constraintname%}", Qt::CaseInsensitive))
    return false;
  return ExecuteStatement(m_templateFiller.FillConstraint(constraint, statementTemplate));
}

bool TDBRestructure::DropPKConstraint(TKORConstraint& constraint) {
  return DropConstraint(constraint, Settings().SQLDropPKConstraint);
}

bool TDBRestructure::DropFKConstraint(TKORConstraint& constraint) {
  return DropConstraint(constraint, Settings().SQLDropFKConstraint);
}

bool TDBRestructure::DropNotNullConstraint(TKORConstraint& constraint) {
  return DropConstraint(constraint, Settings().SQLDropNotNullConstraint);
}

bool TDBRestructure::DropUniqueConstraint(TKORConstraint& constraint) {
  return DropConstraint(constraint, Settings().SQLDropUniqueConstraint);
}

bool TDBRestructure::DropCheckConstraint(TKORConstraint& constraint) {
  return DropConstraint(constraint, Settings().SQLDropCheckConstraint);
}

bool TDBRestructure::DropDefaultConstraint(TKORConstraint& constraint) {
  return DropConstraint(constraint, Settings().SQLDropDefaultConstraint);
}

bool TDBRestructure::DropIndex(TKORIndex& index) {
  return ExecuteStatement(m_templateFiller.FillIndex(index, Settings().SQLDropIndex));
}

bool TDBRestructure::DropColumn(TKORAttribute& attribute) {
  return ExecuteStatement(m_templateFiller.FillColumn(attribute, Settings().SQLDropColumn));
}

bool TDBRestructure::DropDomain(TKORDomain& domain) {
  return ExecuteStatement(m_templateFiller.FillDomain(domain, Settings().SQLDropDomain));
}

bool TDBRestructure::DropTrigger(TKORTrigger& trigger) {
  return ExecuteStatement(m_templateFiller.FillTrigger(trigger, Settings().SQLDropTrigger));
}

bool TDBRestructure::DropView(TKORView& view) {
  return ExecuteStatement(m_templateFiller.FillView(view, Settings().SQLDropView));
}

bool TDBRestructure::DropSequence(TKORSequence& sequence) {
  return ExecuteStatement(m_templateFiller.FillSequence(sequence, Settings().SQLDropSequence));
}

bool TDBRestructure::DropProcedure(TKORProcedure& procedure) {
  // Both patterns below are static, so they are compiled once and not for each procedure. They are
  // anchored at the start, so a later word PROCEDURE or FUNCTION in the text is not touched.
  QString statement = m_templateFiller.FillProcedure(procedure, Settings().SQLDropProcedure);
  // A stored function is a procedure of the model whose code creates a
  // function; the server drops it as one.
  static const QRegularExpression function(QStringLiteral("^\\s*CREATE\\s+(OR\\s+REPLACE\\s+)?FUNCTION\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression dropProcedure(QStringLiteral("^(\\s*DROP\\s+)PROCEDURE\\b"),
                                                QRegularExpression::CaseInsensitiveOption);
  // For code that begins with create or replace function f, a filled DROP PROCEDURE f becomes DROP
  // FUNCTION f; the captured group keeps the blanks and the word DROP as they were written.
  if (function.match(procedure.Code()).hasMatch())
    statement.replace(dropProcedure, QStringLiteral("\\1FUNCTION"));
  return ExecuteStatement(statement);
}

bool TDBRestructure::ModifyColumn(TKORAttribute& attribute) {
  return ExecuteStatement(m_templateFiller.FillColumn(attribute, Settings().SQLModifyColumn));
}

bool TDBRestructure::ModifyColumnDataType(TKORAttribute& attribute) {
  return ExecuteStatement(m_templateFiller.FillColumn(attribute, Settings().SQLModifyColumnDataType));
}

bool TDBRestructure::ModifyColumnPosition(TKORAttribute& attribute) {
  return ExecuteStatement(m_templateFiller.FillColumn(attribute, Settings().SQLModifyPosition));
}

bool TDBRestructure::ModifyTableComment(TKOREntity& entity) {
  // The filling is passed as a lambda so that it happens while FillCommentStatement has its switch
  // turned on; a statement filled before the call would miss it.
  return ExecuteStatement(
      FillCommentStatement([&] { return m_templateFiller.FillTable(entity, Settings().SQLModifyTableComment); }));
}

bool TDBRestructure::ModifyColumnComment(TKORAttribute& attribute) {
  return ExecuteStatement(FillCommentStatement(
      [&] { return m_templateFiller.FillColumn(attribute, Settings().SQLModifyColumnComment); }));
}

// A description removed in the new version is set to the empty literal, so
// the comment statement stays whole.
QString TDBRestructure::FillCommentStatement(const std::function<QString()>& fill) {
  // The filler is shared by every statement of the run, so the switch is turned off on both ways
  // out. Left on after an exception, it would change how later statements treat empty
  // descriptions.
  m_templateFiller.SetEmptyDescriptionAsLiteral(true);
  try {
    QString statement = fill();
    m_templateFiller.SetEmptyDescriptionAsLiteral(false);
    return statement;
  } catch (...) {
    m_templateFiller.SetEmptyDescriptionAsLiteral(false);
    throw;
  }
}

bool TDBRestructure::RenameTable(TKOREntity& entity) {
  return ExecuteStatement(m_templateFiller.FillTable(entity, Settings().SQLRenameTable));
}

bool TDBRestructure::RenameColumn(TKORAttribute& attribute) {
  return ExecuteStatement(m_templateFiller.FillColumn(attribute, Settings().SQLRenameColumn));
}

// ---- Objects ------------------------------------------------------------------------------

namespace {

QString KindName(TKORObjectType objectType) { return ObjectTypeDbmsTerm(objectType); }

// What a run's log calls an object: its kind and its full name. A constraint
// is named as the database knows it, on its table (a foreign key on its child
// table, not on the relationship that holds it); one without a name by its
// kind and the column or table it is on.
QString LoggedObject(const TKORDatabaseObject& object) {
  const auto* constraint = dynamic_cast<const TKORConstraint*>(&object);
  if (!constraint) return KindName(object.ObjectType()) % u' ' % Quoted(object.GetFullName());
  // A constraint may have no owner table; the table name is then empty, and a named constraint is
  // logged by its bare name.
  const TKORTable* table = constraint->GetOwnerTable();
  const QString tableName = table ? table->GetName() : QString();
  const QString name = constraint->GetName();
  if (!name.isEmpty())
    return KindName(object.ObjectType()) % u' ' % Quoted(tableName.isEmpty() ? name : tableName % u'.' % name);
  const QString kind = ConstraintTypeName(int(constraint->Type())).toLower() % u' ' % KindName(object.ObjectType());
  // An unnamed column constraint is logged by its column, such as "orders.total". The owner must
  // differ from the table and the level must be that of a column; otherwise the text names the
  // table.
  if (const auto* column = dynamic_cast<const TKORNamedObject*>(constraint->Owner());
      column && column != table && constraint->Level() == ConstraintLevel::ColumnConstraint)
    return kind % Tr(" of column ") % Quoted(tableName.isEmpty() ? column->GetName() : tableName % u'.' % column->GetName());
  return kind % Tr(" of table ") % Quoted(tableName);
}

}  // namespace

// Adds one object of whatever kind and records the outcome in its mark. Errors end up on the log
// and do not reach the caller, so a list goes on after a failed object; callers judge the run by
// ErrorCount.
void TDBRestructure::AddObject(TKORNamedObject* object) {
  auto* item = dynamic_cast<TKORDatabaseObject*>(object);
  // A null pointer and an object that is not a database object both give a null item and are
  // passed over. Mark 2 means the object was dealt with earlier in the run.
  if (!item || item->GeneratedMark() == 2) return;
  const TKORObjectType objectType = item->ObjectType();
  m_statementFailed = false;
  bool done = false;
  try {
    // The static casts rely on ObjectType matching the real class of the object. A new kind needs
    // a case here and in DropObject; otherwise it returns silently, with no mark and no log line.
    switch (objectType) {
      case KORObjectType::Entity: done = CreateTable(static_cast<TKOREntity&>(*item)); break;
      case KORObjectType::Domain: done = CreateDomain(static_cast<TKORDomain&>(*item)); break;
      case KORObjectType::Trigger: done = CreateTrigger(static_cast<TKORTrigger&>(*item)); break;
      case KORObjectType::Sequence: done = CreateSequence(static_cast<TKORSequence&>(*item)); break;
      case KORObjectType::Index: done = CreateIndex(static_cast<TKORIndex&>(*item)); break;
      case KORObjectType::Attribute: done = AddColumn(static_cast<TKORAttribute&>(*item)); break;
      case KORObjectType::Procedure: done = CreateProcedure(static_cast<TKORProcedure&>(*item)); break;
      case KORObjectType::View: done = CreateView(static_cast<TKORView&>(*item)); break;
      case KORObjectType::Constraint: {
        auto& constraint = static_cast<TKORConstraint&>(*item);
        switch (constraint.Type()) {
          case ConstraintType::Check: done = AddCheckConstraint(constraint); break;
          case ConstraintType::Unique: done = AddUniqueConstraint(constraint); break;
          case ConstraintType::PrimaryKey: done = AddPKConstraint(constraint); break;
          case ConstraintType::ForeignKey: done = AddFKConstraint(constraint); break;
          case ConstraintType::NotNull: done = AddNotNullConstraint(constraint); break;
          case ConstraintType::Default: done = AddDefaultConstraint(constraint); break;
          case ConstraintType::Unknown: break;
        }
        break;
      }
      default: return;
    }
  } catch (const EKORError& error) {
    // A refused statement has already been caught and logged by ExecuteStatement, so what arrives
    // here was raised elsewhere, for example while filling the template. The mark stays unset in
    // this case.
    Log(MessageKind::Error, object,
        Tr("Problem adding ") % LoggedObject(*item) % QStringLiteral(". ") %
            kCrLf % error.Message());
    return;
  }
  // When done and m_statementFailed are both false, no statement came about: the object stays
  // unmarked and unreported, and a later call may still add it.
  if (done) {
    item->SetGeneratedMark(2);
    Log(MessageKind::Info, object,
        UpperFirstChar(LoggedObject(*item)) % Tr(" added."));
  } else if (m_statementFailed) {
    // The server refused it (the Error is logged): no second attempt by
    // another route in this run.
    item->SetGeneratedMark(2);
  }
}

// The counterpart of AddObject, with mark 1 in place of 2. An object marked as added can still be
// dropped, since only mark 1 is passed over.
void TDBRestructure::DropObject(TKORNamedObject* object) {
  auto* item = dynamic_cast<TKORDatabaseObject*>(object);
  if (!item || item->GeneratedMark() == 1) return;
  const TKORObjectType objectType = item->ObjectType();
  m_statementFailed = false;
  bool done = false;
  try {
    switch (objectType) {
      case KORObjectType::Entity: done = DropTable(static_cast<TKOREntity&>(*item)); break;
      case KORObjectType::Domain: done = DropDomain(static_cast<TKORDomain&>(*item)); break;
      case KORObjectType::Trigger: done = DropTrigger(static_cast<TKORTrigger&>(*item)); break;
      case KORObjectType::Sequence: done = DropSequence(static_cast<TKORSequence&>(*item)); break;
      case KORObjectType::Index: done = DropIndex(static_cast<TKORIndex&>(*item)); break;
      case KORObjectType::Attribute: done = DropColumn(static_cast<TKORAttribute&>(*item)); break;
      case KORObjectType::Procedure: done = DropProcedure(static_cast<TKORProcedure&>(*item)); break;
      case KORObjectType::View: done = DropView(static_cast<TKORView&>(*item)); break;
      case KORObjectType::Constraint: {
        auto& constraint = static_cast<TKORConstraint&>(*item);
        switch (constraint.Type()) {
          case ConstraintType::Check: done = DropCheckConstraint(constraint); break;
          case ConstraintType::Unique: done = DropUniqueConstraint(constraint); break;
          case ConstraintType::PrimaryKey: done = DropPKConstraint(constraint); break;
          case ConstraintType::ForeignKey: done = DropFKConstraint(constraint); break;
          case ConstraintType::NotNull: done = DropNotNullConstraint(constraint); break;
          case ConstraintType::Default: done = DropDefaultConstraint(constraint); break;
          case ConstraintType::Unknown: break;
        }
        break;
      }
      default: return;
    }
  } catch (const EKORError& error) {
    Log(MessageKind::Error, object,
        Tr("Problem dropping ") % LoggedObject(*item) % u'.' % kCrLf %
            error.Message());
    return;
  }
  if (done) {
    Log(MessageKind::Info, object,
        UpperFirstChar(LoggedObject(*item)) % Tr(" dropped."));
    item->SetGeneratedMark(1);
  } else if (m_statementFailed) {
    // A refused drop is marked as well, so the object is not tried again when a later list holds
    // it too.
    item->SetGeneratedMark(1);
  }
}

void TDBRestructure::AddObjectList(const QList<TKORNamedObject*>& list) {
  // The size before the first object lets ForeseeScript measure the text of this list alone,
  // without what the script held earlier.
  const qsizetype start = m_script.size();
  for (qsizetype i = 0; i < list.size(); ++i) {
    AddObject(list[i]);
    ForeseeScript(start, i + 1, list.size());
  }
}

void TDBRestructure::DropObjectList(const QList<TKORNamedObject*>& list) {
  const qsizetype start = m_script.size();
  for (qsizetype i = 0; i < list.size(); ++i) {
    DropObject(list[i]);
    ForeseeScript(start, i + 1, list.size());
  }
}

void TDBRestructure::ForeseeScript(qsizetype start, qsizetype written, qsizetype count) {
  // A list of every foreign key of a large model runs the script to megabytes,
  // and growing it by doubling copies it again and again into memory the
  // process never touched. Once a share of the list is written the rest is
  // foreseen from it and reserved at once; capacity that is never written
  // costs no memory.
  constexpr qsizetype kSample = 256;
  // The exact match on 256 makes this happen once per list, and only for lists of at least 1024
  // objects, where the rest is at least three times the sample.
  if (!m_scriptOnly || written != kSample || count < 4 * kSample) return;
  // If the first 256 of 2048 objects took 51,200 characters, that is 200 each, and the other 1792
  // are expected to take 358,400. The quarter added below makes it 448,000, which covers longer
  // names and the rounding down of the division.
  const qsizetype rest = (m_script.size() - start) / kSample * (count - kSample);
  ReserveLargeText(m_script, m_script.size() + rest + rest / 4);
}

void TDBRestructure::AddObjects(const QList<TKORNamedObject*>& list, TKORObjectType objectType, bool asHeading,
                                const QString& text) {
  // The filter runs before the heading is written, so a kind with no objects leaves no empty
  // section in the script.
  const QList<TKORNamedObject*> objects = OfType(list, objectType);
  if (objects.isEmpty()) return;
  asHeading ? WriteHeading(text) : WriteSubHeading(text);
  AddObjectList(objects);
}

void TDBRestructure::DropObjects(const QList<TKORNamedObject*>& list, TKORObjectType objectType, bool asHeading,
                                 const QString& text) {
  const QList<TKORNamedObject*> objects = OfType(list, objectType);
  if (objects.isEmpty()) return;
  asHeading ? WriteHeading(text) : WriteSubHeading(text);
  DropObjectList(objects);
}

// Writes one table with its indexes, constraints and descriptions. Foreign keys are only collected
// into the given list; with a null list they are left out altogether. The result is true even when
// statements were refused, so failures show only in ErrorCount.
bool TDBRestructure::AddTable(TKOREntity& entity, QList<TKORConstraint*>* foreignKeys) {
  if (m_onBeforeTable) m_onBeforeTable(&entity);
  WriteHeading(Tr("Add table ") % Quoted(entity.GetName()));
  AddObject(&entity);
  // Indexes and constraints go through AddObject one by one, so a part that already carries mark 2
  // by now gets no second statement.
  for (TKORNamedObject* index : entity.Indexes()) AddObject(index);
  // Foreign keys wait until every table exists, and so do checks that read
  // another table.
  for (TKORConstraint* constraint : entity.GetConstraints()) {
    // The check is left without a mark, so that BuildDatabase can still add it from its own list
    // once all tables stand.
    if (m_deferredChecks.contains(constraint)) continue;
    if (constraint->Type() != ConstraintType::ForeignKey)
      AddObject(constraint);
    else if (foreignKeys)
      foreignKeys->append(constraint);
  }
  AddDescriptions(entity);
  if (m_onAfterTable) m_onAfterTable(&entity);
  return true;
}

bool TDBRestructure::DropTableWithParts(TKOREntity& entity) {
  WriteHeading(Tr("Drop table ") % Quoted(entity.GetName()));
  // The primary key and the constraints of columns go with the table: while
  // it stands, the servers refuse them (a key column cannot lose NOT NULL,
  // MySQL keeps the key of an auto-increment column), and nothing else can
  // depend on them once the foreign keys are gone.
  QList<TKORNamedObject*> constraints;
  for (TKORConstraint* constraint : entity.GetConstraints()) {
    // Setting mark 1 without a statement makes DropObject pass over these constraints if they turn
    // up again.
    if (constraint->Type() == ConstraintType::PrimaryKey || constraint->Level() == ConstraintLevel::ColumnConstraint)
      constraint->SetGeneratedMark(1);
    else
      constraints.append(constraint);
  }
  // Foreign keys that GenerateDropScript has dropped beforehand carry mark 1, so they pass through
  // here without a second statement.
  DropObjects(constraints, KORObjectType::Constraint, false, Tr("Drop constraints"));
  QList<TKORNamedObject*> indexes;
  for (TKORNamedObject* index : entity.Indexes()) indexes.append(index);
  DropObjects(indexes, KORObjectType::Index, false, Tr("Drop indexes"));
  WriteSubHeading(Tr("Drop table"));
  DropObject(&entity);
  return true;
}

void TDBRestructure::AddDescriptions(TKOREntity& entity) {
  AddDescription(entity);
  // The cast relies on the list of attributes holding nothing but TKORAttribute objects.
  for (TKORNamedObject* column : entity.Attributes()) AddDescription(*static_cast<TKORAttribute*>(column));
}

void TDBRestructure::AddDescription(TKORDatabaseObject& object) {
  const bool hasText = !object.Description().trimmed().isEmpty();
  // When a database is created from nothing, an empty description needs no statement. In a
  // comparison it may, since emptying a description is a change, so that case goes on to the test
  // below.
  if ((!m_oldDictionary && !hasText) || object.DescriptionMark() == 2) return;
  if (m_oldDictionary) {
    const auto* old = dynamic_cast<const TKORDatabaseObject*>(m_oldDictionary->FindCorresponding(&object));
    // An object with a counterpart is handled when the two texts differ: old text Orders against
    // an empty new one sends a statement. An object without a counterpart is handled only if it
    // has text.
    if (old ? old->Description() == object.Description() : !hasText) return;
  }
  m_statementFailed = false;
  bool done = false;
  try {
    switch (object.ObjectType()) {
      case KORObjectType::Attribute: done = ModifyColumnComment(static_cast<TKORAttribute&>(object)); break;
      case KORObjectType::Entity: done = ModifyTableComment(static_cast<TKOREntity&>(object)); break;
      default: return;
    }
  } catch (const EKORError& error) {
    Log(MessageKind::Error, &object,
        Tr("Problem adding/modifying description for object ") % Quoted(object.GetName()) % QStringLiteral(". ") %
            kCrLf % error.Message());
    return;
  }
  // There is no branch for a refused statement, because ExecuteStatement has put the error on the
  // log.
  if (done)
    Log(MessageKind::Info, &object,
        Tr("Added/modified description for object ") % Quoted(object.GetName()) % u'.');
}

// False covers both an error, which is logged here, and a CreateDatabase that itself returned
// false. BuildDatabase tells the two apart by the error count.
bool TDBRestructure::CreateDatabaseStep() {
  try {
    const bool created = CreateDatabase();
    // A script run creates nothing: the user runs the script later.
    if (created && !m_scriptOnly) Log(MessageKind::Info, nullptr, Tr("Database created."));
    return created;
  } catch (const EKORError& error) {
    Log(MessageKind::Error, nullptr, Tr("Problem creating database.") % kCrLf % error.Message());
    return false;
  }
}

// ---- Runs ---------------------------------------------------------------------------------

QString TDBRestructure::PrepareDatabaseScript(const QString& settingKey) const {
  // Without a dictionary the script is empty, which ExecuteStatement and IsBlankStatement both
  // treat as nothing to run.
  if (!m_newDictionary) return {};
  // The user's braces are text, not optional sections of a template.
  const QString script = m_newDictionary->DDSETTINGS().GetValue(settingKey);
  return RestoreTemplateText(
      ReplaceTemplateValue(ProtectBraces(script), QStringLiteral("%terminator%"), Settings().TERMINATOR));
}

// Creates everything in the dictionary, as a script or on the server. The order is domains,
// sequences, tables, foreign keys, late checks, views, procedures and triggers, so that each kind
// finds what it commonly refers to. A refused statement does not stop the run but makes the result
// false.
bool TDBRestructure::BuildDatabase(TKORDataDictionary* dictionary, bool scriptOnly) {
  if (!dictionary) return false;
  m_newDictionary = dictionary;
  // With no old dictionary AddDescription treats each description as new instead of comparing it.
  m_oldDictionary = nullptr;
  m_scriptOnly = scriptOnly;
  m_templateFiller.SetOldDictionary(nullptr);
  // Marks left by an earlier run would make AddObject pass over objects this run has to create.
  dictionary->ClearGeneratedMarks();
  // Every column asks for its type text, and the columns share a few dozen
  // types; the run changes no type definition. The name of a constraint or
  // index built from its template goes into its statement and its log line.
  const TKORTypeTextMemo typeTexts;
  // Neither memo is used by name below; each does its work by being in scope, so they must stay
  // local variables that last until the run returns.
  const TKORNameMemo names;

  Log(MessageKind::Info, nullptr, Tr("Generate a ") % Settings().dbmsname % Tr(" database."));
  Log(MessageKind::Info, nullptr, Tr("Date/time: ") % Stamp(Now()));
  if (!m_scriptOnly) {
    // Asked before the database is created, so a refused live run ends without a statement having
    // been sent.
    if (const QString refusal = LiveRunRefusal(); !refusal.isEmpty()) {
      Log(MessageKind::Error, nullptr, refusal);
      return false;
    }
  }
  if (m_scriptOnly) WriteScriptHeader(QString::fromLatin1(kCreationScriptType));
  // A creation step that returns false ends the run, but the run fails only if an error was
  // logged.
  if (!CreateDatabaseStep()) return ErrorCount() == 0;
  if (!m_scriptOnly) {
    // A refused connection ends the run with its reason on the log, which the
    // caller still saves.
    try {
      if (!m_connection) throw EDatabaseError(Tr("This target has no live connection; generate a script instead."));
      // The connection is opened after the creation step, since the database to connect to may not
      // have existed before it.
      m_connection->Connect();
    } catch (const EKORError& error) {
      Log(MessageKind::Error, nullptr, error.Message());
      return false;
    }
  }
  if (m_scriptOnly) {
    ExecuteStatement(PrepareDatabaseScript(QStringLiteral("BeginDatabaseScript")));
  } else {
    // The database scripts are the user's own text, statements for the
    // server's client to run: a live run leaves them out, and says so, since
    // the model's objects may need what they make.
    if (!IsBlankStatement(PrepareDatabaseScript(QStringLiteral("BeginDatabaseScript"))))
      Log(MessageKind::Warning, nullptr,
          Tr("The begin script of the database is not run on a live database; generate a script to run it."));
    if (!IsBlankStatement(PrepareDatabaseScript(QStringLiteral("EndDatabaseScript"))))
      Log(MessageKind::Warning, nullptr,
          Tr("The end script of the database is not run on a live database; generate a script to run it."));
  }

  const QList<TKORNamedObject*> topLevel = TopLevelObjects(*dictionary);
  AddObjects(topLevel, KORObjectType::Domain, true, Tr("Domains"));
  AddObjects(topLevel, KORObjectType::Sequence, true, Tr("Sequences"));
  // Written directly and not through AddObjects, because each table also gets a heading of its own
  // in AddTable.
  WriteHeading(Tr("Tables"));
  QList<TKOREntity*> entities;
  dictionary->GetEntities(entities);
  // The foreign keys of every table, in table order, as GetAllFKConstraints
  // lists them: the tables' statements change neither columns nor keys.
  QList<TKORConstraint*> foreignKeys;
  // The script of a large model runs to tens of megabytes, and growing it by
  // doubling copies it again and again into memory the process never touched.
  // Once a share of the tables is written the whole is foreseen from it and
  // reserved at once; capacity that is never written costs no memory.
  // A check that reads another table is compiled against it: it is added
  // once every table exists.
  QHash<QString, const TKOREntity*> entityByName;
  for (const TKOREntity* entity : std::as_const(entities)) entityByName.insert(FoldName(entity->GetName()), entity);
  QList<TKORNamedObject*> lateChecks;
  m_deferredChecks.clear();
  for (const TKOREntity* entity : std::as_const(entities)) {
    for (TKORNamedObject* object : entity->TableConstraints()) {
      auto* check = static_cast<TKORConstraint*>(object);
      if (check->Type() != ConstraintType::Check) continue;
      // For a check on orders reading total > (SELECT min_total FROM limits), the names include
      // limits, which is another table, so the check waits. The table's own name does not defer
      // it. A column that shares its name with another table does, which only moves the check to a
      // later place.
      const QStringList names = NamesUsedIn(check->Value());
      if (std::any_of(names.cbegin(), names.cend(), [&](const QString& name) {
            const TKOREntity* other = entityByName.value(name);
            return other && other != entity;
          })) {
        m_deferredChecks.insert(check);
        lateChecks.append(check);
      }
    }
  }
  // The filler gets a pointer to the set, so that it knows the deferred checks while it fills the
  // table statements. The set must be complete by now and stay in place until the pointer is
  // withdrawn.
  m_templateFiller.SetDeferredConstraints(&m_deferredChecks);
  const qsizetype tablesStart = m_script.size();
  // A sixteenth of the tables, but at least one, so the division below never has a zero divisor.
  const qsizetype sample = std::max<qsizetype>(1, entities.size() / 16);
  for (qsizetype i = 0; i < entities.size(); ++i) {
    AddTable(*entities[i], &foreignKeys);
    if (i + 1 == sample && m_scriptOnly) {
      // The foreign keys, written after the tables, add about a third.
      const qsizetype tables = (m_script.size() - tablesStart) / sample * entities.size();
      ReserveLargeText(m_script, tablesStart + tables + tables / 2);
    }
  }
  // All tables exist by now, so tables that refer to each other in a circle cause no trouble here.
  AddObjects(AsObjects(foreignKeys), KORObjectType::Constraint, true, Tr("Foreign key constraints"));
  // The pointer is withdrawn and the set emptied before the late checks are added, so the filler
  // no longer takes them for deferred. This is why lateChecks is kept as a separate list.
  m_templateFiller.SetDeferredConstraints(nullptr);
  m_deferredChecks.clear();
  AddObjects(lateChecks, KORObjectType::Constraint, true, Tr("Check constraints"));
  AddObjects(topLevel, KORObjectType::View, true, Tr("Views"));
  // OfType first sorts by creation order, and DependencyOrder then moves a procedure behind those
  // it calls only where that order does not already do so.
  const QList<TKORNamedObject*> procedures = DependencyOrder(OfType(topLevel, KORObjectType::Procedure));
  if (!procedures.isEmpty()) {
    WriteHeading(Tr("Procedures"));
    // AddObjects would run the list through OfType again and sort it back by position, undoing the
    // dependency order; hence the separate test for an empty list and the heading written by hand.
    AddObjectList(procedures);
  }
  QList<TKORTrigger*> triggers;
  // Triggers come last because they stand on tables and their code may call the procedures.
  dictionary->GetAllTriggers(triggers);
  AddObjects(AsObjects(triggers), KORObjectType::Trigger, true, Tr("Triggers"));

  // The end script runs only in a script, after all objects; a live run closes the connection
  // opened above instead.
  if (m_scriptOnly)
    ExecuteStatement(PrepareDatabaseScript(QStringLiteral("EndDatabaseScript")));
  else
    m_connection->Disconnect();
  return ErrorCount() == 0;
}

// Writes a script that drops everything in the dictionary, dependents before what they depend on.
// It has no live form, so no statement reaches a server.
bool TDBRestructure::GenerateDropScript(TKORDataDictionary* dictionary) {
  Clear();
  // Emptied before the null check, so that a call without a dictionary leaves no text of an
  // earlier run behind.
  m_script.clear();
  if (!dictionary) return false;
  m_newDictionary = dictionary;
  m_oldDictionary = nullptr;
  m_scriptOnly = true;
  m_templateFiller.SetOldDictionary(nullptr);
  dictionary->ClearGeneratedMarks();

  WriteScriptHeader(QString::fromLatin1(kDropScriptType));
  QList<TKORNamedObject*> objects;
  // This list, unlike the top-level one, is searched for triggers and constraints too; the calls
  // below pick their kind out of it.
  dictionary->GetAllObjects(objects);
  DropObjects(objects, KORObjectType::Trigger, true, Tr("Drop triggers"));
  DropObjects(objects, KORObjectType::Procedure, true, Tr("Drop procedures"));
  DropObjects(objects, KORObjectType::View, true, Tr("Drop views"));
  DropObjects(objects, KORObjectType::Sequence, true, Tr("Drop sequences"));
  QList<TKORNamedObject*> foreignKeys;
  // The foreign keys are picked by hand because filtering by object type alone would take every
  // constraint, and the others belong with their tables.
  for (TKORNamedObject* object : objects)
    if (auto* constraint = dynamic_cast<TKORConstraint*>(object);
        constraint && constraint->Type() == ConstraintType::ForeignKey)
      foreignKeys.append(constraint);
  // Foreign keys of all tables go before the first table, since a server refuses to drop a table
  // that another one still refers to.
  DropObjects(foreignKeys, KORObjectType::Constraint, true, Tr("Drop foreign key constraints"));
  for (TKORNamedObject* object : objects)
    if (auto* entity = dynamic_cast<TKOREntity*>(object)) DropTableWithParts(*entity);
  // Domains go last, when no table column uses them any longer.
  DropObjects(objects, KORObjectType::Domain, true, Tr("Drop domains"));
  return ErrorCount() == 0;
}
