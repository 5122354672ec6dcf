#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class TKORDataDictionary;
class TKORNamedObject;

// One row of the to-do list: an object whose to-do text is not blank.
struct TKORToDoItem {
  int ID = 0;          // 1 for the first item, then one more than the item before
  QString ObjectText;  // "CUSTOMER.NAME [Attribute]"
  QString ToDo;        // the object's to-do text as stored
  TKORNamedObject* Object = nullptr;  // not owned

  // The row element: TODOITEM holding ID, TODO and OBJECT.
  QString RowXml() const;
};

// Visits, in list order, every top-level object of the dictionary whose to-do
// text is not blank and, for an entity, then its attributes, indexes and
// triggers, each list in its order. `path` is the object's name, preceded by
// its entity's name and "." for a child of an entity.
void ForEachToDoObject(const TKORDataDictionary& dictionary,
                       const std::function<void(TKORNamedObject* object, const QString& path)>& visit);

// The items of every object ForEachToDoObject visits, numbered from 1.
std::vector<TKORToDoItem> CollectToDoItems(const TKORDataDictionary& dictionary);

// One line per object ForEachToDoObject visits: its path, the delimiter, its
// kind name, the delimiter and its to-do text on one line (each line break
// becomes one blank). The delimiter is not escaped inside the texts.
QStringList ToDoExportLines(const TKORDataDictionary& dictionary, const QString& delimiter);

// The text with every line break (CR LF, CR or LF) replaced by `lineBreak`.
QString WithLineBreaks(const QString& text, const QString& lineBreak);

// Writes ToDoExportLines to the file, one per line, replacing it whole.
// Throws EKORFileError when it cannot be written; the old file then stays.
void ExportToDoList(const TKORDataDictionary& dictionary, const QString& delimiter, const QString& fileName);
