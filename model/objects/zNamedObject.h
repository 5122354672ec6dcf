#pragma once

#include "zObjectTypes.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TKORNamedObject;
class TKORNamedObjectsList;
class TKORModelRoot;
class TKORTable;
class TKORConnection;
class TKORDictionaryServices;
class TKORDatabaseSettings;
class TSLDatatypes;
class TKORSettingsList;

// The kinds of model messages, in the order their numbers are stored and shown.
enum class MessageKind : quint8 { Found = 0, Hint = 1, Warning = 2, Error = 3, Info = 4 };

// "Found", "Hint", "Warning", "Error", "Info": the kind as shown in the messages
// panel and the logs.
QString MessageKindName(MessageKind kind);
const QStringList& MessageKindNames();

// How a grid or the property editor treats a property: editable, read-only, or
// not applicable to the target (hidden).
enum class PropertyState : quint8 { Editable = 0, ReadOnly = 1, Hidden = 2 };

// Message callback of model objects, checks and logs: (sender, kind, the object
// the message is about, text). Model objects pass themselves as sender and object.
// A callback counts as assigned when it holds a target.
using TKORMessageEvent =
    std::function<void(TKORNamedObject* sender, MessageKind kind, TKORNamedObject* object, const QString& text)>;

// Called by every change that can change a name built from a template: a
// name, template or abbreviation, an ID or AOID, the members or order of a
// list, the ends of a connection, the target, an object freed. Names a
// TKORNameMemo remembers are built again after it.
void NameSourcesChanged();
// Goes up with every call of NameSourcesChanged on the thread.
quint64 NameSourcesVersion();

// Change, name-change and delete notifications: called with the object.
using TKORNotifyEvent = std::function<void(TKORNamedObject* object)>;

// Anything that can own a model object: another model object (an entity owns its
// attributes), an owning list (the data dictionary) or a container of a later
// layer. The owner chain of every model object ends at the data dictionary.
class TKOROwner {
public:
  virtual ~TKOROwner();
  // What the owner is, without a dynamic_cast: the owner chain is walked for
  // every lookup of the dictionary, many times per object made.
  virtual const TKORNamedObject* AsNamedObject() const { return nullptr; }
  virtual TKORModelRoot* AsModelRoot() { return nullptr; }
  // The owner of columns and table constraints, asked for each of them.
  virtual TKORTable* AsTable() { return nullptr; }
  // The owner's dictionary services (zModelLinks.h), where it offers them;
  // the data dictionary answers without the cast across its bases.
  virtual TKORDictionaryServices* AsDictionaryServices();
  // Change and name-change notifications of the owned objects that route them
  // to their owner (TKORNamedObject::NotifyOwner); the base ignores them.
  virtual void OwnedObjectChanged(TKORNamedObject* object);
  virtual void OwnedObjectNameChanged(TKORNamedObject* object);
  // Deletions in the owner's lists that route them to it
  // (TKORNamedObjectsList::NotifyOwnerOfDeletes); the base ignores them.
  virtual void OwnedObjectDeleted(TKORNamedObject* object);
};

// A diagram symbol that shows a model object. The diagram library derives its
// symbols from this; a model object only lists them and never owns one.
class TKORObjectControl {
public:
  virtual ~TKORObjectControl();
};
using TKORControlList = QList<TKORObjectControl*>;

// Property names are compared ignoring case.
inline bool IsPropertyName(const QString& propertyName, QLatin1StringView name) {
  return propertyName.compare(name, Qt::CaseInsensitive) == 0;
}

// Text to a 32-bit integer the way property setters and the POSNR element take it:
// blanks around it are ignored; anything else that is not a decimal integer
// throws EKORError ("'x' is not a valid integer value.").
int StrToIntStrict(QStringView text);
// Integer element values that fall back to a default instead of failing (ID,
// AOID): blanks around the number are ignored.
int ElementToInt(QStringView text, int defaultValue);

// The part after the last "."; the text itself when it holds none.
QString StripSchemaName(const QString& name);

// The first owner on the object's chain that is not a named object: the data
// dictionary for every model object, none for an object without owner.
TKOROwner* GetRootDictionary(const TKORNamedObject* object);

// GetRootDictionary when it is a model root (a data dictionary); none otherwise.
TKORModelRoot* GetModelRoot(const TKORNamedObject* object);

// Base of every model object: name or name template, ID unique within the owning
// list, order number, to-do text, attached-object ID, the diagram symbols showing
// it, and the protocol of properties by name, messages, checks, copying, text
// search and element text.
class TKORNamedObject : public TKOROwner {
public:
  explicit TKORNamedObject(TKOROwner* owner);
  ~TKORNamedObject() override;
  const TKORNamedObject* AsNamedObject() const override { return this; }
  // The object as a connection, none for other classes: asked for every
  // object a list takes, where a dynamic_cast would walk the class tree.
  virtual TKORConnection* AsConnection() { return nullptr; }
  TKORNamedObject(const TKORNamedObject&) = delete;
  TKORNamedObject& operator=(const TKORNamedObject&) = delete;

  // Model objects of every class come from the object pool (see zObjectPool.h);
  // the virtual destructor hands the size of the object's own class back.
  static void* operator new(std::size_t size);
  static void operator delete(void* block, std::size_t size) noexcept;

  // Virtual constructor: a new, empty object of this object's own class. Every
  // class overrides it; CreateObjectOfClass refuses a class that does not.
  virtual std::unique_ptr<TKORNamedObject> CreateNew(TKOROwner* owner) const;

  TKOROwner* Owner() const { return m_owner; }
  // The list that holds the object; none while it is outside every list.
  TKORNamedObjectsList* OwningList() const { return m_list; }

  bool UseTemplate() const { return m_useTemplate; }
  void SetUseTemplate(bool value);
  // The stored name; GetName is what the model shows.
  const QString& StoredName() const { return m_name; }
  const QString& NameTemplate() const { return m_texts ? m_texts->nameTemplate : s_noText; }
  // Stores the trimmed text when it differs; fires NameChanged, then Changed.
  void SetNameTemplate(const QString& value);
  int ID() const { return m_id; }
  int PosNR() const { return m_posNR; }
  void SetPosNR(int value) { m_posNR = value; }
  bool Deleting() const { return m_deleting; }
  int OldID() const { return m_oldID; }
  void SetOldID(int value);
  bool ShowOnMainDiagram() const { return m_showOnMainDiagram; }
  void SetShowOnMainDiagram(bool value) { m_showOnMainDiagram = value; }
  const QString& ToDo() const;
  void SetToDo(const QString& value);
  bool Visited() const { return m_visited; }
  void SetVisited(bool value) { m_visited = value; }
  TKORControlList& Controls() { return Extras().controls; }
  const TKORControlList& Controls() const;
  int AOID() const { return m_aoid; }
  void SetAOID(int value);
  bool DeleteWhenNotParent() const { return m_deleteWhenNotParent; }
  void SetDeleteWhenNotParent(bool value);
  bool DeleteWhenNotChild() const { return m_deleteWhenNotChild; }
  void SetDeleteWhenNotChild(bool value);

  // The callbacks; an empty one while the notification goes to the owner.
  const TKORNotifyEvent& OnChange() const;
  void SetOnChange(TKORNotifyEvent event);
  const TKORNotifyEvent& OnNameChange() const;
  void SetOnNameChange(TKORNotifyEvent event);
  // Both notifications go to the owner's OwnedObjectChanged and
  // OwnedObjectNameChanged, in place of the callbacks, until a callback is set:
  // an owner watching each of thousands of children keeps no callback per child.
  void NotifyOwner();
  // The change or name-change notification as Changed and NameChanged send it:
  // to the owner or the callback, if any.
  void NotifyChange();
  void NotifyNameChange(TKORNamedObject* object);

  // The name template as the name is built from it; the base returns it unchanged.
  virtual QString GetTemplateName() const;
  // Stores the trimmed text when it differs exactly; fires NameChanged, then Changed.
  virtual void SetName(const QString& value);
  // The template-built name when UseTemplate is set, else the stored name.
  virtual QString GetName() const;
  // No callback fires; the owning list follows the change.
  virtual void SetID(int value);
  // Calls the callback with (this, kind, this, text). Without one, an Error throws
  // EKORError with the text and every other kind is dropped.
  virtual void AddMessage(MessageKind kind, const QString& text, const TKORMessageEvent& onMessage);
  // Properties by name (names compared ignoring case). An unknown name reads as
  // the empty text and is ignored when set.
  virtual QString GetPropertyValue(const QString& propertyName) const;
  virtual void SetPropertyValue(const QString& propertyName, const QString& value);
  // Never changes the model: grids ask it for every cell.
  virtual PropertyState GetPropertyState(const QString& propertyName) const;
  // Throws (through AddMessage without a callback) when the value is not valid.
  virtual void CheckPropertyValue(const QString& propertyName, const QString& value);
  virtual QString GetFullName() const;
  // Overrides clear the list and add one text per column of a list row.
  virtual void FillRow(QStringList& cells) const;
  // Copies the source's fields; UseTemplate, the owner and the callbacks stay.
  // The symbols are copied only when copySymbols is set. No callback fires.
  virtual void AssignObject(const TKORNamedObject& source, bool copySymbols);
  // Reports problems through AddMessage; `flag` is passed on unchanged to the
  // checks of children (the model check passes false).
  virtual bool Check(bool flag, const TKORMessageEvent& onMessage);
  virtual void Changed();
  virtual void NameChanged();
  // Reports (Found) every match of the text in the object's searchable texts.
  // Whole words: the text must stand between non-identifier characters.
  virtual void FindText(const QString& text, bool caseSensitive, bool wholeWords, const TKORMessageEvent& onMessage);
  virtual bool CanDelete();
  // The object as one element: XmlBlock(tag, WriteContent()).
  QString WriteElement(const QString& tag) const;
  QString WriteContent() const;
  // The same texts, written at the end of out, so that a model is written into
  // one buffer; subclasses write their own fields here.
  virtual void WriteElementTo(QString& out, const QString& tag) const;
  virtual void WriteContentTo(QString& out) const;
  // Reads the fields WriteContent writes from the text between the object's tags.
  // The object's own fields come from its direct child elements only, never from
  // an element of a nested child.
  virtual bool ReadContent(const QString& text);

protected:
  // Texts most objects never set, held apart in one block made when the first
  // of them is set: the name template, and a database object's schema and
  // description. The columns, their types and most of their constraints, the
  // bulk of a model, have none of them.
  struct TTexts {
    QString nameTemplate;
    QString schemaName;
    QString description;
  };
  const QString& Text(QString TTexts::*field) const { return m_texts ? (*m_texts).*field : s_noText; }
  // An empty text makes no block.
  void SetText(QString TTexts::*field, const QString& value);

  // One text search over one field: reports (Found) prefix + the field text.
  void MatchText(const QString& fieldText, const QString& prefix, const QString& text, bool caseSensitive,
                 bool wholeWords, const TKORMessageEvent& onMessage);

private:
  friend class TKORNamedObjectsList;

  void SetNameDirect(const QString& value);

  // What the texts answer without a block.
  static const QString s_noText;

  // Fields most objects never set, held apart so that the hundreds of
  // thousands of columns, types and constraints of a large model stay small.
  struct TExtras {
    QString toDo;
    TKORControlList controls;
    TKORNotifyEvent onNameChange;
    TKORNotifyEvent onChange;
  };
  TExtras& Extras();

  // Packed: a large model holds a million of these. The flags take one byte
  // at the end, where a subclass's small fields follow in the padding, and
  // the database object's small fields leave three bytes there for its own
  // subclasses' (a column's flags, a constraint's type and level).
  TKOROwner* m_owner;
  TKORNamedObjectsList* m_list = nullptr;
  QString m_name;
  std::unique_ptr<TTexts> m_texts;
  std::unique_ptr<TExtras> m_extras;
  int m_id = 0;
  int m_posNR = 0;
  int m_oldID = 0;
  int m_aoid = -1;
  bool m_useTemplate : 1 = false;
  bool m_deleting : 1 = false;
  bool m_showOnMainDiagram : 1 = true;
  bool m_visited : 1 = false;
  bool m_deleteWhenNotParent : 1 = false;
  bool m_deleteWhenNotChild : 1 = false;
  bool m_ownerGetsChange : 1 = false;
  bool m_ownerGetsNameChange : 1 = false;
};

// A named object that belongs to a data dictionary: object type, schema name,
// description, the generation and comparison marks, and the checks against the
// dictionary's target.
class TKORDatabaseObject : public TKORNamedObject {
public:
  explicit TKORDatabaseObject(TKOROwner* owner);
  std::unique_ptr<TKORNamedObject> CreateNew(TKOROwner* owner) const override;

  TKORObjectType ObjectType() const { return m_objectType; }
  const QString& SchemaName() const;
  void SetSchemaName(const QString& value);
  const QString& Description() const;
  void SetDescription(const QString& value);
  quint8 DescriptionMark() const { return m_descriptionMark; }
  void SetDescriptionMark(quint8 value) { m_descriptionMark = value; }
  quint8 GeneratedMark() const { return m_generatedMark; }
  void SetGeneratedMark(quint8 value) { m_generatedMark = value; }
  bool ChangedMark() const { return m_changedMark; }
  void SetChangedMark(bool value) { m_changedMark = value; }
  bool RemovedMark() const { return m_removedMark; }
  void SetRemovedMark(bool value) { m_removedMark = value; }
  bool AddedMark() const { return m_addedMark; }
  void SetAddedMark(bool value) { m_addedMark = value; }
  bool MovedMark() const { return m_movedMark; }
  void SetMovedMark(bool value) { m_movedMark = value; }
  bool InsertedBeforeMark() const { return m_insertedBeforeMark; }
  void SetInsertedBeforeMark(bool value) { m_insertedBeforeMark = value; }

  // The target definition and data types of the dictionary at the root of the
  // owner chain; none outside a dictionary (callers then skip target checks).
  virtual TKORDatabaseSettings* GetDatabaseSettings() const;
  virtual TSLDatatypes* GetDataTypes() const;
  // Checks a proposed name as SetName would store it (trimmed): emptiness,
  // uniqueness in `list`, length after the schema (maxLength -1: no limit),
  // reserved words and invalid characters. Every problem is an Error through
  // AddMessage, naming the trimmed name; returns true when none was reported.
  virtual bool CheckName(const QString& name, const QString& label, const TKORNamedObjectsList* list, int maxLength,
                         const TKORMessageEvent& onMessage, bool allowEmpty = false, bool skipUnique = false);

  // The dictionary settings (DDSETTINGS); none outside a dictionary.
  TKORSettingsList* GetDictionarySettings() const;
  // The name in the target's brackets, schema-qualified when there is a schema.
  QString GetBracketedName() const;
  QString GetUnbracketedName() const;
  // Quotes, or a character of the target's invalidobjectnamechars.
  bool HasInvalidChars(const QString& name) const;

  QString GetPropertyValue(const QString& propertyName) const override;
  void SetPropertyValue(const QString& propertyName, const QString& value) override;
  void AssignObject(const TKORNamedObject& source, bool copySymbols) override;
  bool Check(bool flag, const TKORMessageEvent& onMessage) override;
  // An empty tag takes the code of the object type.
  void WriteElementTo(QString& out, const QString& tag) const override;
  void WriteContentTo(QString& out) const override;
  bool ReadContent(const QString& text) override;

protected:
  void SetObjectType(TKORObjectType value) { m_objectType = value; }

private:
  // Only small fields, in the padding at the end of the named object; the
  // schema and description are among its texts held apart.
  TKORObjectType m_objectType = KORObjectType::None;
  quint8 m_descriptionMark = 0;
  quint8 m_generatedMark = 0;
  bool m_changedMark : 1 = false;
  bool m_removedMark : 1 = false;
  bool m_addedMark : 1 = false;
  bool m_movedMark : 1 = false;
  bool m_insertedBeforeMark : 1 = false;
};

// A database object with an SQL body: base of triggers, views and procedures.
class TKORCodeObject : public TKORDatabaseObject {
public:
  explicit TKORCodeObject(TKOROwner* owner);
  std::unique_ptr<TKORNamedObject> CreateNew(TKOROwner* owner) const override;

  const QString& Code() const { return m_code; }
  void SetCode(const QString& value) { m_code = value; }
  virtual QString GetCode() const;

  QString GetPropertyValue(const QString& propertyName) const override;
  void SetPropertyValue(const QString& propertyName, const QString& value) override;
  void AssignObject(const TKORNamedObject& source, bool copySymbols) override;
  void FindText(const QString& text, bool caseSensitive, bool wholeWords, const TKORMessageEvent& onMessage) override;
  void WriteContentTo(QString& out) const override;
  bool ReadContent(const QString& text) override;

private:
  QString m_code;
};

// The class factory by object type, filled by the model's classes (the reader of
// the data dictionary creates the class of each element's type through it).
using TKORObjectMaker = std::function<std::unique_ptr<TKORNamedObject>(TKOROwner* owner)>;
void RegisterObjectClass(TKORObjectType objectType, TKORObjectMaker maker);
bool IsObjectClassRegistered(TKORObjectType objectType);
// Registers T as the class of the object type. Returns true, so that a unit
// can register its class while its static data is initialised.
template <class T>
bool RegisterObjectClassOf(TKORObjectType objectType) {
  RegisterObjectClass(objectType,
                      [](TKOROwner* owner) -> std::unique_ptr<TKORNamedObject> { return std::make_unique<T>(owner); });
  return true;
}
// Throws EKORError for a type no class is registered for.
std::unique_ptr<TKORNamedObject> CreateObjectOfType(TKORObjectType objectType, TKOROwner* owner);

// A new object of `like`'s own class (the virtual constructor). Throws EKORError
// when that class does not override CreateNew.
std::unique_ptr<TKORNamedObject> CreateObjectOfClass(const TKORNamedObject& like, TKOROwner* owner);

template <class T>
std::unique_ptr<T> CreateObjectOfClass(TKOROwner* owner) {
  return std::make_unique<T>(owner);
}
