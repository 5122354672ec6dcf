/*
 * Keeps reusable sets of column definitions as XML files, one folder per target database, and
 * links table columns to them by package name and item position. Loading a target fills the
 * settings, the type list and then the packages; items and their data types reach these through
 * their owners, so an object outside that chain gets null. Saving and deleting work on the user's
 * folder. Synchronising follows renames, drops dead links, has each package refresh its entities
 * and, once confirmed, deletes the columns left over before the host propagates keys. Load must
 * run first, since the target id is part of the paths and file checks.
 */
#include "zPackages.h"

#include "zAttribute.h"
#include "zConstraint.h"
#include "zEntity.h"
#include "zExceptions.h"
#include "zFiles.h"
#include "zFolders.h"
#include "zOptions.h"
#include "zSettingsList.h"
#include "zStrings.h"
#include "zXml.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <vector>

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("Packages", text); }

const QString kFileExtension = QStringLiteral(".apk");

// A name-length limit as MakeUniqueName and CheckName take it: a definition
// without one (zero) sets none.
int NameLimit(int maxLength) { return maxLength > 0 ? maxLength : -1; }

// The limit follows the object's own target: a setting of 30 gives 30, while zero or an object
// without settings gives -1, meaning no limit.
int MaxColumnNameLength(const TKORDatabaseObject& object) {
  const TKORDatabaseSettings* settings = object.GetDatabaseSettings();
  return NameLimit(settings ? settings->maxcolumnnamelength : 0);
}

// Same folder, as the file system sees it (both paths made absolute and clean).
bool SameFolder(const QString& a, const QString& b) {
  // The cleaned paths are compared as text, so "a/b/../c" equals "a/c" and a trailing slash makes
  // no difference. Letter case counts, and symbolic links are not resolved.
  return QDir::cleanPath(QFileInfo(a).absoluteFilePath()) == QDir::cleanPath(QFileInfo(b).absoluteFilePath());
}

// The element's tag opened at or after `from` and never closed: the text holds
// no complete element there, so whatever follows is not what was written.
bool HasUnclosedElement(const QString& text, const QString& tag, qsizetype from) {
  // The closing bracket is part of the search, so PACKAGEITEM does not match PACKAGEITEMS. Just
  // the first opening tag from the start position is tested, and a text without one counts as not
  // unclosed.
  const qsizetype open = text.indexOf(u'<' % tag % u'>', from);
  return open >= 0 && text.indexOf(u"</" % tag % u'>', open) < 0;
}

}  // namespace

TKORPackagesHost::~TKORPackagesHost() = default;

// ---- Package data type -------------------------------------------------------------

TKORPackageDataType::TKORPackageDataType(TKOROwner* owner) : TKORDataType(owner) {
  // The base constructor met the dictionary's type list; the item's is the packages' one.
  InitFromTypeList();
}

std::unique_ptr<TKORNamedObject> TKORPackageDataType::CreateNew(TKOROwner* owner) const {
  return std::make_unique<TKORPackageDataType>(owner);
}

// Null when the owner is not a package item; the two getters below then return null as well
// instead of failing.
const TKORPackageItem* TKORPackageDataType::Item() const { return dynamic_cast<const TKORPackageItem*>(Owner()); }

TKORDatabaseSettings* TKORPackageDataType::GetDatabaseSettings() const {
  const TKORPackageItem* item = Item();
  return item ? item->GetDatabaseSettings() : nullptr;
}

TSLDatatypes* TKORPackageDataType::GetDataTypes() const {
  const TKORPackageItem* item = Item();
  return item ? item->GetDataTypes() : nullptr;
}

// A message is reported about the owning item where there is one, since that is the object a user
// can find. Without a callback an error becomes an exception, while other kinds are dropped.
void TKORPackageDataType::AddMessage(MessageKind kind, const QString& text, const TKORMessageEvent& onMessage) {
  const QString marked = Tr("Attribute package: ") + text;
  if (onMessage) {
    auto* about = dynamic_cast<TKORNamedObject*>(Owner());
    onMessage(about ? about : this, kind, about ? about : this, marked);
  } else if (kind == MessageKind::Error) {
    throw EKORError(marked);
  }
}

// ---- Package item -------------------------------------------------------------------

TKORPackageItem::TKORPackageItem(TKOROwner* owner)
    : TKORDatabaseObject(owner), m_dataType(std::make_unique<TKORPackageDataType>(this)) {}

TKORPackageItem::~TKORPackageItem() = default;

std::unique_ptr<TKORNamedObject> TKORPackageItem::CreateNew(TKOROwner* owner) const {
  return std::make_unique<TKORPackageItem>(owner);
}

// Null for an item whose owner is not a package. Settings, types and the name check all go through
// here and must cope with that.
TKORPackage* TKORPackageItem::Package() const { return dynamic_cast<TKORPackage*>(Owner()); }

TKORDatabaseSettings* TKORPackageItem::GetDatabaseSettings() const {
  const TKORPackage* package = Package();
  return package ? package->GetDatabaseSettings() : nullptr;
}

TSLDatatypes* TKORPackageItem::GetDataTypes() const {
  const TKORPackage* package = Package();
  return package ? package->GetDataTypes() : nullptr;
}

// The lookup goes from the item's own values to the common ones and then to the data type. An
// empty common value counts as not found, so the data type is asked in that case too.
QString TKORPackageItem::GetPropertyValue(const QString& propertyName) const {
  if (IsPropertyName(propertyName, QLatin1StringView("DataType"))) return m_dataType->ListName();
  if (IsPropertyName(propertyName, QLatin1StringView("NotNull"))) return BoolToYesNo(m_notNull);
  if (IsPropertyName(propertyName, QLatin1StringView("CheckConstraint"))) return m_checkCon;
  if (IsPropertyName(propertyName, QLatin1StringView("DefaultValue"))) return m_defVal;
  const QString common = TKORDatabaseObject::GetPropertyValue(propertyName);
  return common.isEmpty() ? m_dataType->GetPropertyValue(propertyName) : common;
}

void TKORPackageItem::SetPropertyValue(const QString& propertyName, const QString& value) {
  if (IsPropertyName(propertyName, QLatin1StringView("NotNull")))
    m_notNull = YesNoToBool(value);
  else if (IsPropertyName(propertyName, QLatin1StringView("CheckConstraint")))
    m_checkCon = value;
  else if (IsPropertyName(propertyName, QLatin1StringView("DefaultValue")))
    m_defVal = value;
  else
    TKORDatabaseObject::SetPropertyValue(propertyName, value);
  // Runs for every property, including those handled above, so data type properties need no branch
  // of their own here.
  m_dataType->SetPropertyValue(propertyName, value);
}

// A restriction from the common object wins; the data type is asked just when the common answer is
// Editable.
PropertyState TKORPackageItem::GetPropertyState(const QString& propertyName) const {
  const PropertyState common = TKORDatabaseObject::GetPropertyState(propertyName);
  return common != PropertyState::Editable ? common : m_dataType->GetPropertyState(propertyName);
}

// An item's name becomes a column name, so it is checked against the column name limit of the
// target and against the other items of the package. Without a package there is no list to compare
// with. Every other property is left to the data type.
void TKORPackageItem::CheckPropertyValue(const QString& propertyName, const QString& value) {
  if (IsPropertyName(propertyName, QLatin1StringView("ObjectName"))) {
    const TKORPackage* package = Package();
    CheckName(value, Tr("Item name"), package ? &package->Items() : nullptr, MaxColumnNameLength(*this), nullptr);
  } else {
    m_dataType->CheckPropertyValue(propertyName, value);
  }
}

// A source of another class, or the item itself, ends after the common part. The data type is
// assigned into the existing object rather than replaced, so it keeps this item as its owner.
void TKORPackageItem::AssignObject(const TKORNamedObject& source, bool copySymbols) {
  TKORDatabaseObject::AssignObject(source, copySymbols);
  const auto* other = dynamic_cast<const TKORPackageItem*>(&source);
  if (!other || other == this) return;
  m_dataType->AssignObject(*other->m_dataType, false);
  m_notNull = other->m_notNull;
  m_checkCon = other->m_checkCon;
  m_defVal = other->m_defVal;
}

void TKORPackageItem::WriteElementTo(QString& out, const QString&) const {
  XmlAppendBlockOpen(out, u"PACKAGEITEM");
  WriteContentTo(out);
  XmlAppendBlockClose(out, u"PACKAGEITEM");
}

// The tags here are the ones ReadContent looks for; a field added on one side needs its
// counterpart on the other, or it is lost between saving and loading.
void TKORPackageItem::WriteContentTo(QString& out) const {
  XmlAppendElement(out, u"NAME", GetName());
  m_dataType->WriteElementTo(out, QString());
  XmlAppendElement(out, u"NOTNULL", BoolToOneZero(m_notNull));
  XmlAppendElement(out, u"CHECKCON", m_checkCon);
  XmlAppendElement(out, u"DEFVAL", m_defVal);
  // The description goes to every linked column, so it is kept with the item.
  XmlAppendNonEmpty(out, u"DESC", Description());
}

// A missing or blank name throws before anything in the item is changed. A missing NOTNULL reads
// as "0", so the column allows nulls. The caller adds the item's number to an exception.
bool TKORPackageItem::ReadContent(const QString& text) {
  const TXmlOwnElementIndex fields(text);
  const QString name = XmlReadOwnValue(QStringLiteral("NAME"), text);
  if (name.trimmed().isEmpty())
    throw EKORFormatError(Tr("The element \"%1\" is missing or empty.").arg(QStringLiteral("NAME")));
  SetName(name);
  m_dataType->ReadContent(XmlBorrowOwnElement(QStringLiteral("DT"), text));
  m_notNull = OneZeroToBool(XmlReadOwnElement(QStringLiteral("NOTNULL"), text, QStringLiteral("0")));
  m_checkCon = XmlReadOwnValue(QStringLiteral("CHECKCON"), text);
  // A file without a default gives none: a made-up default would reach every
  // linked column again at each re-link.
  m_defVal = XmlReadOwnValue(QStringLiteral("DEFVAL"), text);
  SetDescription(XmlReadOwnValue(QStringLiteral("DESC"), text));
  return true;
}

// ---- Package ------------------------------------------------------------------------

TKORPackage::TKORPackage(TKOROwner* owner) : TKORDatabaseObject(owner), m_items(this) {}

TKORPackage::~TKORPackage() = default;

std::unique_ptr<TKORNamedObject> TKORPackage::CreateNew(TKOROwner* owner) const {
  return std::make_unique<TKORPackage>(owner);
}

TKORPackages* TKORPackage::Packages() const { return dynamic_cast<TKORPackages*>(Owner()); }

// An index outside the list gives null, including the -1 that a detached attribute carries, so
// callers can pass a stored link without testing it first.
TKORPackageItem* TKORPackage::GetItem(int index) const {
  return index >= 0 && index < m_items.Count() ? static_cast<TKORPackageItem*>(m_items.GetItem(index)) : nullptr;
}

TKORDatabaseSettings* TKORPackage::GetDatabaseSettings() const {
  const TKORPackages* packages = Packages();
  return packages ? packages->GetDatabaseSettings() : nullptr;
}

TSLDatatypes* TKORPackage::GetDataTypes() const {
  const TKORPackages* packages = Packages();
  return packages ? packages->GetDataTypes() : nullptr;
}

// Returns false, without an exception, when the file names no target or a different one, or when
// the package has no owner to compare with. Damaged content throws EKORFormatError instead. The
// target id must stand before the items, because reading goes on from the position behind it.
bool TKORPackage::LoadFromFile(const QString& path) {
  const QString text = ReadTextFile(path);
  qsizetype position = 0;
  const QString dbid = XmlReadValue(QStringLiteral("DBID"), position, text);
  const TKORPackages* packages = Packages();
  if (dbid.isEmpty() || !packages || dbid != packages->DBID()) return false;

  // Read into a list of its own: a file that fails half-way leaves the package
  // as it was.
  std::vector<std::unique_ptr<TKORPackageItem>> items;
  try {
    if (HasUnclosedElement(text, QStringLiteral("PACKAGEITEMS"), 0))
      throw EKORFormatError(Tr("The element \"%1\" is not closed.").arg(QStringLiteral("PACKAGEITEMS")));
    // An unmoved position means that no further complete item was found. That is the normal end of
    // the list, unless an opening tag still follows.
    for (int number = 1;; ++number) {
      const qsizetype before = position;
      const QString content = XmlReadElement(QStringLiteral("PACKAGEITEM"), position, text);
      if (position == before) {
        // The search starts one character before the reading position but not below zero: position
        // 40 gives 39, and 0 gives 0. A negative start would make indexOf count from the end of
        // the text.
        if (HasUnclosedElement(text, QStringLiteral("PACKAGEITEM"), std::max<qsizetype>(position, 1) - 1))
          throw EKORFormatError(Tr("Package item %1 is not closed.").arg(number));
        break;
      }
      // An item left open runs into the next one.
      if (content.contains(QLatin1String("<PACKAGEITEM>")))
        throw EKORFormatError(Tr("Package item %1 is not closed.").arg(number));
      // The item gets this package as its owner before it is read, so its data type can reach the
      // target's type list.
      auto item = std::make_unique<TKORPackageItem>(this);
      try {
        item->ReadContent(content);
      } catch (const EKORError& e) {
        // The number goes in here and the file name in the outer handler, so a bad third item
        // reads as the file's message followed by "Package item 3:" and the cause.
        throw EKORFormatError(Tr("Package item %1: %2").arg(QString::number(number), e.Message()));
      }
      items.push_back(std::move(item));
    }
  } catch (const EKORError& e) {
    throw EKORFormatError(
        Tr("The attribute package file \"%1\" cannot be read: %2").arg(QDir::toNativeSeparators(path), e.Message()));
  }

  // From here on the package itself changes, after the whole file has been read. The name comes
  // from the file name, as the file holds none, so renaming a file renames its package.
  SetName(FileNameWithoutExt(path));
  m_fileName = path;
  m_items.FreeAll();
  for (auto& item : items) m_items.Add(std::move(item));
  m_items.CheckLastID();
  return true;
}

QString TKORPackage::GetItemsXML() const {
  QString body;
  for (const TKORNamedObject* item : m_items) body += item->WriteElement(QString());
  return XmlBlock(QStringLiteral("PACKAGEITEMS"), body);
}

// The target id is written first because LoadFromFile reads it first and refuses a file whose id
// differs from that of the loaded target.
QString TKORPackage::GetFileText() const {
  const TKORPackages* packages = Packages();
  return XmlElement(QStringLiteral("DBID"), packages ? packages->DBID() : QString()) + GetItemsXML();
}

void TKORPackage::SaveToFile() {
  CheckPlainName(GetName(), Tr("package name"));
  TKORPackages* packages = Packages();
  if (!packages)
    throw EKORError(Tr("The attribute package \"%1\" belongs to no target database.").arg(GetName()));
  const QString folder = packages->GetFolder();
  if (!packages->EnsureFolder())
    throw EKORFileError(Tr("Unable to create directory \"%1\".").arg(QDir::toNativeSeparators(folder)));
  const QString newPath = folder + GetName() + kFileExtension;
  // Only a file of the user's folder goes with a rename; a shipped package
  // stays for the program to fall back on.
  const QString oldPath = packages->IsInFolder(m_fileName) ? m_fileName : QString();

  // A file under the new name that is not this package's own belongs to
  // another package, or is one that could not be loaded: it is never
  // overwritten unseen.
  if (QFileInfo::exists(newPath) && newPath != m_fileName)
    throw EKORFileError(
        Tr("The attribute package file \"%1\" already exists.").arg(QDir::toNativeSeparators(newPath)));

  // The new file is complete before the old one goes, so a failed write (a
  // full disk) never loses the package.
  WriteTextFile(GetFileText(), newPath);
  // Set before the old file is removed, so if that removal throws, the package already refers to
  // the file that was written.
  m_fileName = newPath;
  if (!oldPath.isEmpty() && oldPath != newPath && QFileInfo::exists(oldPath) && !QFile::remove(oldPath))
    throw EKORFileError(Tr("Unable to delete file \"%1\".").arg(QDir::toNativeSeparators(oldPath)));
}

// The ID and a unique default name are set before the item joins the list. The list owns it; the
// returned pointer is for the caller to fill in further.
TKORPackageItem* TKORPackage::AddItem() {
  auto item = std::make_unique<TKORPackageItem>(this);
  item->SetID(m_items.NextID());
  item->SetName(m_items.GetUniqueName(QStringLiteral("Attribute_"), true, item.get()));
  return m_items.Add(std::move(item));
}

// Makes plain copies: the new attributes get no package link, so later synchronisation passes them
// by. AddToEntity is the variant that links them.
void TKORPackage::CreateAttributes(TKOREntity& entity) {
  for (int i = 0; i < m_items.Count(); ++i) CreateAttributeFromItem(*GetItem(i), entity);
}

void TKORPackage::AddToEntity(TKOREntity& entity) {
  for (int i = 0; i < m_items.Count(); ++i) {
    TKORAttribute* attribute = CreateAttributeFromItem(*GetItem(i), entity);
    attribute->SetPackageName(GetName());
    // The link is the item's position in the list, not its ID. ApplyToEntity uses this number to
    // find the item whose values the attribute takes, so the order of the items matters.
    attribute->SetPackageItem(i);
  }
}

// The comparison is exact, including case. SyncAttributes therefore writes the package's own
// spelling into the links before it applies packages.
bool TKORPackage::IsUsedBy(const TKOREntity& entity) const {
  const QString name = GetName();
  for (const TKORNamedObject* object : entity.Attributes())
    if (static_cast<const TKORAttribute*>(object)->PackageName() == name) return true;
  return false;
}

// Works in three steps whose order matters: links to missing items are cut, items without an
// attribute get one, then all linked attributes are refreshed. An entity without a link to this
// package is left alone. Candidates for deletion are just added to the list; the caller decides
// about them.
void TKORPackage::ApplyToEntity(TKOREntity& entity, QList<TKORAttribute*>& deleteList) {
  if (!IsUsedBy(entity)) return;
  const QString name = GetName();
  const int itemCount = m_items.Count();
  const QSet<TKORAttribute*> onDeleteList(deleteList.cbegin(), deleteList.cend());
  auto attributeAt = [&entity](int index) { return static_cast<TKORAttribute*>(entity.Attributes().GetItem(index)); };

  // Attributes whose item has gone.
  for (int i = entity.Attributes().Count() - 1; i >= 0; --i) {
    TKORAttribute* attribute = attributeAt(i);
    if (attribute->PackageName() != name) continue;
    // Positions run from 0 to itemCount - 1. When a package shrinks from three items to two, an
    // attribute linked to 2 fails the test 2 < 2 and is detached, while 0 and 1 stay linked.
    if (attribute->PackageItem() >= 0 && attribute->PackageItem() < itemCount) continue;
    attribute->SetPackageName(QString());
    attribute->SetPackageItem(-1);
    // The link is already cut at this point, so an attribute that cannot be deleted stays in the
    // entity as an ordinary column, without a message. The list must hold an attribute once,
    // because the caller deletes entry by entry.
    if (onDeleteList.contains(attribute) || !attribute->CanDelete()) continue;
    deleteList.append(attribute);
    AddMessage(MessageKind::Info,
               Tr("Attribute \"%1\" detached from package \"%2\".").arg(attribute->GetFullName(), name), m_onMessage);
  }

  // Items without an attribute.
  QSet<int> linkedItems;
  // Collected after the detaching above, so dead links no longer count. Two attributes linked to
  // the same item fill one entry, and no further attribute is made for it.
  for (const TKORNamedObject* object : entity.Attributes()) {
    const auto* attribute = static_cast<const TKORAttribute*>(object);
    if (attribute->PackageName() == name) linkedItems.insert(attribute->PackageItem());
  }
  for (int i = 0; i < itemCount; ++i) {
    if (linkedItems.contains(i)) continue;
    TKORAttribute* attribute = CreateAttributeFromItem(*GetItem(i), entity);
    attribute->SetPackageName(name);
    attribute->SetPackageItem(i);
    AddMessage(MessageKind::Info,
               Tr("New attribute \"%1\" created in entity \"%2\" for package \"%3\".")
                   .arg(attribute->GetName(), entity.GetName(), name),
               m_onMessage);
  }

  // Every linked attribute takes its item's values again.
  for (int i = entity.Attributes().Count() - 1; i >= 0; --i) {
    TKORAttribute* attribute = attributeAt(i);
    if (attribute->PackageName() != name) continue;
    // Overwrites what was changed by hand in a linked attribute; the package is the source of
    // these values.
    if (const TKORPackageItem* item = GetItem(attribute->PackageItem())) ApplyItemToAttribute(*item, *attribute);
  }
}

// ---- Packages -----------------------------------------------------------------------

TKORPackages::TKORPackages(TKOROwner* owner) : TKORDatabaseObject(owner), m_packageList(this) {}

TKORPackages::~TKORPackages() = default;

std::unique_ptr<TKORNamedObject> TKORPackages::CreateNew(TKOROwner* owner) const {
  return std::make_unique<TKORPackages>(owner);
}

// Reaches the packages already in the list; Load and AddPackage hand the same callback to those
// that come later.
void TKORPackages::SetOnMessage(TKORMessageEvent event) {
  m_onMessage = std::move(event);
  for (TKORNamedObject* package : m_packageList) static_cast<TKORPackage*>(package)->SetOnMessage(m_onMessage);
}

// Null as long as no target is loaded, so the members are not mistaken for the settings of a real
// target.
TKORDatabaseSettings* TKORPackages::GetDatabaseSettings() const {
  return m_dbid.isEmpty() ? nullptr : const_cast<TKORDatabaseSettings*>(&m_databaseSettings);
}

TSLDatatypes* TKORPackages::GetDataTypes() const {
  return m_dbid.isEmpty() ? nullptr : const_cast<TSLDatatypes*>(&m_dataTypes);
}

void TKORPackages::FreePackages() { m_packageList.FreeAll(); }

void TKORPackages::Load(const QString& targetId) {
  // The id becomes part of every package path: refused before anything changes.
  if (!targetId.isEmpty()) CheckPlainName(targetId, Tr("target id"));
  // The id must be in place before the files are read: LoadFromFile compares it with each file's
  // own, and settings and types are withheld while it is empty.
  m_dbid = targetId;
  m_loadMessages.clear();
  FreePackages();
  if (targetId.isEmpty()) return;

  m_databaseSettings.ID = targetId;
  m_databaseSettings.LoadFromFile();
  const QString typesFile = TSLDatatypes::FindFileForTarget(targetId);
  if (!typesFile.isEmpty()) m_dataTypes.LoadFromFile(typesFile);

  // The user's folder comes first, so that a package the user changed hides
  // the shipped one of the same name.
  for (const QString& base : PackageSearchFolders()) {
    const QString folder = FindFileNoCase(base, targetId);
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) continue;
    QStringList files;
    ListFiles(IncludeTrailingSlash(folder), u'*' + kFileExtension, files);
    // A fixed order, ignoring case, keeps the package list independent of the order in which the
    // file system returns the names.
    std::sort(files.begin(), files.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    for (const QString& file : files) {
      // The first package loaded under a name wins. A file that failed is not in the list, so if
      // the user's copy is damaged, a shipped package of the same name can still load.
      if (!QFileInfo(file).isFile() || FindPackage(FileNameWithoutExt(file))) continue;
      auto package = std::make_unique<TKORPackage>(this);
      try {
        // False means that the file belongs to another target or names none, and it is skipped
        // without a message.
        if (!package->LoadFromFile(file)) continue;
      } catch (const EKORError& e) {
        // One unreadable file does not stop the others; its text is kept for whoever asks after
        // loading.
        m_loadMessages.append(e.Message());
        continue;
      }
      package->SetID(m_packageList.NextID());
      package->SetOnMessage(m_onMessage);
      m_packageList.Add(std::move(package));
    }
  }
}

// Builds the path without creating the folder. The result ends in a slash, so callers append a
// file name directly.
QString TKORPackages::GetFolder() const {
  CheckPlainName(m_dbid, Tr("target id"));
  QString base = Options().packagesDirectory;
  if (base.isEmpty()) base = TKOROptions::DefaultPackagesDirectory();
  base = IncludeTrailingSlash(QDir::cleanPath(base));
  // A folder the user made for the target in another case is the target's folder.
  const QString existing = FindFileNoCase(base, m_dbid);
  return IncludeTrailingSlash(existing.isEmpty() ? base + m_dbid : existing);
}

// The id is tested first here and in EnsureFolder, so GetFolder is not called while no target is
// loaded.
bool TKORPackages::FolderExists() const { return !m_dbid.isEmpty() && QFileInfo(GetFolder()).isDir(); }

bool TKORPackages::EnsureFolder() const { return !m_dbid.isEmpty() && QDir().mkpath(GetFolder()); }

// Looks at the file's direct parent folder, so a file in a subfolder does not count. An empty
// path, as for a package not saved yet, gives false.
bool TKORPackages::IsInFolder(const QString& path) const {
  return !path.isEmpty() && SameFolder(QFileInfo(path).absolutePath(), GetFolder());
}

// For a package loaded from elsewhere this is the path its user copy would have; the file need not
// exist.
QString TKORPackages::UserFileOf(const TKORPackage& package) const {
  if (IsInFolder(package.FileName())) return package.FileName();
  CheckPlainName(package.GetName(), Tr("package name"));
  return GetFolder() + package.GetName() + kFileExtension;
}

// Removes the user's file and leaves a shipped one in place, so a later Load can bring the shipped
// package back. The file goes before the list entry: if it cannot be deleted, the exception leaves
// the package in the list.
void TKORPackages::DeletePackage(TKORPackage* package) {
  if (!package || !m_packageList.Contains(package)) return;
  if (!m_dbid.isEmpty()) {
    const QString file = UserFileOf(*package);
    if (QFileInfo::exists(file) && !QFile::remove(file))
      throw EKORFileError(Tr("Unable to delete file \"%1\".").arg(QDir::toNativeSeparators(file)));
  }
  m_packageList.Take(package);
}

// Adds the package in memory; a file appears with SaveToFile. Both name checks come before the
// object is made, so a refused name changes nothing.
TKORPackage* TKORPackages::AddPackage(const QString& name) {
  CheckPlainName(name, Tr("package name"));
  if (FindPackage(name))
    throw EKORNameError(Tr("An attribute package named \"%1\" exists already.").arg(name));
  auto package = std::make_unique<TKORPackage>(this);
  package->SetID(m_packageList.NextID());
  package->SetName(name);
  package->SetOnMessage(m_onMessage);
  return m_packageList.Add(std::move(package));
}

TKORPackage* TKORPackages::FindPackage(const QString& name) const {
  return m_packageList.FindByClassAndName<TKORPackage>(name);
}

TKORPackageItem* TKORPackages::FindPackageItem(const QString& packageName, int item) const {
  const TKORPackage* package = FindPackage(packageName);
  return package ? package->GetItem(item) : nullptr;
}

// Unlike a package file, each block carries its name, since here no file name supplies it.
QString TKORPackages::GetPackagesXML() const {
  QString text;
  for (const TKORNamedObject* object : m_packageList) {
    const auto* package = static_cast<const TKORPackage*>(object);
    text += XmlBlock(QStringLiteral("PACKAGE"), XmlElement(QStringLiteral("NAME"), package->GetName()) %
                                                    XmlElement(QStringLiteral("DBID"), m_dbid) %
                                                    package->GetItemsXML());
  }
  return text;
}

// Brings the linked attributes of the host in step with the packages. The two name lists belong
// together by position: newNames[i] replaces oldNames[i]. Links are renamed, checked and spelled
// exactly before any package is applied, because applying compares names exactly. Without a host
// as owner, or without linked attributes, nothing happens.
void TKORPackages::SyncAttributes(const QStringList& newNames, const QStringList& oldNames) {
  TKORPackagesHost* host = dynamic_cast<TKORPackagesHost*>(Owner());
  if (!host) return;

  QList<TKORAttribute*> linked;
  // The linked attributes are gathered first, because the steps below add attributes and cut
  // links.
  host->VisitAllAttributes([&linked](TKORAttribute* attribute) {
    if (!attribute->PackageName().isEmpty()) linked.append(attribute);
  });
  if (linked.isEmpty()) return;

  // Renamed packages: the first position of each old name.
  QHash<QString, int> oldPositions;
  for (int i = 0; i < oldNames.size(); ++i)
    if (!oldPositions.contains(FoldName(oldNames[i]))) oldPositions.insert(FoldName(oldNames[i]), i);

  QList<TKORAttribute*> deleteList;
  QList<TKOREntity*> entities;
  QSet<TKOREntity*> entitiesSeen;
  for (TKORAttribute* attribute : linked) {
    if (!oldPositions.isEmpty()) {
      // Each link is translated once from its original name, so chained renames do not run on:
      // with old names A, B and new names B, C, a link to A becomes B and stays B. A position
      // beyond the new names leaves the link as it is.
      const int position = oldPositions.value(FoldName(attribute->PackageName()), -1);
      if (position >= 0 && position < newNames.size()) attribute->SetPackageName(newNames[position]);
    }
    const TKORPackage* package = FindPackage(attribute->PackageName());
    if (!package) {
      // An attribute that cannot be deleted loses its link and stays as a plain column. The full
      // message is sent before the link is cleared, since it quotes the name.
      if (attribute->CanDelete()) deleteList.append(attribute);
      AddMessage(MessageKind::Warning,
                 Tr("Unknown package \"%1\" used by attribute \"%2\"")
                     .arg(attribute->PackageName(), attribute->GetFullName()),
                 m_onMessage);
      attribute->SetPackageName(QString());
      attribute->SetPackageItem(-1);
      continue;
    }
    // Packages are found ignoring case but applied by their exact name: a
    // link spelled otherwise would stay linked and never be updated.
    attribute->SetPackageName(package->GetName());
    auto* entity = dynamic_cast<TKOREntity*>(attribute->GetEntity());
    // Several attributes usually share an entity. The set keeps it from being applied twice, and
    // the list keeps the order in which entities were met.
    if (entity && !entitiesSeen.contains(entity)) {
      entitiesSeen.insert(entity);
      entities.append(entity);
    }
  }

  for (TKORNamedObject* object : m_packageList) {
    auto* package = static_cast<TKORPackage*>(object);
    for (TKOREntity* entity : std::as_const(entities)) package->ApplyToEntity(*entity, deleteList);
  }

  if (deleteList.isEmpty()) return;
  bool confirmed = false;
  // Deletion needs an explicit yes: without a handler the answer stays false. The attributes then
  // remain in their tables, but their links are already gone.
  if (m_onConfirmDelete) m_onConfirmDelete(this, confirmed);
  if (!confirmed) return;

  AddMessage(MessageKind::Hint,
             Tr("%1 attribute(s) linked to non existing packages or non existing package items deleted.")
                 .arg(deleteList.size()),
             m_onMessage);
  // Each attribute's table is taken before any is deleted.
  QList<TKORTable*> tables;
  tables.reserve(deleteList.size());
  for (const TKORAttribute* attribute : std::as_const(deleteList)) tables.append(attribute->GetEntity());
  // Both lists are walked with the same index, so tables[i] is the table of deleteList[i]. The
  // message comes before the deletion because it needs the attribute's full name.
  for (int i = deleteList.size() - 1; i >= 0; --i) {
    TKORAttribute* attribute = deleteList[i];
    AddMessage(MessageKind::Hint,
               Tr("Attribute \"%1\" deleted because it was linked to a non existing packages or a non existing "
                  "package item.")
                   .arg(attribute->GetFullName()),
               m_onMessage);
    if (tables[i]) tables[i]->Attributes().DeleteObject(attribute);
  }
  // Deleting columns can change keys, so the host is asked to propagate them, once and after the
  // last deletion.
  host->PropagateKeys();
}

// ---- Attributes from items ----------------------------------------------------------

TKORAttribute* CreateAttributeFromItem(const TKORPackageItem& item, TKOREntity& entity) {
  TKORAttribute* attribute = entity.AddChild<TKORAttribute>();
  if (const TKORSettingsList* settings = attribute->GetDictionarySettings()) {
    attribute->CheckConstraint().SetNameTemplate(settings->GetValue(QStringLiteral("CCONNAMETEMPLATE")));
    attribute->NotNullConstraint().SetNameTemplate(settings->GetValue(QStringLiteral("NOTNULLCONNAMETEMPLATE")));
    attribute->DefaultConstraint().SetNameTemplate(settings->GetValue(QStringLiteral("DEFAULTCONNAMETEMPLATE")));
  }
  ApplyItemToAttribute(item, *attribute);
  return attribute;
}

void ApplyItemToAttribute(const TKORPackageItem& item, TKORAttribute& attribute) {
  attribute.SetCheckConstraint(item.CheckCon());
  attribute.SetDefaultValue(item.DefVal());
  QString name = item.GetName();
  // The attribute itself is left out of the comparison, otherwise a repeated run would see its own
  // name as taken. As the item's name is tried afresh each time, an attribute that had to take a
  // variant gets the plain name once it is free.
  if (const TKORTable* table = attribute.GetEntity(); table && !table->Attributes().IsNameUnique(name, &attribute))
    name = table->Attributes().MakeUniqueName(name, MaxColumnNameLength(attribute), false, &attribute);
  attribute.SetName(name);
  attribute.SetDescription(item.Description());
  attribute.SetNotNull(item.NotNull());
  attribute.GetDataType().AssignObject(item.DataType(), false);
  attribute.GetDataType().Changed();
  // Has to follow the assignments above, which may have just allowed nulls: an item with NotNull
  // off, applied to a primary key column, first sets false and is put back to true here if the
  // target demands it.
  const TKORDatabaseSettings* settings = attribute.GetDatabaseSettings();
  if (settings && settings->pkalwaysnotnull && attribute.IsPrimaryKey() && !attribute.IsNotNull())
    attribute.SetNotNull(true);
}
