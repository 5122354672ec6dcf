#pragma once

// Helpers of the fuzz checks (shared with the tests that replay their corpora):
// each input becomes a real file, as a user's file would be.

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>

#include <cstdio>
#include <cstdlib>

namespace FuzzChecks {

inline bool WriteFileBytes(const QString& path, QByteArrayView bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
         file.write(bytes.data(), bytes.size()) == bytes.size();
}

inline QByteArray ReadFileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// For a fuzz target: a check that found something wrong stops the run, so that
// libFuzzer keeps the input.
inline void StopOnFailure(const QString& failure) {
  if (failure.isEmpty()) return;
  std::fprintf(stderr, "%s\n", failure.toLocal8Bit().constData());
  std::abort();
}

}  // namespace FuzzChecks
