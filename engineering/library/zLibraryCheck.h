#pragma once

// Loading a shared library runs its code in the program's process: a file cut
// short by an interrupted copy or update, or with damaged bytes, ends the
// program there (a bus error for the pages beyond the end of the file, a
// loader assertion, a jump into garbage). A library is therefore checked
// before it is loaded: its structure here, then a load and a call of its
// exports in a helper process of its own, whose end decides.

#include <QHash>
#include <QMutex>
#include <QString>

// Whether a library file may be loaded into the program.
class TLibraryCheck {
public:
  virtual ~TLibraryCheck() = default;
  // The empty text when the file at `path` may be loaded, else why not (for
  // the log; the user reads that the file could not be opened). Never throws.
  virtual QString Problem(const QString& path) = 0;
};

// Why the file at `path` cannot be a shared library of this machine whose
// every header and segment lies inside the file, or the empty text. Reads
// only the headers.
QString ElfStructureProblem(const QString& path);

// The check of the structure, then the helper program `helperPath` run on the
// file (it loads the library and calls its exports with inputs that touch no
// database) within `timeoutMs`: a helper that crashes, fails or does not end
// in time refuses the file. Where the helper cannot be started, the check of
// the structure decides alone. Answers are kept per file (path, device,
// inode, size and modification time), so a library is run once until it
// changes; a helper that could not start or did not end in time is asked
// again next time. Safe to call from several threads.
class TChildLibraryCheck : public TLibraryCheck {
public:
  explicit TChildLibraryCheck(QString helperPath, int timeoutMs = 20000);
  QString Problem(const QString& path) override;

private:
  struct TAnswer {
    QString stamp;
    QString problem;
  };
  enum class THelperEnd { Passed, Refused, NotStarted, TimedOut };
  THelperEnd RunHelper(const QString& path, QString& detail) const;

  QString m_helperPath;
  int m_timeoutMs;
  QMutex m_mutex;
  QHash<QString, TAnswer> m_answers;
};

// The check TTargetLibrary applies: the helper beside the program unless a
// test installed another. SetTargetLibraryCheck(nullptr) restores it; the
// caller keeps ownership of what it installs.
inline constexpr char kLibraryCheckProgram[] = "quintor-libcheck";
TLibraryCheck& TargetLibraryCheck();
void SetTargetLibraryCheck(TLibraryCheck* check);
