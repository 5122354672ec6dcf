#pragma once

#include <QDialog>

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
// three seconds.
class TFormSplash : public QDialog {
  Q_OBJECT

public:
  explicit TFormSplash(QWidget* parent = nullptr);

  QString VersionText() const;

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QLabel* m_version;
};
