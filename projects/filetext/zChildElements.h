#pragma once

#include <QList>
#include <QString>
#include <QStringView>

// The direct children of a block's content: how the diagram list, the display
// preferences and a pasted or inserted text take a block apart.

// One direct child element of a block's content.
struct TKORElementSpan {
  QString name;
  qsizetype start = 0;   // 0-based offset of its "<"
  qsizetype length = 0;  // up to and including its end tag
};
// The direct child elements of a block's content, in order; text between them
// is skipped. Expects text that CheckElementText accepts.
QList<TKORElementSpan> DirectChildElements(QStringView content);

// Removes the first direct child element of that name (with the CR LF before
// it) and returns its raw value through `value`; false when there is none.
bool TakeDirectChild(QString& content, const QString& name, QString* value = nullptr);
