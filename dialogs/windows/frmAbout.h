#pragma once

#include <QDialog>
#include <QElapsedTimer>

class QLabel;

// "About": the product's name, version and maker, with the maker's web address.
class TFormAbout : public QDialog {
  Q_OBJECT

public:
  TFormAbout(const QString& productName, const QString& versionText, QWidget* parent = nullptr);

  QString ProductNameText() const;
  QString VersionText() const;

private:
  QLabel* m_productName;
  QLabel* m_version;
};

// The splash window shown while the program starts; its timer closes it after
// three seconds at the latest.
class TFormSplash : public QDialog {
  Q_OBJECT

public:
  // The least time the splash stays, so that it is seen rather than flashed.
  static constexpr int kLeastShown = 1000;

  explicit TFormSplash(QWidget* parent = nullptr);

  QString VersionText() const;

  // The program's window is ready: the splash goes now, or once it has been
  // on screen for kLeastShown, without waiting for its timer.
  void Ready();

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QLabel* m_version;
  QElapsedTimer m_shown;
};
