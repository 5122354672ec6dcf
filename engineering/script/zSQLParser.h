#pragma once

#include "zNamedObject.h"
#include "zSqlText.h"
#include "zStrings.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <utility>
#include <vector>

class TKORAttribute;
class TKORDataType;
class TKORDataDictionary;
class TKORDatabaseSettings;
class TKORDomain;
class TKOREntity;
class TKORIndex;
class TKORSQLParser;
class TKORView;
class TSLDatatypes;
class TSQLTokenStream;
struct TKeyParts;

// Told about every message before its line is built: (the parser, kind, the
// object the message is about or none, the text unprefixed).
using TKORSQLParserLogEvent =
    std::function<void(TKORSQLParser* sender, MessageKind kind, TKORNamedObject* object, const QString& text)>;
using TKORSQLParserProgressEvent = std::function<void(TKORSQLParser* sender, const QString& text)>;

// One statement of a prepared script as tokens (TokenizeSQL), with whether it
// is a code object (trigger, procedure, function) read in the second pass.
// The tokens stand where the splitter holds them, for the call it is handed
// over in: one that keeps the statement copies them.
struct TKORSQLStatement {
  TSQLTokenRange tokens;
  bool code = false;
};

// Reads an SQL DDL script (a structure dump) into an empty data dictionary
// whose target is set: tables with their columns, types, defaults, keys,
// unique, check and foreign key clauses, relationships and indexes; domains
// and user types, views, sequences, descriptions, triggers, procedures and
// functions. It is a keyword-driven reader, not a grammar: every statement is
// offered to a series of readers that look for their own keywords. What it
// cannot read it passes over, logging an Error where a statement of a known
// kind is broken; it never throws on bad input and always ends, in time
// linear in the size of the script.
//
// Names are looked up without regard to case through the dictionary's hash
// indexes. A REFERENCES clause naming a table that the script defines later is
// kept and resolved once all tables are read.
class TKORSQLParser {
public:
  TKORSQLParser() = default;
  TKORSQLParser(const TKORSQLParser&) = delete;
  TKORSQLParser& operator=(const TKORSQLParser&) = delete;

  // Log lines; an Error line starts with "Error : ", a Warning line with
  // "Warning : ", a line about an object with its full name and " : ".
  QStringList& Lines() { return m_lines; }
  const QStringList& Lines() const { return m_lines; }
  // The string literals and quoted names Prepare took out of the script, in
  // the order found; the prepared text refers to entry n by a placeholder of
  // private-use characters, which no SQL text holds.
  const QStringList& StringTable() const {
    MakePreparedText();
    return m_stringTable;
  }
  TKORDataDictionary* Dictionary() const { return m_dictionary; }
  void SetDictionary(TKORDataDictionary* dictionary) {
    m_dictionary = dictionary;
    m_typeWords.clear();
  }
  const TKORSQLParserLogEvent& OnLog() const { return m_onLog; }
  void SetOnLog(TKORSQLParserLogEvent event) { m_onLog = std::move(event); }
  const TKORSQLParserProgressEvent& OnProgress() const { return m_onProgress; }
  void SetOnProgress(TKORSQLParserProgressEvent event) { m_onProgress = std::move(event); }
  // The script, one entry per line; Prepare rewrites it.
  QStringList& Script() {
    MakeScriptLines();
    return m_script;
  }
  const QStringList& Script() const {
    MakeScriptLines();
    return m_script;
  }

  // Loads the file into Script: UTF-8 (a byte-order mark is dropped), or
  // Windows-1252 when the bytes are no valid UTF-8; LF, CR LF and CR end
  // lines. Throws EKORFileError when the file cannot be read.
  void LoadScriptFromFile(const QString& fileName);

  // Records one message: OnLog, then the line.
  void Log(MessageKind kind, TKORNamedObject* object, const QString& text);
  void DoProgress(const QString& text);
  // The translated text with the object's name for %1; the name is only made
  // when someone listens, since a generated name costs.
  void DoProgress(const char* text, const TKORNamedObject& object);

  // Prepares Script: tabs become blanks; comments go and literals and quoted
  // names become placeholders in one scan from left to right, so that a
  // comment marker inside a literal and a quote inside a comment both stay
  // what they are; MySQL's executable comments "/*!...*/" keep their text;
  // for a target whose id contains "ORA" a line holding only "/" ends the
  // statement before it.
  void Prepare();
  // Reads the prepared script into Dictionary (Prepare first).
  void Parse();

  // ---- Statements -----------------------------------------------------------

  // The statements of the prepared text. A statement ends at the terminator
  // (the target's TERMINATOR, "GO" on a line of its own when that is longer
  // than two characters, or what SET TERM and DELIMITER set), or at the end of
  // the text. A trigger, procedure or function ends where its BEGIN/CASE ...
  // END nesting closes, so an inner END or a ";" inside its body does not cut
  // it. Statements with unbalanced parentheses are left out with an Error.
  // Each statement is handed over as soon as it is cut.
  void SplitStatements(const QString& text, const std::function<void(TKORSQLStatement&&)>& each);
  // True for CREATE [GLOBAL TEMPORARY] TABLE and RECREATE TABLE; false for
  // the temporary tables of a session (CREATE [LOCAL] TEMPORARY TABLE).
  static bool IsTableStatement(TSQLTokenRange statement);
  // True for CREATE GLOBAL TEMPORARY TABLE.
  static bool IsGlobalTemporary(TSQLTokenRange statement);

  // ---- Text functions -------------------------------------------------------

  // The placeholders of the text replaced by their literals, in one pass: a
  // placeholder of no entry is removed. Nothing inserted is searched again.
  QString ResolveStrings(const QString& text) const;
  // The text without one pair of enclosing double quotes, single quotes,
  // backquotes or brackets (the target's BRACKETBEGIN/BRACKETEND as well); a
  // doubled quote inside becomes single.
  QString UnquoteName(const QString& text) const;
  // A name as read from the script: resolved, the schema qualifier dropped
  // (outside quotes), then unquoted.
  QString ObjectName(const QString& token) const;
  // A name as read from the script, resolved and unquoted, schema kept.
  QString TokenName(const QString& token) const;
  // A literal argument resolved and unquoted; N'...' loses its N.
  QString LiteralText(const QString& token) const;

  // ---- Readers of tables and columns ----------------------------------------

  void ParseCreateTable(TSQLTokenRange statement);
  void ParseTableElement(TKOREntity* entity, TSQLTokenRange element);
  bool ParseColumn(TKOREntity* entity, TSQLTokenRange element);
  // The column's own ON UPDATE (MySQL's ON UPDATE CURRENT_TIMESTAMP), its
  // name at n; kept where the target writes it, else named.
  void ReadOnUpdate(const TKOREntity& entity, TKORAttribute& attribute, TSQLTokenRange element, int n);
  // Reads the type whose first word stands at position i; returns false when
  // i is -1.
  bool ParseDataType(int i, TKORAttribute* attribute, TSQLTokenRange tokens, TKORDomain* domain);
  // The default after the first DEFAULT at or after p: a literal, a word, a
  // number, or a balanced expression; NEXTVAL(seq) names the sequence instead.
  void ParseDefault(int p, TKORAttribute* attribute, TSQLTokenRange tokens, TKORDomain* domain);

  // ---- Readers of keys, constraints and indexes -----------------------------

  void ParsePrimaryKey(TKOREntity* entity, TKORAttribute* attribute, TSQLTokenRange tokens);
  void ParseUnique(TKOREntity* entity, TKORAttribute* attribute, TSQLTokenRange tokens);
  void ParseCheck(TKOREntity* entity, TKORAttribute* attribute, TSQLTokenRange tokens, TKORDomain* domain);
  void ParseForeignKey(TKOREntity* entity, TKORAttribute* attribute, TSQLTokenRange tokens);
  // `entity` for an element of a table body or an ALTER TABLE ... ADD INDEX;
  // none for CREATE [UNIQUE] INDEX ... ON.
  void ParseIndex(TKOREntity* entity, TSQLTokenRange tokens);
  // The words of a table-level PRIMARY KEY (its KEY at k, its column list
  // opened at `open`, -1 for a column's key) that make its index: SQL
  // Server's CLUSTERED or NONCLUSTERED before the columns and the options
  // after them; kept where the target's key templates take them, else named.
  void ReadKeyIndexWords(TKOREntity& entity, TSQLTokenRange tokens, int k, int open);
  // Adds the index of the parts read from its column list to the table; what
  // the target cannot write of its columns is named in a Warning.
  TKORIndex* AddIndex(TKOREntity& target, const QString& name, const QString& type, const QString& sort,
                      const TKeyParts& parts, const QString& options);
  // Whether the target's statement template holds the placeholder: what it
  // cannot write is named when it is read.
  bool TargetTemplateHas(QString TKORDatabaseSettings::*statement, QStringView placeholder) const;
  // Reads what ALTER TABLE adds: columns, keys, constraints, indexes and
  // DEFAULT ... FOR; any other alteration gets an Info line.
  void ParseAlterTable(TSQLTokenRange statement);
  void ParseDefaultFor(TKOREntity* entity, TSQLTokenRange tokens);

  // ---- Readers of other statements ------------------------------------------

  void ParseComment(TSQLTokenRange statement);
  void ParseCreateDomain(TSQLTokenRange statement);
  void ParseAddType(TSQLTokenRange statement);
  void ParseCreateView(TSQLTokenRange statement);
  void ParseCreateSequence(TSQLTokenRange statement);
  // SET GENERATOR g TO n: the start of a generator read before.
  void ParseSetGenerator(TSQLTokenRange statement);
  // Firebird's CREATE INDEX ... ON table COMPUTED [BY] (expression): an index
  // without columns whose options hold the expression, where the target
  // takes one (enableindexexpressions), else a Warning. False when the
  // statement indexes columns.
  bool ParseComputedIndex(TSQLTokenRange statement);
  // A statement that makes something the model has no object for (an
  // exception, a collation, an outside function) and that the model's
  // objects may use: appended as written to the model's begin script, with
  // an Info line; a Warning where the target has no begin script.
  void KeepInBeginScript(TSQLTokenRange statement);
  bool ParseTrigger(TSQLTokenRange code);
  void ParseProcedure(TSQLTokenRange code);

private:
  // A message of one value that a script logs for each of its objects:
  // translated once, then each line is its text before "%1", the value and
  // the text after, as arg() would fill it (arg() itself when the
  // translation holds other "%" marks).
  class TMessageText {
  public:
    explicit TMessageText(const char* source) : m_source(source) {}
    QString Arg(const QString& value);
    // True when the line is the text before, the value and the text after.
    bool IsSplit();
    const QString& Before() const { return m_before; }
    const QString& After() const { return m_after; }

  private:
    const char* m_source;
    bool m_made = false;
    bool m_split = false;
    QString m_text;
    QString m_before;
    QString m_after;
  };

  // Log with the message's text for the value; the line is made in one
  // piece, without the text, when no one listens.
  void Log(MessageKind kind, TKORNamedObject* object, TMessageText& message, const QString& value);
  // Adds the line of a message whose text is `text`, `value` and `after`
  // joined.
  void AddLine(MessageKind kind, TKORNamedObject* object, const QString& text, const QString& value = {},
               const QString& after = {});

  // A REFERENCES clause waiting for its parent table.
  struct TPendingForeignKey {
    int childID = 0;
    QString name;
    QString parentName;
    QStringList parentColumns;
    QStringList childColumns;
    int updateRule = 0;
    int deleteRule = 0;
  };

  // The character set that table options give (CHARSET=, CHARACTER SET);
  // empty when they give none.
  static QString TableCharacterSet(const QString& options);
  // The options of a global temporary table: its ON COMMIT clause first, where
  // the target creates such tables; else without it, with a Warning.
  void KeepGlobalTemporary(TKOREntity& entity, QString& options);
  // One clause after ALTER TABLE ... ADD; false when it adds nothing read.
  bool ReadAddClause(TKOREntity* entity, TSQLTokenRange clause);
  // A column that ALTER TABLE adds; a second column of the same name is an
  // Error. False when the element is no column.
  bool AddColumn(TKOREntity* entity, TSQLTokenRange element);
  // Maps a type the target does not know to the nearest it has, with a
  // Warning, and gives a type that requires a length and has none its
  // default length.
  void SettleTargetType(const TSLDatatypes& types, TKORDataType& dataType, TKORNamedObject* object);
  // The text inside the parentheses that open at `open`, resolved, line
  // breaks as blanks, trimmed.
  QString InnerText(TSQLTokenRange tokens, int open) const;
  // SplitStatements over tokens made as they are read.
  void SplitTokens(TSQLTokenStream& tokens, const std::function<void(TKORSQLStatement&&)>& each);
  void ParseStatement(TSQLTokenRange statement);
  void LinkSequences();
  // Identity columns on a target that fills such columns from a sequence
  // (simulateautonumber 2 or 3) and whose type cannot say identity: each gets
  // a sequence of its own (and, with mode 2, the trigger that reads it).
  void SimulateIdentityColumns();
  // An index read as ASC or DESC takes the target's own word for its order
  // where the target has another (Firebird's ASCENDING and DESCENDING).
  void FitIndexOrderCodes();
  void ResolvePendingForeignKeys();
  void AddRelationship(TKOREntity& parent, TKOREntity& child, const TPendingForeignKey& key);
  // The code text of the tokens from `from` to the end, the object's name
  // replaced as a whole identifier by the placeholder.
  QString CodeText(TSQLTokenRange tokens, int from, const QString& name, const QString& placeholder) const;
  // Names of the tokens from `from` up to the ")" that closes the list, each
  // unquoted, "," and blanks left out, and each column's trailing ASC/DESC or
  // length dropped.
  QStringList NameList(TSQLTokenRange tokens, int from) const;
  TKOREntity* FindTable(const QString& name) const;
  // The table's column of that name, ignoring case; none when there is none.
  static TKORAttribute* FindColumn(const TKOREntity& entity, const QString& name);
  // Makes the lookups of type names of more than one word, once.
  void MakeTypeWords();
  // The first word of a type as ParseDataType reads it: resolved, unquoted
  // and upper-cased, with whether it may begin a type name of more words.
  struct TTypeWord {
    QString token;
    QString name;
    bool typePrefix = false;
    bool physicalPrefix = false;
    bool made = false;
  };
  // The word of the token (MakeTypeWords first), kept for the next column
  // of the same type: a script names a few types again and again. Valid
  // until the next call.
  const TTypeWord& TypeWord(const QString& token);
  static constexpr std::size_t kTypeWordSlots = 64;
  std::vector<TTypeWord> m_typeWords;
  // The start of the statement, resolved, for a message.
  QString NameForMessage(TSQLTokenRange tokens) const;

  QStringList m_lines;
  TMessageText m_addingTable{QT_TRANSLATE_NOOP("SQLParser", "Adding table \"%1\".")};
  TMessageText m_indexImported{QT_TRANSLATE_NOOP("SQLParser", "Index \"%1\" successfully imported.")};
  mutable QStringList m_stringTable;
  // Splits the prepared text into Script when Prepare left that to be done.
  void MakeScriptLines() const;
  // Makes the prepared text and the string table when Prepare left them to
  // be made: Parse prepares the script piece by piece as it reads it instead.
  void MakePreparedText() const;

  mutable QStringList m_script;
  mutable bool m_scriptPending = false;
  // The loaded script as one text, each line followed by CR LF, until Script
  // or Prepare takes it; null when Script holds the lines.
  mutable QString m_scriptText;
  mutable QString m_preparedText;
  // The script Prepare took, with the choices it made, while the prepared
  // text is not made: one text, or when that is null its lines;
  // m_stringTableMade once the string table is complete (or being filled by
  // Parse).
  mutable QString m_sourceText;
  mutable QStringList m_sourceLines;
  mutable bool m_preparePending = false;
  mutable bool m_stringTableMade = false;
  bool m_oracleSlash = false;
  bool m_hashComments = false;
  TKORDataDictionary* m_dictionary = nullptr;
  TKORSQLParserLogEvent m_onLog;
  TKORSQLParserProgressEvent m_onProgress;
  // A deque: a script of many tables waits for as many keys, which are
  // never moved as more come.
  std::deque<TPendingForeignKey> m_pendingForeignKeys;
  // Physical names of more than one word (optional parts left out), upper-cased,
  // to their list names ("BLOB SUB_TYPE TEXT"); made on first use with the
  // sets of the words that begin such a name or a list name or synonym
  // ("BLOB", "BLOB SUB_TYPE"; "DOUBLE"), folded, so that a single word is
  // read without building longer names to look up.
  QHash<QString, QString> m_physicalNames;
  QSet<QString> m_physicalNamePrefixes;
  QSet<QString> m_typeNamePrefixes;
  bool m_typeWordsMade = false;
  // While Parse runs: the dictionary holds no domain yet.
  bool m_withoutDomains = false;
  // While Parse runs: a default named a sequence (NEXTVAL).
  bool m_sequenceNamesRead = false;
  // While ParseCreateTable reads its columns: the table's character set.
  QString m_tableCharacterSet;
  // While Parse runs: a column was read as an identity column.
  bool m_identitiesRead = false;
  // The type of the column ParseColumn made unset while ParseDataType reads
  // it; none once it is set.
  TKORDataType* m_unsetType = nullptr;
  // The default type for m_unsetType when it is still unset.
  void SettleUnsetType();
  // A name as a key that compares and hashes as its folded name (FoldName)
  // does, without a folded copy made for each insert and lookup.
  // The folded name is hashed once, when the key is made: a growing index
  // hashes its keys again at every step.
  struct TNameKey {
    explicit TNameKey(const QString& text) : name(text), folded(FoldedNameHash(text, 0)) {}
    QString name;
    size_t folded;
    friend bool operator==(const TNameKey& a, const TNameKey& b) {
      return a.folded == b.folded && SameText(a.name, b.name);
    }
    friend size_t qHash(const TNameKey& key, size_t seed) { return qHash(quint64(key.folded), seed); }
  };
  // While Parse runs into a dictionary that held no table: the tables read,
  // by name.
  bool m_tablesIndexed = false;
  QHash<TNameKey, TKOREntity*> m_tables;
  // The same for views: a lookup in the dictionary would index every name
  // it holds, and keep indexing each object added after.
  bool m_viewsIndexed = false;
  QHash<TNameKey, TKORView*> m_views;
  // Names unquoted lately with their quoted texts (UnquoteName), made on
  // first use; a power of two.
  static constexpr std::size_t kUnquotedSlots = 1024;
  mutable std::vector<std::pair<QString, QString>> m_unquoted;
};

// Kept separate for the fuzz target and the benchmark: the prepared text of a
// script (comments removed, literals as placeholders appended to `literals`).
// `oracleSlash`: a line holding only "/" becomes ";". `hashComments`: "#"
// after a blank starts a comment too (the MySQL family).
QString PrepareSQLText(const QString& script, QStringList& literals, bool oracleSlash, bool hashComments);
