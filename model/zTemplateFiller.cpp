/*
 * Turns model objects into SQL text by gathering placeholder and value pairs for an object and
 * replacing them in a statement template. Nested parts come first: a table fills its columns, a
 * column its inline constraints, an index its columns, and the finished text becomes one value of
 * the outer template. Filling can also mark descriptions and constraints, so those steps first
 * look for their placeholder. An empty statement template gives empty text and leaves the marks
 * alone. Code objects take two passes, the user's code first and the statement round it second.
 */
#include "zTemplateFiller.h"

#include "zAttribute.h"
#include "zAttributeIDs.h"
#include "zConstraint.h"
#include "zDataType.h"
#include "zDatabaseSettings.h"
#include "zDomain.h"
#include "zEntity.h"
#include "zIndex.h"
#include "zRelationship.h"
#include "zSequence.h"
#include "zStrings.h"
#include "zTrigger.h"

#include <QStringBuilder>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The characters a template cannot hold, in their template form.
const TTemplateValues& TemplateEscapes() {
  // Built on first use and shared by Fill and RestoreTemplateText, so that both read the same
  // escapes. With it "a#13#10b" becomes a, CR LF, b.
  static const TTemplateValues escapes = {{QStringLiteral("#13#10"), kCrLf},
                                          {QStringLiteral("<#"), QStringLiteral("{")},
                                          {QStringLiteral("#>"), QStringLiteral("}")}};
  return escapes;
}

// "When present" steps look for the placeholder written exactly so (lower
// case) in the template; a placeholder written otherwise stays in the text.
bool IsPresent(const QStringList& texts, const QString& placeholder) {
  for (const QString& text : texts)
    if (text.contains(placeholder, Qt::CaseSensitive)) return true;
  return false;
}

void Add(TTemplateValues& values, const QString& placeholder, const QString& value) {
  values.append({placeholder, value});
}

// Every line break (CR LF, a lone CR or a lone LF) as one blank.
QString OnOneLine(const QString& text) {
  QString result;
  result.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == u'\r') {
      // Steps over the LF of a pair, so that CR LF gives one blank and not two. Two breaks in a
      // row still give two blanks.
      if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      result += u' ';
    } else if (c == u'\n') {
      result += u' ';
    } else {
      result += c;
    }
  }
  return result;
}

// A literal of SQL Server's procedures: single quotes, inner ones doubled.
QString MsSqlLiteral(const QString& text) {
  QString inner = text;
  // O'Brien becomes 'O''Brien'; without the doubling the inner quote would end the literal after
  // the O.
  inner.replace(u'\'', QStringLiteral("''"));
  return u'\'' % inner % u'\'';
}

// The characters MsSqlRuleValueText takes as part of one word. With @ among them, an existing
// @value is read as a word that differs from value and does not gain a second @; the underscore
// keeps value_id whole likewise.
bool IsWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'@' || c == u'#' || c == u'$'; }

// The limit of a Oracle sequence: NO<keyword> when blank or written so, else
// "<keyword> <value>".
QString OracleSequenceLimit(const QString& value, const QString& keyword) {
  const QString none = QStringLiteral("NO") % keyword;
  // With MAXVALUE as the keyword, a blank value and " nomaxvalue " both give NOMAXVALUE, while
  // 1000 gives "MAXVALUE 1000".
  const QString trimmed = value.trimmed();
  if (trimmed.isEmpty() || UpperText(trimmed) == none) return none;
  return keyword % u' ' % value;
}

}  // namespace

// ---- Helpers ----------------------------------------------------------------------

TTemplateValues DataTypeValues(const TKORDataType& dataType) {
  const auto flag = [](bool set, const char* word) { return set ? QString::fromLatin1(word) : QString(); };
  // These values go in whether the template uses them or not, since reading a data type marks
  // nothing. A flag that is not set gives an empty value in place of its keyword.
  return {
      {QStringLiteral("%physicaldatatype%"), dataType.ExpandedPhysName()},
      {QStringLiteral("%length%"), dataType.Length()},
      {QStringLiteral("%precision%"), QString::number(dataType.Precision())},
      {QStringLiteral("%items%"), dataType.Items()},
      {QStringLiteral("%expression%"), dataType.Expression()},
      {QStringLiteral("%characterset%"), dataType.CharacterSet()},
      {QStringLiteral("%subtype%"), dataType.SubType()},
      {QStringLiteral("%segmentsize%"), dataType.SegmentSize()},
      {QStringLiteral("%unsigned%"), flag(dataType.Unsigned(), "UNSIGNED")},
      {QStringLiteral("%zerofill%"), flag(dataType.ZeroFill(), "ZEROFILL")},
      {QStringLiteral("%auto_increment%"), flag(dataType.AutoNumber(), "AUTO_INCREMENT")},
  };
}

namespace {

// Joins clause and verb, as "ON DELETE CASCADE" for Cascade. None leaves the verb null and gives
// empty text, so that no clause is written without a verb.
QString RuleText(TKORReferentialAction action, const char* clause) {
  const char* verb = nullptr;
  switch (action) {
    case TKORReferentialAction::Restrict: verb = "RESTRICT"; break;
    case TKORReferentialAction::Cascade: verb = "CASCADE"; break;
    case TKORReferentialAction::SetNull: verb = "SET NULL"; break;
    case TKORReferentialAction::SetDefault: verb = "SET DEFAULT"; break;
    case TKORReferentialAction::None: break;
  }
  return verb ? QString::fromLatin1(clause) % u' ' % QString::fromLatin1(verb) : QString();
}

}  // namespace

QString DeleteRuleText(TKORReferentialAction action) { return RuleText(action, "ON DELETE"); }
QString UpdateRuleText(TKORReferentialAction action) { return RuleText(action, "ON UPDATE"); }

// Writes braces in their template form, so that text put into a template keeps them as characters:
// "{a}" becomes "<#a#>". RestoreTemplateText turns them back.
QString ProtectBraces(const QString& text) {
  return ReplaceTemplateValues(
      text, {}, {{QStringLiteral("{"), QStringLiteral("<#")}, {QStringLiteral("}"), QStringLiteral("#>")}},
      TTemplateSections::None);
}

// The line breaks become blanks for good: RestoreTemplateText brings back the braces but not the
// breaks.
QString ProtectBracesAndLineBreaks(const QString& text) { return ProtectBraces(OnOneLine(text)); }

QString RestoreTemplateText(const QString& text) {
  return ReplaceTemplateValues(text, {}, TemplateEscapes(), TTemplateSections::None);
}

// Rewrites a check for a SQL Server rule, where the tested value is a variable: the word VALUE
// outside quotes becomes @value. One pass copies quoted parts whole, compares words and hands
// other characters on. "VALUE > 0 AND VALUE <> 'value'" becomes "@value > 0 AND @value <>
// 'value'".
QString MsSqlRuleValueText(const QString& checkText) {
  QString result;
  result.reserve(checkText.size() + 8);
  const qsizetype n = checkText.size();
  for (qsizetype i = 0; i < n;) {
    const QChar c = checkText[i];
    // A quoted part runs to its closing character; a doubled one stays inside.
    const QChar close = c == u'\'' ? u'\'' : c == u'"' ? u'"' : c == u'[' ? u']' : QChar();
    // A null close means that no quoted part starts here. For brackets the closing character
    // differs from the opening one, so a further [ inside them is plain text.
    if (!close.isNull()) {
      qsizetype j = i + 1;
      while (j < n) {
        if (checkText[j] == close) {
          // In 'it''s' the quote at index 3 is followed by another at 4, so j moves on to 5; the
          // part then ends at the quote at index 6, with j at 7.
          if (j + 1 < n && checkText[j + 1] == close) {
            j += 2;
            continue;
          }
          ++j;
          break;
        }
        ++j;
      }
      // Copied with its quotes. Where the closing character is missing, j has reached n, so the
      // rest of the text is copied unchanged and the outer loop ends.
      result += QStringView(checkText).mid(i, j - i);
      i = j;
      continue;
    }
    if (IsWordChar(c)) {
      // The whole run is taken before the comparison, so that "values" or "old_value" does not
      // match in part. As c is itself a word character, j ends at least one past i, which keeps
      // the outer loop moving.
      qsizetype j = i;
      while (j < n && IsWordChar(checkText[j])) ++j;
      const QStringView word = QStringView(checkText).mid(i, j - i);
      if (word.compare(QLatin1StringView("value"), Qt::CaseInsensitive) == 0)
        result += QLatin1StringView("@value");
      else
        result += word;
      i = j;
      continue;
    }
    result += c;
    ++i;
  }
  return result;
}

// ---- Filler ---------------------------------------------------------------------

const TKORDatabaseSettings& TKORTemplateFiller::Settings() const {
  // Without settings the filler works from one default-constructed set, so the other methods need
  // no null test. It is static because a reference to it is returned.
  static const TKORDatabaseSettings none;
  return m_databaseSettings ? *m_databaseSettings : none;
}

// The last step for a statement template. Inner templates pass through here first and reach the
// outer call as finished values. Unlike FillCode, it applies the escapes and allows optional
// sections.
QString TKORTemplateFiller::Fill(const QString& statementTemplate, const TTemplateValues& values) {
  return ReplaceTemplateValues(statementTemplate, values, TemplateEscapes(), TTemplateSections::Optional);
}

// Schema and name are bracketed apart, so that the dot between them stays a separator: with square
// brackets round both, dbo and Order give [dbo].[Order]. A schema of blanks counts as none, and no
// dot is written.
QString TKORTemplateFiller::BracketedName(const TKORDatabaseObject& object) const {
  const TKORDatabaseSettings& settings = Settings();
  const QString schema = object.SchemaName().trimmed();
  const QString name = settings.BracketName(object.GetName());
  if (schema.isEmpty()) return name;
  return settings.BracketName(schema) % u'.' % name;
}

QString TKORTemplateFiller::DescriptionLiteral(const QString& description) const {
  return OnOneLine(Settings().QuoteLiteral(description));
}

void TKORTemplateFiller::AddOldName(TTemplateValues& values, const QStringList& texts, const QString& placeholder,
                                    const TKORNamedObject& object) const {
  // Without an old dictionary no entry is added at all, which differs from the empty value added
  // below when that dictionary has no counterpart. The search is also skipped if the template does
  // not ask for the name.
  if (!m_oldDictionary || !IsPresent(texts, placeholder)) return;
  const auto* counterpart = dynamic_cast<const TKORDatabaseObject*>(m_oldDictionary->FindCorresponding(&object));
  Add(values, placeholder, counterpart ? BracketedName(*counterpart) : QString());
}

void TKORTemplateFiller::AddDescription(TTemplateValues& values, const QStringList& texts, const QString& placeholder,
                                        TKORDatabaseObject& object) const {
  if (!IsPresent(texts, placeholder)) return;
  // Set before either way of writing the description, so that an empty one is marked too. This is
  // why the object is not const.
  object.SetDescriptionMark(2);
  if (m_emptyDescriptionAsLiteral && object.Description().trimmed().isEmpty()) {
    // Falls back to the single quote, since front() may not be called on an empty string. The
    // value is the quote written twice, an empty literal such as ''.
    const QChar quote = Settings().QUOTE.isEmpty() ? QLatin1Char('\'') : Settings().QUOTE.front();
    Add(values, placeholder, QString(2, quote));
    return;
  }
  Add(values, placeholder, DescriptionLiteral(object.Description()));
}

// The user's script is filled on its own, with the table's name as its one placeholder, before it
// becomes a value of the table's template.
QString TKORTemplateFiller::FillTableScript(const TKOREntity& entity, const QString& script) const {
  return ReplaceTemplateValues(script, {{QStringLiteral("%tablename%"), BracketedName(entity)}},
                               TTemplateSections::None);
}

QString TKORTemplateFiller::FillDataType(const TKORDataType& dataType, const QString& statementTemplate) const {
  if (statementTemplate.isEmpty()) return {};
  return ReplaceTemplateValues(statementTemplate, DataTypeValues(dataType));
}

// ---- Tables and columns ---------------------------------------------------------------

QString TKORTemplateFiller::FillTable(TKOREntity& entity, const QString& statementTemplate) const {
  if (statementTemplate.isEmpty()) return {};
  const TKORDatabaseSettings& settings = Settings();
  const QStringList texts = {statementTemplate};
  TTemplateValues values;
  Add(values, QStringLiteral("%tablename%"), BracketedName(entity));
  Add(values, QStringLiteral("%tablename_nonfixed%"), entity.GetName());
  AddOldName(values, texts, QStringLiteral("%oldtablename%"), entity);
  AddDescription(values, texts, QStringLiteral("%tabledescription%"), entity);
  // Serves both column lists, with the template as the difference. FillColumn may mark constraints
  // and descriptions on its way, so this is called below only where a list is asked for. The parts
  // keep the order of the entity's attributes.
  const auto columns = [&](const QString& columnTemplate) {
    QStringList parts;
    parts.reserve(entity.Attributes().Count());
    for (TKORNamedObject* object : entity.Attributes())
      parts.append(FillColumn(*static_cast<TKORAttribute*>(object), columnTemplate));
    return parts.join(QStringLiteral(","));
  };
  if (IsPresent(texts, QStringLiteral("%tablecolumns%")))
    Add(values, QStringLiteral("%tablecolumns%"), columns(settings.SQLCreateColumn));
  if (IsPresent(texts, QStringLiteral("%temptablecolumns%")))
    Add(values, QStringLiteral("%temptablecolumns%"), columns(settings.SQLCreateTempTableColumn));

  // The entity hands out a key object even when its list of constraints does not hold it, so
  // membership decides: a key outside the list gives an empty value. One inside it is filled only
  // if the placeholder is there, because filling also marks it.
  TKORConstraint& key = entity.PKConstraint();
  if (!entity.GetConstraints().contains(&key))
    Add(values, QStringLiteral("%pkconstraint%"), QString());
  else if (IsPresent(texts, QStringLiteral("%pkconstraint%")))
    Add(values, QStringLiteral("%pkconstraint%"), FillConstraintAndMark(key, settings.SQLCreatePKConstraint));

  if (IsPresent(texts, QStringLiteral("%tableconstraints%"))) {
    QStringList parts;
    for (TKORNamedObject* object : entity.TableConstraints()) {
      auto* constraint = static_cast<TKORConstraint*>(object);
      const QString* constraintTemplate =
          constraint->Type() == ConstraintType::Check    ? &settings.SQLCreateCheckConstraint
          : constraint->Type() == ConstraintType::Unique ? &settings.SQLCreateUniqueConstraint
                                                         : nullptr;
      // Other types of constraint have no template here and are passed over. An empty template
      // must be skipped as well, since its empty text would leave a stray comma in the joined
      // list.
      if (constraintTemplate && !constraintTemplate->isEmpty())
        parts.append(FillConstraintAndMark(*constraint, *constraintTemplate));
    }
    Add(values, QStringLiteral("%tableconstraints%"), parts.join(QStringLiteral(",")));
  }
  Add(values, QStringLiteral("%tableabbreviation%"), entity.Abbreviation());
  Add(values, QStringLiteral("%tableoptions%"), entity.TableOptions());
  Add(values, QStringLiteral("%begintablescript%"), FillTableScript(entity, entity.BeginTableScript()));
  Add(values, QStringLiteral("%endtablescript%"), FillTableScript(entity, entity.EndTableScript()));
  Add(values, QStringLiteral("%terminator%"), settings.TERMINATOR);
  return Fill(statementTemplate, values);
}

// Shared by FillColumn and, for an autonumber column, FillTrigger, which is why it adds to a list
// instead of filling a template itself. The texts are those the values will go into; they decide
// which marks are set.
void TKORTemplateFiller::AddColumnValues(TKORAttribute& attribute, const QStringList& texts,
                                         TTemplateValues& values) const {
  const TKORDatabaseSettings& settings = Settings();
  TKORTable* table = attribute.GetEntity();
  Add(values, QStringLiteral("%columnname%"), BracketedName(attribute));
  Add(values, QStringLiteral("%columnname_nonfixed%"), attribute.GetName());
  AddOldName(values, texts, QStringLiteral("%oldcolumnname%"), attribute);
  AddDescription(values, texts, QStringLiteral("%columndescription%"), attribute);
  Add(values, QStringLiteral("%tablename%"), table ? BracketedName(*table) : QString());
  Add(values, QStringLiteral("%tablename_nonfixed%"), table ? table->GetName() : QString());
  // Counted from zero, with -1 for a column that has no table or is not in its list. Such a column
  // gets an empty %position%, not "-1".
  const int position = table ? table->Attributes().IndexOf(&attribute) : -1;
  Add(values, QStringLiteral("%position%"), position >= 0 ? QString::number(position) : QString());
  Add(values, QStringLiteral("%collate%"), attribute.Collate());
  // The place of a column as MySQL writes it. The third column has position 2, so its text is
  // AFTER and the name of the column at index 1; the first gives FIRST. A position above zero
  // implies a table, which the access to its attributes relies on.
  if (IsPresent(texts, QStringLiteral("%prevcolumnname%"))) {
    QString previous;
    if (position == 0)
      previous = QStringLiteral("FIRST");
    else if (position > 0)
      previous = QStringLiteral("AFTER ") %
                 BracketedName(*static_cast<const TKORDatabaseObject*>(table->Attributes().GetItem(position - 1)));
    Add(values, QStringLiteral("%prevcolumnname%"), previous);
  }
  values.append(DataTypeValues(attribute.GetDataType()));
  // A domain stands in the column as a name like any other.
  const TKORDomainBase* domain = attribute.GetDomain();
  Add(values, QStringLiteral("%datatype%"), domain ? BracketedName(*domain) : attribute.GetDataType().GetTypeText());
  Add(values, QStringLiteral("%domainname%"), domain ? BracketedName(*domain) : QString());

  TKORConstraint& defaultConstraint = attribute.DefaultConstraint();
  TKORConstraint& checkConstraint = attribute.CheckConstraint();
  TKORConstraint& notNullConstraint = attribute.NotNullConstraint();
  // This value and the two after it are added in any case, but the marks depend on the
  // placeholder. A constraint whose placeholder is in the template is marked even where its value
  // is empty, as %notnull% is for a column that allows nulls.
  Add(values, QStringLiteral("%defaultvalue%"), defaultConstraint.GetScriptValue());
  if (IsPresent(texts, QStringLiteral("%defaultvalue%"))) defaultConstraint.SetGeneratedMark(2);
  Add(values, QStringLiteral("%check%"), checkConstraint.GetScriptValue());
  if (IsPresent(texts, QStringLiteral("%check%"))) checkConstraint.SetGeneratedMark(2);
  Add(values, QStringLiteral("%notnull%"), attribute.IsNotNull() ? QStringLiteral("NOT NULL") : QString());
  if (IsPresent(texts, QStringLiteral("%notnull%"))) notNullConstraint.SetGeneratedMark(2);

  const auto inlineConstraint = [&](const QString& placeholder, TKORConstraint& constraint,
                                    const QString& constraintTemplate) {
    // A constraint not in force gives an empty value. One in force is filled only where its
    // placeholder stands, because FillConstraintAndMark would otherwise mark a constraint the text
    // does not hold.
    if (!constraint.IsInForce())
      Add(values, placeholder, QString());
    else if (IsPresent(texts, placeholder))
      Add(values, placeholder, FillConstraintAndMark(constraint, constraintTemplate));
  };
  inlineConstraint(QStringLiteral("%defaultconstraint%"), defaultConstraint, settings.SQLCreateDefaultConstraint);
  inlineConstraint(QStringLiteral("%notnullconstraint%"), notNullConstraint, settings.SQLCreateNotNullConstraint);
  inlineConstraint(QStringLiteral("%checkconstraint%"), checkConstraint, settings.SQLCreateCheckConstraint);
}

QString TKORTemplateFiller::FillColumn(TKORAttribute& attribute, const QString& statementTemplate) const {
  if (statementTemplate.isEmpty()) return {};
  TTemplateValues values;
  AddColumnValues(attribute, {statementTemplate}, values);
  // Added here and not in AddColumnValues, since FillTrigger adds the terminator itself after that
  // call.
  Add(values, QStringLiteral("%terminator%"), Settings().TERMINATOR);
  return Fill(statementTemplate, values);
}

// ---- Indexes ----------------------------------------------------------------------

QString TKORTemplateFiller::FillIndexColumn(const TKORIndex& index, const TKORAttribute& attribute,
                                            const QString& statementTemplate) const {
  if (statementTemplate.isEmpty()) return {};
  return Fill(statementTemplate, {{QStringLiteral("%indexname%"), BracketedName(index)},
                                  {QStringLiteral("%indexcolumnname%"), BracketedName(attribute)},
                                  {QStringLiteral("%indexsortoption%"), index.SortOption()},
                                  {QStringLiteral("%terminator%"), Settings().TERMINATOR}});
}

QString TKORTemplateFiller::FillIndex(TKORIndex& index, const QString& statementTemplate) const {
  if (statementTemplate.isEmpty()) return {};
  const TKORDatabaseSettings& settings = Settings();
  const QStringList texts = {statementTemplate};
  const TKOREntity* entity = index.Entity();
  TTemplateValues values;
  Add(values, QStringLiteral("%indexname%"), BracketedName(index));
  Add(values, QStringLiteral("%oldindexname%"), BracketedName(index));
  AddDescription(values, texts, QStringLiteral("%indexdescription%"), index);
  Add(values, QStringLiteral("%tablename%"), entity ? BracketedName(*entity) : QString());
  Add(values, QStringLiteral("%indexsortoption%"), index.SortOption());
  Add(values, QStringLiteral("%indextype%"), index.IndexType());
  Add(values, QStringLiteral("%indexcompression%"), index.Compression());
  Add(values, QStringLiteral("%indexcase%"), index.CaseOption());
  // A target without a column template still gets its columns, not bare commas.
  const QString columnTemplate =
      settings.SQLIndexColumn.isEmpty() ? QStringLiteral("%indexcolumnname%") : settings.SQLIndexColumn;
  QList<TKORAttribute*> attributes;
  index.AttributeIDs().GetAttributes(attributes);
  QStringList columns;
  columns.reserve(attributes.size());
  for (const TKORAttribute* attribute : attributes) columns.append(FillIndexColumn(index, *attribute, columnTemplate));
  Add(values, QStringLiteral("%indexcolumns%"), columns.join(QStringLiteral(",")));
  Add(values, QStringLiteral("%indexoptions%"), index.IndexOptions());
  Add(values, QStringLiteral("%terminator%"), settings.TERMINATOR);
  return Fill(statementTemplate, values);
}

QString TKORTemplateFiller::FillIndexAndMark(TKORIndex& index, const QString& statementTemplate) const {
  const QString text = FillIndex(index, statementTemplate);
  // The mark depends on there being a template, not on the text it gave. FillIndex alone leaves
  // this mark as it was.
  if (!statementTemplate.isEmpty()) index.SetGeneratedMark(2);
  return text;
}

// ---- Constraints ------------------------------------------------------------------

QString TKORTemplateFiller::FillConstraint(TKORConstraint& constraint, const QString& statementTemplate) const {
  if (statementTemplate.isEmpty()) return {};
  const TKORDatabaseSettings& settings = Settings();
  const QStringList texts = {statementTemplate};
  const TKORTable* table = constraint.GetOwnerTable();
  const QString tableName = table ? BracketedName(*table) : QString();

  QList<TKORAttribute*> attributes;
  constraint.GetAttributeIDs().GetAttributes(attributes);
  QStringList names;
  names.reserve(attributes.size());
  for (const TKORAttribute* attribute : attributes) names.append(BracketedName(*attribute));
  // The columns the constraint itself holds. For a foreign key these are the child's, so the same
  // text also serves %childcolumns% below.
  const QString columns = names.join(QStringLiteral(", "));

  // A foreign key belongs to its relationship.
  QString parentTable, parentColumns, deleteRule, updateRule;
  // For other owners the cast gives null and the four texts stay empty, so one set of values
  // serves the different kinds of constraint. A relationship without a parent still gives its
  // delete and update rules.
  if (const auto* relationship = dynamic_cast<const TKORRelationship*>(constraint.Owner())) {
    if (const TKORTable* parent = relationship->GetParentEntity()) {
      parentTable = BracketedName(*parent);
      QStringList parentNames;
      // The first ID of a pair is looked up among the parent's columns. One that is not found
      // there is passed over, so that no empty name enters the list.
      for (const QPair<int, int>& pair : relationship->GetKeyPairIDs())
        if (const auto* key = static_cast<const TKORDatabaseObject*>(parent->Attributes().FindByID(pair.first)))
          parentNames.append(BracketedName(*key));
      parentColumns = parentNames.join(QStringLiteral(","));
    }
    deleteRule = DeleteRuleText(relationship->DeleteRule());
    updateRule = UpdateRuleText(relationship->UpdateRule());
  }

  TTemplateValues values;
  Add(values, QStringLiteral("%constraintname%"), BracketedName(constraint));
  AddOldName(values, texts, QStringLiteral("%oldconstraintname%"), constraint);
  Add(values, QStringLiteral("%tablename%"), tableName);
  Add(values, QStringLiteral("%oldtablename%"), tableName);
  Add(values, QStringLiteral("%constraint%"),
      constraint.Type() == ConstraintType::Check ? constraint.GetScriptValue() : constraint.Value());
  Add(values, QStringLiteral("%parenttablename%"), parentTable);
  Add(values, QStringLiteral("%parentcolumns%"), parentColumns);
  Add(values, QStringLiteral("%deleterule%"), deleteRule);
  Add(values, QStringLiteral("%updaterule%"), updateRule);
  Add(values, QStringLiteral("%constraintcolumn%"), columns);
  Add(values, QStringLiteral("%constraintcolumns%"), columns);
  Add(values, QStringLiteral("%defaultvalue%"), constraint.GetScriptValue());
  Add(values, QStringLiteral("%notnull%"), QStringLiteral("NOT NULL"));
  if (IsPresent(texts, QStringLiteral("%columndatatype%"))) {
    const auto* attribute = dynamic_cast<const TKORAttribute*>(constraint.Owner());
    Add(values, QStringLiteral("%columndatatype%"), attribute ? attribute->GetDataType().GetTypeText() : QString());
  }
  Add(values, QStringLiteral("%childcolumns%"), columns);
  Add(values, QStringLiteral("%childtablename%"), tableName);
  Add(values, QStringLiteral("%terminator%"), settings.TERMINATOR);
  return Fill(statementTemplate, values);
}

QString TKORTemplateFiller::FillConstraintAndMark(TKORConstraint& constraint, const QString& statementTemplate) const {
  const QString text = FillConstraint(constraint, statementTemplate);
  // The same mark AddColumnValues sets for a constraint written through a plain placeholder, so
  // both ways of writing it inline leave it in the same state. Without a template there is no text
  // and no mark.
  if (!statementTemplate.isEmpty()) constraint.SetGeneratedMark(2);
  return text;
}

// ---- Domains and sequences ------------------------------------------------------------

QString TKORTemplateFiller::FillDomain(TKORDomain& domain, const QString& statementTemplate) const {
  if (statementTemplate.isEmpty()) return {};
  const TKORDatabaseSettings& settings = Settings();
  const QStringList texts = {statementTemplate};
  const QString name = domain.GetName();
  // Check and default each serve a plain placeholder and the SQL Server steps below. Those steps
  // give empty text where there is no check or default, as a rule without a condition would not be
  // valid SQL.
  const QString check = domain.CheckConstraint().GetScriptValue();
  const QString defaultValue = domain.DefaultConstraint().GetScriptValue();
  const QString typeText = domain.DataType().GetTypeText();

  TTemplateValues values;
  Add(values, QStringLiteral("%domainname%"), BracketedName(domain));
  Add(values, QStringLiteral("%domainname_nonfixed%"), name);
  AddOldName(values, texts, QStringLiteral("%olddomainname%"), domain);
  AddDescription(values, texts, QStringLiteral("%domaindescription%"), domain);
  // SQL Server's rules and defaults are objects of their own named after the
  // domain; their names are identifiers where they stand as such and literals
  // inside the procedure calls, so that no domain name can end either early.
  const QString ruleName = name + QStringLiteral("_RULE");
  const QString defaultName = name + QStringLiteral("_DFT");
  // A domain Amount with the check VALUE > 0 gives CREATE RULE Amount_RULE AS @value > 0, with the
  // rule's name bracketed as the settings ask. The check is rewritten because a rule refers to its
  // value through a variable.
  if (IsPresent(texts, QStringLiteral("%mssqlrule%")))
    Add(values, QStringLiteral("%mssqlrule%"),
        check.isEmpty() ? QString()
                        : QStringLiteral("CREATE RULE ") % settings.BracketName(ruleName) % QStringLiteral(" AS ") %
                              MsSqlRuleValueText(check));
  if (IsPresent(texts, QStringLiteral("%mssqldefault%")))
    Add(values, QStringLiteral("%mssqldefault%"),
        defaultValue.isEmpty() ? QString()
                               : QStringLiteral("CREATE DEFAULT ") % settings.BracketName(defaultName) %
                                     QStringLiteral(" AS ") % defaultValue);
  if (IsPresent(texts, QStringLiteral("%mssqladdtype%"))) {
    // A type with a length must be a literal; a bare type name may not be.
    const QString type = typeText.contains(u'(') ? MsSqlLiteral(typeText) : typeText;
    // The type varchar(20) goes in as 'varchar(20)' and int as plain int. The last argument lets
    // columns of the type hold nulls.
    Add(values, QStringLiteral("%mssqladdtype%"),
        QStringLiteral("EXEC sp_addtype ") % settings.BracketName(name) % QStringLiteral(", ") % type %
            QStringLiteral(",'NULL'"));
  }
  // Tests the check as CREATE RULE does, so that no call binds a rule that has no text. For Amount
  // this gives EXEC sp_bindrule 'Amount_RULE', 'Amount'. Rule and type must exist by then, so a
  // template has to place this after both.
  if (IsPresent(texts, QStringLiteral("%mssqlbindrule%")))
    Add(values, QStringLiteral("%mssqlbindrule%"),
        check.isEmpty()
            ? QString()
            : QStringLiteral("EXEC sp_bindrule ") % MsSqlLiteral(ruleName) % QStringLiteral(", ") % MsSqlLiteral(name));
  if (IsPresent(texts, QStringLiteral("%mssqlbindefault%")))
    Add(values, QStringLiteral("%mssqlbindefault%"),
        defaultValue.isEmpty() ? QString()
                               : QStringLiteral("EXEC sp_bindefault ") % MsSqlLiteral(defaultName) %
                                     QStringLiteral(", ") % MsSqlLiteral(name));
  values.append(DataTypeValues(domain.DataType()));
  Add(values, QStringLiteral("%datatype%"), typeText);
  Add(values, QStringLiteral("%defaultvalue%"), defaultValue);
  // For a domain this is the bare condition, whereas a column's %checkconstraint% is a constraint
  // template already filled.
  Add(values, QStringLiteral("%checkconstraint%"), check);
  Add(values, QStringLiteral("%collate%"), domain.Collate());
  Add(values, QStringLiteral("%terminator%"), settings.TERMINATOR);
  return Fill(statementTemplate, values);
}

// Shared by FillSequence and the trigger of an autonumber column. Minimum and maximum are offered
// in two forms: as the sequence holds them, and as Oracle writes them, where a missing limit has a
// keyword of its own.
void TKORTemplateFiller::AddSequenceValues(const TKORSequence& sequence, const QStringList& texts,
                                           TTemplateValues& values) const {
  Add(values, QStringLiteral("%seqname%"), BracketedName(sequence));
  Add(values, QStringLiteral("%seqseed%"), QString::number(sequence.Seed()));
  Add(values, QStringLiteral("%seqincrement%"), QString::number(sequence.Increment()));
  Add(values, QStringLiteral("%seqmin%"), sequence.Min());
  Add(values, QStringLiteral("%seqmax%"), sequence.Max());
  if (IsPresent(texts, QStringLiteral("%oraseqmax%")))
    Add(values, QStringLiteral("%oraseqmax%"), OracleSequenceLimit(sequence.Max(), QStringLiteral("MAXVALUE")));
  if (IsPresent(texts, QStringLiteral("%oraseqmin%")))
    Add(values, QStringLiteral("%oraseqmin%"), OracleSequenceLimit(sequence.Min(), QStringLiteral("MINVALUE")));
  if (IsPresent(texts, QStringLiteral("%oraseqcache%"))) {
    // The code CACHE with the value 20 gives "CACHE 20". An empty code or NOCACHE, in capitals or
    // not, takes no number and stands alone.
    const QString& code = sequence.CacheCode();
    Add(values, QStringLiteral("%oraseqcache%"),
        code.isEmpty() || UpperText(code) == QLatin1StringView("NOCACHE") ? code : code % u' ' % sequence.Cache());
  }
  Add(values, QStringLiteral("%seqcycle%"), sequence.Cycle());
  Add(values, QStringLiteral("%seqcache%"), sequence.Cache());
  Add(values, QStringLiteral("%seqcachecode%"), sequence.CacheCode());
  Add(values, QStringLiteral("%seqorder%"), sequence.Order());
}

QString TKORTemplateFiller::FillSequence(const TKORSequence& sequence, const QString& statementTemplate) const {
  if (statementTemplate.isEmpty()) return {};
  TTemplateValues values;
  AddSequenceValues(sequence, {statementTemplate}, values);
  Add(values, QStringLiteral("%terminator%"), Settings().TERMINATOR);
  return Fill(statementTemplate, values);
}

// ---- Code objects ---------------------------------------------------------------------

namespace {

// The code with the object's own placeholders filled, plainly: the user's SQL
// keeps its braces and "#13#10" as written.
QString FillCode(const QString& code, const TTemplateValues& values) {
  return ReplaceTemplateValues(code, values, TTemplateSections::None);
}

}  // namespace

QString TKORTemplateFiller::FillTrigger(TKORTrigger& trigger, const QString& statementTemplate) const {
  if (statementTemplate.isEmpty()) return {};
  const QString code = trigger.GetCode();
  // The code is searched too, because its placeholders are filled from the same values: one that
  // stands in the code alone must still be built.
  const QStringList texts = {statementTemplate, code};
  const TKOREntity* entity = trigger.Entity();
  TTemplateValues values;
  Add(values, QStringLiteral("%triggername%"), BracketedName(trigger));
  Add(values, QStringLiteral("%tablename%"), entity ? BracketedName(*entity) : QString());
  // The autonumber trigger of a column reads the column and its sequence.
  if (TKORAttribute* attribute = trigger.GetAutonumberAttribute()) {
    AddColumnValues(*attribute, texts, values);
    if (const auto* sequence = dynamic_cast<const TKORSequence*>(attribute->GetSequence()))
      AddSequenceValues(*sequence, texts, values);
  }
  // Comes before the code is filled, so that %terminator% can be used within it.
  Add(values, QStringLiteral("%terminator%"), Settings().TERMINATOR);
  // FillCode runs while the list does not yet hold %triggercode%, so the code cannot be put into
  // itself. Its result then joins the list as one value for the statement.
  values.prepend({QStringLiteral("%triggercode%"), FillCode(code, values)});
  return Fill(statementTemplate, values);
}

QString TKORTemplateFiller::FillView(const TKORCodeObject& view, const QString& statementTemplate) const {
  if (statementTemplate.isEmpty()) return {};
  TTemplateValues values = {{QStringLiteral("%viewname%"), BracketedName(view)},
                            {QStringLiteral("%terminator%"), Settings().TERMINATOR}};
  // Two passes as for a trigger: the code may use the view's name and the terminator, and the
  // statement then takes the filled code as a value.
  values.prepend({QStringLiteral("%viewcode%"), FillCode(view.GetCode(), values)});
  return Fill(statementTemplate, values);
}

QString TKORTemplateFiller::FillProcedure(const TKORCodeObject& procedure, const QString& statementTemplate) const {
  if (statementTemplate.isEmpty()) return {};
  TTemplateValues values = {{QStringLiteral("%procname%"), BracketedName(procedure)},
                            {QStringLiteral("%terminator%"), Settings().TERMINATOR}};
  // The procedure's code is filled before it joins the list, so a %proccode% inside it finds no
  // value in that pass.
  values.prepend({QStringLiteral("%proccode%"), FillCode(procedure.GetCode(), values)});
  return Fill(statementTemplate, values);
}
