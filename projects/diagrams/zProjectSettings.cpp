/*
 * Supplies the names, order and defaults of the display preferences and decides which values they
 * accept. Construction fills the inherited entry list from one shared table through SetDefaults;
 * after that the base class calls CheckValue whenever SetValue or ReadXML brings in a value, so a
 * bad number surfaces there as an exception.
 */
#include "zProjectSettings.h"

#include "zExceptions.h"
#include "zStrings.h"

#include <QCoreApplication>
#include <QSet>

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("ProjectSettings", text); }

const QString kDefaultFont = QStringLiteral("Arial,8,,0,clWindowText,0");

// Built once, on the first call, with names folded so that CheckValue finds them in whatever case
// the caller uses. A new entry that must be a whole number has to be listed here as well as in
// Defaults; a name left out, such as UseIndicatorLine or a font, takes any text.
const QSet<QString>& NumericEntries() {
  static const QSet<QString> names = [] {
    QSet<QString> folded;
    for (const char* name :
         {"IndicatorBitmaps", "IndicatorPosition", "DefTextAreaColor", "DefEntColor", "DefStampColor",
          "DefGroupBoxColor", "DefTextAreaLineColor", "DefEntLineColor", "DefStampLineColor", "DefSubCatLineColor",
          "DefConLineColor", "DefGroupBoxLineColor", "DefTextAreaLineWidth", "DefStampLineWidth",
          "DefGroupBoxLineWidth", "DefTextAreaLineStyle", "DefStampLineStyle", "DefGroupBoxLineStyle"})
      folded.insert(FoldName(QString::fromLatin1(name)));
    return folded;
  }();
  return names;
}

}  // namespace

TKORDisplayPreferences::TKORDisplayPreferences() : TKORSettings(QStringLiteral("DisplayPreferences")) {
  // The base constructor cannot reach this override, so the entries are filled in here.
  SetDefaults();
}

const QList<QPair<QString, QString>>& TKORDisplayPreferences::Defaults() {
  // Row order becomes the numbering of GetName and the element order of WriteXML.
  static const QList<QPair<QString, QString>> defaults = {
      {QStringLiteral("UseIndicatorLine"), QStringLiteral("0")},
      {QStringLiteral("IndicatorBitmaps"), QStringLiteral("0")},
      {QStringLiteral("PKIndicator"), QStringLiteral("PK")},
      {QStringLiteral("FKIndicator"), QStringLiteral("FK")},
      {QStringLiteral("PFIndicator"), QStringLiteral("PF")},
      {QStringLiteral("NotNullIndicator"), QStringLiteral("*")},
      {QStringLiteral("IndicatorPosition"), QStringLiteral("0")},
      {QStringLiteral("DefTextAreaColor"), QStringLiteral("16777215")},
      {QStringLiteral("DefEntColor"), QStringLiteral("16777215")},
      {QStringLiteral("DefStampColor"), QStringLiteral("16777215")},
      {QStringLiteral("DefGroupBoxColor"), QString::number(8421504)},
      {QStringLiteral("DefTextAreaLineColor"), QStringLiteral("0")},
      {QStringLiteral("DefEntLineColor"), QStringLiteral("0")},
      {QStringLiteral("DefStampLineColor"), QStringLiteral("0")},
      {QStringLiteral("DefSubCatLineColor"), QStringLiteral("0")},
      {QStringLiteral("DefConLineColor"), QStringLiteral("0")},
      {QStringLiteral("DefGroupBoxLineColor"), QStringLiteral("0")},
      {QStringLiteral("DefTextAreaTransParent"), QStringLiteral("0")},
      {QStringLiteral("DefStampTransparent"), QStringLiteral("0")},
      {QStringLiteral("DefTextAreaLineWidth"), QStringLiteral("1")},
      {QStringLiteral("DefStampLineWidth"), QStringLiteral("1")},
      {QStringLiteral("DefGroupBoxLineWidth"), QStringLiteral("0")},
      {QStringLiteral("DefTextAreaLineStyle"), QStringLiteral("0")},
      {QStringLiteral("DefStampLineStyle"), QStringLiteral("0")},
      {QStringLiteral("DefGroupBoxLineStyle"), QStringLiteral("0")},
      {QStringLiteral("EntNameFont"), QStringLiteral("Arial,9,B,0,clNavy,0")},
      {QStringLiteral("EntPKFont"), QStringLiteral("Arial,8,B,0,clWindowText,0")},
      {QStringLiteral("EntFKFont"), QStringLiteral("Arial,8,I,0,clWindowText,0")},
      {QStringLiteral("EntAttrFont"), kDefaultFont},
      {QStringLiteral("TextAreaFont"), kDefaultFont},
      {QStringLiteral("GroupBoxFont"), kDefaultFont},
      {QStringLiteral("CaptionFont"), kDefaultFont},
      {QStringLiteral("StampFont"), kDefaultFont},
      {QStringLiteral("DefGroupBoxTransparent"), QStringLiteral("0")},
  };
  return defaults;
}

void TKORDisplayPreferences::SetDefaults() {
  // Must come first: AddEntry only appends, so a second call would otherwise hold every name
  // twice.
  TKORSettings::SetDefaults();
  for (const auto& [name, value] : Defaults()) AddEntry(name, value);
}

void TKORDisplayPreferences::CheckValue(const QString& name, const QString& value) const {
  if (!NumericEntries().contains(FoldName(name))) return;
  bool ok = false;
  // Only the success flag counts; the caller keeps the text untrimmed. Base 10 within int: " 12 "
  // and "-1" pass, while "", "1.5" and "3000000000" throw.
  value.trimmed().toInt(&ok);
  // One arg call takes both texts, so a "%2" inside the name is not replaced.
  if (!ok)
    throw EKORFormatError(
        Tr("Display preference \"%1\" must be a whole number, not \"%2\".").arg(name, value));
}
