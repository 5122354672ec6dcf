/*
 * Keeps passwords in one hash for the whole process. Remembering and looking up build the key with
 * the same function, so a password is found only under the same target, server name, host, port
 * and user.
 */
#include "zSessionPasswords.h"

#include "zDBConnection.h"
#include "zSettingsList.h"
#include "zStrings.h"

#include <QHash>

namespace {

QHash<QString, QString>& Passwords() {
  static QHash<QString, QString> passwords;
  return passwords;
}

QString Key(const QString& targetID, const TKORSettingsList& parameters) {
  using namespace KORConnectionParam;
  // The line breaks keep the parts apart and hold the place of empty ones: an empty server name,
  // host db, port 1521 and user joe add "\n\ndb\n1521\njoe" to the folded target.
  QString key = FoldName(targetID);
  for (const char* name : {ServerName, Host, Port, UserName})
    key += u'\n' + parameters.GetValue(QLatin1StringView(name)).trimmed();
  return key;
}

}  // namespace

QString SessionPassword(const QString& targetID, const TKORSettingsList& parameters) {
  return Passwords().value(Key(targetID, parameters));
}

void RememberSessionPassword(const QString& targetID, const TKORSettingsList& parameters) {
  const QLatin1StringView password(KORConnectionParam::Password);
  if (parameters.IndexOf(password) < 0) return;
  const QString value = parameters.GetValue(password);
  if (value.isEmpty())
    Passwords().remove(Key(targetID, parameters));
  else
    Passwords().insert(Key(targetID, parameters), value);
}

void ForgetSessionPasswords() { Passwords().clear(); }
