/*
 * Runs one SQL statement at a time on a TEngineDatabase. The text is first cut into tokens, then a
 * TParser walks over them while TEngineSql::Execute chooses a branch by the leading word and
 * throws at a token that does not fit. Changes to columns, indexes and constraints read the data
 * dictionary, edit that copy in memory and write it back as a whole. Values in an INSERT may come
 * from m_params. A SELECT leaves its result in m_fields and m_rows, which every Execute empties
 * before it parses.
 */
#include "zEngineSql.h"

#include "zExceptions.h"

#include <QCoreApplication>

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("Engine", text); }

enum class TokenKind { Word, Name, Number, Text, Param, Symbol, End };

// The kind preserves what the removed quotes meant: 'x' is a Text, while "x" and [x] are Names.
// Keywords match the kind Word only, so a column written as "PRIMARY" is not mistaken for the
// start of a constraint.
struct TToken {
  TokenKind kind = TokenKind::End;
  QString text;  // a quoted name or text without its quotes
};

QList<TToken> Tokenize(const QString& sql) {
  QList<TToken> tokens;
  const qsizetype n = sql.size();
  qsizetype i = 0;
  // The message quotes only the first 80 characters, as a statement can be long.
  const auto unclosed = [&sql]() { return EDatabaseError(Tr("Unclosed quote in the statement: %1").arg(sql.left(80))); };
  while (i < n) {
    const QChar c = sql.at(i);
    if (c.isSpace()) {
      ++i;
    } else if (c == u'-' && i + 1 < n && sql.at(i + 1) == u'-') {
      while (i < n && sql.at(i) != u'\n') ++i;
    } else if (c == u'/' && i + 1 < n && sql.at(i + 1) == u'*') {
      // A block comment that is never closed runs to the end of the statement without an error,
      // unlike an open quote, which throws.
      const qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
      i = end < 0 ? n : end + 2;
    } else if (c == u'"' || c == u'[' || c == u'\'') {
      const QChar close = c == u'[' ? u']' : c;
      QString text;
      ++i;
      for (;;) {
        if (i >= n) throw unclosed();
        if (sql.at(i) == close) {
          // A doubled closing mark stands for one such character and does not end the token:
          // 'it''s' gives it's, and [a]]b] gives a]b.
          if (i + 1 < n && sql.at(i + 1) == close) {
            text += close;
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        text += sql.at(i++);
      }
      tokens.append({c == u'\'' ? TokenKind::Text : TokenKind::Name, text});
    } else if (c == u':' && i + 1 < n && (sql.at(i + 1).isLetter() || sql.at(i + 1) == u'_')) {
      // The token holds the name without its colon and in the spelling of the statement. A colon
      // that no letter or underscore follows becomes a plain symbol.
      qsizetype j = i + 1;
      while (j < n && (sql.at(j).isLetterOrNumber() || sql.at(j) == u'_')) ++j;
      tokens.append({TokenKind::Param, sql.mid(i + 1, j - i - 1)});
      i = j;
    } else if (c.isDigit() || ((c == u'-' || c == u'.') && i + 1 < n && sql.at(i + 1).isDigit())) {
      // A sign directly before a digit belongs to the number, so -5 is one token. Exponents are
      // not known: 1e5 gives the number 1 and the word e5.
      qsizetype j = i + 1;
      while (j < n && (sql.at(j).isDigit() || sql.at(j) == u'.')) ++j;
      tokens.append({TokenKind::Number, sql.mid(i, j - i)});
      i = j;
    } else if (c.isLetter() || c == u'_' || c == u'#' || c == u'$') {
      // Since # and $ can start a word, #views and generated index names such as $SQL1 need no
      // quotes.
      qsizetype j = i + 1;
      while (j < n && (sql.at(j).isLetterOrNumber() || sql.at(j) == u'_' || sql.at(j) == u'$' || sql.at(j) == u'#')) ++j;
      tokens.append({TokenKind::Word, sql.mid(i, j - i)});
      i = j;
    } else {
      tokens.append({TokenKind::Symbol, QString(c)});
      ++i;
    }
  }
  return tokens;
}

// A cursor over the tokens of one statement.
class TParser {
public:
  TParser(const QString& sql) : m_sql(sql), m_tokens(Tokenize(sql)) {}

  // Beyond the last token this returns a shared End token, so callers can look ahead without
  // checking the length. The token list does not change after construction, which is why a
  // returned reference stays valid after the cursor has moved on.
  const TToken& Peek(qsizetype ahead = 0) const {
    static const TToken end;
    return m_position + ahead < m_tokens.size() ? m_tokens.at(m_position + ahead) : end;
  }
  // Only a single semicolon in last place is ignored. One with more text behind it is an ordinary
  // symbol, so ExpectEnd refuses two statements in one string.
  bool AtEnd() const {
    // A closing terminator does not count.
    return m_position >= m_tokens.size() ||
           (m_position == m_tokens.size() - 1 && IsSymbol(m_tokens.last(), u';'));
  }
  static bool IsSymbol(const TToken& t, QChar c) { return t.kind == TokenKind::Symbol && t.text == c; }
  bool IsWord(const char* word, qsizetype ahead = 0) const {
    const TToken& t = Peek(ahead);
    return t.kind == TokenKind::Word && t.text.compare(QLatin1StringView(word), Qt::CaseInsensitive) == 0;
  }
  // The cursor moves only on a match, so callers can try one word after another from the same
  // position.
  bool Accept(const char* word) {
    if (!IsWord(word)) return false;
    ++m_position;
    return true;
  }
  bool AcceptSymbol(QChar c) {
    if (!IsSymbol(Peek(), c)) return false;
    ++m_position;
    return true;
  }
  void Expect(const char* word) {
    if (!Accept(word)) throw Unsupported();
  }
  void ExpectSymbol(QChar c) {
    if (!AcceptSymbol(c)) throw Unsupported();
  }
  // No word is reserved: where a name is due, an unquoted keyword such as Index is taken as one
  // too.
  QString Name() {
    const TToken& t = Peek();
    if (t.kind != TokenKind::Word && t.kind != TokenKind::Name) throw Unsupported();
    ++m_position;
    return t.text;
  }
  // "(" name, ... ")"
  QStringList NameList() {
    // The list holds at least one name, because empty parentheses make Name throw.
    ExpectSymbol(u'(');
    QStringList names;
    do names.append(Name());
    while (AcceptSymbol(u','));
    ExpectSymbol(u')');
    return names;
  }
  // The statement's text from the current token to the matching end of a
  // parenthesis level, for constraints kept as written.
  QString SkipClause() {
    int depth = 0;
    QStringList parts;
    while (!AtEnd()) {
      const TToken& t = Peek();
      // Commas and closing parentheses end the clause only at depth 0, so FOREIGN KEY (a, b)
      // REFERENCES t (c, d) is kept whole. The character that ends it is left for the caller.
      if (depth == 0 && (IsSymbol(t, u',') || IsSymbol(t, u')'))) break;
      if (IsSymbol(t, u'(')) ++depth;
      if (IsSymbol(t, u')')) --depth;
      parts.append(t.kind == TokenKind::Name ? u'"' + t.text + u'"' : t.text);
      ++m_position;
    }
    return parts.join(u' ');
  }
  void Next() { ++m_position; }
  void ExpectEnd() {
    if (!AtEnd()) throw Unsupported();
  }
  EDatabaseError Unsupported() const {
    return EDatabaseError(Tr("The statement is not supported by the engine: %1").arg(m_sql.simplified().left(120)));
  }

private:
  QString m_sql;
  QList<TToken> m_tokens;
  qsizetype m_position = 0;
};

// Tells where the words of a column's type stop, so that DOUBLE PRECISION can be collected without
// knowing its length beforehand. A new column option needs its word here as well as a branch in
// ParseColumn; otherwise it would be read as part of the type name.
bool IsColumnEnd(const TParser& p) {
  const TToken& t = p.Peek();
  return p.AtEnd() || TParser::IsSymbol(t, u',') || TParser::IsSymbol(t, u')') || p.IsWord("DEFAULT") ||
         p.IsWord("NOT") || p.IsWord("NULL") || p.IsWord("PRIMARY") || p.IsWord("UNIQUE") ||
         p.IsWord("DESCRIPTION");
}

TEngineField ParseColumn(TParser& p, const TEngineDialect& dialect) {
  TEngineField field;
  field.name = p.Name();
  QStringList typeWords;
  while (!IsColumnEnd(p) && !TParser::IsSymbol(p.Peek(), u'(')) typeWords.append(p.Name());
  const QString typeName = typeWords.join(u' ');
  field.typeCode = dialect.TypeCode(typeName);
  if (field.typeCode < 0) throw EDatabaseError(Tr("The engine has no data type \"%1\" (column \"%2\").").arg(typeName, field.name));
  QList<int> sizes;
  if (p.AcceptSymbol(u'(')) {
    do {
      const TToken& t = p.Peek();
      if (t.kind != TokenKind::Number) throw p.Unsupported();
      sizes.append(t.text.toInt());
      p.Next();
    } while (p.AcceptSymbol(u','));
    p.ExpectSymbol(u')');
  }
  // NUMERIC(10, 2) gives 10 units and 2 decimals. Without a size both stay 0.
  if (!sizes.isEmpty()) field.units = sizes.at(0);
  if (sizes.size() > 1) field.decimals = sizes.at(1);
  // In NexusDB 2, VARCHAR(20) is stored with 21 units. Code that turns the field back into a
  // declaration has to subtract this one again.
  if (dialect.terminatedCodes.contains(field.typeCode)) field.units += 1;
  // The options may come in any order. The comma or parenthesis that ends the column is not
  // consumed, as the caller decides by it whether another element follows.
  while (!p.AtEnd() && !TParser::IsSymbol(p.Peek(), u',') && !TParser::IsSymbol(p.Peek(), u')')) {
    if (p.Accept("NOT")) {
      p.Expect("NULL");
      field.required = true;
    } else if (p.Accept("NULL")) {
    } else if (p.Accept("DEFAULT")) {
      const TToken& t = p.Peek();
      // The default is kept as SQL text and not as a value. Quotes removed by the tokenizer are
      // put back and inner ones doubled, so the text 'NULL' stays distinct from the word NULL.
      if (t.kind == TokenKind::Text)
        field.defaultValue = u'\'' + QString(t.text).replace(u'\'', QStringLiteral("''")) + u'\'';
      else
        field.defaultValue = t.text;
      p.Next();
    } else if (p.Accept("DESCRIPTION")) {
      if (p.Peek().kind != TokenKind::Text) throw p.Unsupported();
      field.description = p.Peek().text;
      p.Next();
    } else {
      throw p.Unsupported();
    }
  }
  return field;
}

// Throws at the first unknown name. INSERT relies on this, because it later uses the result of
// FieldIndex as a position without testing for -1.
void CheckFields(const TEngineTable& table, const QStringList& fields) {
  for (const QString& name : fields)
    if (table.FieldIndex(name) < 0)
      throw EDatabaseError(Tr("The table \"%1\" has no column \"%2\".").arg(table.name, name));
}

// Takes the lowest free number, so gaps are filled: with $SQL1 and $SQL3 present the result is
// $SQL2.
QString ConstraintIndexName(const TEngineTable& table, const TEngineDialect& dialect) {
  for (int n = 1;; ++n) {
    const QString name = dialect.constraintIndexPrefix + QString::number(n);
    if (table.IndexIndex(name) < 0) return name;
  }
}

// A table constraint after its optional "CONSTRAINT name": PRIMARY KEY and
// UNIQUE make indexes, anything else is kept as written.
void ParseTableConstraint(TParser& p, TEngineTable& table, const TEngineDialect& dialect, const QString& name) {
  // The key fields are checked against the columns read so far, so in CREATE TABLE a constraint
  // has to follow the columns it names.
  if (p.Accept("PRIMARY")) {
    p.Expect("KEY");
    TEngineIndex index;
    // A name given with CONSTRAINT is not used for a primary key. To drop the key later, the
    // statement has to use the dialect's name for it.
    index.name = dialect.primaryIndexName;
    index.fields = p.NameList();
    index.unique = true;
    index.primary = true;
    CheckFields(table, index.fields);
    for (const TEngineIndex& existing : std::as_const(table.indexes))
      if (existing.primary) throw EDatabaseError(Tr("The table \"%1\" has a primary key already.").arg(table.name));
    // The primary index comes first, after the sequential one.
    qsizetype at = 0;
    while (at < table.indexes.size() && table.indexes.at(at).name == dialect.sequentialIndexName) ++at;
    // During CREATE TABLE this position is 0, because the sequential index is only added by
    // CreateTable. In a stored NexusDB table it comes after that index.
    table.indexes.insert(at, index);
  } else if (p.Accept("UNIQUE")) {
    TEngineIndex index;
    index.name = name.isEmpty() ? ConstraintIndexName(table, dialect) : name;
    index.fields = p.NameList();
    index.unique = true;
    CheckFields(table, index.fields);
    if (table.IndexIndex(index.name) >= 0)
      throw EDatabaseError(Tr("The index \"%1\" exists already.").arg(index.name));
    table.indexes.append(index);
  } else if (p.IsWord("FOREIGN") || p.IsWord("CHECK")) {
    // The name is empty when the statement gave none.
    table.constraints.append({name, p.SkipClause()});
  } else {
    throw p.Unsupported();
  }
}

void ParseTableElement(TParser& p, TEngineTable& table, const TEngineDialect& dialect) {
  QString constraintName;
  if (p.Accept("CONSTRAINT")) constraintName = p.Name();
  // Once a constraint name has been read, only a constraint may follow. The first test sends that
  // case to ParseTableConstraint, which refuses anything else, instead of reading it as a column.
  if (!constraintName.isEmpty() || p.IsWord("PRIMARY") || p.IsWord("UNIQUE") || p.IsWord("FOREIGN") ||
      p.IsWord("CHECK")) {
    ParseTableConstraint(p, table, dialect, constraintName);
    return;
  }
  const TEngineField field = ParseColumn(p, dialect);
  if (table.FieldIndex(field.name) >= 0)
    throw EDatabaseError(Tr("The column \"%1\" appears twice in the table \"%2\".").arg(field.name, table.name));
  table.fields.append(field);
}

QVariant Value(TParser& p, const QHash<QString, QVariant>& params) {
  const TToken t = p.Peek();
  p.Next();
  switch (t.kind) {
    case TokenKind::Text:
      return t.text;
    case TokenKind::Number:
      // The decimal point decides the type: 5 becomes a 64-bit integer and 5.0 a double.
      return t.text.contains(u'.') ? QVariant(t.text.toDouble()) : QVariant(t.text.toLongLong());
    case TokenKind::Param: {
      // The lookup uses the upper-case name, so :Id and :ID are the same parameter and the keys of
      // the map have to be in upper case.
      const auto it = params.constFind(t.text.toUpper());
      if (it == params.cend()) throw EDatabaseError(Tr("The parameter \"%1\" has no value.").arg(t.text));
      return it.value();
    }
    case TokenKind::Word:
      // NULL becomes an invalid QVariant, which is what the check for required columns in INSERT
      // looks for.
      if (t.text.compare(QStringLiteral("NULL"), Qt::CaseInsensitive) == 0) return {};
      break;
    default:
      break;
  }
  throw p.Unsupported();
}

}  // namespace

// The names come in order of appearance and in their written spelling, and a parameter used twice
// is listed twice. A colon inside quotes or a comment does not count, as the tokenizer has already
// dealt with it.
QStringList TEngineSql::ParamNames(const QString& statement) {
  QStringList names;
  for (const TToken& t : Tokenize(statement))
    if (t.kind == TokenKind::Param) names.append(t.text);
  return names;
}

void TEngineSql::Execute(const QString& statement) {
  // Clearing comes before parsing, so a statement that throws does not leave the result of the
  // previous one behind.
  m_fields.clear();
  m_rows.clear();
  const TEngineDialect& dialect = m_database.Dialect();
  TParser p(statement);
  if (p.Accept("CREATE")) {
    if (p.Accept("TABLE")) {
      TEngineTable table;
      table.name = p.Name();
      p.ExpectSymbol(u'(');
      do ParseTableElement(p, table, dialect);
      while (p.AcceptSymbol(u','));
      p.ExpectSymbol(u')');
      p.ExpectEnd();
      m_database.CreateTable(table);
      return;
    }
    TEngineIndex index;
    // The words before INDEX may come in any order. ASC changes nothing, as ascending is the
    // default.
    for (;;) {
      if (p.Accept("UNIQUE"))
        index.unique = true;
      else if (p.Accept("NOCASE"))
        index.caseInsensitive = true;
      else if (p.Accept("ASC") || p.Accept("ASCENDING"))
        ;
      else if (p.Accept("DESC") || p.Accept("DESCENDING"))
        index.descendingFields.append(QString());
      else
        break;
    }
    // While those words are read, an empty entry in descendingFields only marks that DESC was
    // seen. It has to be cleared before the real names go in, or the index would keep a nameless
    // descending field.
    const bool allDescending = !index.descendingFields.isEmpty();
    index.descendingFields.clear();
    p.Expect("INDEX");
    index.name = p.Name();
    p.Expect("ON");
    TEngineTable table = m_database.ReadTable(p.Name());
    p.ExpectSymbol(u'(');
    do {
      const QString field = p.Name();
      index.fields.append(field);
      // The index has a single flag for case, so NOCASE after one field applies to the whole key.
      for (;;) {
        if (p.Accept("DESC") || p.Accept("DESCENDING"))
          index.descendingFields.append(field);
        else if (p.Accept("NOCASE"))
          index.caseInsensitive = true;
        else if (!p.Accept("ASC") && !p.Accept("ASCENDING"))
          break;
      }
      // CREATE DESC INDEX i ON t (a, b) marks both fields. The test keeps a field with its own
      // DESC from being listed twice.
      if (allDescending && !index.descendingFields.contains(field)) index.descendingFields.append(field);
    } while (p.AcceptSymbol(u','));
    p.ExpectSymbol(u')');
    p.ExpectEnd();
    CheckFields(table, index.fields);
    if (table.IndexIndex(index.name) >= 0) throw EDatabaseError(Tr("The index \"%1\" exists already.").arg(index.name));
    table.indexes.append(index);
    m_database.WriteTable(table);
    return;
  }
  if (p.Accept("DROP")) {
    if (p.Accept("TABLE")) {
      const QString name = p.Name();
      p.ExpectEnd();
      m_database.DropTable(name);
      return;
    }
    p.Expect("INDEX");
    // There are two forms, DROP INDEX t.i and DROP INDEX i ON t. The first name is the table in
    // one and the index in the other, which only the next token tells.
    QString first = p.Name();
    QString tableName;
    QString indexName;
    if (p.AcceptSymbol(u'.')) {
      tableName = first;
      indexName = p.Name();
    } else {
      p.Expect("ON");
      indexName = first;
      tableName = p.Name();
    }
    p.ExpectEnd();
    TEngineTable table = m_database.ReadTable(tableName);
    const int at = table.IndexIndex(indexName);
    if (at < 0) throw EDatabaseError(Tr("The table \"%1\" has no index \"%2\".").arg(tableName, indexName));
    table.indexes.removeAt(at);
    m_database.WriteTable(table);
    return;
  }
  if (p.Accept("ALTER")) {
    p.Expect("TABLE");
    // The table is read before the action is parsed, so a missing table is reported first.
    TEngineTable table = m_database.ReadTable(p.Name());
    if (p.Accept("RENAME")) {
      p.Expect("TO");
      const QString newName = p.Name();
      p.ExpectEnd();
      m_database.RenameTable(table.name, newName);
      return;
    }
    if (p.Accept("ADD")) {
      // COLUMN is optional, so ADD means a column unless a constraint word follows. With COLUMN
      // written out, even a column called Check can be added.
      if (p.Accept("COLUMN") || !(p.IsWord("CONSTRAINT") || p.IsWord("PRIMARY") || p.IsWord("UNIQUE") ||
                                  p.IsWord("FOREIGN") || p.IsWord("CHECK"))) {
        const TEngineField field = ParseColumn(p, dialect);
        if (table.FieldIndex(field.name) >= 0)
          throw EDatabaseError(Tr("The table \"%1\" has a column \"%2\" already.").arg(table.name, field.name));
        table.fields.append(field);
      } else {
        ParseTableElement(p, table, dialect);
      }
    } else {
      p.Expect("DROP");
      if (p.Accept("CONSTRAINT")) {
        const QString name = p.Name();
        // A constraint lives either in the list of kept texts or as an index, so both are searched
        // and the count shows whether either had the name.
        qsizetype removed = table.constraints.removeIf(
            [&name](const auto& c) { return c.first.compare(name, Qt::CaseInsensitive) == 0; });
        const int at = table.IndexIndex(name);
        if (at >= 0) {
          table.indexes.removeAt(at);
          ++removed;
        }
        if (removed == 0)
          throw EDatabaseError(Tr("The table \"%1\" has no constraint \"%2\".").arg(table.name, name));
      } else {
        // The result is ignored because the word COLUMN may be left out.
        p.Accept("COLUMN");
        const QString name = p.Name();
        const int at = table.FieldIndex(name);
        if (at < 0) throw EDatabaseError(Tr("The table \"%1\" has no column \"%2\".").arg(table.name, name));
        // An indexed column is refused, so that no index is left with a key field that does not
        // exist.
        for (const TEngineIndex& index : std::as_const(table.indexes))
          if (index.fields.contains(name, Qt::CaseInsensitive))
            throw EDatabaseError(Tr("The column \"%1\" is part of the index \"%2\".").arg(name, index.name));
        table.fields.removeAt(at);
        // The rows lose the column's values with it.
        QList<QVariantList> rows = m_database.Rows(table.name);
        m_database.WriteTable(table);
        // The rows were read into memory above. Emptying the table before that would leave nothing
        // to put back.
        m_database.DeleteRows(table.name);
        for (QVariantList& row : rows) {
          // Removing position 1 turns the row (1, x, 2) into (1, 2). A row too short to reach the
          // position goes back unchanged.
          if (at < row.size()) row.removeAt(at);
          m_database.AppendRow(table.name, row);
        }
        p.ExpectEnd();
        return;
      }
    }
    p.ExpectEnd();
    m_database.WriteTable(table);
    return;
  }
  if (p.Accept("INSERT")) {
    p.Expect("INTO");
    const TEngineTable table = m_database.ReadTable(p.Name());
    QStringList columns;
    if (TParser::IsSymbol(p.Peek(), u'(')) columns = p.NameList();
    // The list can only be empty when none was written, and then all columns are meant, in
    // dictionary order.
    if (columns.isEmpty())
      for (const TEngineField& field : table.fields) columns.append(field.name);
    CheckFields(table, columns);
    QList<QVariantList> sourceRows;
    if (p.Accept("VALUES")) {
      p.ExpectSymbol(u'(');
      QVariantList values;
      do values.append(Value(p, m_params));
      while (p.AcceptSymbol(u','));
      p.ExpectSymbol(u')');
      sourceRows.append(values);
    } else {
      p.Expect("SELECT");
      p.ExpectSymbol(u'*');
      p.Expect("FROM");
      // All source rows are fetched before the first one is appended, so a table inserted into
      // itself is doubled once and the loop ends.
      sourceRows = m_database.Rows(p.Name());
    }
    p.ExpectEnd();
    for (const QVariantList& source : std::as_const(sourceRows)) {
      // Values are matched to columns by position and not by name, also when they come from
      // another table.
      if (source.size() != columns.size())
        throw EDatabaseError(Tr("The number of values does not match the columns of \"%1\".").arg(table.name));
      QVariantList row(table.fields.size());
      // For a table (a, b, c), INSERT INTO t (c, a) VALUES (1, 2) builds the row (2, null, 1).
      // Columns that are not listed keep an invalid value.
      for (int i = 0; i < columns.size(); ++i) row[table.FieldIndex(columns.at(i))] = source.at(i);
      for (int i = 0; i < table.fields.size(); ++i)
        if (table.fields.at(i).required && !row.at(i).isValid())
          throw EDatabaseError(Tr("The column \"%1\" of \"%2\" needs a value.").arg(table.fields.at(i).name, table.name));
      m_database.AppendRow(table.name, row);
    }
    return;
  }
  if (p.Accept("DELETE")) {
    p.Expect("FROM");
    const QString name = p.Name();
    // There is no WHERE. A statement that has one fails here, before any row is deleted.
    p.ExpectEnd();
    m_database.DeleteRows(name);
    return;
  }
  if (p.Accept("SELECT")) {
    const bool count = p.Accept("COUNT");
    if (count) {
      p.ExpectSymbol(u'(');
      p.ExpectSymbol(u'*');
      p.ExpectSymbol(u')');
    } else {
      p.ExpectSymbol(u'*');
    }
    p.Expect("FROM");
    const QString name = p.Name();
    p.ExpectEnd();
    // A leading # selects the system tables, whose records have no data dictionary, so the columns
    // have to be found from the records themselves.
    if (name.startsWith(u'#')) {
      const QList<TEngineRecord> records = m_database.SystemRows(name);
      if (count) {
        m_fields = {QStringLiteral("COUNT")};
        m_rows.append({QVariant(static_cast<qlonglong>(records.size()))});
        return;
      }
      // Records may differ in their keys, so the columns are the union in order of first
      // appearance: records with A, B and A, C give A, B, C.
      for (const TEngineRecord& record : records)
        for (auto it = record.cbegin(); it != record.cend(); ++it)
          if (!m_fields.contains(it.key())) m_fields.append(it.key());
      // A record without one of the columns gets an invalid value there, which keeps all rows
      // equally long.
      for (const TEngineRecord& record : records) {
        QVariantList row;
        for (const QString& field : std::as_const(m_fields)) row.append(record.value(field));
        m_rows.append(row);
      }
      return;
    }
    const TEngineTable table = m_database.ReadTable(name);
    const QList<QVariantList> rows = m_database.Rows(name);
    if (count) {
      m_fields = {QStringLiteral("COUNT")};
      m_rows.append({QVariant(static_cast<qlonglong>(rows.size()))});
      return;
    }
    // Rows returns its values in field order, so these names line up with them.
    for (const TEngineField& field : table.fields) m_fields.append(field.name);
    m_rows = rows;
    return;
  }
  throw p.Unsupported();
}
