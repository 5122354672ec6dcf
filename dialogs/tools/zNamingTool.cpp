/*
 * Renames model objects in bulk and then reports the SQL texts that still use the old names.
 * NamingToolObjects gathers the objects, RenameObjects works out and checks every new name before
 * it sets the first one, and the list of old names it fills is the input of FindStaleNames. That
 * search must run after the renaming, because it reads the new names from the objects themselves.
 * It breaks each SQL text of the model into words once, so that many renames can be looked up
 * against the same index.
 */
#include "zNamingTool.h"

#include "zApplication.h"
#include "zAttribute.h"
#include "zConstraint.h"
#include "zDataDictionary.h"
#include "zDataType.h"
#include "zEntity.h"
#include "zExceptions.h"
#include "zIndex.h"
#include "zProcedure.h"
#include "zStrings.h"
#include "zTrigger.h"
#include "zView.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("TFormNamingTool", text); }

void AppendList(const TKORNamedObjectsList& list, QList<TKORNamedObject*>& objects) {
  for (TKORNamedObject* object : list) objects.append(object);
}

}  // namespace

// Keeps dictionary order, with an entity's attributes, indexes and triggers following the entity.
// They are gathered even when entities themselves are not among the kinds asked for.
QList<TKORNamedObject*> NamingToolObjects(const TKORDataDictionary& dictionary, const QList<TKORObjectType>& kinds) {
  QList<TKORNamedObject*> objects;
  const bool attributes = kinds.contains(KORObjectType::Attribute);
  const bool indexes = kinds.contains(KORObjectType::Index);
  const bool triggers = kinds.contains(KORObjectType::Trigger);
  for (TKORNamedObject* object : dictionary) {
    if (kinds.contains(ObjectKind(object))) objects.append(object);
    auto* entity = ObjectKind(object) == KORObjectType::Entity ? dynamic_cast<TKOREntity*>(object) : nullptr;
    if (!entity) continue;
    if (attributes) AppendList(entity->Attributes(), objects);
    if (indexes) AppendList(entity->Indexes(), objects);
    if (triggers) AppendList(entity->Triggers(), objects);
  }
  return objects;
}

// Works on a copy, as QString::replace changes its own string. Each occurrence is replaced
// whatever its letter case, and the replacement goes in as typed: "CUST_cust" with "cust" to
// "Client" becomes "Client_Client".
QString ReplaceInName(const QString& name, const QString& search, const QString& replace) {
  return QString(name).replace(search, replace, Qt::CaseInsensitive);
}

// Runs in two phases: all new names are computed and checked, and only then are they set. An
// exception from either check, or from newName, therefore leaves every object with its old name
// and `renamed` untouched.
int RenameObjects(const QList<TKORNamedObject*>& objects, const std::function<QString(const QString&)>& newName,
                  QList<TKORRenamedObject>* renamed) {
  struct TRename {
    TKORNamedObject* object;
    QString name;
  };
  QList<TRename> renames;
  for (TKORNamedObject* object : objects) {
    const QString old = object->GetName();
    // The comparison below uses the trimmed name, so an old name with outer blanks counts as a
    // rename even when newName returns it as it was.
    const QString name = newName(old).trimmed();
    if (name == old) continue;
    if (name.isEmpty())
      throw EKORError(Tr("The new name of %1 \"%2\" would be empty.")
                          .arg(ObjectTypeName(ObjectKind(object)).toLower(), object->GetFullName()));
    renames.append({object, name});
  }
  if (renames.isEmpty()) return 0;

  // Names after the change, per list and kind: a changed name must stand alone.
  using TGroup = QPair<const TKORNamedObjectsList*, TKORObjectType>;
  QHash<TGroup, QHash<QString, int>> counts;
  QHash<const TKORNamedObject*, QString> newNames;
  // Filled completely before anything is counted, because the count must see the final name of
  // every member. This lets two objects swap names: A to B and B to A leaves one of each.
  for (const TRename& rename : std::as_const(renames)) newNames.insert(rename.object, rename.name);
  for (const TRename& rename : std::as_const(renames)) {
    const TGroup group(rename.object->OwningList(), ObjectKind(rename.object));
    // Each group is counted once, however many of its members are renamed. Objects without an
    // owning list get no group, so the check below finds a count of 0 for them.
    if (counts.contains(group) || !group.first) continue;
    QHash<QString, int>& names = counts[group];
    // Members that keep their names are counted too, so a new name also collides with an object
    // outside the rename.
    for (const TKORNamedObject* member : *group.first)
      if (ObjectKind(member) == group.second) ++names[FoldName(newNames.value(member, member->GetName()))];
  }
  for (const TRename& rename : std::as_const(renames)) {
    const QString folded = FoldName(rename.name);
    // A change of letter case alone takes no new name in its group, so it passes even where the
    // list already held a duplicate.
    if (folded == FoldName(rename.object->GetName())) continue;
    if (counts.value(TGroup(rename.object->OwningList(), ObjectKind(rename.object))).value(folded) > 1)
      throw EKORError(Tr("The new name \"%1\" of %2 \"%3\" would be used twice.")
                          .arg(rename.name, ObjectTypeName(ObjectKind(rename.object)).toLower(),
                               rename.object->GetFullName()));
  }
  for (const TRename& rename : std::as_const(renames)) {
    // The old name has to be recorded before SetName overwrites it; FindStaleNames has no other
    // source for it.
    if (renamed) renamed->append({rename.object, rename.object->GetName()});
    rename.object->SetName(rename.name);
  }
  return static_cast<int>(renames.size());
}

namespace {

bool IsWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; }

// The SQL text with its literals and comments blanked out: what is left are
// the names and words the server reads as such.
QString BlankLiteralsAndComments(const QString& text) {
  // Characters are overwritten with spaces rather than removed, so the length stays the same and
  // the words on both sides of a comment do not run together. Whichever opener comes first wins: a
  // "--" inside a literal is skipped with the literal.
  QString visible = text;
  const qsizetype size = visible.size();
  const auto blank = [&visible](qsizetype from, qsizetype to) {
    for (qsizetype i = from; i < to; ++i) visible[i] = u' ';
  };
  qsizetype i = 0;
  while (i < size) {
    const QChar c = visible[i];
    const QChar next = i + 1 < size ? visible[i + 1] : QChar();
    if (c == u'\'') {
      qsizetype end = i + 1;
      while (end < size) {
        // A doubled quote is a quote inside the literal, not its end: 'it''s' is blanked as one
        // literal of seven characters. A literal that is never closed is blanked to the end of the
        // text.
        if (visible[end] == u'\'' && end + 1 < size && visible[end + 1] == u'\'') {
          end += 2;
        } else if (visible[end] == u'\'') {
          ++end;
          break;
        } else {
          ++end;
        }
      }
      blank(i, end);
      i = end;
    } else if (c == u'-' && next == u'-') {
      qsizetype end = visible.indexOf(u'\n', i);
      // The line break itself is kept; without one the comment reaches the end of the text.
      if (end < 0) end = size;
      blank(i, end);
      i = end;
    } else if (c == u'/' && next == u'*') {
      qsizetype end = visible.indexOf(QStringLiteral("*/"), i + 2);
      end = end < 0 ? size : end + 2;
      blank(i, end);
      i = end;
    } else {
      ++i;
    }
  }
  return visible;
}

// Whether the name stands in the text as a whole word: the characters next
// to it, if any, are not word characters.
bool HoldsWord(const QString& text, const QString& name, Qt::CaseSensitivity cs) {
  if (name.isEmpty()) return false;
  // Moves on by one character after a hit inside a longer word, so a later or overlapping whole
  // occurrence is still found.
  for (qsizetype at = text.indexOf(name, 0, cs); at >= 0; at = text.indexOf(name, at + 1, cs)) {
    const qsizetype after = at + name.size();
    // The neighbour matters only where the name's own edge is a word character. "ORDER LINE" is
    // not found in "ORDER LINES", but a name ending in ")" may be followed directly by a letter.
    const bool starts = at == 0 || !IsWordChar(text.at(at - 1)) || !IsWordChar(name.front());
    const bool ends = after >= text.size() || !IsWordChar(text.at(after)) || !IsWordChar(name.back());
    if (starts && ends) return true;
  }
  return false;
}

// Decides how a name is looked up: one word can be found in a statement's word sets, while a name
// with a space or other sign is split there and has to be searched in the text.
bool IsOneWord(const QString& name) {
  if (name.isEmpty()) return false;
  for (const QChar c : name)
    if (!IsWordChar(c)) return false;
  return true;
}

// One statement of the model held as SQL text.
struct TSqlStatement {
  TKORNamedObject* object;
  QString label;                 // how the Warning names it
  const TKOREntity* table;       // the table it belongs to; none for views and procedures
  bool code;                     // a trigger, view or procedure
  QString visible;               // the text without literals and comments
  QSet<QString> words;           // its words as written
  QSet<QString> foldedWords;     // and folded
};

QString Quoted(const QString& text) { return u'"' + text + u'"'; }

// A default is labelled by its column even if the constraint has a name. A check goes by its name
// first, then by its column, and by its table when it has neither.
QString ConstraintLabel(TKORConstraint& constraint, const TKOREntity& entity) {
  const auto* column = dynamic_cast<const TKORAttribute*>(constraint.Owner());
  if (constraint.Type() == ConstraintType::Default)
    return Tr("Default value of column %1").arg(Quoted(entity.GetName() + u'.' + (column ? column->GetName() : QString())));
  if (!constraint.GetName().isEmpty())
    return Tr("Check constraint %1").arg(Quoted(entity.GetName() + u'.' + constraint.GetName()));
  if (column) return Tr("Check of column %1").arg(Quoted(entity.GetName() + u'.' + column->GetName()));
  return Tr("Check constraint of table %1").arg(Quoted(entity.GetName()));
}

// Collects the statements table by table, then the views, then the procedures; this order is also
// the order of the warnings for one rename.
QList<TSqlStatement> SqlStatements(TKORDataDictionary& dictionary) {
  QList<TSqlStatement> statements;
  const auto add = [&statements](TKORNamedObject* object, const QString& label, const TKOREntity* table, bool code,
                                 const QString& text) {
    // Empty texts are dropped here, so the calls below can pass every object without checking
    // whether it holds any SQL.
    if (text.trimmed().isEmpty()) return;
    TSqlStatement statement{object, label, table, code, BlankLiteralsAndComments(text), {}};
    const QString& visible = statement.visible;
    for (qsizetype i = 0; i < visible.size();) {
      if (!IsWordChar(visible[i])) {
        ++i;
        continue;
      }
      // "ORDERS.CUST_ID = 5" yields the words ORDERS, CUST_ID and 5: the dot separates words, the
      // underscore does not.
      const qsizetype start = i;
      while (i < visible.size() && IsWordChar(visible[i])) ++i;
      const QString word = visible.mid(start, i - start);
      statement.words.insert(word);
      statement.foldedWords.insert(FoldName(word));
    }
    statements.append(std::move(statement));
  };
  QList<TKOREntity*> entities;
  dictionary.GetEntities(entities);
  for (TKOREntity* entity : std::as_const(entities)) {
    const QString table = Quoted(entity->GetName());
    for (TKORConstraint* constraint : entity->GetConstraints())
      if (constraint->Type() == ConstraintType::Check || constraint->Type() == ConstraintType::Default)
        add(constraint, ConstraintLabel(*constraint, *entity), entity, false, constraint->Value());
    for (TKORNamedObject* object : entity->Attributes()) {
      auto* column = static_cast<TKORAttribute*>(object);
      add(column, Tr("Computed column %1").arg(Quoted(column->GetFullName())), entity, false,
          column->GetDataType().Expression());
    }
    for (TKORNamedObject* object : entity->Indexes())
      add(object, Tr("Index %1").arg(Quoted(object->GetFullName())), entity, false,
          static_cast<TKORIndex*>(object)->IndexOptions());
    // The three texts of a table are separate statements, so that the warning can say which of
    // them holds the old name.
    add(entity, Tr("Table options of %1").arg(table), entity, false, entity->TableOptions());
    add(entity, Tr("Begin script of table %1").arg(table), entity, false, entity->BeginTableScript());
    add(entity, Tr("End script of table %1").arg(table), entity, false, entity->EndTableScript());
    for (TKORNamedObject* object : entity->Triggers())
      add(object, Tr("Trigger %1").arg(Quoted(entity->GetName() + u'.' + object->GetName())), entity, true,
          static_cast<TKORTrigger*>(object)->GetCode());
  }
  QList<TKORView*> views;
  dictionary.GetViews(views);
  for (TKORView* view : std::as_const(views))
    add(view, Tr("View %1").arg(Quoted(view->GetName())), nullptr, true, view->GetCode());
  QList<TKORProcedure*> procedures;
  dictionary.GetProcedures(procedures);
  for (TKORProcedure* procedure : std::as_const(procedures))
    add(procedure, Tr("Procedure %1").arg(Quoted(procedure->GetName())), nullptr, true, procedure->GetCode());
  return statements;
}

}  // namespace

// Gives one entry per rename and statement, so a statement that holds two old names appears twice.
// The objects in `renamed` must still exist, as their kind, name and owner are read here.
QList<TKORStaleName> FindStaleNames(TKORDataDictionary& dictionary, const QList<TKORRenamedObject>& renamed) {
  QList<TKORStaleName> stale;
  if (renamed.isEmpty()) return stale;
  const QList<TSqlStatement> statements = SqlStatements(dictionary);
  // Statements by the words they hold, folded: each rename looks up only the
  // statements that may name it.
  QHash<QString, QList<int>> byWord;
  // The words are a set, so a statement enters the list of a word once, and the indices in each
  // list ascend.
  for (int i = 0; i < statements.size(); ++i)
    for (const QString& word : statements[i].foldedWords) byWord[word].append(i);
  QHash<const TKORNamedObject*, QString> oldNames;
  for (const TKORRenamedObject& rename : renamed) oldNames.insert(rename.object, rename.oldName);

  // Whether the statement holds the name: by its words, or, for a name that
  // is not one word, in its text. A rename that changed the letter case only
  // counts where the old spelling stands as written.
  const auto holds = [](const TSqlStatement& statement, const QString& name, bool caseOnly) {
    // For a rename from Customer to CUSTOMER, only a text that still has "Customer" exactly
    // counts; for a rename to Client, "customer" counts as well.
    if (!IsOneWord(name)) return HoldsWord(statement.visible, name, caseOnly ? Qt::CaseSensitive : Qt::CaseInsensitive);
    return caseOnly ? statement.words.contains(name) : statement.foldedWords.contains(FoldName(name));
  };

  for (const TKORRenamedObject& rename : renamed) {
    const TKORObjectType kind = ObjectKind(rename.object);
    // Renamed relationships and subcategories produce no warnings.
    if (kind == KORObjectType::Relationship || kind == KORObjectType::SubCategory) continue;
    const QString newName = rename.object->GetName();
    const bool caseOnly = FoldName(newName) == FoldName(rename.oldName);
    // Stays null for everything but columns, which switches off the table test further down.
    const TKOREntity* columnTable =
        kind == KORObjectType::Attribute ? dynamic_cast<const TKOREntity*>(rename.object->Owner()) : nullptr;

    QList<int> candidates;
    if (IsOneWord(rename.oldName)) {
      // The index is folded, so for a change of letter case it returns too much; the exact
      // spelling is tested by holds() in the loop.
      candidates = byWord.value(FoldName(rename.oldName));
    } else {
      // Such a name is no key of the index, so every statement has to be searched.
      for (int i = 0; i < statements.size(); ++i) candidates.append(i);
    }
    for (int i : std::as_const(candidates)) {
      const TSqlStatement& statement = statements[i];
      if (!holds(statement, rename.oldName, caseOnly)) continue;
      // A column name alone says nothing outside its table: code elsewhere
      // counts only when it names the table too (by either of its names).
      if (columnTable && statement.table != columnTable) {
        // After CUST_ID of ORDERS is renamed, a check of another table that mentions CUST_ID is
        // passed over, whereas a view or a trigger elsewhere goes on to the test for the table
        // name.
        if (!statement.code) continue;
        // Empty when the table was not renamed in the same run. If it was, code that still has the
        // old table name refers to this column just as well, so either name is enough, in any
        // letter case.
        const QString tableOldName = oldNames.value(columnTable);
        if (!holds(statement, columnTable->GetName(), false) &&
            (tableOldName.isEmpty() || !holds(statement, tableOldName, false)))
          continue;
      }
      stale.append({statement.object, Tr("%1 still names %2, which was renamed to %3.")
                                          .arg(statement.label, Quoted(rename.oldName), Quoted(newName))});
    }
  }
  return stale;
}
