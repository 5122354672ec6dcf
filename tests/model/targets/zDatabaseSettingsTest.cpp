/*
 * Checks how TKORDatabaseSettings is filled from a target's definition file, what it does with
 * unusable values, and what it writes back when saved. The file tests set up a TFixtureTarget with
 * a program folder and a user folder, load a target by its id, and compare fields, load messages
 * or the saved file. Saving goes to the user folder, and a later load of the same id takes that
 * copy, so the order of loads and saves within a test matters. The tests at the end need no files:
 * they set fields directly and check tables of names, literals and parameters against expected
 * results.
 */
#include "zDatabaseSettings.h"
#include "zExceptions.h"
#include "zIniFile.h"

#include "fixturetarget.h"
#include "passwordcases.h"

#include <gtest/gtest.h>

using TestSupport::TFixtureTarget;

namespace {

// The bits are or-ed together, so neither the order of the actions nor a repeated one makes a
// difference.
constexpr TKORReferentialActionSet Actions(std::initializer_list<TKORReferentialAction> actions) {
  TKORReferentialActionSet set = 0;
  for (TKORReferentialAction action : actions) set |= ReferentialActionBit(action);
  return set;
}

// Reads a saved file without going through TKORDatabaseSettings, so the tests see the stored text
// and not a value that loading has already converted.
TKORIniFile ReadIni(const QString& path) {
  TKORIniFile ini;
  ini.LoadFromFile(path);
  return ini;
}

// The id has to be set first, because LoadFromFile derives the name of the file from it.
void Load(TKORDatabaseSettings& settings, const QString& id) {
  settings.ID = id;
  settings.LoadFromFile();
}

}  // namespace

// The file exists but holds nothing, so loading succeeds and each field checked here shows its
// default. Saving afterwards shows how those defaults are written.
TEST(DatabaseSettings, AnEmptyDefinitionFileLoadsEveryDefault) {
  TFixtureTarget fixture;
  fixture.WriteProgramFile("empty.def", "");
  TKORDatabaseSettings settings;
  int changes = 0;
  // Installed before the load, so it counts what loading itself reports: one change for the whole
  // file, not one for each field.
  settings.OnChange = [&changes](TKORDatabaseSettings&) { ++changes; };
  Load(settings, "empty");
  EXPECT_EQ(changes, 1);

  EXPECT_EQ(settings.dbmsname, "default target");
  EXPECT_EQ(settings.targettype, "SQL");
  EXPECT_EQ(settings.TargetType(), TKORTargetType::SQL);
  EXPECT_EQ(settings.drivername, "");
  EXPECT_EQ(settings.reservedwordsfile, "reservedwords.txt");
  EXPECT_EQ(settings.invalidobjectnamechars, "");
  EXPECT_EQ(settings.BLOCKCOMMENTBEGIN, "//");
  EXPECT_EQ(settings.BLOCKCOMMENTEND, "//");
  EXPECT_EQ(settings.LINECOMMENT, "//");
  EXPECT_EQ(settings.QUOTE, "\"");
  EXPECT_EQ(settings.BRACKETBEGIN, "");
  EXPECT_EQ(settings.BRACKETEND, "");
  EXPECT_EQ(settings.TERMINATOR, ";");
  EXPECT_EQ(settings.BLOCKTERMINATOR, ";");
  EXPECT_EQ(settings.commit, "");
  EXPECT_EQ(settings.internaltextformat, TCaseMode::Mixed);
  EXPECT_EQ(settings.applyprefixto, ObjectTypeBit(KORObjectType::Entity));
  EXPECT_FALSE(settings.renativeimporteravailable);
  // Counts cannot be negative, so a sum of 0 means that all three lists are empty.
  EXPECT_EQ(settings.redbparams.Count() + settings.fedbparams.Count() + settings.moddbparams.Count(), 0);

  // Matched by position with the array of defaults below; a field added or moved here needs the
  // same change there. Only uniquealwaysnotnull and pkimplicitunique, at positions 3 and 4, are on
  // by default.
  const bool keyBehaviour[] = {settings.pkautoindexed,           settings.fkautoindexed,
                               settings.pkalwaysnotnull,         settings.uniquealwaysnotnull,
                               settings.pkimplicitunique,        settings.autonumberalwaysindexed,
                               settings.autonumberalwayspk,      settings.autonumberalwaysnotnull,
                               settings.pkontop,                 settings.fkonlytopk,
                               settings.indexesonkeysrequired};
  const bool keyBehaviourDefaults[] = {false, false, false, true, true, false, false, false, false, false, false};
  // The loop runs to the size of the first array, so the second must be at least as long. A
  // failure prints the position, which leads back to the field.
  for (size_t i = 0; i < std::size(keyBehaviour); ++i) EXPECT_EQ(keyBehaviour[i], keyBehaviourDefaults[i]) << i;

  for (int length : {settings.maxtablenamelength, settings.maxcolumnnamelength, settings.maxindexnamelength,
                     settings.maxdomainnamelength, settings.maxtriggernamelength, settings.maxsequencenamelength,
                     settings.maxprocedurenamelength, settings.maxviewnamelength, settings.maxconstraintnamelength})
    EXPECT_EQ(length, 30);

  // Matched by position as above, with 25 entries in each array. Off by default are triggers,
  // sequences, views, procedures, index options, column collation, and the last three: modify,
  // compare and commit.
  const bool supported[] = {settings.enableindexes,
                            settings.enablerefint,
                            settings.enabledomains,
                            settings.enabletriggers,
                            settings.enablesequences,
                            settings.enableviews,
                            settings.enableprocedures,
                            settings.enabletableoptions,
                            settings.enableindexoptions,
                            settings.enablerelationships,
                            settings.enablepkconstraintnames,
                            settings.enablefkconstraintnames,
                            settings.enableuniqueconstraintnames,
                            settings.enablechecktableconstraintnames,
                            settings.enablecheckcolumnconstraintnames,
                            settings.enablenotnullconstraintnames,
                            settings.enabledefaultconstraintnames,
                            settings.enabletableconstraints,
                            settings.enablecomments,
                            settings.enablecolumncollate,
                            settings.enablebeginendtablescripts,
                            settings.enablebeginendscripts,
                            settings.enablemodifydatabase,
                            settings.enablecomparedatabase,
                            settings.enablecommitoption};
  const bool supportedDefaults[] = {true, true, true, false, false, false, false, true, false, true, true, true, true,
                                    true, true, true, true, true, true, false, true, true, false, false, false};
  for (size_t i = 0; i < std::size(supported); ++i) EXPECT_EQ(supported[i], supportedDefaults[i]) << i;

  // These two lists begin with an empty entry that belongs to them. The lists without a default
  // are truly empty and do not hold one empty string.
  EXPECT_EQ(settings.IdxOrderCodeList, QStringList({"", "ASC", "DESC"}));
  EXPECT_EQ(settings.IdxTypeCodeList, QStringList({"", "UNIQUE"}));
  EXPECT_TRUE(settings.IdxCaseCodeList.isEmpty());
  EXPECT_TRUE(settings.IdxCompressionCodeList.isEmpty());
  EXPECT_EQ(settings.seqlabel, "Sequence");
  EXPECT_EQ(settings.seqslabel, "Sequences");
  EXPECT_TRUE(settings.EnableSeqIncrement && settings.EnableSeqMin && settings.EnableSeqMax && settings.EnableSeqCache);
  EXPECT_TRUE(settings.SeqCycleCodeList.isEmpty() && settings.SeqOrderCodeList.isEmpty() &&
              settings.SeqCacheCodeList.isEmpty());
  EXPECT_EQ(settings.autonumbertriggertemplate, "");
  EXPECT_EQ(settings.autoinclabel, "Identity");
  EXPECT_EQ(settings.simulateautonumber, 0);
  // The default "RCND" allows every action.
  EXPECT_EQ(settings.refintondelete,
            Actions({TKORReferentialAction::None, TKORReferentialAction::Restrict, TKORReferentialAction::Cascade,
                     TKORReferentialAction::SetNull, TKORReferentialAction::SetDefault}));
  // None is in the set although no letter stands for it. The letters are R for restrict, C for
  // cascade, N for set null and D for set default.
  EXPECT_EQ(settings.refintonupdate, Actions({TKORReferentialAction::None}));
  EXPECT_EQ(settings.SQLCreateTable, "");
  EXPECT_EQ(settings.SQLModifyTableComment, "");

  // The default reserved-words file is not there: said, not fatal.
  EXPECT_EQ(settings.LoadMessages(),
            QStringList({"The reserved-words file \"reservedwords.txt\" of target \"empty\" cannot be read; names are "
                         "not checked against reserved words."}));

  // Saved, the defaults give every key; all 56 templates are there and empty.
  const TKORIniFile saved = ReadIni(settings.SaveToFile());
  // The keys are listed from the saved file, so this shows that empty templates are written and
  // not left out. The number has to change whenever a template is added or removed.
  const QStringList templates = saved.KeyNames("sqlcommands");
  EXPECT_EQ(templates.size(), 56);
  for (const QString& key : templates) EXPECT_EQ(saved.ReadString("sqlcommands", key, "missing"), "") << key.toStdString();
  EXPECT_EQ(saved.ReadString("refint", "refintondelete"), "RCND");
  EXPECT_EQ(saved.ReadString("scriptelements", "InternalTextFormat"), "Mixed case");
}

TEST(DatabaseSettings, FixtureValuesComeThroughUnchanged) {
  TFixtureTarget fixture;
  TKORDatabaseSettings settings;
  Load(settings, "TESTSQL");  // ids are found without regard to case
  // No message also means that the reserved-words file named by the fixture was found and read.
  EXPECT_TRUE(settings.LoadMessages().isEmpty()) << settings.LoadMessages().join('\n').toStdString();

  EXPECT_EQ(settings.dbmsname, "Test SQL 1");
  // Semicolons and quotes inside a value are kept: the value is neither cut off as a comment nor
  // stripped of its quotes.
  EXPECT_EQ(settings.invalidobjectnamechars, ";'\"`[]");
  EXPECT_EQ(settings.QUOTE, "'");
  EXPECT_EQ(settings.BRACKETBEGIN, "\"");
  EXPECT_EQ(settings.commit, "COMMIT;");
  EXPECT_EQ(settings.internaltextformat, TCaseMode::Upper);
  EXPECT_EQ(settings.applyprefixto, ObjectTypeBit(KORObjectType::Entity) | ObjectTypeBit(KORObjectType::Index) |
                                        ObjectTypeBit(KORObjectType::View));
  EXPECT_EQ(settings.refilefilter, "SQL scripts (*.sql)|*.sql|All files (*.*)|*.*");
  // The text after the first equals sign belongs to the value, further equals signs included. The
  // codes #13#10 are left as they stand in this field, unlike in the trigger template below.
  EXPECT_EQ(settings.reInfoText,
            "Choose the SQL script to import.#13#10Statements end with \";\", names may be written in \"double quotes\" "
            "and A=B stays as it is.");
  // A parameter without a value stays in the list with its equals sign, so it can still be
  // offered.
  EXPECT_EQ(settings.fedbparams.GetText(), "SQLCREATEFILE=create.sql;SQLDROPFILE=drop.sql;DATABASEDIRECTORY=");
  // The parameter is asked for in lower case and found under its upper-case name.
  EXPECT_EQ(settings.redbparams.GetValue("username"), "SYSDBA");
  EXPECT_EQ(settings.maxconstraintnamelength, 18);
  EXPECT_EQ(settings.SeqCycleCodeList, QStringList({"", "CYCLE", "NO CYCLE"}));
  // Here the codes were turned into real line breaks on loading; saving turns them back.
  EXPECT_EQ(settings.autonumbertriggertemplate,
            "CREATE TRIGGER %triggername% FOR %tablename% BEFORE INSERT AS\r\nBEGIN\r\n  IF (NEW.%columnname% IS NULL) "
            "THEN NEW.%columnname% = NEXT VALUE FOR %seqname%;\r\nEND");
  EXPECT_EQ(settings.simulateautonumber, 2);
  EXPECT_EQ(settings.refintonupdate, Actions({TKORReferentialAction::None, TKORReferentialAction::Restrict,
                                              TKORReferentialAction::Cascade}));
  // Templates are raw text: "#13#10" stays for the filler to turn into a line break.
  EXPECT_EQ(settings.SQLCreateTable,
            "CREATE TABLE %tablename% (#13#10%tablecolumns%{,#13#10  %pkconstraint%}{,#13#10  %tableconstraints%}#13#10)"
            "%terminator%");
  EXPECT_EQ(settings.SQLCreateColumn, "%columnname% %datatype%{ DEFAULT %defaultvalue%}{ %notnull%}{ CHECK (%check%)}");
  EXPECT_EQ(settings.SQLModifyColumn, "");

  EXPECT_EQ(settings.ReservedWords().size(), 14);
  EXPECT_TRUE(settings.IsReservedWord("order"));
  EXPECT_FALSE(settings.IsReservedWord("customer"));
}

TEST(DatabaseSettings, SaveLoadSaveKeepsEveryFieldAndGoesToTheUsersFolder) {
  TFixtureTarget fixture;
  // Taken before anything is loaded or saved, and used both to prove the program's file untouched
  // and to build the expected result.
  const QByteArray original = TestSupport::ReadBytes(fixture.ProgramFolder() + "testsql.def");
  TKORDatabaseSettings first;
  Load(first, "testsql");
  first.dbmsname = "Test SQL 2";
  const QString path = first.SaveToFile();
  EXPECT_EQ(path, fixture.UserFolder() + "testsql.def");
  // The program's folder is never written.
  EXPECT_EQ(TestSupport::ReadBytes(fixture.ProgramFolder() + "testsql.def"), original);

  // The saved file is the original with one value changed: comments, order,
  // spelling and every other value stay as they were.
  QByteArray expected = original;
  // The text must occur in the fixture. If it did not, expected would stay equal to the original
  // and the comparison with the changed file would fail.
  expected.replace("dbmsname=Test SQL 1", "dbmsname=Test SQL 2");
  // Compared byte by byte, so line ends and blanks count as well.
  EXPECT_EQ(TestSupport::ReadBytes(path), expected);

  // Loaded again (now from the user's copy) and saved, nothing moves.
  TKORDatabaseSettings second;
  Load(second, "testsql");
  // The program's folder has a file for the same id, yet the user's copy is the one that was
  // loaded.
  EXPECT_EQ(second.FileName(), path);
  EXPECT_EQ(second.dbmsname, "Test SQL 2");
  // This save writes over the very file it was loaded from.
  second.SaveToFile();
  EXPECT_EQ(TestSupport::ReadBytes(path), expected);
}

// A password entered for a run never reaches the definition file; the
// parameter is still offered.
TEST(DatabaseSettings, SavingNeverWritesAParameterPassword) {
  TFixtureTarget fixture;
  TKORDatabaseSettings settings;
  Load(settings, "testsql");
  // The fixture's list has no password parameter, so storing one appends it. That is why PASSWORD
  // comes last in the saved text below.
  settings.fedbparams.StoreValue("PASSWORD", "fe-secret");
  // The key is spelled differently here to show that a password is recognised in any case, while
  // the spelling of the key is kept.
  settings.redbparams.StoreValue("Password", "re-secret");
  // A user name is not held back: it is written along with its value.
  settings.moddbparams.StoreValue("USERNAME", "admin");
  const QString path = settings.SaveToFile();
  const QByteArray bytes = TestSupport::ReadBytes(path);
  // Both passwords contain "secret", so one search over the raw bytes covers the two lists.
  EXPECT_FALSE(bytes.contains("secret")) << bytes.toStdString();
  const TKORIniFile saved = ReadIni(path);
  EXPECT_EQ(saved.ReadString("forwardengineering", "fedbparams"),
            "SQLCREATEFILE=create.sql;SQLDROPFILE=drop.sql;DATABASEDIRECTORY=;PASSWORD=");
  EXPECT_EQ(saved.ReadString("reverseengineering", "redbparams"), "DATABASEFILE=;USERNAME=SYSDBA;Password=");
  EXPECT_EQ(saved.ReadString("modifydatabase", "moddbparams"), "SQLMODIFYFILE=modify.sql;USERNAME=admin");
  EXPECT_EQ(settings.fedbparams.GetValue("PASSWORD"), "fe-secret") << "the session keeps it";

  // Whatever the password holds: nothing of it, the parameters after it stay.
  for (const QString& password : TestSupport::HostilePasswords()) {
    SCOPED_TRACE(password.toStdString());
    // Replaces the password of the round before, so the list does not grow and the expected text
    // is the same in each round.
    settings.redbparams.StoreValue("Password", password);
    const QByteArray written = TestSupport::ReadBytes(settings.SaveToFile());
    // An empty list means that no trace of this password was found in the file.
    EXPECT_EQ(TestSupport::PasswordMarksIn(written, password), QStringList());
    // path still fits, because each save in the loop writes to the same file.
    EXPECT_EQ(ReadIni(path).ReadString("reverseengineering", "redbparams"), "DATABASEFILE=;USERNAME=SYSDBA;Password=");
  }
}

TEST(DatabaseSettings, SetsAreReadAndWrittenInTheirOwnForms) {
  TFixtureTarget fixture;
  // The prefix names come in mixed case and in another order than the one used for writing, with
  // "Table" as a name that is not accepted. The letters in refintondelete include two that mean
  // nothing, and the template mixes coded breaks with a bare CR.
  fixture.WriteProgramFile("sets.def",
                           "[prefixes]\r\napplyprefixto=view;ENTITY;Index;Table\r\n"
                           "[refint]\r\nrefintondelete=xRq\r\nrefintonupdate=DC\r\n"
                           "[triggers]\r\nautonumbertriggertemplate=line 1#13#10line 2\rline 2b\r\n");
  TKORDatabaseSettings settings;
  Load(settings, "sets");
  EXPECT_EQ(settings.applyprefixto, ObjectTypeBit(KORObjectType::Entity) | ObjectTypeBit(KORObjectType::Index) |
                                        ObjectTypeBit(KORObjectType::View));
  // x and q are skipped and R still counts. None is added without a letter of its own.
  EXPECT_EQ(settings.refintondelete, Actions({TKORReferentialAction::None, TKORReferentialAction::Restrict}));
  EXPECT_EQ(settings.refintonupdate, Actions({TKORReferentialAction::None, TKORReferentialAction::Cascade,
                                              TKORReferentialAction::SetDefault}));
  // A bare CR inside the line breaks it as the code does.
  EXPECT_EQ(settings.autonumbertriggertemplate, "line 1\r\nline 2\r\nline 2b");

  // An editor may leave bare line ends; they are written as the file's code too.
  settings.autonumbertriggertemplate += "\nline 3";
  const TKORIniFile saved = ReadIni(settings.SaveToFile());
  // Written in a fixed order and spelling, not as they were read: "view;ENTITY;Index;Table"
  // becomes "Entity;Index;View".
  EXPECT_EQ(saved.ReadString("prefixes", "applyprefixto"), "Entity;Index;View");
  // None has no letter, so only R is written.
  EXPECT_EQ(saved.ReadString("refint", "refintondelete"), "R");
  // The order is fixed here too: "DC" was read and "CD" is written.
  EXPECT_EQ(saved.ReadString("refint", "refintonupdate"), "CD");
  // The coded break, the bare CR and the LF added above all end up as the same code, which keeps
  // the template on one line of the file.
  EXPECT_EQ(saved.ReadString("triggers", "autonumbertriggertemplate"), "line 1#13#10line 2#13#10line 2b#13#10line 3");

  struct Case {
    const char* text;
    TKORObjectTypeSet set;
  };
  // Parts are split at semicolons only and are not trimmed, so "Entity,Index,View" and " Entity"
  // each count as one unknown name and give an empty set.
  const Case prefixCases[] = {
      {"Entity,Index,View", 0},  // commas do not separate
      {"", 0},
      {"sequence;trigger", ObjectTypeBit(KORObjectType::Sequence) | ObjectTypeBit(KORObjectType::Trigger)},
      {" Entity", 0},
  };
  for (const Case& c : prefixCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(PrefixTargetsFromText(c.text), c.set);
  }
  EXPECT_EQ(PrefixTargetsToText(0), "");
  // With every bit set, the bits of object types that cannot take a prefix are ignored. The result
  // also shows the full order of writing.
  EXPECT_EQ(PrefixTargetsToText(~TKORObjectTypeSet(0)), "Entity;Trigger;Sequence;Index;View");
  // A repeated letter counts once: the two N give one N, and the output holds a single D.
  EXPECT_EQ(RefIntSetToText(RefIntSetFromText("NNdD")), "ND");
}

TEST(DatabaseSettings, BadValuesTakeTheirDefaultsWithAMessage) {
  TFixtureTarget fixture;
  // Eight entries cannot be used as they are: the target type, the driver, the text format, one
  // parameter, pkontop, two name lengths and simulateautonumber. The reserved-words file is a real
  // one of the fixture, so that no message about it joins the count. The unknown section and
  // pkautoindexed=2 are accepted without a message.
  fixture.WriteProgramFile("bad.def",
                           "[general]\r\ntargettype=Oracle\r\ndrivername=../../tmp/evil.DLL\r\n"
                           "reservedwordsfile=testsql_reserved.txt\r\n"
                           "[scriptelements]\r\nInternalTextFormat=upper case\r\n"
                           "[reverseengineering]\r\nredbparams=HOST=db;SERVER NAME=x;;PORT=3050\r\n"
                           "[keybehaviour]\r\npkontop=yes\r\npkautoindexed=2\r\n"
                           "[namelengths]\r\nmaxtablenamelength=0\r\nmaxcolumnnamelength=abc\r\nmaxviewnamelength=12\r\n"
                           "[autonumber]\r\nsimulateautonumber=7\r\n"
                           "[unknownsection]\r\nkey=value\r\n");
  TKORDatabaseSettings settings;
  Load(settings, "bad");
  EXPECT_EQ(settings.targettype, "SQL");
  EXPECT_EQ(settings.drivername, "");
  EXPECT_EQ(settings.internaltextformat, TCaseMode::Mixed);
  // The empty part between two semicolons disappears without a message. "SERVER NAME=x" is dropped
  // with one, and the parameters before and after it are kept.
  EXPECT_EQ(settings.redbparams.GetText(), "HOST=db;PORT=3050");
  EXPECT_FALSE(settings.pkontop);
  EXPECT_TRUE(settings.pkautoindexed);  // any integer other than 0 is true
  EXPECT_EQ(settings.maxtablenamelength, 30);
  EXPECT_EQ(settings.maxcolumnnamelength, 30);
  // A valid length is kept even though others in the same section were replaced.
  EXPECT_EQ(settings.maxviewnamelength, 12);
  EXPECT_EQ(settings.simulateautonumber, 0);

  const QStringList messages = settings.LoadMessages();
  // Must stop the test on a mismatch, because the lines below index the list up to 7.
  ASSERT_EQ(messages.size(), 8) << messages.join('\n').toStdString();
  EXPECT_EQ(messages[0], "The value \"Oracle\" of \"targettype\" in section \"general\" of \"bad.def\" is not a target "
                         "type; the default \"SQL\" is used.");
  EXPECT_EQ(messages[3], "The value \"yes\" of \"pkontop\" in section \"keybehaviour\" of \"bad.def\" is not a number; "
                         "the default \"0\" is used.");
  EXPECT_EQ(messages[4], "The value \"0\" of \"maxtablenamelength\" in section \"namelengths\" of \"bad.def\" is below "
                         "1; the default \"30\" is used.");
  EXPECT_TRUE(messages[2].startsWith("The parameter \"SERVER NAME=x\" of \"redbparams\"")) << messages[2].toStdString();
  // The driver's message comes last although the entry stands near the top of the file, so
  // messages do not strictly follow the order of the lines.
  EXPECT_TRUE(messages[7].startsWith("The driver \"../../tmp/evil.DLL\" in section \"general\" of \"bad.def\" is "
                                     "refused: "))
      << messages[7].toStdString();
}

TEST(DatabaseSettings, MissingFilesAndBadIdsAreRefusedClearly) {
  TFixtureTarget fixture;
  TKORDatabaseSettings settings;
  settings.ID = "nosuchtarget";
  try {
    settings.LoadFromFile();
    FAIL() << "expected an error";
  } catch (const EKORFileError& e) {
    EXPECT_EQ(e.Message(),
              "Database definition file \"nosuchtarget.def\" not found. Project is based on a non existing target DBMS.");
  }
  // The id becomes part of a file name. Separators, a parent folder and an empty id are therefore
  // refused, in saving as well as in loading.
  for (const char* id : {"../testsql", "a/b", "", ".."}) {
    SCOPED_TRACE(id);
    settings.ID = id;
    EXPECT_THROW(settings.LoadFromFile(), EKORNameError);
    EXPECT_THROW(settings.SaveToFile(), EKORNameError);
  }

  // A character the file cannot hold is refused and nothing is written.
  Load(settings, "testsql");
  settings.dbmsname = QString::fromUtf8("Test \xE2\x82\xAC");
  EXPECT_THROW(settings.SaveToFile(), EKORFormatError);
  // Loading made no copy in the user folder, so a file found here could only come from the refused
  // save.
  EXPECT_FALSE(QFile::exists(fixture.UserFolder() + "testsql.def"));
  // So is a line break in a template, which would break the file apart.
  settings.dbmsname = "Test";
  // Templates are kept as raw text and their breaks are not encoded on saving, as those of the
  // trigger template are. A real line break therefore has no form in which it could be stored. The
  // name was made valid again first, so that only the template can cause the error.
  settings.SQLDropTable = "DROP TABLE %tablename%\r\n;";
  EXPECT_THROW(settings.SaveToFile(), EKORFormatError);
  EXPECT_FALSE(QFile::exists(fixture.UserFolder() + "testsql.def"));
}

// Two separate questions are asked. IsLibraryDriver looks for a name followed by .DLL, in any
// case. LibraryFileName then also judges the name: a dash, a path, a blank or a letter outside
// ASCII gives an empty file name although the driver still counts as a library.
TEST(DatabaseSettings, TargetLibraryDriverMapsToASharedLibrary) {
  TKORDatabaseSettings settings;
  struct Case {
    const char* driver;
    bool library;
    const char* file;
  };
  const Case cases[] = {{"NexusDB2.DLL", true, "libNexusDB2.so"},
                        {"dbisam4.dll", true, "libdbisam4.so"},
                        {"oracle", false, ""},
                        {".DLL", false, ""},
                        {"db-beta.DLL", true, ""},
                        {"../dbbeta.DLL", true, ""},
                        {"db beta.DLL", true, ""},
                        {"db\xC3\xA4.DLL", true, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.driver);
    settings.drivername = QString::fromUtf8(c.driver);
    EXPECT_EQ(settings.IsLibraryDriver(), c.library);
    EXPECT_EQ(settings.LibraryFileName(), c.file);
  }
}

TEST(DatabaseSettings, BracketNameEscapesTheClosingBracket) {
  struct Case {
    const char* name;
    const char* begin;
    const char* end;
    QString in, bracketed, unbracketed;
  };
  // A closing bracket inside the name is doubled, an opening one is not. A name that is already
  // bracketed correctly is left alone: in "[a]]b]" the inner bracket is doubled. "[a]; DROP TABLE
  // t; --[b]" also starts and ends with brackets, but the one after a stands alone, so the whole
  // text is taken as a plain name: both closing brackets are doubled and a new pair is put around
  // it.
  const Case cases[] = {
      {"plain", "[", "]", "Order", "[Order]", "Order"},
      {"closing bracket", "[", "]", "a]b", "[a]]b]", "a]b"},
      {"injection", "[", "]", "x]; DROP TABLE t; --", "[x]]; DROP TABLE t; --]", "x]; DROP TABLE t; --"},
      {"already bracketed", "[", "]", "[Order]", "[Order]", "Order"},
      {"already escaped", "[", "]", "[a]]b]", "[a]]b]", "a]b"},
      {"opening only", "[", "]", "[a", "[[a]", "[a"},
      {"bracket inside", "[", "]", "[a]; DROP TABLE t; --[b]", "[[a]]; DROP TABLE t; --[b]]]",
       "[a]; DROP TABLE t; --[b]"},
      {"double quotes", "\"", "\"", "say \"hi\"", "\"say \"\"hi\"\"\"", "say \"hi\""},
      {"backquotes", "`", "`", "a`b", "`a``b`", "a`b"},
      {"no brackets", "", "", "a]b", "a]b", "a]b"},
      {"empty", "[", "]", "", "", ""},
  };
  TKORDatabaseSettings settings;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set anew for each case because they all share one settings object. With both brackets empty,
    // the name passes through unchanged.
    settings.BRACKETBEGIN = c.begin;
    settings.BRACKETEND = c.end;
    const QString bracketed = settings.BracketName(c.in);
    EXPECT_EQ(bracketed, c.bracketed);
    // Unbracketing is applied to the result above, not to the input. "[Order]" therefore comes
    // back as "Order" and not as it went in.
    EXPECT_EQ(settings.UnbracketName(bracketed), c.unbracketed);
  }
}

TEST(DatabaseSettings, QuoteLiteralDoublesTheQuoteCharacter) {
  struct Case {
    const char* quote;
    QString in, out;
    // Rows that leave this out get false, so only the rows ending in true treat the backslash as
    // an escape character.
    bool escapeBackslash = false;
  };
  // An outer pair of single or double quotes is taken off before the text is quoted with QUOTE, so
  // 'abc' becomes "abc". Quotes left inside are doubled unless they already come in pairs. 'a''
  // loses its outer pair, leaving a and one quote; that quote is doubled and the text wrapped,
  // which gives 'a'''. A single quote on its own is no pair: doubled and wrapped, it becomes four.
  // An empty text stays empty and does not turn into an empty literal.
  const Case cases[] = {
      {"\"", "'abc'", "\"abc\""},
      {"'", "it's", "'it''s'"},
      {"'", "'it's'", "'it''s'"},
      {"'", "'it''s'", "'it''s'"},  // already a literal: not doubled again
      {"'", "''", "''"},
      {"'", "'a''", "'a'''"},  // a lone quote inside: quoted anew
      {"'", "x'; DROP TABLE t; --", "'x''; DROP TABLE t; --'"},
      {"'", "\"a\"", "'a'"},
      {"'", "'", "''''"},
      {"", "it's", "'it''s'"},  // no QUOTE: the standard quote
      {"'", "", ""},
      {"'", "a\\b", "'a\\b'"},  // a backslash is no escape by default
      // Where it is one, it is doubled: a trailing backslash cannot swallow the
      // closing quote and no escape sequence reaches the server.
      {"'", "a\\", "'a\\\\'", true},
      {"'", "\\'; DROP TABLE t; --", "'\\\\''; DROP TABLE t; --'", true},
      // A quoted text holding a backslash is quoted anew where it escapes.
      {"'", "'\\''; DROP TABLE t; --'", "'\\\\''''; DROP TABLE t; --'", true},
      {"'", "C:\\n\\t", "'C:\\\\n\\\\t'", true},
  };
  TKORDatabaseSettings settings;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in.toStdString());
    settings.QUOTE = c.quote;
    // Assigned in every round, since the settings object is shared and a true would otherwise
    // carry over to the next row.
    settings.ESCAPEBACKSLASH = c.escapeBackslash;
    EXPECT_EQ(settings.QuoteLiteral(c.in), c.out);
  }
}

TEST(DatabaseSettings, ParameterKeysAndCaptions) {
  TKORSettingsList definition;
  // The definition says which parameters exist and the second list holds their values. The keys
  // are spelled differently in the two on purpose, because they are matched without regard to
  // case.
  definition.AddFromNameValueLines(
      {"SQLCreateFile=a.sql", "DATABASEFILE=", "SQLDROPFILE=", "DatabaseDirectory=", "USERNAME=x", "SQLMODIFYFILE="});
  TKORSettingsList values;
  values.AddFromNameValueLines({"SQLCREATEFILE=/tmp/create.sql", "DATABASEFILE=", "SQLDROPFILE=/tmp/drop.sql",
                                "DATABASEDIRECTORY=", "USERNAME=sysdba"});
  QStringList files{"kept"};
  // Returns how many entries were added, not the length of the list: "kept" was there before,
  // stays in front and is not counted. The empty DATABASEFILE and the SQLMODIFYFILE that has no
  // entry in values add nothing.
  EXPECT_EQ(GetFileParamValues(definition, values, files), 2);
  EXPECT_EQ(files, QStringList({"kept", "/tmp/create.sql", "/tmp/drop.sql"}));
  QStringList folders;
  // An empty folder value, in contrast, is added and counted.
  EXPECT_EQ(GetDirectoryParamValues(definition, values, folders), 1);
  EXPECT_EQ(folders, QStringList({""}));

  const char* keys[] = {"SERVERNAME", "DATABASENAME", "HOST",     "PORT",          "USENTLOGIN",  "DATABASEDIRECTORY",
                        "DATABASEFILE", "USERNAME",   "PASSWORD", "SQLCREATEFILE", "SQLDROPFILE", "SQLMODIFYFILE"};
  for (const char* key : keys) {
    SCOPED_TRACE(key);
    EXPECT_FALSE(ParamCaption(key).isEmpty());
    // The key goes in as lower case and must come back in upper case. This also requires that no
    // two keys share a caption, or one of them would come back as the other.
    EXPECT_EQ(ParamKeyFromCaption(ParamCaption(QString::fromLatin1(key).toLower())), key);
  }
  EXPECT_EQ(ParamCaption("usentlogin"), "Windows authentication");
  EXPECT_EQ(ParamCaption("SQLMODIFYFILE"), "SQL modify file");
  // An unknown key gives an empty caption and no error.
  EXPECT_EQ(ParamCaption("OTHER"), "");
  EXPECT_EQ(ParamKeyFromCaption("server name"), "");  // captions compare exactly
}
