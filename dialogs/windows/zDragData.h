#pragma once

#include <QByteArray>
#include <QList>
#include <QMimeData>
#include <QString>

#include <optional>

// What the object browser drags onto a diagram. The MIME type is private to
// the program, so a drop from any other program is never taken for one of
// ours; the payload names the dragged thing by ID (or by package name and item
// position, as packages have no model-wide ID) and never carries a pointer.
inline constexpr char kQuintorDragMimeType[] = "application/x-quintor-object";

enum class TDragKind {
  ModelObject,  // a model object of the active project, by ID
  Diagram,      // a diagram of the active project, by its diagram ID
  Package,      // an attribute package of the model's target, by name
  PackageItem,  // one item of a package, by package name and 0-based position
};

struct TDragData {
  TDragKind kind = TDragKind::ModelObject;
  // The model object's ID, or the diagram's.
  int objectId = -1;
  QString packageName;
  int itemIndex = -1;
};

// The payload: "object <id>", "diagram <id>", "package <name>" or "item <index> <name>" (the
// name last, so it may hold spaces), UTF-8.
inline QMimeData* EncodeDragData(const TDragData& data) {
  QString text;
  switch (data.kind) {
    case TDragKind::ModelObject: text = QStringLiteral("object ") + QString::number(data.objectId); break;
    case TDragKind::Diagram: text = QStringLiteral("diagram ") + QString::number(data.objectId); break;
    case TDragKind::Package: text = QStringLiteral("package ") + data.packageName; break;
    case TDragKind::PackageItem:
      text = QStringLiteral("item ") + QString::number(data.itemIndex) + QLatin1Char(' ') + data.packageName;
      break;
  }
  auto* mime = new QMimeData;
  mime->setData(QString::fromLatin1(kQuintorDragMimeType), text.toUtf8());
  return mime;
}

// The payload of one of our drags; none when the data is not ours or is malformed.
inline std::optional<TDragData> DecodeDragData(const QMimeData* mime) {
  if (mime == nullptr || !mime->hasFormat(QString::fromLatin1(kQuintorDragMimeType))) return std::nullopt;
  const QString text = QString::fromUtf8(mime->data(QString::fromLatin1(kQuintorDragMimeType)));
  const qsizetype space = text.indexOf(QLatin1Char(' '));
  if (space <= 0) return std::nullopt;
  const QString word = text.left(space);
  const QString rest = text.mid(space + 1);
  TDragData data;
  bool ok = false;
  if (word == QLatin1String("object") || word == QLatin1String("diagram")) {
    data.kind = word == QLatin1String("object") ? TDragKind::ModelObject : TDragKind::Diagram;
    data.objectId = rest.toInt(&ok);
    if (!ok) return std::nullopt;
  } else if (word == QLatin1String("package")) {
    if (rest.isEmpty()) return std::nullopt;
    data.kind = TDragKind::Package;
    data.packageName = rest;
  } else if (word == QLatin1String("item")) {
    const qsizetype second = rest.indexOf(QLatin1Char(' '));
    if (second <= 0) return std::nullopt;
    data.kind = TDragKind::PackageItem;
    data.itemIndex = rest.left(second).toInt(&ok);
    data.packageName = rest.mid(second + 1);
    if (!ok || data.itemIndex < 0 || data.packageName.isEmpty()) return std::nullopt;
  } else {
    return std::nullopt;
  }
  return data;
}
