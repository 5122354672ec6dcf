#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// The program's ordinary exception: it carries the text the user reads, plus
// optional detail for the log. Engineering runs and import guards catch this
// class (and its descendants) and go on; anything else ends the operation.
class EKORError : public std::exception {
public:
  explicit EKORError(QString message, QString detail = {})
      : m_message(std::move(message)), m_detail(std::move(detail)), m_utf8(m_message.toUtf8()) {}

  const QString& Message() const noexcept { return m_message; }
  const QString& Detail() const noexcept { return m_detail; }
  const char* what() const noexcept override { return m_utf8.constData(); }

private:
  QString m_message;
  QString m_detail;
  QByteArray m_utf8;
};

// A file could not be read, written, created or copied.
class EKORFileError : public EKORError {
public:
  using EKORError::EKORError;
};

// Stored text (XML element text, a settings text, a definition file) is malformed.
class EKORFormatError : public EKORError {
public:
  using EKORError::EKORError;
};

// A name is not acceptable where it is used (a tag, a file name, an object name).
class EKORNameError : public EKORError {
public:
  using EKORError::EKORError;
};

// A list index outside the list.
class EKORIndexError : public EKORError {
public:
  using EKORError::EKORError;
};

// Errors raised by a database connection or query.
class EDatabaseError : public EKORError {
public:
  using EKORError::EKORError;
};
