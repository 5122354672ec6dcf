/*
 * Checks that display preferences start from their defaults, keep a fixed order and survive being
 * written to XML and read back. Values are set and fetched as text by name, while the XML carries
 * the names in capitals. The second test passes the text written by one object to a fresh one,
 * then feeds that same object a bad document to show that a refusal alters nothing.
 */
#include <gtest/gtest.h>

#include "testsupport.h"
#include "zExceptions.h"
#include "zProjectSettings.h"
#include "zXml.h"

TEST(DisplayPreferencesTest, DefaultsAndStoredOrder) {
  TKORDisplayPreferences preferences;
  EXPECT_EQ(preferences.Count(), 34);
  EXPECT_EQ(preferences.GetName(0), QStringLiteral("UseIndicatorLine"));
  EXPECT_EQ(preferences.GetName(30), QStringLiteral("GroupBoxFont"));
  EXPECT_EQ(preferences.GetValue(QStringLiteral("defgroupboxcolor")), QStringLiteral("8421504"));
  EXPECT_EQ(preferences.GetValue(QStringLiteral("EntNameFont")), QStringLiteral("Arial,9,B,0,clNavy,0"));
  const QString xml = preferences.WriteXML();
  EXPECT_TRUE(xml.startsWith(QStringLiteral("\r\n<DisplayPreferences>\r\n<USEINDICATORLINE>0</USEINDICATORLINE>")));
  EXPECT_TRUE(xml.endsWith(QStringLiteral("<DEFGROUPBOXTRANSPARENT>0</DEFGROUPBOXTRANSPARENT>\r\n</DisplayPreferences>")));
}

TEST(DisplayPreferencesTest, SetValueAndReadXml) {
  TKORDisplayPreferences preferences;
  int changes = 0;
  preferences.SetOnChange([&changes](TKORSettings&) { ++changes; });
  // The name is matched without regard to case: the value set here is found under PKIndicator
  // below.
  preferences.SetValue(QStringLiteral("pkindicator"), QStringLiteral("#"));
  EXPECT_EQ(preferences.GetValue(QStringLiteral("PKIndicator")), QStringLiteral("#"));
  EXPECT_TRUE(preferences.WriteXML().contains(QStringLiteral("<PKINDICATOR>#</PKINDICATOR>")));
  preferences.SetValue(QStringLiteral("NoSuchPreference"), QStringLiteral("1"));
  EXPECT_EQ(changes, 1) << "an unknown name changes nothing and fires nothing";
  EXPECT_TRUE(preferences.GetValue(QStringLiteral("NoSuchPreference")).isEmpty());
  // The value is checked before it is stored, so after the throw the default 16777215 is still
  // there.
  EXPECT_THROW(preferences.SetValue(QStringLiteral("DefEntColor"), QStringLiteral("blue")), EKORFormatError);
  EXPECT_EQ(preferences.GetValue(QStringLiteral("DefEntColor")), QStringLiteral("16777215"));

  // Every preference the dialogs set is kept, the fonts of captions and
  // stamps too; "<" and "&" come back as they were.
  preferences.SetValue(QStringLiteral("CaptionFont"), QStringLiteral("Courier New,10,BI,0,clRed,0"));
  preferences.SetValue(QStringLiteral("StampFont"), QStringLiteral("Tahoma,7,,0,clBlack,0"));
  preferences.SetValue(QStringLiteral("DefGroupBoxTransparent"), QStringLiteral("1"));
  preferences.SetValue(QStringLiteral("NotNullIndicator"), QStringLiteral("<&>"));
  QString text = preferences.WriteXML();
  // With its element gone, DefEntColor must come from the reader's own default.
  text = XmlRemoveElements(QStringLiteral("DEFENTCOLOR"), text);

  TKORDisplayPreferences read;
  // The PKINDICATOR in front, outside DisplayPreferences, must not be picked up: the loop expects
  // "#", not "no".
  read.ReadXML(QStringLiteral("<ELSEWHERE><PKINDICATOR>no</PKINDICATOR></ELSEWHERE>") + text);
  for (int i = 0; i < preferences.Count(); ++i) {
    const QString name = preferences.GetName(i);
    SCOPED_TRACE(name.toStdString());
    EXPECT_EQ(read.GetValue(name), name == u"DefEntColor" ? QStringLiteral("16777215") : preferences.GetValue(name));
  }

  // A number that is not one is refused, and the preferences stay as they were.
  try {
    read.ReadXML(QStringLiteral("<DisplayPreferences><INDICATORPOSITION>left</INDICATORPOSITION></DisplayPreferences>"));
    // Reached only when ReadXML accepts the bad number; without it the test would pass with no
    // exception thrown.
    ADD_FAILURE();
  } catch (const EKORFormatError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Display preference \"IndicatorPosition\" must be a whole number, not \"left\"."));
  }
  EXPECT_EQ(read.GetValue(QStringLiteral("PKIndicator")), QStringLiteral("#"));
}
