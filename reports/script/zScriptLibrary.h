#pragma once

// The built-in functions of the report script language: printing, strings
// (with the comma lists of the model's include file), mathematics, dates and
// the file functions, which reach only one folder.

#include "zScriptNodes.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <string_view>
#include <vector>

// How a built-in takes an argument: by value of a type (Scalar: any scalar,
// as its text), or by reference to a variable of a type.
enum class TScriptParam : quint8 { Integer, Float, String, Boolean, Scalar, VarInteger, VarString };

struct TScriptBuiltin {
  const char* name;
  std::vector<TScriptParam> params;
  int required;  // the parameters after these may be left out
  TScriptBaseType result;
  void (*run)(TScriptBuiltinCall& call);
};

// The built-ins of a name (folded to lower case), every overload; empty when
// the name is no built-in.
std::vector<const TScriptBuiltin*> FindScriptBuiltins(std::string_view foldedName);

// Where the file functions of a run may go: one folder (the report's output
// folder) and the folders below it. A name with a ".." part, an absolute name
// outside the folder, or one that leads out through a symbolic link is
// refused with a run-time error; so is every file function when there is no
// folder.
//
// It also keeps the run's budget of files: the bytes written, the files and
// folders created and how deep they lie, and which files the run wrote.
class TScriptFiles {
public:
  TScriptFiles(const QString& root, const TScriptLimits& limits);

  // The absolute path of a name the script gives, relative to the current
  // folder; throws TScriptRuntimeError when it is refused.
  QString Resolve(const QString& name) const;
  QString CurrentFolder() const { return m_current; }
  // Throws when the folder is refused or does not exist.
  void SetCurrentFolder(const QString& name);

  // Before `bytes` are written to the resolved path: throws when the bytes
  // or (for a new file) the files created would pass their limit.
  void Writing(const QString& path, qint64 bytes);
  // Before a file or folder is created at the resolved path: throws when it
  // would pass the limit of files created or lie too deep.
  void Creating(const QString& path);
  // The files and folders the run wrote or created, in the order of the
  // first write.
  const QStringList& Written() const { return m_written; }

private:
  bool Inside(const QString& path) const;
  int Depth(const QString& path) const;
  const TScriptLimits& m_limits;
  qint64 m_writtenBytes = 0;
  qint64 m_created = 0;
  QStringList m_written;
  QSet<QString> m_known;
  QString m_root;           // absolute, clean, without a trailing "/"
  QString m_canonicalRoot;  // the same with symbolic links resolved
  QString m_current;
};

// The comma lists of the model's include file: items between commas, not
// trimmed, quotes meaning nothing. The count is the number of commas plus one,
// 0 for an empty text; an index past the last item gives an empty item.
int CommaListCount(const QString& text);
QString CommaListItem(const QString& text, qint64 index);
// The item as a decimal integer, -1 when it is empty; throws
// TScriptRuntimeError "'x' is not a valid integer value" when it is no integer.
qint64 CommaListIntItem(const QString& text, qint64 index);
