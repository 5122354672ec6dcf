#pragma once

#include <QString>

#include <functional>

class QPlainTextEdit;

// Memos show model texts, whose line breaks are CR LF as in the project file,
// and give them back so. ShowModelText remembers what it showed; StoreModelText
// hands its text to `store` only when the user changed it since, so a text
// shown and not touched is never written back in another form.
void ShowModelText(QPlainTextEdit* memo, const QString& text);
QString ModelText(const QPlainTextEdit* memo);
bool StoreModelText(QPlainTextEdit* memo, const std::function<void(const QString& text)>& store);
