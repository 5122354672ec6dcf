/*
 * Builds a plain QScintilla editor and an SQL lexer separately, both in the system's fixed font,
 * so that the caller decides whether to join them.
 */
#include "zCodeMemo.h"

#include <QFontDatabase>

QsciScintilla* CreateCodeMemo(QWidget* parent) {
  auto* memo = new QsciScintilla(parent);
  memo->setObjectName(QStringLiteral("Memo"));
  const QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  memo->setFont(font);
  memo->setWrapMode(QsciScintilla::WrapNone);
  memo->setUtf8(true);
  memo->setMarginType(0, QsciScintilla::NumberMargin);
  memo->setMarginLineNumbers(0, true);
  memo->setMarginsFont(font);
  // The width is measured on these five digits in the margin's font, hence after setMarginsFont.
  memo->setMarginWidth(0, QStringLiteral("00000"));
  memo->setMarginWidth(1, 0);
  return memo;
}

QsciLexerSQL* CreateSqlLexer(QObject* owner) {
  auto* lexer = new QsciLexerSQL(owner);
  lexer->setObjectName(QStringLiteral("Highlighter"));
  const QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  lexer->setDefaultFont(font);
  lexer->setFont(font);
  return lexer;
}
