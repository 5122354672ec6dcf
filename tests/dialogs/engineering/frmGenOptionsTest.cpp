// The generation options frame: what a target's flags show, how stored
// settings load, and what saving writes back, forced rules included.

#include "frmGenOptions.h"
#include "zDatabaseSettings.h"
#include "zLabeledControls.h"
#include "zSettingsList.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>

namespace {

// The names are both the keys in the settings list and the names by which the frame finds its
// boxes. The order matters: the list of hidden boxes is collected in it and compared as a whole
// with the expected one.
const char* const kBoxSettings[] = {"GenTables",        "GenConstraints", "GenTableOptions",     "GenBeginEndTableScripts",
                                    "GenIndexes",       "GenTriggers",    "GenRelationships",    "GenViews",
                                    "GenProcedures",    "GenBeginEndDBScripts", "GenSequences",  "GenComments",
                                    "AUTOCREATEINDEXESONKEYS", "ConvertDomains"};

// A target that supports everything the frame offers.
void SupportAll(TKORDatabaseSettings& target) {
  // Leaves the flags about automatically indexed and required key indexes as constructed; the
  // cases that need them set them on top.
  target.enabletableoptions = target.enablebeginendtablescripts = target.enableindexes = true;
  target.enabletriggers = target.enablerelationships = target.enableviews = target.enableprocedures = true;
  target.enablebeginendscripts = target.enablesequences = target.enablecomments = target.enabledomains = true;
  target.seqslabel = QStringLiteral("Generators");
}

void StoreAll(TKORSettingsList& settings, const QString& value) {
  for (const char* setting : kBoxSettings) settings.StoreValue(QLatin1StringView(setting), value);
}

// Gives null if the control is not a check box, as with "GlobalPrefix", which is a labeled edit.
QCheckBox* Box(const TFrameGenOptions& frame, const char* setting) {
  return qobject_cast<QCheckBox*>(frame.Control(QLatin1StringView(setting)));
}

TEST(GenOptionsFrameTest, TargetFlagsDecideWhatIsShown) {
  // The change is applied to a target that supports everything, so a case states just its
  // difference. The hidden names must stand in the order of kBoxSettings.
  struct Case {
    const char* name;
    void (*change)(TKORDatabaseSettings&);
    QStringList hidden;
  };
  // The box for indexes on keys disappears when the target itself indexes both primary and foreign
  // keys, or requires such indexes. With only the primary keys covered it stays, as the foreign
  // keys are still open.
  const Case cases[] = {
      {"everything", [](TKORDatabaseSettings&) {}, {}},
      {"nothing optional",
       [](TKORDatabaseSettings& t) {
         t.enabletableoptions = t.enablebeginendtablescripts = t.enableindexes = t.enabletriggers = false;
         t.enablerelationships = t.enableviews = t.enableprocedures = t.enablebeginendscripts = false;
         t.enablesequences = t.enablecomments = t.enabledomains = false;
       },
       {"GenTableOptions", "GenBeginEndTableScripts", "GenIndexes", "GenTriggers", "GenRelationships", "GenViews",
        "GenProcedures", "GenBeginEndDBScripts", "GenSequences", "GenComments", "ConvertDomains"}},
      {"indexes on keys required", [](TKORDatabaseSettings& t) { t.indexesonkeysrequired = true; },
       {"GenIndexes", "AUTOCREATEINDEXESONKEYS"}},
      {"keys indexed by the target", [](TKORDatabaseSettings& t) { t.pkautoindexed = t.fkautoindexed = true; },
       {"AUTOCREATEINDEXESONKEYS"}},
      {"only primary keys indexed", [](TKORDatabaseSettings& t) { t.pkautoindexed = true; }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TKORDatabaseSettings target;
    SupportAll(target);
    c.change(target);
    TFrameGenOptions frame;
    frame.resize(400, 500);
    // The frame is bound but not shown in this loop, so the check below asks isHidden: isVisible
    // would be false for every box.
    frame.Bind(target);
    QStringList hidden;
    for (const char* setting : kBoxSettings)
      if (Box(frame, setting)->isHidden()) hidden.append(QLatin1StringView(setting));
    EXPECT_EQ(hidden, c.hidden);
    EXPECT_FALSE(frame.Control(QStringLiteral("GlobalPrefix"))->isHidden());
  }
  TKORDatabaseSettings target;
  SupportAll(target);
  TFrameGenOptions frame;
  frame.Bind(target);
  // Shown so that the layout gives the groups their real positions, which the comparison of their
  // edges needs.
  frame.show();
  EXPECT_EQ(Box(frame, "GenSequences")->text(), u"Generators");
  // The additional options stand below the objects.
  EXPECT_GT(frame.AdditionalGroup()->y(), frame.ObjectsGroup()->geometry().bottom());
}

// One frame goes through loading, turning tables on, saving, turning them off and saving again; a
// second one checks the rules that a target forces. Each list of settings must outlive its use by
// the frame, because Save takes no argument and writes into the list given to Load.
TEST(GenOptionsFrameTest, LoadAndSaveFollowTheStoredSettingsAndTheForcedRules) {
  TKORDatabaseSettings target;
  SupportAll(target);
  TKORSettingsList settings;
  // Everything starts as "1", so a box that comes up unchecked is the work of the values replaced
  // below or of the rule for tables.
  StoreAll(settings, QStringLiteral("1"));
  settings.StoreValue(QStringLiteral("GenTables"), QStringLiteral("0"));
  settings.StoreValue(QStringLiteral("GenViews"), QStringLiteral("Yes"));
  settings.StoreValue(QStringLiteral("GenProcedures"), QStringLiteral("True"));
  settings.StoreValue(QStringLiteral("GlobalPrefix"), QStringLiteral("app_"));

  TFrameGenOptions frame;
  frame.Bind(target);
  frame.Load(settings);
  // Without tables their parts are off and cannot be turned on.
  for (const char* part : {"GenConstraints", "GenTableOptions", "GenBeginEndTableScripts"}) {
    SCOPED_TRACE(part);
    EXPECT_FALSE(Box(frame, part)->isChecked());
    EXPECT_FALSE(Box(frame, part)->isEnabled());
  }
  // Only "1" is on.
  EXPECT_FALSE(Box(frame, "GenViews")->isChecked());
  EXPECT_FALSE(Box(frame, "GenProcedures")->isChecked());
  EXPECT_TRUE(Box(frame, "GenTriggers")->isChecked());
  EXPECT_EQ(qobject_cast<TKORLabeledEdit*>(frame.Control(QStringLiteral("GlobalPrefix")))->text(), u"app_");

  // A click acts like the user's and sets off the frame's reaction. It makes the parts available
  // again but does not check them, so GenConstraints is checked by hand.
  Box(frame, "GenTables")->click();
  EXPECT_TRUE(Box(frame, "GenConstraints")->isEnabled());
  Box(frame, "GenConstraints")->setChecked(true);
  Box(frame, "GenTriggers")->setChecked(false);
  frame.Save();
  EXPECT_EQ(settings.GetValue(QStringLiteral("GenTables")), u"1");
  EXPECT_EQ(settings.GetValue(QStringLiteral("GenConstraints")), u"1");
  // Stored as "1" at the start, but switched off on loading because tables were off, and not
  // checked again since.
  EXPECT_EQ(settings.GetValue(QStringLiteral("GenTableOptions")), u"0");
  EXPECT_EQ(settings.GetValue(QStringLiteral("GenTriggers")), u"0");
  // Saving writes the state of the box, so the original "Yes" is replaced by "0".
  EXPECT_EQ(settings.GetValue(QStringLiteral("GenViews")), u"0");
  EXPECT_EQ(settings.GetValue(QStringLiteral("GlobalPrefix")), u"app_");

  // Unchecking "Tables" takes its parts with it, saved as "0" all four.
  Box(frame, "GenTables")->click();
  frame.Save();
  for (const char* setting : {"GenTables", "GenConstraints", "GenTableOptions", "GenBeginEndTableScripts"})
    EXPECT_EQ(settings.GetValue(QLatin1StringView(setting)), u"0") << setting;

  // A target that requires indexes on keys gets them whatever the box says;
  // one without comments gets none, however they were stored.
  TKORDatabaseSettings strict;
  SupportAll(strict);
  strict.indexesonkeysrequired = true;
  strict.enablecomments = false;
  TKORSettingsList stored;
  StoreAll(stored, QStringLiteral("1"));
  // Both values are stored against the target's rules: indexes off though they are required,
  // comments on though they are not supported.
  stored.StoreValue(QStringLiteral("GenIndexes"), QStringLiteral("0"));
  TFrameGenOptions strictFrame;
  strictFrame.Bind(strict);
  strictFrame.Load(stored);
  // No box is touched between loading and saving, so the two changed values come from the target's
  // flags alone.
  strictFrame.Save();
  EXPECT_EQ(stored.GetValue(QStringLiteral("GenIndexes")), u"1");
  EXPECT_EQ(stored.GetValue(QStringLiteral("GenComments")), u"0");
}

}  // namespace
