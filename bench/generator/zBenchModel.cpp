#include "zBenchModel.h"

#include "zAttribute.h"
#include "zConstraint.h"
#include "zDataDictionary.h"
#include "zDataType.h"
#include "zEntity.h"
#include "zIndex.h"
#include "zRelationship.h"
#include "zView.h"

#include <QList>
#include <QStringList>

#include <array>

namespace {

// SplitMix64: small, fast, and the same on every compiler, unlike the
// distributions of <random>.
class TRandom {
public:
  explicit TRandom(quint64 seed) : m_state(seed) {}
  quint64 Next() {
    quint64 z = (m_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // 0 <= result < bound.
  int Below(int bound) { return static_cast<int>(Next() % static_cast<quint64>(bound)); }
  int Between(int low, int high) { return low + Below(high - low + 1); }
  // True with the chance percent / 100.
  bool Chance(int percent) { return Below(100) < percent; }

private:
  quint64 m_state;
};

constexpr std::array kNouns = {"CUSTOMER", "ORDER",    "INVOICE",  "PRODUCT", "SUPPLIER", "ACCOUNT", "PAYMENT",
                               "SHIPMENT", "EMPLOYEE", "CONTRACT", "ADDRESS", "PROJECT",  "TASK",    "STOCK",
                               "PRICE",    "CAMPAIGN", "TICKET",   "ASSET",   "BRANCH",   "LEDGER"};

// A column kind: the name stem and the type it takes.
struct TColumnKind {
  const char* stem;
  const char* typeName;
  const char* length;  // empty for no length
  int precision;
  enum class Rule { None, NonNegative, Flag, Date } rule;
};

using Rule = TColumnKind::Rule;
constexpr std::array<TColumnKind, 16> kColumnKinds = {{
    {"NAME", "VARCHAR", "80", 0, Rule::None},
    {"CODE", "CHAR", "10", 0, Rule::None},
    {"DESCRIPTION", "VARCHAR", "400", 0, Rule::None},
    {"STATUS", "CHAR", "1", 0, Rule::None},
    {"AMOUNT", "DECIMAL", "12", 2, Rule::NonNegative},
    {"QUANTITY", "INTEGER", "", 0, Rule::NonNegative},
    {"PRICE", "DECIMAL", "10", 2, Rule::NonNegative},
    {"RATE", "DOUBLE PRECISION", "", 0, Rule::None},
    {"CREATED_AT", "TIMESTAMP", "", 0, Rule::Date},
    {"VALID_FROM", "DATE", "", 0, Rule::Date},
    {"IS_ACTIVE", "SMALLINT", "", 0, Rule::Flag},
    {"NOTE", "VARCHAR", "2000", 0, Rule::None},
    {"EMAIL", "VARCHAR", "120", 0, Rule::None},
    {"COUNTER", "BIGINT", "", 0, Rule::NonNegative},
    {"PHOTO", "BLOB", "", 0, Rule::None},
    {"REFERENCE_NO", "VARCHAR", "30", 0, Rule::None},
}};

struct TTable {
  TKOREntity* entity = nullptr;
  QList<TKORAttribute*> own;  // own columns outside the key
  bool identifyingChild = false;
};

TKORAttribute* AddColumn(TKOREntity& entity, const QString& name, const char* typeName, const char* length,
                         int precision) {
  TKORAttribute* attribute = entity.AddChild<TKORAttribute>();
  attribute->SetName(name);
  TKORDataType& type = attribute->GetDataType();
  type.SetTypeName(QLatin1String(typeName));
  if (*length) type.SetLength(QLatin1String(length));
  if (precision) type.SetPrecision(precision);
  return attribute;
}

void AddOwnColumns(TTable& table, TRandom& random, TBenchModelCounts& counts) {
  TKOREntity& entity = *table.entity;
  const QString& tableName = entity.GetName();
  // The key: named after the table, so that a foreign key column never meets a
  // column of the same name in the child by chance.
  TKORAttribute* id = AddColumn(entity, tableName + QStringLiteral("_ID"), "INTEGER", "", 0);
  id->SetPrimaryKey(true);
  if (random.Chance(20)) AddColumn(entity, tableName + QStringLiteral("_NO"), "SMALLINT", "", 0)->SetPrimaryKey(true);
  // Mostly small tables, now and then a wide one: 3 to 25 columns, about 10.
  const int columnCount = random.Chance(15) ? random.Between(14, 25) : random.Between(3, 12);
  std::array<int, kColumnKinds.size()> used{};
  for (int c = static_cast<int>(entity.Attributes().Count()); c < columnCount; ++c) {
    const int kind = random.Below(static_cast<int>(kColumnKinds.size()));
    const TColumnKind& column = kColumnKinds[kind];
    const QString name = used[kind]++ ? QLatin1String(column.stem) + QLatin1Char('_') + QString::number(used[kind])
                                      : QString(QLatin1String(column.stem));
    TKORAttribute* attribute = AddColumn(entity, name, column.typeName, column.length, column.precision);
    if (random.Chance(40)) attribute->SetNotNull(true);
    switch (column.rule) {
      case Rule::NonNegative:
        if (random.Chance(50)) {
          attribute->SetCheckConstraint(QStringLiteral("VALUE >= 0"));
          ++counts.checkConstraints;
        }
        if (random.Chance(30)) attribute->SetDefaultValue(QStringLiteral("0"));
        break;
      case Rule::Flag:
        attribute->SetDefaultValue(QStringLiteral("1"));
        attribute->SetCheckConstraint(QStringLiteral("VALUE IN (0, 1)"));
        ++counts.checkConstraints;
        break;
      case Rule::Date:
      case Rule::None:
        break;
    }
    if (random.Chance(10)) attribute->SetDescription(QStringLiteral("The ") + name.toLower() + QStringLiteral(" of the ") + tableName.toLower() + QLatin1Char('.'));
    table.own.append(attribute);
  }
  if (random.Chance(60)) entity.SetDescription(QStringLiteral("What the business keeps of each ") + tableName.toLower() + QStringLiteral(" <as agreed> & checked."));
}

void AddTableRules(TTable& table, TRandom& random, TBenchModelCounts& counts) {
  TKOREntity& entity = *table.entity;
  const QList<TKORAttribute*>& own = table.own;
  if (own.size() >= 2 && random.Chance(30)) {
    TKORConstraint* unique = entity.AddTableConstraint(ConstraintType::Unique, ConstraintLevel::TableConstraint);
    unique->GetAttributeIDs().AddAttribute(*own[0]);
    if (random.Chance(40)) unique->GetAttributeIDs().AddAttribute(*own[1]);
    ++counts.uniqueConstraints;
  }
  if (own.size() >= 2 && random.Chance(15)) {
    TKORConstraint* check = entity.AddTableConstraint(ConstraintType::Check, ConstraintLevel::TableConstraint);
    check->SetValue(own[0]->GetName() + QStringLiteral(" IS NOT NULL OR ") + own[1]->GetName() +
                    QStringLiteral(" IS NOT NULL"));
    ++counts.checkConstraints;
  }
  const int indexCount = random.Chance(50) ? random.Between(1, 3) : 0;
  for (int i = 0; i < indexCount && i < own.size(); ++i) {
    TKORIndex* index = entity.AddChild<TKORIndex>();
    index->AttributeIDs().AddAttribute(*own[own.size() - 1 - i]);
    if (i == 0 && own.size() > 2 && random.Chance(30)) index->AttributeIDs().AddAttribute(*own[0]);
    ++counts.indexes;
  }
}

// A foreign key column takes the name of its parent key column, and an
// existing child column of that name is taken as it is: a parent whose key the
// child holds already (through another parent) would share that column, and a
// shared key column makes a relationship read back as identifying.
bool SharesKeyNames(const TTable& parent, const TTable& child) {
  QList<TKORAttribute*> key;
  parent.entity->GetPrimaryKeyAttributes(key);
  for (const TKORAttribute* attribute : std::as_const(key))
    if (child.entity->Attributes().FindByName(attribute->GetName())) return true;
  return false;
}

int KeySize(const TTable& table) {
  QList<TKORAttribute*> key;
  table.entity->GetPrimaryKeyAttributes(key);
  return static_cast<int>(key.size());
}

void Relate(TKORDataDictionary& dictionary, TTable& parent, TTable& child, TKORRelationshipKind kind,
            TRandom& random, TBenchModelCounts& counts) {
  auto* relationship = dictionary.AddNewObject<TKORRelationship>(KORObjectType::Relationship);
  relationship->SetParentObjectID(parent.entity->ID());
  relationship->SetChildObjectID(child.entity->ID());
  relationship->SetRelationshipType(kind);
  relationship->SetMandatoryParent(kind == TKORRelationshipKind::Identifying || random.Chance(50));
  if (random.Chance(20)) relationship->SetDeleteRule(TKORReferentialAction::Cascade);
  relationship->CreateForeignKeys();
  ++counts.relationships;
  if (kind == TKORRelationshipKind::Identifying) ++counts.identifying;
  if (parent.entity == child.entity) ++counts.selfReferences;
  if (relationship->Pairs().Count() > 1) ++counts.compositeForeignKeys;
}

}  // namespace

QString BenchTableName(int index) {
  return QLatin1String(kNouns[static_cast<size_t>(index) % kNouns.size()]) + QLatin1Char('_') +
         QStringLiteral("%1").arg(index, 5, 10, QLatin1Char('0'));
}

TBenchModelCounts GenerateBenchModel(TKORDataDictionary& dictionary, int tables, quint32 seed) {
  TRandom random(seed);
  TBenchModelCounts counts;
  QList<TTable> model(tables);
  for (int i = 0; i < tables; ++i) {
    TTable& table = model[i];
    table.entity = dictionary.AddNewObject<TKOREntity>(KORObjectType::Entity);
    table.entity->SetName(BenchTableName(i));
    AddOwnColumns(table, random, counts);
    AddTableRules(table, random, counts);
    ++counts.tables;
  }
  // 0, 1, 1, 2, 2 or 3 parents a table: 1.5 on average. A parent lies mostly
  // near the child (the modules of a real schema), seldom anywhere before it.
  constexpr std::array kParentCounts = {0, 1, 1, 2, 2, 3};
  for (int i = 1; i < tables; ++i) {
    TTable& child = model[i];
    const int parents = kParentCounts[random.Below(static_cast<int>(kParentCounts.size()))];
    QList<int> taken;
    for (int p = 0; p < parents; ++p) {
      const int parentIndex = random.Chance(80) ? std::max(0, i - random.Between(1, 200)) : random.Below(i);
      if (taken.contains(parentIndex)) continue;
      taken.append(parentIndex);
      TTable& parent = model[parentIndex];
      if (SharesKeyNames(parent, child)) continue;
      // Keys of at most two columns pass on: no key grows beyond four.
      const bool identifying = !child.identifyingChild && KeySize(parent) <= 2 && random.Chance(20);
      child.identifyingChild = child.identifyingChild || identifying;
      Relate(dictionary, parent, child,
             identifying ? TKORRelationshipKind::Identifying : TKORRelationshipKind::NonIdentifying, random, counts);
    }
  }
  // A few references backwards in the order (a later table as parent) and to
  // the table itself: cycles a real model has. Non-identifying, so keys stay put.
  for (int i = 0; i + 1 < tables; i += 97) {
    const int later = i + 1 + random.Below(tables - i - 1);
    if (!SharesKeyNames(model[later], model[i]))
      Relate(dictionary, model[later], model[i], TKORRelationshipKind::NonIdentifying, random, counts);
  }
  for (int i = 3; i < tables; i += 151)
    Relate(dictionary, model[i], model[i], TKORRelationshipKind::NonIdentifying, random, counts);
  dictionary.PropagateKeys();
  for (const TTable& table : std::as_const(model)) {
    counts.columns += static_cast<int>(table.entity->Attributes().Count());
    // Listing the table's constraints binds each to its columns (foreign
    // keys included), as writing the table's statements does: the shared
    // model of a benchmark run stays the same whichever benchmarks have run
    // on it before.
    (void)table.entity->GetConstraints();
  }

  // One view per hundred tables, over a few columns of one table.
  for (int v = 0; v < std::max(1, tables / 100); ++v) {
    const TTable& table = model[random.Below(tables)];
    auto* view = dictionary.AddNewObject<TKORView>(KORObjectType::View);
    view->SetName(QStringLiteral("V%1_").arg(v) + table.entity->GetName());
    QStringList columns;
    for (const TKORAttribute* attribute : table.own.mid(0, 4)) columns.append(QStringLiteral("T.") + attribute->GetName());
    if (columns.isEmpty()) columns.append(QStringLiteral("T.*"));
    view->SetCode(QStringLiteral("CREATE VIEW %viewname% AS\r\nSELECT ") + columns.join(QStringLiteral(", ")) +
                  QStringLiteral("\r\nFROM ") + table.entity->GetName() + QStringLiteral(" T"));
    ++counts.views;
  }
  return counts;
}
