#pragma once

#include <QList>
#include <QString>

class TKORDataDictionary;
class TKORDiagrams;
class TKORSettingsList;
class TKORVersionInfo;

// The text of one project version (a VERSION block) and the checks that keep
// a damaged project file from opening as an empty or partial model.

// The VERSION block of the parts given, in this order: the entry's VERSIONINFO,
// the PROJECTSETTINGS block, the DATADICT element, the DIAGRAMS block. No
// password (an element or setting named PASSWORD) is ever part of it.
QString WriteVersionXML(const TKORVersionInfo* entry, const TKORSettingsList* settings,
                        const TKORDataDictionary* dictionary, const TKORDiagrams* diagrams);

// Reads the parts that have a receiver from a version text: the entry its
// VERSIONINFO, the settings the elements of PROJECTSETTINGS (added or
// replaced, others kept), the dictionary the DATADICT element (the whole text
// when there is none), the diagram list the DIAGRAMS block. Everything is read
// and checked before a receiver changes: on an error (EKORFormatError naming
// what is wrong) every receiver is left as it was. A DATADICT without a DBID
// element is refused: the model would silently change its target.
void ReadVersionXML(TKORVersionInfo* entry, TKORSettingsList* settings, TKORDataDictionary* dictionary,
                    const QString& text, TKORDiagrams* diagrams);

// Checks that the element text is whole: every start tag is closed by its own
// end tag in the right nesting and no tag is cut off. Declarations ("<?...?>")
// are skipped. Throws EKORFormatError "<what> is damaged: <reason>." where the
// reason names the element and the line.
void CheckElementText(const QString& text, const QString& what);

// The text without any element named PASSWORD (raw, or escaped inside another
// value), each with the CR LF before it: a password never reaches a file.
QString StripPasswords(const QString& text);

// One direct child element of a block's content.
struct TKORElementSpan {
  QString name;
  qsizetype start = 0;   // 0-based offset of its "<"
  qsizetype length = 0;  // up to and including its end tag
};
// The direct child elements of a block's content, in order; text between them
// is skipped. Expects text that CheckElementText accepts.
QList<TKORElementSpan> DirectChildElements(const QString& content);

// Removes the first direct child element of that name (with the CR LF before
// it) and returns its raw value through `value`; false when there is none.
bool TakeDirectChild(QString& content, const QString& name, QString* value = nullptr);
