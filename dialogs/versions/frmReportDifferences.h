#pragma once

#include "frmSimple.h"

#include <QString>

class QComboBox;
class TKOROldVersions;

// "Compare versions": picks the old (first) and the new (second) version of a
// comparison. Each item keeps its version's number, so a label shared by two
// versions, or an archived version labelled like the current one, still
// names exactly one version.
class TFormReportDifferences : public TFormSimple {
  Q_OBJECT

public:
  explicit TFormReportDifferences(QWidget* parent = nullptr);

  QComboBox* Version1() const { return m_version1; }
  QComboBox* Version2() const { return m_version2; }
  // Both lists become "[  current version  ]" (an empty number) and then the
  // versions given by number and label.
  void FillVersions(const QList<QPair<QString, QString>>& numbersAndLabels);
  // Selects the item of the number in the list; nothing for an unknown one.
  static void SelectNumber(QComboBox* combo, const QString& number);
  // The number of the chosen item; empty for the current version. Valid only
  // when an item is chosen.
  static QString ChosenNumber(const QComboBox* combo);

  void accept() override;

private:
  QComboBox* m_version1 = nullptr;
  QComboBox* m_version2 = nullptr;
};

// The text of the current version's item in the version lists.
QString CurrentVersionCaption();
