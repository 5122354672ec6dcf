#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Passwords that hold what could end them early where they are kept: a
// separator of a parameter list, an end tag, line breaks of every kind, NUL,
// a second PASSWORD key. Each begins with "PwQ", a number and "x", and ends
// with "Tail" and the same number: none of those marks may reach a file.
namespace TestSupport {

inline QStringList HostilePasswords() {
  const QStringList middles = {
      QStringLiteral(";HOST=Ev1lHost;"),
      QStringLiteral("</PASSWORD>"),
      QStringLiteral("</DBPARAMS></DDSETTINGS>"),
      QStringLiteral("&lt;/PASSWORD&gt;"),
      QStringLiteral("\r"),
      QStringLiteral("\n"),
      QStringLiteral("\r\nUSERNAME=Ev1lHost"),
      QString(QChar(u'\0')) + QStringLiteral("nul"),
      QStringLiteral(";PASSWORD=Sec0ndKey"),
      QStringLiteral("]]>&#8364;\u20AC\""),
  };
  QStringList passwords;
  for (int i = 0; i < middles.size(); ++i)
    passwords.append(QStringLiteral("PwQ%1x").arg(i) + middles[i] + QStringLiteral("Tail%1").arg(i));
  return passwords;
}

// The marks of a password of HostilePasswords that are found in the bytes.
inline QStringList PasswordMarksIn(const QByteArray& bytes, const QString& password) {
  QStringList found;
  const qsizetype x = password.indexOf(u'x');
  const QString first = password.left(x + 1);
  const QString last = password.mid(password.lastIndexOf(QStringLiteral("Tail")));
  for (const QString& mark : {first, last, QStringLiteral("Ev1lHost"), QStringLiteral("Sec0ndKey")})
    if (bytes.contains(mark.toLatin1())) found.append(mark);
  return found;
}

}  // namespace TestSupport
