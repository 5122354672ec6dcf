/*
 * Tests the dialog that renames dictionary objects in bulk, by search and replace or by changing
 * case, and the function and dialog that apply a default name template. The renaming tests fill a
 * data dictionary, set the dialog's child widgets by object name, tick the kinds to rename, call
 * accept() directly and read the names back from the dictionary. Message boxes and modal dialogs
 * are answered by helper objects, which must exist before the call that raises them. Since
 * accept() changes the dictionary itself, later steps of a test start from the names that earlier
 * ones left.
 */
#include "frmApplyNameTemplates.h"
#include "frmNamingTools.h"
#include "zNameTemplates.h"
#include "zNamingTool.h"

#include "ModalAnswer.h"
#include "ScriptedPrompt.h"
#include "fixturetarget.h"
#include "zAttribute.h"
#include "zDataDictionary.h"
#include "zDatabaseSettings.h"
#include "zEntity.h"
#include "zIndex.h"
#include "zTrigger.h"
#include "zView.h"
#include "zRelationship.h"
#include "zSettingsList.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

using TestSupport::TFixtureTarget;

namespace {

// Two tables and an index hold "ID" in different places and cases, and the attribute CUSTOMER is
// there for a replacement to collide with. gtest builds a new fixture for each TEST_F, so renamed
// objects do not carry over from one test to the next.
class NamingToolTest : public ::testing::Test {
protected:
  void SetUp() override {
    dictionary.SetTargetDBMS(QString::fromLatin1(TFixtureTarget::kId));
    customer = dictionary.AddNewObject<TKOREntity>(KORObjectType::Entity, QStringLiteral("CUSTOMERID"));
    // The order fixes the indexes that Name() takes: 0 is Paid, 1 is CUSTOMER_ID_OLD, 2 is
    // CUSTOMER. Another attribute in front of these would shift what the tests read.
    customer->AddNamedAttribute(QStringLiteral("Paid"));
    customer->AddNamedAttribute(QStringLiteral("CUSTOMER_ID_OLD"));
    customer->AddNamedAttribute(QStringLiteral("CUSTOMER"));
    index = customer->AddChild<TKORIndex>();
    // The template is off and the name set by hand, so the check for IX_ID compares a fixed text.
    index->SetUseTemplate(false);
    index->SetName(QStringLiteral("IX_ID"));
    orders = dictionary.AddNewObject<TKOREntity>(KORObjectType::Entity, QStringLiteral("Orders_id"));
  }
  QString Name(int attribute) const { return customer->GetAttribute(attribute)->GetName(); }
  // findChild gives null unless both the type and the object name match. The tests use the result
  // directly, so renaming a widget in the form means changing the string here too.
  template <class T>
  T* Find(TFormNamingTool& dialog, const char* name) {
    return dialog.findChild<T*>(QLatin1String(name));
  }

  // Members are built in this order and destroyed in reverse, so the target exists before the
  // dictionary and outlives it.
  TFixtureTarget target;
  TKORDataDictionary dictionary;
  // Filled by SetUp and pointing at objects created through the dictionary; the fixture does not
  // delete them.
  TKOREntity* customer = nullptr;
  TKOREntity* orders = nullptr;
  TKORIndex* index = nullptr;
};

TEST_F(NamingToolTest, ReplacesEveryOccurrenceIgnoringCaseInTheTickedKindsOnly) {
  TFormNamingTool dialog(dictionary);
  Find<QLineEdit>(dialog, "eSearch")->setText(QStringLiteral("ID"));
  Find<QLineEdit>(dialog, "eReplace")->setText(QStringLiteral("KEY"));
  dialog.KindBox(KORObjectType::Entity)->setChecked(true);
  dialog.KindBox(KORObjectType::Attribute)->setChecked(true);
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(customer->GetName(), QStringLiteral("CUSTOMERKEY"));
  EXPECT_EQ(orders->GetName(), QStringLiteral("Orders_KEY"));
  // "Paid" ends in "id", which leaves "Pa" plus "KEY": the replacement goes in as typed and does
  // not take over the case of the text it replaces.
  EXPECT_EQ(Name(0), QStringLiteral("PaKEY"));
  EXPECT_EQ(Name(1), QStringLiteral("CUSTOMER_KEY_OLD"));
  EXPECT_EQ(index->GetName(), QStringLiteral("IX_ID"));  // indexes were not ticked
  // Two entities and two attributes. CUSTOMER contains no "ID", so an object that was looked at
  // but not changed does not count.
  EXPECT_EQ(dialog.Renamed(), 4);
}

TEST_F(NamingToolTest, RefusesWhatWouldLoseOrRepeatANameAndRenamesNothing) {
  struct Case {
    const char* search;
    const char* replace;
    const char* message;  // empty: accepted
  };
  // The rows share one dictionary. The accepted row has to stay last, because it renames
  // CUSTOMER_ID_OLD to CUSTOMER_ID and the refused rows expect the old name.
  const Case cases[] = {
      {"", "X", "No search text available."},
      // Removing "_ID_OLD" makes a second CUSTOMER; removing "PAID" leaves no name.
      {"_ID_OLD", "", "The new name \"CUSTOMER\" of attribute \"CUSTOMERID.CUSTOMER_ID_OLD\" would be used twice."},
      {"paid", "", "The new name of attribute \"CUSTOMERID.Paid\" would be empty."},
      // Names that stay unique, and an empty replacement, are fine.
      {"_OLD", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.search);
    // One OK is scripted for a refusal and nothing for the accepted row, which is not meant to ask
    // anything.
    TScriptedPrompt prompt(*c.message ? QList<TKORModalResult>{TKORModalResult::OK} : QList<TKORModalResult>{});
    TFormNamingTool dialog(dictionary);
    Find<QLineEdit>(dialog, "eSearch")->setText(QLatin1String(c.search));
    Find<QLineEdit>(dialog, "eReplace")->setText(QLatin1String(c.replace));
    dialog.KindBox(KORObjectType::Attribute)->setChecked(true);
    dialog.accept();
    if (*c.message) {
      // Comparing the whole list also proves that the refusal showed exactly one message.
      EXPECT_EQ(prompt.Messages(), QStringList{QLatin1String(c.message)});
      EXPECT_NE(dialog.result(), QDialog::Accepted);
      EXPECT_EQ(Name(1), QStringLiteral("CUSTOMER_ID_OLD"));
      EXPECT_EQ(Name(0), QStringLiteral("Paid"));
    } else {
      EXPECT_EQ(dialog.result(), QDialog::Accepted);
      EXPECT_EQ(Name(1), QStringLiteral("CUSTOMER_ID"));
    }
  }
}

TEST_F(NamingToolTest, CaseModesAndTheRadioState) {
  struct Case {
    const char* mode;
    const char* entity;
    const char* attribute;
  };
  // Each row works on the names the row before it left, so CUSTOMERID goes to customerid,
  // CUSTOMERID, Customerid and stays Customerid. The third row therefore starts from capitals and
  // shows that the rest of the name is lowered as well, while the fourth turns Customer_id_old
  // into Customer_Id_Old.
  const Case cases[] = {
      {"Lower case", "customerid", "customer_id_old"},
      {"Upper case", "CUSTOMERID", "CUSTOMER_ID_OLD"},
      {"First char upper case", "Customerid", "Customer_id_old"},
      {"First char after \"_\" upper case", "Customerid", "Customer_Id_Old"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    TFormNamingTool dialog(dictionary);
    // Text is entered first so that the check below can tell a field that was emptied from one
    // that was merely disabled.
    Find<QLineEdit>(dialog, "eSearch")->setText(QStringLiteral("typed"));
    Find<QRadioButton>(dialog, "rbCase")->click();
    EXPECT_FALSE(Find<QLineEdit>(dialog, "eSearch")->isEnabled());
    EXPECT_TRUE(Find<QLineEdit>(dialog, "eSearch")->text().isEmpty());
    auto* mode = Find<QComboBox>(dialog, "cbCase");
    EXPECT_TRUE(mode->isEnabled());
    mode->setCurrentText(QLatin1String(c.mode));
    dialog.KindBox(KORObjectType::Entity)->setChecked(true);
    dialog.KindBox(KORObjectType::Attribute)->setChecked(true);
    dialog.accept();
    EXPECT_EQ(customer->GetName(), QLatin1String(c.entity));
    EXPECT_EQ(Name(1), QLatin1String(c.attribute));
  }
  // No case chosen is refused; back to "Search and replace" the list is off.
  TScriptedPrompt prompt({TKORModalResult::OK});
  // A new dialog is needed here, since the ones in the loop had a case selected. The refused
  // accept() leaves it usable, and the same dialog is then switched back to searching.
  TFormNamingTool dialog(dictionary);
  Find<QRadioButton>(dialog, "rbCase")->click();
  dialog.accept();
  EXPECT_EQ(prompt.Messages(), QStringList{QStringLiteral("Please select a case.")});
  Find<QRadioButton>(dialog, "rbSearchAndReplace")->click();
  EXPECT_FALSE(Find<QComboBox>(dialog, "cbCase")->isEnabled());
  EXPECT_EQ(Find<QComboBox>(dialog, "cbCase")->currentIndex(), -1);
}

// Search and replace CREDIT_LIMIT -> CREDIT_MAX in attribute names: each
// statement whose SQL still names the old column is named in a Warning, so the
// rename does not pass silently into a script the server refuses. A name in a
// literal or a comment, or in code about another table, is not the column.
TEST_F(NamingToolTest, ARenamedColumnNamesEveryStatementThatStillUsesIt) {
  auto* account = dictionary.AddNewObject<TKOREntity>(KORObjectType::Entity, QStringLiteral("ACCOUNT"));
  TKORAttribute* limit = account->AddNamedAttribute(QStringLiteral("CREDIT_LIMIT"));
  limit->SetCheckConstraint(QStringLiteral("CREDIT_LIMIT >= 0"));
  TKORAttribute* spare = account->AddNamedAttribute(QStringLiteral("SPARE"));
  // Written in lower case and still expected among the warnings, so an unquoted name has to match
  // whatever its case.
  spare->GetDataType().SetExpression(QStringLiteral("credit_limit * 2"));
  TKORConstraint* check = account->AddTableConstraint(ConstraintType::Check, ConstraintLevel::TableConstraint);
  check->SetNameTemplate(QStringLiteral("CK_ACCOUNT"));
  // The double-quoted name is an identifier and earns the warning. That a single-quoted literal
  // alone does not is shown by V_TEXT below.
  check->SetValue(QStringLiteral("\"CREDIT_LIMIT\" < 1000000 AND SPARE <> 'CREDIT_LIMIT'"));
  auto* partial = account->AddChild<TKORIndex>();
  partial->SetNameTemplate(QStringLiteral("IX_LIMIT"));
  // The index is built on SPARE, so its WHERE option is the only thing that ties it to
  // CREDIT_LIMIT.
  partial->AttributeIDs().AddAttribute(*spare);
  partial->SetIndexOptions(QStringLiteral("WHERE CREDIT_LIMIT > 0"));
  const auto view = [this](const char* name, const char* code) {
    auto* object = dictionary.AddNewObject<TKORView>(KORObjectType::View, QLatin1String(name));
    object->SetCode(QLatin1String(code));
  };
  view("V_LIMITS", "CREATE VIEW %viewname% AS SELECT a.CREDIT_LIMIT FROM ACCOUNT a");
  view("V_OTHER", "CREATE VIEW %viewname% AS SELECT CREDIT_LIMIT FROM BANK");
  // Silent when the column is renamed, but its FROM ACCOUNT is real code, so this view is reported
  // when the table is renamed further down.
  view("V_TEXT", "CREATE VIEW %viewname% AS SELECT 'CREDIT_LIMIT' AS x /* CREDIT_LIMIT */ FROM ACCOUNT -- CREDIT_LIMIT");
  auto* trigger = account->AddChild<TKORTrigger>();
  trigger->SetName(QStringLiteral("TR_ACCOUNT"));
  // NEW.CREDIT_LIMIT occurs twice, yet one warning is expected for the whole trigger. The table
  // appears only as %tablename%, so the link to ACCOUNT comes from the trigger being a child of
  // that entity.
  trigger->SetCode(QStringLiteral("CREATE TRIGGER %triggername% FOR %tablename% BEFORE INSERT AS BEGIN\r\n"
                                  "  NEW.CREDIT_LIMIT = COALESCE(NEW.CREDIT_LIMIT, 0);\r\nEND"));
  QStringList warnings;
  // Messages of other kinds, and warnings without an object, are dropped here so that they cannot
  // upset the exact list comparisons below.
  dictionary.SetOnMessage([&warnings](TKORNamedObject*, MessageKind kind, TKORNamedObject* object, const QString& text) {
    if (kind == MessageKind::Warning && object) warnings.append(text);
  });

  TFormNamingTool dialog(dictionary);
  Find<QLineEdit>(dialog, "eSearch")->setText(QStringLiteral("CREDIT_LIMIT"));
  Find<QLineEdit>(dialog, "eReplace")->setText(QStringLiteral("CREDIT_MAX"));
  dialog.KindBox(KORObjectType::Attribute)->setChecked(true);
  dialog.accept();
  ASSERT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(limit->GetName(), QStringLiteral("CREDIT_MAX"));
  const QString was = QStringLiteral(" still names \"CREDIT_LIMIT\", which was renamed to \"CREDIT_MAX\".");
  // Sorting makes the comparison independent of the order in which the kinds of statement are
  // searched. The column check is listed as ACCOUNT.CREDIT_MAX, which means the warnings carry the
  // names as they are after the rename.
  warnings.sort();
  EXPECT_EQ(warnings, QStringList({QStringLiteral("Check constraint \"ACCOUNT.CK_ACCOUNT\"") + was,
                                    QStringLiteral("Check of column \"ACCOUNT.CREDIT_MAX\"") + was,
                                    QStringLiteral("Computed column \"ACCOUNT.SPARE\"") + was,
                                    QStringLiteral("Index \"ACCOUNT.IX_LIMIT\"") + was,
                                    QStringLiteral("Trigger \"ACCOUNT.TR_ACCOUNT\"") + was,
                                    QStringLiteral("View \"V_LIMITS\"") + was}))
      << warnings.join(u'\n').toStdString();
  // The statements keep their text: the user decides how to mend them.
  EXPECT_EQ(limit->GetCheckConstraint(), QStringLiteral("CREDIT_LIMIT >= 0"));

  // A rename that leaves no statement behind says nothing.
  warnings.clear();
  // Paid belongs to the CUSTOMERID table and occurs in none of the statements above, so the
  // cleared list has to stay empty.
  TFormNamingTool again(dictionary);
  Find<QLineEdit>(again, "eSearch")->setText(QStringLiteral("Paid"));
  Find<QLineEdit>(again, "eReplace")->setText(QStringLiteral("Settled"));
  again.KindBox(KORObjectType::Attribute)->setChecked(true);
  again.accept();
  EXPECT_EQ(Name(0), QStringLiteral("Settled"));
  EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'\n').toStdString();

  // A renamed table: the code that names it, not the trigger that says
  // %tablename%.
  TFormNamingTool tables(dictionary);
  Find<QLineEdit>(tables, "eSearch")->setText(QStringLiteral("ACCOUNT"));
  Find<QLineEdit>(tables, "eReplace")->setText(QStringLiteral("LEDGER"));
  // With only entities ticked, CK_ACCOUNT and TR_ACCOUNT keep their names although they contain
  // the search text.
  tables.KindBox(KORObjectType::Entity)->setChecked(true);
  tables.accept();
  EXPECT_EQ(account->GetName(), QStringLiteral("LEDGER"));
  const QString table = QStringLiteral(" still names \"ACCOUNT\", which was renamed to \"LEDGER\".");
  // The list was empty after the previous step, so it holds only the messages of this rename. It
  // is not sorted, so V_LIMITS has to be reported before V_TEXT. V_OTHER reads from BANK and is
  // not named.
  EXPECT_EQ(warnings, QStringList({QStringLiteral("View \"V_LIMITS\"") + table, QStringLiteral("View \"V_TEXT\"") + table}));
}

TEST_F(NamingToolTest, KindsTheTargetLacksAreNotOffered) {
  // The settings are changed before the dialog is built, and the later change to enableviews is
  // checked with a new dialog, not with this one.
  dictionary.DatabaseSettings().enabletriggers = false;
  dictionary.DatabaseSettings().enablesequences = false;
  dictionary.DatabaseSettings().enableviews = false;
  dictionary.DatabaseSettings().enableprocedures = false;
  TFormNamingTool dialog(dictionary);
  // isHidden() is used because the dialog is never shown: isVisible() would be false for the
  // offered boxes as well.
  for (const TKORObjectType kind : {KORObjectType::Trigger, KORObjectType::Sequence, KORObjectType::View, KORObjectType::Procedure})
    EXPECT_TRUE(dialog.KindBox(kind)->isHidden()) << int(kind);
  for (const TKORObjectType kind : {KORObjectType::Entity, KORObjectType::Relationship, KORObjectType::SubCategory,
                                    KORObjectType::Index, KORObjectType::Attribute, KORObjectType::Domain})
    EXPECT_FALSE(dialog.KindBox(kind)->isHidden()) << int(kind);
  dictionary.DatabaseSettings().enableviews = true;
  TFormNamingTool withViews(dictionary);
  EXPECT_FALSE(withViews.KindBox(KORObjectType::View)->isHidden());
}

TEST_F(NamingToolTest, NameTemplatesByScopeAndOldTemplate) {
  dictionary.DDSETTINGS().SetValue(QStringLiteral("RELNAMETEMPLATE"), QStringLiteral("R_%child%"));
  // Relationships with the templates "A", "B", the current one, and none
  // (named, and unnamed).
  const char* const templates[] = {"A", "B", "R_%child%", "", ""};
  QList<TKORRelationship*> relationships;
  for (const char* nameTemplate : templates) {
    auto* relationship = dictionary.AddNewObject<TKORRelationship>(KORObjectType::Relationship);
    relationship->SetParentObjectID(customer->ID());
    relationship->SetChildObjectID(orders->ID());
    relationship->SetNameTemplate(QLatin1String(nameTemplate));
    relationship->SetUseTemplate(false);
    // The size is read before the append, so the names run from REL0 to REL4.
    relationship->SetName(QStringLiteral("REL%1").arg(relationships.size()));
    relationships.append(relationship);
  }
  // The last two relationships both lack a template. Taking away the name of the last one is what
  // sets them apart for scope 1.
  relationships.last()->SetName(QString());
  struct Case {
    int scope;
    const char* oldTemplate;
    int count;
  };
  // Scope 0 without an old template counts 4 of the 5, leaving out the one that already has
  // R_%child%. With "A" it counts the single match, and with "C" none. Scope 1 counts 1, the
  // relationship with neither template nor name; REL3 has no template either but is left alone
  // because it is named.
  const Case cases[] = {{0, "", 4}, {0, "A", 1}, {0, "C", 0}, {1, "", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.scope) + c.oldTemplate);
    // An earlier row has already overwritten templates, so they are put back first; otherwise "A"
    // would find nothing after the first row.
    for (int i = 0; i < relationships.size(); ++i) relationships[i]->SetNameTemplate(QLatin1String(templates[i]));
    EXPECT_EQ(ApplyNameTemplate(dictionary, QStringLiteral("RELNAMETEMPLATE"), c.scope, QLatin1String(c.oldTemplate)),
              c.count);
  }
  // These two look at the state after the scope 1 row: the unnamed relationship got the current
  // template and the one with "A" kept its own.
  EXPECT_EQ(relationships.last()->NameTemplate(), QStringLiteral("R_%child%"));
  EXPECT_EQ(relationships.first()->NameTemplate(), QStringLiteral("A"));
}

TEST_F(NamingToolTest, TheApplyDialogSpeaksOfItsKindAndReportsTheCount) {
  dictionary.DDSETTINGS().SetValue(QStringLiteral("PKCONNAMETEMPLATE"), QStringLiteral("PK_%table%"));
  {
    // The text is made from the setting's key, which selects the words "primary key constraint",
    // and from its current value, shown in brackets.
    TFormApplyNameTemplates dialog(dictionary, QStringLiteral("PKCONNAMETEMPLATE"));
    EXPECT_EQ(dialog.InfoText(),
              QStringLiteral("Rename primary key constraint names to the name defined by the default primary key "
                             "constraint name template (PK_%table%).\r\n\r\nNote: You can define the default name "
                             "templates in the project options dialog."));
    EXPECT_EQ(dialog.Scope(), 0);
  }
  TScriptedPrompt prompt({TKORModalResult::OK});
  // Returning false leaves any other modal widget unanswered; only the apply dialog is accepted.
  // Both helpers must be in place before ShowApplyNameTemplate runs.
  TModalAnswer apply([](QWidget* modal) {
    auto* dialog = qobject_cast<TFormApplyNameTemplates*>(modal);
    if (!dialog) return false;
    dialog->accept();
    return true;
  });
  EXPECT_TRUE(ShowApplyNameTemplate(dictionary, QStringLiteral("PKCONNAMETEMPLATE"), nullptr));
  ASSERT_EQ(prompt.Messages().size(), 1);
  // Only the end of the message is compared, so the test does not depend on how many names were
  // counted.
  EXPECT_TRUE(prompt.Messages().first().endsWith(QStringLiteral(" names changes.")));
}

}  // namespace
