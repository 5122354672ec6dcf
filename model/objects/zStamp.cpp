/*
 * Keeps the descriptive texts of a stamp and a list of property strings, and moves them to and
 * from XML. The list travels as one element: its items are joined by semicolons, and the
 * semicolons and ampersands inside an item are replaced by references. Writer and reader have to
 * agree on those references, or items would be split in the wrong places.
 */
#include "zStamp.h"

#include "zXml.h"

namespace {

const QString kSeparator = QStringLiteral(";");
const QString kSeparatorRef = QStringLiteral("&#59;");
const QString kAmpersandRef = QStringLiteral("&#38;");

[[maybe_unused]] const bool registered = RegisterObjectClassOf<TKORStamp>(KORObjectType::Stamp);

}  // namespace

void RegisterStampClass() { RegisterObjectClassOf<TKORStamp>(KORObjectType::Stamp); }

QString WriteStampProperties(const QStringList& items) {
  // The items "a;b" and "c&d" become "a&#59;b;c&#38;d". An empty list and a list of one empty item
  // both give an empty text, which reads back as no items.
  QStringList encoded;
  encoded.reserve(items.size());
  for (const QString& item : items) {
    QString text;
    text.reserve(item.size());
    // One pass: the references hold a ";" and a "&" themselves.
    for (QChar c : item) {
      if (c == u'&')
        text += kAmpersandRef;
      else if (c == u';')
        text += kSeparatorRef;
      else
        text += c;
    }
    encoded.append(text);
  }
  return encoded.join(kSeparator);
}

QStringList ReadStampProperties(const QString& text) {
  // The references hold a ";" themselves: they are recognised while the text
  // is cut, in one pass, so neither ends an item nor is read twice.
  if (text.isEmpty()) return {};
  QStringList items;
  QString item;
  const QStringView view(text);
  // The step depends on what was found: a whole reference or one character. An item that was
  // literally "&#59;" is stored as "&#38;#59;"; the reader takes the ampersand reference,
  // continues behind it and so returns "&#59;" and no semicolon.
  for (qsizetype i = 0; i < view.size();) {
    if (view.sliced(i).startsWith(kSeparatorRef)) {
      item += u';';
      i += kSeparatorRef.size();
    } else if (view.sliced(i).startsWith(kAmpersandRef)) {
      item += u'&';
      i += kAmpersandRef.size();
    } else if (view.at(i) == u';') {
      items.append(item);
      item.clear();
      ++i;
    } else {
      // An ampersand that starts neither reference is kept as it stands.
      item += view.at(i++);
    }
  }
  // The last item has no separator behind it, so it is added here. The text "a;" gives "a" and an
  // empty item.
  items.append(item);
  return items;
}

TKORStamp::TKORStamp(TKOROwner* owner) : TKORDatabaseObject(owner) {
  SetObjectType(KORObjectType::Stamp);
  SetShowOnMainDiagram(false);
}

std::unique_ptr<TKORNamedObject> TKORStamp::CreateNew(TKOROwner* owner) const {
  return std::make_unique<TKORStamp>(owner);
}

void TKORStamp::AssignObject(const TKORNamedObject& source, bool copySymbols) {
  TKORDatabaseObject::AssignObject(source, copySymbols);
  const auto* other = dynamic_cast<const TKORStamp*>(&source);
  // The base part is copied for a source of another class too; the stamp's own fields need another
  // stamp.
  if (!other || other == this) return;
  m_projectName = other->m_projectName;
  m_created = other->m_created;
  m_modified = other->m_modified;
  m_author = other->m_author;
  m_copyright = other->m_copyright;
  m_dbmsName = other->m_dbmsName;
  m_properties = other->m_properties;
}

void TKORStamp::WriteContentTo(QString& out) const {
  TKORDatabaseObject::WriteContentTo(out);
  XmlAppendElement(out, u"PROPERTIES", WriteStampProperties(m_properties));
  XmlAppendElement(out, u"PROJECTNAME", m_projectName);
  XmlAppendElement(out, u"CREATED", m_created);
  XmlAppendElement(out, u"MODIFIED", m_modified);
  XmlAppendElement(out, u"AUTHOR", m_author);
  XmlAppendElement(out, u"COPYRIGHT", m_copyright);
  XmlAppendElement(out, u"DBMSNAME", m_dbmsName);
}

bool TKORStamp::ReadContent(const QString& text) {
  const TXmlOwnElementIndex fields(text);
  const bool result = TKORDatabaseObject::ReadContent(text);
  // The list is decoded only after its element has been taken out of the XML. The dates that
  // follow stay plain text and are not parsed.
  m_properties = ReadStampProperties(XmlReadOwnValue(QStringLiteral("PROPERTIES"), text));
  m_projectName = XmlReadOwnValue(QStringLiteral("PROJECTNAME"), text);
  m_created = XmlReadOwnValue(QStringLiteral("CREATED"), text);
  m_modified = XmlReadOwnValue(QStringLiteral("MODIFIED"), text);
  m_author = XmlReadOwnValue(QStringLiteral("AUTHOR"), text);
  m_copyright = XmlReadOwnValue(QStringLiteral("COPYRIGHT"), text);
  m_dbmsName = XmlReadOwnValue(QStringLiteral("DBMSNAME"), text);
  return result;
}
