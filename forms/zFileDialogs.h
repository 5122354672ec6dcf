#pragma once

class QFileDialog;

// The program's file dialogs name a file's type, and choose its icon, by the
// file's name alone. Qt's own provider reads the start of every file of the
// folder shown to find its type: on the window's thread, where a file whose
// read blocks (as some of /proc do) would stop the window for good, and a
// slow share would stall it. The provider goes with the dialog.
void TypeFilesByName(QFileDialog& dialog);
