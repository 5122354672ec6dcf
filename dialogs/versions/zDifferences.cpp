/*
 * Turns two data models whose differences are already marked into rows that put old text beside
 * new, and writes those rows as XML or as an HTML report. Control runs from the main list to one
 * row's details: the row's status and ID find the object, its counterpart is looked up in the
 * other model, both are filled into script text, and the lines are paired and given a status.
 * Tables are paired part by part, other objects line by line, and both ways go through one
 * alignment routine. The table path depends on generation marks kept on the constraints
 * themselves, so its sections must be filled in script order.
 */
#include "zDifferences.h"

#include "zAttribute.h"
#include "zConstraint.h"
#include "zDataDictionary.h"
#include "zDatabaseSettings.h"
#include "zDomain.h"
#include "zEntity.h"
#include "zIndex.h"
#include "zObjectTypes.h"
#include "zRelationshipBase.h"
#include "zSequence.h"
#include "zTemplateFiller.h"
#include "zXml.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>

#include <functional>

namespace {

// Where an entry's match stands in the other list, as a position in that
// list before any padding: kAbsent when the other side has no match at all,
// kUnlisted when it has one that its list leaves out.
constexpr qsizetype kAbsent = -2;
// Being negative, this is below every real position, so Align handles it like a match already
// passed: the entry stands alone instead of waiting for a partner that won't come.
constexpr qsizetype kUnlisted = -1;

// The alignment both lists share. Padding only ever goes in at the position
// being looked at, so the lists are built front to back: an entry not yet
// placed stands at its original position plus the padding of its side so
// far, and the distances the rule compares are distances in the original
// lists from the entries next in turn.
template <typename T>
struct TAlignRules {
  std::function<bool(const T&)> isEmpty;
  // Decides whether two entries may share a row. It may be stricter than the position lookups, as
  // it is for lines, where case counts here but not there.
  std::function<bool(qsizetype oldAt, qsizetype newAt)> same;
  std::function<qsizetype(qsizetype oldAt)> positionInNew;
  std::function<qsizetype(qsizetype newAt)> positionInOld;
};

// Each round emits one row and moves at least one index forward, so the loop ends after at most
// oldCount + newCount rows. Example: old A, B, C and new A, C. A faces A; B has no match in the
// new list, so it faces padding; then C faces C.
template <typename T>
void Align(QList<T>& oldList, QList<T>& newList, const TAlignRules<T>& rules) {
  const qsizetype oldCount = oldList.size();
  const qsizetype newCount = newList.size();
  // Results are collected apart from the inputs because the callbacks may refer to the very lists
  // passed in, and they need the original entries and positions until the loop is done.
  QList<T> oldOut;
  QList<T> newOut;
  oldOut.reserve(std::max(oldCount, newCount));
  newOut.reserve(std::max(oldCount, newCount));
  qsizetype oldAt = 0;
  qsizetype newAt = 0;
  while (oldAt < oldCount || newAt < newCount) {
    // A side that has run out supplies an empty entry, which skips the rule below, so the rest of
    // the longer side is copied out against padding.
    const T a = oldAt < oldCount ? oldList[oldAt] : T();
    const T b = newAt < newCount ? newList[newAt] : T();
    bool takeOld = true;
    bool takeNew = true;
    // An empty entry on either side is paired with whatever faces it. Only two different,
    // non-empty entries need a decision, and then exactly one of them is taken. The order of tests
    // matters: a missing match comes first, then one already passed, and only when both matches
    // lie ahead does the nearer one win. With old X, Y and new Y, X both are one step away, and
    // the tie takes the old entry: X alone, Y facing Y, X alone.
    if (!rules.isEmpty(a) && !rules.isEmpty(b) && !rules.same(oldAt, newAt)) {
      const qsizetype inOld = rules.positionInOld(newAt);
      const qsizetype inNew = rules.positionInNew(oldAt);
      if (inOld == kAbsent)
        takeOld = false;
      else if (inNew == kAbsent || inNew < newAt)
        takeNew = false;
      else if (inOld < oldAt)
        takeOld = false;
      else if (inNew - newAt < inOld - oldAt)
        takeOld = false;
      else
        takeNew = false;
    }
    oldOut.append(takeOld ? a : T());
    newOut.append(takeNew ? b : T());
    if (takeOld && oldAt < oldCount) ++oldAt;
    if (takeNew && newAt < newCount) ++newAt;
  }
  // Replaced only now, after the last callback has run. Both lists leave with the same length.
  oldList = std::move(oldOut);
  newList = std::move(newOut);
}

// The first position of every line, found ignoring case.
QHash<QString, qsizetype> FirstPositions(const QStringList& lines) {
  // For a repeated line the first position wins. A later repeat is therefore found at a position
  // that may already be passed, and Align then lets it stand alone unless the line facing it is
  // equal. Lookups must fold the case the same way as the keys.
  QHash<QString, qsizetype> positions;
  positions.reserve(lines.size());
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const QString key = lines[i].toCaseFolded();
    if (!positions.contains(key)) positions.insert(key, i);
  }
  return positions;
}

// A filled statement as lines: CR LF, CR and LF all break a line.
QStringList SplitLines(QString text) {
  // CR LF has to go first; replacing single CRs before it would turn each pair into two breaks.
  // Empty text still gives one empty line, and text ending in a break gives an empty last line.
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  text.replace(u'\r', u'\n');
  return text.split(u'\n');
}

// Both sides' lines for one position; the shorter gets empty lines.
void AppendFacing(QStringList& oldLines, QStringList& newLines, const QStringList& oldPart,
                  const QStringList& newPart) {
  // At most one of the loops below runs. If the two lists were equally long before the call, they
  // are again after it, which keeps later sections facing each other.
  oldLines += oldPart;
  newLines += newPart;
  for (qsizetype i = oldPart.size(); i < newPart.size(); ++i) oldLines.append(QString());
  for (qsizetype i = newPart.size(); i < oldPart.size(); ++i) newLines.append(QString());
}

// Both passes of MainItems filter with this. A type added here also needs a branch in
// OtherDetails, or its rows will open to empty details.
bool IsListed(TKORObjectType type) {
  switch (type) {
    case KORObjectType::Entity:
    case KORObjectType::Domain:
    case KORObjectType::Sequence:
    case KORObjectType::Procedure:
    case KORObjectType::View:
      return true;
    default:
      return false;
  }
}

// Null when the model has no corresponding object, and also when what it finds is not a database
// object. Callers read null as "exists on one side only".
TKORDatabaseObject* Counterpart(const TKORDataDictionary& model, const TKORNamedObject* object) {
  return dynamic_cast<TKORDatabaseObject*>(model.FindCorresponding(object));
}

// A null list, from a side without the table, gives no parts. The static cast relies on the list
// holding nothing but database objects.
QList<TKORDatabaseObject*> Parts(const TKORDatabaseObjectsList* list) {
  QList<TKORDatabaseObject*> parts;
  if (list)
    for (TKORNamedObject* part : *list) parts.append(static_cast<TKORDatabaseObject*>(part));
  return parts;
}

// The constraints in force that no statement took yet.
QList<TKORDatabaseObject*> PendingConstraints(TKOREntity* entity) {
  // The answer depends on when this is called: a constraint drops out once its mark is 2.
  // EntityDetails uses that by asking once before the table statement is closed and again after
  // it.
  QList<TKORDatabaseObject*> constraints;
  if (entity)
    for (TKORConstraint* constraint : entity->GetConstraints())
      if (constraint->GeneratedMark() != 2) constraints.append(constraint);
  return constraints;
}

// Escaping comes first; done the other way round, the ampersand of each &nbsp; would be escaped
// too. Hard spaces keep the script's indentation, which HTML would otherwise collapse.
QString HtmlLine(const QString& line) {
  return XmlEscape(line).replace(u' ', QLatin1String("&nbsp;"));
}

// Leaves the FONT element open; the caller writes the closing tag after the text.
QString FontLine(const char* colour) {
  return QStringLiteral("<FONT FACE=\"courier new\" size=\"2\" COLOR=%1>").arg(QLatin1String(colour));
}

}  // namespace

// Writes into the caller's buffer, so a whole list can be built without a temporary string for
// each item.
static void AppendDiffItem(QString& xml, const TKORDiffItem& item) {
  XmlAppendBlockOpen(xml, u"DIFFITEM");
  XmlAppendElement(xml, u"OLDOBJECT", item.oldObject);
  XmlAppendElement(xml, u"NEWOBJECT", item.newObject);
  XmlAppendElement(xml, u"OBJECTTYPE", item.objectType);
  XmlAppendElement(xml, u"STATUS", item.status);
  XmlAppendElement(xml, u"OBJECTID", item.objectID);
  XmlAppendBlockClose(xml, u"DIFFITEM");
}

QString TKORDiffItem::ToXml() const {
  QString xml;
  AppendDiffItem(xml, *this);
  return xml;
}

QString DiffItemsXml(const TKORDiffItems& items) {
  QString xml;
  // A size estimate to limit reallocations, not a limit: ten items reserve 1600 characters, and
  // longer text still grows the string.
  xml.reserve(static_cast<qsizetype>(items.size()) * 160);
  for (const TKORDiffItem& item : items) AppendDiffItem(xml, item);
  return xml;
}

// The position tables are built before Align changes the lists, so they hold original positions.
// As matching ignores case but equality doesn't, old "Foo" and new "foo" do not share a row: each
// one finds the other at distance 0, the tie takes "Foo" alone, and "foo" follows on its own row.
void AlignLines(QStringList& oldLines, QStringList& newLines) {
  const QHash<QString, qsizetype> oldPositions = FirstPositions(oldLines);
  const QHash<QString, qsizetype> newPositions = FirstPositions(newLines);
  const auto find = [](const QHash<QString, qsizetype>& positions, const QString& line) {
    return positions.value(line.toCaseFolded(), kAbsent);
  };
  TAlignRules<QString> rules;
  rules.isEmpty = [](const QString& line) { return line.isEmpty(); };
  rules.same = [&](qsizetype oldAt, qsizetype newAt) { return oldLines[oldAt] == newLines[newAt]; };
  rules.positionInNew = [&](qsizetype oldAt) { return find(newPositions, oldLines[oldAt]); };
  rules.positionInOld = [&](qsizetype newAt) { return find(oldPositions, newLines[newAt]); };
  Align(oldLines, newLines, rules);
}

void AlignObjects(const TKORDataDictionary& newModel, const TKORDataDictionary& oldModel,
                  QList<TKORDatabaseObject*>& newObjects, QList<TKORDatabaseObject*>& oldObjects) {
  // Each counterpart is looked up once: a constraint's lookup lists the
  // constraints of its table.
  QList<TKORDatabaseObject*> oldCounterparts;
  // Both counterpart lists run parallel to the object lists, so an index into one is valid for the
  // other as long as the originals are unchanged.
  QList<TKORDatabaseObject*> newCounterparts;
  for (TKORDatabaseObject* object : std::as_const(oldObjects)) oldCounterparts.append(Counterpart(newModel, object));
  for (TKORDatabaseObject* object : std::as_const(newObjects)) newCounterparts.append(Counterpart(oldModel, object));
  QHash<const TKORDatabaseObject*, qsizetype> oldPositions;
  QHash<const TKORDatabaseObject*, qsizetype> newPositions;
  // A part is listed once; its position is its only one.
  for (qsizetype i = 0; i < oldObjects.size(); ++i) oldPositions.insert(oldObjects[i], i);
  for (qsizetype i = 0; i < newObjects.size(); ++i) newPositions.insert(newObjects[i], i);
  TAlignRules<TKORDatabaseObject*> rules;
  rules.isEmpty = [](TKORDatabaseObject* const& object) { return object == nullptr; };
  rules.same = [&](qsizetype oldAt, qsizetype newAt) { return oldCounterparts[oldAt] == newObjects[newAt]; };
  rules.positionInNew = [&](qsizetype oldAt) {
    const TKORDatabaseObject* counterpart = oldCounterparts[oldAt];
    // A counterpart can exist and still be missing from the list, for instance a constraint that
    // the other table has already written inside its CREATE TABLE and that is no longer pending
    // there.
    return counterpart ? newPositions.value(counterpart, kUnlisted) : kAbsent;
  };
  rules.positionInOld = [&](qsizetype newAt) {
    const TKORDatabaseObject* counterpart = newCounterparts[newAt];
    return counterpart ? oldPositions.value(counterpart, kUnlisted) : kAbsent;
  };
  Align(oldObjects, newObjects, rules);
}

void MakeLineDiffItems(TKORDiffItems& items, const QStringList& oldLines, const QStringList& newLines) {
  // Driven by the old lines alone: new lines beyond their count would get no row, so callers pass
  // lists of equal length.
  for (qsizetype i = 0; i < oldLines.size(); ++i) {
    TKORDiffItem item;
    item.oldObject = oldLines[i];
    item.newObject = i < newLines.size() ? newLines[i] : QString();
    // An empty line counts as no line, so a pair of empty lines keeps an empty status, and text
    // facing an empty line is new or deleted. "Changed" needs two different non-empty lines in one
    // row. AlignLines doesn't produce such a pair, so it arises for tables, whose parts face each
    // other by object whatever their text.
    if (item.oldObject.isEmpty() && item.newObject.isEmpty())
      ;
    else if (item.oldObject == item.newObject)
      item.status = QLatin1String(KORDiffStatus::Unchanged);
    else if (item.newObject.isEmpty())
      item.status = QLatin1String(KORDiffStatus::Deleted);
    else if (!item.oldObject.isEmpty())
      item.status = QLatin1String(KORDiffStatus::Changed);
    else
      item.status = QLatin1String(KORDiffStatus::New);
    items.push_back(std::move(item));
  }
}

TKORModelDifferences::TKORModelDifferences(TKORDataDictionary& newModel, TKORDataDictionary& oldModel)
    : m_newModel(newModel), m_oldModel(oldModel) {}

TKORDiffItems TKORModelDifferences::MainItems() const {
  // A foreign key is no part of its table's creation script, yet a changed,
  // added or dropped one changes the table: the tables it is the child of.
  QSet<int> keyChanged;
  // Child IDs from both models go into one set, which is later tested against the old table's ID.
  // This relies on a table having the same ID in both models. Dropped keys have to be read from
  // the old model, since the new one no longer holds them.
  for (TKORNamedObject* object : m_newModel)
    if (auto* relationship = dynamic_cast<TKORRelationshipBase*>(object);
        relationship && (relationship->ChangedMark() || relationship->AddedMark()))
      keyChanged.insert(relationship->ChildObjectID());
  for (TKORNamedObject* object : m_oldModel)
    if (auto* relationship = dynamic_cast<TKORRelationshipBase*>(object); relationship && relationship->RemovedMark())
      keyChanged.insert(relationship->ChildObjectID());

  TKORDiffItems items;
  items.reserve(static_cast<size_t>(m_oldModel.Count()));
  for (TKORNamedObject* object : m_oldModel) {
    auto* old = dynamic_cast<TKORDatabaseObject*>(object);
    if (!old || !IsListed(old->ObjectType())) continue;
    TKORDiffItem item;
    // The ID belongs to the model the row was read from: the old one here, the new one for the
    // rows added below. Details picks the model by status to match, so status and ID must stay
    // together.
    item.objectID = QString::number(old->ID());
    item.oldObject = old->GetFullName();
    item.objectType = ObjectTypeName(old->ObjectType());
    if (TKORDatabaseObject* counterpart = Counterpart(m_newModel, old)) {
      item.newObject = counterpart->GetFullName();
      // The comparison marked both counterparts when their creation
      // statements differ.
      const bool changed = counterpart->ChangedMark() ||
                           (old->ObjectType() == KORObjectType::Entity && keyChanged.contains(old->ID()));
      item.status = QLatin1String(changed ? KORDiffStatus::Changed : KORDiffStatus::Unchanged);
    } else {
      item.status = QLatin1String(KORDiffStatus::Deleted);
    }
    items.push_back(std::move(item));
  }
  // Objects with a counterpart already have their row from the first pass, so only those without
  // one are added here.
  for (TKORNamedObject* object : m_newModel) {
    auto* added = dynamic_cast<TKORDatabaseObject*>(object);
    if (!added || !IsListed(added->ObjectType()) || Counterpart(m_oldModel, added)) continue;
    TKORDiffItem item;
    item.objectID = QString::number(added->ID());
    item.newObject = added->GetFullName();
    item.objectType = ObjectTypeName(added->ObjectType());
    item.status = QLatin1String(KORDiffStatus::New);
    items.push_back(std::move(item));
  }
  return items;
}

// The row carries just text, so the object is found again from it. An ID that isn't a number, or
// one that no object of the row's type has, gives an empty result.
TKORDiffItems TKORModelDifferences::Details(const TKORDiffItem& mainRow) {
  const bool fromOld = mainRow.status != QLatin1String(KORDiffStatus::New);
  bool valid = false;
  const int id = mainRow.objectID.toInt(&valid);
  TKORDataDictionary& model = fromOld ? m_oldModel : m_newModel;
  // IDs are unique among the top-level objects of a model; the type makes
  // sure of the kind.
  auto* object = valid ? dynamic_cast<TKORDatabaseObject*>(model.FindByID(id)) : nullptr;
  // The lookup by ID may return nothing or an object of another type with the same number. The
  // scan then goes through the model for one that fits both ID and type.
  if (!object || ObjectTypeName(object->ObjectType()) != mainRow.objectType) {
    object = nullptr;
    for (TKORNamedObject* candidate : model)
      if (auto* found = dynamic_cast<TKORDatabaseObject*>(candidate);
          found && valid && found->ID() == id && ObjectTypeName(found->ObjectType()) == mainRow.objectType) {
        object = found;
        break;
      }
  }
  return object ? Details(*object, fromOld) : TKORDiffItems();
}

TKORDiffItems TKORModelDifferences::Details(TKORDatabaseObject& object, bool fromOld) {
  // One of the two may be null, when the object exists in one model only. Both detail methods
  // accept that and leave the missing side's lines empty.
  TKORDatabaseObject* oldObject = fromOld ? &object : Counterpart(m_oldModel, &object);
  TKORDatabaseObject* newObject = fromOld ? Counterpart(m_newModel, &object) : &object;
  // The fills mark the descriptions they take; listing them is no run.
  const TKORDescriptionMarksKeeper descriptionMarks;
  QStringList oldLines;
  QStringList newLines;
  if (object.ObjectType() == KORObjectType::Entity)
    EntityDetails(oldObject, newObject, oldLines, newLines);
  else
    OtherDetails(oldObject, newObject, oldLines, newLines);
  TKORDiffItems items;
  MakeLineDiffItems(items, oldLines, newLines);
  return items;
}

void TKORModelDifferences::OtherDetails(TKORDatabaseObject* oldObject, TKORDatabaseObject* newObject,
                                        QStringList& oldLines, QStringList& newLines) {
  // Both sides are filled with the new model's templates, so a difference in the database settings
  // of the two models doesn't show up as a change in every script. Without settings there is
  // nothing to fill and both lists stay empty.
  const TKORDatabaseSettings* settings = m_newModel.GetDatabaseSettings();
  if (!settings) return;
  const TKORTemplateFiller filler(settings);
  // A missing object gives no lines at all, and the alignment then pads that side to the length of
  // the other. The casts rest on the object type tested in the switch.
  const auto fill = [&](TKORDatabaseObject* object) -> QStringList {
    if (!object) return {};
    switch (object->ObjectType()) {
      case KORObjectType::Domain:
        return SplitLines(filler.FillDomain(static_cast<TKORDomain&>(*object), settings->SQLCreateDomain));
      case KORObjectType::Sequence:
        return SplitLines(filler.FillSequence(static_cast<TKORSequence&>(*object), settings->SQLCreateSequence));
      case KORObjectType::Procedure:
        return SplitLines(
            filler.FillProcedure(static_cast<TKORCodeObject&>(*object), settings->SQLCreateProcedure));
      case KORObjectType::View:
        return SplitLines(filler.FillView(static_cast<TKORCodeObject&>(*object), settings->SQLCreateView));
      default:
        return {};
    }
  };
  oldLines = fill(oldObject);
  newLines = fill(newObject);
  AlignLines(oldLines, newLines);
}

// Builds both scripts section by section: opening line, columns, inline constraints, closing line,
// added constraints, indexes. Each section is padded to equal length before the next begins, so a
// longer column list on one side doesn't push the rest out of step.
void TKORModelDifferences::EntityDetails(TKORDatabaseObject* oldObject, TKORDatabaseObject* newObject,
                                         QStringList& oldLines, QStringList& newLines) {
  const TKORDatabaseSettings* settings = m_newModel.GetDatabaseSettings();
  if (!settings) return;
  const TKORTemplateFiller filler(settings);
  auto* oldEntity = dynamic_cast<TKOREntity*>(oldObject);
  auto* newEntity = dynamic_cast<TKOREntity*>(newObject);
  // The marks of the two tables' parts decide which constraints stand inside
  // the table statement; those of other tables do not matter here.
  for (TKOREntity* entity : {oldEntity, newEntity}) {
    if (!entity) continue;
    // Marks left by an earlier call would make PendingConstraints skip those constraints, and they
    // would vanish from the script.
    for (TKORConstraint* constraint : entity->GetConstraints()) constraint->SetGeneratedMark(0);
    for (TKORNamedObject* index : entity->Indexes()) static_cast<TKORDatabaseObject*>(index)->SetGeneratedMark(0);
  }

  enum class TPart { Column, InlineConstraint, AddedConstraint, Index };
  const auto fill = [&](TKORDatabaseObject* object, TPart part) -> QStringList {
    if (!object) return {};
    QString text;
    switch (part) {
      case TPart::Column:
        text = filler.FillColumn(static_cast<TKORAttribute&>(*object), settings->SQLCreateColumn);
        break;
      case TPart::Index:
        text = filler.FillIndex(static_cast<TKORIndex&>(*object), settings->SQLCreateIndex);
        break;
      case TPart::InlineConstraint:
      case TPart::AddedConstraint: {
        auto& constraint = static_cast<TKORConstraint&>(*object);
        const QString statement =
            part == TPart::InlineConstraint ? constraint.GetCreateTemplate() : constraint.GetAddTemplate();
        // Returns before the fill, so the constraint isn't marked. One without a template for use
        // inside CREATE TABLE thus stays pending and gets its turn among the added constraints.
        if (statement.isEmpty()) return {};
        text = filler.FillConstraintAndMark(constraint, statement);
        break;
      }
    }
    // Each part starts on a row of its own anyway; a leading break kept from the template would
    // put an empty row in front of it.
    if (text.startsWith(QLatin1String("\r\n"))) text.remove(0, 2);
    return SplitLines(text);
  };
  // Takes the lists by value because the alignment pads them with nulls, which fill turns into no
  // lines. After it both have the same length, so testing the old list is enough even when only
  // the new table has parts. The two blank separator rows appear whenever there are parts, even if
  // none of them yields text.
  const auto render = [&](QList<TKORDatabaseObject*> oldParts, QList<TKORDatabaseObject*> newParts, TPart part,
                          bool separated) {
    AlignObjects(m_newModel, m_oldModel, newParts, oldParts);
    if (separated && !oldParts.isEmpty()) AppendFacing(oldLines, newLines, {QString(), QString()}, {QString(), QString()});
    for (qsizetype i = 0; i < oldParts.size(); ++i) {
      const QStringList oldPart = fill(oldParts[i], part);
      AppendFacing(oldLines, newLines, oldPart, fill(newParts[i], part));
    }
  };
  // A side without the table gets empty lines where the other has its own.
  const auto line = [](TKOREntity* entity, const QString& text) { return QStringList{entity ? text : QString()}; };
  AppendFacing(oldLines, newLines, line(oldEntity, oldEntity ? u"CREATE TABLE " + oldEntity->GetName() + u" (" : QString()),
               line(newEntity, newEntity ? u"CREATE TABLE " + newEntity->GetName() + u" (" : QString()));
  render(Parts(oldEntity ? &oldEntity->Attributes() : nullptr), Parts(newEntity ? &newEntity->Attributes() : nullptr),
         TPart::Column, false);
  render(PendingConstraints(oldEntity), PendingConstraints(newEntity), TPart::InlineConstraint, true);
  // The setting spells line breaks as the text #13#10. A terminator of ";#13#10" becomes ");"
  // followed by an empty line. The replacement works on a copy, as the settings are const.
  const QStringList closing = SplitLines(u')' + QString(settings->TERMINATOR).replace(QLatin1String("#13#10"),
                                                                                      QLatin1String("\r\n")));
  AppendFacing(oldLines, newLines, oldEntity ? closing : QStringList(), newEntity ? closing : QStringList());
  // The pending constraints must be collected again here, after the inline section was filled;
  // lists taken earlier would repeat constraints already inside the table statement.
  render(PendingConstraints(oldEntity), PendingConstraints(newEntity), TPart::AddedConstraint, true);
  render(Parts(oldEntity ? &oldEntity->Indexes() : nullptr), Parts(newEntity ? &newEntity->Indexes() : nullptr),
         TPart::Index, true);
}

QString TKORModelDifferences::HtmlReport(const QString& caption, bool includeUnchanged) {
  QString html = QStringLiteral(
      "<html><head><title>Quintor for Databases - Differences report</title>\n<body bgcolor=\"#ffffff\">\n<B>\n"
      "<FONT FACE=\"courier\" size=\"2\" COLOR=black>\n");
  html += XmlEscape(caption) + QStringLiteral("\n</FONT>\n</B>\n<BR>\n<BR>\n<BR>\n<BR>\n<TABLE border=0>\n");
  // Every reported row has its scripts filled anew through Details, so the cost grows with the
  // number of objects included. A rule closes each object's block, even one without lines.
  for (const TKORDiffItem& row : MainItems()) {
    if (!includeUnchanged && row.status == QLatin1String(KORDiffStatus::Unchanged)) continue;
    for (const TKORDiffItem& line : Details(row)) {
      // Black remains for unchanged and blank lines. A deleted line colours only the old cell and
      // a new line only the new one, as the facing cell is empty.
      const char* oldColour = "black";
      const char* newColour = "black";
      if (line.status == QLatin1String(KORDiffStatus::Changed))
        oldColour = newColour = "blue";
      else if (line.status == QLatin1String(KORDiffStatus::Deleted))
        oldColour = "red";
      else if (line.status == QLatin1String(KORDiffStatus::New))
        newColour = "green";
      html += QStringLiteral("<TR>\n<TD>\n") + FontLine(oldColour) + u'\n' + HtmlLine(line.oldObject) +
              QStringLiteral("\n</FONT>\n</TD>\n<TD>\n") + FontLine(newColour) + u'\n' + HtmlLine(line.newObject) +
              QStringLiteral("\n</FONT>\n</TD>\n</TR>\n");
    }
    html += QStringLiteral("<TR><TD colspan=2><BR><HR><BR></TD></TR>\n");
  }
  html += QStringLiteral("</TABLE>\n</BODY>\n</HTML>\n");
  return html;
}

QString DiffVersionLabel(const QString& label, const QString& number) {
  // The number alone decides; a label passed along with an empty number is ignored.
  return number.isEmpty() ? QCoreApplication::translate("Differences", "current version") : label;
}
