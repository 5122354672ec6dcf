// The SQL script importer's readers of keys, constraints and indexes: PRIMARY
// KEY, UNIQUE, CHECK and REFERENCES clauses at column and table level, inline
// and CREATE INDEX indexes, and ALTER TABLE ... ADD.

#include "zSQLParser.h"

#include "zAttribute.h"
#include "zAttributeIDs.h"
#include "zConstraint.h"
#include "zDataDictionary.h"
#include "zDatabaseSettings.h"
#include "zDomain.h"
#include "zEntity.h"
#include "zExceptions.h"
#include "zIndex.h"
#include "zRelationship.h"
#include "zSQLParserTokens.h"
#include "zSqlText.h"
#include "zStrings.h"

#include <QCoreApplication>
#include <QVarLengthArray>

#include <algorithm>
#include <optional>

using namespace SQLParserTokens;
using namespace Qt::Literals::StringLiterals;

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("SQLParser", text); }

// The referential action of the words after UPDATE or DELETE.
int RuleAfter(const QString& word, int start, TSQLTokenRange tokens) {
  const int at = FindTokenNext(word, start, tokens);
  if (at < 0) return 0;
  const QString action = UpperText(tokens.at(at));
  if (action == u"RESTRICT") return 1;
  if (action == u"CASCADE") return 2;
  if (action == u"SET") {
    const QString what = UpperText(NextTokenText(at, tokens));
    if (what == u"NULL") return 3;
    if (what == u"DEFAULT") return 4;
  }
  return 0;
}

bool IsClauseWord(const QString& word) {
  static constexpr QLatin1StringView kClauseWords[] = {"PRIMARY"_L1, "FOREIGN"_L1, "UNIQUE"_L1,
                                                       "CHECK"_L1,   "REFERENCES"_L1, "KEY"_L1,
                                                       "DEFAULT"_L1, "NOT"_L1,     "NULL"_L1};
  for (const QLatin1StringView keyword : kClauseWords)
    if (SameWord(word, keyword)) return true;
  return word == u'(';
}

bool IsNumberToken(const QString& token) {
  return !token.isEmpty() && std::all_of(token.cbegin(), token.cend(), [](QChar c) { return c.isDigit(); });
}

// The text of tokens for a message: blanks and line breaks as one space.
QString TokensText(TSQLTokenRange tokens, qsizetype from, qsizetype to) {
  QString text;
  for (qsizetype i = from; i < to; ++i) text += IsBlankToken(tokens.at(i)) ? QStringLiteral(" ") : tokens.at(i);
  return text.simplified();
}

}  // namespace

// The parts of a key's column list, from the token after its "(": columns,
// each optionally with a prefix length ("b(40)"), an operator class
// (PostgreSQL's "o text_pattern_ops") and a direction. A part that is
// anything else (LOWER(name), a + b, a literal) is an expression, which the
// model cannot hold.
struct TKeyPart {
  QString name;
  int prefixLength = 0;
  QString sortOption;     // "ASC", "DESC" or empty
  QString operatorClass;  // as written
};

struct TKeyParts {
  QList<TKeyPart> columns;
  QStringList expressions;  // as written

  // "b(40)" of every column indexed by its prefix, for a message.
  QStringList Prefixes() const {
    QStringList texts;
    for (const TKeyPart& part : columns)
      if (part.prefixLength > 0) texts.append(part.name % u'(' % QString::number(part.prefixLength) % u')');
    return texts;
  }
  // The direction every column has (empty for none written), when they
  // agree; nullopt when they differ. A column without one is ascending.
  std::optional<QString> CommonSortOption() const {
    bool ascending = false;
    bool descending = false;
    bool written = false;
    for (const TKeyPart& part : columns) {
      (part.sortOption == u"DESC" ? descending : ascending) = true;
      written = written || !part.sortOption.isEmpty();
    }
    if (ascending && descending) return std::nullopt;
    if (descending) return QStringLiteral("DESC");
    return written ? QStringLiteral("ASC") : QString();
  }
};

static TKeyParts ReadKeyParts(const TKORSQLParser& parser, TSQLTokenRange tokens, int from) {
  TKeyParts parts;
  if (from < 0) return parts;
  QList<qsizetype> meaningful;  // non-blank tokens of the current part
  qsizetype partStart = from;
  const auto isWord = [](const QString& token) {
    return !token.isEmpty() && (token.front().isLetter() || token.front() == u'_' || token.front().unicode() > 0x7F);
  };
  const auto endPart = [&](qsizetype end) {
    const qsizetype n = meaningful.size();
    if (n == 0) return;
    const QString text = parser.ResolveStrings(TokensText(tokens, partStart, end));
    const auto at = [&](qsizetype k) -> const QString& { return tokens.at(meaningful.at(k)); };
    const QString first = parser.ResolveStrings(at(0));
    const bool literal = first.startsWith(u'\'') || first.startsWith(QLatin1StringView("N'"), Qt::CaseInsensitive);
    bool plain = first != u'(' && first != u')' && !literal && !IsNumberToken(first) &&
                 (isWord(first) || first.front() == u'"' || first.front() == u'`' || first.front() == u'[');
    TKeyPart part;
    qsizetype k = 1;
    if (plain && n >= 4 && at(1) == u'(' && IsNumberToken(at(2)) && at(3) == u')') {
      part.prefixLength = at(2).toInt();
      k = 4;
    }
    for (; plain && k < n; ++k) {
      const QString& word = at(k);
      if (SameWord(word, QLatin1StringView("ASC")) || SameWord(word, QLatin1StringView("ASCENDING")))
        part.sortOption = QStringLiteral("ASC");
      else if (SameWord(word, QLatin1StringView("DESC")) || SameWord(word, QLatin1StringView("DESCENDING")))
        part.sortOption = QStringLiteral("DESC");
      else if (part.operatorClass.isEmpty() && part.sortOption.isEmpty() && isWord(word) &&
               !SameWord(word, QLatin1StringView("COLLATE")) && !SameWord(word, QLatin1StringView("NULLS")))
        part.operatorClass = parser.TokenName(word);
      else
        plain = false;
    }
    if (plain) {
      part.name = parser.TokenName(at(0));
      parts.columns.append(part);
    } else {
      parts.expressions.append(text);
    }
  };
  int depth = 0;
  for (qsizetype i = from; i < tokens.size(); ++i) {
    const QString& token = tokens.at(i);
    if (depth == 0 && (token == u')' || token == u',')) {
      endPart(i);
      meaningful.clear();
      partStart = i + 1;
      if (token == u')') break;
      continue;
    }
    if (token == u'(') ++depth;
    if (token == u')') --depth;
    if (!IsBlankToken(token)) meaningful.append(i);
  }
  return parts;
}

// The position after the ")" that closes the "(" at `open`; the end when none does.
static qsizetype AfterClosing(TSQLTokenRange tokens, qsizetype open) {
  int depth = 0;
  for (qsizetype i = std::max<qsizetype>(open, 0); i < tokens.size(); ++i) {
    if (tokens.at(i) == u'(') ++depth;
    if (tokens.at(i) == u')' && --depth == 0) return i + 1;
  }
  return tokens.size();
}

// The name of an index of a MySQL table body: the one written, else the one
// MySQL gives it, its first column's name, numbered from _2 on when taken.
static QString MySQLIndexName(const TKOREntity& table, const TKeyParts& parts, const QString& written) {
  if (!written.isEmpty() || parts.columns.isEmpty()) return written;
  QString name = parts.columns.first().name;
  for (int number = 2; table.Indexes().FindByName(name); ++number)
    name = parts.columns.first().name % u'_' % QString::number(number);
  return name;
}

// The name of "CONSTRAINT <name>" in the tokens; empty when none, or when
// what follows CONSTRAINT is a clause word (an unnamed constraint).
static QString ConstraintName(const TKORSQLParser& parser, TSQLTokenRange tokens) {
  const int at = FindTokenNext(QStringLiteral("CONSTRAINT"), 0, tokens);
  if (at < 0 || IsClauseWord(tokens.at(at))) return {};
  return parser.TokenName(tokens.at(at));
}

void TKORSQLParser::ParsePrimaryKey(TKOREntity* entity, TKORAttribute* attribute, TSQLTokenRange tokens) {
  const int k = FindTokenNext(QStringLiteral("PRIMARY"), 0, tokens);
  if (k < 0 || !SameWord(tokens.at(k), QLatin1StringView("KEY"))) return;
  const QString name = ConstraintName(*this, tokens);
  if (attribute) {
    entity->PKConstraint().SetNameTemplate(name);
    attribute->SetPrimaryKey(true);
    ReadKeyIndexWords(*entity, tokens, k, -1);
    return;
  }
  const int open = FindToken(QStringLiteral("("), k, tokens);
  const QStringList names = open < 0 ? QStringList() : NameList(tokens, open + 1);
  if (names.isEmpty()) {
    Log(MessageKind::Error, nullptr, Tr("Primary Key columns not found for Primary Key constraint \"%1\".").arg(name));
    return;
  }
  const TKeyParts parts = ReadKeyParts(*this, tokens, open + 1);
  ReadKeyIndexWords(*entity, tokens, k, open);
  // The key's columns in the order written: PRIMARY KEY (b, a) is another key
  // than (a, b), whatever order the columns stand in.
  QList<int> order;
  for (const QString& column : names) {
    if (auto* member = FindColumn(*entity, column)) {
      member->SetPrimaryKey(true);
      if (!order.contains(member->ID())) order.append(member->ID());
    }
  }
  // A column keyed by its first characters keeps the length with it; a
  // target that cannot write it keys the whole column, which is named.
  const QStringList prefixes = parts.Prefixes();
  for (const TKeyPart& part : parts.columns)
    if (auto* member = part.prefixLength > 0 ? FindColumn(*entity, part.name) : nullptr)
      entity->KeyColumns().SetPrefixLength(member->ID(), part.prefixLength);
  if (!prefixes.isEmpty() && !TargetTemplateHas(&TKORDatabaseSettings::SQLKeyColumn, u"%keycolumnprefix%"))
    Log(MessageKind::Warning, entity,
        Tr("The primary key of table \"%1\" indexes columns by prefix (%2); the target keys whole columns, "
           "which the server may refuse as too long a key.")
            .arg(entity->GetName(), prefixes.join(QStringLiteral(", "))));
  QStringList descending;
  for (const TKeyPart& part : parts.columns)
    if (part.sortOption == u"DESC") descending.append(part.name + QStringLiteral(" DESC"));
  if (!descending.isEmpty())
    Log(MessageKind::Warning, entity,
        Tr("Column directions of the primary key of table \"%1\" not kept: %2")
            .arg(entity->GetName(), descending.join(QStringLiteral(", "))));
  if (!order.isEmpty()) {
    TKORAttributeIDs& key = entity->PKConstraint().GetAttributeIDs();
    // Columns already in the key by an earlier clause stay, after these.
    for (const QString& id : std::as_const(key))
      if (!order.contains(id.toInt())) order.append(id.toInt());
    key.SetIDs(order);
  }
  entity->PKConstraint().SetNameTemplate(name);
}

bool TKORSQLParser::TargetTemplateHas(QString TKORDatabaseSettings::*statement, QStringView placeholder) const {
  return m_dictionary && m_dictionary->DatabaseSettings().TemplateHas(statement, placeholder);
}

void TKORSQLParser::ReadKeyIndexWords(TKOREntity& entity, TSQLTokenRange tokens, int k, int open) {
  const int word = NextNonBlankAfter(k, tokens);
  if (word >= 0 && (SameWord(tokens.at(word), QLatin1StringView("CLUSTERED")) ||
                    SameWord(tokens.at(word), QLatin1StringView("NONCLUSTERED")))) {
    const QString type = UpperText(tokens.at(word));
    if (TargetTemplateHas(&TKORDatabaseSettings::SQLCreatePKConstraint, u"%keytype%"))
      entity.SetKeyType(type);
    else
      Log(MessageKind::Warning, &entity,
          Tr("The primary key of table \"%1\" is %2, which the target cannot write; it is made as the target makes "
             "keys.")
              .arg(entity.GetName(), type));
  }
  if (open < 0) return;
  const qsizetype after = AfterClosing(tokens, open);
  const QString options = ResolveStrings(TokensText(tokens, after, tokens.size()));
  if (options.isEmpty()) return;
  if (TargetTemplateHas(&TKORDatabaseSettings::SQLCreatePKConstraint, u"%keyoptions%"))
    entity.SetKeyOptions(options);
  else
    Log(MessageKind::Warning, &entity,
        Tr("Options of the primary key of table \"%1\" not kept: %2").arg(entity.GetName(), options));
}

void TKORSQLParser::ParseUnique(TKOREntity* entity, TKORAttribute* attribute, TSQLTokenRange tokens) {
  const int u = FindToken(QStringLiteral("UNIQUE"), 0, tokens);
  // UNIQUE INDEX and UNIQUE KEY are indexes.
  if (u < 0 || FindToken(QStringLiteral("INDEX"), u, tokens) >= 0 || FindToken(QStringLiteral("KEY"), u, tokens) >= 0)
    return;
  const QString name = ConstraintName(*this, tokens);
  if (attribute) {
    TKORConstraint* constraint =
        entity->AddTableConstraint(ConstraintType::Unique, ConstraintLevel::TableConstraint, name);
    constraint->GetAttributeIDs().AddAttribute(*attribute);
    return;
  }
  const int open = FindToken(QStringLiteral("("), u, tokens);
  if (NextNonBlankAfter(u, tokens) < 0 || open < 0 || NextNonBlankAfter(open, tokens) < 0) {
    Log(MessageKind::Error, nullptr,
        Tr("Invalid UNIQUE table constraint (\"%1\"). Constraint contains no columns.").arg(name));
    return;
  }
  const QStringList names = NameList(tokens, open + 1);
  if (names.isEmpty()) return;
  // MySQL names the index of UNIQUE name (columns) after the word between.
  const int named = NextNonBlankAfter(u, tokens);
  const QString indexName = name.isEmpty() && named >= 0 && named < open ? TokenName(tokens.at(named)) : name;
  // A column of it by prefix, which only an index holds: MySQL's unique
  // constraints are unique indexes.
  if (const TKeyParts parts = ReadKeyParts(*this, tokens, open + 1);
      parts.expressions.isEmpty() && !parts.Prefixes().isEmpty()) {
    AddIndex(*entity, MySQLIndexName(*entity, parts, indexName), QStringLiteral("UNIQUE"),
             parts.CommonSortOption().value_or(QString()), parts, {});
    return;
  }
  TKORConstraint* constraint =
      entity->AddTableConstraint(ConstraintType::Unique, ConstraintLevel::TableConstraint, indexName);
  for (const QString& column : names)
    if (auto* member = FindColumn(*entity, column))
      constraint->GetAttributeIDs().AddAttribute(*member);
}

void TKORSQLParser::ParseCheck(TKOREntity* entity, TKORAttribute* attribute, TSQLTokenRange tokens,
                               TKORDomain* domain) {
  const int c = FindTokenNext(QStringLiteral("CHECK"), 0, tokens);
  if (c < 0) return;
  const QString name = ConstraintName(*this, tokens);
  if (tokens.at(c) != u'(') {
    Log(MessageKind::Error, nullptr, Tr("Missing check clause in check constraint \"%1\".").arg(name));
    return;
  }
  // Joined in one buffer, made a string once.
  QVarLengthArray<QChar, 256> joined;
  int depth = 1;
  bool closed = false;
  for (qsizetype i = c + 1; i < tokens.size(); ++i) {
    const QString& token = tokens.at(i);
    if (token == u'(') {
      ++depth;
    } else if (token == u')' && --depth == 0) {
      closed = true;
      break;
    }
    // A line break inside the clause separates its words as a blank does.
    if (token.isEmpty()) {
      if (!joined.isEmpty() && joined.back() != u' ') joined.append(u' ');
    } else if (!(joined.isEmpty() && token == u' ')) {
      joined.append(token.constData(), token.size());
    }
  }
  if (!closed) {
    Log(MessageKind::Error, nullptr, Tr("Missing check clause in check constraint \"%1\".").arg(name));
    return;
  }
  const QString text =
      ResolveStrings(joined.isEmpty() ? QString() : QString(joined.constData(), joined.size())).trimmed();
  if (attribute) {
    if (!name.isEmpty()) attribute->CheckConstraint().SetName(name);
    attribute->SetCheckConstraint(text);
  } else if (domain) {
    domain->SetCheckConstraint(text);
  } else if (entity && !text.isEmpty()) {
    TKORConstraint* constraint =
        entity->AddTableConstraint(ConstraintType::Check, ConstraintLevel::TableConstraint, name);
    constraint->SetValue(text);
  }
}

void TKORSQLParser::ParseForeignKey(TKOREntity* entity, TKORAttribute* attribute, TSQLTokenRange tokens) {
  const int r = FindTokenNext(QStringLiteral("REFERENCES"), 0, tokens);
  if (r < 0 || !entity) return;
  TPendingForeignKey key;
  key.childID = entity->ID();
  key.name = ConstraintName(*this, tokens);
  key.parentName = ObjectName(tokens.at(r));
  if (NextTokenText(r, tokens) == u'(') key.parentColumns = NameList(tokens, NextNonBlankAfter(r, tokens) + 1);
  if (attribute) {
    key.childColumns.append(attribute->GetName());
  } else {
    const int k = FindTokenNext(QStringLiteral("FOREIGN"), 0, tokens);
    if (k >= 0 && SameWord(tokens.at(k), QLatin1StringView("KEY"))) {
      int open = NextNonBlankAfter(k, tokens);
      if (open >= 0 && tokens.at(open) != u'(') open = NextNonBlankAfter(open, tokens);  // MySQL's index name
      if (open >= 0 && tokens.at(open) == u'(') key.childColumns = NameList(tokens, open + 1);
    }
  }
  key.updateRule = RuleAfter(QStringLiteral("UPDATE"), r, tokens);
  key.deleteRule = RuleAfter(QStringLiteral("DELETE"), r, tokens);
  // Read once every table is known: a parent may stand later in the script,
  // and its key may come from a later ALTER TABLE.
  m_pendingForeignKeys.push_back(std::move(key));
}

void TKORSQLParser::ResolvePendingForeignKeys() {
  std::deque<TPendingForeignKey> pending;
  pending.swap(m_pendingForeignKeys);
  for (const TPendingForeignKey& key : pending) {
    try {
      auto* child = dynamic_cast<TKOREntity*>(m_dictionary->FindByID(key.childID));
      if (!child) continue;
      TKOREntity* parent = FindTable(key.parentName);
      if (!parent) {
        Log(MessageKind::Error, nullptr,
            Tr("Invalid relationship \"%1\". Parent entity (\"%2\") not found.")
                .arg(key.name, StripSchemaName(key.parentName)));
        continue;
      }
      AddRelationship(*parent, *child, key);
    } catch (const EKORError& error) {
      Log(MessageKind::Error, nullptr, Tr("Relationship \"%1\" could not be read: %2").arg(key.name, error.Message()));
    }
  }
}

void TKORSQLParser::AddRelationship(TKOREntity& parent, TKOREntity& child, const TPendingForeignKey& key) {
  QStringList parentColumns = key.parentColumns;
  if (parentColumns.isEmpty()) {
    QList<TKORAttribute*> keyColumns;
    parent.GetPrimaryKeyAttributes(keyColumns);
    for (const TKORAttribute* column : std::as_const(keyColumns)) parentColumns.append(column->GetName());
  }
  if (parentColumns.size() != key.childColumns.size()) {
    Log(MessageKind::Error, nullptr,
        Tr("Invalid relationship \"%1\" between \"%2\" and \"%3\". Number of parent columns and child columns differ.")
            .arg(key.name, parent.GetName(), child.GetName()));
    return;
  }
  QList<QPair<TKORAttribute*, TKORAttribute*>> pairs;
  QStringList missing;
  for (qsizetype i = 0; i < parentColumns.size(); ++i) {
    auto* parentColumn = FindColumn(parent, parentColumns.at(i));
    auto* childColumn = FindColumn(child, key.childColumns.at(i));
    if (parentColumn && childColumn)
      pairs.append(qMakePair(parentColumn, childColumn));
    else
      missing.append(parentColumn ? key.childColumns.at(i) : parentColumns.at(i));
  }
  // Without a pair the relationship would make its foreign key columns up
  // when the keys are synchronised.
  if (pairs.isEmpty()) {
    Log(MessageKind::Error, nullptr,
        Tr("Invalid relationship \"%1\" between \"%2\" and \"%3\". None of its columns were found.")
            .arg(key.name, parent.GetName(), child.GetName()));
    return;
  }

  // A relationship is always known by its template's name, never by a stored
  // one: a default name would only be made and indexed for nothing. Its names
  // and ends are set before it is listed, which then indexes it once.
  auto* relationship = dynamic_cast<TKORRelationship*>(
      m_dictionary->AddNewObject(KORObjectType::Relationship, QString(), [&](TKORNamedObject& object) {
        auto& made = dynamic_cast<TKORRelationship&>(object);
        if (!key.name.isEmpty()) made.SetNameTemplate(key.name);
        made.FKConstraint().SetNameTemplate(key.name);
        made.SetParentObjectID(parent.ID());
        made.SetChildObjectID(child.ID());
      }));
  relationship->SetUpdateRule(static_cast<TKORReferentialAction>(key.updateRule));
  relationship->SetDeleteRule(static_cast<TKORReferentialAction>(key.deleteRule));
  DoProgress("Adding relationship \"%1\".", *relationship);
  bool mandatory = true;
  for (const auto& [parentColumn, childColumn] : std::as_const(pairs)) {
    relationship->AddPair(parentColumn->ID(), childColumn->ID());
    mandatory = mandatory && childColumn->IsNotNull();
  }
  // The type follows the keys the script gave, so that a later key
  // synchronisation moves no column.
  relationship->SetMandatoryParent(mandatory);
  relationship->SetRelationshipType(relationship->HasIdentifyingKeys() ? TKORRelationshipKind::Identifying
                                                                       : TKORRelationshipKind::NonIdentifying);
  if (!missing.isEmpty())
    Log(MessageKind::Warning, relationship,
        Tr("Columns not found, their key pairs are left out: %1").arg(missing.join(QStringLiteral(", "))));
}

// The words an index statement is read by that the tokens hold (ASC and
// ASCENDING, DESC and DESCENDING alike).
static unsigned IndexWordsIn(TSQLTokenRange tokens) {
  static constexpr TWordBit kWords[] = {
      {"PRIMARY"_L1, kWordPrimary}, {"FOREIGN"_L1, kWordForeign}, {"UNIQUE"_L1, kWordUnique},
      {"FULLTEXT"_L1, kWordFulltext}, {"ASC"_L1, kWordAsc},       {"ASCENDING"_L1, kWordAsc},
      {"DESC"_L1, kWordDesc},       {"DESCENDING"_L1, kWordDesc},
  };
  static constexpr quint64 kLengths = WordLengths(kWords);
  return WordBitsIn(tokens, kWords, kLengths);
}

void TKORSQLParser::ParseIndex(TKOREntity* entity, TSQLTokenRange tokens) {
  const unsigned words = IndexWordsIn(tokens);
  if (words & (kWordPrimary | kWordForeign)) return;
  int k = FindTokenNext(QStringLiteral("INDEX"), 0, tokens);
  if (k < 0) k = FindTokenNext(QStringLiteral("KEY"), 0, tokens);
  if (k < 0 && (words & kWordFulltext)) k = FindTokenNext(QStringLiteral("FULLTEXT"), 0, tokens);
  if (k < 0) return;
  const QString name = tokens.at(k) == u'(' ? QString() : ObjectName(tokens.at(k));

  QString table;
  if (entity) {
    table = entity->GetName();
  } else {
    const int on = FindTokenNext(QStringLiteral("ON"), k, tokens);
    if (on < 0) {
      Log(MessageKind::Error, nullptr, Tr("Table in index \"%1\" not defined.").arg(name));
      return;
    }
    table = ObjectName(tokens.at(on));
  }
  const bool unique = words & kWordUnique;
  const int open = tokens.at(k) == u'(' ? k : FindToken(QStringLiteral("("), k, tokens);
  const TKeyParts parts = ReadKeyParts(*this, tokens, open < 0 ? -1 : open + 1);
  // An index on an expression cannot be held by the model, and the same
  // index on the columns alone is another index: it is named and left out.
  if (!parts.expressions.isEmpty()) {
    Log(MessageKind::Warning, nullptr,
        Tr("Index \"%1\" of table \"%2\" not kept: it indexes the expression %3, which the model cannot hold.")
            .arg(name, table, parts.expressions.join(QStringLiteral(", "))));
    return;
  }
  if (parts.columns.isEmpty()) {
    Log(MessageKind::Error, nullptr, Tr("Index columns for index \"%1\" not found.").arg(name));
    return;
  }
  // The direction of the whole index: one written before its columns
  // (Firebird's DESCENDING INDEX), else the one its columns share. Columns
  // of mixed directions keep each their own.
  QString sort;
  for (int i = NextNonBlank(0, tokens); i >= 0 && i < open; i = NextNonBlankAfter(i, tokens)) {
    if (SameWord(tokens.at(i), QLatin1StringView("DESC")) || SameWord(tokens.at(i), QLatin1StringView("DESCENDING")))
      sort = QStringLiteral("DESC");
    else if (SameWord(tokens.at(i), QLatin1StringView("ASC")) || SameWord(tokens.at(i), QLatin1StringView("ASCENDING")))
      sort = QStringLiteral("ASC");
  }
  const std::optional<QString> common = parts.CommonSortOption();
  if (sort.isEmpty() && common) sort = *common;
  // The options after the column list.
  QString options;
  const qsizetype after = AfterClosing(tokens, open);
  for (qsizetype i = after; i < tokens.size(); ++i)
    options += tokens.at(i).isEmpty() ? QStringLiteral("\r\n") : ResolveStrings(tokens.at(i));
  options = TrimBlanksAndLineBreaks(options);

  TKOREntity* target = entity ? entity : FindTable(table);
  if (!target) {
    Log(MessageKind::Error, nullptr,
        Tr("Invalid index \"%1\". Table \"%2\" not found in list of tables.").arg(name, table));
    return;
  }
  // SQL Server's CLUSTERED and NONCLUSTERED before INDEX are kept with its
  // type where the target has such a type.
  QString type = unique ? QStringLiteral("UNIQUE") : QString();
  if (words & kWordFulltext) type = QStringLiteral("FULLTEXT");
  QString unwritten;
  for (int i = NextNonBlank(0, tokens); i >= 0 && i < k; i = NextNonBlankAfter(i, tokens)) {
    if (!SameWord(tokens.at(i), QLatin1StringView("CLUSTERED")) &&
        !SameWord(tokens.at(i), QLatin1StringView("NONCLUSTERED")))
      continue;
    const QString word = UpperText(tokens.at(i));
    const QString clustered = unique ? QStringLiteral("UNIQUE ") + word : word;
    const QStringList codes = m_dictionary ? m_dictionary->DatabaseSettings().IdxTypeCodeList : QStringList();
    if (std::any_of(codes.cbegin(), codes.cend(), [&](const QString& code) { return SameText(code, clustered); }))
      type = clustered;
    else
      unwritten = word;
    break;
  }
  TKORIndex* index =
      AddIndex(*target, entity ? MySQLIndexName(*target, parts, name) : name, type, sort, parts, options);
  if (!unwritten.isEmpty())
    Log(MessageKind::Warning, index,
        Tr("Index \"%1\" of table \"%2\" is %3, which the target cannot write; it is made as the target makes "
           "indexes.")
            .arg(index->GetName(), target->GetName(), unwritten));
}

TKORIndex* TKORSQLParser::AddIndex(TKOREntity& target, const QString& name, const QString& type, const QString& sort,
                                   const TKeyParts& parts, const QString& options) {
  auto* index = target.AddChild<TKORIndex>();
  index->SetNameTemplate(name);
  DoProgress("Adding index \"%1\".", *index);
  index->SetIndexType(type);
  index->SetSortOption(sort);
  const bool ownSorts = !parts.CommonSortOption();
  QStringList mixed;
  QStringList operatorClasses;
  for (const TKeyPart& part : parts.columns) {
    auto* member = FindColumn(target, part.name);
    if (!member) continue;
    index->AttributeIDs().AddAttribute(*member);
    index->Columns().SetPrefixLength(member->ID(), part.prefixLength);
    if (ownSorts) {
      index->Columns().SetSortOption(member->ID(), part.sortOption);
      mixed.append(part.sortOption.isEmpty() ? part.name : part.name % u' ' % part.sortOption);
    }
    if (!part.operatorClass.isEmpty()) operatorClasses.append(part.name % u' ' % part.operatorClass);
  }
  index->SetIndexOptions(options);
  // What the target cannot write is kept in the model and named.
  const QStringList prefixes = parts.Prefixes();
  if (!prefixes.isEmpty() && !TargetTemplateHas(&TKORDatabaseSettings::SQLIndexColumn, u"%indexcolumnprefix%"))
    Log(MessageKind::Warning, index,
        Tr("Index \"%1\" of table \"%2\" indexes columns by prefix (%3); the target indexes whole columns.")
            .arg(name, target.GetName(), prefixes.join(QStringLiteral(", "))));
  if (!mixed.isEmpty() && !TargetTemplateHas(&TKORDatabaseSettings::SQLIndexColumn, u"%indexsortoption%"))
    Log(MessageKind::Warning, index,
        Tr("Column directions of index \"%1\" of table \"%2\" not kept: the target indexes all columns in one "
           "direction: %3")
            .arg(name, target.GetName(), mixed.join(QStringLiteral(", "))));
  if (!operatorClasses.isEmpty())
    Log(MessageKind::Warning, index,
        Tr("Operator classes of index \"%1\" of table \"%2\" not kept: %3")
            .arg(name, target.GetName(), operatorClasses.join(QStringLiteral(", "))));
  Log(MessageKind::Info, nullptr, m_indexImported, name);
  return index;
}

void TKORSQLParser::ParseAlterTable(TSQLTokenRange statement) {
  const int alter = NextNonBlank(0, statement);
  if (alter < 0 || !SameWord(NextTokenText(alter, statement), QLatin1StringView("TABLE"))) return;
  int b = FindTokenNext(QStringLiteral("TABLE"), alter, statement);
  if (b < 0) return;
  if (SameWord(statement.at(b), QLatin1StringView("ONLY"))) b = NextNonBlankAfter(b, statement);
  b = SkipIfExists(b, statement);
  if (b < 0) return;
  const QString table = ObjectName(statement.at(b));
  TKOREntity* entity = FindTable(table);
  if (!entity) {
    Log(MessageKind::Error, nullptr,
        Tr("Unable to add constraint defined in alter table statement because table \"%1\" can't be found.")
            .arg(table));
    return;
  }
  const int s = NextNonBlankAfter(b, statement);
  if (s < 0) return;

  // The alterations are split at the commas outside parentheses; each is
  // read when it adds something the model holds, and named in the log when
  // it is not read, so that nothing is passed over without a word.
  // SQL Server's ADD takes a list: ADD CONSTRAINT a ..., CONSTRAINT b ...;
  // a part that starts with no verb of its own goes on with the ADD before it.
  bool adding = false;
  auto readPart = [&](TSQLTokenRange part) {
    const int first = NextNonBlank(0, part);
    if (first < 0) return;
    // ADD may follow other words (SQL Server's WITH CHECK ADD CONSTRAINT).
    const int add = FindTokenAtDepth0(QStringLiteral("ADD"), 0, part);
    const QString word = UpperWord(part, first);
    const bool continued = add < 0 && adding &&
                           (word == u"CONSTRAINT" || word == u"PRIMARY" || word == u"UNIQUE" || word == u"CHECK" ||
                            word == u"FOREIGN" || word == u"DEFAULT");
    adding = add >= 0 || continued;
    const TSQLTokenRange clause = continued ? part : part.Mid(add + 1, part.size() - add - 1);
    if ((add < 0 && !continued) || !ReadAddClause(entity, clause))
      Log(MessageKind::Info, entity, Tr("ALTER TABLE clause not read: %1").arg(NameForMessage(part)));
  };
  int depth = 0;
  qsizetype partStart = s;
  for (qsizetype i = s; i < statement.size(); ++i) {
    const QString& token = statement.at(i);
    if (depth == 0 && token == u',') {
      readPart(statement.Mid(partStart, i - partStart));
      partStart = i + 1;
    } else if (token == u'(') {
      ++depth;
    } else if (token == u')') {
      --depth;
    }
  }
  readPart(statement.Mid(partStart, statement.size() - partStart));
}

bool TKORSQLParser::ReadAddClause(TKOREntity* entity, TSQLTokenRange clause) {
  int first = NextNonBlank(0, clause);
  if (first < 0) return false;
  if (SameWord(clause.at(first), QLatin1StringView("COLUMN"))) {
    first = NextNonBlankAfter(first, clause);
    if (first < 0) return false;
    return AddColumn(entity, clause.Mid(first, clause.size() - first));
  }
  if (clause.at(first) == u'(') {
    // ADD (c1 type, c2 type, CONSTRAINT ...): the elements of a table body.
    int depth = 0;
    qsizetype elementStart = first + 1;
    bool read = true;
    for (qsizetype i = first + 1; i < clause.size(); ++i) {
      const QString& token = clause.at(i);
      const bool closing = token == u')' && depth == 0;
      if ((depth == 0 && token == u',') || closing) {
        read = ReadAddClause(entity, clause.Mid(elementStart, i - elementStart)) && read;
        elementStart = i + 1;
        if (closing) break;
      } else if (token == u'(') {
        ++depth;
      } else if (token == u')') {
        --depth;
      }
    }
    return read;
  }
  static constexpr QLatin1StringView kClauseStarts[] = {
      "CONSTRAINT"_L1, "PRIMARY"_L1, "UNIQUE"_L1,  "CHECK"_L1,   "FOREIGN"_L1,
      "KEY"_L1,        "INDEX"_L1,   "FULLTEXT"_L1, "SPATIAL"_L1, "DEFAULT"_L1,
  };
  bool clauseWord = false;
  for (const QLatin1StringView word : kClauseStarts) clauseWord = clauseWord || SameWord(clause.at(first), word);
  if (!clauseWord) return AddColumn(entity, clause.Mid(first, clause.size() - first));

  const unsigned words = ClauseWordsIn(clause);
  if (words & kWordPrimary) ParsePrimaryKey(entity, nullptr, clause);
  if (words & kWordUnique) ParseUnique(entity, nullptr, clause);
  if (words & kWordCheck) ParseCheck(entity, nullptr, clause, nullptr);
  if (words & kWordReferences) ParseForeignKey(entity, nullptr, clause);
  if (words & kWordDefault) ParseDefaultFor(entity, clause);
  // ADD INDEX, ADD [UNIQUE] KEY, ADD FULLTEXT: an index of this table.
  const QString word = UpperWord(clause, first);
  if (word == u"INDEX" || word == u"KEY" || word == u"FULLTEXT" || word == u"SPATIAL" ||
      (word == u"UNIQUE" && (FindToken(QStringLiteral("INDEX"), first, clause) >= 0 ||
                             FindToken(QStringLiteral("KEY"), first, clause) >= 0)))
    ParseIndex(entity, clause);
  return true;
}

bool TKORSQLParser::AddColumn(TKOREntity* entity, TSQLTokenRange element) {
  const int n = NextNonBlank(0, element);
  if (n < 0) return false;
  const QString name = TokenName(element.at(n));
  if (FindColumn(*entity, name)) {
    Log(MessageKind::Error, entity,
        Tr("Column \"%1\" is added a second time; the second definition is passed over.").arg(name));
    return true;
  }
  return ParseColumn(entity, element);
}

void TKORSQLParser::ParseDefaultFor(TKOREntity* entity, TSQLTokenRange tokens) {
  const int d = FindToken(QStringLiteral("DEFAULT"), 0, tokens);
  if (d < 0) return;
  const int f = FindTokenAtDepth0(QStringLiteral("FOR"), d, tokens);
  const int column = NextNonBlankAfter(f, tokens);
  if (f < 0 || column < 0) return;
  auto* attribute = FindColumn(*entity, TokenName(tokens.at(column)));
  if (!attribute) return;
  // DEFAULT <expression> FOR column: the expression as ParseDefault reads it.
  QStringList expression{QStringLiteral("DEFAULT"), QStringLiteral(" ")};
  for (int i = d + 1; i < f; ++i) expression.append(tokens.at(i));
  expression.append(QString());
  ParseDefault(0, attribute, expression, nullptr);
}
