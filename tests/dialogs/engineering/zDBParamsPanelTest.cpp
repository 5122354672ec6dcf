// The connection parameters panel: which editor each key gets, the values it
// gives back under the canonical keys, and the checks of its values.

#include "zDBParamsPanel.h"
#include "zExceptions.h"
#include "zLabeledControls.h"
#include "zLabeledPickers.h"
#include "zSettingsList.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLayout>
#include <QLineEdit>
#include <QTemporaryDir>

namespace {

// Refills the list from one line such as "PORT=x;HOST=", split at each semicolon, so no value here
// may hold one. Splitting an empty text would still give one empty line, hence the guard; clearing
// first lets a test use the same list again.
void Fill(TKORSettingsList& list, const QString& text) {
  list.Clear();
  if (!text.isEmpty()) list.AddFromNameValueLines(text.split(u';'));
}

// Turns the outcome of the check into a text that can be compared: the message of the EKORError,
// or an empty string when the values pass. Any other exception gets through and fails the test.
QString CheckMessage(const TKORSettingsList& values, const QStringList& optionalKeys = {}) {
  try {
    TKORDBParamsPanel::ValidateValues(values, optionalKeys);
  } catch (const EKORError& error) {
    return error.Message();
  }
  return {};
}

TEST(DBParamsPanelTest, EachKnownKeyGetsItsEditorAndComesBackUnderItsKey) {
  QTemporaryDir base;
  TKORDBParamsPanel panel;
  // Starts far too low for twelve rows, so the row checks further down hold only if the panel's
  // own minimum size hint asks for enough height.
  panel.resize(400, 10);
  panel.SetBaseFolder(base.path());
  // Thirteen keys go in and twelve editors come out, as FOO has none. The list also mixes in a key
  // in lower case, an empty file name, an absolute path and a relative folder, each of which is
  // followed up below.
  Fill(panel.Parameters(), QStringLiteral("SERVERNAME=srv;databasename=shop;USERNAME=u;PASSWORD=pw;HOST=h;"
                                          "SQLCREATEFILE=out/create.sql;DATABASEFILE=shop.mdb;SQLDROPFILE=/abs/drop.sql;"
                                          "SQLMODIFYFILE=;DATABASEDIRECTORY=data;USENTLOGIN=1;PORT=3306;"
                                          "FOO=bar"));
  panel.Build();

  // Fatal on a mismatch, because a missing editor would make the later lookups and casts
  // meaningless.
  ASSERT_EQ(panel.Editors().size(), 12);
  QStringList keys;
  for (const QWidget* editor : panel.Editors()) keys.append(TKORDBParamsPanel::KeyOf(editor));
  EXPECT_EQ(keys, QStringList({"SERVERNAME", "DATABASENAME", "USERNAME", "PASSWORD", "HOST", "SQLCREATEFILE",
                               "DATABASEFILE", "SQLDROPFILE", "SQLMODIFYFILE", "DATABASEDIRECTORY", "USENTLOGIN",
                               "PORT"}));
  EXPECT_EQ(panel.Editor(QStringLiteral("foo")), nullptr);
  // One row per editor in key order, each as high as its editor needs.
  panel.resize(panel.minimumSizeHint().expandedTo(QSize(400, 0)));
  // The panel is never shown, so its layout has to be applied by hand before positions and heights
  // can be read.
  panel.layout()->activate();
  // bottom() is the last pixel row inside a widget, so a greater y means that the rows do not
  // overlap; rows that touch are allowed.
  for (qsizetype i = 1; i < panel.Editors().size(); ++i)
    EXPECT_GT(panel.Editors()[i]->y(), panel.Editors()[i - 1]->geometry().bottom()) << i;
  for (const QWidget* editor : panel.Editors())
    EXPECT_GE(editor->height(), editor->minimumSizeHint().height()) << TKORDBParamsPanel::KeyOf(editor).toStdString();

  // This key was given as "databasename"; the editor is found under the upper-case form.
  auto* database = qobject_cast<TKORLabeledEdit*>(panel.Editor(QStringLiteral("DATABASENAME")));
  ASSERT_TRUE(database);
  EXPECT_EQ(database->BoundLabel()->text(), u"Database name:");
  auto* password = qobject_cast<QLineEdit*>(panel.Editor(QStringLiteral("PASSWORD")));
  ASSERT_TRUE(password);
  EXPECT_EQ(password->echoMode(), QLineEdit::Password);
  EXPECT_TRUE(qobject_cast<TKORLabeledFilePicker*>(panel.Editor(QStringLiteral("SQLCREATEFILE"))));
  EXPECT_TRUE(qobject_cast<TKORLabeledDirectoryPicker*>(panel.Editor(QStringLiteral("DATABASEDIRECTORY"))));
  auto* ntLogin = qobject_cast<QCheckBox*>(panel.Editor(QStringLiteral("USENTLOGIN")));
  ASSERT_TRUE(ntLogin);
  EXPECT_EQ(ntLogin->text(), u"Windows authentication");
  EXPECT_TRUE(ntLogin->isChecked());
  EXPECT_TRUE(qobject_cast<TKORLabeledIntegerEdit*>(panel.Editor(QStringLiteral("PORT"))));

  // A relative file or folder leads into the base folder, not the current one.
  auto* create = qobject_cast<QLineEdit*>(panel.Editor(QStringLiteral("SQLCREATEFILE")));
  // The path is already joined when the editor is filled, so the base folder has to be set before
  // Build().
  EXPECT_EQ(create->text(), base.filePath(QStringLiteral("out/create.sql")));
  // Typed after Build(), so this relative name can only be joined to the base folder when the
  // values are read.
  qobject_cast<QLineEdit*>(panel.Editor(QStringLiteral("SQLMODIFYFILE")))->setText(QStringLiteral("modify.sql"));
  ntLogin->setChecked(false);

  TKORSettingsList values;
  panel.ReadValues(values);
  // The order is that of the given keys, without FOO. The absolute drop file is unchanged, the
  // folder "data" gains its closing slash, and the unchecked box reads as 0.
  EXPECT_EQ(values.GetText(),
            QStringLiteral("SERVERNAME=srv;DATABASENAME=shop;USERNAME=u;PASSWORD=pw;HOST=h;SQLCREATEFILE=") +
                base.filePath(QStringLiteral("out/create.sql")) +
                QStringLiteral(";DATABASEFILE=") + base.filePath(QStringLiteral("shop.mdb")) +
                QStringLiteral(";SQLDROPFILE=/abs/drop.sql;SQLMODIFYFILE=") +
                base.filePath(QStringLiteral("modify.sql")) + QStringLiteral(";DATABASEDIRECTORY=") +
                base.filePath(QStringLiteral("data/")) + QStringLiteral(";USENTLOGIN=0;PORT=3306"));

  // Storing replaces the panel's own list by what the editors give: FOO is gone, and the second
  // entry now has the canonical spelling instead of "databasename".
  panel.ValidateAndStore();
  EXPECT_EQ(panel.Parameters().IndexOf(QStringLiteral("FOO")), -1);
  EXPECT_EQ(panel.Parameters().GetName(1), u"DATABASENAME");
}

// Each row gives the first message expected for its values. The database name is asked for before
// the server name although it comes second in the list, and a value of one blank counts as empty.
// For the port, 65535 passes and 65536 fails.
TEST(DBParamsPanelTest, ChecksTheValuesInTheirOrder) {
  struct Case {
    const char* name;
    QString values;
    QString message;
  };
  const Case cases[] = {
      {"all given", "HOST=;USERNAME=;PASSWORD=;DATABASENAME=d;PORT=3306;USENTLOGIN=0", ""},
      {"database name first", "SERVERNAME=;DATABASENAME= ", "Database name is required."},
      {"server name", "SERVERNAME= ;DATABASENAME=d", "Server name is required."},
      {"database file", "DATABASEFILE=", "Database file is required."},
      {"create file", "SQLCREATEFILE=;SQLDROPFILE=", "SQL create file is required."},
      {"drop file", "SQLCREATEFILE=c;SQLDROPFILE=", "SQL drop file is required."},
      {"modify file", "SQLMODIFYFILE=", "SQL modify file is required."},
      {"directory", "DATABASEDIRECTORY=", "Database directory is required."},
      {"port missing", "PORT=", "Port is required."},
      {"port no number", "PORT=x", "Port must be a number."},
      {"port negative", "PORT=-1", "Port may not be less than zero."},
      {"port too high", "PORT=65536", "Port may not be greater than 65535."},
      {"highest port", "PORT=65535", ""},
  };
  for (const Case& c : cases) {
    // Adds the row's name to a failure, as the loop reports the same source line for each case.
    SCOPED_TRACE(c.name);
    TKORSettingsList values;
    Fill(values, c.values);
    EXPECT_EQ(CheckMessage(values), c.message);
  }
  // A key that may stay empty, as the modify file of a live alter; the others are still checked.
  TKORSettingsList values;
  Fill(values, QStringLiteral("SQLMODIFYFILE=;PORT=3306"));
  EXPECT_EQ(CheckMessage(values, {QStringLiteral("SQLMODIFYFILE")}), QString());
  // The empty modify file is let through again, so the error has to come from the database name.
  Fill(values, QStringLiteral("SQLMODIFYFILE=;DATABASENAME="));
  EXPECT_EQ(CheckMessage(values, {QStringLiteral("SQLMODIFYFILE")}), u"Database name is required.");
}

// The editors, not the stored texts, are what is checked: the stored port "x" shows as 0, which is
// a valid port, so the first complaint is about the empty directory.
TEST(DBParamsPanelTest, EditorsAreCheckedAsTypedAndAnEmptyPanelHasNoHeight) {
  TKORDBParamsPanel panel;
  Fill(panel.Parameters(), QStringLiteral("PORT=x;DATABASEDIRECTORY="));
  panel.Build();
  auto* port = qobject_cast<TKORLabeledIntegerEdit*>(panel.Editor(QStringLiteral("PORT")));
  ASSERT_TRUE(port);
  // A stored port that is no number leaves the editor's default.
  EXPECT_EQ(port->Value(), 0);
  try {
    panel.ValidateAndStore();
    // Reached only when nothing was thrown; without it a missing error would pass unnoticed.
    ADD_FAILURE() << "no error";
  } catch (const EKORError& error) {
    EXPECT_EQ(error.Message(), u"Database directory is required.");
  }
  // What failed is not stored: the panel keeps the values it was given.
  EXPECT_EQ(panel.Parameters().GetValue(QStringLiteral("PORT")), u"x");
  // The directory comes back as "/data/x/" below: the doubled slash is reduced to one and a
  // closing slash is added.
  qobject_cast<QLineEdit*>(panel.Editor(QStringLiteral("DATABASEDIRECTORY")))->setText(QStringLiteral("/data//x"));
  // The editor takes a negative number, so refusing it is left to the validation.
  port->setValue(-1);
  try {
    panel.Validate();
    ADD_FAILURE() << "no error";
  } catch (const EKORError& error) {
    EXPECT_EQ(error.Message(), u"Port may not be less than zero.");
  }
  port->setValue(3050);
  panel.ValidateAndStore();
  EXPECT_EQ(panel.Parameters().GetText(), u"PORT=3050;DATABASEDIRECTORY=/data/x/");

  // Neither key has an editor, so the panel stays empty, takes no height and reads back as an
  // empty list instead of passing the unknown keys on.
  TKORDBParamsPanel empty;
  Fill(empty.Parameters(), QStringLiteral("FOO=1;bar=2"));
  empty.Build();
  EXPECT_TRUE(empty.Editors().isEmpty());
  EXPECT_EQ(empty.minimumSizeHint().height(), 0);
  TKORSettingsList values;
  empty.ReadValues(values);
  EXPECT_EQ(values.Count(), 0);
}

}  // namespace
