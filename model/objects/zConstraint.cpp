/*
 * Holds the rules of a constraint of any kind: the table it belongs to, whether it is in force,
 * its name and SQL text for the target, and how it is checked, copied, searched and stored. Type,
 * level and value steer these methods, while templates and name support come from the settings.
 * Covered columns are kept as IDs, bound to the owner's table at each access and turned into names
 * when asked. Check texts are first split into plain SQL, literals and quoted names, so that
 * replacing a word or looking for columns leaves literals alone. A name scope per thread saves
 * collecting a table's names again for every uniqueness test.
 */
#include "zConstraint.h"

#include "zAttribute.h"
#include "zDataType.h"
#include "zDatabaseSettings.h"
#include "zExceptions.h"
#include "zModelLinks.h"
#include "zNameTemplate.h"
#include "zObjectCast.h"
#include "zRelationship.h"
#include "zSettingsList.h"
#include "zStrings.h"
#include "zXml.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace {

// ASCII only: an accented letter is not a word character here and so ends a word.
bool IsWordChar(QChar c) {
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_';
}

// Pieces of a check text: plain SQL, string literals ('...', with '' inside)
// and quoted identifiers ("...", with "" inside). An unclosed piece runs to
// the end of the text.
enum class PieceKind { Plain, Literal, QuotedName };
// The text is a view into the string that was split, so a piece must not outlive that string.
struct Piece {
  PieceKind kind;
  QStringView text;
};

// Scans once, with plainStart at the first character not yet given to a piece. The pieces cover
// the text without gap or overlap, so joining them gives it back unchanged; an empty text gives
// none. A = 'it''s' gives the plain piece up to the first quote, then 'it''s' as one literal.
QList<Piece> SplitSqlPieces(QStringView text) {
  QList<Piece> pieces;
  qsizetype plainStart = 0;
  qsizetype i = 0;
  while (i < text.size()) {
    const QChar c = text.at(i);
    if (c != u'\'' && c != u'"') {
      ++i;
      continue;
    }
    // Nothing is added when a quoted piece starts the text or directly follows another one, so no
    // piece is empty.
    if (i > plainStart) pieces.append({PieceKind::Plain, text.mid(plainStart, i - plainStart)});
    qsizetype end = i + 1;
    while (end < text.size()) {
      if (text.at(end) == c) {
        // A doubled quote is one quote inside the piece: both characters are stepped over and the
        // piece goes on. The other kind of quote is ordinary text here, since only c can end the
        // piece.
        if (end + 1 < text.size() && text.at(end + 1) == c) {
          end += 2;
          continue;
        }
        ++end;
        break;
      }
      ++end;
    }
    // For an unclosed quote, end has reached the size of the text, and this last piece has no
    // closing quote; ConvertLiteral allows for that.
    pieces.append({c == u'\'' ? PieceKind::Literal : PieceKind::QuotedName, text.mid(i, end - i)});
    i = plainStart = end;
  }
  if (plainStart < text.size()) pieces.append({PieceKind::Plain, text.mid(plainStart)});
  return pieces;
}

// "VALUE" as a whole word replaced by the name, in plain SQL only.
QString ReplaceValueInPlain(QStringView plain, const QString& columnName) {
  static const QString word = QStringLiteral("VALUE");
  QString result;
  qsizetype from = 0;
  // The search resumes behind each match in the original text and never looks at what was
  // inserted, so even a column named VALUE is replaced once and the loop ends.
  while (true) {
    const qsizetype at = plain.indexOf(word, from, Qt::CaseInsensitive);
    if (at < 0) break;
    const qsizetype after = at + word.size();
    // The edges of the piece count as word edges. For a column QTY, VALUE > 0 becomes QTY > 0,
    // while MAXVALUE and VALUES stay as they are because a word character touches the match.
    const bool whole =
        (at == 0 || !IsWordChar(plain.at(at - 1))) && (after >= plain.size() || !IsWordChar(plain.at(after)));
    if (!whole) {
      // A match inside a longer word is copied through together with the text before it, in its
      // own letter case.
      result += plain.mid(from, after - from);
    } else {
      result += plain.mid(from, at - from);
      result += columnName;
    }
    from = after;
  }
  result += plain.mid(from);
  return result;
}

// A string literal written with "'" rewritten for a target whose literals are
// enclosed in `quote`: the '' inside become ', then the quote is doubled.
QString ConvertLiteral(QStringView literal, QChar quote) {
  // The opening quote is always there, but the closing one is missing from an unclosed literal, so
  // it is cut only when found.
  QStringView inner = literal.mid(1);
  if (inner.endsWith(u'\'')) inner.chop(1);
  QString content = inner.toString();
  // The order matters: the text is first brought to its plain content and only then escaped for
  // the new quote. With a double quote as the target's, 'it''s' has the content it's and becomes
  // "it's", and a double quote inside the content is doubled.
  content.replace(QStringLiteral("''"), QStringLiteral("'"));
  content.replace(quote, QString(2, quote));
  return quote + content + quote;
}

// The text with the inside of its string literals blanked, so that a column
// name inside a literal does not count as a reference.
QString BlankLiterals(const QString& text) {
  // A literal, its quotes included, becomes as many spaces, so the length stays the same and the
  // words on either side cannot grow together. Quoted names are kept, because they can name a
  // column.
  QString result;
  result.reserve(text.size());
  for (const Piece& piece : SplitSqlPieces(text)) {
    if (piece.kind == PieceKind::Literal)
      result += QString(piece.text.size(), u' ');
    else
      result += piece.text;
  }
  return result;
}

// The name stands in the text as a whole identifier: the characters next to it
// are not identifier characters (where the name itself starts or ends with one).
bool ContainsWholeIdentifier(const QString& text, const QString& name) {
  // An empty name would match at every position, so it is answered before the search.
  if (name.isEmpty()) return false;
  const bool startsWithWord = IsWordChar(name.front());
  const bool endsWithWord = IsWordChar(name.back());
  // A match inside a longer word does not end the search: in PAID > ID the name ID first fails
  // within PAID and is then found at the end. Moving on by one character also tries matches that
  // overlap.
  for (qsizetype at = text.indexOf(name, 0, Qt::CaseInsensitive); at >= 0;
       at = text.indexOf(name, at + 1, Qt::CaseInsensitive)) {
    const qsizetype after = at + name.size();
    // A side is tested only where the name itself has a word character. For a name ending in #, a
    // letter right behind it does not spoil the match.
    const bool startOk = !startsWithWord || at == 0 || !IsWordChar(text.at(at - 1));
    const bool endOk = !endsWithWord || after >= text.size() || !IsWordChar(text.at(after));
    if (startOk && endOk) return true;
  }
  return false;
}

// The whole words of a text, found once for all the names looked for in it:
// a name of word characters only stands in the text as a whole identifier
// exactly where it is one of these words, the letters compared without regard
// to case. None where the text holds a character outside ASCII, which may fold
// onto a letter of a name (the Kelvin sign onto "k").
class TTextWords {
public:
  explicit TTextWords(const QString& text) : m_text(text) {
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size;) {
      // The words found so far are incomplete from here on; m_ascii then sends every lookup to the
      // search through the text itself.
      if (text.at(i).unicode() >= 0x80) {
        m_ascii = false;
        return;
      }
      if (!IsWordChar(text.at(i))) {
        ++i;
        continue;
      }
      const qsizetype start = i;
      while (i < size && IsWordChar(text.at(i))) ++i;
      m_words.push_back(QStringView(text).mid(start, i - start));
    }
  }

  bool HoldsWholeIdentifier(const QString& name) const {
    // The word list cannot answer for a name such as ORDER NO, which spans two words, so such
    // names are searched in the text. An empty name goes the same way and gets false.
    if (!m_ascii || name.isEmpty() || !std::all_of(name.cbegin(), name.cend(), IsWordChar))
      return ContainsWholeIdentifier(m_text, name);
    return std::any_of(m_words.cbegin(), m_words.cend(), [&name](QStringView word) {
      // Comparing the sizes first drops words of another length before the costlier comparison
      // without case.
      return word.size() == name.size() && word.compare(name, Qt::CaseInsensitive) == 0;
    });
  }

private:
  // Held by reference, and the words are views into the same string: it must outlive this object
  // and stay unchanged.
  const QString& m_text;
  bool m_ascii = true;
  std::vector<QStringView> m_words;
};

}  // namespace

// ---- Tables and free functions -------------------------------------------------------

const std::array<QLatin1String, 7> ConstraintTypeNames = {
    QLatin1String("Unknown"),     QLatin1String("Check"),    QLatin1String("Unique"), QLatin1String("Primary Key"),
    QLatin1String("Foreign Key"), QLatin1String("Not Null"), QLatin1String("Default")};

// A name's position is the number of its level: the conversions below and the Level property cast
// between the two, so the order must stay that of the enum.
const std::array<QLatin1String, 3> ConstraintLevelNames = {
    QLatin1String("Unknown"), QLatin1String("Column Constraint"), QLatin1String("Table Constraint")};

// A number outside the names gives an empty text instead of a read past the array.
QString ConstraintTypeName(int type) {
  return type >= 0 && type < int(ConstraintTypeNames.size()) ? QString(ConstraintTypeNames[type]) : QString();
}

QString ConstraintLevelName(int level) {
  return level >= 0 && level < int(ConstraintLevelNames.size()) ? QString(ConstraintLevelNames[level]) : QString();
}

// The number may come from a stored file, so one without a name becomes Unknown, which the
// switches below handle. For example, 2 gives Unique and 7 gives Unknown.
ConstraintType ConstraintTypeFromInt(int value) {
  return value >= 0 && value < int(ConstraintTypeNames.size()) ? ConstraintType(value) : ConstraintType::Unknown;
}

ConstraintLevel ConstraintLevelFromInt(int value) {
  return value >= 0 && value < int(ConstraintLevelNames.size()) ? ConstraintLevel(value) : ConstraintLevel::Unknown;
}

// Any number of constraints may be unnamed, so the empty name passes. The constraint being named
// is given as except, or it would clash with itself.
bool IsConstraintNameUnique(const QList<TKORConstraint*>& constraints, const QString& name,
                            const TKORNamedObject* except) {
  if (name.isEmpty()) return true;
  for (const TKORConstraint* constraint : constraints)
    if (constraint != except && SameText(constraint->GetName(), name)) return false;
  return true;
}

namespace {
// The innermost open scope of this thread, null when there is none. Being per thread, it needs no
// lock.
thread_local TKORConstraintNameScope* t_nameScope = nullptr;
}  // namespace

// Scopes nest: each remembers the one it hides, and its destructor puts that one back. They must
// therefore end in the reverse order of their making and on the same thread, as local objects do.
// No name is read until the first question.
TKORConstraintNameScope::TKORConstraintNameScope(TKORTable* table) : m_table(table), m_outer(t_nameScope) {
  t_nameScope = this;
}

TKORConstraintNameScope::~TKORConstraintNameScope() { t_nameScope = m_outer; }

// Within a scope for this table, the names are collected at the first question and reused for
// later ones, so the table's constraints and their names must not change while the scope is open.
// Without such a scope, they are gathered for this one question. The table must not be null.
bool TKORConstraintNameScope::IsNameUnique(TKORTable* table, const QString& name, const TKORNamedObject* except) {
  TKORConstraintNameScope* scope = t_nameScope;
  // Only the innermost scope is looked at; an outer scope for the same table does not help here.
  if (!scope || scope->m_table != table) return IsConstraintNameUnique(table->GetConstraints(), name, except);
  if (name.isEmpty()) return true;
  // std::less orders pointers to unrelated objects reliably, which a plain < does not promise. The
  // sort and the later lower_bound must use this same order.
  const auto byAddress = [](const auto& a, const auto& b) { return std::less<>()(a.first, b.first); };
  if (!scope->m_read) {
    // A flag of its own rather than a test for an empty list: a table without constraints is also
    // read only once.
    scope->m_read = true;
    // Mostly one constraint a column and a few more: room for that at once.
    scope->m_byConstraint.reserve(static_cast<size_t>(table->Attributes().Count() + 8));
    table->ForEachConstraint([scope](const TKORConstraint* constraint) {
      // The name is folded once here, so that each later question is a binary search with plain
      // comparisons.
      scope->m_byConstraint.emplace_back(constraint, FoldName(constraint->GetName()));
    });
    // Sorting by address puts repeated entries side by side for std::unique and lets the excepted
    // constraint be found by binary search.
    std::sort(scope->m_byConstraint.begin(), scope->m_byConstraint.end(), byAddress);
    // A constraint listed twice is still one constraint.
    scope->m_byConstraint.erase(std::unique(scope->m_byConstraint.begin(), scope->m_byConstraint.end(),
                                            [](const auto& a, const auto& b) { return a.first == b.first; }),
                                scope->m_byConstraint.end());
    // The names alone, in their own order. Equal names are kept, because their number is what the
    // answer rests on.
    scope->m_names.reserve(scope->m_byConstraint.size());
    for (const auto& entry : scope->m_byConstraint) scope->m_names.push_back(entry.second);
    std::sort(scope->m_names.begin(), scope->m_names.end());
  }
  const QString folded = FoldName(name);
  const auto [first, last] = std::equal_range(scope->m_names.cbegin(), scope->m_names.cend(), folded);
  // Counts every constraint of that name, then takes off the excepted one if it was collected
  // under the same name. Two constraints named PK_A, one of them excepted, leave 1, so the name is
  // taken; one alone leaves 0. An excepted constraint about to be renamed was collected under its
  // former name, so nothing is taken off for it.
  auto others = last - first;
  const std::pair<const TKORNamedObject*, QString> key(except, QString());
  if (const auto it = std::lower_bound(scope->m_byConstraint.cbegin(), scope->m_byConstraint.cend(), key, byAddress);
      it != scope->m_byConstraint.cend() && it->first == except && it->second == folded)
    --others;
  return others == 0;
}

// Finds the counterpart of a constraint that may belong to another set of objects, so it compares
// IDs and never addresses. Owner ID, type and level must agree; then the first column decides for
// a column constraint, and the constraint's own ID for the others. The first match in list order
// is the answer.
TKORConstraint* FindCorrespondingConstraint(const QList<TKORConstraint*>& constraints, const TKORConstraint& other) {
  const auto* otherOwner = dynamic_cast<const TKORNamedObject*>(other.Owner());
  if (!otherOwner) return nullptr;
  const bool columnLevel = other.Level() == ConstraintLevel::ColumnConstraint;
  const TKORAttributeIDs& otherIDs = other.GetAttributeIDs();
  // A column constraint is known by its column: without one it has no counterpart.
  if (columnLevel && otherIDs.isEmpty()) return nullptr;
  for (TKORConstraint* constraint : constraints) {
    const auto* owner = dynamic_cast<const TKORNamedObject*>(constraint->Owner());
    if (!owner || owner->ID() != otherOwner->ID()) continue;
    if (constraint->Type() != other.Type() || constraint->Level() != other.Level()) continue;
    if (columnLevel) {
      const TKORAttributeIDs& ids = constraint->GetAttributeIDs();
      if (!ids.isEmpty() && ids.first() == otherIDs.first()) return constraint;
    } else if (constraint->ID() == other.ID()) {
      return constraint;
    }
  }
  return nullptr;
}

// For a column QTY, VALUE <> 'VALUE' becomes QTY <> 'VALUE': only plain pieces are rewritten, and
// literals and quoted names pass unchanged.
QString ReplaceCheckValueWord(const QString& checkText, const QString& columnName) {
  QString result;
  result.reserve(checkText.size());
  for (const Piece& piece : SplitSqlPieces(checkText))
    result += piece.kind == PieceKind::Plain ? ReplaceValueInPlain(piece.text, columnName) : piece.text.toString();
  return result;
}

QString ConvertCheckQuotes(const QString& checkText, const QString& quote) {
  // A target quoting literals with "'" takes the text as the user wrote it:
  // double quotes there enclose identifiers, never strings.
  if (quote.isEmpty() || quote.front() == u'\'') return checkText;
  // Only literals are rewritten, with the first character of the quote setting; plain SQL and
  // quoted names are copied as they stand.
  QString result;
  result.reserve(checkText.size());
  for (const Piece& piece : SplitSqlPieces(checkText))
    result += piece.kind == PieceKind::Literal ? ConvertLiteral(piece.text, quote.front()) : piece.text.toString();
  return result;
}

// ---- TKORConstraint ----------------------------------------------------------------

TKORConstraint::TKORConstraint(TKOROwner* owner) : TKORDatabaseObject(owner) {
  SetUseTemplate(true);
  SetObjectType(KORObjectType::Constraint);
}

std::unique_ptr<TKORNamedObject> TKORConstraint::CreateNew(TKOROwner* owner) const {
  return std::make_unique<TKORConstraint>(owner);
}

// None when the owner is of another class; callers use this to tell a column's own constraint from
// one of a table, a relationship or a domain.
TKORAttribute* TKORConstraint::OwnerAttribute() const {
  return ModelCast<TKORAttribute>(Owner());
}

// A foreign key answers the child entity, because its columns stand there and not in the table it
// references. An owner of any other kind, such as a domain, gives none.
TKORTable* TKORConstraint::GetOwnerTable() const {
  TKOROwner* owner = Owner();
  if (!owner) return nullptr;
  if (TKORTable* table = owner->AsTable()) return table;
  // Most constraints are a column's own, asked for as each is read; a foreign
  // key's owner is its relationship.
  if (const auto* attribute = ModelCast<TKORAttribute>(owner)) return attribute->GetEntity();
  if (const auto* connection = ModelCast<TKORKeyConnection>(owner)) return connection->GetChildEntity();
  return nullptr;
}

TKORAttributeIDs& TKORConstraint::GetAttributeIDs() {
  // Worked out at each access, so an owner that moves to another table needs to give no notice.
  // Code using m_attributeIDs directly skips this binding, which is enough for counting or copying
  // the IDs but not for looking up names.
  m_attributeIDs.SetOwnerEntity(GetOwnerTable());
  return m_attributeIDs;
}

const TKORAttributeIDs& TKORConstraint::GetAttributeIDs() const {
  m_attributeIDs.SetOwnerEntity(GetOwnerTable());
  return m_attributeIDs;
}

// Without settings the names are joined as they are, with no brackets.
QString TKORConstraint::GetBracketedAttributeNames() const {
  QStringList names;
  GetAttributeIDs().GetNames(names);
  // Each name through BracketName, so that a bracket inside a name is escaped.
  if (const TKORDatabaseSettings* settings = GetDatabaseSettings())
    for (QString& name : names) name = settings->BracketName(name);
  return names.join(QStringLiteral(", "));
}

bool TKORConstraint::IsNameSupported() const { return IsNameSupportedBy(GetDatabaseSettings()); }

// Takes the settings as an argument so that the question can be put for any target, not just the
// current one. Only a check has separate switches by level, and there every level other than table
// counts as column. Without settings no name is supported.
bool TKORConstraint::IsNameSupportedBy(const TKORDatabaseSettings* settings) const {
  if (!settings) return false;
  switch (m_type) {
    case ConstraintType::Check:
      return m_level == ConstraintLevel::TableConstraint ? settings->enablechecktableconstraintnames
                                                         : settings->enablecheckcolumnconstraintnames;
    case ConstraintType::Unique:
      return settings->enableuniqueconstraintnames;
    case ConstraintType::PrimaryKey:
      return settings->enablepkconstraintnames;
    case ConstraintType::ForeignKey:
      return settings->enablefkconstraintnames;
    case ConstraintType::NotNull:
      return settings->enablenotnullconstraintnames;
    case ConstraintType::Default:
      return settings->enabledefaultconstraintnames;
    case ConstraintType::Unknown:
      break;
  }
  return false;
}

QString TKORConstraint::GetCreateTemplate() const {
  const TKORDatabaseSettings* settings = GetDatabaseSettings();
  if (!settings) return {};
  switch (m_type) {
    case ConstraintType::Check:
      return settings->SQLCreateCheckConstraint;
    case ConstraintType::Unique:
      return settings->SQLCreateUniqueConstraint;
    case ConstraintType::PrimaryKey:
      return settings->SQLCreatePKConstraint;
    case ConstraintType::NotNull:
      return settings->SQLCreateNotNullConstraint;
    case ConstraintType::Default:
      return settings->SQLCreateDefaultConstraint;
    // A foreign key has no create template here; its script text comes from GetAddTemplate, which
    // does have a case for it.
    case ConstraintType::ForeignKey:
    case ConstraintType::Unknown:
      break;
  }
  return {};
}

QString TKORConstraint::GetAddTemplate() const {
  const TKORDatabaseSettings* settings = GetDatabaseSettings();
  if (!settings) return {};
  switch (m_type) {
    case ConstraintType::Check:
      return settings->SQLAddCheckConstraint;
    case ConstraintType::Unique:
      return settings->SQLAddUniqueConstraint;
    case ConstraintType::PrimaryKey:
      return settings->SQLAddPKConstraint;
    case ConstraintType::ForeignKey:
      return settings->SQLAddFKConstraint;
    case ConstraintType::NotNull:
      return settings->SQLAddNotNullConstraint;
    case ConstraintType::Default:
      return settings->SQLAddDefaultConstraint;
    case ConstraintType::Unknown:
      break;
  }
  return {};
}

// The dictionary's services fill in the template; without them the result is empty, whatever the
// settings hold.
QString TKORConstraint::GetAddScript() {
  const TKORDictionaryServices* services = GetDictionaryServices(this);
  return services ? services->FillConstraint(*this, GetAddTemplate()) : QString();
}

// The switch chooses only the key of the setting; the template text is the dictionary's own. A
// check has one template per level, since its column and table forms are named differently. The
// result is empty for an unknown kind or without settings.
QString TKORConstraint::GetDefaultNameTemplate() const {
  QString key;
  switch (m_type) {
    case ConstraintType::Check:
      key = m_level == ConstraintLevel::TableConstraint ? QStringLiteral("TCCONNAMETEMPLATE")
                                                        : QStringLiteral("CCONNAMETEMPLATE");
      break;
    case ConstraintType::Unique:
      key = QStringLiteral("TUCONNAMETEMPLATE");
      break;
    case ConstraintType::PrimaryKey:
      key = QStringLiteral("PKCONNAMETEMPLATE");
      break;
    case ConstraintType::ForeignKey:
      key = QStringLiteral("FKCONNAMETEMPLATE");
      break;
    case ConstraintType::NotNull:
      key = QStringLiteral("NOTNULLCONNAMETEMPLATE");
      break;
    case ConstraintType::Default:
      key = QStringLiteral("DEFAULTCONNAMETEMPLATE");
      break;
    case ConstraintType::Unknown:
      return {};
  }
  const TKORSettingsList* settings = GetDictionarySettings();
  return settings ? settings->GetValue(key) : QString();
}

// Only a column's own constraint can have one, so the domain rule in IsInForce never touches the
// checks of a table.
const TKORDomainBase* TKORConstraint::LinkedDomain() const {
  const TKORAttribute* attribute = OwnerAttribute();
  return attribute ? attribute->GetDomain() : nullptr;
}

// Looks first at the constraint's own state, then at a domain that may replace it. A unique
// constraint and a table check count even while incomplete, because Check skips what is not in
// force and could not report their missing columns or text otherwise. A key without columns simply
// does not exist yet.
bool TKORConstraint::IsInForce() const {
  bool inForce = false;
  switch (m_type) {
    case ConstraintType::Check:
      inForce = m_level == ConstraintLevel::TableConstraint || !m_value.isEmpty();
      break;
    case ConstraintType::Unique:
      inForce = true;
      break;
    case ConstraintType::PrimaryKey:
    case ConstraintType::ForeignKey:
      inForce = !m_attributeIDs.isEmpty();
      break;
    case ConstraintType::NotNull:
      // Not null is kept as text: "1" means not null, and anything else, the empty text included,
      // means nullable.
      inForce = m_value == QLatin1String("1");
      break;
    case ConstraintType::Default:
      inForce = !m_value.isEmpty();
      break;
    case ConstraintType::Unknown:
      break;
  }
  if (!inForce) return false;
  // A column that follows a domain gets the domain's own check and default in
  // their place.
  if (m_type == ConstraintType::Check || m_type == ConstraintType::Default) {
    if (const TKORDomainBase* domain = LinkedDomain()) {
      // The domain takes over only where it has a value. A column default of 5 is out of force
      // when the domain's default is 0, but stays in force when the domain has none.
      const QString domainValue =
          m_type == ConstraintType::Check ? domain->GetCheckConstraint() : domain->GetDefaultValue();
      return domainValue.isEmpty();
    }
  }
  return true;
}

// None for a table's or relationship's constraint; a default is then scripted as it was written.
const TKORDataType* TKORConstraint::ValueDataType() const {
  if (const TKORAttribute* attribute = OwnerAttribute()) return &attribute->GetDataType();
  if (const auto* domain = dynamic_cast<const TKORDomainBase*>(Owner())) return &domain->GetDomainDataType();
  return nullptr;
}

// Gives the value in the form the target's script needs and leaves the stored text as entered.
// Kinds other than check and default return it unchanged.
QString TKORConstraint::GetScriptValue() const {
  QString text = m_value;
  if (m_type == ConstraintType::Check) {
    // VALUE stands for a column only where the constraint belongs to one; the check of a table or
    // a domain keeps the word.
    if (const TKORAttribute* attribute = OwnerAttribute()) text = ReplaceCheckValueWord(text, attribute->GetName());
    if (const TKORDatabaseSettings* settings = GetDatabaseSettings()) text = ConvertCheckQuotes(text, settings->QUOTE);
    return text;
  }
  if (m_type == ConstraintType::Default && !text.isEmpty()) {
    const TKORDataType* dataType = ValueDataType();
    // Without a data type nobody can tell whether the text needs quotes, so it is returned before
    // the bracket rule as well.
    if (!dataType) return text;
    // A default written as [expression] is an expression: it goes in unquoted.
    if (text.size() >= 2 && text.startsWith(u'[') && text.endsWith(u']')) return text.mid(1, text.size() - 2);
    // The type group decides on quoting: N for a text column goes in as a literal, 5 for a numeric
    // column goes in bare. [F(1)] has already left above as F(1), whatever the type.
    const auto group = static_cast<TKORTypeGroup>(dataType->GetTypeGroup());
    if (group == TKORTypeGroup::String || group == TKORTypeGroup::DateAndTime || group == TKORTypeGroup::Set)
      if (const TKORDatabaseSettings* settings = GetDatabaseSettings()) return settings->QuoteLiteral(text);
  }
  return text;
}

// Collects the IDs of the columns a table check names, in the table's column order rather than in
// the order of the text, each column once. False means none were found or the question does not
// apply; for another kind or level the result list is left untouched, while a missing table leaves
// it empty.
bool TKORConstraint::GetCheckAttributes(const QString& checkText, QStringList& result) const {
  if (m_type != ConstraintType::Check || m_level != ConstraintLevel::TableConstraint) return false;
  result.clear();
  const TKORTable* table = GetOwnerTable();
  if (!table) return false;
  // Whole identifiers, outside string literals: "QTY > 0" names QTY, not Q,
  // and "PAID" does not name ID.
  const QString text = BlankLiterals(checkText);
  // Split into words once for all columns, instead of searching the whole text again for each
  // name.
  const TTextWords words(text);
  for (const TKORNamedObject* attribute : table->Attributes())
    if (words.HoldsWholeIdentifier(attribute->GetName())) result.append(QString::number(attribute->ID()));
  return !result.isEmpty();
}

// A short form for display, as in FillRow, not for scripts: the value stands as entered, without
// the quoting and replacing done by GetScriptValue.
QString TKORConstraint::GetDefinition() const {
  switch (m_type) {
    case ConstraintType::Check:
      return QStringLiteral("CHECK ( ") + m_value + QStringLiteral(" )");
    case ConstraintType::Unique:
      return QStringLiteral("UNIQUE (") + GetAttributeIDs().GetNamesText() + u')';
    case ConstraintType::PrimaryKey:
      return QStringLiteral("PRIMARY KEY (") + GetAttributeIDs().GetNamesText() + u')';
    case ConstraintType::ForeignKey: {
      QString text = QStringLiteral("FOREIGN KEY (") + GetAttributeIDs().GetNamesText() + u')';
      if (const auto* connection = dynamic_cast<const TKORKeyConnection*>(Owner())) {
        // The parent may be missing; its name is then left blank and the rest of the text keeps
        // its shape.
        const TKORTable* parent = connection->GetParentEntity();
        text += QStringLiteral(" REFERENCES ") + (parent ? parent->GetName() : QString()) + QStringLiteral(" (") +
                connection->GetParentKeyNames(false) + u')';
      }
      return text;
    }
    case ConstraintType::NotNull:
      return QStringLiteral("NOT NULL");
    case ConstraintType::Default:
      return QStringLiteral("DEFAULT ") + m_value;
    case ConstraintType::Unknown:
      break;
  }
  return {};
}

QString TKORConstraint::GetTemplateName() const {
  // A template without placeholders is already the name, so the column list need not be bound.
  if (!HoldsPlaceholder(NameTemplate())) return NameTemplate();
  const TKORAttributeIDs& ids = GetAttributeIDs();
  // A column ID is handed on only when it is unambiguous: with two columns or none, the flag is
  // false and the ID text is empty.
  const bool oneColumn = ids.size() == 1;
  return ExpandOwnNameTemplate(*this, {int(m_type), int(m_level), oneColumn, oneColumn ? ids.first() : QString()});
}

QString TKORConstraint::GetName() const { return GetNameFor(GetDatabaseSettings()); }

// An unsupported name is hidden, not deleted: the base object keeps it, and it shows again under
// settings that support it. Uniqueness tests ask for this name too, so hidden names do not clash.
QString TKORConstraint::GetNameFor(const TKORDatabaseSettings* settings) const {
  return IsNameSupportedBy(settings) ? TKORDatabaseObject::GetName() : QString();
}

QString TKORConstraint::GetPropertyValue(const QString& propertyName) const {
  // Answers the raw value for every kind, so for a default this property holds the default text.
  if (IsPropertyName(propertyName, QLatin1StringView("CheckConstraint"))) return m_value;
  if (IsPropertyName(propertyName, QLatin1StringView("Type"))) return ConstraintTypeName(int(m_type));
  if (IsPropertyName(propertyName, QLatin1StringView("Level"))) return ConstraintLevelName(int(m_level));
  return TKORDatabaseObject::GetPropertyValue(propertyName);
}

void TKORConstraint::SetPropertyValue(const QString& propertyName, const QString& value) {
  if (IsPropertyName(propertyName, QLatin1StringView("CheckConstraint"))) {
    m_value = value;
  } else if (IsPropertyName(propertyName, QLatin1StringView("Type"))) {
    // A text that matches no type name leaves the type as it was, without an error; the level
    // below behaves alike.
    for (size_t i = 0; i < ConstraintTypeNames.size(); ++i)
      if (value.compare(ConstraintTypeNames[i], Qt::CaseInsensitive) == 0) m_type = ConstraintType(i);
  } else if (IsPropertyName(propertyName, QLatin1StringView("Level"))) {
    for (size_t i = 0; i < ConstraintLevelNames.size(); ++i)
      if (value.compare(ConstraintLevelNames[i], Qt::CaseInsensitive) == 0) m_level = ConstraintLevel(i);
  } else {
    TKORDatabaseObject::SetPropertyValue(propertyName, value);
  }
}

// Describes only what may be edited; SetPropertyValue still stores a type or level it is given.
PropertyState TKORConstraint::GetPropertyState(const QString& propertyName) const {
  if (IsPropertyName(propertyName, QLatin1StringView("Type")) || IsPropertyName(propertyName, QLatin1StringView("Level")) ||
      IsPropertyName(propertyName, QLatin1StringView("ObjectName")))
    return PropertyState::ReadOnly;
  return TKORDatabaseObject::GetPropertyState(propertyName);
}

// Results go out as messages, not as an answer. A blank name skips the uniqueness test, and
// CheckName receives allowEmpty to judge it. The constraint passes itself as the exception, so it
// may keep its own name.
void TKORConstraint::CheckConstraintName(const QString& name, bool allowEmpty, const TKORMessageEvent& onMessage) {
  TKORTable* table = GetOwnerTable();
  const TKORDatabaseSettings* settings = GetDatabaseSettings();
  const int maxLength = settings ? settings->maxconstraintnamelength : -1;
  // Unique among the constraints in force of the table, which include column
  // constraints and foreign keys that no owning list holds.
  if (!name.trimmed().isEmpty() && table && !TKORConstraintNameScope::IsNameUnique(table, name, this))
    AddMessage(MessageKind::Error, QStringLiteral("Constraint name \"%1\" is not unique.").arg(name), onMessage);
  CheckName(name, QStringLiteral("Constraint name"), nullptr, maxLength, onMessage, allowEmpty, true);
}

// Only the name is checked; other properties pass without a test. A table is required because
// uniqueness is judged among that table's constraints. Here an empty name is not allowed, whereas
// Check allows it.
void TKORConstraint::CheckPropertyValue(const QString& propertyName, const QString& value) {
  if (!IsPropertyName(propertyName, QLatin1StringView("ObjectName"))) return;
  if (!GetOwnerTable())
    throw EKORError(QStringLiteral("The name of constraint \"%1\" cannot be checked: it belongs to no table.")
                        .arg(GetName()));
  CheckConstraintName(value, false, {});
}

// The owner's full name already includes its table: a constraint NN1 of the column ID in CUSTOMER
// gives CUSTOMER.ID.NN1.
QString TKORConstraint::GetFullName() const {
  const auto* owner = dynamic_cast<const TKORNamedObject*>(Owner());
  return owner ? owner->GetFullName() + u'.' + GetName() : GetName();
}

// The cells are ID, type, name and definition, in this order; a view must set up its columns to
// match.
void TKORConstraint::FillRow(QStringList& cells) const {
  cells.clear();
  cells << QString::number(ID()) << ConstraintTypeName(int(m_type)) << GetName() << GetDefinition();
}

void TKORConstraint::AssignObject(const TKORNamedObject& source, bool copySymbols) {
  TKORDatabaseObject::AssignObject(source, copySymbols);
  const auto* other = SourceOfClass<TKORConstraint>(source, *this);
  if (!other || other == this) return;
  // The items only: the list stays bound to this constraint's own table.
  SetAttributeIDItems(other->m_attributeIDs);
  m_level = other->m_level;
  m_type = other->m_type;
  m_value = other->m_value;
}

// Returns true in every case, so callers learn of problems from the messages alone. A constraint
// not in force is skipped, and one below table level has only its name checked.
bool TKORConstraint::Check(bool, const TKORMessageEvent& onMessage) {
  if (!IsInForce()) return true;
  const QString name = GetName();
  if (!name.isEmpty() && GetOwnerTable()) CheckConstraintName(name, true, onMessage);
  if (m_level != ConstraintLevel::TableConstraint) return true;
  const QString typeName = ConstraintTypeName(int(m_type));
  const TKORAttributeIDs& ids = GetAttributeIDs();
  // A foreign key's columns are not examined here.
  if (m_type != ConstraintType::ForeignKey) {
    if (ids.isEmpty()) {
      AddMessage(MessageKind::Error, QStringLiteral("%1 constraint not linked to an attribute.").arg(typeName),
                 onMessage);
    } else if (ids.OwnerEntity()) {
      // A damaged file or an edit elsewhere can leave IDs of columns that no
      // longer exist; the script would otherwise lose or misname them.
      for (int i = 0; i < ids.size(); ++i)
        if (!ids.GetAttribute(i))
          AddMessage(MessageKind::Error,
                     QStringLiteral("%1 constraint refers to an attribute that does not exist (ID %2).")
                         .arg(typeName, ids.at(i)),
                     onMessage);
    }
  }
  // Trimmed first, so a check made of blanks counts as missing. The constraint got this far
  // because IsInForce accepts a table check without a text.
  if (m_type == ConstraintType::Check && m_value.trimmed().isEmpty())
    AddMessage(MessageKind::Error, QStringLiteral("%1 constraint has no check.").arg(typeName), onMessage);
  return true;
}

void TKORConstraint::FindText(const QString& text, bool caseSensitive, bool wholeWords,
                              const TKORMessageEvent& onMessage) {
  TKORDatabaseObject::FindText(text, caseSensitive, wholeWords, onMessage);
  // The value is searched only where it is a text the user wrote. For a not null constraint it is
  // just a flag, and a search for 1 would otherwise hit every column that is not null.
  if (m_type == ConstraintType::Check)
    MatchText(m_value, QStringLiteral("Text found in check: "), text, caseSensitive, wholeWords, onMessage);
  else if (m_type == ConstraintType::Default)
    MatchText(m_value, QStringLiteral("Text found in default value: "), text, caseSensitive, wholeWords, onMessage);
  // Column names can be looked up only through the table; without one the list would give no
  // names.
  if (GetOwnerTable())
    MatchText(GetAttributeIDs().GetNamesText(), QStringLiteral("Text found in constraint attribute(s): "), text,
              caseSensitive, wholeWords, onMessage);
}

void TKORConstraint::WriteContentTo(QString& out) const {
  TKORDatabaseObject::WriteContentTo(out);
  XmlAppendNonEmpty(out, u"VALUE", m_value);
  // Level and type are stored as numbers, so the order of both enums is part of the file format:
  // inserting a value in the middle would change what existing files mean.
  XmlAppendElement(out, u"CONLEVEL", int(m_level));
  XmlAppendElement(out, u"CONTYPE", int(m_type));
  GetAttributeIDs().WriteToXML(out);
}

bool TKORConstraint::ReadContent(const QString& text) {
  const TXmlOwnElementIndex fields(text);
  const bool result = TKORDatabaseObject::ReadContent(text);
  // Mostly "1" of a not-null constraint or a few defaults and checks: shared.
  m_value = fields.SharedValue(u"VALUE"_view);
  // The stored number passes a range check before it becomes a level, and likewise for the type: a
  // CONTYPE of 5 gives Not Null, while 12 gives Unknown, which is never in force.
  m_level = ConstraintLevelFromInt(StrToIntSafe(fields.OwnView(u"CONLEVEL"_view).trimmed()));
  m_type = ConstraintTypeFromInt(StrToIntSafe(fields.OwnView(u"CONTYPE"_view).trimmed()));
  // Replaces the columns held so far, since the reading empties the list first.
  GetAttributeIDs().ReadFromXML(fields.BorrowOwn(u"ATTRIBUTEIDS"_view));
  return result;
}

// ---- TKORConstraintsList ----------------------------------------------------------------

bool TKORConstraintsList::IsNameUnique(const QString& name, const TKORNamedObject* except) const {
  // Several unnamed constraints may share a list, so the empty name is accepted before the base
  // class is asked.
  return name.isEmpty() || TKORDatabaseObjectsList::IsNameUnique(name, except);
}

// Matches by the rule of FindCorrespondingConstraint instead of by name, so a renamed constraint
// still finds its counterpart. A null object or one of another class has none.
TKORNamedObject* TKORConstraintsList::FindCorresponding(const TKORNamedObject* object) const {
  const auto* other = dynamic_cast<const TKORConstraint*>(object);
  if (!other) return nullptr;
  QList<TKORConstraint*> members;
  GetObjectsOfClass(members);
  return FindCorrespondingConstraint(members, *other);
}
