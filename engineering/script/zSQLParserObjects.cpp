// The SQL script importer's readers of the statements that are no tables:
// domains and user types, views, sequences and generators, descriptions,
// triggers, procedures and functions; Firebird's indexes on an expression;
// what the model keeps in its begin script; and identity columns on a target
// that fills them from a sequence.

#include "zSQLParser.h"

#include "zAttribute.h"
#include "zDataDictionary.h"
#include "zDataType.h"
#include "zDataTypesFile.h"
#include "zDatabaseSettings.h"
#include "zDomain.h"
#include "zEntity.h"
#include "zIndex.h"
#include "zProcedure.h"
#include "zSQLParserTokens.h"
#include "zSequence.h"
#include "zSettingsList.h"
#include "zSqlText.h"
#include "zStrings.h"
#include "zTrigger.h"
#include "zView.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>

using namespace SQLParserTokens;

namespace {

// The context "SQLParser" is part of the key Qt looks a translation up by, so changing it here
// would leave these messages untranslated.
QString Tr(const char* text) { return QCoreApplication::translate("SQLParser", text); }

// An integer token; `fallback` when it is none.
int IntegerAt(TSQLTokenRange tokens, int position, int fallback) {
  // A negative position is how the token searches report that nothing was found, so callers pass a
  // search result straight in. The fallback also covers a token that is no number and one too
  // large for an int.
  if (position < 0) return fallback;
  bool ok = false;
  const int value = tokens.at(position).toInt(&ok);
  return ok ? value : fallback;
}

bool IsNumberText(const QString& text) {
  bool ok = false;
  text.toLongLong(&ok);
  if (!ok) text.toDouble(&ok);
  return ok;
}

}  // namespace

// ---- Descriptions ---------------------------------------------------------------------------

void TKORSQLParser::ParseComment(TSQLTokenRange statement) {
  // FindTokenNext gives the position of the token that follows the word, not of the word itself.
  // In COMMENT ON TABLE orders IS 'x', `after` is at ON, `kindAt` at TABLE, `o` at orders and `t`
  // at the literal. A statement with the word COMMENT is not tried as a procedure call afterwards.
  const int after = FindTokenNext(QStringLiteral("COMMENT"), 0, statement);
  if (after >= 0) {
    if (!SameWord(statement.at(after), QLatin1StringView("ON")) || FindToken(QStringLiteral("IS"), 0, statement) < 0)
      return;
    const int kindAt = NextNonBlankAfter(after, statement);
    if (kindAt < 0) return;
    const QString kind = UpperText(statement.at(kindAt));
    const int o = NextNonBlankAfter(kindAt, statement);
    const int t = FindTokenNext(QStringLiteral("IS"), kindAt, statement);
    if (o < 0 || t < 0) return;
    const QString description = TokenName(statement.at(t));
    // The object's name: its parts split at the dots outside quotes (quoted
    // parts are placeholders here), each unquoted.
    QStringList parts;
    for (const QString& part : statement.at(o).split(u'.')) parts.append(TokenName(part));
    // Kinds other than TABLE and COLUMN are passed over without a message, and so is a table or
    // column that the model does not have.
    if (kind == u"TABLE") {
      if (TKOREntity* entity = FindTable(parts.join(u'.'))) entity->SetDescription(description);
    } else if (kind == u"COLUMN" && parts.size() >= 2) {
      // schema.table.column or table.column
      TKOREntity* entity = FindTable(parts.mid(0, parts.size() - 1).join(u'.'));
      if (!entity) return;
      if (auto* attribute = FindColumn(*entity, parts.last()))
        attribute->SetDescription(description);
    }
    return;
  }

  // The other form of description is SQL Server's procedure call, which scripts write with either
  // EXEC or EXECUTE. The schema is stripped before the name is compared, so
  // sys.sp_addextendedproperty matches too.
  const int procedure = FindTokenNext(QStringLiteral("EXEC"), 0, statement);
  const int call = procedure >= 0 ? procedure : FindTokenNext(QStringLiteral("EXECUTE"), 0, statement);
  if (call < 0 || !UpperText(StripSchemaName(TokenName(statement.at(call))))
                       .endsWith(QLatin1StringView("SP_ADDEXTENDEDPROPERTY")))
    return;
  QStringList arguments;
  // Blanks and commas are dropped so that an index into `arguments` is the place of the argument
  // in the call. For N'MS_Description', N'Total', N'SCHEMA', N'dbo', N'TABLE', N'orders',
  // N'COLUMN', N'total' there are eight entries, with the table at 5 and the column at 7.
  for (qsizetype i = NextNonBlankAfter(call, statement); i >= 0 && i < statement.size(); ++i) {
    const QString& token = statement.at(i);
    if (!IsBlankToken(token) && token != u',') arguments.append(LiteralText(token));
  }
  if (arguments.size() < 5) return;
  const QString property = UpperText(arguments.at(0));
  if (property != u"MS_DESCRIPTION" && property != u"DESCRIPTION" && property != u"TABLE DESCRIPTION" &&
      property != u"COLUMN DESCRIPTION")
    return;
  // name, value, level 0 type, schema, level 1 type, table [, level 2 type, column]
  const QString value = arguments.at(1);
  const QString schema = arguments.at(3);
  if (arguments.size() < 6) return;
  const QString table = arguments.at(5);
  // The column is taken just from a call with exactly eight arguments. With any other count, or
  // with NULL in that place, the name stays empty and the description goes to the table.
  QString column = arguments.size() == 8 ? arguments.at(7) : QString();
  if (SameWord(column, QLatin1StringView("NULL"))) column.clear();
  // The bare table name is tried first and the name with its schema second, so a model that keeps
  // either form is matched.
  TKOREntity* entity = m_dictionary->FindEntity(table);
  if (!entity) entity = m_dictionary->FindEntity(schema + u'.' + table);
  if (!entity) return;
  if (column.isEmpty()) {
    entity->SetDescription(value);
  } else if (auto* attribute = FindColumn(*entity, column)) {
    attribute->SetDescription(value);
  }
}

// Turns a literal's token back into its plain text: the placeholder is resolved first, because the
// N prefix and the quotes can be seen only in the real text. N'Total' becomes 'Total' and then
// Total.
QString TKORSQLParser::LiteralText(const QString& token) const {
  // N'...' is a literal of national characters.
  QString text = ResolveStrings(token);
  // Three characters is the shortest such literal, N'', which also keeps at(1) in range. Just the
  // N goes; the quote has to stay for UnquoteName to recognise the text as quoted.
  if (text.size() >= 3 && (text.front() == u'N' || text.front() == u'n') && text.at(1) == u'\'') text.remove(0, 1);
  return UnquoteName(text);
}

// ---- Domains ------------------------------------------------------------------------------

void TKORSQLParser::ParseCreateDomain(TSQLTokenRange statement) {
  // Position 0 is refused along with -1: DOMAIN has to follow another word, such as CREATE, to be
  // the kind of object being made.
  const int d = FindToken(QStringLiteral("DOMAIN"), 0, statement);
  if (d <= 0) return;
  const int n = SkipIfExists(NextNonBlankAfter(d, statement), statement);
  if (n < 0) {
    Log(MessageKind::Error, nullptr, Tr("Invalid CREATE DOMAIN statement found."));
    return;
  }
  const QString name = ObjectName(statement.at(n));
  // AS is optional, so CREATE DOMAIN d AS INTEGER and CREATE DOMAIN d INTEGER both leave `t` at
  // INTEGER. The name is read before the type is checked, so the error below can mention it.
  const int as = FindToken(QStringLiteral("AS"), n, statement);
  const int t = as >= 0 ? NextNonBlankAfter(as, statement) : NextNonBlankAfter(n, statement);
  if (t < 0) {
    Log(MessageKind::Error, nullptr, Tr("Invalid CREATE DOMAIN statement for domain \"%1\".").arg(name));
    return;
  }
  auto* domain = m_dictionary->AddNewObject<TKORDomain>(KORObjectType::Domain, name);
  // Both readers that add a domain, this one and ParseAddType, clear this flag; another path that
  // adds one has to keep the pairing.
  m_withoutDomains = false;
  DoProgress("Adding domain \"%1\".", *domain);
  ParseDataType(t, nullptr, statement, domain);
  // The default is emptied after the type is read and before DEFAULT is looked for, so a domain
  // without that clause ends with no default. Swapping these steps would wipe the value
  // ParseDefault has just set.
  domain->SetDefaultValue(QString());
  // Depth 0 keeps the search out of parentheses, so the word DEFAULT inside a CHECK condition is
  // not mistaken for the clause.
  const int dflt = FindTokenAtDepth0(QStringLiteral("DEFAULT"), t, statement);
  if (dflt >= 0) ParseDefault(dflt, nullptr, statement, domain);
  ParseCheck(nullptr, nullptr, statement, domain);
}

// Reads SQL Server's EXEC sp_addtype 'phone', 'varchar(20)' as a domain, since a user type of this
// kind is a name for a base type. Arguments after the second are not read.
void TKORSQLParser::ParseAddType(TSQLTokenRange statement) {
  int e = FindTokenNext(QStringLiteral("EXEC"), 0, statement);
  if (e < 0) e = FindTokenNext(QStringLiteral("EXECUTE"), 0, statement);
  if (e < 0 || !UpperText(statement.at(e)).contains(QLatin1StringView("SP_ADDTYPE"))) return;
  const int p = NextNonBlankAfter(e, statement);
  if (p < 0) return;
  const QString name = LiteralText(statement.at(p));
  if (name.isEmpty()) return;
  auto* domain = m_dictionary->AddNewObject<TKORDomain>(KORObjectType::Domain, name);
  m_withoutDomains = false;
  DoProgress("Adding domain \"%1\".", *domain);
  const int comma = NextNonBlankAfter(p, statement);
  // The comma is skipped when there is one; otherwise the token after the name is itself taken as
  // the type. The domain is already in the model here, so a call that ends after the name still
  // leaves it there.
  const int a = comma >= 0 && statement.at(comma) == u',' ? NextNonBlankAfter(comma, statement) : comma;
  if (a < 0) return;
  // The whole type is one string literal in the statement. Its text has to be tokenized anew
  // before ParseDataType can see a type name and a length, and positions then count from the start
  // of the new list.
  const QStringList typeTokens = TokenizeSQL(LiteralText(statement.at(a)));
  ParseDataType(NextNonBlank(0, typeTokens), nullptr, typeTokens, domain);
}

// ---- Views and sequences ------------------------------------------------------------------

void TKORSQLParser::ParseCreateView(TSQLTokenRange statement) {
  // `c` is the first word of the statement, and the view's code is later kept from there, not just
  // from the query after AS.
  const int c = NextNonBlank(0, statement);
  const int view = CreateKindPosition(statement);
  if (c < 0 || view < 0 || !SameWord(statement.at(view), QLatin1StringView("VIEW"))) return;
  const int v = SkipIfExists(NextNonBlankAfter(view, statement), statement);
  const int s = FindToken(QStringLiteral("AS"), v, statement);
  if (v < 0 || s < 0) return;
  const QString name = ObjectName(statement.at(v));
  // A later definition of a view replaces the earlier one, as the script
  // itself does (dumps create a stand-in first).
  TKORView* object = m_viewsIndexed ? m_views.value(TNameKey(name)) : m_dictionary->FindView(name);
  if (!object) {
    object = m_dictionary->AddNewObject<TKORView>(KORObjectType::View, name);
    // Keyed by the name it took, as the dictionary finds it.
    if (m_viewsIndexed) {
      // operator[] creates a null entry for a new key, so null here means the name is free. An
      // entry that already exists is left alone and goes on answering for that name. While
      // m_viewsIndexed is set, a view added without this step would not be found by the lookup
      // above.
      TKORView*& indexed = m_views[TNameKey(object->GetName())];
      if (!indexed) indexed = object;
    }
  }
  DoProgress("Adding view \"%1\".", *object);
  object->SetCode(CodeText(statement, c, name, QStringLiteral("%viewname%")));
  Log(MessageKind::Info, nullptr, Tr("View \"%1\" successfully imported.").arg(name));
}

void TKORSQLParser::ParseCreateSequence(TSQLTokenRange statement) {
  // The kind word is located but not compared, so SEQUENCE and GENERATOR are read alike. The
  // caller must already know that the statement creates one of them.
  const int kind = CreateKindPosition(statement);
  if (kind < 0) return;
  const int n = SkipIfExists(NextNonBlankAfter(kind, statement), statement);
  if (n < 0) return;
  const QString name = ObjectName(statement.at(n));

  // Each clause is searched from the name on its own, so their order does not matter, and BY and
  // WITH may be left out. CREATE SEQUENCE s START WITH 100 INCREMENT BY 5 gives seed 100 and
  // increment 5; without the clauses they are 0 and 1.
  int increment = 1;
  if (int b = FindTokenNext(QStringLiteral("INCREMENT"), n, statement); b >= 0) {
    if (SameWord(statement.at(b), QLatin1StringView("BY"))) b = NextNonBlankAfter(b, statement);
    increment = IntegerAt(statement, b, 1);
  }
  int seed = 0;
  if (int d = FindTokenNext(QStringLiteral("START"), n, statement); d >= 0) {
    if (SameWord(statement.at(d), QLatin1StringView("WITH"))) d = NextNonBlankAfter(d, statement);
    seed = IntegerAt(statement, d, 0);
  }
  // The number test also sorts out the negated form. In NO MINVALUE CACHE 20 the token after
  // MINVALUE is CACHE, which is no number, so NOMINVALUE stays. MAXVALUE below works the same way.
  QString min = QStringLiteral("NOMINVALUE");
  if (const int m = FindTokenNext(QStringLiteral("MINVALUE"), n, statement); m >= 0 && IsNumberText(statement.at(m)))
    min = statement.at(m);
  QString max = QStringLiteral("NOMAXVALUE");
  if (const int m = FindTokenNext(QStringLiteral("MAXVALUE"), n, statement); m >= 0 && IsNumberText(statement.at(m)))
    max = statement.at(m);

  auto* sequence = m_dictionary->AddNewObject<TKORSequence>(KORObjectType::Sequence, name);
  sequence->SetIncrement(increment);
  sequence->SetSeed(seed);
  sequence->SetMax(max);
  sequence->SetMin(min);
  DoProgress("Adding sequence/generator \"%1\".", *sequence);
  Log(MessageKind::Info, nullptr, Tr("Sequence \"%1\" successfully imported.").arg(name));
}

void TKORSQLParser::ParseSetGenerator(TSQLTokenRange statement) {
  // Reads SET GENERATOR g TO 100. The sequence must have been imported before this statement; a
  // name the model does not know is passed over.
  const int n = FindTokenNext(QStringLiteral("GENERATOR"), 0, statement);
  const int to = n >= 0 ? NextNonBlankAfter(n, statement) : -1;
  if (to < 0 || !SameWord(statement.at(to), QLatin1StringView("TO"))) return;
  // The value a generator is set to is its start, as START WITH gives it.
  TKORSequence* sequence = m_dictionary->FindSequence(ObjectName(statement.at(n)));
  const int at = NextNonBlankAfter(to, statement);
  // `read` tells a real 0 from a value that could not be read. Without it, a token that is no int
  // would reset the seed to 0.
  bool read = false;
  const int value = at >= 0 ? statement.at(at).toInt(&read) : 0;
  if (sequence && read) sequence->SetSeed(value);
}

// ---- Code objects -------------------------------------------------------------------------

bool TKORSQLParser::ParseTrigger(TSQLTokenRange code) {
  // The result says whether the text was a trigger, not whether it was imported: refused triggers
  // return true as well, after logging why. False leaves the text free to be read as something
  // else, such as by ParseProcedure.
  const int kind = CodeKindPosition(code);
  if (kind < 0 || !SameWord(code.at(kind), QLatin1StringView("TRIGGER"))) return false;
  // From here on the text is a trigger: it never becomes a procedure.
  const int c = NextNonBlank(0, code);
  const int n = NextNonBlankAfter(kind, code);
  if (n < 0) {
    Log(MessageKind::Error, nullptr, Tr("Invalid trigger: it has no name."));
    return true;
  }
  const QString name = ObjectName(code.at(n));
  // The table follows whichever of ON and FOR comes first. In TRIGGER t ON orders FOR INSERT and
  // in TRIGGER t BEFORE INSERT ON orders FOR EACH ROW that is ON; in TRIGGER t FOR orders BEFORE
  // INSERT it is FOR. When one word is absent its position is -1, so qMax picks the other.
  const int on = FindToken(QStringLiteral("ON"), n, code);
  const int forWord = FindToken(QStringLiteral("FOR"), n, code);
  int word = -1;
  if (on >= 0 && forWord >= 0)
    word = NextNonBlankAfter(qMin(on, forWord), code);
  else if (on >= 0 || forWord >= 0)
    word = NextNonBlankAfter(qMax(on, forWord), code);
  // The first of two positions that are found; -1 when neither is.
  const auto firstOf = [](int a, int b) { return a < 0 ? b : b < 0 ? a : qMin(a, b); };
  // The first AS or BEGIN marks where the body starts. For an ALTER, an ON or FOR beyond that
  // point belongs to the body, as in a join condition, and does not name the trigger's table.
  const int header = firstOf(FindToken(QStringLiteral("AS"), n, code), FindToken(QStringLiteral("BEGIN"), n, code));
  const int tableWord = firstOf(on, forWord);
  if (SameWord(code.at(c), QLatin1StringView("ALTER")) && (tableWord < 0 || (header >= 0 && tableWord > header))) {
    // ALTER TRIGGER x INACTIVE, POSITION n, or a new body: the trigger's
    // state and a body without its table have no place in the model.
    Log(MessageKind::Warning, nullptr,
        Tr("ALTER TRIGGER \"%1\" not kept: %2").arg(name, NameForMessage(code.Mid(n + 1, code.size() - n - 1))));
    return true;
  }
  const QString table = word >= 0 ? TokenName(code.at(word)) : QString();
  TKOREntity* entity = table.isEmpty() ? nullptr : FindTable(table);
  // The table is looked up first by the token's own text and only then by what ObjectName makes of
  // it.
  if (!entity && word >= 0) entity = FindTable(ObjectName(code.at(word)));
  // A trigger is stored as a child of its table, so the table has to be in the model before the
  // trigger is read.
  if (!entity) {
    Log(MessageKind::Error, nullptr,
        Tr("Invalid trigger \"%1\". Table \"%2\" not found in list of tables.").arg(name, table));
    return true;
  }
  // A restated trigger (ALTER TRIGGER, or a second definition) replaces the code.
  auto* trigger = dynamic_cast<TKORTrigger*>(entity->Triggers().FindByName(name));
  if (!trigger) {
    trigger = entity->AddChild<TKORTrigger>();
    trigger->SetName(name);
  }
  DoProgress("Adding trigger \"%1\".", *trigger);
  trigger->SetCode(CodeText(code, c, name, QStringLiteral("%triggername%")));
  Log(MessageKind::Info, nullptr, Tr("Trigger \"%1\" successfully imported.").arg(name));
  return true;
}

void TKORSQLParser::ParseProcedure(TSQLTokenRange code) {
  const int kind = CodeKindPosition(code);
  // Triggers are turned away here too, so this method does not depend on ParseTrigger having been
  // asked first. Any other kind that CodeKindPosition finds is stored as a procedure object.
  if (kind < 0 || SameWord(code.at(kind), QLatin1StringView("TRIGGER"))) return;
  const int c = NextNonBlank(0, code);
  int n = NextNonBlankAfter(kind, code);
  // PACKAGE BODY name
  if (n >= 0 && SameWord(code.at(n), QLatin1StringView("BODY"))) n = NextNonBlankAfter(n, code);
  // An opening parenthesis where the name should be means the code has no name to file it under.
  if (n < 0 || code.at(n) == u'(') return;
  const QString name = ObjectName(code.at(n));
  // Dumps declare a procedure first and give its body later by ALTER
  // PROCEDURE: the later text replaces the earlier.
  TKORProcedure* procedure = m_dictionary->FindProcedure(name);
  if (!procedure) {
    procedure = m_dictionary->AddNewObject<TKORProcedure>(KORObjectType::Procedure, name);
  }
  DoProgress("Adding procedure \"%1\".", *procedure);
  procedure->SetCode(CodeText(code, c, name, QStringLiteral("%procname%")));
  Log(MessageKind::Info, nullptr, Tr("Procedure \"%1\" successfully imported.").arg(name));
}

// ---- What the model holds no object for -----------------------------------------------------

void TKORSQLParser::KeepInBeginScript(TSQLTokenRange statement) {
  const int first = NextNonBlank(0, statement);
  if (first < 0) return;
  // A target without begin scripts gets a warning that quotes the statement, so what is dropped
  // can be seen in the log.
  if (!m_dictionary->DatabaseSettings().enablebeginendscripts) {
    Log(MessageKind::Warning, nullptr,
        Tr("Statement not kept: the model has no object for it and the target no begin script: %1")
            .arg(NameForMessage(statement)));
    return;
  }
  // The statements go in the order of the script, each ended by the target's
  // terminator, ahead of everything the model creates.
  const QString key = QStringLiteral("BeginDatabaseScript");
  TKORSettingsList& settings = m_dictionary->DDSETTINGS();
  const QString script = settings.GetValue(key);
  // There is no object name to put a placeholder for, hence the two empty strings. The terminator
  // is stored as a placeholder too, not as a fixed character.
  const QString text = CodeText(statement, first, QString(), QString()) + QStringLiteral("%terminator%");
  // The stored script is read and written back with the new text at its end, so whatever it
  // already held stays in front. Two statements A and B give A%terminator%, a line break, then
  // B%terminator%.
  settings.StoreValue(key, script.isEmpty() ? text : script + QStringLiteral("\r\n") + text);
  Log(MessageKind::Info, nullptr,
      Tr("Kept in the model's begin script, as the model has no object for it: %1").arg(NameForMessage(statement)));
}

// Walks the finished model, so it has to run after the script's tables, sequences and triggers are
// in place: the set of taken names is gathered once at the start and then grows just by the names
// given out here.
void TKORSQLParser::SimulateIdentityColumns() {
  const TKORDatabaseSettings& settings = m_dictionary->DatabaseSettings();
  const int mode = settings.simulateautonumber;
  if (mode != 2 && mode != 3) return;
  const TSLDatatypes& types = m_dictionary->DataTypes();
  QList<TKOREntity*> entities;
  m_dictionary->GetEntities(entities);
  // Sequences and triggers share the server's names with each other's kind
  // on some targets: a name is made unique among both.
  QSet<QString> taken;
  QList<TKORSequence*> sequences;
  m_dictionary->GetSequences(sequences);
  for (const TKORSequence* sequence : std::as_const(sequences)) taken.insert(FoldName(sequence->GetName()));
  for (const TKOREntity* entity : std::as_const(entities))
    for (const TKORNamedObject* trigger : entity->Triggers()) taken.insert(FoldName(trigger->GetName()));
  // Cuts the base to the target's limit, and on a clash cuts it further so that the suffix fits as
  // well. With a limit of 10, SEQ_orders_id becomes SEQ_orders; if that is taken, eight characters
  // and _2 give SEQ_orde_2. Names are compared folded, and the result is recorded at once so the
  // next call cannot return it again.
  const auto uniqueName = [&taken](const QString& base, int maxLength) {
    const int length = maxLength > 0 ? maxLength : static_cast<int>(base.size());
    QString name = base.left(length);
    for (int number = 2; taken.contains(FoldName(name)); ++number) {
      const QString suffix = u'_' + QString::number(number);
      name = base.left(length - suffix.size()) + suffix;
    }
    taken.insert(FoldName(name));
    return name;
  };
  // The prefix follows the target's own word for the object: a label such as Generator gives GEN_,
  // anything else SEQ_.
  const QString prefix =
      settings.seqlabel.startsWith(QLatin1StringView("Gen"), Qt::CaseInsensitive) ? QStringLiteral("GEN_") : QStringLiteral("SEQ_");
  for (TKOREntity* entity : std::as_const(entities)) {
    for (TKORNamedObject* object : entity->Attributes()) {
      auto* attribute = static_cast<TKORAttribute*>(object);
      const TKORDataType& type = attribute->GetDataType();
      // For both IDs -1 means none. Columns typed by a domain are left out, and so are those that
      // already have a sequence, which also keeps a repeated run from giving a column a second
      // one.
      if (!type.AutoNumber() || attribute->GetDomainID() != -1 || attribute->GetSequenceID() != -1) continue;
      // A type that writes the identity itself needs nothing more.
      const int index = types.IndexOfName(type.ListName());
      // A type name the target does not list has no definition to consult, so its column is
      // skipped; the index must be checked before GetDefinition uses it.
      if (index < 0 || !types.GetDefinition(index).PhysAutoNumber.trimmed().isEmpty()) continue;
      if (!types.IsNumericType(type.ListName())) continue;
      const QString base = entity->GetName() + u'_' + attribute->GetName();
      auto* sequence = m_dictionary->AddNewObject<TKORSequence>(
          KORObjectType::Sequence, uniqueName(prefix + base, settings.maxsequencenamelength));
      sequence->SetSeed(type.Seed());
      // The column refers to the sequence by ID, so the sequence must be in the dictionary first.
      attribute->SetSequenceID(sequence->ID());
      QString filled = Tr("the %1 \"%2\"").arg(settings.seqlabel.toLower(), sequence->GetName());
      // No trigger is created in this method. One that the column refers to by now, and that is
      // found among its table's triggers, is renamed after table and column, as in BI_orders_id,
      // and is mentioned in the message.
      if (auto* trigger = entity->Triggers().FindByID(attribute->GetAutonumberTriggerID())) {
        trigger->SetName(uniqueName(QStringLiteral("BI_") + base, settings.maxtriggernamelength));
        filled += Tr(" and the trigger \"%1\"").arg(trigger->GetName());
      }
      Log(MessageKind::Info, attribute,
          Tr("Identity column \"%1\" is filled by %2: the target has no identity columns.")
              .arg(attribute->GetFullName(), filled));
    }
  }
}

// ---- Indexes on an expression -------------------------------------------------------------

bool TKORSQLParser::ParseComputedIndex(TSQLTokenRange statement) {
  // False means the statement has no COMPUTED clause and is left to another reader; true means it
  // was dealt with here, even if it ended in an error or warning. In CREATE DESCENDING INDEX ix ON
  // orders COMPUTED BY (UPPER(name)), `k` is at ix and `on` at orders.
  const int k = FindTokenNext(QStringLiteral("INDEX"), 0, statement);
  const int on = k < 0 ? -1 : FindTokenNext(QStringLiteral("ON"), k, statement);
  // Only depth 0 counts, so an ordinary index on a column called computed, as in ON orders
  // (computed), is not taken for one on an expression.
  const int computed = on < 0 ? -1 : FindTokenAtDepth0(QStringLiteral("COMPUTED"), on, statement);
  if (computed < 0) return false;
  const QString name = ObjectName(statement.at(k));
  const QString table = ObjectName(statement.at(on));
  int open = NextNonBlankAfter(computed, statement);
  if (open >= 0 && SameWord(statement.at(open), QLatin1StringView("BY"))) open = NextNonBlankAfter(open, statement);
  if (open < 0 || statement.at(open) != u'(') {
    Log(MessageKind::Error, nullptr, Tr("Expression of index \"%1\" not found.").arg(name));
    return true;
  }
  const QString expression = InnerText(statement, open);
  const TKORDatabaseSettings& settings = m_dictionary->DatabaseSettings();
  if (!settings.enableindexexpressions) {
    Log(MessageKind::Warning, nullptr,
        Tr("Index \"%1\" of table \"%2\" not kept: it indexes the expression %3, which the model cannot hold.")
            .arg(name, table, expression));
    return true;
  }
  TKOREntity* entity = FindTable(table);
  if (!entity) {
    Log(MessageKind::Error, nullptr,
        Tr("Invalid index \"%1\". Table \"%2\" not found in list of tables.").arg(name, table));
    return true;
  }
  // The words before INDEX: UNIQUE and the order, in the target's own words.
  bool unique = false;
  QString order;
  // `k` is the position of the index name, so the loop sees just the words ahead of it and a table
  // or column called UNIQUE cannot set the flag.
  for (int i = NextNonBlank(0, statement); i >= 0 && i < k; i = NextNonBlankAfter(i, statement)) {
    const QString word = UpperText(statement.at(i));
    if (word == u"UNIQUE") unique = true;
    // The order is cut to its short form, DESCENDING to DESC and ASCENDING to ASC, so that it is a
    // prefix of the target's code whether that is the short or the long word.
    if (word.startsWith(u"ASC") || word.startsWith(u"DESC")) order = word.left(word.startsWith(u"ASC") ? 3 : 4);
  }
  auto* index = entity->AddChild<TKORIndex>();
  index->SetNameTemplate(name);
  DoProgress("Adding index \"%1\".", *index);
  if (unique) index->SetIndexType(QStringLiteral("UNIQUE"));
  if (!order.isEmpty()) {
    // The first code with that prefix wins. When the target lists none, the sort option is left as
    // the new index has it.
    for (const QString& code : settings.IdxOrderCodeList) {
      if (code.startsWith(order, Qt::CaseInsensitive)) {
        index->SetSortOption(code);
        break;
      }
    }
  }
  // The expression is carried as option text and no column is added to the index here. InnerText
  // gave what stands inside the parentheses, so they are put back: UPPER(name) becomes COMPUTED BY
  // (UPPER(name)).
  index->SetIndexOptions(QStringLiteral("COMPUTED BY (") + expression + u')');
  Log(MessageKind::Info, nullptr, m_indexImported, name);
  return true;
}

// Rewrites ASC and DESC on the model's indexes to the target's own spelling, so it has to run once
// the indexes are there. If the target lists ASCENDING and DESCENDING, the map holds ASC to
// ASCENDING and DESC to DESCENDING.
void TKORSQLParser::FitIndexOrderCodes() {
  const QStringList& codes = m_dictionary->DatabaseSettings().IdxOrderCodeList;
  QHash<QString, QString> fitted;
  for (const QLatin1StringView order : {QLatin1StringView("ASC"), QLatin1StringView("DESC")}) {
    // A target that lists the short word itself needs no change for that order; if this holds for
    // both, the map stays empty and the walk over the tables is skipped.
    if (codes.contains(order, Qt::CaseInsensitive)) continue;
    for (const QString& code : codes) {
      if (code.startsWith(order, Qt::CaseInsensitive)) {
        fitted.insert(order, code);
        break;
      }
    }
  }
  if (fitted.isEmpty()) return;
  QList<TKOREntity*> entities;
  m_dictionary->GetEntities(entities);
  for (TKOREntity* entity : std::as_const(entities)) {
    for (TKORNamedObject* object : entity->Indexes()) {
      auto* index = static_cast<TKORIndex*>(object);
      // The whole option has to equal ASC or DESC. For anything else value() returns an empty
      // string and the index keeps what it has, so running this twice changes nothing more.
      const QString code = fitted.value(UpperText(index->SortOption()));
      if (!code.isEmpty()) index->SetSortOption(code);
    }
  }
}
