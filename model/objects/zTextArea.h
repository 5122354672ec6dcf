#pragma once

#include "zNamedObject.h"

#include <QString>

#include <memory>

// A free note on the diagrams. It generates no SQL.
class TKORTextArea : public TKORDatabaseObject {
public:
  explicit TKORTextArea(TKOROwner* owner);
  std::unique_ptr<TKORNamedObject> CreateNew(TKOROwner* owner) const override;

  const QString& Text() const { return m_text; }
  void SetText(const QString& value) { m_text = value; }

  void AssignObject(const TKORNamedObject& source, bool copySymbols) override;
  // The name and to-do text, then the note.
  void FindText(const QString& text, bool caseSensitive, bool wholeWords, const TKORMessageEvent& onMessage) override;
  void WriteContentTo(QString& out) const override;
  bool ReadContent(const QString& text) override;

private:
  QString m_text;
};

void RegisterTextAreaClass();
