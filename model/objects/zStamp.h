#pragma once

#include "zNamedObject.h"

#include <QString>
#include <QStringList>

#include <memory>

// The project stamp on the diagrams: six texts about the project and a list of
// further lines. It generates no SQL.
class TKORStamp : public TKORDatabaseObject {
public:
  explicit TKORStamp(TKOROwner* owner);
  std::unique_ptr<TKORNamedObject> CreateNew(TKOROwner* owner) const override;

  const QString& ProjectName() const { return m_projectName; }
  void SetProjectName(const QString& value) { m_projectName = value; }
  const QString& Created() const { return m_created; }
  void SetCreated(const QString& value) { m_created = value; }
  const QString& Modified() const { return m_modified; }
  void SetModified(const QString& value) { m_modified = value; }
  const QString& Author() const { return m_author; }
  void SetAuthor(const QString& value) { m_author = value; }
  const QString& Copyright() const { return m_copyright; }
  void SetCopyright(const QString& value) { m_copyright = value; }
  const QString& DbmsName() const { return m_dbmsName; }
  void SetDbmsName(const QString& value) { m_dbmsName = value; }
  QStringList& Properties() { return m_properties; }
  const QStringList& Properties() const { return m_properties; }

  // Copies the six texts and the list too: a working copy or a pasted stamp
  // shows what the original shows.
  void AssignObject(const TKORNamedObject& source, bool copySymbols) override;
  void WriteContentTo(QString& out) const override;
  bool ReadContent(const QString& text) override;

private:
  QString m_projectName;
  QString m_created;
  QString m_modified;
  QString m_author;
  QString m_copyright;
  QString m_dbmsName;
  QStringList m_properties;
};

// The stamp's list as the one PROPERTIES text: the items joined by ";", where
// a ";" or "&" inside an item is written as the reference "&#59;" or "&#38;"
// so that the item comes back whole. ReadStampProperties splits it again and
// reads those two references back; a text from a file that has none of them
// reads as before. The empty text is the empty list.
QString WriteStampProperties(const QStringList& items);
QStringList ReadStampProperties(const QString& text);

void RegisterStampClass();
