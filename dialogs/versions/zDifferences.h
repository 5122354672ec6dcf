#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

class TKORDataDictionary;
class TKORDatabaseObject;

// The words of a row's status, as the grids and the HTML report carry them.
namespace KORDiffStatus {
inline constexpr char Unchanged[] = "Unchanged";
inline constexpr char Changed[] = "Changed";
inline constexpr char New[] = "New";
inline constexpr char Deleted[] = "Deleted";
}  // namespace KORDiffStatus

// One row of the differences view: in the main list an object of either model
// (its full names in both, type, status and ID), in the details one line of
// the old script facing one line of the new.
struct TKORDiffItem {
  QString oldObject;
  QString newObject;
  QString objectType;
  QString status;
  QString objectID;

  // The DIFFITEM element the grids list.
  QString ToXml() const;
  friend bool operator==(const TKORDiffItem&, const TKORDiffItem&) = default;
};
using TKORDiffItems = std::vector<TKORDiffItem>;

// The XML text of the items, one DIFFITEM each, in one buffer.
QString DiffItemsXml(const TKORDiffItems& items);

// Pads the two lists with empty lines so that equal lines face each other.
// Lines are equal when they match exactly; a line is found in the other list
// ignoring case. Both lists come out the same length. Linear in the lines.
void AlignLines(QStringList& oldLines, QStringList& newLines);
// The same alignment for the parts of two tables (columns, constraints or
// indexes): an old object faces its counterpart in the new model; null
// entries pad.
void AlignObjects(const TKORDataDictionary& newModel, const TKORDataDictionary& oldModel,
                  QList<TKORDatabaseObject*>& newObjects, QList<TKORDatabaseObject*>& oldObjects);
// One details row per line of the aligned lists, with the status the pair
// of lines shows.
void MakeLineDiffItems(TKORDiffItems& items, const QStringList& oldLines, const QStringList& newLines);

// What changed between two models whose differences are marked
// (MarkDifferences of the new model against the old one). Neither model is
// owned; both must outlive this object. Building the details fills statements
// of the new model's target and leaves generation marks on the two models'
// parts, which is why CompareVersions works on copies.
class TKORModelDifferences {
public:
  TKORModelDifferences(TKORDataDictionary& newModel, TKORDataDictionary& oldModel);

  TKORDataDictionary& NewModel() const { return m_newModel; }
  TKORDataDictionary& OldModel() const { return m_oldModel; }

  // The tables, domains, sequences, procedures and views: those of the old
  // model in its order, each with its counterpart, then the new ones. A
  // table is "Changed" when its creation script or a foreign key whose child
  // it is changed.
  TKORDiffItems MainItems() const;
  // The aligned creation scripts of a main row's object and its counterpart;
  // none for an object neither model holds.
  TKORDiffItems Details(const TKORDiffItem& mainRow);
  // The same for an object of one of the two models.
  TKORDiffItems Details(TKORDatabaseObject& object, bool fromOld);

  // The report of the HTML export: the details of every object whose status
  // is not "Unchanged" (of every object with `includeUnchanged`), every text
  // HTML-escaped.
  QString HtmlReport(const QString& caption, bool includeUnchanged);

private:
  void EntityDetails(TKORDatabaseObject* oldObject, TKORDatabaseObject* newObject, QStringList& oldLines,
                     QStringList& newLines);
  void OtherDetails(TKORDatabaseObject* oldObject, TKORDatabaseObject* newObject, QStringList& oldLines,
                    QStringList& newLines);

  TKORDataDictionary& m_newModel;
  TKORDataDictionary& m_oldModel;
};

// "current version" for the current model (an empty number), else the
// archived version's label.
QString DiffVersionLabel(const QString& label, const QString& number);
