#pragma once

#include "zNamedObject.h"

#include <QDockWidget>

class QMenu;
class QPrinter;
class TKORMessagesPanel;

// "Messages": the dockable tool window that shows the model's messages (found
// items, hints, warnings, errors, information) in a messages panel. It docks
// only at the bottom of the main window.
class TFormMessageList : public QDockWidget {
  Q_OBJECT

public:
  explicit TFormMessageList(QWidget* parent = nullptr);

  TKORMessagesPanel* Panel() const { return m_panel; }
  // The pop-up menu of the list ("PopupMessagesList").
  QMenu* PopupMenu() const { return m_popup; }

  // Starts a new batch, adds the message and selects it. Messages about an
  // object are linked to it, so they lose the link when it goes.
  void ModelMessage(MessageKind kind, const TKORNamedObject* object, const QString& text);

  // The row texts, one a line (UTF-8, "\n" line ends). The file is replaced
  // only once it is written whole; throws EKORFileError when it cannot be.
  void SaveToFile(const QString& fileName) const;
  // Asks for a text file (starting in the last folder, asking before an
  // overwrite) and saves to it; nothing when the user cancels.
  void AskAndSaveToFile();
  // Prints the row texts, as many rows a page as fit.
  void Print(QPrinter& printer) const;
  // Prints on the default printer without a dialog; without a printer into a
  // PDF file the user names (none named: nothing is printed).
  void PrintRows() const;

Q_SIGNALS:
  // The user closed the window with its close button.
  void Closed();
  // "View object" or a double click on a row: the owner opens the selected
  // message's object.
  void ViewObject();

protected:
  void closeEvent(QCloseEvent* event) override;

private:
  TKORMessagesPanel* m_panel;
  QMenu* m_popup;
};
