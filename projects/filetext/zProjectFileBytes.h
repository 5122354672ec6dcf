#pragma once

#include "zFileStamp.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>

// A whole project file's bytes as stored (Windows-1252), for readers that
// decode only the parts they read: mapped where the system allows, so that
// they are the system's cached copy of the file and take no memory of their
// own; read otherwise. Our saves replace a project file whole (QSaveFile),
// never rewrite it in place. Throws EKORFileError for a missing or unreadable
// file.
class TKORProjectFileBytes {
public:
  explicit TKORProjectFileBytes(const QString& fileName);
  ~TKORProjectFileBytes();
  TKORProjectFileBytes(const TKORProjectFileBytes&) = delete;
  TKORProjectFileBytes& operator=(const TKORProjectFileBytes&) = delete;
  QByteArrayView Bytes() const { return m_bytes; }
  // Whether another program cut the file short while it was mapped. The
  // bytes it no longer has read as zeros from then on, instead of stopping
  // the program: a reader checks this before it trusts what it read.
  bool CutShort() const;
  // The file as it was read: the one the bytes are of, and their hash.
  TKORFileStamp Stamp() const;

private:
  QFile m_file;
  QByteArray m_read;
  QByteArrayView m_bytes;
  int m_guardSlot = -1;
};
