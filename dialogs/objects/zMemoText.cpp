#include "zMemoText.h"

#include <QPlainTextEdit>
#include <QVariant>

namespace {
// The memo's text as it was shown, to tell a change from a text left alone.
constexpr const char* kShownText = "quintorShownText";
}  // namespace

void ShowModelText(QPlainTextEdit* memo, const QString& text) {
  memo->setPlainText(text);
  memo->setProperty(kShownText, memo->toPlainText());
}

QString ModelText(const QPlainTextEdit* memo) {
  QString text = memo->toPlainText();
  text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
  return text;
}

bool StoreModelText(QPlainTextEdit* memo, const std::function<void(const QString& text)>& store) {
  const QString shown = memo->toPlainText();
  if (shown == memo->property(kShownText).toString()) return false;
  store(ModelText(memo));
  memo->setProperty(kShownText, shown);
  return true;
}
