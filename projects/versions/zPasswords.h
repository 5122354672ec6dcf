#pragma once

#include <QString>
#include <QStringView>

// A password never reaches a file: what the project file and the version
// store write passes through here.

// The text without any element named PASSWORD (raw, or escaped inside another
// value), each with the CR LF before it, and without the PASSWORD=value entry
// of any parameter text ("HOST=h;PASSWORD=pw;PORT=1" keeps "HOST=h;PORT=1"):
// a password never reaches a file.
QString StripPasswords(const QString& text);
// The same, in place, on the text from the offset on; a text without any
// PASSWORD is left untouched (not even detached).
void StripPasswords(QString& text, qsizetype from);
// Whether the word "password", in any case, stands anywhere in the text: a
// text without it is one StripPasswords leaves as it is.
bool HoldsPasswordWord(QStringView text);
