#pragma once

#include <QByteArrayView>
#include <QString>

#include <functional>

// A password never reaches a file. This program leaves it out where it is
// kept, in the connection parameters among the settings, whenever it writes
// them (TKORSettingsList::SaveStoredToXML); what the user wrote anywhere else
// is written as it stands, however much it looks like a connection string. A
// file that another program wrote may hold a password in its settings: it is
// taken out of the settings blocks of the stored text, and every other byte
// stays as it was.

// The content of a settings block as a file stores it (the text between the
// tags of PROJECTSETTINGS, DDSETTINGS or an older file's PROJECTPROPERTIES)
// without a password: every PASSWORD element in it goes whole, with the line
// break before it, and each list of connection parameters
// (IsParameterListSetting) loses its password entry (WithoutPasswordEntry).
// The rest of the block is given back as it stands.
QString SettingsBlockWithoutPasswords(const QString& content);

// Hands a version as a file stores it (the content of its VERSION element, as
// Windows-1252 bytes) to `write` in parts, in order: its settings blocks (its
// PROJECTSETTINGS, and the DDSETTINGS of its model) without a password
// (SettingsBlockWithoutPasswords), every other byte as it stands. False once
// `write` returns false.
bool WriteVersionWithoutPasswords(QByteArrayView content, const std::function<bool(QByteArrayView)>& write);
