#pragma once

#include <QDialog>
#include <QString>

class QHBoxLayout;
class QPushButton;
class QVBoxLayout;
class QWidget;

// The base of the program's dialogs: a client panel for the dialog's own
// controls above a button panel with OK, Cancel and Help, right-aligned in that
// order on every desktop. A dialog with a registry key keeps its position (and
// its size, when it can be resized) under key + "\Forms\" + its object name.
//
// OK calls accept(), which derived dialogs override to validate (staying open
// on error); Cancel and Escape call reject(). Help does nothing here: derived
// dialogs connect it to their help page.
class TFormSimple : public QDialog {
  Q_OBJECT

public:
  explicit TFormSimple(QWidget* parent = nullptr);
  ~TFormSimple() override;

  // Empty keeps no placement. Derived dialogs set RegistryRootKey.
  const QString& RegistryKey() const { return m_registryKey; }
  void SetRegistryKey(const QString& key) { m_registryKey = key; }

  // A sizeable dialog can be resized and keeps its size; a fixed one keeps only
  // its position. Dialogs are sizeable unless they say otherwise.
  bool IsSizeable() const { return m_sizeable; }
  void SetSizeable(bool sizeable);
  // The size the design gives the dialog: it opens at least that large, and a
  // sizeable one is never made smaller. The layouts may need more for their
  // texts in the font in use; they have it.
  void SetDesignSize(QSize size);

  QWidget* ClientPanel() const { return m_clientPanel; }  // "Panel1"
  QWidget* ButtonPanel() const { return m_buttonPanel; }  // "pButtons"
  QPushButton* OkButton() const { return m_okButton; }
  QPushButton* CancelButton() const { return m_cancelButton; }
  QPushButton* HelpButton() const { return m_helpButton; }

  // Puts OK, Cancel and Help at the right end of the button panel, 5 pixels
  // apart; a hidden one leaves no gap. Other controls a dialog adds to the
  // button panel (AddButtonPanelWidget) stay at the left.
  void PlaceButtons();
  void AddButtonPanelWidget(QWidget* widget);

  // Both act only on a dialog in its normal state with a registry key. A dialog
  // with nothing stored, or stored off every screen, opens centred on the main
  // form. Settings errors are ignored: placement is a convenience.
  void RestorePlacement();
  void SavePlacement();

  void done(int result) override;

protected:
  void showEvent(QShowEvent* event) override;

private:
  QString PlacementKey() const;

  QString m_registryKey;
  bool m_sizeable = true;
  QSize m_designSize;
  QWidget* m_clientPanel = nullptr;
  QWidget* m_buttonPanel = nullptr;
  QHBoxLayout* m_buttonLayout = nullptr;
  int m_leftWidgets = 0;  // controls of derived dialogs at the left of the button panel
  QPushButton* m_okButton = nullptr;
  QPushButton* m_cancelButton = nullptr;
  QPushButton* m_helpButton = nullptr;
};
