/*
 * Holds one index's settings and takes them through editing, checking, script building and XML.
 * The ID list in m_attributeIDs decides which columns belong to the index and in what order, while
 * m_columns keeps directions and prefix lengths under the same IDs, so the two are read together
 * when texts are written. The codes are plain texts compared with the lists in the current
 * database settings: ReadContent fits them silently on loading, and Check later reports and
 * replaces unknown sort and type codes. Without settings the codes stay untouched and no script is
 * built.
 */
#include "zIndex.h"

#include "zAttributeIDs.h"
#include "zDatabaseSettings.h"
#include "zEntity.h"
#include "zExceptions.h"
#include "zNameTemplate.h"
#include "zObjectCast.h"
#include "zStrings.h"
#include "zTableServices.h"
#include "zXml.h"

#include <QCoreApplication>

namespace {

const QString kIndexNameLabel = QStringLiteral("Index name");

QString Translate(const char* text) { return QCoreApplication::translate("Index", text); }

bool ContainsCode(const QStringList& codes, const QString& code) {
  for (const QString& candidate : codes)
    if (SameText(candidate, code)) return true;
  return false;
}

// A code the target does not know becomes its first code of that kind; a kind
// without codes keeps whatever it has.
void NormalizeCode(QString& code, const QStringList& codes) {
  // An empty code is replaced too, unless the list has an empty entry: with ASC and DESC listed,
  // an unset order becomes ASC, while "desc" stays as typed because case is ignored.
  if (!codes.isEmpty() && !ContainsCode(codes, code)) code = codes.first();
}

// The stored automatic kinds; anything else was never written by the program
// and reads as an ordinary index.
quint8 AutoIndexKindFromInt(int value) {
  // The range is tested before the cast because the cast alone would wrap: 257 would turn into 1
  // and pass for ParentKeys, whereas here it gives None.
  return value >= KORAutoIndexKind::None && value <= KORAutoIndexKind::ForeignKeys ? static_cast<quint8>(value)
                                                                                   : KORAutoIndexKind::None;
}

}  // namespace

TKORIndex::TKORIndex(TKOROwner* owner)
    : TKORDatabaseObject(owner), m_attributeIDs(std::make_unique<TKORAttributeIDs>()) {
  SetUseTemplate(true);
  SetObjectType(KORObjectType::Index);
  // An owner that is not a table makes the cast null, and the list is then left without an owner
  // entity.
  m_attributeIDs->SetOwnerEntity(dynamic_cast<TKORTable*>(owner));
}

// Defined here because the header only forward-declares TKORAttributeIDs, and unique_ptr needs the
// complete type to delete it.
TKORIndex::~TKORIndex() = default;

std::unique_ptr<TKORNamedObject> TKORIndex::CreateNew(TKOROwner* owner) const {
  return std::make_unique<TKORIndex>(owner);
}

TKOREntity* TKORIndex::Entity() const { return dynamic_cast<TKOREntity*>(Owner()); }

// Check looks at the sort and type codes only, so within this class the case and compression codes
// are fitted to the target here alone.
void TKORIndex::NormalizeCodes() {
  const TKORDatabaseSettings* settings = GetDatabaseSettings();
  if (!settings) return;
  NormalizeCode(m_sortOption, settings->IdxOrderCodeList);
  NormalizeCode(m_indexType, settings->IdxTypeCodeList);
  NormalizeCode(m_caseOption, settings->IdxCaseCodeList);
  NormalizeCode(m_compression, settings->IdxCompressionCodeList);
}

QString TKORIndex::GetCreateScript() {
  const TKORDatabaseSettings* settings = GetDatabaseSettings();
  const TKORTableServices* services = GetTableServices(this);
  if (!settings || !services) return QString();
  // The mark is saved before FillIndex receives this index by non-const reference, and is put back
  // on the normal and on the exception path, so a failed build leaves it as it was too.
  const quint8 mark = GeneratedMark();
  QString script;
  try {
    script = services->FillIndex(*this, settings->SQLCreateIndex);
  } catch (...) {
    SetGeneratedMark(mark);
    throw;
  }
  SetGeneratedMark(mark);
  return script;
}

// With the index set to ASC and column 7 to DESC, column 7 gives DESC and a column without an
// entry gives ASC. In the second case the reference is to m_sortOption itself, so copy it before
// changing that field.
const QString& TKORIndex::ColumnSortOption(int attributeID) const {
  const QString& own = m_columns.SortOption(attributeID);
  return own.isEmpty() ? m_sortOption : own;
}

QString TKORIndex::GetTemplateName() const { return ExpandOwnNameTemplate(*this); }

QString TKORIndex::GetPropertyValue(const QString& propertyName) const {
  if (SameText(propertyName, QStringLiteral("IndexName"))) return GetName();
  if (SameText(propertyName, QStringLiteral("IndexType"))) return m_indexType;
  if (SameText(propertyName, QStringLiteral("IndexSortOption"))) return m_sortOption;
  if (SameText(propertyName, QStringLiteral("CaseProp"))) return m_caseOption;
  if (SameText(propertyName, QStringLiteral("Compression"))) return m_compression;
  if (SameText(propertyName, QStringLiteral("IndexOptions"))) return m_indexOptions;
  // Derived from the ID list and readable only: SetPropertyValue has no branch for this name, so
  // the columns are changed through AttributeIDs().
  if (SameText(propertyName, QStringLiteral("IndexColumns"))) return m_attributeIDs->GetNamesText();
  return TKORDatabaseObject::GetPropertyValue(propertyName);
}

void TKORIndex::SetPropertyValue(const QString& propertyName, const QString& value) {
  // The base class gets each name first, including those handled below, so whatever it does in
  // response still sees the old field value. The new text is stored without comparing it with the
  // target's codes.
  TKORDatabaseObject::SetPropertyValue(propertyName, value);
  if (SameText(propertyName, QStringLiteral("IndexType")))
    m_indexType = value;
  else if (SameText(propertyName, QStringLiteral("IndexSortOption")))
    m_sortOption = value;
  else if (SameText(propertyName, QStringLiteral("CaseProp")))
    m_caseOption = value;
  else if (SameText(propertyName, QStringLiteral("Compression")))
    m_compression = value;
  else if (SameText(propertyName, QStringLiteral("IndexOptions")))
    m_indexOptions = value;
}

PropertyState TKORIndex::GetPropertyState(const QString& propertyName) const {
  if (SameText(propertyName, QStringLiteral("IndexName"))) return PropertyState::ReadOnly;
  const TKORDatabaseSettings* settings = GetDatabaseSettings();
  if (settings) {
    // A kind without codes offers nothing to choose, so its property is hidden, but the stored
    // text is kept. Without settings neither property is hidden here.
    if (SameText(propertyName, QStringLiteral("CaseProp")) && settings->IdxCaseCodeList.isEmpty())
      return PropertyState::Hidden;
    if (SameText(propertyName, QStringLiteral("Compression")) && settings->IdxCompressionCodeList.isEmpty())
      return PropertyState::Hidden;
  }
  return TKORDatabaseObject::GetPropertyState(propertyName);
}

void TKORIndex::CheckPropertyValue(const QString& propertyName, const QString& value) {
  // Other properties are accepted at this point without asking the base class.
  if (!SameText(propertyName, QStringLiteral("ObjectName"))) return;
  const TKOREntity* entity = Entity();
  const TKORDatabaseSettings* settings = GetDatabaseSettings();
  CheckName(value, kIndexNameLabel, entity ? &entity->Indexes() : nullptr, settings ? settings->maxindexnamelength : -1,
            TKORMessageEvent());
}

// Index IX1 of table Orders gives "Orders.IX1"; without an owning entity the index name stands
// alone.
QString TKORIndex::GetFullName() const {
  const TKOREntity* entity = Entity();
  return entity ? entity->GetName() % u'.' % GetName() : GetName();
}

void TKORIndex::AssignObject(const TKORNamedObject& source, bool copySymbols) {
  TKORDatabaseObject::AssignObject(source, copySymbols);
  const auto* other = SourceOfClass<TKORIndex>(source, *this);
  // A source that is no index has given its base class part by now, and assigning an index to
  // itself ends here as well.
  if (!other || other == this) return;
  // The list stays bound to this index's own table.
  static_cast<QStringList&>(*m_attributeIDs) = static_cast<const QStringList&>(*other->m_attributeIDs);
  m_indexType = other->m_indexType;
  m_sortOption = other->m_sortOption;
  m_caseOption = other->m_caseOption;
  m_compression = other->m_compression;
  m_indexOptions = other->m_indexOptions;
  // The settings are keyed by attribute ID, so they match the copied ID list as they are. The
  // relationship ID and automatic kind keep this object's values, which are 0 and None in a new
  // index.
  m_columns = other->m_columns;
}

// Returns true even after reporting errors or making repairs, so a caller learns of them through
// onMessage. The first parameter has no effect.
bool TKORIndex::Check(bool, const TKORMessageEvent& onMessage) {
  const TKOREntity* entity = Entity();
  const TKORDatabaseSettings* settings = GetDatabaseSettings();
  CheckName(GetName(), kIndexNameLabel, entity ? &entity->Indexes() : nullptr,
            settings ? settings->maxindexnamelength : -1, onMessage);

  // Unknown columns go first, so that an index whose only column vanished is
  // reported as empty by the same check. A text that is no number names no
  // column either.
  if (entity) {
    // Runs backwards because removeAt shifts only the later items, which have been visited: in 4,
    // 9, 5 with 9 unknown, removing position 1 leaves 4 at position 0 for the next step.
    for (qsizetype i = m_attributeIDs->size() - 1; i >= 0; --i) {
      // A copy, not a reference, since the message still needs the text after its item is removed.
      const QString idText = m_attributeIDs->at(i);
      bool isNumber = false;
      const int id = idText.toInt(&isNumber);
      // toInt gives 0 for a text that is no number, so without the isNumber test such a text would
      // be looked up as ID 0.
      if (isNumber && entity->Attributes().ContainsID(id)) continue;
      m_attributeIDs->removeAt(i);
      AddMessage(MessageKind::Error,
                 Translate("Unknown attribute with id \"%1\" used in index. Attribute removed from index.").arg(idText),
                 onMessage);
    }
  }
  // An index on an expression names no column: its options hold the
  // expression, where the target writes one in place of the columns.
  const bool onExpression = settings && settings->enableindexexpressions && !m_indexOptions.trimmed().isEmpty();
  if (m_attributeIDs->isEmpty() && !onExpression)
    AddMessage(MessageKind::Error, Translate("Index has no columns defined."), onMessage);

  if (settings) {
    // An empty code counts as not chosen and is not reported. If the target has no order codes,
    // value(0) is empty and the unknown code is cleared, unlike in NormalizeCode, which keeps it.
    if (!m_sortOption.isEmpty() && !ContainsCode(settings->IdxOrderCodeList, m_sortOption)) {
      m_sortOption = settings->IdxOrderCodeList.value(0);
      AddMessage(MessageKind::Error, Translate("Unknown sort option in index."), onMessage);
    }
    if (!m_indexType.isEmpty() && !ContainsCode(settings->IdxTypeCodeList, m_indexType)) {
      m_indexType = settings->IdxTypeCodeList.value(0);
      AddMessage(MessageKind::Error, Translate("Unknown index type in index."), onMessage);
    }
    // What the target cannot write stays in the model for a target that can.
    if (!m_columns.PrefixLengthsText(*m_attributeIDs).isEmpty() &&
        !settings->TemplateHas(&TKORDatabaseSettings::SQLIndexColumn, u"%indexcolumnprefix%"))
      AddMessage(MessageKind::Warning,
                 Translate("Index columns by prefix are not supported by the target DBMS: the whole columns are "
                           "indexed."),
                 onMessage);
    // The text covers only columns still in the list, so a direction left behind by a removed
    // column raises no warning.
    if (!m_columns.SortOptionsText(*m_attributeIDs).isEmpty() &&
        !settings->TemplateHas(&TKORDatabaseSettings::SQLIndexColumn, u"%indexsortoption%"))
      AddMessage(MessageKind::Warning,
                 Translate("Index columns in directions of their own are not supported by the target DBMS: the "
                           "index takes one direction."),
                 onMessage);
  }
  return true;
}

void TKORIndex::WriteContentTo(QString& out) const {
  TKORDatabaseObject::WriteContentTo(out);
  XmlAppendNonEmpty(out, u"INDEXTYPE", m_indexType);
  XmlAppendNonEmpty(out, u"INDEXSORTOPTION", m_sortOption);
  XmlAppendNonEmpty(out, u"CASE", m_caseOption);
  XmlAppendNonEmpty(out, u"COMPRESSION", m_compression);
  XmlAppendNonEmpty(out, u"IDXOPT", m_indexOptions);
  // Both column texts are limited to the current ID list, so settings of columns no longer in the
  // index are dropped on saving.
  XmlAppendNonEmpty(out, u"COLSORT", m_columns.SortOptionsText(*m_attributeIDs));
  XmlAppendNonEmpty(out, u"COLPREFIX", m_columns.PrefixLengthsText(*m_attributeIDs));
  XmlAppendElement(out, u"RELID", m_relationshipID);
  XmlAppendElement(out, u"AUTOIDXTYPE", m_autoIndexKind);
  m_attributeIDs->WriteToXML(out);
}

bool TKORIndex::ReadContent(const QString& text) {
  const TXmlOwnElementIndex fields(text);
  const bool result = TKORDatabaseObject::ReadContent(text);
  m_indexType = fields.OwnValue(u"INDEXTYPE"_view);
  m_sortOption = fields.OwnValue(u"INDEXSORTOPTION"_view);
  m_caseOption = fields.OwnValue(u"CASE"_view);
  m_compression = fields.OwnValue(u"COMPRESSION"_view);
  m_indexOptions = fields.OwnValue(u"IDXOPT"_view);
  m_columns.ReadTexts(fields.OwnValue(u"COLSORT"_view), fields.OwnValue(u"COLPREFIX"_view));
  QString unescaped;
  m_relationshipID = StrToIntStrict(fields.OwnValueView(u"RELID"_view, unescaped, u"0"_view));
  m_autoIndexKind = AutoIndexKindFromInt(StrToIntStrict(fields.OwnValueView(u"AUTOIDXTYPE"_view, unescaped, u"0"_view)));
  m_attributeIDs->ReadFromXML(fields.BorrowOwn(u"ATTRIBUTEIDS"_view));
  // Must follow the reading of the four codes, as it works on the fields.
  NormalizeCodes();
  // A file of an older version stored the name only: it becomes the template.
  if (NameTemplate().isEmpty()) SetNameTemplate(fields.OwnValue(u"NAME"_view));
  // This is the base class's result alone; codes replaced above do not turn it false.
  return result;
}
