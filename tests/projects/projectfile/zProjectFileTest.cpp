#include <gtest/gtest.h>

#include "passwordcases.h"
#include "zProjectFixture.h"
#include "zProjects.h"
#include "zElementCheck.h"
#include "zFileFormat.h"
#include "zProjectFileBytes.h"
#include "zVersionText.h"
#include "zFolders.h"
#include "zXml.h"

#include "zAttributeIDs.h"
#include "zConstraint.h"
#include "zDomain.h"
#include "zEncoding.h"
#include "zGroupbox.h"
#include "zIndex.h"
#include "zProcedure.h"
#include "zSequence.h"
#include "zSideBySide.h"
#include "zSubCategory.h"
#include "zSubCategoryConnection.h"
#include "zTrigger.h"
#include "zView.h"

#include <QDir>
#include <QFile>

#include <unistd.h>

using namespace TestSupport;

namespace {

// Archives three versions of the project, the second deleted.
void ArchiveThree(TKORProject& project) {
  for (const char* label : {"First & foremost", "Second", "Third"}) {
    std::unique_ptr<TKORVersionInfo> entry = project.Versions().NewVersionInfo();
    entry->SetVersionLabel(QString::fromLatin1(label));
    entry->SetComments(QStringLiteral("about <%1>").arg(QString::fromLatin1(label)));
    project.ArchiveVersion(std::move(entry));
  }
  project.Versions().MarkDeleted(QStringLiteral("2"));
}

// The small model with three archived versions (the second deleted), saved.
void SaveSmallProject(TKORProject& project, const QString& fileName) {
  BuildSmallModel(project);
  ArchiveThree(project);
  project.SetFileName(fileName);
  project.SaveProject();
}

template <class T>
T* AddObject(TKORDataDictionary& dictionary, TKORObjectType type, const QString& name) {
  auto* object = dictionary.AddNewObject<T>(type);
  object->SetName(name);
  return object;
}

// Every kind of top-level object and child beside the small model, with texts
// that need escapes, character references and kept line breaks, texts and a
// symbol body that look like password elements (written as they stand), and
// a setting of connection parameters that holds a password (left out).
void AddEveryKind(TKORProject& project, const TSmallModel& model) {
  TKORDataDictionary& dictionary = project.DataDictionary();
  dictionary.DDSETTINGS().StoreValue(QStringLiteral("BeginDatabaseScript"), QStringLiteral("-- begin\r\n"));
  dictionary.DDSETTINGS().StoreValue(QStringLiteral("DBPARAMS"),
                                     QStringLiteral("<USER>me</USER>\r\n<PASSWORD>db-pw</PASSWORD>\r\n<PORT>1</PORT>"));
  auto* money = AddObject<TKORDomain>(dictionary, KORObjectType::Domain, QStringLiteral("MONEY"));
  money->DataType().SetTypeName(QStringLiteral("NUMERIC"));
  money->DataType().SetLength(QStringLiteral("12"));
  money->SetCheckConstraint(QStringLiteral("VALUE >= 0"));
  money->SetDefaultValue(QStringLiteral("0"));
  money->SetDescription(QStringLiteral("Betr\u00E4ge in \u20AC and \U0001F600"));

  TKOREntity* customer = model.customer;
  customer->SetToDo(QStringLiteral("Pr\u00FCfen: \u65E5\u672C \"quoted\" a\0b"));
  customer->SetAbbreviation(QStringLiteral("CUS"));
  customer->SetEndTableScript(QStringLiteral("\r\n-- ends with breaks\r\n\n"));
  TKORAttribute* name = customer->AddChild<TKORAttribute>();
  name->SetName(QStringLiteral("PASSWORD"));
  name->GetDataType().SetTypeName(QStringLiteral("VARCHAR"));
  name->GetDataType().SetLength(QStringLiteral("40"));
  name->SetDescription(QStringLiteral("Password hash; <PASSWORD>kept as written</PASSWORD> lone\rCR"));
  name->SetDefaultValue(QStringLiteral("'n/a'"));
  name->SetCheckConstraint(QStringLiteral("PASSWORD <> ''"));
  name->SetNotNull(true);
  TKORAttribute* balance = customer->AddChild<TKORAttribute>();
  balance->SetName(QStringLiteral("BALANCE"));
  balance->SetDomainID(money->ID());
  TKORIndex* index = customer->AddChild<TKORIndex>();
  index->AttributeIDs() << QString::number(name->ID());
  index->SetIndexType(QStringLiteral("UNIQUE"));
  TKORTrigger* trigger = customer->AddChild<TKORTrigger>();
  trigger->SetCode(QStringLiteral("CREATE TRIGGER %triggername%\r\nBEGIN\r\n  -- \u00BFqu\u00E9?\r\nEND\r\n"));
  customer->AddTableConstraint(ConstraintType::Check, ConstraintLevel::TableConstraint)
      ->SetValue(QStringLiteral("BALANCE > 0 AND PASSWORD <> 'x'"));

  auto* numbers = AddObject<TKORSequence>(dictionary, KORObjectType::Sequence, QStringLiteral("ORDER_NO"));
  numbers->SetSeed(-5);
  numbers->SetMax(QStringLiteral("999999"));
  auto* procedure = AddObject<TKORProcedure>(dictionary, KORObjectType::Procedure, QStringLiteral("CLEAN_UP"));
  procedure->SetCode(procedure->Code() + QStringLiteral("AS\r\nBEGIN\r\n  DELETE FROM ORDERS WHERE 1 < 0;\r\nEND"));
  auto* view = AddObject<TKORView>(dictionary, KORObjectType::View, QStringLiteral("RICH"));
  view->SetCode(QStringLiteral("CREATE VIEW %viewname% AS\r\nSELECT * FROM CUSTOMER WHERE NAME > '\u00C6'\r\n"));
  auto* note = AddObject<TKORTextArea>(dictionary, KORObjectType::TextArea, QStringLiteral("NOTE"));
  note->SetText(QStringLiteral("\r\nKeep <ORDERS> & CUSTOMER in step.\r\n\u201Cquoted\u201D &lt;PASSWORD&gt;\r\n"));
  AddObject<TKORGroupbox>(dictionary, KORObjectType::Groupbox, QStringLiteral("SALES"));
  auto* kind = AddObject<TKORSubCategory>(dictionary, KORObjectType::SubCategory, QStringLiteral("KIND"));
  kind->SetAOID(customer->ID());
  for (const auto& [parent, child] : {std::pair<TKORNamedObject*, TKORNamedObject*>{customer, kind}, {kind, model.orders}}) {
    auto* connection = dictionary.AddNewObject<TKORSubCategoryConnection>(KORObjectType::SubCategoryConnection);
    connection->SetParentObjectID(parent->ID());
    connection->SetChildObjectID(child->ID());
  }
  model.placed->SetParentPhrase(QStringLiteral("places & pays"));
  model.sub->AddSymbol({QStringLiteral("TEXTC"), note->ID(), QStringLiteral("<L>1</L>\r\n<PASSWORD>x</PASSWORD>")});
}

QString CurrentVersion(const TKORProject& project) {
  return WriteVersionXML(nullptr, &project.ProjectSettings(), &project.DataDictionary(), &project.Diagrams());
}

}  // namespace

TEST(ProjectFileTest, SaveWritesTheLayoutAndOpenReadsItBack) {
  TSavedProject saved;
  QString written;
  {
    TKORProject project;
    BuildSmallModel(project);
    ArchiveThree(project);
    project.SetFileName(saved.fileName);
    ASSERT_TRUE(project.SaveProject());
    EXPECT_EQ(project.FileFormat(), QStringLiteral("41"));
    EXPECT_EQ(project.GetCreated(), QStringLiteral("2024-05-01"));
    EXPECT_EQ(project.GetModified(), QStringLiteral("2024-05-01"));
    written = CurrentVersion(project);
    EXPECT_FALSE(project.IsModified());
  }

  const QByteArray bytes = ReadBytes(saved.fileName);
  EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?><quintor>\r\n\r\n"
                               "<FILEFORMATVERSION>41</FILEFORMATVERSION>\r\n<VERSION>\r\n<PROJECTSETTINGS>"));
  EXPECT_TRUE(bytes.endsWith("</VERSION>\r\n\r\n</quintor>"));
  EXPECT_EQ(bytes.count("\n"), bytes.count("\r\n")) << "every line ends with CR LF";
  EXPECT_EQ(bytes.count("<VERSION>"), 3) << "the current version and the two archived ones not deleted";
  EXPECT_EQ(bytes.count("<VERSIONINFO>"), 2);
  EXPECT_FALSE(bytes.contains("s3cr3t-pw"));
  EXPECT_TRUE(bytes.contains("Shop &amp; Co"));
  EXPECT_TRUE(bytes.contains("&#8364;")) << "a character outside ISO-8859-1 is a character reference";
  EXPECT_TRUE(bytes.contains("\xE9t\xE9")) << "Latin-1 characters are single bytes";
  // The current version is one piece: no VERSIONINFO inside it.
  const qsizetype firstEnd = bytes.indexOf("</VERSION>");
  EXPECT_EQ(bytes.left(firstEnd).indexOf("<VERSIONINFO>"), -1);
  // Pieces 5 and 6 meet without anything between them.
  EXPECT_EQ(bytes.mid(firstEnd, 19), QByteArray("</VERSION><VERSION>"));

  TKORProject reopened;
  reopened.OpenProject(saved.fileName);
  EXPECT_EQ(CurrentVersion(reopened), written);
  EXPECT_EQ(reopened.FileFormat(), QStringLiteral("41"));
  EXPECT_EQ(reopened.GetDescription(), QStringLiteral("Orders <all> of them\r\nline two \xE9t\xE9 \u20AC"));
  EXPECT_EQ(reopened.Diagrams().Count(), 2);
  QStringList labels;
  reopened.Versions().GetVersionLabels(labels, 2, false);
  EXPECT_EQ(labels, QStringList({"Third", "First & foremost"}));
  EXPECT_EQ(reopened.Versions().FindByNumber(QStringLiteral("1"))->Comments(), QStringLiteral("about <First & foremost>"));
  EXPECT_FALSE(reopened.IsModified());
  // The password stays in memory for the session only.
  EXPECT_TRUE(reopened.DataDictionary().DDSETTINGS().GetValue(QStringLiteral("PASSWORD")).isEmpty());
}

// The file bytes are pinned down whole: a faster writer must give every byte
// the earlier one gave, for every kind of object and every awkward text.
TEST(ProjectFileTest, SavedFileKeepsItsBytes) {
  TSavedProject saved;
  TKORProject project;
  AddEveryKind(project, BuildSmallModel(project));
  ArchiveThree(project);
  project.SetFileName(saved.fileName);
  project.SaveProject();

  // The file names the folder it was saved in.
  QByteArray bytes = ReadBytes(saved.fileName);
  bytes.replace(QDir::toNativeSeparators(saved.dir.path()).toLatin1(), "FOLDER");
  const QByteArray expected = ReadBytes(QStringLiteral(QUINTOR_TEST_DATA "/everykind.qtr"));
  ASSERT_FALSE(expected.isEmpty());
  EXPECT_EQ(bytes, expected);
  for (const char* secret : {"s3cr3t-pw", "db-pw"}) EXPECT_FALSE(bytes.contains(secret)) << secret;
  for (const char* text : {"&lt;PASSWORD&gt;kept as written&lt;/PASSWORD&gt;", "<PASSWORD>x</PASSWORD>"})
    EXPECT_TRUE(bytes.contains(text)) << text;
  EXPECT_FALSE(project.IsModified());

  // A second save of the opened file writes the same bytes again.
  TKORProject reopened;
  reopened.OpenProject(saved.fileName);
  reopened.SaveProject();
  QByteArray again = ReadBytes(saved.fileName);
  again.replace(QDir::toNativeSeparators(saved.dir.path()).toLatin1(), "FOLDER");
  EXPECT_EQ(again, expected);
}

// A large version goes into the file in pieces; the file holds what the whole
// text gives. Texts that look like password elements, or open one in one
// object and close it far later, are written as they stand wherever the
// pieces end.
TEST(ProjectFileTest, ALargeVersionIsWrittenInPiecesAsOneText) {
  TSavedProject saved;
  TKORProject project;
  BuildSmallModel(project);
  const QString filler(2000, u'x');
  for (int i = 0; i < 400; ++i) {
    auto* entity = AddObject<TKOREntity>(project.DataDictionary(), KORObjectType::Entity,
                                         QStringLiteral("T%1").arg(i));
    QString description = filler;
    if (i % 50 == 7 && (i < 100 || i > 300)) description += QStringLiteral(" <Password>hidden %1</Password> \u20AC").arg(i);
    if (i == 100) description += QStringLiteral(" <PASSWORD>opens here");
    if (i == 300) description += QStringLiteral(" and closes here</PASSWORD>");
    entity->SetDescription(description);
  }
  project.SetFileName(saved.fileName);
  project.SaveProject();

  const QByteArray version = EncodeLatin1WithCharRefs(XmlTrimText(CurrentVersion(project)));
  ASSERT_GT(version.size(), 400000);
  const QByteArray bytes = ReadBytes(saved.fileName);
  const qsizetype start = bytes.indexOf("<VERSION>");
  EXPECT_EQ(bytes.mid(start, version.size()), version);
  EXPECT_EQ(bytes.mid(start + version.size()), QByteArray("\r\n</quintor>"));
  for (const char* kept : {"&lt;Password&gt;hidden 7&lt;/Password&gt;", "&lt;Password&gt;hidden 357&lt;/Password&gt;",
                           "&lt;PASSWORD&gt;opens here", "<NAME>T200</NAME>", "and closes here&lt;/PASSWORD&gt;"})
    EXPECT_TRUE(bytes.contains(kept)) << kept;
  EXPECT_FALSE(project.IsModified());
}

// Values of megabytes come back from the file as they were saved: one that is
// most of its object's element and one with escapes, one in each of two
// objects read one after the other, code after a long description; the
// fields after a long value read as they stand, and each value is a whole
// text of its own (ending in the end mark a text has).
TEST(ProjectFileTest, LongValuesComeBackWhole) {
  TSavedProject saved;
  TKORProject project;
  BuildSmallModel(project);
  TKORDataDictionary& dictionary = project.DataDictionary();
  const QString plain = QString(3 << 20, u'p') + QStringLiteral("\u00E9nd");
  const QString escaped = QString(3 << 20, u'e') + QStringLiteral(" & <end> \"\u20AC\"");
  auto* first = AddObject<TKOREntity>(dictionary, KORObjectType::Entity, QStringLiteral("FIRST"));
  first->SetDescription(plain);
  TKORAttribute* firstColumn = first->AddChild<TKORAttribute>();
  firstColumn->SetName(QStringLiteral("AFTER_THE_DESCRIPTION"));
  auto* second = AddObject<TKOREntity>(dictionary, KORObjectType::Entity, QStringLiteral("SECOND"));
  second->SetDescription(QString(2 << 20, u's'));
  auto* third = AddObject<TKOREntity>(dictionary, KORObjectType::Entity, QStringLiteral("THIRD"));
  third->SetDescription(escaped);
  auto* procedure = AddObject<TKORProcedure>(dictionary, KORObjectType::Procedure, QStringLiteral("PROC"));
  procedure->SetDescription(QString(1 << 20, u'd'));
  procedure->SetCode(QString(3 << 20, u'c'));
  project.SetFileName(saved.fileName);
  project.SaveProject();
  const QByteArray bytes = ReadBytes(saved.fileName);

  TKORProject reopened;
  reopened.OpenProject(saved.fileName);
  const auto find = [&reopened](const char* name) {
    return dynamic_cast<TKORDatabaseObject*>(reopened.DataDictionary().FindByName(QString::fromLatin1(name)));
  };
  ASSERT_TRUE(find("FIRST") && find("SECOND") && find("THIRD") && find("PROC"));
  auto* reopenedProcedure = dynamic_cast<TKORProcedure*>(find("PROC"));
  ASSERT_NE(reopenedProcedure, nullptr);
  const QStringList values = {find("FIRST")->Description(), find("SECOND")->Description(),
                              find("THIRD")->Description(), reopenedProcedure->Description(),
                              reopenedProcedure->GetCode()};
  const QStringList expected = {plain, QString(2 << 20, u's'), escaped, QString(1 << 20, u'd'),
                                QString(3 << 20, u'c')};
  for (qsizetype i = 0; i < values.size(); ++i) {
    EXPECT_TRUE(values[i] == expected[i]) << "value " << i;
    EXPECT_EQ(values[i].utf16()[values[i].size()], 0) << "value " << i;
  }
  auto* reopenedFirst = dynamic_cast<TKOREntity*>(find("FIRST"));
  ASSERT_NE(reopenedFirst, nullptr);
  EXPECT_NE(reopenedFirst->Attributes().FindByName(QStringLiteral("AFTER_THE_DESCRIPTION")), nullptr);
  EXPECT_TRUE(WriteVersionXML(nullptr, &reopened.ProjectSettings(), &reopened.DataDictionary(),
                              &reopened.Diagrams()) == WriteVersionXML(nullptr, &project.ProjectSettings(),
                                                                       &project.DataDictionary(), &project.Diagrams()));
  reopened.SaveProject();
  EXPECT_TRUE(ReadBytes(saved.fileName) == bytes);
}

TEST(ProjectFileTest, SavingWithoutArchivedVersionsEndsWithTheCurrentVersion) {
  TSavedProject saved;
  TKORProject project;
  BuildSmallModel(project);
  project.SetFileName(saved.fileName);
  project.SaveProject();
  EXPECT_TRUE(ReadBytes(saved.fileName).endsWith("\r\n</DIAGRAMS>\r\n</VERSION>\r\n</quintor>"));
}

TEST(ProjectFileTest, IsModifiedFollowsTheModelTheSettingsAndTheVersions) {
  TSavedProject saved;
  TKORProject project;
  TSmallModel model = BuildSmallModel(project);
  EXPECT_TRUE(project.IsModified()) << "no file yet";
  project.SetFileName(saved.fileName);
  project.SaveProject();
  EXPECT_FALSE(project.IsModified());

  saved.clock.Set(kSavedProjectDay.addDays(1));
  project.SaveProject();
  EXPECT_EQ(project.GetModified(), QStringLiteral("2024-05-02"));
  EXPECT_EQ(project.GetCreated(), QStringLiteral("2024-05-01"));
  EXPECT_FALSE(project.IsModified()) << "the date of the save is not a change";

  // A copy of the file opened where it lies now holds the folder it was saved
  // in: being moved is no change.
  const QString copy = saved.dir.filePath(QStringLiteral("moved.qtr"));
  ASSERT_TRUE(QFile::copy(saved.fileName, copy));
  {
    TKORProject moved;
    moved.OpenProject(copy);
    EXPECT_FALSE(moved.IsModified());
  }

  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"entity renamed", [&] { model.orders->SetName(QStringLiteral("PURCHASES")); }},
      {"author", [&] { project.SetAuthor(QStringLiteral("Someone else")); }},
      {"diagram setting", [&] { model.sub->SetNotation(1); }},
      {"display preference", [&] { project.Diagrams().DisplayPreferences().SetValue(QStringLiteral("PKIndicator"), QStringLiteral("#")); }},
      {"version archived", [&] { project.ArchiveVersion(project.Versions().NewVersionInfo()); }},
      {"version relabelled", [&] { project.Versions().Entry(0)->SetPropertyValue(QStringLiteral("VersionLabel"), QStringLiteral("Renamed")); }},
      {"version commented", [&] { project.Versions().Entry(0)->SetComments(QStringLiteral("new comment")); }},
      {"version deleted", [&] { project.Versions().MarkDeleted(QStringLiteral("1")); }},
  };
  for (const auto& [name, change] : changes) {
    SCOPED_TRACE(name);
    change();
    EXPECT_TRUE(project.IsModified());
    project.SaveProject();
    EXPECT_FALSE(project.IsModified());
  }
}

TEST(ProjectFileTest, DamagedFilesFailToOpenAndSayWhy) {
  TSavedProject saved;
  {
    TKORProject project;
    SaveSmallProject(project, saved.fileName);
  }
  const QByteArray good = ReadBytes(saved.fileName);
  auto replaced = [&good](const QByteArray& from, const QByteArray& to) {
    QByteArray bytes = good;
    const qsizetype at = bytes.indexOf(from);
    if (at < 0) throw std::runtime_error(from.toStdString());
    return bytes.replace(at, from.size(), to);
  };
  // Whole as a file, but the current version's text ends at the inner end tag.
  QByteArray nestedVersion = good;
  nestedVersion.insert(nestedVersion.indexOf("</VERSION>"), "</VERSION>");
  nestedVersion.insert(nestedVersion.indexOf("<VERSION>") + 9, "<VERSION>");
  struct Case {
    const char* name;
    QByteArray bytes;
    const char* message;
  };
  const Case cases[] = {
      {"version inside the version", nestedVersion, "The project version is damaged: the element \"VERSION\""},
      {"cut in half", good.left(good.size() / 2), "is not closed; the text ends before it does"},
      {"cut inside a tag", good.left(good.indexOf("</DATADICT>") + 4), "the text ends inside a tag"},
      {"closing root tag missing", good.left(good.size() - 10), "the element \"quintor\" that starts on line 1 is not closed"},
      {"entity end tag missing", replaced("</ENT>", ""), "the element \"ENT\" that starts on line"},
      {"colour not a number", replaced("<DEFENTCOLOR>16777215", "<DEFENTCOLOR>white"),
       "Display preference \"DefEntColor\" must be a whole number, not \"white\""},
      {"background not a number", replaced("<BGCOLOR>8421440", "<BGCOLOR>teal"),
       "element \"BGCOLOR\" must be a whole number, not \"teal\""},
      // Wider than any canvas can draw: its pixels would overflow.
      {"diagram too wide", replaced("<W>9900", "<W>2147483647"),
       "element \"W\" is 2147483647; a diagram is 1 to 1000000 units wide and high"},
      {"diagram of no height", replaced("<H>9000", "<H>0"), "element \"H\" is 0"},
      {"last ID not a number", replaced("<LASTID>", "<LASTID>x"), "LASTID"},
      {"symbol ID not a number", replaced("<ENTC>\r\n<ID>", "<ENTC>\r\n<ID>x"), "the object ID must be a whole number"},
      {"archived version number not a number", replaced("<VERSIONNUMBER>3", "<VERSIONNUMBER>three"),
       "the version number must be a whole number, not \"three\""},
      {"no target", replaced("<DBID>testsql</DBID>", ""), "names no target DBMS"},
      {"setting holds an element", replaced("<AUTHOR>", "<AUTHOR><X>1</X>"),
       "The setting \"AUTHOR\" holds an element; a setting holds text only."},
      {"setting value too long", replaced("<AUTHOR>", QByteArray("<AUTHOR>") + QByteArray(kMaxProjectTextRun + 1, 'a')),
       "is longer than 64 MB, more than any value of a project may be"},
      {"object value too long", replaced("<DESC>Buyers", QByteArray("<DESC>") + QByteArray(kMaxProjectTextRun + 1, 'a')),
       "is longer than 64 MB"},
      {"no version", QByteArray("<?xml version=\"1.0\"?><quintor>\r\n<FILEFORMATVERSION>41</FILEFORMATVERSION>\r\n</quintor>"),
       "it holds no project version"},
      {"unknown format", QByteArray("<quintor></quintor>"), "Unsupported file format."},
      {"format 30 without a version", QByteArray("<quintor><FILEFORMATVERSIONNUMBER>3</FILEFORMATVERSIONNUMBER></quintor>"),
       "damaged.qtr\" is damaged: it holds no project version"},
      {"later format", replaced("<FILEFORMATVERSION>41", "<FILEFORMATVERSION>42"),
       "was written by a later version of the program (file format 42)"},
      {"format 410", replaced("<FILEFORMATVERSION>41", "<FILEFORMATVERSION>410"), "(file format 410)"},
      // Text of the file is never taken for a placeholder of the message.
      {"end tag that looks like a placeholder", replaced("</ENT>", "</%1>"), "is not closed before \"</%1>\" on line"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString damaged = saved.dir.filePath(QStringLiteral("damaged.qtr"));
    WriteBytes(damaged, c.bytes);
    TKORProject project;
    try {
      project.OpenProject(damaged);
      ADD_FAILURE() << "opened";
    } catch (const EKORFormatError& e) {
      EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.message))) << e.Message().toStdString();
    }
    EXPECT_EQ(project.DataDictionary().Count(), 0) << "nothing of the file is in the project";
    EXPECT_EQ(project.Diagrams().Count(), 0);
    EXPECT_EQ(project.Versions().Count(), 0);
  }
}

// A file another tool wrote in UTF-8, and says so in its declaration, is read
// as UTF-8; one whose bytes are not UTF-8 after all is refused.
TEST(ProjectFileTest, AFileDeclaredAsUtf8IsReadAsUtf8) {
  TSavedProject saved;
  QString description;
  {
    TKORProject project;
    SaveSmallProject(project, saved.fileName);
    description = project.GetDescription();
  }
  QString text = DecodeWindows1252(ReadBytes(saved.fileName));
  ASSERT_TRUE(text.contains(QStringLiteral("encoding=\"iso-8859-1\"")));
  text.replace(QStringLiteral("encoding=\"iso-8859-1\""), QStringLiteral("encoding='UTF-8'"));
  // The euro sign as the file holds it, a reference, and as UTF-8 bytes.
  text.replace(QStringLiteral("&#8364;"), QStringLiteral("\u20AC"));
  WriteBytes(saved.fileName, "\xEF\xBB\xBF" + text.toUtf8());
  {
    TKORProject project;
    project.OpenProject(saved.fileName);
    EXPECT_EQ(project.GetDescription(), description);
    ASSERT_NE(project.DataDictionary().FindEntity(QStringLiteral("CUSTOMER")), nullptr);
  }

  WriteBytes(saved.fileName, text.toUtf8().replace("\xC3\xA9", "\xE9"));
  TKORProject project;
  try {
    project.OpenProject(saved.fileName);
    ADD_FAILURE() << "opened";
  } catch (const EKORFormatError& e) {
    EXPECT_TRUE(e.Message().contains(QStringLiteral("declares the UTF-8 encoding, but its text is not UTF-8")))
        << e.Message().toStdString();
  }
  EXPECT_EQ(project.DataDictionary().Count(), 0);
}

// A file that is refused leaves the project as it was: its model, its file
// name and whether it is modified, so that a later save writes where the
// project came from and never over the refused file.
TEST(ProjectFileTest, ARefusedOpenLeavesTheProjectAsItWas) {
  TSavedProject saved;
  TKORProject project;
  SaveSmallProject(project, saved.fileName);
  const QString damaged = saved.dir.filePath(QStringLiteral("damaged.qtr"));
  const QByteArray cut = ReadBytes(saved.fileName).first(ReadBytes(saved.fileName).size() / 2);
  WriteBytes(damaged, cut);
  QStringList names;
  project.Events().OnFileNameChanged = [&](TKORProject& p) { names.append(QFileInfo(p.FileName()).fileName()); };
  for (const bool modified : {false, true}) {
    SCOPED_TRACE(modified ? "modified" : "as saved");
    if (modified) AddObject<TKOREntity>(project.DataDictionary(), KORObjectType::Entity, QStringLiteral("EXTRA"));
    const QString before = CurrentVersion(project);
    ASSERT_EQ(project.IsModified(), modified);
    EXPECT_THROW(project.OpenProject(damaged), EKORFormatError);
    EXPECT_EQ(project.FileName(), saved.fileName);
    EXPECT_EQ(project.ProjectSettings().GetValue(QStringLiteral("PROJECTFILENAME")), saved.fileName);
    EXPECT_EQ(project.IsModified(), modified);
    EXPECT_EQ(CurrentVersion(project), before);
    EXPECT_EQ(project.Versions().Count(), 3);
  }
  EXPECT_THROW(project.OpenProject(saved.dir.filePath(QStringLiteral("missing.qtr"))), EKORFileError);
  EXPECT_EQ(project.FileName(), saved.fileName);
  EXPECT_EQ(names, QStringList({"damaged.qtr", "shop.qtr", "damaged.qtr", "shop.qtr", "missing.qtr", "shop.qtr"}));
  project.SaveProject();
  EXPECT_EQ(ReadBytes(damaged), cut) << "the refused file is never written";
  TKORProject reopened;
  reopened.OpenProject(saved.fileName);
  EXPECT_NE(reopened.DataDictionary().FindByName(QStringLiteral("EXTRA")), nullptr);
}

// Objects refer to each other and symbols to objects by ID: a file in which two
// objects share an ID is refused, naming them, and nothing of it is read.
TEST(ProjectFileTest, ObjectsSharingAnIDAreRefused) {
  TSavedProject saved;
  QByteArray bytes;
  QByteArray customerID;
  QByteArray ordersID;
  {
    TKORProject project;
    const TSmallModel model = BuildSmallModel(project);
    customerID = QByteArray::number(model.customer->ID());
    ordersID = QByteArray::number(model.orders->ID());
    project.SetFileName(saved.fileName);
    project.SaveProject();
    bytes = ReadBytes(saved.fileName);
  }
  const QByteArray ordersTag = "<NAME>ORDERS</NAME>\r\n<ID>" + ordersID + "</ID>";
  ASSERT_TRUE(bytes.contains(ordersTag));
  bytes.replace(ordersTag, QByteArray("<NAME>ORDERS</NAME>\r\n<ID>" + customerID + "</ID>"));
  WriteBytes(saved.fileName, bytes);
  TKORProject project;
  try {
    project.OpenProject(saved.fileName);
    ADD_FAILURE() << "opened";
  } catch (const EKORFormatError& e) {
    EXPECT_TRUE(e.Message().contains(QStringLiteral("The object ID %1 is given to both Entity \"CUSTOMER\" and Entity "
                                                     "\"ORDERS\"; each object needs an ID of its own.")
                                         .arg(QString::fromLatin1(customerID))))
        << e.Message().toStdString();
  }
  EXPECT_EQ(project.DataDictionary().Count(), 0);
  EXPECT_EQ(project.Diagrams().Count(), 0);
}

// A file another program cuts short while it is read: the bytes it lost read
// as zeros instead of ending the program, and the open fails with a message
// that says so.
TEST(ProjectFileTest, AFileCutShortWhileItIsReadFailsToOpen) {
  TSavedProject saved;
  {
    TKORProject project;
    SaveSmallProject(project, saved.fileName);
  }
  const QByteArray good = ReadBytes(saved.fileName);
  // What another program does to the file behind the reader's back.
  const auto cutTo = [&saved](qint64 size) { return ::truncate(QFile::encodeName(saved.fileName).constData(), size); };
  {
    const TKORProjectFileBytes file(saved.fileName);
    ASSERT_EQ(file.Bytes().size(), good.size());
    EXPECT_EQ(file.Bytes().back(), good.back());
    EXPECT_FALSE(file.CutShort());
    ASSERT_EQ(cutTo(0), 0);
    EXPECT_EQ(file.Bytes().back(), '\0');
    EXPECT_EQ(file.Bytes().front(), '\0');
    EXPECT_TRUE(file.CutShort());
  }
  WriteBytes(saved.fileName, good);
  {
    // Cut inside its last page: no fault, and still noticed.
    const TKORProjectFileBytes file(saved.fileName);
    ASSERT_EQ(cutTo(good.size() - 1), 0);
    EXPECT_TRUE(file.CutShort());
  }
  WriteBytes(saved.fileName, good);
  TKORProject project;
  bool cut = false;
  project.Events().OnProgress = [&](TKORProject&, int) {
    if (!cut) ASSERT_EQ(cutTo(100), 0);
    cut = true;
  };
  try {
    project.OpenProject(saved.fileName);
    ADD_FAILURE() << "opened";
  } catch (const EKORFileError& e) {
    EXPECT_TRUE(e.Message().contains(QStringLiteral("was cut short by another program while it was read")))
        << e.Message().toStdString();
  }
  EXPECT_TRUE(cut);
  // A file mapped later reads as it is.
  WriteBytes(saved.fileName, good);
  TKORProject again;
  again.OpenProject(saved.fileName);
  EXPECT_GT(again.DataDictionary().Count(), 0);
}

// The model's objects are checked as they are read: damage inside one, found
// after other objects have been read, still gets the message that names it, and
// the project keeps the model it had. Odd but whole objects read as the text of
// their version reads.
TEST(ProjectFileTest, ObjectsAreCheckedAsTheyAreRead) {
  TSavedProject saved;
  {
    TKORProject project;
    SaveSmallProject(project, saved.fileName);
  }
  const QByteArray good = ReadBytes(saved.fileName);
  // Inserted into the current version's last relationship, read after every table.
  const qsizetype relationshipsEnd = good.indexOf("</RELATIONSHIPS>");
  const qsizetype lastRelationship = good.lastIndexOf("<REL>", relationshipsEnd) + 5;
  const qsizetype lastRelationshipEnd = good.lastIndexOf("</REL>", relationshipsEnd);
  const qsizetype line = good.left(lastRelationship).count('\n') + 1;
  const qsizetype endLine = good.left(lastRelationshipEnd).count('\n') + 1;
  auto inserted = [&good](qsizetype at, const char* text) { return QByteArray(good).insert(at, text); };
  struct Damage {
    const char* name;
    QByteArray bytes;
    QString message;
  };
  const Damage damages[] = {
      {"broken tag", inserted(lastRelationship, "<A<B>"), QStringLiteral("there is a broken tag on line %1").arg(line)},
      {"empty tag", inserted(lastRelationship, "<></>"), QStringLiteral("there is a broken tag on line %1").arg(line)},
      {"tag cut off before the end tag", inserted(lastRelationshipEnd, "<X"),
       QStringLiteral("there is a broken tag on line %1").arg(endLine)},
      {"closed by another tag", inserted(lastRelationship, "<X></Y>"),
       QStringLiteral("the element \"X\" that starts on line %1 is not closed before \"</Y>\"").arg(line)},
      {"end tag without its start", inserted(lastRelationship, "</Y>"),
       QStringLiteral("the element \"REL\" that starts on line %1 is not closed before \"</Y>\"").arg(line)},
      {"left open", inserted(lastRelationship, "<X>"),
       QStringLiteral("the element \"X\" that starts on line %1 is not closed before \"</REL>\"").arg(line)},
      // The version's text ends at the first end tag of its name.
      {"version in an object", inserted(lastRelationship, "<VERSION></VERSION>"),
       QStringLiteral("the element \"VERSION\" that starts on line")},
  };
  const QString damaged = saved.dir.filePath(QStringLiteral("damaged.qtr"));
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.name);
    WriteBytes(damaged, d.bytes);
    TKORProject project;
    project.OpenProject(saved.fileName);
    // The project takes the file's name before it reads it.
    const auto model = [&project] { return WriteVersionXML(nullptr, nullptr, &project.DataDictionary(), &project.Diagrams()); };
    const QString before = model();
    try {
      project.OpenProject(damaged);
      ADD_FAILURE() << "opened";
    } catch (const EKORFormatError& e) {
      EXPECT_TRUE(e.Message().contains(QStringLiteral("is damaged: ") + d.message)) << e.Message().toStdString();
    }
    EXPECT_EQ(model(), before);
    EXPECT_EQ(project.Versions().Count(), 2);
  }

  const qsizetype firstTable = good.indexOf("<ENT>") + 5;
  const QByteArray firstRelationship =
      good.mid(good.indexOf("<REL>"), good.indexOf("</REL>") + 6 - good.indexOf("<REL>"));
  struct Odd {
    const char* name;
    QByteArray bytes;
  };
  const Odd odds[] = {
      {"declaration in a table", inserted(firstTable, "<?note x?>")},
      {"comment in a table", inserted(firstTable, "<!-- x -->")},
      {"relationship in a table", inserted(firstTable, firstRelationship.constData())},
      {"dictionary in a table", inserted(firstTable, "<DATADICT></DATADICT>")},
  };
  for (const Odd& o : odds) {
    SCOPED_TRACE(o.name);
    WriteBytes(damaged, o.bytes);
    // What the version's text gives, read after a check of all of it.
    const qsizetype versionStart = good.indexOf("<VERSION>");
    const qsizetype versionEnd = good.indexOf("</VERSION>") + 10 + o.bytes.size() - good.size();
    TKORProject expected;
    QString expectedError;
    try {
      expected.LoadVersionText(DecodeWindows1252(o.bytes.mid(versionStart, versionEnd - versionStart)), false);
    } catch (const EKORFormatError& e) {
      expectedError = e.Message();
    }
    TKORProject project;
    try {
      project.OpenProject(damaged);
      EXPECT_TRUE(expectedError.isEmpty()) << expectedError.toStdString();
      EXPECT_EQ(WriteVersionXML(nullptr, nullptr, &project.DataDictionary(), &project.Diagrams()),
                WriteVersionXML(nullptr, nullptr, &expected.DataDictionary(), &expected.Diagrams()));
    } catch (const EKORFormatError& e) {
      EXPECT_FALSE(expectedError.isEmpty()) << e.Message().toStdString();
    }
  }
}

// Files written elsewhere hold Windows-1252 bytes where ours hold character
// references: the model reads them as those characters, wherever they stand,
// and a damaged tag that holds one is named as the file shows it.
TEST(ProjectFileTest, Windows1252BytesReadAsTheirCharacters) {
  TSavedProject saved;
  {
    TKORProject project;
    SaveSmallProject(project, saved.fileName);
  }
  QByteArray bytes = ReadBytes(saved.fileName);
  bytes.replace("Buyers &amp; &lt;prospects&gt;", "Buyers \x80 \x85\xE9\x9F\x81");
  bytes.replace("<NAME>ORDERS</NAME>", "<NAME>ORD\x8CRS</NAME>");
  WriteBytes(saved.fileName, bytes);
  TKORProject project;
  project.OpenProject(saved.fileName);
  const auto* customer = dynamic_cast<const TKORDatabaseObject*>(project.DataDictionary().FindByName(QStringLiteral("CUSTOMER")));
  ASSERT_NE(customer, nullptr);
  EXPECT_EQ(customer->Description(),
            QStringLiteral("Buyers \u20AC \u2026\u00E9\u0178\u0081 say \"hi\"\r\nsecond line"));
  EXPECT_NE(project.DataDictionary().FindByName(QStringLiteral("ORD\u0152RS")), nullptr);

  QByteArray damaged = bytes;
  damaged.insert(damaged.indexOf("<ENT>"), "<T\x80G>");
  WriteBytes(saved.fileName, damaged);
  try {
    TKORProject other;
    other.OpenProject(saved.fileName);
    ADD_FAILURE() << "opened";
  } catch (const EKORFormatError& e) {
    EXPECT_TRUE(e.Message().contains(QStringLiteral("the element \"T\u20ACG\" that starts on line"))) << e.Message().toStdString();
  }
}

TEST(ProjectFileTest, AFailedSaveLeavesTheOldFileWhole) {
  TSavedProject saved;
  TKORProject project;
  SaveSmallProject(project, saved.fileName);
  const QByteArray before = ReadBytes(saved.fileName);

  // The version store vanished (a temp cleaner): saving now would drop the
  // whole history, so the save fails and the file stays as it was.
  ASSERT_TRUE(QFile::remove(project.Versions().StoreFileName()));
  project.SetAuthor(QStringLiteral("Changed"));
  EXPECT_THROW(project.SaveProject(), EKORFileError);
  EXPECT_EQ(ReadBytes(saved.fileName), before);
  EXPECT_TRUE(project.IsModified());

  // A file that cannot be written: the folder is gone.
  project.SetFileName(saved.dir.filePath(QStringLiteral("missing/shop.qtr")));
  EXPECT_THROW(project.SaveProject(), EKORFileError);
}

TEST(ProjectFileTest, FormatsAreRecognisedByTheirMarks) {
  struct Case {
    const char* name;
    QString text;
    const char* format;
  };
  const Case cases[] = {
      {"41", QStringLiteral("<quintor>\r\n<FILEFORMATVERSION>41</FILEFORMATVERSION>"), "41"},
      {"410 is not 41", QStringLiteral("<quintor>\r\n<FILEFORMATVERSION>410</FILEFORMATVERSION>"), "410"},
      {"later", QStringLiteral("<quintor>\r\n<FILEFORMATVERSION>42</FILEFORMATVERSION>"), "42"},
      {"not a number", QStringLiteral("<quintor>\r\n<FILEFORMATVERSION>41b</FILEFORMATVERSION>"), ""},
      {"40", QStringLiteral("<quintor>\r\n<FILEFORMATVERSION>40</FILEFORMATVERSION>"), "40"},
      {"30 by number", QStringLiteral("<QUINTOR><FILEFORMATVERSIONNUMBER>3"), "30"},
      {"30 by program", QStringLiteral("<QUINTORVERSIONNUMBER>3.1"), "30"},
      {"20 at offset 4", QStringLiteral("\r\n\r\n***VERSION***\r\n"), "20"},
      {"20 at offset 10", QStringLiteral("0123456789***VERSION***"), ""},
      {"nothing", QStringLiteral("hello"), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FileFormatOfText(c.text.toLatin1()), QString::fromLatin1(c.format));
  }
}

TEST(ProjectFileTest, AFormat40FileGetsTheIndexNameTemplateAndNoBackup) {
  TSavedProject saved;
  {
    TKORProject project;
    BuildSmallModel(project);
    project.DataDictionary().DDSETTINGS().StoreValue(QStringLiteral("INDEXNAMETEMPLATE"), QStringLiteral("X"));
    project.SetFileName(saved.fileName);
    project.SaveProject();
  }
  QByteArray bytes = ReadBytes(saved.fileName);
  bytes.replace("<FILEFORMATVERSION>41", "<FILEFORMATVERSION>40");
  WriteBytes(saved.fileName, bytes);

  TKORProject project;
  project.OpenProject(saved.fileName);
  EXPECT_EQ(project.FileFormat(), QStringLiteral("40"));
  EXPECT_EQ(project.DataDictionary().DDSETTINGS().GetValue(QStringLiteral("INDEXNAMETEMPLATE")),
            QStringLiteral("IDX_%table%_%counter%"));
  EXPECT_EQ(QDir(saved.dir.path()).entryList(QDir::Files), QStringList({"shop.qtr"}));
  project.SaveProject();
  EXPECT_EQ(project.FileFormat(), QStringLiteral("41"));
  EXPECT_TRUE(ReadBytes(saved.fileName).contains("<FILEFORMATVERSION>41</FILEFORMATVERSION>"));
}

// An archived version goes from the store into the file as the current
// version went into the file when it was archived, its entry in front: the
// same bytes, whether or not the version holds the word that passwords are
// looked for by.
TEST(ProjectFileTest, AnArchivedVersionIsWrittenAsTheCurrentOneWas) {
  for (const char* word : {"", " Password rules"}) {
    SCOPED_TRACE(word);
    TSavedProject saved;
    TKORProject project;
    const TSmallModel model = BuildSmallModel(project);
    model.orders->SetDescription(QStringLiteral("\r\n  Betr\u00E4ge in \u20AC \u0080 & <x>%1\r\n").arg(QString::fromLatin1(word)));
    project.SetFileName(saved.fileName);
    project.SaveProject();
    project.ArchiveVersion(project.Versions().NewVersionInfo());
    project.SaveProject();

    const QByteArray bytes = ReadBytes(saved.fileName);
    const qsizetype currentStart = bytes.indexOf("<VERSION>") + 9;
    const qsizetype currentEnd = bytes.indexOf("</VERSION>", currentStart);
    const qsizetype archivedStart = bytes.indexOf("<VERSION>", currentEnd);
    const qsizetype archivedEnd = bytes.indexOf("</VERSION>", archivedStart);
    ASSERT_GT(archivedStart, 0);
    const QByteArray entry = EncodeLatin1WithCharRefs(project.Versions().Entry(0)->WriteXML());
    EXPECT_EQ(bytes.mid(archivedStart, archivedEnd - archivedStart + 10),
              "<VERSION>" + entry + "\r\n" + bytes.mid(currentStart, currentEnd - currentStart).trimmed() +
                  "\r\n</VERSION>");
  }
}

// Opening reads the archived versions' entries only: each version goes to the
// store as the file holds it (here with the Windows-1252 bytes another
// program may write) and is read when it is asked for. Saving writes the
// same bytes as before, and a saved file saves again unchanged.
TEST(ProjectFileTest, ArchivedVersionsAreStoredAsTheFileHoldsThem) {
  TSavedProject saved;
  {
    TKORProject project;
    BuildSmallModel(project);
    project.ArchiveVersion(project.Versions().NewVersionInfo());
    project.SetFileName(saved.fileName);
    project.SaveProject();
  }
  QByteArray bytes = ReadBytes(saved.fileName);
  const qsizetype archivedStart = bytes.indexOf("<VERSION>", bytes.indexOf("</VERSION>"));
  ASSERT_GT(archivedStart, 0);
  bytes.replace(bytes.indexOf("Buyers &amp;", archivedStart), 12, "Buyers \x80 &#8364;");
  WriteBytes(saved.fileName, bytes);
  // The store holds the element's content as the file holds it, cleaned of
  // the line breaks around it.
  const QByteArray content =
      bytes.mid(archivedStart + 9, bytes.indexOf("</VERSION>", archivedStart) - archivedStart - 9).trimmed();

  TKORProject project;
  project.OpenProject(saved.fileName);
  ASSERT_EQ(project.Versions().Count(), 1);
  EXPECT_EQ(ReadBytes(project.Versions().StoreFileName()), "<VERSION>" + content + "</VERSION>\r\n");
  TKORDataDictionary archived;
  project.LoadVersionDictionary(QStringLiteral("1"), archived);
  const auto* customer = dynamic_cast<const TKORDatabaseObject*>(archived.FindByName(QStringLiteral("CUSTOMER")));
  ASSERT_NE(customer, nullptr);
  EXPECT_TRUE(customer->Description().startsWith(QStringLiteral("Buyers \u20AC \u20AC <prospects>")));

  project.SaveProject();
  const QByteArray first = ReadBytes(saved.fileName);
  EXPECT_TRUE(first.contains("Buyers &#8364; &#8364; &lt;prospects&gt;"));
  TKORProject reopened;
  reopened.OpenProject(saved.fileName);
  reopened.SaveProject();
  EXPECT_EQ(ReadBytes(saved.fileName), first);
}

// An archived version's model reads back as it was when it was archived,
// however often it is read and wherever the store holds it, and a damaged
// one is refused with the place of its damage.
TEST(ProjectFileTest, ArchivedModelsReadBackAsTheyWereArchived) {
  const TSavedProject saved;
  TKORProject project;
  TSmallModel model = BuildSmallModel(project);
  model.orders->SetDescription(QStringLiteral("\u20AC 5 & <more> \u03A9"));
  const auto current = [&project] {
    TKORDataDictionary dictionary;
    project.LoadVersionDictionary(QString(), dictionary);
    return dictionary.SaveToXML();
  };
  const auto archived = [&project](const QString& number) {
    TKORDataDictionary dictionary;
    project.LoadVersionDictionary(number, dictionary);
    return dictionary.SaveToXML();
  };
  const QString firstText = current();
  const QString first = project.ArchiveDictionaryVersion(project.DataDictionary());
  model.orders->SetName(QStringLiteral("PURCHASES"));
  model.customer->AddChild<TKORAttribute>()->SetName(QStringLiteral("\u00C9TAT"));
  const QString secondText = current();
  const QString second = project.ArchiveVersion(project.Versions().NewVersionInfo())->VersionNumber();
  ASSERT_NE(firstText, secondText);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    EXPECT_EQ(archived(second), secondText);
    EXPECT_EQ(archived(first), firstText);
  }

  // Another program moved the versions within the store: they are found anew.
  const QString store = project.Versions().StoreFileName();
  const QByteArray bytes = ReadBytes(store);
  WriteBytes(store, "\r\n\r\n" + bytes);
  EXPECT_EQ(archived(second), secondText);
  EXPECT_EQ(archived(first), firstText);

  // An entity's end tag gone from the second version: the message names it.
  QByteArray damaged = bytes;
  const qsizetype secondStart = damaged.lastIndexOf("<VERSION>");
  damaged.remove(damaged.indexOf("</ENT>", secondStart), 6);
  WriteBytes(store, damaged);
  TKORDataDictionary dictionary;
  try {
    project.LoadVersionDictionary(second, dictionary);
    ADD_FAILURE() << "read";
  } catch (const EKORFormatError& e) {
    EXPECT_TRUE(e.Message().startsWith(QStringLiteral("The project version is damaged: the element \"ENT\" that starts on line")))
        << e.Message().toStdString();
  }
  EXPECT_EQ(dictionary.Count(), 0);
  EXPECT_EQ(archived(first), firstText);
}

// Two versions loaded and prepared side by side, each into a dictionary of
// its own, come out as they do loaded in turn: archived and current, two
// archived ones (read from the one store at once), one with diagrams and one
// without.
TEST(ProjectFileTest, VersionsLoadedSideBySideComeOutAsInTurn) {
  TSavedProject saved;
  TKORProject project;
  TSmallModel model = BuildSmallModel(project);
  TKORDataDictionary& dictionary = project.DataDictionary();
  // Enough tables that the two threads overlap.
  TKOREntity* previous = model.orders;
  for (int i = 0; i < 150; ++i) {
    auto* entity = dictionary.AddNewObject<TKOREntity>(KORObjectType::Entity);
    entity->SetName(QStringLiteral("T%1").arg(i));
    for (int c = 0; c < 4; ++c) {
      TKORAttribute* column = entity->AddChild<TKORAttribute>();
      column->SetName(QStringLiteral("C%1").arg(c));
      column->GetDataType().SetTypeName(QStringLiteral("VARCHAR"));
      column->GetDataType().SetLength(QString::number(10 + c));
      column->SetPrimaryKey(c == 0);
    }
    auto* relationship = dictionary.AddNewObject<TKORRelationship>(KORObjectType::Relationship);
    relationship->SetParentObjectID(previous->ID());
    relationship->SetChildObjectID(entity->ID());
    previous = entity;
  }
  dictionary.PropagateKeys();
  const QString withDiagrams = project.ArchiveVersion(project.Versions().NewVersionInfo())->VersionNumber();
  model.orders->SetName(QStringLiteral("PURCHASES"));
  dictionary.FindEntity(QStringLiteral("T7"))->Attributes().FindByName(QStringLiteral("C2"))->SetName(QStringLiteral("C2_NEW"));
  const QString dictionaryOnly = project.ArchiveDictionaryVersion(dictionary);
  dictionary.DeleteObject(dictionary.FindEntity(QStringLiteral("T20")));
  dictionary.AddNewObject<TKOREntity>(KORObjectType::Entity)->SetName(QStringLiteral("REFUNDS"));

  // Each loaded as the comparison does, the new one marked against the old;
  // what comes out: both models' text and every object's marks.
  const auto load = [&project](const QString& number, TKORDataDictionary& loaded) {
    project.LoadVersionDictionary(number, loaded);
    if (project.Versions().HasDiagrams(number)) loaded.PrepareCopyForGeneration(true);
  };
  const auto outcome = [](TKORDataDictionary& newModel, TKORDataDictionary& oldModel) {
    newModel.MarkDifferences(oldModel);
    QString text = newModel.SaveToXML() + oldModel.SaveToXML();
    const auto marks = [&text](const TKORNamedObject* object) {
      if (const auto* marked = dynamic_cast<const TKORDatabaseObject*>(object))
        text += QStringLiteral("%1 %2%3%4\n")
                    .arg(marked->GetName())
                    .arg(int(marked->ChangedMark()))
                    .arg(int(marked->AddedMark()))
                    .arg(int(marked->RemovedMark()));
    };
    for (const TKORDataDictionary* side : {&newModel, &oldModel})
      for (const TKORNamedObject* object : *side) {
        marks(object);
        if (const auto* entity = dynamic_cast<const TKOREntity*>(object))
          for (const TKORNamedObject* column : entity->Attributes()) marks(column);
      }
    return text;
  };
  for (const auto& [oldNumber, newNumber] : {std::pair{withDiagrams, QString()}, std::pair{dictionaryOnly, QString()},
                                             std::pair{withDiagrams, dictionaryOnly},
                                             std::pair{QString(), withDiagrams}}) {
    SCOPED_TRACE(QString(oldNumber + u'/' + newNumber).toStdString());
    TKORDataDictionary newInTurn;
    TKORDataDictionary oldInTurn;
    load(newNumber, newInTurn);
    load(oldNumber, oldInTurn);
    ASSERT_NE(newInTurn.SaveToXML(), oldInTurn.SaveToXML());
    const QString expected = outcome(newInTurn, oldInTurn);
    for (const TSideBySide aside : {TSideBySide::SecondAside, TSideBySide::FirstAside}) {
      // The versions moved within the store since: both loads look for their
      // places anew and note them at the same time.
      const QString store = project.Versions().StoreFileName();
      WriteBytes(store, "\r\n" + ReadBytes(store));
      TKORDataDictionary newSideBySide;
      TKORDataDictionary oldSideBySide;
      RunSideBySide([&] { load(newNumber, newSideBySide); }, [&] { load(oldNumber, oldSideBySide); }, aside);
      EXPECT_EQ(outcome(newSideBySide, oldSideBySide), expected);
    }
  }

  // An error of either side reaches the caller once both are done.
  TKORDataDictionary loaded;
  TKORDataDictionary missing;
  EXPECT_THROW(RunSideBySide([&] { load(withDiagrams, loaded); }, [&] { load(QStringLiteral("9"), missing); }),
               EKORError);
  EXPECT_EQ(loaded.SaveToXML(), [&] {
    TKORDataDictionary again;
    load(withDiagrams, again);
    return again.SaveToXML();
  }());
}

TEST(ProjectFileTest, ArchivedVersionsAreComparedAndRestored) {
  TSavedProject saved;
  TKORProject project;
  TSmallModel model = BuildSmallModel(project);
  const QString first = project.ArchiveDictionaryVersion(project.DataDictionary());
  EXPECT_EQ(first, QStringLiteral("1"));
  EXPECT_FALSE(project.Versions().HasDiagrams(first));
  model.orders->SetName(QStringLiteral("PURCHASES"));
  project.DataDictionary().AddNewObject<TKOREntity>(KORObjectType::Entity)->SetName(QStringLiteral("REFUNDS"));
  project.Diagrams().DeleteDiagram(model.sub);

  TKORDataDictionary archived;
  project.LoadVersionDictionary(first, archived);
  EXPECT_NE(archived.FindEntity(QStringLiteral("ORDERS")), nullptr);
  EXPECT_EQ(archived.FindEntity(QStringLiteral("PURCHASES")), nullptr);
  TKORDataDictionary current;
  project.LoadVersionDictionary(QString(), current);
  EXPECT_NE(current.FindEntity(QStringLiteral("PURCHASES")), nullptr);
  // The versions compared: a table renamed since is changed, one added is new.
  TKORDataDictionary copy;
  CompareDictionaries(current, archived, &copy);
  EXPECT_TRUE(current.FindEntity(QStringLiteral("PURCHASES"))->ChangedMark());
  EXPECT_TRUE(archived.FindEntity(QStringLiteral("ORDERS"))->ChangedMark());
  EXPECT_TRUE(current.FindEntity(QStringLiteral("REFUNDS"))->AddedMark());
  EXPECT_FALSE(current.FindEntity(QStringLiteral("CUSTOMER"))->ChangedMark());
  EXPECT_NE(copy.FindEntity(QStringLiteral("REFUNDS")), nullptr);

  // A whole version (with diagrams) comes back as the current one.
  std::unique_ptr<TKORVersionInfo> entry = project.Versions().NewVersionInfo();
  entry->SetVersionLabel(QStringLiteral("Before the cut"));
  const QString whole = project.ArchiveVersion(std::move(entry))->VersionNumber();
  EXPECT_EQ(whole, QStringLiteral("2"));
  EXPECT_EQ(project.GetVersionLabel(whole), QStringLiteral("Before the cut"));
  project.DataDictionary().DeleteObject(model.orders);
  project.Diagrams().NewDiagram();
  project.SetFileName(saved.fileName);
  project.RestoreVersion(whole);
  EXPECT_NE(project.DataDictionary().FindEntity(QStringLiteral("PURCHASES")), nullptr);
  EXPECT_EQ(project.Diagrams().Count(), 1);
  EXPECT_EQ(project.ProjectSettings().GetValue(QStringLiteral("PROJECTFILENAME")), saved.fileName);

  // A version of the dictionary only leaves the diagrams, less the symbols of
  // what it lacks.
  TKORDiagram* main = project.Diagrams().GetMainDiagram();
  const int refunds = project.DataDictionary().FindEntity(QStringLiteral("REFUNDS"))->ID();
  ASSERT_TRUE(project.Diagrams().CreateObjectControl(project.DataDictionary().FindByID(refunds), main));
  project.Diagrams().NewDiagram()->SetName(QStringLiteral("Kept"));
  project.RestoreVersion(first);
  EXPECT_EQ(project.Diagrams().Count(), 2);
  EXPECT_NE(project.DataDictionary().FindEntity(QStringLiteral("ORDERS")), nullptr);
  EXPECT_FALSE(main->HasObject(refunds));
  EXPECT_TRUE(main->HasObject(project.DataDictionary().FindEntity(QStringLiteral("CUSTOMER"))->ID()));

  try {
    project.Versions().GetVersionText(QStringLiteral("7"));
    ADD_FAILURE();
  } catch (const EKORError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Cannot find version \"7\" in file \"%1\".").arg(project.Versions().StoreFileName()));
  }
  // No password went into the store either.
  EXPECT_FALSE(ReadBytes(project.Versions().StoreFileName()).contains("s3cr3t-pw"));
}

// A file an older release or another program wrote may hold passwords in the
// settings of each version: they are dropped on the way in, from the settings
// only. The model's texts stay as they are, however much they look like
// parameters.
TEST(ProjectFileTest, PasswordsInOldFilesAreDroppedOnTheWayIn) {
  const QString kept = QStringLiteral("Data Source=s;Password=kept-text\r\nPASSWORD=kept-line");
  TSavedProject saved;
  {
    TKORProject project;
    BuildSmallModel(project).orders->SetDescription(kept);
    project.ArchiveVersion(project.Versions().NewVersionInfo());
    project.SetFileName(saved.fileName);
    project.SaveProject();
  }
  QByteArray bytes = ReadBytes(saved.fileName);
  bytes.replace("</DDSETTINGS>", "\r\n<PASSWORD>old-secret</PASSWORD>\r\n<DBPARAMS>&lt;PASSWORD&gt;old-secret&lt;/PASSWORD&gt;</DBPARAMS>"
                                 "\r\n<LASTPARAMS>HOST=h;PASSWORD=old-secret&#13;&#10;Tail;PORT=1</LASTPARAMS>\r\n</DDSETTINGS>");
  bytes.replace("</PROJECTSETTINGS>", "\r\n<PASSWORD>old-secret</PASSWORD>\r\n</PROJECTSETTINGS>");
  ASSERT_EQ(bytes.count("old-secret"), 8);
  WriteBytes(saved.fileName, bytes);

  TKORProject project;
  project.OpenProject(saved.fileName);
  EXPECT_FALSE(ReadBytes(project.Versions().StoreFileName()).contains("old-secret"));
  ASSERT_TRUE(project.SaveProject());
  const QByteArray resaved = ReadBytes(saved.fileName);
  EXPECT_FALSE(resaved.contains("old-secret"));
  EXPECT_FALSE(resaved.contains("Tail"));
  EXPECT_EQ(resaved.count("Data Source=s;Password=kept-text\r\nPASSWORD=kept-line"), 2);
  TKORProject reopened;
  reopened.OpenProject(saved.fileName);
  TKORDataDictionary archived;
  reopened.LoadVersionDictionary(QStringLiteral("1"), archived);
  for (const TKORDataDictionary* dictionary : {&std::as_const(reopened).DataDictionary(), &std::as_const(archived)}) {
    EXPECT_EQ(dictionary->DDSETTINGS().GetValue(QStringLiteral("LASTPARAMS")), QStringLiteral("HOST=h"));
    EXPECT_EQ(dictionary->DDSETTINGS().GetValue(QStringLiteral("DBPARAMS")), QString());
    EXPECT_EQ(dictionary->FindEntity(QStringLiteral("ORDERS"))->Description(), kept);
  }
}

// No byte of a password after its key reaches the project file or the
// version store, whatever it holds, wherever the connection parameters keep
// it: a setting of its own in the model or the project, a block of parameters
// kept as one setting, a parameter text. The session keeps it; the files keep
// the other parameters.
TEST(ProjectFileTest, PasswordsNeverReachDiskWhateverTheyHold) {
  for (const QString& password : HostilePasswords()) {
    SCOPED_TRACE(password.toStdString());
    TKORSettingsList parameters;
    parameters.StoreValue(QStringLiteral("HOST"), QStringLiteral("h"));
    parameters.StoreValue(QStringLiteral("PASSWORD"), password);
    parameters.StoreValue(QStringLiteral("USERNAME"), QStringLiteral("u"));
    TKORSettingsList others;
    others.StoreValue(QStringLiteral("HOST"), QStringLiteral("h"));
    others.StoreValue(QStringLiteral("USERNAME"), QStringLiteral("u"));
    TSavedProject saved;
    TKORProject project;
    BuildSmallModel(project);
    TKORSettingsList& settings = project.DataDictionary().DDSETTINGS();
    settings.StoreValue(QStringLiteral("PASSWORD"), password);
    settings.StoreValue(QStringLiteral("DBPARAMS"), parameters.SaveToXML(QStringLiteral("DBPARAMS")));
    settings.StoreValue(QStringLiteral("LASTPARAMS"), parameters.GetText());
    project.ProjectSettings().StoreValue(QStringLiteral("PASSWORD"), password);
    project.ArchiveVersion(project.Versions().NewVersionInfo());
    project.SetFileName(saved.fileName);
    ASSERT_TRUE(project.SaveProject());
    for (const QString& file : {saved.fileName, project.Versions().StoreFileName()})
      EXPECT_EQ(PasswordMarksIn(ReadBytes(file), password), QStringList()) << file.toStdString();
    EXPECT_EQ(settings.GetValue(QStringLiteral("PASSWORD")), password) << "the session keeps it";

    TKORProject reopened;
    reopened.OpenProject(saved.fileName);
    TKORDataDictionary archived;
    reopened.LoadVersionDictionary(QStringLiteral("1"), archived);
    for (const TKORDataDictionary* dictionary : {&std::as_const(reopened).DataDictionary(), &std::as_const(archived)}) {
      EXPECT_EQ(dictionary->DDSETTINGS().IndexOf(QStringLiteral("PASSWORD")), -1);
      EXPECT_EQ(dictionary->DDSETTINGS().GetValue(QStringLiteral("LASTPARAMS")), QStringLiteral("HOST=h"));
      EXPECT_EQ(dictionary->DDSETTINGS().GetValue(QStringLiteral("DBPARAMS")), others.SaveToXML(QStringLiteral("DBPARAMS")));
    }
    EXPECT_EQ(reopened.ProjectSettings().GetValue(QStringLiteral("PASSWORD")), QString());
  }
}

// What the user wrote is saved byte for byte wherever it stands, however much
// it looks like connection parameters: saved and reopened, archived and read
// back, and restored from the archive.
TEST(ProjectFileTest, TextsThatLookLikeParametersComeBackAsWritten) {
  const QStringList texts = {
      QStringLiteral("CREATE VIEW %viewname% AS SELECT * FROM OPENDATASOURCE('SQLOLEDB', "
                     "'Data Source=srv;User ID=u;Password=p;Initial Catalog=db').db.dbo.t"),
      QStringLiteral("HOST=h;PASSWORD=p;PORT=1"),
      QStringLiteral("PASSWORD=p at the start\r\nPASSWORD=p on its line;USERNAME=u\r\nPassword=p;\r\nend"),
      QStringLiteral("<PASSWORD>p</PASSWORD> &lt;PASSWORD&gt;q&lt;/PASSWORD&gt; </DDSETTINGS></VERSION> ;Password=\r\n</"),
  };
  for (const QString& text : texts) {
    SCOPED_TRACE(text.toStdString());
    TSavedProject saved;
    TKORProject project;
    const TSmallModel model = BuildSmallModel(project);
    TKORDataDictionary& dictionary = project.DataDictionary();
    model.customer->SetDescription(text);
    model.customer->SetBeginTableScript(text);
    model.customer->SetEndTableScript(text);
    model.customer->GetAttribute(0)->SetDescription(text);
    model.customer->AddChild<TKORTrigger>()->SetCode(text);
    AddObject<TKORView>(dictionary, KORObjectType::View, QStringLiteral("V"))->SetCode(text);
    AddObject<TKORProcedure>(dictionary, KORObjectType::Procedure, QStringLiteral("P"))->SetCode(text);
    AddObject<TKORTextArea>(dictionary, KORObjectType::TextArea, QStringLiteral("NOTE"))->SetText(text);
    dictionary.DDSETTINGS().StoreValue(QStringLiteral("BeginDatabaseScript"), text);
    dictionary.DDSETTINGS().StoreValue(QStringLiteral("EndDatabaseScript"), text);
    project.SetDescription(text);
    const auto modelTexts = [](const TKORDataDictionary& d) {
      const auto* customer = d.FindEntity(QStringLiteral("CUSTOMER"));
      return QStringList{customer->Description(),
                         customer->BeginTableScript(),
                         customer->EndTableScript(),
                         customer->GetAttribute(0)->Description(),
                         customer->GetTrigger(0)->Code(),
                         dynamic_cast<const TKORView*>(d.FindByName(QStringLiteral("V")))->Code(),
                         dynamic_cast<const TKORProcedure*>(d.FindByName(QStringLiteral("P")))->Code(),
                         dynamic_cast<const TKORTextArea*>(d.FindByName(QStringLiteral("NOTE")))->Text(),
                         d.DDSETTINGS().GetValue(QStringLiteral("BeginDatabaseScript")),
                         d.DDSETTINGS().GetValue(QStringLiteral("EndDatabaseScript"))};
    };
    const QStringList expected = QStringList(10, text);
    ASSERT_EQ(modelTexts(dictionary), expected);
    std::unique_ptr<TKORVersionInfo> entry = project.Versions().NewVersionInfo();
    entry->SetComments(text);
    project.ArchiveVersion(std::move(entry));
    project.SetFileName(saved.fileName);
    ASSERT_TRUE(project.SaveProject());

    TKORProject reopened;
    reopened.OpenProject(saved.fileName);
    EXPECT_EQ(modelTexts(reopened.DataDictionary()), expected);
    EXPECT_EQ(reopened.GetDescription(), text);
    EXPECT_EQ(reopened.Versions().FindByNumber(QStringLiteral("1"))->Comments(), text);
    TKORDataDictionary archived;
    reopened.LoadVersionDictionary(QStringLiteral("1"), archived);
    EXPECT_EQ(modelTexts(archived), expected);
    reopened.SetDescription(QString());
    reopened.RestoreVersion(QStringLiteral("1"));
    EXPECT_EQ(modelTexts(reopened.DataDictionary()), expected);
    EXPECT_EQ(reopened.GetDescription(), text);
  }
}
