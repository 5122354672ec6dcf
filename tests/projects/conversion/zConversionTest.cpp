#include <gtest/gtest.h>

#include "ScriptedPrompt.h"
#include "zConversion.h"
#include "zDomain.h"
#include "zEncoding.h"
#include "zFiles.h"
#include "zProjectFixture.h"
#include "zElementCheck.h"
#include "zVersionText.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

using namespace TestSupport;

namespace {

QByteArray FixtureBytes(const char* name) {
  QFile file(QStringLiteral(QUINTOR_TEST_DATA "/oldformats/") + QString::fromLatin1(name));
  if (!file.open(QIODevice::ReadOnly)) ADD_FAILURE() << "missing fixture " << name;
  return file.readAll();
}

QByteArray FileBytes(const QString& fileName) {
  QFile file(fileName);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList TempFiles() { return QDir(GetTempFolder()).entryList(QDir::Files); }

// An old file in a folder of its own, and the project that opens it with the
// events it fires written down in order.
struct TOldFile {
  TFixtureTarget target;
  QTemporaryDir dir;
  QString fileName;
  QByteArray bytes;
  TKORProject project;
  QStringList events;
  QString targetAnswer = QString::fromLatin1(TFixtureTarget::kId);
  // The messages the listeners of the conversion events would show.
  QString beforeMessage;
  QString targetMessage;

  TOldFile(const QByteArray& content, const QString& name = QStringLiteral("shop.qtr"))
      : fileName(dir.filePath(name)), bytes(content) {
    WriteBytes(fileName, bytes);
    TKORProject::TEvents& on = project.Events();
    auto note = [this](const char* event) { return [this, event](TKORProject&) { events.append(QString::fromLatin1(event)); }; };
    on.OnBeforeConversion = [this](TKORProject& p) {
      // The name the message shows is known, and free, before the copy exists.
      events.append(QStringLiteral("before ") + QFileInfo(p.BackupFileName()).fileName());
      EXPECT_FALSE(QFile::exists(p.BackupFileName()));
      beforeMessage = BeforeConversionMessage(p.FileName(), p.BackupFileName(), p.FileFormat());
    };
    on.OnConversionStarting = note("starting");
    on.OnConversionDone = note("done");
    on.OnLoaded = note("loaded");
    on.OnConvertedFileLoaded = note("converted loaded");
    on.OnAskTargetDBMS = [this](TKORProject& p, QString& id) {
      events.append(QStringLiteral("ask target"));
      targetMessage = OldFileTargetMessage(p.FileName(), p.BackupFileName());
      id = targetAnswer;
    };
  }

  template <class T>
  T* Find(const char* name) {
    return dynamic_cast<T*>(project.DataDictionary().FindByName(QString::fromLatin1(name)));
  }
  QString SymbolBody(const TKORDiagram* diagram, const TKORNamedObject* object) const {
    const std::optional<TKORStoredSymbol> symbol =
        object ? diagram->FindSymbol(object->ID()) : std::optional<TKORStoredSymbol>();
    return symbol ? symbol->body : QStringLiteral("(no symbol)");
  }
};

// Saved in the current format, reopened, and saved again: the same project
// and the same bytes.
void ExpectSavesAndReopensUnchanged(TKORProject& project, int archivedVersions) {
  project.SaveProject();
  const QString current = WriteVersionXML(nullptr, &project.ProjectSettings(), &project.DataDictionary(),
                                          &project.Diagrams());
  const QByteArray saved = FileBytes(project.FileName());
  EXPECT_TRUE(saved.contains("<FILEFORMATVERSION>41</FILEFORMATVERSION>"));
  TKORProject reopened;
  reopened.OpenProject(project.FileName());
  EXPECT_EQ(reopened.FileFormat(), u"41");
  EXPECT_EQ(WriteVersionXML(nullptr, &reopened.ProjectSettings(), &reopened.DataDictionary(), &reopened.Diagrams()),
            current);
  EXPECT_EQ(reopened.Versions().Count(), archivedVersions);
  reopened.SaveProject();
  EXPECT_EQ(FileBytes(project.FileName()), saved);
}

}  // namespace

// A format-30 file: backup beside it, the symbols moved out of the objects
// onto the diagram, the old placeholders replaced, the numbered versions
// archived; nothing left behind in the temporary folder.
TEST(ConversionTest, Format30FileOpensConvertedWithBackupAndArchivedVersions) {
  const TFixedClock clock(QDateTime(QDate(2024, 6, 10), QTime(12, 0)));
  TOldFile old(FixtureBytes("shop30.qtr"));
  const QStringList tempBefore = TempFiles();
  old.project.OpenProject(old.fileName);

  EXPECT_EQ(old.events, (QStringList{QStringLiteral("before shop quintorv3.qtr"), QStringLiteral("starting"),
                                     QStringLiteral("done"), QStringLiteral("loaded"),
                                     QStringLiteral("converted loaded")}));
  EXPECT_EQ(old.project.BackupFileName(), old.dir.filePath(QStringLiteral("shop quintorv3.qtr")));
  EXPECT_EQ(FileBytes(old.project.BackupFileName()), old.bytes);
  EXPECT_EQ(FileBytes(old.fileName), old.bytes) << "the old file is only read";
  EXPECT_EQ(TempFiles(), tempBefore);
  EXPECT_EQ(old.project.FileFormat(), u"30");
  EXPECT_EQ(old.project.FileName(), old.fileName);

  EXPECT_EQ(old.project.GetProjectName(), u"Shop & Co");
  EXPECT_EQ(old.project.GetDescription(), u"Old <shop>");
  const TKORSettingsList& settings = old.project.DataDictionary().DDSETTINGS();
  EXPECT_EQ(settings.GetValue(QStringLiteral("PKCONNAMETEMPLATE")), u"PK_%table%");
  EXPECT_EQ(settings.GetValue(QStringLiteral("FKCONNAMETEMPLATE")), u"FK_%parent%_%child%_%counter%");
  EXPECT_EQ(settings.GetValue(QStringLiteral("RELNAMETEMPLATE")), u"%parentabb%_%childabb%");

  auto* customer = old.Find<TKOREntity>("CUSTOMER");
  auto* orders = old.Find<TKOREntity>("ORDERS");
  auto* placed = old.Find<TKORRelationship>("PLACED");
  auto* note = old.Find<TKORTextArea>("Note");
  ASSERT_TRUE(customer && orders && placed && note);
  EXPECT_EQ(customer->Description(), u"Buyers & co");
  EXPECT_EQ(placed->ParentObjectID(), customer->ID());
  EXPECT_EQ(placed->ChildObjectID(), orders->ID());

  ASSERT_EQ(old.project.Diagrams().Count(), 1);
  const TKORDiagram* main = old.project.Diagrams().GetMainDiagram();
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(main->Symbols().size(), 4);
  EXPECT_EQ(old.SymbolBody(main, customer), u"<L>10</L>\r\n<T>20</T>");
  EXPECT_EQ(old.SymbolBody(main, orders), u"<L>300</L>\r\n<T>20</T>");
  EXPECT_EQ(old.SymbolBody(main, note), u"<L>5</L>\r\n<T>5</T>");
  EXPECT_TRUE(main->HasObject(placed->ID()));
  const QString written = WriteVersionXML(nullptr, nullptr, nullptr, &old.project.Diagrams());
  EXPECT_EQ(written.count(QStringLiteral("<ENTC>")), 2) << "each symbol is written once";

  ASSERT_EQ(old.project.Versions().Count(), 2);
  const TKORVersionInfo* first = old.project.Versions().FindByNumber(QStringLiteral("1"));
  const TKORVersionInfo* second = old.project.Versions().FindByNumber(QStringLiteral("2"));
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->VersionLabel(), u"Archived version 1");
  EXPECT_EQ(second->VersionLabel(), u"Archived version 2");
  EXPECT_EQ(first->Comments(), u"first & rough");
  EXPECT_EQ(first->VersionDate(), QDateTime(QDate(2003, 4, 5), QTime(10, 20)));
  // An archived version reads as any other: its model and its symbols.
  TKORDataDictionary archived;
  old.project.LoadVersionDictionary(QStringLiteral("2"), archived);
  EXPECT_EQ(archived.Count(), 2);
  EXPECT_TRUE(old.project.Versions().GetVersionText(QStringLiteral("1")).contains(QStringLiteral("<ENTC>")));

  ExpectSavesAndReopensUnchanged(old.project, 2);
}

// Symbols that carry their objects' IDs; a DIAGRAMS element that holds its
// symbols already is taken as it stands; an archived version without a number
// keeps an entry under the next free number.
TEST(ConversionTest, Format30SymbolsWithIDsAndVersionsWithoutNumbers) {
  const TFixedClock clock(QDateTime(QDate(2024, 6, 10), QTime(12, 0)));
  TOldFile old(FixtureBytes("symbolids30.qtr"));
  old.project.OpenProject(old.fileName);

  auto* customer = old.Find<TKOREntity>("CUSTOMER");
  ASSERT_NE(customer, nullptr);
  const TKORDiagram* main = old.project.Diagrams().GetMainDiagram();
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(main->Symbols().size(), 1);
  EXPECT_EQ(old.SymbolBody(main, customer), u"<L>70</L>");

  ASSERT_EQ(old.project.Versions().Count(), 2);
  const TKORVersionInfo* unnumbered = old.project.Versions().FindByNumber(QStringLiteral("2"));
  ASSERT_NE(unnumbered, nullptr);
  EXPECT_EQ(unnumbered->VersionLabel(), u"Archived version 2");
  EXPECT_TRUE(old.project.Versions().GetVersionText(QStringLiteral("2")).contains(QStringLiteral("<L>40</L>")));
  EXPECT_NE(old.project.Versions().FindByNumber(QStringLiteral("1")), nullptr);

  ExpectSavesAndReopensUnchanged(old.project, 2);
}

// Descriptions of megabytes in an older file come through the conversion as
// they stood, in objects that carry their symbols inside them too: the
// symbols move onto the diagram, the fields after a long value are read.
TEST(ConversionTest, Format30LongValuesComeThroughWhole) {
  const TFixedClock clock(QDateTime(QDate(2024, 6, 10), QTime(12, 0)));
  QByteArray plain(3 << 20, 'p');
  plain[0] = '\xE9';
  const QByteArray escaped = QByteArray(3 << 20, 'e') + " &amp; &lt;end&gt; &#8364;";
  QByteArray content = FixtureBytes("shop30.qtr");
  content.replace("<DESC>Buyers &amp; co</DESC>", QByteArray("<DESC>" + plain + "</DESC>"));
  content.replace("<NAME>ORDERS</NAME>", QByteArray("<NAME>ORDERS</NAME>\r\n<DESC>" + escaped + "</DESC>"));
  TOldFile old(content);
  old.project.OpenProject(old.fileName);

  auto* customer = old.Find<TKOREntity>("CUSTOMER");
  auto* orders = old.Find<TKOREntity>("ORDERS");
  ASSERT_TRUE(customer && orders);
  EXPECT_TRUE(customer->Description() == QString::fromLatin1(plain));
  EXPECT_TRUE(orders->Description() == QString(3 << 20, u'e') + QStringLiteral(" & <end> \u20AC"));
  EXPECT_NE(customer->Attributes().FindByName(QStringLiteral("CUSTOMER_ID")), nullptr);
  EXPECT_NE(orders->Attributes().FindByName(QStringLiteral("ORDER_ID")), nullptr);
  const TKORDiagram* main = old.project.Diagrams().GetMainDiagram();
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(old.SymbolBody(main, customer), u"<L>10</L>\r\n<T>20</T>");
  EXPECT_EQ(old.SymbolBody(main, orders), u"<L>300</L>\r\n<T>20</T>");
  EXPECT_EQ(old.project.Versions().Count(), 2);

  ExpectSavesAndReopensUnchanged(old.project, 2);
}

// Descriptions of megabytes in archived versions go into the version store
// in pieces, not held whole beside their model: read back they are the same
// text, in the same model text a whole write gives, characters beyond U+FFFF,
// escapes and line breaks at the ends included wherever the pieces end, and
// a line in it that looks like a password.
TEST(ConversionTest, Format30ArchivedLongValuesComeThroughWhole) {
  const TFixedClock clock(QDateTime(QDate(2024, 6, 10), QTime(12, 0)));
  const QByteArray unit = "\xE9 &amp; &lt;tag&gt; &quot;&#128512;";
  QByteArray first = "&#13;&#10;" + unit.repeated(40000);
  const QByteArray second = unit.repeated(30000) + "\r\npassword=secret\r\n" + unit.repeated(1000);
  QByteArray content = FixtureBytes("shop30.qtr");
  const qsizetype version1 = content.indexOf("<VERSIONNUMBER>1</VERSIONNUMBER>");
  const qsizetype version2 = content.indexOf("<VERSIONNUMBER>2</VERSIONNUMBER>");
  ASSERT_TRUE(version1 > 0 && version2 > version1);
  const QByteArray name = "<NAME>CUSTOMER</NAME>";
  content.insert(content.indexOf(name, version2) + name.size(), "\r\n<DESC>" + second + "</DESC>");
  content.insert(content.indexOf(name, version1) + name.size(), "\r\n<DESC>" + first + "</DESC>");
  TOldFile old(content);
  old.project.OpenProject(old.fileName);
  ASSERT_EQ(old.project.Versions().Count(), 2);

  const QString unitText = QStringLiteral("\u00E9 & <tag> \"") + QString::fromUcs4(U"\U0001F600");
  const QString expected[] = {QStringLiteral("\r\n") + unitText.repeated(40000),
                              unitText.repeated(30000) + QStringLiteral("\r\npassword=secret\r\n") +
                                  unitText.repeated(1000)};
  for (int number : {1, 2}) {
    SCOPED_TRACE(number);
    const QString text = old.project.Versions().GetVersionText(QString::number(number));
    TKORDataDictionary dictionary;
    ReadVersionXML(nullptr, nullptr, &dictionary, text, nullptr);
    const auto* customer = dynamic_cast<const TKOREntity*>(dictionary.FindByName(QStringLiteral("CUSTOMER")));
    ASSERT_NE(customer, nullptr);
    EXPECT_TRUE(customer->Description() == expected[number - 1]);
    // The store holds characters beyond Latin-1 as references.
    EXPECT_TRUE(EncodeLatin1WithCharRefs(text).contains(EncodeLatin1WithCharRefs(dictionary.SaveToXML())));
  }
  ExpectSavesAndReopensUnchanged(old.project, 2);
}

// A backup of an earlier conversion is never replaced: the next free name is
// taken, and the listeners are told that one.
TEST(ConversionTest, AnExistingBackupIsKept) {
  TOldFile old(FixtureBytes("shop30.qtr"));
  const QString earlier = old.dir.filePath(QStringLiteral("shop quintorv3.qtr"));
  WriteBytes(earlier, "the only copy of an older state");
  old.project.OpenProject(old.fileName);
  EXPECT_EQ(FileBytes(earlier), "the only copy of an older state");
  EXPECT_EQ(old.project.BackupFileName(), old.dir.filePath(QStringLiteral("shop quintorv3 2.qtr")));
  EXPECT_EQ(FileBytes(old.project.BackupFileName()), old.bytes);
  EXPECT_EQ(old.events.first(), u"before shop quintorv3 2.qtr");
  EXPECT_EQ(old.beforeMessage,
            QStringLiteral("This is a project file for Quintor for Databases version 3. This file will be converted "
                           "now.\r\n\r\nFor your convenience, a backup of the (original) file will be created. The "
                           "original file \"%1\" will be saved as \"shop quintorv3 2.qtr\".\r\n\r\nPlease note that "
                           "when you save the converted project, the project can't be opened in an older version of "
                           "Quintor for Databases anymore.")
                .arg(old.fileName));
  EXPECT_EQ(ConversionBackupFileName(old.dir.filePath(QStringLiteral("a.b.qtr")), QStringLiteral("20")),
            old.dir.filePath(QStringLiteral("a.b quintorv2.qtr")));
}

// A format-20 file: the target asked for, the data types mapped onto it, the
// unclear 1:1 relationship asked about, many-to-many made an intersection
// entity, domain items a check constraint; every value kept as it was.
TEST(ConversionTest, Format20FileOpensConvertedForTheChosenTarget) {
  const TFixedClock clock(QDateTime(QDate(2024, 6, 10), QTime(12, 0)));
  TOldFile old(FixtureBytes("shop20.qtr"));
  TScriptedPrompt prompt({TKORModalResult::No});
  const QStringList tempBefore = TempFiles();
  old.project.OpenProject(old.fileName);

  EXPECT_EQ(old.events, (QStringList{QStringLiteral("before shop quintorv2.qtr"), QStringLiteral("starting"),
                                     QStringLiteral("ask target"), QStringLiteral("done"), QStringLiteral("loaded"),
                                     QStringLiteral("converted loaded")}));
  EXPECT_EQ(FileBytes(old.dir.filePath(QStringLiteral("shop quintorv2.qtr"))), old.bytes);
  EXPECT_EQ(TempFiles(), tempBefore);
  EXPECT_EQ(old.project.FileFormat(), u"20");
  EXPECT_TRUE(old.beforeMessage.startsWith(u"This is a project file for Quintor for Databases version 2."));
  EXPECT_TRUE(old.targetMessage.endsWith(
      QStringLiteral("The backup file is named \"%1\".").arg(old.dir.filePath(QStringLiteral("shop quintorv2.qtr")))))
      << old.targetMessage.toStdString();
  EXPECT_EQ(old.project.DataDictionary().GetTargetDBMS(), QString::fromLatin1(TFixtureTarget::kId));
  EXPECT_EQ(old.project.GetProjectName(), u"Shop & Co");
  EXPECT_EQ(old.project.GetDescription(), u"Old <shop>");
  EXPECT_EQ(old.project.GetAuthor(), u"A. Writer");
  EXPECT_EQ(old.project.GetCopyRight(), u"(c) 1999");

  auto* status = old.Find<TKORDomain>("STATUS");
  ASSERT_NE(status, nullptr);
  EXPECT_EQ(status->GetCheckConstraint(), u"VALUE IN ('x','O''Brien','z')");
  EXPECT_EQ(status->DataType().ListName(), u"VARCHAR");

  auto* customer = old.Find<TKOREntity>("CUSTOMER");
  auto* orders = old.Find<TKOREntity>("ORDERS");
  auto* product = old.Find<TKOREntity>("PRODUCT");
  auto* profile = old.Find<TKOREntity>("PROFILE");
  auto* buys = old.Find<TKOREntity>("BUYS");
  ASSERT_TRUE(customer && orders && product && profile && buys);
  EXPECT_EQ(customer->Description(), u"Buyers < sellers & co");
  EXPECT_EQ(buys->Description(), u"Who buys what");
  EXPECT_EQ(buys->ToDo(), u"Center");

  auto attribute = [](TKOREntity* entity, const char* name) {
    return dynamic_cast<TKORAttribute*>(entity->Attributes().FindByName(QString::fromLatin1(name)));
  };
  TKORAttribute* customerID = attribute(customer, "CUSTOMER_ID");
  TKORAttribute* state = attribute(customer, "STATE");
  TKORAttribute* score = attribute(customer, "SCORE");
  TKORAttribute* orderID = attribute(orders, "ORDER_ID");
  ASSERT_TRUE(customerID && state && score && orderID);
  EXPECT_TRUE(customerID->IsPrimaryKey());
  EXPECT_TRUE(customerID->GetDataType().AutoNumber());
  EXPECT_EQ(customerID->GetDataType().ListName(), u"IDENTITY");
  EXPECT_EQ(state->GetDomainID(), status->ID());
  // A type the target does not have becomes the nearest one it has, with the
  // reason as a to-do.
  EXPECT_FALSE(score->GetDataType().ListName().isEmpty());
  EXPECT_NE(score->GetDataType().ListName(), u"MONEY");
  EXPECT_FALSE(score->ToDo().isEmpty());
  EXPECT_TRUE(score->GetDataType().Unsigned());
  EXPECT_TRUE(orderID->GetDataType().AutoNumber());

  auto* placed = old.Find<TKORRelationship>("PLACED");
  auto* owns = old.Find<TKORRelationship>("OWNS");
  auto* fileOwn = old.Find<TKORRelationship>("RELATIONSHIP1");
  auto* toCustomer = old.Find<TKORRelationship>("RELATIONSHIP2");
  auto* toProduct = old.Find<TKORRelationship>("RELATIONSHIP3");
  ASSERT_TRUE(placed && owns && fileOwn && toCustomer && toProduct);
  EXPECT_EQ(placed->ParentObjectID(), customer->ID());
  EXPECT_EQ(placed->ChildObjectID(), orders->ID());
  // The foreign key the file names is the relationship's key pair.
  TKORAttribute* foreignKey = attribute(orders, "CUSTOMER_ID");
  ASSERT_NE(foreignKey, nullptr);
  // A key to an autonumber column takes the type such keys have.
  EXPECT_EQ(foreignKey->GetDataType().ListName(), u"INTEGER");
  EXPECT_FALSE(foreignKey->GetDataType().AutoNumber());
  EXPECT_EQ(placed->GetKeyPairIDs(), (QList<QPair<int, int>>{{customerID->ID(), foreignKey->ID()}}));
  // Answered No: entity 2 is the parent.
  ASSERT_EQ(prompt.Messages().size(), 1);
  EXPECT_EQ(prompt.Messages().first(),
            u"Conversion question: Found a 1:1 or 0:1 relationship named \"OWNS\" between entity \"CUSTOMER\" and "
            u"\"PROFILE\". It is not clear which entity is the parent and which entity is the child in this "
            u"relationship. Is entity \"CUSTOMER\" the parent?");
  EXPECT_EQ(owns->ParentObjectID(), profile->ID());
  EXPECT_EQ(owns->ChildObjectID(), customer->ID());
  EXPECT_EQ(owns->ToDo(), u"1:1 or 0:1 relationship. It was not clear which entity was the parent and which entity "
                          u"was the child. User selected one entity to become the parent.");
  // The names made for the intersection's relationships pass over the file's own.
  EXPECT_EQ(fileOwn->ParentObjectID(), product->ID());
  EXPECT_EQ(toCustomer->ParentObjectID(), customer->ID());
  EXPECT_EQ(toCustomer->ChildObjectID(), buys->ID());
  EXPECT_EQ(toProduct->ParentObjectID(), product->ID());
  EXPECT_EQ(toProduct->ChildObjectID(), buys->ID());

  auto* note = old.Find<TKORTextArea>("Note");
  ASSERT_NE(note, nullptr);
  EXPECT_EQ(note->Text(), u"first line\r\nsecond & <line>\r\nthird line");
  EXPECT_NE(customer->Indexes().FindByName(QStringLiteral("IDX_CUSTOMER")), nullptr);

  const TKORDiagram* main = old.project.Diagrams().GetMainDiagram();
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(main->Name(), u"Main Diagram");
  EXPECT_EQ(main->Width(), 4000);
  EXPECT_EQ(main->Height(), 1000) << "a size line that is no number";
  EXPECT_EQ(old.SymbolBody(main, customer), u"<L>10</L>\r\n<T>20</T>\r\n<W>120</W>\r\n<H>80</H>");
  EXPECT_EQ(old.SymbolBody(main, buys), u"<L>0</L>\r\n<T>0</T>\r\n<W>100</W>\r\n<H>100</H>");
  for (const TKORNamedObject* object : {static_cast<TKORNamedObject*>(placed), static_cast<TKORNamedObject*>(owns),
                                        static_cast<TKORNamedObject*>(toProduct), static_cast<TKORNamedObject*>(note)})
    EXPECT_TRUE(main->HasObject(object->ID())) << object->GetName().toStdString();
  EXPECT_EQ(old.project.Versions().Count(), 0);

  ExpectSavesAndReopensUnchanged(old.project, 0);
}

// A format-20 file that cannot be converted is refused with a message that
// says why; the old file stays as it was and the project empty; no temporary
// file is left.
TEST(ConversionTest, Format20FileThatCannotBeConvertedIsRefused) {
  const QByteArray good = FixtureBytes("shop20.qtr");
  auto replaced = [&good](const char* from, const char* to) { return QByteArray(good).replace(from, to); };
  struct Case {
    const char* name;
    QByteArray bytes;
    QString target;
    QString message;
  };
  const QString blank =
      QStringLiteral("This file is directly generated using one of our old ImportERs. You first need to open and save "
                     "this file with the old version of Quintor (version 2.x). Data type information is missing. "
                     "This information will be added when you save the file in Quintor v2.");
  const QString fixture = QString::fromLatin1(TFixtureTarget::kId);
  const Case cases[] = {
      {"no target chosen", good, QString(), QStringLiteral("Conversion aborted by user.")},
      {"no data types for the target", good, QStringLiteral("nosuchtarget"), QStringLiteral("nosuchtarget.typ\".")},
      {"blank data type", replaced("\r\nMONEY\r\n", "\r\n \r\n"), fixture, blank},
      {"cut short", good.left(good.indexOf("***INDEX***")), fixture, QStringLiteral("ends too early")},
      {"cut inside a section", good.left(good.indexOf("***TEXTAREA***") + 30), fixture,
       QStringLiteral("ends too early")},
      {"attribute count no number", replaced("\r\n1\r\nCUSTOMER_ID\r\n***TEXTAREA", "\r\none\r\nCUSTOMER_ID\r\n***TEXTAREA"),
       fixture, QStringLiteral("must hold a whole number, not \"one\"")},
      {"negative attribute count", replaced("\r\n1\r\nCUSTOMER_ID\r\n***TEXTAREA", "\r\n-9\r\nCUSTOMER_ID\r\n***TEXTAREA"),
       fixture, QStringLiteral("must hold a count")},
      // Refused before the text is decoded or converted.
      {"a value beyond any a project holds", good + QByteArray((64 << 20) + 1, 'x'), fixture,
       QStringLiteral("shop.qtr\" is damaged: the text on line %1 is longer than 64 MB")
           .arg(good.count('\n') + 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TOldFile old(c.bytes);
    TScriptedPrompt prompt({TKORModalResult::Yes});
    old.targetAnswer = c.target;
    const QStringList tempBefore = TempFiles();
    try {
      old.project.OpenProject(old.fileName);
      ADD_FAILURE() << "opened";
    } catch (const EKORError& e) {
      EXPECT_TRUE(e.Message().contains(c.message)) << e.Message().toStdString();
    }
    EXPECT_EQ(old.project.DataDictionary().Count(), 0);
    EXPECT_EQ(old.project.Diagrams().Count(), 0);
    EXPECT_TRUE(old.project.FileName().isEmpty()) << "a refused file is not the project's";
    EXPECT_TRUE(old.project.FileFormat().isEmpty());
    EXPECT_EQ(FileBytes(old.fileName), old.bytes);
    // Only a file that converts leaves a backup beside it.
    EXPECT_EQ(QDir(old.dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("shop.qtr")});
    EXPECT_EQ(TempFiles(), tempBefore);
  }
}

// Lines of a version-2 file longer than the pieces its conversion makes them
// in come through as they stood, their bytes decoded as Windows-1252 and
// escaped wherever a piece ends; the version text written on the way is gone
// once the file is open.
TEST(ConversionTest, Format20LongLinesComeThroughWhole) {
  const QByteArray unit = "\x80 & <b> \xE9\"";
  const QString unitText = QStringLiteral("\u20AC & <b> \u00E9\"");
  QByteArray content = FixtureBytes("shop20.qtr");
  content.replace("\r\nBuyers < sellers & co\r\n", QByteArray("\r\n" + unit.repeated(30000) + "\r\n"));
  content.replace("\r\nyes\r\nKey\r\n", QByteArray("\r\nyes\r\n" + unit.repeated(20000) + "\r\n"));
  TOldFile old(content);
  TScriptedPrompt prompt({TKORModalResult::Yes});
  old.project.OpenProject(old.fileName);
  auto* customer = old.Find<TKOREntity>("CUSTOMER");
  ASSERT_NE(customer, nullptr);
  EXPECT_TRUE(customer->Description() == unitText.repeated(30000));
  const auto* key = dynamic_cast<const TKORAttribute*>(customer->Attributes().FindByName(QStringLiteral("CUSTOMER_ID")));
  ASSERT_NE(key, nullptr);
  EXPECT_TRUE(key->Description() == unitText.repeated(20000));
  EXPECT_TRUE(TempFiles().filter(QStringLiteral("qtrconvert")).isEmpty()) << TempFiles().join(u' ').toStdString();
}

// The missing data-type file is named where the program looks for it.
TEST(ConversionTest, MissingDataTypeFileIsNamed) {
  TOldFile old(FixtureBytes("shop20.qtr"));
  old.targetAnswer = QStringLiteral("nosuchtarget");
  try {
    old.project.OpenProject(old.fileName);
    ADD_FAILURE() << "opened";
  } catch (const EKORFileError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("File conversion error. Unable to find data type file \"%1nosuchtarget.typ\".")
                               .arg(old.target.ProgramFolder()));
  }
}

// A damaged format-30 file is refused and changes nothing.
TEST(ConversionTest, DamagedFormat30FileIsRefused) {
  const QByteArray good = FixtureBytes("shop30.qtr");
  struct Case {
    const char* name;
    QByteArray bytes;
    const char* message;
  };
  const Case cases[] = {
      {"cut short", good.left(good.size() / 2), "shop.qtr\" is damaged: the element \"NAME\" that starts on line 74 is not closed"},
      {"archived model damaged",
       QByteArray(good).replace("<NAME>ORDERS</NAME>\r\n</ENT>", "<NAME>ORDERS</NAME>\r\n<LASTID>x</LASTID></ENT>"),
       "shop.qtr\" cannot be converted: Error reading element \"LASTID\""},
      {"target not a plain name", QByteArray(good).replace("<DBID>testsql</DBID>", "<DBID>../x</DBID>"), "../x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QByteArray& bytes = c.bytes;
    TOldFile old(bytes);
    const QStringList tempBefore = TempFiles();
    try {
      old.project.OpenProject(old.fileName);
      ADD_FAILURE() << "opened";
    } catch (const EKORError& e) {
      EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.message))) << e.Message().toStdString();
    }
    EXPECT_EQ(old.project.DataDictionary().Count(), 0);
    EXPECT_EQ(old.project.Versions().Count(), 0);
    EXPECT_EQ(FileBytes(old.fileName), bytes);
    EXPECT_EQ(QDir(old.dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("shop.qtr")});
    // Nor is a version store of the versions converted before the damage.
    EXPECT_EQ(TempFiles(), tempBefore);
  }
}

// An older file converted and saved gives the same bytes, to the last one, as
// it did when it was converted from a text written out and read back: the
// saved files of that route are kept beside the fixtures. The path the
// project was saved under is the test's own folder, so it is left out, as are
// the dates of the conversion's moment.
TEST(ConversionTest, ConvertedProjectSavesAsBefore) {
  const TFixedClock clock(QDateTime(QDate(2024, 6, 10), QTime(12, 0)));
  for (const char* name : {"history30.qtr", "shop30.qtr", "symbolids30.qtr", "shop20.qtr"}) {
    SCOPED_TRACE(name);
    TOldFile old(FixtureBytes(name));
    TScriptedPrompt prompt({TKORModalResult::No});
    old.project.OpenProject(old.fileName);
    // The archived versions were converted into the version store: the
    // password one of them holds was not.
    EXPECT_FALSE(FileBytes(old.project.Versions().StoreFileName()).contains("secret"));
    old.project.SaveProject();
    // Versions the old file gives no date take the time of the conversion.
    QString text = QString::fromLatin1(FileBytes(old.fileName));
    text.replace(old.fileName, QStringLiteral("(saved)"));
    text.replace(QRegularExpression(QStringLiteral("<VERSIONDATE>(?!2003)[^<]*</VERSIONDATE>")),
                 QStringLiteral("<VERSIONDATE>(now)</VERSIONDATE>"));
    const QByteArray saved = text.toLatin1();
    const QByteArray expected = FixtureBytes(QByteArray(QByteArray(name).chopped(4) + ".saved41.qtr").constData());
    EXPECT_EQ(saved, expected);
  }
}
