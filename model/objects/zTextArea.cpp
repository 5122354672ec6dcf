/*
 * Stores a note's text and carries it through copying, searching, writing and reading. Each of
 * these runs the base class step first and then handles the text, so the inherited fields keep
 * their own handling.
 */
#include "zTextArea.h"

#include "zXml.h"

#include <QCoreApplication>

namespace {

[[maybe_unused]] const bool registered = RegisterObjectClassOf<TKORTextArea>(KORObjectType::TextArea);

}  // namespace

void RegisterTextAreaClass() { RegisterObjectClassOf<TKORTextArea>(KORObjectType::TextArea); }

TKORTextArea::TKORTextArea(TKOROwner* owner) : TKORDatabaseObject(owner) {
  SetObjectType(KORObjectType::TextArea);
  SetShowOnMainDiagram(false);
}

std::unique_ptr<TKORNamedObject> TKORTextArea::CreateNew(TKOROwner* owner) const {
  return std::make_unique<TKORTextArea>(owner);
}

void TKORTextArea::AssignObject(const TKORNamedObject& source, bool copySymbols) {
  TKORDatabaseObject::AssignObject(source, copySymbols);
  // A source of another class still passes on its base fields, but the note keeps its present
  // text.
  if (const auto* other = dynamic_cast<const TKORTextArea*>(&source); other && other != this) m_text = other->m_text;
}

void TKORTextArea::FindText(const QString& text, bool caseSensitive, bool wholeWords,
                            const TKORMessageEvent& onMessage) {
  TKORDatabaseObject::FindText(text, caseSensitive, wholeWords, onMessage);
  MatchText(m_text, QCoreApplication::translate("TextArea", "Text found in text of text area: "), text, caseSensitive,
            wholeWords, onMessage);
}

void TKORTextArea::WriteContentTo(QString& out) const {
  TKORDatabaseObject::WriteContentTo(out);
  XmlAppendElement(out, u"TEXT", m_text);
}

bool TKORTextArea::ReadContent(const QString& text) {
  const TXmlOwnElementIndex fields(text);
  const bool result = TKORDatabaseObject::ReadContent(text);
  // The text is read whatever the base class returned; the result reports only the base class's
  // outcome.
  m_text = XmlReadOwnValue(QStringLiteral("TEXT"), text);
  return result;
}
