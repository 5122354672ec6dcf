#pragma once

// A small dictionary for the tests of domains, sequences, views, procedures
// and the diagram-level objects: the fixture target "testsql" loaded from its
// definition and data-type files, real tables and columns, and stand-ins for
// the services the data dictionary gives (template filler, running usage).

#include "fixturetarget.h"
#include "zAttribute.h"
#include "zAttributeUsage.h"
#include "zDataTypesFile.h"
#include "zDatabaseSettings.h"
#include "zDomain.h"
#include "zEntity.h"
#include "zFiles.h"
#include "zModelLinks.h"
#include "zNamedObjectsList.h"
#include "zSchemaObjectServices.h"
#include "zSequence.h"
#include "zSettingsList.h"
#include "zXml.h"

#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <stdexcept>

namespace SchemaFixture {

class TRoot : public TKORModelRoot, public TKORDictionaryServices, public TKORSchemaObjectServices {
public:
  explicit TRoot(const TestSupport::TFixtureTarget& target) {
    settings.ID = QString::fromLatin1(TestSupport::TFixtureTarget::kId);
    settings.LoadFromFile();
    dataTypes.LoadFromFile(target.ProgramFolder() + QStringLiteral("testsql.typ"));
  }

  // What the fixture file leaves off, switched on, so that every sequence
  // property shows.
  void SwitchEverythingOn() {
    settings.EnableSeqCache = true;
    settings.SeqOrderCodeList = QStringList{QString(), QStringLiteral("ORDER"), QStringLiteral("NOORDER")};
    settings.SeqCacheCodeList = QStringList{QString(), QStringLiteral("CACHE"), QStringLiteral("NOCACHE")};
  }
  // A target with none of the features domains and sequences use.
  void SwitchEverythingOff() {
    settings.enabledomains = false;
    settings.enablesequences = false;
    settings.enablecolumncollate = false;
    settings.EnableSeqIncrement = false;
    settings.EnableSeqMin = false;
    settings.EnableSeqMax = false;
    settings.EnableSeqCache = false;
    settings.SeqCycleCodeList.clear();
    settings.SeqOrderCodeList.clear();
    settings.SeqCacheCodeList.clear();
  }

  // Model root.
  TKORDatabaseSettings* GetDatabaseSettings() const override { return withTarget ? &settings : nullptr; }
  TSLDatatypes* GetDataTypes() const override { return withTarget ? &dataTypes : nullptr; }
  TKORSettingsList* GetDictionarySettings() const override { return &ddSettings; }

  // Dictionary services.
  bool OldFileFormat() const override { return oldFileFormat; }
  const TKORNamedObject* FindPackageItem(const QString&, int) const override { return nullptr; }
  QString FillColumn(TKORAttribute& attribute, const QString&) const override { return attribute.GetName(); }
  QString FillConstraint(TKORConstraint&, const QString& statementTemplate) const override { return statementTemplate; }

  // Schema object services: the filler stand-in names the object it filled.
  QString FillDomain(TKORDomain& domain, const QString& statementTemplate) const override;
  QString FillSequence(TKORSequence& sequence, const QString& statementTemplate) const override;
  const TKORAttributeUsage* CurrentAttributeUsage() const override { return usage.get(); }

  // A new object of the class with the next ID, appended.
  template <class T>
  T* New(const QString& name) {
    auto object = std::make_unique<T>(this);
    object->SetID(NextID());
    object->SetName(name);
    return Add(std::move(object));
  }
  TKORAttribute* AddColumn(TKOREntity& entity, const QString& name, const QString& dataType = QString()) {
    TKORAttribute* attribute = entity.AddChild<TKORAttribute>();
    attribute->SetName(name);
    if (!dataType.isEmpty()) attribute->SetPropertyValue(QStringLiteral("DataType"), dataType);
    return attribute;
  }

  bool withTarget = true;
  bool oldFileFormat = false;
  mutable TKORDatabaseSettings settings;
  mutable TSLDatatypes dataTypes;
  mutable TKORSettingsList ddSettings;
  std::unique_ptr<TKORAttributeUsage> usage;
};

inline QString TRoot::FillDomain(TKORDomain& domain, const QString& statementTemplate) const {
  return QString(statementTemplate).replace(QStringLiteral("%domainname%"), domain.GetName());
}

inline QString TRoot::FillSequence(TKORSequence& sequence, const QString& statementTemplate) const {
  return QString(statementTemplate).replace(QStringLiteral("%seqname%"), sequence.GetName());
}

// The fixture target's folders, then the dictionary that loads it.
struct TModel {
  TestSupport::TFixtureTarget target;
  TRoot root{target};
};

// Collects messages as "kind:text" lines.
struct TMessages {
  QStringList lines;
  TKORMessageEvent Event() {
    return [this](TKORNamedObject*, MessageKind kind, TKORNamedObject*, const QString& text) {
      lines.append(MessageKindName(kind) + u':' + text);
    };
  }
};

// The object's element written to a stored file (ISO-8859-1 with character
// references) and read back from it into a new object of the same class,
// owned by the root. `written` receives the element as written.
template <class T>
std::unique_ptr<T> RoundTrip(TRoot& root, const T& object, const QString& tag, QString* written = nullptr) {
  QTemporaryDir dir;
  if (!dir.isValid()) throw std::runtime_error("cannot make a temporary folder");
  const QString element = object.WriteElement(tag);
  if (written) *written = element;
  const QString fileName = dir.filePath(QStringLiteral("object.xml"));
  WriteTextFile(element, fileName);
  const QString text = ReadTextFile(fileName);
  qsizetype position = 0;
  auto copy = std::make_unique<T>(&root);
  copy->ReadContent(XmlReadElement(tag, position, text));
  return copy;
}

// A description and to-do text outside ISO-8859-1, with markup characters.
inline const QString kDescription =
    QStringLiteral("Prix <net> & \"brut\" \u20ac \u0416\u0438\u0437\u043d\u044c\r\nline 2");
inline const QString kToDo = QStringLiteral("\u00c4rger \u03a9 &amp; more");

}  // namespace SchemaFixture
