/*
 * Lets the user pick an ordered pair of versions from two identically filled combo boxes. The
 * caller runs FillVersions() first, may preselect with SelectNumber(), and reads ChosenNumber()
 * once the dialog is accepted. accept() refuses a pair that can't be compared, so an accepted
 * dialog has two different items chosen.
 */
#include "frmReportDifferences.h"

#include "zExceptions.h"
#include "zRegistry.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>

QString CurrentVersionCaption() { return QCoreApplication::translate("Versions", "[  current version  ]"); }

TFormReportDifferences::TFormReportDifferences(QWidget* parent) : TFormSimple(parent) {
  setObjectName(QStringLiteral("FormReportDifferences"));
  setWindowTitle(tr("Compare versions"));
  SetRegistryKey(RegistryRootKey);
  SetSizeable(false);
  HelpButton()->hide();
  PlaceButtons();
  auto* layout = new QFormLayout(ClientPanel());
  layout->addRow(new QLabel(tr("Compare the following versions:"), ClientPanel()));
  m_version1 = new QComboBox(ClientPanel());
  m_version1->setObjectName(QStringLiteral("cbVersion1"));
  m_version2 = new QComboBox(ClientPanel());
  m_version2->setObjectName(QStringLiteral("cbVersion2"));
  layout->addRow(tr("Version1:"), m_version1);
  layout->addRow(new QLabel(tr("And"), ClientPanel()));
  layout->addRow(tr("Version 2:"), m_version2);
}

void TFormReportDifferences::FillVersions(const QList<QPair<QString, QString>>& numbersAndLabels) {
  for (QComboBox* combo : {m_version1, m_version2}) {
    combo->clear();
    combo->addItem(CurrentVersionCaption(), QString());
    for (const auto& [number, label] : numbersAndLabels) combo->addItem(label, number);
  }
  // With versions archived, the rows are 0 for the current one and 1 for the first archived, so
  // the boxes start on 1 and 0, a valid pair. With none, both start on 0, which accept() refuses.
  m_version1->setCurrentIndex(m_version1->count() > 1 ? 1 : 0);
  m_version2->setCurrentIndex(0);
}

void TFormReportDifferences::SelectNumber(QComboBox* combo, const QString& number) {
  for (int i = 0; i < combo->count(); ++i)
    if (combo->itemData(i).toString() == number) {
      combo->setCurrentIndex(i);
      return;
    }
}

QString TFormReportDifferences::ChosenNumber(const QComboBox* combo) { return combo->currentData().toString(); }

void TFormReportDifferences::accept() {
  const int first = m_version1->currentIndex();
  const int second = m_version2->currentIndex();
  // Row indexes can stand for versions because FillVersions() gives both boxes the same items in
  // the same order. Comparing labels would refuse two different versions that share one.
  if (first == second) throw EKORError(tr("Selected versions are identical."));
  if (first < 0) throw EKORError(tr("No version selected in version 1 entry field."));
  if (second < 0) throw EKORError(tr("No version selected in version 2 entry field."));
  TFormSimple::accept();
}
