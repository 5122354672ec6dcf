#pragma once

// The check of the xBase file readers (shared with the test that replays the
// kept corpus): the first byte picks the kind of file the rest is read as. A
// reader may refuse the bytes, but only with its damage error.

#include "zExceptions.h"
#include "zXBaseFiles.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace FuzzChecks {

// Empty when the reader read the file or refused it as damaged; else what went wrong.
inline QString CheckXBaseFile(QByteArrayView input) {
  if (input.isEmpty()) return {};
  const int kind = static_cast<quint8>(input.front()) % 9;
  const QByteArray bytes = input.sliced(1).toByteArray();
  static const char* const names[] = {"T.DBF", "T.DBT", "T.DBT", "T.FPT", "T.NDX", "T.NTX", "T.MDX", "T.CDX", "T.IDX"};
  const QString name = QString::fromLatin1(names[kind]);
  const std::unique_ptr<TXBaseBytes> file = XBaseBytesOf(bytes, name);
  try {
    TXBaseIndexKind indexKind;
    if (kind == 0) {
      // A table of no fields is valid; each field read has a name.
      for (const TXBaseField& field : ReadXBaseTable(*file).fields)
        if (field.name.isEmpty()) return QStringLiteral("a field without a name was read");
    } else if (kind <= 3) {
      const TXBaseMemoKind memoKinds[] = {TXBaseMemoKind::DBT3, TXBaseMemoKind::DBT4, TXBaseMemoKind::FPT};
      if (ReadXBaseMemoBlockSize(*file, memoKinds[kind - 1]) <= 0) return QStringLiteral("a memo block size of 0");
    } else if (XBaseIndexKindOf(name, indexKind)) {
      for (const TXBaseIndexTag& tag : ReadXBaseIndexTags(*file, indexKind, QStringLiteral("T")))
        if (tag.name.isEmpty() || tag.expression.isEmpty()) return QStringLiteral("a tag without name or key");
    }
  } catch (const EKORFormatError& error) {
    if (error.Message() != QStringLiteral("The file \"%1\" is damaged or truncated.").arg(name))
      return QStringLiteral("an unexpected message: ") + error.Message();
  }
  return {};
}

}  // namespace FuzzChecks
