#include "zTemplateFiller.h"

#include "zAttribute.h"
#include "zAttributeIDs.h"
#include "zConstraint.h"
#include "zDataType.h"
#include "zDataDictionary.h"
#include "zDatabaseSettings.h"
#include "zDomain.h"
#include "zEntity.h"
#include "zIndex.h"
#include "zRelationship.h"
#include "zSequence.h"
#include "zStrings.h"
#include "zTrigger.h"

#include <QStringBuilder>
#include <QVarLengthArray>

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <type_traits>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The characters a template cannot hold, in their template form.
const TTemplateValues& TemplateEscapes() {
  static const TTemplateValues escapes = {{QStringLiteral("#13#10"), kCrLf},
                                          {QStringLiteral("<#"), QStringLiteral("{")},
                                          {QStringLiteral("#>"), QStringLiteral("}")}};
  return escapes;
}

}  // namespace

// The values of one fill. A placeholder that none of the texts holds (found as
// the fill finds it: ignoring case, anywhere) would change nothing, so it is
// left out and its value (a bracketed name, a type text) is never worked out.
// Every placeholder the filler offers is a plain %word%, and a %word% stands
// in a text exactly when two neighbouring "%" of the text enclose the word:
// those words are read once per fill instead of searching the text for every
// placeholder.
// Every placeholder word is made of ASCII letters, digits and "_", and no
// other character folds to one of those: the text between two "%" that begins
// or ends with any other character (" ", "}{ ") can match none, and is not
// kept.
// The texts are the caller's and outlive the fill; nothing here allocates
// for a template of a usual size.
class TKORTemplateFiller::TFillValues {
public:
  explicit TFillValues(std::initializer_list<QStringView> texts) {
    // One plain pass over each text: a search call per "%" costs more than
    // the few characters between them.
    for (const QStringView text : texts) {
      const char16_t* const chars = text.utf16();
      qsizetype previous = -1;
      for (qsizetype i = 0; i < text.size(); ++i) {
        if (chars[i] != u'%') continue;
        // Its ends tell most text between two placeholders ("}{ ") from a word.
        if (previous >= 0 && i - previous > 1 && IsPlaceholderChar(chars[previous + 1]) &&
            IsPlaceholderChar(chars[i - 1])) {
          const QStringView word = text.mid(previous + 1, i - previous - 1);
          m_words.append(word);
          m_signatures |= SignatureBit(word);
        }
        previous = i;
      }
    }
    m_values.reserve(m_words.size());
  }
  TFillValues(const TFillValues&) = delete;
  TFillValues& operator=(const TFillValues&) = delete;

  // Whether a text holds the placeholder, ignoring case as the fill does.
  bool Holds(const QString& placeholder) const {
    const QStringView word = WordOf(placeholder);
    // Most placeholders a fill offers are not in its template, and most have
    // no word of their signature to compare with.
    if (!(m_signatures & SignatureBit(word))) return false;
    // Both words are ASCII, where folding is plain.
    return std::any_of(m_words.cbegin(), m_words.cend(), [word](QStringView w) {
      if (w.size() != word.size()) return false;
      for (qsizetype i = 0; i < w.size(); ++i)
        if (FoldAscii(w[i].unicode()) != FoldAscii(word[i].unicode())) return false;
      return true;
    });
  }
  // Whether a text holds the placeholder written exactly so (lower case): the
  // "when present" steps; a placeholder written otherwise stays in the text.
  bool HoldsExactly(const QString& placeholder) const {
    const QStringView word = WordOf(placeholder);
    if (!(m_signatures & SignatureBit(word))) return false;
    return std::any_of(m_words.cbegin(), m_words.cend(), [word](QStringView w) { return w == word; });
  }
  // The value is a text, or a callable that gives it only when needed.
  template <class Value>
  void Add(const QString& placeholder, const Value& value) {
    if (!Holds(placeholder)) return;
    if constexpr (std::is_invocable_v<const Value&>)
      m_values.append({placeholder, value()});
    else
      m_values.append({placeholder, value});
  }
  TTemplateValues& Values() { return m_values; }

private:
  // The word of a %word% placeholder.
  static QStringView WordOf(QStringView placeholder) {
    Q_ASSERT(placeholder.size() >= 3 && placeholder.front() == u'%' && placeholder.back() == u'%');
    const QStringView word = placeholder.mid(1, placeholder.size() - 2);
    Q_ASSERT(std::all_of(word.begin(), word.end(), [](QChar c) { return IsPlaceholderChar(c.unicode()); }));
    return word;
  }
  static bool IsPlaceholderChar(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
  }
  static char16_t FoldAscii(char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c; }
  // One of 64 bits for a word's size and its first and last characters
  // without regard to case: words that can be equal have the same bit.
  static quint64 SignatureBit(QStringView word) {
    const quint32 mix = (quint32(word.size()) * 31u + FoldAscii(word.front().unicode())) * 31u +
                        FoldAscii(word.back().unicode());
    return quint64(1) << ((mix * 0x9E3779B1u) >> 26);
  }
  QVarLengthArray<QStringView, 16> m_words;
  quint64 m_signatures = 0;
  TTemplateValues m_values;
};

namespace {

// Every line break (CR LF, a lone CR or a lone LF) as one blank.
QString OnOneLine(const QString& text) {
  QString result;
  result.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == u'\r') {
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
  inner.replace(u'\'', QStringLiteral("''"));
  return u'\'' % inner % u'\'';
}

bool IsWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'@' || c == u'#' || c == u'$'; }

// The limit of a Oracle sequence: NO<keyword> when blank or written so, else
// "<keyword> <value>".
QString OracleSequenceLimit(const QString& value, const QString& keyword) {
  const QString none = QStringLiteral("NO") % keyword;
  const QString trimmed = value.trimmed();
  if (trimmed.isEmpty() || UpperText(trimmed) == none) return none;
  return keyword % u' ' % value;
}

}  // namespace

// ---- Helpers ----------------------------------------------------------------------

TTemplateValues DataTypeValues(const TKORDataType& dataType) {
  const auto flag = [](bool set, const char* word) { return set ? QString::fromLatin1(word) : QString(); };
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

QString ProtectBraces(const QString& text) {
  return ReplaceTemplateValues(
      text, {}, {{QStringLiteral("{"), QStringLiteral("<#")}, {QStringLiteral("}"), QStringLiteral("#>")}},
      TTemplateSections::None);
}

QString ProtectBracesAndLineBreaks(const QString& text) { return ProtectBraces(OnOneLine(text)); }

QString RestoreTemplateText(const QString& text) {
  return ReplaceTemplateValues(text, {}, TemplateEscapes(), TTemplateSections::None);
}

QString MsSqlRuleValueText(const QString& checkText) {
  QString result;
  result.reserve(checkText.size() + 8);
  const qsizetype n = checkText.size();
  for (qsizetype i = 0; i < n;) {
    const QChar c = checkText[i];
    // A quoted part runs to its closing character; a doubled one stays inside.
    const QChar close = c == u'\'' ? u'\'' : c == u'"' ? u'"' : c == u'[' ? u']' : QChar();
    if (!close.isNull()) {
      qsizetype j = i + 1;
      while (j < n) {
        if (checkText[j] == close) {
          if (j + 1 < n && checkText[j + 1] == close) {
            j += 2;
            continue;
          }
          ++j;
          break;
        }
        ++j;
      }
      result += QStringView(checkText).mid(i, j - i);
      i = j;
      continue;
    }
    if (IsWordChar(c)) {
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
  static const TKORDatabaseSettings none;
  return m_databaseSettings ? *m_databaseSettings : none;
}

QString TKORTemplateFiller::Fill(const QString& statementTemplate, const TTemplateValues& values) {
  return ReplaceTemplateValues(statementTemplate, values, TemplateEscapes(), TTemplateSections::Optional);
}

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

void TKORTemplateFiller::AddOldName(TFillValues& values, const QString& placeholder,
                                    const TKORNamedObject& object) const {
  if (!m_oldDictionary || !values.HoldsExactly(placeholder)) return;
  const auto* counterpart = dynamic_cast<const TKORDatabaseObject*>(m_oldDictionary->FindCorresponding(&object));
  values.Add(placeholder, counterpart ? BracketedName(*counterpart) : QString());
}

void TKORTemplateFiller::AddDescription(TFillValues& values, const QString& placeholder,
                                        TKORDatabaseObject& object) const {
  if (!values.HoldsExactly(placeholder)) return;
  TKORDescriptionMarksKeeper::Note(object);
  object.SetDescriptionMark(2);
  if (m_emptyDescriptionAsLiteral && object.Description().trimmed().isEmpty()) {
    const QChar quote = Settings().QUOTE.isEmpty() ? QLatin1Char('\'') : Settings().QUOTE.front();
    values.Add(placeholder, QString(2, quote));
    return;
  }
  values.Add(placeholder, DescriptionLiteral(object.Description()));
}

namespace {
thread_local TKORDescriptionMarksKeeper* g_descriptionMarksKeeper = nullptr;
}  // namespace

TKORDescriptionMarksKeeper::TKORDescriptionMarksKeeper() : m_outer(g_descriptionMarksKeeper) {
  g_descriptionMarksKeeper = this;
}

TKORDescriptionMarksKeeper::~TKORDescriptionMarksKeeper() {
  g_descriptionMarksKeeper = m_outer;
  // Backwards, so that an object noted twice gets the mark it had first.
  for (auto it = m_marks.crbegin(); it != m_marks.crend(); ++it) it->first->SetDescriptionMark(it->second);
}

void TKORDescriptionMarksKeeper::Note(TKORDatabaseObject& object) {
  if (g_descriptionMarksKeeper) g_descriptionMarksKeeper->m_marks.append({&object, object.DescriptionMark()});
}

QString TKORTemplateFiller::FillTableScript(const TKOREntity& entity, const QString& script) const {
  return ReplaceTemplateValues(script, {{QStringLiteral("%tablename%"), BracketedName(entity)}},
                               TTemplateSections::None);
}

QString TKORTemplateFiller::FillDataType(const TKORDataType& dataType, const QString& statementTemplate) const {
  if (statementTemplate.isEmpty()) return {};
  return ReplaceTemplateValues(statementTemplate, DataTypeValues(dataType));
}

void TKORTemplateFiller::AddDataTypeValues(const TKORDataType& dataType, TFillValues& values) {
  // The order of DataTypeValues.
  const auto flag = [](bool set, const char* word) { return set ? QString::fromLatin1(word) : QString(); };
  values.Add(QStringLiteral("%physicaldatatype%"), [&] { return dataType.ExpandedPhysName(); });
  values.Add(QStringLiteral("%length%"), dataType.Length());
  values.Add(QStringLiteral("%precision%"), [&] { return QString::number(dataType.Precision()); });
  values.Add(QStringLiteral("%items%"), dataType.Items());
  values.Add(QStringLiteral("%expression%"), dataType.Expression());
  values.Add(QStringLiteral("%characterset%"), dataType.CharacterSet());
  values.Add(QStringLiteral("%subtype%"), dataType.SubType());
  values.Add(QStringLiteral("%segmentsize%"), dataType.SegmentSize());
  values.Add(QStringLiteral("%unsigned%"), [&] { return flag(dataType.Unsigned(), "UNSIGNED"); });
  values.Add(QStringLiteral("%zerofill%"), [&] { return flag(dataType.ZeroFill(), "ZEROFILL"); });
  values.Add(QStringLiteral("%auto_increment%"), [&] { return flag(dataType.AutoNumber(), "AUTO_INCREMENT"); });
}

// ---- Tables and columns ---------------------------------------------------------------

QString TKORTemplateFiller::FillTable(TKOREntity& entity, const QString& statementTemplate) const {
  if (statementTemplate.isEmpty()) return {};
  const TKORDatabaseSettings& settings = Settings();
  TFillValues values({statementTemplate});
  values.Add(QStringLiteral("%tablename%"), [&] { return BracketedName(entity); });
  values.Add(QStringLiteral("%tablename_nonfixed%"), entity.GetName());
  AddOldName(values, QStringLiteral("%oldtablename%"), entity);
  AddDescription(values, QStringLiteral("%tabledescription%"), entity);
  // Each column is filled straight into the text of them all.
  const auto columns = [&](const QString& columnTemplate) {
    QString text;
    bool first = true;
    for (TKORNamedObject* object : entity.Attributes()) {
      if (!first) text += u',';
      first = false;
      AppendColumn(text, *static_cast<TKORAttribute*>(object), columnTemplate);
    }
    return text;
  };
  if (values.HoldsExactly(QStringLiteral("%tablecolumns%")))
    values.Add(QStringLiteral("%tablecolumns%"), columns(settings.SQLCreateColumn));
  if (values.HoldsExactly(QStringLiteral("%temptablecolumns%")))
    values.Add(QStringLiteral("%temptablecolumns%"), columns(settings.SQLCreateTempTableColumn));

  // The table's constraints read as GetConstraints reads them; the key is
  // among them exactly when it is in force. A statement that holds none of
  // them (a comment) leaves them as they are.
  if (values.Holds(QStringLiteral("%pkconstraint%")) || values.HoldsExactly(QStringLiteral("%tableconstraints%")))
    entity.BindConstraintColumns();
  TKORConstraint& key = entity.PKConstraint();
  if (!key.IsInForce())
    values.Add(QStringLiteral("%pkconstraint%"), QString());
  else if (values.HoldsExactly(QStringLiteral("%pkconstraint%")))
    values.Add(QStringLiteral("%pkconstraint%"), FillConstraintAndMark(key, settings.SQLCreatePKConstraint));

  if (values.HoldsExactly(QStringLiteral("%tableconstraints%"))) {
    QStringList parts;
    for (TKORNamedObject* object : entity.TableConstraints()) {
      auto* constraint = static_cast<TKORConstraint*>(object);
      if (m_deferredConstraints && m_deferredConstraints->contains(constraint)) continue;
      const QString* constraintTemplate =
          constraint->Type() == ConstraintType::Check    ? &settings.SQLCreateCheckConstraint
          : constraint->Type() == ConstraintType::Unique ? &settings.SQLCreateUniqueConstraint
                                                         : nullptr;
      if (constraintTemplate && !constraintTemplate->isEmpty())
        parts.append(FillConstraintAndMark(*constraint, *constraintTemplate));
    }
    if (settings.autonumberalwaysindexed && !settings.SQLCreateTableIndex.isEmpty())
      for (TKORIndex* index : AutoNumberKeyIndexes(entity)) parts.append(FillIndexAndMark(*index, settings.SQLCreateTableIndex));
    values.Add(QStringLiteral("%tableconstraints%"), parts.join(QStringLiteral(",")));
  }
  values.Add(QStringLiteral("%tableabbreviation%"), entity.Abbreviation());
  values.Add(QStringLiteral("%tableoptions%"), entity.TableOptions());
  // A table whose options say what happens to its rows at the end of a
  // transaction is a global temporary table; the standard writes that before
  // TABLE.
  values.Add(QStringLiteral("%globaltemporary%"), [&] {
    return entity.TableOptions().simplified().startsWith(QLatin1StringView("ON COMMIT"), Qt::CaseInsensitive)
               ? QStringLiteral("GLOBAL TEMPORARY")
               : QString();
  });
  values.Add(QStringLiteral("%begintablescript%"), [&] { return FillTableScript(entity, entity.BeginTableScript()); });
  values.Add(QStringLiteral("%endtablescript%"), [&] { return FillTableScript(entity, entity.EndTableScript()); });
  values.Add(QStringLiteral("%terminator%"), settings.TERMINATOR);
  return Fill(statementTemplate, values.Values());
}

// A target that keeps an autonumber column only as the first column of a key
// refuses the table statement when that key comes later as an index of its
// own: such an index goes inside the table statement. The key or a unique
// constraint led by the column is key enough.
QList<TKORIndex*> TKORTemplateFiller::AutoNumberKeyIndexes(TKOREntity& entity) const {
  const auto leadsWith = [](const TKORAttributeIDs& ids, const TKORAttribute* attribute) {
    return !ids.isEmpty() && ids.GetAttribute(0) == attribute;
  };
  QList<TKORIndex*> result;
  for (TKORNamedObject* object : entity.Attributes()) {
    const auto* attribute = static_cast<const TKORAttribute*>(object);
    if (!attribute->GetDataType().AutoNumber()) continue;
    const TKORConstraint& key = entity.PKConstraint();
    if (key.IsInForce() && leadsWith(key.GetAttributeIDs(), attribute)) continue;
    bool keyed = false;
    for (const TKORNamedObject* other : entity.TableConstraints()) {
      const auto* constraint = static_cast<const TKORConstraint*>(other);
      if (constraint->Type() == ConstraintType::Unique && leadsWith(constraint->GetAttributeIDs(), attribute))
        keyed = true;
    }
    if (keyed) continue;
    for (TKORNamedObject* other : entity.Indexes()) {
      auto* index = static_cast<TKORIndex*>(other);
      if (index->GeneratedMark() != 2 && !result.contains(index) && leadsWith(index->AttributeIDs(), attribute)) {
        result.append(index);
        break;
      }
    }
  }
  return result;
}

void TKORTemplateFiller::AddColumnValues(TKORAttribute& attribute, TFillValues& values) const {
  const TKORDatabaseSettings& settings = Settings();
  TKORTable* table = attribute.GetEntity();
  values.Add(QStringLiteral("%columnname%"), [&] { return BracketedName(attribute); });
  values.Add(QStringLiteral("%columnname_nonfixed%"), [&] { return attribute.GetName(); });
  AddOldName(values, QStringLiteral("%oldcolumnname%"), attribute);
  AddDescription(values, QStringLiteral("%columndescription%"), attribute);
  values.Add(QStringLiteral("%tablename%"), [&] { return table ? BracketedName(*table) : QString(); });
  values.Add(QStringLiteral("%tablename_nonfixed%"), [&] { return table ? table->GetName() : QString(); });
  const auto positionOf = [&] { return table ? table->Attributes().IndexOf(&attribute) : -1; };
  values.Add(QStringLiteral("%position%"), [&] {
    const int position = positionOf();
    return position >= 0 ? QString::number(position) : QString();
  });
  values.Add(QStringLiteral("%collate%"), attribute.Collate());
  values.Add(QStringLiteral("%onupdate%"), attribute.OnUpdate());
  if (values.HoldsExactly(QStringLiteral("%prevcolumnname%"))) {
    const int position = positionOf();
    QString previous;
    if (position == 0)
      previous = QStringLiteral("FIRST");
    else if (position > 0)
      previous = QStringLiteral("AFTER ") %
                 BracketedName(*static_cast<const TKORDatabaseObject*>(table->Attributes().GetItem(position - 1)));
    values.Add(QStringLiteral("%prevcolumnname%"), previous);
  }
  AddDataTypeValues(attribute.GetDataType(), values);
  // A domain stands in the column as a name like any other.
  const TKORDomainBase* domain = attribute.GetDomain();
  values.Add(QStringLiteral("%datatype%"),
             [&] { return domain ? BracketedName(*domain) : attribute.GetDataType().GetTypeText(); });
  values.Add(QStringLiteral("%domainname%"), [&] { return domain ? BracketedName(*domain) : QString(); });

  // A column without a default, check or not-null constraint has no such
  // constraint: its value is empty, it is not in force and it carries no mark.
  TKORConstraint* defaultConstraint = attribute.DefaultConstraintIfAny();
  TKORConstraint* checkConstraint = attribute.CheckConstraintIfAny();
  TKORConstraint* notNullConstraint = attribute.NotNullConstraintIfAny();
  // A column that follows a domain with a default or check of its own leaves
  // them to the domain: the constraint is then not in force.
  const auto scriptValue = [](const TKORConstraint* constraint) {
    return constraint && constraint->IsInForce() ? constraint->GetScriptValue() : QString();
  };
  values.Add(QStringLiteral("%defaultvalue%"), [&] { return scriptValue(defaultConstraint); });
  if (defaultConstraint && values.HoldsExactly(QStringLiteral("%defaultvalue%"))) defaultConstraint->SetGeneratedMark(2);
  values.Add(QStringLiteral("%check%"), [&] { return scriptValue(checkConstraint); });
  if (checkConstraint && values.HoldsExactly(QStringLiteral("%check%"))) checkConstraint->SetGeneratedMark(2);
  values.Add(QStringLiteral("%notnull%"), attribute.IsNotNull() ? QStringLiteral("NOT NULL") : QString());
  if (notNullConstraint && values.HoldsExactly(QStringLiteral("%notnull%"))) notNullConstraint->SetGeneratedMark(2);

  const auto inlineConstraint = [&](const QString& placeholder, TKORConstraint* constraint,
                                    const QString& constraintTemplate) {
    if (!constraint || !constraint->IsInForce())
      values.Add(placeholder, QString());
    else if (values.HoldsExactly(placeholder))
      values.Add(placeholder, FillConstraintAndMark(*constraint, constraintTemplate));
  };
  inlineConstraint(QStringLiteral("%defaultconstraint%"), defaultConstraint, settings.SQLCreateDefaultConstraint);
  inlineConstraint(QStringLiteral("%notnullconstraint%"), notNullConstraint, settings.SQLCreateNotNullConstraint);
  inlineConstraint(QStringLiteral("%checkconstraint%"), checkConstraint, settings.SQLCreateCheckConstraint);
}

QString TKORTemplateFiller::FillColumn(TKORAttribute& attribute, const QString& statementTemplate) const {
  QString text;
  AppendColumn(text, attribute, statementTemplate);
  return text;
}

void TKORTemplateFiller::AppendColumn(QString& out, TKORAttribute& attribute, const QString& statementTemplate) const {
  if (statementTemplate.isEmpty()) return;
  TFillValues values({statementTemplate});
  AddColumnValues(attribute, values);
  values.Add(QStringLiteral("%terminator%"), Settings().TERMINATOR);
  AppendTemplateValues(out, statementTemplate, values.Values(), TemplateEscapes(), TTemplateSections::Optional);
}

// ---- Indexes ----------------------------------------------------------------------

QString TKORTemplateFiller::FillIndexColumn(const TKORIndex& index, const TKORAttribute& attribute,
                                            const QString& statementTemplate) const {
  if (statementTemplate.isEmpty()) return {};
  TFillValues values({statementTemplate});
  values.Add(QStringLiteral("%indexname%"), [&] { return BracketedName(index); });
  values.Add(QStringLiteral("%indexcolumnname%"), [&] { return BracketedName(attribute); });
  // A column indexed in its own direction, or by its first characters,
  // says so where the target's column template has the place for it.
  values.Add(QStringLiteral("%indexsortoption%"), index.ColumnSortOption(attribute.ID()));
  const int prefixLength = index.Columns().PrefixLength(attribute.ID());
  values.Add(QStringLiteral("%indexcolumnprefix%"), prefixLength > 0 ? QString::number(prefixLength) : QString());
  values.Add(QStringLiteral("%terminator%"), Settings().TERMINATOR);
  return Fill(statementTemplate, values.Values());
}

QString TKORTemplateFiller::FillIndex(TKORIndex& index, const QString& statementTemplate) const {
  if (statementTemplate.isEmpty()) return {};
  const TKORDatabaseSettings& settings = Settings();
  const TKOREntity* entity = index.Entity();
  TFillValues values({statementTemplate});
  values.Add(QStringLiteral("%indexname%"), [&] { return BracketedName(index); });
  values.Add(QStringLiteral("%oldindexname%"), [&] { return BracketedName(index); });
  AddDescription(values, QStringLiteral("%indexdescription%"), index);
  values.Add(QStringLiteral("%tablename%"), [&] { return entity ? BracketedName(*entity) : QString(); });
  values.Add(QStringLiteral("%indexsortoption%"), index.SortOption());
  values.Add(QStringLiteral("%indextype%"), index.IndexType());
  values.Add(QStringLiteral("%indexcompression%"), index.Compression());
  values.Add(QStringLiteral("%indexcase%"), index.CaseOption());
  values.Add(QStringLiteral("%indexcolumns%"), [&] {
    // A target without a column template still gets its columns, not bare commas.
    const QString columnTemplate =
        settings.SQLIndexColumn.isEmpty() ? QStringLiteral("%indexcolumnname%") : settings.SQLIndexColumn;
    QList<TKORAttribute*> attributes;
    index.AttributeIDs().GetAttributes(attributes);
    QStringList columns;
    columns.reserve(attributes.size());
    for (const TKORAttribute* attribute : attributes)
      columns.append(FillIndexColumn(index, *attribute, columnTemplate));
    return columns.join(QStringLiteral(","));
  });
  values.Add(QStringLiteral("%indexoptions%"), index.IndexOptions());
  values.Add(QStringLiteral("%terminator%"), settings.TERMINATOR);
  return Fill(statementTemplate, values.Values());
}

QString TKORTemplateFiller::FillIndexAndMark(TKORIndex& index, const QString& statementTemplate) const {
  const QString text = FillIndex(index, statementTemplate);
  if (!statementTemplate.isEmpty()) index.SetGeneratedMark(2);
  return text;
}

// ---- Constraints ------------------------------------------------------------------

QString TKORTemplateFiller::FillKeyColumn(const TKOREntity& entity, const TKORAttribute& attribute,
                                          const QString& statementTemplate) const {
  TFillValues values({statementTemplate});
  values.Add(QStringLiteral("%keycolumnname%"), [&] { return BracketedName(attribute); });
  const int prefixLength = entity.KeyColumns().PrefixLength(attribute.ID());
  values.Add(QStringLiteral("%keycolumnprefix%"), prefixLength > 0 ? QString::number(prefixLength) : QString());
  return Fill(statementTemplate, values.Values());
}

QString TKORTemplateFiller::FillConstraint(TKORConstraint& constraint, const QString& statementTemplate) const {
  if (statementTemplate.isEmpty()) return {};
  const TKORDatabaseSettings& settings = Settings();
  const TKORTable* table = constraint.GetOwnerTable();
  std::optional<QString> tableNameText;
  const auto tableName = [&] {
    if (!tableNameText) tableNameText = table ? BracketedName(*table) : QString();
    return *tableNameText;
  };

  TFillValues values({statementTemplate});
  // Read once, for whichever of its placeholders the template holds.
  std::optional<QString> columnsText;
  // A primary key's columns go through the target's key column template,
  // where it has one: a column of the key may be indexed by its prefix.
  const auto* keyTable = constraint.Type() == ConstraintType::PrimaryKey && !settings.SQLKeyColumn.isEmpty()
                             ? dynamic_cast<const TKOREntity*>(constraint.Owner())
                             : nullptr;
  const auto columns = [&] {
    if (!columnsText) {
      QList<TKORAttribute*> attributes;
      constraint.GetAttributeIDs().GetAttributes(attributes);
      QStringList names;
      names.reserve(attributes.size());
      for (const TKORAttribute* attribute : attributes)
        names.append(keyTable ? FillKeyColumn(*keyTable, *attribute, settings.SQLKeyColumn)
                              : BracketedName(*attribute));
      columnsText = names.join(QStringLiteral(", "));
    }
    return *columnsText;
  };

  // A foreign key belongs to its relationship.
  const auto* relationship = dynamic_cast<const TKORRelationship*>(constraint.Owner());
  const TKORTable* parent = relationship ? relationship->GetParentEntity() : nullptr;
  const auto parentTable = [&] { return parent ? BracketedName(*parent) : QString(); };
  const auto parentColumns = [&] {
    if (!parent) return QString();
    QStringList parentNames;
    for (const QPair<int, int>& pair : relationship->GetKeyPairIDs())
      if (const auto* key = static_cast<const TKORDatabaseObject*>(parent->Attributes().FindByID(pair.first)))
        parentNames.append(BracketedName(*key));
    return parentNames.join(QStringLiteral(","));
  };
  const auto deleteRule = [&] { return relationship ? DeleteRuleText(relationship->DeleteRule()) : QString(); };
  const auto updateRule = [&] { return relationship ? UpdateRuleText(relationship->UpdateRule()) : QString(); };

  values.Add(QStringLiteral("%constraintname%"), [&] { return BracketedName(constraint); });
  AddOldName(values, QStringLiteral("%oldconstraintname%"), constraint);
  values.Add(QStringLiteral("%tablename%"), tableName);
  values.Add(QStringLiteral("%oldtablename%"), tableName);
  values.Add(QStringLiteral("%constraint%"), [&] {
    return constraint.Type() == ConstraintType::Check ? constraint.GetScriptValue() : constraint.Value();
  });
  values.Add(QStringLiteral("%parenttablename%"), parentTable);
  values.Add(QStringLiteral("%parentcolumns%"), parentColumns);
  values.Add(QStringLiteral("%deleterule%"), deleteRule);
  values.Add(QStringLiteral("%updaterule%"), updateRule);
  if (constraint.Type() == ConstraintType::PrimaryKey) {
    const auto* entity = dynamic_cast<const TKOREntity*>(constraint.Owner());
    values.Add(QStringLiteral("%keytype%"), entity ? entity->KeyType() : QString());
    values.Add(QStringLiteral("%keyoptions%"), entity ? entity->KeyOptions() : QString());
  }
  values.Add(QStringLiteral("%constraintcolumn%"), columns);
  values.Add(QStringLiteral("%constraintcolumns%"), columns);
  values.Add(QStringLiteral("%defaultvalue%"), [&] { return constraint.GetScriptValue(); });
  values.Add(QStringLiteral("%notnull%"), QStringLiteral("NOT NULL"));
  if (values.HoldsExactly(QStringLiteral("%columndatatype%"))) {
    const auto* attribute = dynamic_cast<const TKORAttribute*>(constraint.Owner());
    values.Add(QStringLiteral("%columndatatype%"), attribute ? attribute->GetDataType().GetTypeText() : QString());
  }
  values.Add(QStringLiteral("%childcolumns%"), columns);
  values.Add(QStringLiteral("%childtablename%"), tableName);
  values.Add(QStringLiteral("%terminator%"), settings.TERMINATOR);
  return Fill(statementTemplate, values.Values());
}

QString TKORTemplateFiller::FillConstraintAndMark(TKORConstraint& constraint, const QString& statementTemplate) const {
  const QString text = FillConstraint(constraint, statementTemplate);
  if (!statementTemplate.isEmpty()) constraint.SetGeneratedMark(2);
  return text;
}

// ---- Domains and sequences ------------------------------------------------------------

QString TKORTemplateFiller::FillDomain(TKORDomain& domain, const QString& statementTemplate) const {
  if (statementTemplate.isEmpty()) return {};
  const TKORDatabaseSettings& settings = Settings();
  const QString name = domain.GetName();
  const QString check = domain.CheckConstraint().GetScriptValue();
  const QString defaultValue = domain.DefaultConstraint().GetScriptValue();
  const QString typeText = domain.DataType().GetTypeText();

  TFillValues values({statementTemplate});
  values.Add(QStringLiteral("%domainname%"), BracketedName(domain));
  values.Add(QStringLiteral("%domainname_nonfixed%"), name);
  AddOldName(values, QStringLiteral("%olddomainname%"), domain);
  AddDescription(values, QStringLiteral("%domaindescription%"), domain);
  // SQL Server's rules and defaults are objects of their own named after the
  // domain; their names are identifiers where they stand as such and literals
  // inside the procedure calls, so that no domain name can end either early.
  const QString ruleName = name + QStringLiteral("_RULE");
  const QString defaultName = name + QStringLiteral("_DFT");
  if (values.HoldsExactly(QStringLiteral("%mssqlrule%")))
    values.Add(QStringLiteral("%mssqlrule%"),
        check.isEmpty() ? QString()
                        : QStringLiteral("CREATE RULE ") % settings.BracketName(ruleName) % QStringLiteral(" AS ") %
                              MsSqlRuleValueText(check));
  if (values.HoldsExactly(QStringLiteral("%mssqldefault%")))
    values.Add(QStringLiteral("%mssqldefault%"),
        defaultValue.isEmpty() ? QString()
                               : QStringLiteral("CREATE DEFAULT ") % settings.BracketName(defaultName) %
                                     QStringLiteral(" AS ") % defaultValue);
  if (values.HoldsExactly(QStringLiteral("%mssqladdtype%"))) {
    // A type with a length must be a literal; a bare type name may not be.
    const QString type = typeText.contains(u'(') ? MsSqlLiteral(typeText) : typeText;
    values.Add(QStringLiteral("%mssqladdtype%"),
        QStringLiteral("EXEC sp_addtype ") % settings.BracketName(name) % QStringLiteral(", ") % type %
            QStringLiteral(",'NULL'"));
  }
  if (values.HoldsExactly(QStringLiteral("%mssqlbindrule%")))
    values.Add(QStringLiteral("%mssqlbindrule%"),
        check.isEmpty()
            ? QString()
            : QStringLiteral("EXEC sp_bindrule ") % MsSqlLiteral(ruleName) % QStringLiteral(", ") % MsSqlLiteral(name));
  if (values.HoldsExactly(QStringLiteral("%mssqlbindefault%")))
    values.Add(QStringLiteral("%mssqlbindefault%"),
        defaultValue.isEmpty() ? QString()
                               : QStringLiteral("EXEC sp_bindefault ") % MsSqlLiteral(defaultName) %
                                     QStringLiteral(", ") % MsSqlLiteral(name));
  AddDataTypeValues(domain.DataType(), values);
  values.Add(QStringLiteral("%datatype%"), typeText);
  values.Add(QStringLiteral("%defaultvalue%"), defaultValue);
  values.Add(QStringLiteral("%checkconstraint%"), check);
  values.Add(QStringLiteral("%collate%"), domain.Collate());
  values.Add(QStringLiteral("%terminator%"), settings.TERMINATOR);
  return Fill(statementTemplate, values.Values());
}

void TKORTemplateFiller::AddSequenceValues(const TKORSequence& sequence, TFillValues& values) const {
  values.Add(QStringLiteral("%seqname%"), BracketedName(sequence));
  values.Add(QStringLiteral("%seqseed%"), QString::number(sequence.Seed()));
  values.Add(QStringLiteral("%seqincrement%"), QString::number(sequence.Increment()));
  values.Add(QStringLiteral("%seqmin%"), sequence.Min());
  values.Add(QStringLiteral("%seqmax%"), sequence.Max());
  if (values.HoldsExactly(QStringLiteral("%oraseqmax%")))
    values.Add(QStringLiteral("%oraseqmax%"), OracleSequenceLimit(sequence.Max(), QStringLiteral("MAXVALUE")));
  if (values.HoldsExactly(QStringLiteral("%oraseqmin%")))
    values.Add(QStringLiteral("%oraseqmin%"), OracleSequenceLimit(sequence.Min(), QStringLiteral("MINVALUE")));
  if (values.HoldsExactly(QStringLiteral("%oraseqcache%"))) {
    const QString& code = sequence.CacheCode();
    values.Add(QStringLiteral("%oraseqcache%"),
        code.isEmpty() || UpperText(code) == QLatin1StringView("NOCACHE") ? code : code % u' ' % sequence.Cache());
  }
  values.Add(QStringLiteral("%seqcycle%"), sequence.Cycle());
  values.Add(QStringLiteral("%seqcache%"), sequence.Cache());
  values.Add(QStringLiteral("%seqcachecode%"), sequence.CacheCode());
  values.Add(QStringLiteral("%seqorder%"), sequence.Order());
}

QString TKORTemplateFiller::FillSequence(const TKORSequence& sequence, const QString& statementTemplate) const {
  if (statementTemplate.isEmpty()) return {};
  TFillValues values({statementTemplate});
  AddSequenceValues(sequence, values);
  values.Add(QStringLiteral("%terminator%"), Settings().TERMINATOR);
  return Fill(statementTemplate, values.Values());
}

// ---- Code objects ---------------------------------------------------------------------

namespace {

// The code with the object's own placeholders filled, plainly: the user's SQL
// keeps its braces and "#13#10" as written.
QString FillCode(const QString& code, const TTemplateValues& values) {
  return ReplaceTemplateValues(code, values, TTemplateSections::None);
}

}  // namespace

void TKORTemplateFiller::AddTriggerValues(TKORTrigger& trigger, TFillValues& values) const {
  const TKOREntity* entity = trigger.Entity();
  values.Add(QStringLiteral("%triggername%"), BracketedName(trigger));
  values.Add(QStringLiteral("%tablename%"), entity ? BracketedName(*entity) : QString());
  // The autonumber trigger of a column reads the column and its sequence.
  if (TKORAttribute* attribute = trigger.GetAutonumberAttribute()) {
    AddColumnValues(*attribute, values);
    if (const auto* sequence = dynamic_cast<const TKORSequence*>(attribute->GetSequence()))
      AddSequenceValues(*sequence, values);
  }
  values.Add(QStringLiteral("%terminator%"), Settings().TERMINATOR);
}

QString TKORTemplateFiller::FillTrigger(TKORTrigger& trigger, const QString& statementTemplate) const {
  if (statementTemplate.isEmpty()) return {};
  // Its code would name no sequence; the model check reports and removes such
  // a trigger. Dropping it names the trigger alone.
  if (trigger.LacksItsSequence() && statementTemplate.contains(u"%triggercode%", Qt::CaseInsensitive)) return {};
  const QString code = trigger.GetCode();
  TFillValues values({statementTemplate, code});
  AddTriggerValues(trigger, values);
  values.Values().prepend({QStringLiteral("%triggercode%"), FillCode(code, values.Values())});
  return Fill(statementTemplate, values.Values());
}

QString TKORTemplateFiller::TriggerCode(TKORTrigger& trigger) const {
  const QString code = trigger.GetCode();
  TFillValues values({code});
  AddTriggerValues(trigger, values);
  return FillCode(code, values.Values());
}

TTemplateValues TKORTemplateFiller::CodeObjectValues(const char* namePlaceholder, const TKORCodeObject& object) const {
  return {{QLatin1String(namePlaceholder), BracketedName(object)}, {QStringLiteral("%terminator%"), Settings().TERMINATOR}};
}

QString TKORTemplateFiller::FillView(const TKORCodeObject& view, const QString& statementTemplate) const {
  if (statementTemplate.isEmpty()) return {};
  TTemplateValues values = CodeObjectValues("%viewname%", view);
  values.prepend({QStringLiteral("%viewcode%"), FillCode(view.GetCode(), values)});
  return Fill(statementTemplate, values);
}

QString TKORTemplateFiller::FillProcedure(const TKORCodeObject& procedure, const QString& statementTemplate) const {
  if (statementTemplate.isEmpty()) return {};
  TTemplateValues values = CodeObjectValues("%procname%", procedure);
  values.prepend({QStringLiteral("%proccode%"), FillCode(procedure.GetCode(), values)});
  return Fill(statementTemplate, values);
}

QString TKORTemplateFiller::ViewCode(const TKORCodeObject& view) const {
  return FillCode(view.GetCode(), CodeObjectValues("%viewname%", view));
}

QString TKORTemplateFiller::ProcedureCode(const TKORCodeObject& procedure) const {
  return FillCode(procedure.GetCode(), CodeObjectValues("%procname%", procedure));
}

// Each statement comes from a filler bound to the dictionary's target; a
// filler holds nothing between fills, so one per statement costs nothing.
QString TKORDataDictionary::FillColumn(TKORAttribute& attribute, const QString& statementTemplate) const {
  return TKORTemplateFiller(m_databaseSettings.get()).FillColumn(attribute, statementTemplate);
}
QString TKORDataDictionary::FillConstraint(TKORConstraint& constraint, const QString& statementTemplate) const {
  return TKORTemplateFiller(m_databaseSettings.get()).FillConstraint(constraint, statementTemplate);
}
QString TKORDataDictionary::FillTable(TKOREntity& entity, const QString& statementTemplate) const {
  return TKORTemplateFiller(m_databaseSettings.get()).FillTable(entity, statementTemplate);
}
QString TKORDataDictionary::FillConstraintAndMark(TKORConstraint& constraint, const QString& statementTemplate) const {
  return TKORTemplateFiller(m_databaseSettings.get()).FillConstraintAndMark(constraint, statementTemplate);
}
QString TKORDataDictionary::FillIndex(TKORIndex& index, const QString& statementTemplate) const {
  return TKORTemplateFiller(m_databaseSettings.get()).FillIndex(index, statementTemplate);
}
QString TKORDataDictionary::FillIndexAndMark(TKORIndex& index, const QString& statementTemplate) const {
  return TKORTemplateFiller(m_databaseSettings.get()).FillIndexAndMark(index, statementTemplate);
}
QString TKORDataDictionary::FillTrigger(TKORTrigger& trigger, const QString& statementTemplate) const {
  return TKORTemplateFiller(m_databaseSettings.get()).FillTrigger(trigger, statementTemplate);
}
QString TKORDataDictionary::FillDomain(TKORDomain& domain, const QString& statementTemplate) const {
  return TKORTemplateFiller(m_databaseSettings.get()).FillDomain(domain, statementTemplate);
}
QString TKORDataDictionary::FillSequence(TKORSequence& sequence, const QString& statementTemplate) const {
  return TKORTemplateFiller(m_databaseSettings.get()).FillSequence(sequence, statementTemplate);
}
