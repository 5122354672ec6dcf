#include "zNamedObject.h"

#include "zDatabaseSettings.h"
#include "zExceptions.h"
#include "zNamedObjectsList.h"
#include "zObjectCast.h"
#include "zObjectPool.h"
#include "zRareFields.h"
#include "zStrings.h"
#include "zXml.h"

#include <QCoreApplication>

#include <array>
#include <bitset>
#include <typeinfo>

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("Model", text); }

bool IsIdentifierChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

// Occurrences of `text` in `field` that stand as a whole word: the characters
// next to them, if any, are not identifier characters. So "ORDER" is found in
// "ORDER,", "(ORDER)" and after a tab, not in "ORDERS".
int CountWholeWords(const QString& field, const QString& text, Qt::CaseSensitivity cs) {
  int count = 0;
  qsizetype from = 0;
  while (true) {
    const qsizetype at = field.indexOf(text, from, cs);
    if (at < 0) break;
    const qsizetype after = at + text.size();
    const bool startsWord = at == 0 || !IsIdentifierChar(field.at(at - 1)) || !IsIdentifierChar(text.front());
    const bool endsWord =
        after >= field.size() || !IsIdentifierChar(field.at(after)) || !IsIdentifierChar(text.back());
    if (startsWord && endsWord) {
      ++count;
      from = after;
    } else {
      from = at + 1;
    }
  }
  return count;
}

std::array<TKORObjectMaker, 256>& ObjectMakers() {
  static std::array<TKORObjectMaker, 256> makers;
  return makers;
}

}  // namespace

// ---- Free functions ---------------------------------------------------------------

const QStringList& MessageKindNames() {
  static const QStringList names = {QStringLiteral("Found"), QStringLiteral("Hint"), QStringLiteral("Warning"),
                                    QStringLiteral("Error"), QStringLiteral("Info")};
  return names;
}

QString MessageKindName(MessageKind kind) {
  const int index = static_cast<int>(kind);
  return index < MessageKindNames().size() ? MessageKindNames().at(index) : QString();
}

TKOROwner::~TKOROwner() = default;
void TKOROwner::OwnedObjectChanged(TKORNamedObject*) {}
void TKOROwner::OwnedObjectNameChanged(TKORNamedObject*) {}
void TKOROwner::OwnedObjectDeleted(TKORNamedObject*) {}
TKORObjectControl::~TKORObjectControl() = default;

int StrToIntStrict(QStringView text) {
  if (int value = 0; TryParseShortDecimal(text, value)) return value;
  bool ok = false;
  const int value = text.trimmed().toInt(&ok);
  if (!ok) throw EKORError(Tr("'%1' is not a valid integer value.").arg(text));
  return value;
}

int ElementToInt(QStringView text, int defaultValue) {
  if (int value = 0; TryParseShortDecimal(text, value)) return value;
  bool ok = false;
  const int value = text.trimmed().toInt(&ok);
  return ok ? value : defaultValue;
}

QString StripSchemaName(const QString& name) {
  const qsizetype dot = name.lastIndexOf(u'.');
  return dot < 0 ? name : name.mid(dot + 1);
}

TKOROwner* GetRootDictionary(const TKORNamedObject* object) {
  TKOROwner* owner = object ? object->Owner() : nullptr;
  while (owner) {
    const TKORNamedObject* named = owner->AsNamedObject();
    if (!named) break;
    owner = named->Owner();
  }
  return owner;
}

TKORModelRoot* GetModelRoot(const TKORNamedObject* object) {
  TKOROwner* root = GetRootDictionary(object);
  return root ? root->AsModelRoot() : nullptr;
}

void RegisterObjectClass(TKORObjectType objectType, TKORObjectMaker maker) {
  ObjectMakers()[objectType] = std::move(maker);
}

bool IsObjectClassRegistered(TKORObjectType objectType) { return static_cast<bool>(ObjectMakers()[objectType]); }

std::unique_ptr<TKORNamedObject> CreateObjectOfType(TKORObjectType objectType, TKOROwner* owner) {
  const TKORObjectMaker& maker = ObjectMakers()[objectType];
  if (!maker) throw EKORError(Tr("No model class is known for object type %1.").arg(objectType));
  return maker(owner);
}

std::unique_ptr<TKORNamedObject> CreateObjectOfClass(const TKORNamedObject& like, TKOROwner* owner) {
  std::unique_ptr<TKORNamedObject> made = like.CreateNew(owner);
  if (!made || typeid(*made) != typeid(like))
    throw EKORError(Tr("The model class %1 cannot create objects of its own class.")
                        .arg(QString::fromLatin1(typeid(like).name())));
  return made;
}

// ---- TKORNamedObject ----------------------------------------------------------------

TKORNamedObject::TKORNamedObject(TKOROwner* owner) : m_owner(owner) {}

TKORNamedObject::~TKORNamedObject() {
  // Another object may be made at this address.
  NameSourcesChanged();
}

void* TKORNamedObject::operator new(std::size_t size) {
  if constexpr (TKORObjectPool::kModelObjectsPooled) return TKORObjectPool::Allocate(size);
  return ::operator new(size);
}

void TKORNamedObject::operator delete(void* block, std::size_t size) noexcept {
  if constexpr (TKORObjectPool::kModelObjectsPooled)
    TKORObjectPool::Free(block, size);
  else
    ::operator delete(block, size);
}

std::unique_ptr<TKORNamedObject> TKORNamedObject::CreateNew(TKOROwner* owner) const {
  return std::make_unique<TKORNamedObject>(owner);
}

TKORNamedObject::TExtras& TKORNamedObject::Extras() {
  if (!m_extras) m_extras = std::make_unique<TExtras>();
  return *m_extras;
}

const QString& TKORNamedObject::ToDo() const { return RareField(m_extras, &TExtras::toDo); }

void TKORNamedObject::SetToDo(const QString& value) { SetRareText(m_extras, &TExtras::toDo, value); }

const TKORControlList& TKORNamedObject::Controls() const { return RareField(m_extras, &TExtras::controls); }

const TKORNotifyEvent& TKORNamedObject::OnChange() const { return RareField(m_extras, &TExtras::onChange); }

void TKORNamedObject::SetOnChange(TKORNotifyEvent event) {
  m_ownerGetsChange = false;
  if (m_extras || event) Extras().onChange = std::move(event);
}

const TKORNotifyEvent& TKORNamedObject::OnNameChange() const { return RareField(m_extras, &TExtras::onNameChange); }

void TKORNamedObject::SetOnNameChange(TKORNotifyEvent event) {
  m_ownerGetsNameChange = false;
  if (m_extras || event) Extras().onNameChange = std::move(event);
}

void TKORNamedObject::NotifyOwner() {
  if (m_extras) {
    m_extras->onChange = nullptr;
    m_extras->onNameChange = nullptr;
  }
  m_ownerGetsChange = m_ownerGetsNameChange = m_owner != nullptr;
}

void TKORNamedObject::NotifyChange() {
  if (m_ownerGetsChange)
    m_owner->OwnedObjectChanged(this);
  else if (m_extras && m_extras->onChange)
    m_extras->onChange(this);
}

void TKORNamedObject::NotifyNameChange(TKORNamedObject* object) {
  if (m_ownerGetsNameChange)
    m_owner->OwnedObjectNameChanged(object);
  else if (m_extras && m_extras->onNameChange)
    m_extras->onNameChange(object);
}

void TKORNamedObject::SetUseTemplate(bool value) {
  if (m_useTemplate == value) return;
  m_useTemplate = value;
  NameSourcesChanged();
  if (m_list) m_list->NameChangedIn(this);
}

const QString TKORNamedObject::s_noText;

void TKORNamedObject::SetText(QString TTexts::*field, const QString& value) { SetRareText(m_texts, field, value); }

void TKORNamedObject::SetNameTemplate(const QString& value) {
  if (value == NameTemplate()) return;
  SetText(&TTexts::nameTemplate, value.trimmed());
  NameChanged();
  Changed();
}

void TKORNamedObject::SetOldID(int value) {
  const int old = m_oldID;
  m_oldID = value;
  if (m_list && old != value) m_list->OldIdChanged(this, old);
}

void TKORNamedObject::SetAOID(int value) {
  const int old = m_aoid;
  m_aoid = value;
  if (old == value) return;
  // A connection at a subcategory names the table the subcategory is attached to.
  NameSourcesChanged();
  if (m_list) m_list->AoidChanged(this, old);
}

void TKORNamedObject::SetDeleteWhenNotParent(bool value) {
  m_deleteWhenNotParent = value;
  if (m_list) m_list->OrphanFlagsChanged(this);
}

void TKORNamedObject::SetDeleteWhenNotChild(bool value) {
  m_deleteWhenNotChild = value;
  if (m_list) m_list->OrphanFlagsChanged(this);
}

QString TKORNamedObject::GetTemplateName() const { return NameTemplate(); }

void TKORNamedObject::SetName(const QString& value) {
  if (value == m_name) return;
  m_name = value.trimmed();
  NameChanged();
  Changed();
}

void TKORNamedObject::SetNameDirect(const QString& value) {
  m_name = value;
  NameSourcesChanged();
  if (m_list) m_list->NameChangedIn(this);
}

QString TKORNamedObject::GetName() const { return m_useTemplate ? GetTemplateName() : m_name; }

void TKORNamedObject::SetID(int value) {
  const int old = m_id;
  m_id = value;
  if (old == value) return;
  NameSourcesChanged();
  if (m_list) m_list->IdChanged(this, old);
}

void TKORNamedObject::AddMessage(MessageKind kind, const QString& text, const TKORMessageEvent& onMessage) {
  if (onMessage)
    onMessage(this, kind, this, text);
  else if (kind == MessageKind::Error)
    throw EKORError(text);
}

QString TKORNamedObject::GetPropertyValue(const QString& propertyName) const {
  if (IsPropertyName(propertyName, QLatin1StringView("ObjectName"))) return GetName();
  if (IsPropertyName(propertyName, QLatin1StringView("NameTemplate"))) return NameTemplate();
  if (IsPropertyName(propertyName, QLatin1StringView("PosNR"))) return QString::number(m_posNR);
  if (IsPropertyName(propertyName, QLatin1StringView("ID"))) return QString::number(m_id);
  if (IsPropertyName(propertyName, QLatin1StringView("ToDo"))) return ToDo();
  return {};
}

void TKORNamedObject::SetPropertyValue(const QString& propertyName, const QString& value) {
  if (IsPropertyName(propertyName, QLatin1StringView("ObjectName")))
    SetName(value);
  else if (IsPropertyName(propertyName, QLatin1StringView("NameTemplate")))
    SetNameTemplate(value);
  else if (IsPropertyName(propertyName, QLatin1StringView("PosNR")))
    m_posNR = StrToIntStrict(value);
  else if (IsPropertyName(propertyName, QLatin1StringView("ID")))
    SetID(StrToIntStrict(value));
  else if (IsPropertyName(propertyName, QLatin1StringView("ToDo")))
    SetToDo(value);
}

PropertyState TKORNamedObject::GetPropertyState(const QString&) const { return PropertyState::Editable; }

void TKORNamedObject::CheckPropertyValue(const QString&, const QString&) {}

QString TKORNamedObject::GetFullName() const { return GetName(); }

void TKORNamedObject::FillRow(QStringList&) const {}

void TKORNamedObject::AssignObject(const TKORNamedObject& source, bool copySymbols) {
  if (&source == this) return;
  NameSourcesChanged();
  m_name = source.m_name;
  SetText(&TTexts::nameTemplate, source.NameTemplate());
  m_posNR = source.m_posNR;
  m_deleting = source.m_deleting;
  SetOldID(source.m_oldID);
  m_showOnMainDiagram = source.m_showOnMainDiagram;
  SetID(source.m_id);
  SetToDo(source.ToDo());
  m_visited = source.m_visited;
  if (copySymbols && !source.Controls().isEmpty())
    Extras().controls = source.Controls();
  else if (m_extras)
    m_extras->controls.clear();
  SetAOID(source.m_aoid);
  m_deleteWhenNotParent = source.m_deleteWhenNotParent;
  m_deleteWhenNotChild = source.m_deleteWhenNotChild;
  if (m_list) {
    m_list->NameChangedIn(this);
    m_list->OrphanFlagsChanged(this);
  }
}

bool TKORNamedObject::Check(bool, const TKORMessageEvent&) { return true; }

void TKORNamedObject::Changed() { NotifyChange(); }

void TKORNamedObject::NameChanged() {
  NameSourcesChanged();
  if (m_list) m_list->NameChangedIn(this);
  NotifyNameChange(this);
}

void TKORNamedObject::MatchText(const QString& fieldText, const QString& prefix, const QString& text,
                                bool caseSensitive, bool wholeWords, const TKORMessageEvent& onMessage) {
  if (!onMessage || text.isEmpty()) return;
  const Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
  const int reports = wholeWords ? CountWholeWords(fieldText, text, cs) : (fieldText.contains(text, cs) ? 1 : 0);
  const QString message = prefix + fieldText;
  for (int i = 0; i < reports; ++i) onMessage(this, MessageKind::Found, this, message);
}

void TKORNamedObject::FindText(const QString& text, bool caseSensitive, bool wholeWords,
                               const TKORMessageEvent& onMessage) {
  MatchText(GetName(), Tr("Text found in name of object: "), text, caseSensitive, wholeWords,
            onMessage);
  MatchText(ToDo(), Tr("Text found in To Do of object: "), text, caseSensitive, wholeWords, onMessage);
}

bool TKORNamedObject::CanDelete() { return true; }

QString TKORNamedObject::WriteElement(const QString& tag) const {
  QString text;
  WriteElementTo(text, tag);
  return text;
}

QString TKORNamedObject::WriteContent() const {
  QString text;
  WriteContentTo(text);
  return text;
}

void TKORNamedObject::WriteElementTo(QString& out, const QString& tag) const {
  XmlAppendBlockOpen(out, tag);
  WriteContentTo(out);
  XmlAppendBlockClose(out, tag);
}

void TKORNamedObject::WriteContentTo(QString& out) const {
  XmlAppendElement(out, u"NAME", GetName());
  XmlAppendNonEmpty(out, u"NAMETEMPLATE", NameTemplate());
  XmlAppendElement(out, u"ID", m_id);
  XmlAppendNonEmpty(out, u"TODO", ToDo());
  if (m_aoid != -1) XmlAppendElement(out, u"AOID", m_aoid);
  XmlAppendElement(out, u"POSNR", m_posNR);
}

bool TKORNamedObject::ReadContent(const QString& text) {
  const TXmlOwnElementIndex fields(text);
  // Names and templates that many objects hold alike share their text.
  SetName(fields.SharedValue(u"NAME"_view));
  SetText(&TTexts::nameTemplate, fields.SharedValue(u"NAMETEMPLATE"_view));
  NameSourcesChanged();
  const int id = ElementToInt(fields.OwnView(u"ID"_view), 1);
  SetOldID(id);
  SetID(id);
  SetToDo(fields.OwnValue(u"TODO"_view));
  SetAOID(ElementToInt(fields.OwnView(u"AOID"_view), -1));
  QString unescaped;
  m_posNR = StrToIntStrict(fields.OwnValueView(u"POSNR"_view, unescaped, u"0"_view));
  // The template may be what the name is built from.
  if (m_list) m_list->NameChangedIn(this);
  return true;
}

// ---- TKORDatabaseObject ----------------------------------------------------------------

TKORDatabaseObject::TKORDatabaseObject(TKOROwner* owner) : TKORNamedObject(owner) {}

std::unique_ptr<TKORNamedObject> TKORDatabaseObject::CreateNew(TKOROwner* owner) const {
  return std::make_unique<TKORDatabaseObject>(owner);
}

const QString& TKORDatabaseObject::SchemaName() const { return Text(&TTexts::schemaName); }

void TKORDatabaseObject::SetSchemaName(const QString& value) { SetText(&TTexts::schemaName, value); }

const QString& TKORDatabaseObject::Description() const { return Text(&TTexts::description); }

void TKORDatabaseObject::SetDescription(const QString& value) {
  SetText(&TTexts::description, value);
}

TKORDatabaseSettings* TKORDatabaseObject::GetDatabaseSettings() const {
  const TKORModelRoot* root = GetModelRoot(this);
  return root ? root->GetDatabaseSettings() : nullptr;
}

TSLDatatypes* TKORDatabaseObject::GetDataTypes() const {
  const TKORModelRoot* root = GetModelRoot(this);
  return root ? root->GetDataTypes() : nullptr;
}

TKORSettingsList* TKORDatabaseObject::GetDictionarySettings() const {
  const TKORModelRoot* root = GetModelRoot(this);
  return root ? root->GetDictionarySettings() : nullptr;
}

bool TKORDatabaseObject::CheckName(const QString& proposed, const QString& label, const TKORNamedObjectsList* list,
                                   int maxLength, const TKORMessageEvent& onMessage, bool allowEmpty,
                                   bool skipUnique) {
  // SetName stores the name trimmed: " Orders" must not pass beside "Orders".
  const QString name = proposed.trimmed();
  const bool empty = name.isEmpty();
  if (allowEmpty && empty) return true;
  bool valid = true;
  auto report = [&](const QString& text) {
    valid = false;
    AddMessage(MessageKind::Error, text, onMessage);
  };
  if (empty) report(Tr("%1 may not be empty.").arg(label));
  if (list && !skipUnique && !list->IsNameUnique(name, this))
    report(Tr("%1 \"%2\" is not unique.").arg(label, name));
  const QString bareName = StripSchemaName(name);
  if (maxLength >= 0 && bareName.size() > maxLength)
    report(Tr("%1 \"%2\" is too long. Max length is %3.").arg(label, name, QString::number(maxLength)));
  // The schema is a qualifier, not part of the name: "dbo.ORDER" names ORDER.
  const TKORDatabaseSettings* settings = GetDatabaseSettings();
  if (settings && settings->IsReservedWord(bareName))
    report(Tr("%1 \"%2\" contains a reserved word.").arg(label, name));
  if (HasInvalidChars(bareName)) report(Tr("%1 \"%2\" contains invalid characters.").arg(label, name));
  return valid;
}

QString TKORDatabaseObject::GetBracketedName() const {
  const TKORDatabaseSettings* settings = GetDatabaseSettings();
  auto bracket = [settings](const QString& text) { return settings ? settings->BracketName(text) : text; };
  const QString schema = SchemaName().trimmed();
  if (schema.isEmpty()) return bracket(GetName());
  return bracket(schema) + u'.' + bracket(GetName());
}

QString TKORDatabaseObject::GetUnbracketedName() const {
  const TKORDatabaseSettings* settings = GetDatabaseSettings();
  return settings ? settings->UnbracketName(GetName()) : GetName();
}

bool TKORDatabaseObject::HasInvalidChars(const QString& name) const {
  // One pass over the name, since every column and constraint name is checked.
  const TKORDatabaseSettings* settings = GetDatabaseSettings();
  const QString invalid = settings ? settings->invalidobjectnamechars : QString();
  std::bitset<128> asciiInvalid;
  asciiInvalid.set(u'\'');
  asciiInvalid.set(u'"');
  bool otherInvalid = false;
  for (const QChar c : invalid) {
    if (c.unicode() < 128)
      asciiInvalid.set(c.unicode());
    else
      otherInvalid = true;
  }
  for (const QChar c : name)
    if (c.unicode() < 128 ? asciiInvalid.test(c.unicode()) : otherInvalid && invalid.contains(c)) return true;
  return false;
}

QString TKORDatabaseObject::GetPropertyValue(const QString& propertyName) const {
  if (IsPropertyName(propertyName, QLatin1StringView("Description"))) return Description();
  if (IsPropertyName(propertyName, QLatin1StringView("Pos"))) {
    const auto* list = dynamic_cast<const TKORNamedObjectsList*>(Owner());
    return QString::number(list ? list->IndexOf(this) : 0);
  }
  return TKORNamedObject::GetPropertyValue(propertyName);
}

void TKORDatabaseObject::SetPropertyValue(const QString& propertyName, const QString& value) {
  if (IsPropertyName(propertyName, QLatin1StringView("Description"))) {
    SetDescription(value);
  } else if (IsPropertyName(propertyName, QLatin1StringView("Pos"))) {
    auto* list = dynamic_cast<TKORNamedObjectsList*>(Owner());
    if (!list) return;
    const int to = std::clamp(StrToIntStrict(value), 0, std::max(list->Count() - 1, 0));
    const int from = list->IndexOf(this);
    if (from >= 0) list->Move(from, to);
  } else {
    TKORNamedObject::SetPropertyValue(propertyName, value);
  }
}

void TKORDatabaseObject::AssignObject(const TKORNamedObject& source, bool) {
  // A copied model object starts without symbols.
  TKORNamedObject::AssignObject(source, false);
  const auto* other = SourceOfClass<TKORDatabaseObject>(source, *this);
  if (!other || other == this) return;
  m_objectType = other->m_objectType;
  m_generatedMark = other->m_generatedMark;
  m_changedMark = other->m_changedMark;
  m_removedMark = other->m_removedMark;
  m_addedMark = other->m_addedMark;
  m_movedMark = other->m_movedMark;
  m_insertedBeforeMark = other->m_insertedBeforeMark;
  // The schema belongs to the object's identity in generated scripts: a working
  // copy without it would create and compare unqualified objects.
  SetSchemaName(other->SchemaName());
  SetDescription(other->Description());
  m_descriptionMark = other->m_descriptionMark;
}

bool TKORDatabaseObject::Check(bool flag, const TKORMessageEvent& onMessage) {
  const bool result = TKORNamedObject::Check(flag, onMessage);
  const QString name = GetName();
  if (HasInvalidChars(name)) AddMessage(MessageKind::Error, Tr("Name contains invalid characters."), onMessage);
  const TKORDatabaseSettings* settings = GetDatabaseSettings();
  if (settings && settings->IsReservedWord(name))
    AddMessage(MessageKind::Error, Tr("Name \"%1\" contains a reserved word.").arg(name), onMessage);
  return result;
}

void TKORDatabaseObject::WriteElementTo(QString& out, const QString& tag) const {
  TKORNamedObject::WriteElementTo(out, tag.isEmpty() ? ObjectTypeCode(m_objectType) : tag);
}

void TKORDatabaseObject::WriteContentTo(QString& out) const {
  TKORNamedObject::WriteContentTo(out);
  XmlAppendElement(out, u"SCHEMANAME", SchemaName());
  XmlAppendElement(out, u"DESC", Description());
}

bool TKORDatabaseObject::ReadContent(const QString& text) {
  const TXmlOwnElementIndex fields(text);
  const bool result = TKORNamedObject::ReadContent(text);
  SetSchemaName(fields.OwnValue(u"SCHEMANAME"_view));
  SetDescription(fields.OwnValue(u"DESC"_view));
  return result;
}

// ---- TKORCodeObject ----------------------------------------------------------------

TKORCodeObject::TKORCodeObject(TKOROwner* owner) : TKORDatabaseObject(owner) {}

std::unique_ptr<TKORNamedObject> TKORCodeObject::CreateNew(TKOROwner* owner) const {
  return std::make_unique<TKORCodeObject>(owner);
}

QString TKORCodeObject::GetCode() const { return m_code; }

QString TKORCodeObject::GetPropertyValue(const QString& propertyName) const {
  if (IsPropertyName(propertyName, QLatin1StringView("Code"))) return GetCode();
  return TKORDatabaseObject::GetPropertyValue(propertyName);
}

void TKORCodeObject::SetPropertyValue(const QString& propertyName, const QString& value) {
  if (IsPropertyName(propertyName, QLatin1StringView("Code")))
    m_code = value;
  else
    TKORDatabaseObject::SetPropertyValue(propertyName, value);
}

void TKORCodeObject::AssignObject(const TKORNamedObject& source, bool copySymbols) {
  TKORDatabaseObject::AssignObject(source, copySymbols);
  if (const auto* other = dynamic_cast<const TKORCodeObject*>(&source); other && other != this)
    m_code = other->GetCode();
}

void TKORCodeObject::FindText(const QString& text, bool caseSensitive, bool wholeWords,
                              const TKORMessageEvent& onMessage) {
  TKORDatabaseObject::FindText(text, caseSensitive, wholeWords, onMessage);
  MatchText(GetCode(), Tr("Text found in code: "), text, caseSensitive, wholeWords, onMessage);
}

void TKORCodeObject::WriteContentTo(QString& out) const {
  TKORDatabaseObject::WriteContentTo(out);
  XmlAppendElement(out, u"CODE", GetCode());
}

bool TKORCodeObject::ReadContent(const QString& text) {
  const TXmlOwnElementIndex fields(text);
  const bool result = TKORDatabaseObject::ReadContent(text);
  m_code = fields.OwnValue(u"CODE"_view);
  // Every line break as CR LF, whatever the file was saved with.
  QString code = GetCode();
  code.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  code.replace(u'\r', u'\n');
  code.replace(u'\n', QStringLiteral("\r\n"));
  m_code = code;
  return result;
}
