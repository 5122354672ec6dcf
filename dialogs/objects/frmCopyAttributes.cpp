/*
 * Copies chosen attributes of one entity into other entities of the same dictionary by way of
 * their XML form. The dialog lists the attributes, picked by selection, and the other entities,
 * picked by check box; both kinds of item carry IDs that are resolved again when the copy runs.
 * The selected attributes are written into one XML block, which each checked entity reads as
 * children of its own. The new attributes are then detached from any package and renamed where
 * their name is taken. Key propagation runs once, after the last entity.
 */
#include "frmCopyAttributes.h"

#include "zAttribute.h"
#include "zDataDictionary.h"
#include "zDatabaseSettings.h"
#include "zEntity.h"
#include "zExceptions.h"
#include "zGuarded.h"
#include "zHelpRouter.h"
#include "zRegistry.h"
#include "zXml.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Item data: the ID of the attribute or entity an item stands for, so that
// the copy finds exactly the object listed whatever its name.
constexpr int kIDRole = Qt::UserRole;

// Names in the order of a sorted list box: ignoring case.
QList<const TKORNamedObject*> SortedByName(QList<const TKORNamedObject*> objects) {
  // The sort is stable, so names that differ only in case keep the order they had in the model.
  std::stable_sort(objects.begin(), objects.end(), [](const TKORNamedObject* a, const TKORNamedObject* b) {
    return a->GetName().compare(b->GetName(), Qt::CaseInsensitive) < 0;
  });
  return objects;
}

// Keys are propagated however the copy ends.
class TPropagateKeysAfter {
public:
  explicit TPropagateKeysAfter(TKORDataDictionary* dictionary) : m_dictionary(dictionary) {}
  ~TPropagateKeysAfter() {
    // The call goes through RunGuarded because this is a destructor: an exception leaving it would
    // end the program. A null dictionary leaves nothing to propagate.
    if (m_dictionary) RunGuarded(nullptr, [this] { m_dictionary->PropagateKeys(); });
  }
  TPropagateKeysAfter(const TPropagateKeysAfter&) = delete;
  TPropagateKeysAfter& operator=(const TPropagateKeysAfter&) = delete;

private:
  TKORDataDictionary* m_dictionary;
};

}  // namespace

TFormCopyAttributes::TFormCopyAttributes(TKOREntity& entity, QWidget* parent) : TFormSimple(parent), m_entity(entity) {
  setObjectName(QStringLiteral("FormCopyAttributes"));
  setWindowTitle(tr("Copy attributes"));
  SetRegistryKey(RegistryRootKey);
  OkButton()->setText(tr("Copy"));
  PlaceButtons();
  connect(HelpButton(), &QPushButton::clicked, this,
          Guarded(this, [] { ShowHelpTopic(QStringLiteral("Copyingattributes")); }));

  QWidget* client = ClientPanel();
  auto* layout = new QGridLayout(client);
  auto* caption = new QLabel(client);
  // As plain text, an entity name that holds markup characters is shown as it is written.
  caption->setTextFormat(Qt::PlainText);
  caption->setText(tr("Copy attributes from entity") + QLatin1String(" \"") + m_entity.GetName() +
                   QLatin1String("\" ") + tr("to another entity"));
  // A long entity name wraps the caption rather than widening the dialog.
  caption->setWordWrap(true);
  layout->addWidget(caption, 0, 0, 1, 2);
  m_attributes = new QListWidget(client);
  m_attributes->setObjectName(QStringLiteral("lbAttributes"));
  m_attributes->setSelectionMode(QAbstractItemView::ExtendedSelection);
  m_entities = new QListWidget(client);
  m_entities->setObjectName(QStringLiteral("lbEntities"));
  auto* attributesLabel = new QLabel(tr("Attributes to copy:"), client);
  attributesLabel->setBuddy(m_attributes);
  auto* entitiesLabel = new QLabel(tr("Copy attributes to:"), client);
  entitiesLabel->setBuddy(m_entities);
  layout->addWidget(attributesLabel, 1, 0);
  layout->addWidget(entitiesLabel, 1, 1);
  layout->addWidget(m_attributes, 2, 0);
  layout->addWidget(m_entities, 2, 1);
  // The list widgets must exist by now, since the items are created straight into them.
  LoadLists();
  resize(394, 280);
  SetSizeable(false);
}

void TFormCopyAttributes::LoadLists() {
  QList<const TKORNamedObject*> attributes;
  for (const TKORNamedObject* attribute : m_entity.Attributes()) attributes.append(attribute);
  for (const TKORNamedObject* attribute : SortedByName(attributes)) {
    auto* item = new QListWidgetItem(attribute->GetName(), m_attributes);
    item->setData(kIDRole, attribute->ID());
  }
  const TKORNamedObjectsList* dictionary = m_entity.OwningList();
  // An entity outside any list has no neighbours to copy to, so the right list stays empty while
  // its attributes are still shown.
  if (!dictionary) return;
  QList<const TKORNamedObject*> entities;
  for (const TKORNamedObject* object : *dictionary)
    if (object != &m_entity && dynamic_cast<const TKOREntity*>(object)) entities.append(object);
  for (const TKORNamedObject* entity : SortedByName(entities)) {
    auto* item = new QListWidgetItem(entity->GetName(), m_entities);
    item->setData(kIDRole, entity->ID());
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    // Setting a state is what makes the check box appear; the flag alone only allows the user to
    // change it.
    item->setCheckState(Qt::Unchecked);
  }
}

void TFormCopyAttributes::showEvent(QShowEvent* event) {
  TFormSimple::showEvent(event);
  m_attributes->setFocus();
}

// Builds the XML once and reads it into every checked entity. With no attribute selected it throws
// before any entity is touched.
void TFormCopyAttributes::CopyAttributes() {
  QString elements;
  for (int i = 0; i < m_attributes->count(); ++i) {
    const QListWidgetItem* item = m_attributes->item(i);
    if (!item->isSelected()) continue;
    // An ID that no longer leads to an attribute is passed over; if none is left, the check below
    // reports it like an empty selection.
    if (const TKORAttribute* attribute = m_entity.FindAttribute(item->data(kIDRole).toInt()))
      elements += attribute->WriteElement(QString());
  }
  if (elements.isEmpty()) throw EKORError(tr("No attributes selected."));
  // The autonumber trigger a column names is one of its own entity's
  // triggers: in another entity the ID would name some other trigger, or none.
  QString block = XmlBlock(QStringLiteral("ATTRIBUTES"), elements);
  block = XmlRemoveElements(QStringLiteral("TRIGID"), std::move(block));
  block = XmlRemoveElements(QStringLiteral("AUTONUMBERTRIGGER"), std::move(block));

  TKORNamedObjectsList* dictionary = m_entity.OwningList();
  // Declared ahead of the loop so that its destructor runs on every way out from here, also when
  // reading the block throws halfway through the entities.
  const TPropagateKeysAfter propagate(GetDataDictionary(&m_entity));
  if (!dictionary) return;
  for (int i = 0; i < m_entities->count(); ++i) {
    const QListWidgetItem* item = m_entities->item(i);
    if (item->checkState() != Qt::Checked) continue;
    // The entity is looked up by ID at the time of copying; an ID that is gone or belongs to
    // another kind of object gives null and is skipped.
    auto* entity = dynamic_cast<TKOREntity*>(dictionary->FindByID(item->data(kIDRole).toInt()));
    if (!entity) continue;
    TKORDatabaseObjectsList& attributes = entity->Attributes();
    // The count before reading marks where the copies begin: an entity with 4 attributes that
    // receives 2 has them at indexes 4 and 5, and only those are adjusted below.
    const int before = attributes.Count();
    entity->ReadChildren(block, true);
    for (int j = before; j < attributes.Count(); ++j) {
      TKORAttribute* copy = entity->GetAttribute(j);
      // The copy carries over what the source attribute wrote about its package, so the package
      // name and item are cleared for the new entity.
      copy->SetPackageName(QString());
      copy->SetPackageItem(-1);
      // Two columns of one name would make a table no database takes.
      const QString name = copy->GetName();
      if (attributes.IsNameUnique(name, copy)) continue;
      const TKORDatabaseSettings* settings = entity->GetDatabaseSettings();
      // Copies are renamed one at a time, so a later one is checked against the names already
      // given to earlier ones. Without database settings, -1 is passed in place of a maximum
      // length.
      copy->SetName(attributes.MakeUniqueName(name, settings ? settings->maxcolumnnamelength : -1, false, copy));
    }
  }
}

void TFormCopyAttributes::accept() {
  // The copy comes first: if it throws, the base accept is not reached and the dialog is not
  // closed as accepted.
  CopyAttributes();
  TFormSimple::accept();
}

void ShowCopyAttributes(TKOREntity& entity, QWidget* owner) {
  TFormCopyAttributes form(entity, owner);
  form.exec();
}
