/*
 * Gathers the to-do texts of a dictionary's objects for display and for export. One walk decides
 * which objects count, in which order and under which path, and both the item list and the export
 * lines are built from it, so the two agree. The items keep the text as stored, while the export
 * flattens it to one line per object.
 */
#include "zToDoList.h"

#include "zApplication.h"
#include "zDataDictionary.h"
#include "zEntity.h"
#include "zFiles.h"
#include "zObjectTypes.h"
#include "zXml.h"

namespace {

// Trimming is only for the test: a text of blanks and line breaks counts as none, but a text that
// passes is handed on untrimmed.
bool HasToDo(const TKORNamedObject* object) { return object && !object->ToDo().trimmed().isEmpty(); }

QString KindName(const TKORNamedObject* object) { return ObjectTypeName(ObjectKind(object)); }

}  // namespace

QString WithLineBreaks(const QString& text, const QString& lineBreak) {
  QString result = text;
  // CR LF must go first. Replacing CR alone before it would turn "a\r\nb" into two breaks; in this
  // order "a\r\nb\rc" becomes "a\nb\nc", and with a blank as the break "a b c".
  result.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  result.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  result.replace(QLatin1Char('\n'), lineBreak);
  return result;
}

QString TKORToDoItem::RowXml() const {
  return XmlBlock(QStringLiteral("TODOITEM"), XmlElement(QStringLiteral("ID"), QString::number(ID)) +
                                                  XmlElement(QStringLiteral("TODO"), ToDo) +
                                                  XmlElement(QStringLiteral("OBJECT"), ObjectText));
}

void ForEachToDoObject(const TKORDataDictionary& dictionary,
                       const std::function<void(TKORNamedObject* object, const QString& path)>& visit) {
  for (int i = 0; i < dictionary.Count(); ++i) {
    TKORNamedObject* object = dictionary[i];
    if (HasToDo(object)) visit(object, object->GetName());
    // This comes after the object's own visit and does not depend on it: an entity with a blank
    // to-do text still has its children looked at.
    const auto* entity = dynamic_cast<const TKOREntity*>(object);
    if (!entity) continue;
    // Constraints have no place in the list.
    for (const TKORDatabaseObjectsList* children : {&entity->Attributes(), &entity->Indexes(), &entity->Triggers()})
      for (int j = 0; j < children->Count(); ++j) {
        TKORNamedObject* child = (*children)[j];
        if (HasToDo(child)) visit(child, entity->GetName() + u'.' + child->GetName());
      }
  }
}

std::vector<TKORToDoItem> CollectToDoItems(const TKORDataDictionary& dictionary) {
  std::vector<TKORToDoItem> items;
  ForEachToDoObject(dictionary, [&items](TKORNamedObject* object, const QString& path) {
    TKORToDoItem item;
    // The size is read before the item is added, so the first item gets 0 + 1 = 1.
    item.ID = static_cast<int>(items.size()) + 1;
    item.ObjectText = path + QLatin1String(" [") + KindName(object) + u']';
    item.ToDo = object->ToDo();
    item.Object = object;
    items.push_back(std::move(item));
  });
  return items;
}

QStringList ToDoExportLines(const TKORDataDictionary& dictionary, const QString& delimiter) {
  QStringList lines;
  ForEachToDoObject(dictionary, [&lines, &delimiter](TKORNamedObject* object, const QString& path) {
    // With ";" as delimiter, an attribute NAME of CUSTOMER whose text is "check", line break,
    // "length" gives "CUSTOMER.NAME;Attribute;check length".
    lines.append(path + delimiter + KindName(object) + delimiter + WithLineBreaks(object->ToDo(), QStringLiteral(" ")));
  });
  return lines;
}

void ExportToDoList(const TKORDataDictionary& dictionary, const QString& delimiter, const QString& fileName) {
  const QStringList lines = ToDoExportLines(dictionary, delimiter);
  // WriteTextFile ends the text with a line break of its own.
  if (lines.isEmpty())
    CreateEmptyFile(fileName);
  else
    WriteTextFile(lines.join(QLatin1Char('\n')), fileName, TKORTextFileKind::Generated);
}
