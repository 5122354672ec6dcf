#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QIODevice;
class TSLDatatypes;

// Reader of the oldest project files (format "20"): plain text, one value per
// line, in sections that start with marker lines such as "***ENTITY***". It
// builds one VERSION element of the format-3 layout, which zConversion.h then
// turns into the current format. The file names no target: the caller chooses
// one, and the file's data types are mapped onto that target's types.
class TKOROldFormat {
public:
  // The lines of the file's text as the file stores it (Windows-1252; "\r\n",
  // "\n" or "\r" end a line): only where each starts is noted, and each is
  // decoded when it is read. The bytes must outlive the reader.
  explicit TKOROldFormat(QByteArrayView storedText);
  ~TKOROldFormat();
  TKOROldFormat(const TKOROldFormat&) = delete;
  TKOROldFormat& operator=(const TKOROldFormat&) = delete;

  // The target whose data types the file's types are mapped onto.
  void SetTargetID(const QString& id) { m_targetID = id; }
  // The percentage of the lines read, whenever it changes.
  void SetOnProgress(std::function<void(int percent)> event) { m_onProgress = std::move(event); }

  // Reads the file into one VERSION element, written to `out` as a file stores
  // it (ISO-8859-1 with character references) a part at a time: each object's
  // text is let go once it is written. False when `out` does not take the
  // bytes (nothing more is written then). Throws EKORFileError "File
  // conversion error. Unable to find data type file ..." when the target has
  // no data-type file, and EKORFormatError for a file that ends too early, a
  // number line that is not a whole number, or an attribute without domain
  // whose data type is blank. A relationship whose parent is not clear (1:1 or
  // 0:1 at both ends) is settled by asking the installed prompt.
  bool ConvertVersion2File(QIODevice& out);

private:
  enum class TKind { Domain, Entity, TextArea, Relationship };
  struct TObjectRecord {
    TKind kind;
    int id = 0;
    QString name;
    // Its text and its symbol's, as the file will store them.
    QByteArray content;
    QByteArray symbol;
    // A domain's check constraint: written last, since allowed values replace it.
    QString check;
    int parentID = -1;
    int childID = -1;
  };
  struct TChildRecord {
    int id = 0;
    int entityID = -1;
    QByteArray element;  // as the file will store it
  };
  struct TKeyPair {
    QString relationship;
    QString parentKey;
    QString foreignKey;
    int parentID = -1;
    int childID = -1;
  };
  struct TMappedType {
    QString listName;
    QString toDo;
  };

  qsizetype LineCount() const { return qsizetype(m_lineStarts.size()); }
  // The line's bytes; throws EKORFormatError when the file has none there.
  QByteArrayView LineBytes(qsizetype index) const;
  // The line decoded.
  QString Line(qsizetype index) const;
  // Whether the line is there and is the marker.
  bool IsLine(qsizetype index, const QString& marker) const;
  // CR LF, "<TAG>", the line's bytes escaped, "</TAG>", as the file will
  // store it, made a piece at a time: a line of many megabytes is never held
  // decoded.
  static QByteArray LineElement(const char* tag, QByteArrayView line);
  int IntegerLine(qsizetype index) const;
  void ReportProgress(qsizetype line);

  qsizetype ReadDomain(qsizetype m);
  qsizetype ReadDomainItem(qsizetype m);
  qsizetype ReadEntity(qsizetype m);
  qsizetype ReadTextArea(qsizetype m);
  qsizetype ReadIndex(qsizetype m);
  qsizetype ReadAttribute(qsizetype m);
  qsizetype ReadRelation(qsizetype m);
  void AddManyToMany(const QString& name, const QString& description, const QString (&cardinality)[2],
                     const QString (&entity)[2]);
  TMappedType MapDataType(const QString& typeName, bool foreignKey) const;
  // "RELATIONSHIP" + the next number whose name no relationship of the file has.
  QString NextRelationshipName();

  int NewID() { return ++m_objectCounter; }
  TObjectRecord& AddObject(TKind kind, const QString& name);
  // A relationship record with its connector symbol, found by its ends.
  TObjectRecord& AddRelationship(const QString& name, int parentID, int childID);
  int EntityID(const QString& name) const;
  int ObjectID(const QString& name) const;
  int AttributeID(int entityID, const QString& name) const;

  bool WriteVersion(QIODevice& out, const QString (&header)[5], const QString& width, const QString& height);

  QByteArrayView m_text;
  std::vector<qsizetype> m_lineStarts;
  QString m_targetID;
  std::unique_ptr<TSLDatatypes> m_dataTypes;
  std::function<void(int)> m_onProgress;
  int m_lastPercent = -1;
  int m_objectCounter = 0;
  int m_relationshipCounter = 0;

  std::vector<TObjectRecord> m_objects;
  std::vector<TChildRecord> m_attributes;
  std::vector<TChildRecord> m_indexes;
  std::vector<TKeyPair> m_keyPairs;
  // Domain name (folded) -> its allowed values, in reading order.
  QHash<QString, QStringList> m_domainItems;
  // Lookups by folded name; the first of a name wins.
  QHash<QString, int> m_entityByName;
  QHash<QString, int> m_objectByName;
  QHash<QPair<int, QString>, int> m_attributeByName;
  // (parent ID, child ID) -> relationship name.
  QHash<QPair<int, int>, QString> m_relationshipByEnds;
  // Folded names of every relationship section of the file.
  QSet<QString> m_relationshipNames;
};
