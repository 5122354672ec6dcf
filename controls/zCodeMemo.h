#pragma once

// QScintilla's headers use Qt's signal and slot keywords, which the program
// builds without; they get the macro forms here, for these headers only.
#define signals Q_SIGNALS
#define slots Q_SLOTS
#include <Qsci/qscilexersql.h>
#include <Qsci/qsciscintilla.h>
#undef signals
#undef slots

// A code memo as the editor and the code panels show it: the system's fixed
// font, no word wrap, line numbers in the left margin, no lexer.
QsciScintilla* CreateCodeMemo(QWidget* parent);
// The SQL lexer in the memo's fixed font, owned by `owner`; attach it with
// QsciScintilla::setLexer.
QsciLexerSQL* CreateSqlLexer(QObject* owner);
