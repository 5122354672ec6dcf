/*
 * Exercises attribute packages, the reusable column sets kept as .apk files, against folders on
 * disk and entities in memory. Each test gets a new PackagesTest fixture, which first writes a
 * target's definition files, then points the packages directory at a temporary folder, then loads,
 * because loading an unknown target raises. The dictionary root stands between packages and
 * entities: it hands out the settings that a load brought in, lists the attributes to re-link and
 * counts key propagations. File tests save or write a file, load again and compare names, messages
 * and bytes. Item and re-link tests change package items in memory, then check the columns linked
 * to them by package name and item position.
 */
#include "zPackages.h"

#include "fixturetarget.h"
#include "testsupport.h"
#include "zAttribute.h"
#include "zConstraint.h"
#include "zEntity.h"
#include "zExceptions.h"
#include "zFolders.h"
#include "zModelLinks.h"
#include "zOptions.h"
#include "zSettingsList.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>

using TestSupport::ReadBytes;
using TestSupport::WriteBytes;

namespace {

// The data dictionary as packages see it: the owner of the packages, the
// target and dictionary settings of its objects, the lookup of package items,
// and the attributes and key propagation that re-linking uses.
class TPackagesRoot : public TKORModelRoot, public TKORDictionaryServices, public TKORPackagesHost {
public:
  // The three templates have distinct prefixes, so AddToEntityCreatesLinkedAttributes can tell
  // whether a column's check, not-null and default constraint each took its own setting and not a
  // neighbour's.
  TPackagesRoot() : packages(this) {
    ddSettings.SetValue(QStringLiteral("CCONNAMETEMPLATE"), QStringLiteral("CK_%columnname%"));
    ddSettings.SetValue(QStringLiteral("NOTNULLCONNAMETEMPLATE"), QStringLiteral("NN_%columnname%"));
    ddSettings.SetValue(QStringLiteral("DEFAULTCONNAMETEMPLATE"), QStringLiteral("DF_%columnname%"));
  }

  // Database settings and data types are asked of the packages on every call and not kept here,
  // because Load replaces them. After a load without a target, GetDataTypes() gives null.
  TKORDatabaseSettings* GetDatabaseSettings() const override { return packages.GetDatabaseSettings(); }
  TSLDatatypes* GetDataTypes() const override { return packages.GetDataTypes(); }
  TKORSettingsList* GetDictionarySettings() const override { return &ddSettings; }

  bool OldFileFormat() const override { return false; }
  // The item number is a position counted from 0, the same number an attribute stores as its
  // PackageItem(). A change in item order would therefore change what existing links point at.
  const TKORNamedObject* FindPackageItem(const QString& packageName, int item) const override {
    return packages.FindPackageItem(packageName, item);
  }
  // Both Fill functions return the template as it came, so placeholders such as %columnname% stay
  // unexpanded in this model.
  QString FillColumn(TKORAttribute&, const QString& statementTemplate) const override { return statementTemplate; }
  QString FillConstraint(TKORConstraint&, const QString& statementTemplate) const override { return statementTemplate; }

  // The list is built entity by entity, and inside an entity in column order. Re-link messages
  // follow this order, so the expected message lists in the tests depend on it.
  void GetAllAttributes(QList<TKORAttribute*>& attributes) const override {
    QList<TKOREntity*> entities;
    GetObjectsOfClass(entities);
    // Sorting by ID makes the result independent of the order in which GetObjectsOfClass delivers
    // the entities. The sort is stable, so entities with equal IDs keep their delivered order.
    std::stable_sort(entities.begin(), entities.end(),
                     [](const TKOREntity* a, const TKOREntity* b) { return a->ID() < b->ID(); });
    for (const TKOREntity* entity : entities)
      for (TKORNamedObject* attribute : entity->Attributes()) attributes.append(static_cast<TKORAttribute*>(attribute));
  }
  // Counts the calls and propagates nothing. The re-link tests read the counter to see that keys
  // are propagated once after deletions and not at all when nothing was deleted.
  void PropagateKeys() override { ++propagations; }

  // The entity gets its ID and name before it is added. Ownership moves to the root with Add, so
  // the returned pointer is for use only and must not be deleted by the caller.
  TKOREntity* NewEntity(const QString& name) {
    auto entity = std::make_unique<TKOREntity>(this);
    entity->SetID(NextID());
    entity->SetName(name);
    return Add(std::move(entity));
  }

  // Mutable because the const GetDictionarySettings() hands out a non-const pointer to it. It is
  // declared before packages, so it is constructed earlier and destroyed later than the packages
  // that may ask for it.
  mutable TKORSettingsList ddSettings;
  TKORPackages packages;
  int propagations = 0;
};

// Records messages as "Kind:text", for example "Info:New attribute ...", with the sender at the
// same index in a second list. The handler from Event() captures this struct by address, so the
// struct has to stay alive and in place for as long as the handler can be called.
struct TMessages {
  QStringList lines;
  QList<TKORNamedObject*> senders;
  TKORMessageEvent Event() {
    return [this](TKORNamedObject* sender, MessageKind kind, TKORNamedObject*, const QString& text) {
      lines.append(MessageKindName(kind) + u':' + text);
      senders.append(sender);
    };
  }
};

// Keeps the order of the entity's columns, so a comparison with a list checks position as well as
// name.
QStringList ColumnNames(const TKOREntity& entity) {
  QStringList names;
  for (const TKORNamedObject* attribute : entity.Attributes()) names.append(attribute->GetName());
  return names;
}

// The cast is unchecked and relies on the entity's attribute collection holding TKORAttribute
// objects.
TKORAttribute* Column(const TKOREntity& entity, const QString& name) {
  return static_cast<TKORAttribute*>(entity.Attributes().FindByName(name));
}

// A private target for each test program run, with user and program packages
// folders of its own. The program's folder is the real one beside the
// executable (where shipped packages live); the test's subfolder there is named
// by a target id no other run uses, and is removed afterwards.
class PackagesTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    m_targetId = QStringLiteral("pkgtest%1").arg(QCoreApplication::applicationPid());
    // The target is a copy of testsql's definition and type files under the run's own id. Data
    // type results such as VARCHAR(50) as the default therefore come from testsql. The copies must
    // exist before Load below, which raises EKORFileError for a target it cannot find.
    for (const char* extension : {".def", ".typ"})
      m_target.WriteProgramFile(
          m_targetId + QLatin1String(extension),
          ReadBytes(m_target.ProgramFolder() + QStringLiteral("testsql") + QLatin1String(extension)));
    // Options() outlives the single test, so the directory is remembered here and put back in
    // TearDown. Otherwise later tests would look for packages in a temporary folder that has been
    // deleted.
    m_savedPackagesDirectory = Options().packagesDirectory;
    // The slash at the end is needed: UserFolder() joins the target id directly to this value,
    // giving "user packages/" + "pkgtest123" + "/" for process 123.
    Options().packagesDirectory = m_dir.filePath(QStringLiteral("user packages/"));
    // A plain dictionary root of the test is enough to load packages through.
    ASSERT_NO_THROW(root.packages.Load(m_targetId));
  }
  void TearDown() override {
    Options().packagesDirectory = m_savedPackagesDirectory;
    QDir(ProgramFolder()).removeRecursively();
  }

  QString UserFolder() const { return Options().packagesDirectory + m_targetId + u'/'; }
  QString ProgramFolder() const {
    return ProgramSubFolder(QString::fromLatin1(KORFolder::Packages)) + m_targetId + u'/';
  }
  // Wraps item text in the frame of a package file for this target. The package's own name is not
  // in it, since a loaded package is named after its file. Item text brings its own leading line
  // break. Conversion is to Latin-1, so characters beyond that set cannot be passed in directly.
  QByteArray FileText(const QString& items) const {
    return "\r\n<DBID>" + m_targetId.toLatin1() + "</DBID>\r\n<PACKAGEITEMS>" + items.toLatin1() +
           "\r\n</PACKAGEITEMS>\r\n";
  }
  // Returns void because ASSERT_TRUE can only leave a function without a return value. A failed
  // assertion ends this helper but not the test that called it.
  void WriteFile(const QString& folder, const QString& name, const QByteArray& bytes) const {
    ASSERT_TRUE(QDir().mkpath(folder));
    WriteBytes(folder + name, bytes);
  }
  // A package with three items: a key-like integer, a name and a created date.
  TKORPackage* MakeAudit(TKORPackages& packages, const QString& name = QStringLiteral("Audit")) {
    // The order of the items matters: tests address them as 0 (RowID), 1 (ChangedBy) and 2
    // (ChangedAt). The packages list owns the package, and tests that load again look it up by
    // name afterwards instead of keeping this pointer.
    TKORPackage* package = packages.AddPackage(name);
    TKORPackageItem* id = package->AddItem();
    id->SetName(QStringLiteral("RowID"));
    id->DataType().SetPropertyValue(QStringLiteral("DataType"), QStringLiteral("INTEGER"));
    id->SetNotNull(true);
    TKORPackageItem* user = package->AddItem();
    user->SetName(QStringLiteral("ChangedBy"));
    // Only the length is set. The type stays the target's default VARCHAR, whose length of 50
    // becomes 80, hence VARCHAR(80) in the linked column.
    user->DataType().SetPropertyValue(QStringLiteral("Length"), QStringLiteral("80"));
    user->SetCheckCon(QStringLiteral("VALUE <> ''"));
    user->SetDescription(QStringLiteral("Who changed the row"));
    TKORPackageItem* date = package->AddItem();
    date->SetName(QStringLiteral("ChangedAt"));
    date->DataType().SetPropertyValue(QStringLiteral("DataType"), QStringLiteral("TIMESTAMP"));
    date->SetDefVal(QStringLiteral("CURRENT_TIMESTAMP"));
    return package;
  }

  TestSupport::TFixtureTarget m_target;
  QTemporaryDir m_dir;
  QString m_targetId;
  QString m_savedPackagesDirectory;
  // Declared last, so it is destroyed first, while the temporary folder and the fixture target
  // still exist. As a member of the fixture it starts out new for every test.
  TPackagesRoot root;
};

// ---- Files ---------------------------------------------------------------------------

TEST_F(PackagesTest, FileHasThePinnedLayout) {
  // Compares the file byte for byte, including the CRLF line ends, so any change to the written
  // format shows up here. The name Attribute_1 is the one AddItem gave. Empty CHECKCON and DEFVAL
  // are written as empty elements, whereas the description, also empty here, leaves no element.
  TKORPackage* package = root.packages.AddPackage(QStringLiteral("Keys"));
  TKORPackageItem* item = package->AddItem();
  item->DataType().SetPropertyValue(QStringLiteral("DataType"), QStringLiteral("INTEGER"));
  item->SetNotNull(true);
  package->SaveToFile();

  EXPECT_EQ(package->FileName(), UserFolder() + QStringLiteral("Keys.apk"));
  EXPECT_EQ(ReadBytes(package->FileName()),
            FileText(QStringLiteral("\r\n<PACKAGEITEM>\r\n<NAME>Attribute_1</NAME>\r\n<DT>\r\n<DTLISTNAME>INTEGER</"
                                    "DTLISTNAME>\r\n<SD>0</SD>\r\n<INC>1</INC>\r\n</DT>\r\n<NOTNULL>1</NOTNULL>\r\n"
                                    "<CHECKCON></CHECKCON>\r\n<DEFVAL></DEFVAL>\r\n</PACKAGEITEM>")));
}

TEST_F(PackagesTest, SavedPackageReadsBackWithEveryValue) {
  TKORPackage* package = MakeAudit(root.packages, QStringLiteral("Straße_Пакет"));
  // Characters outside ISO-8859-1 in every kind of value.
  package->GetItem(1)->SetName(QStringLiteral("Изменил"));
  package->GetItem(1)->SetCheckCon(QStringLiteral("VALUE <> '€' AND VALUE < \"<&>\""));
  package->GetItem(1)->SetDescription(QStringLiteral("Wer – 変更者\r\nzweite Zeile"));
  package->GetItem(2)->SetDefVal(QStringLiteral("'Zürich ☃'"));
  package->GetItem(0)->DataType().SetPropertyValue(QStringLiteral("Items"), QStringLiteral("ä,ω"));
  package->SaveToFile();

  // The file is ISO-8859-1 text. The euro sign is U+20AC, decimal 8364, and has no place in that
  // set, so it becomes "&#8364;", while "ü" is written as the single byte FC. Markup characters
  // inside values are escaped so that a check such as "<&>" cannot be taken for an element.
  const QByteArray bytes = ReadBytes(package->FileName());
  EXPECT_TRUE(bytes.contains("&#8364;")) << "outside ISO-8859-1: a character reference";
  // The hex escape ends after FC because the following "r" is no hex digit. A letter from a to f
  // in that place would be read as part of the number.
  EXPECT_TRUE(bytes.contains("Z\xFCrich")) << "inside it: the Latin-1 byte";
  EXPECT_TRUE(bytes.contains("&lt;&amp;&gt;"));

  // A second root starts with no packages, so whatever it holds after Load came from the file and
  // not from the objects that were saved.
  TPackagesRoot other;
  other.packages.Load(m_targetId);
  ASSERT_EQ(other.packages.PackageList().Count(), 1);
  EXPECT_TRUE(other.packages.LoadMessages().isEmpty());
  auto* loaded = static_cast<TKORPackage*>(other.packages.PackageList().GetItem(0));
  EXPECT_EQ(loaded->GetName(), QStringLiteral("Straße_Пакет"));
  EXPECT_EQ(loaded->FileName(), package->FileName());
  // One comparison of the whole XML also covers values that have no check of their own below, such
  // as the data type's Items "ä,ω".
  EXPECT_EQ(other.packages.GetPackagesXML(), root.packages.GetPackagesXML());
  ASSERT_EQ(loaded->Items().Count(), 3);
  const TKORPackageItem* changedBy = loaded->GetItem(1);
  EXPECT_EQ(changedBy->GetName(), QStringLiteral("Изменил"));
  EXPECT_EQ(changedBy->CheckCon(), QStringLiteral("VALUE <> '€' AND VALUE < \"<&>\""));
  EXPECT_EQ(changedBy->Description(), QStringLiteral("Wer – 変更者\r\nzweite Zeile"));
  EXPECT_EQ(changedBy->DataType().Length(), QStringLiteral("80"));
  EXPECT_EQ(loaded->GetItem(2)->DefVal(), QStringLiteral("'Zürich ☃'"));
  EXPECT_EQ(loaded->GetItem(2)->DataType().ListName(), QStringLiteral("TIMESTAMP"));
  EXPECT_TRUE(loaded->GetItem(0)->NotNull());
  EXPECT_FALSE(changedBy->NotNull());
  for (const TKORNamedObject* item : loaded->Items()) EXPECT_EQ(item->ID(), 0) << "items keep no ID in the file";
  EXPECT_NO_THROW(loaded->SaveToFile()) << "a package read from its file writes it again";
  // Saving what was read gives the same bytes again, so a cycle of loading and saving neither
  // escapes a value twice nor drops one.
  EXPECT_EQ(ReadBytes(loaded->FileName()), bytes);

  // Unlike a package file, the XML of all packages carries a NAME element for the package, placed
  // before the DBID, because there is no file name here to take it from.
  const QString expected = QStringLiteral("<PACKAGE>\r\n<NAME>Straße_Пакет</NAME>\r\n<DBID>") + m_targetId +
                           QStringLiteral("</DBID>\r\n<PACKAGEITEMS>");
  EXPECT_TRUE(root.packages.GetPackagesXML().startsWith(u"\r\n" + expected));
}

TEST_F(PackagesTest, RenameWritesTheNewFileThenDeletesTheOld) {
  TKORPackage* package = MakeAudit(root.packages);
  package->SaveToFile();
  // Kept as a copy because FileName() names the new file once the renamed package has been saved.
  const QString oldFile = package->FileName();
  package->GetItem(0)->SetName(QStringLiteral("Version"));
  package->SaveToFile();
  EXPECT_EQ(package->FileName(), oldFile) << "an unchanged name overwrites its file";
  EXPECT_TRUE(ReadBytes(oldFile).contains("<NAME>Version</NAME>"));

  package->SetName(QStringLiteral("History"));
  package->SaveToFile();
  EXPECT_EQ(package->FileName(), UserFolder() + QStringLiteral("History.apk"));
  EXPECT_TRUE(QFileInfo::exists(package->FileName()));
  EXPECT_FALSE(QFileInfo::exists(oldFile));
}

TEST_F(PackagesTest, MissingElementsReadAsEmpty) {
  // No DEFVAL, CHECKCON or NOTNULL: no default, no check, nullable. A made-up
  // default ("-1") would reach every linked column at each re-link.
  WriteFile(UserFolder(), QStringLiteral("Bare.apk"),
            FileText(QStringLiteral("\r\n<PACKAGEITEM>\r\n<NAME>Code</NAME>\r\n<DT>\r\n<DTLISTNAME>CHAR</DTLISTNAME>"
                                    "\r\n<LE>3</LE>\r\n</DT>\r\n</PACKAGEITEM>")));
  root.packages.Load(m_targetId);
  // The package is found as "bare" although the file is Bare.apk: lookup by name ignores case.
  const TKORPackageItem* item = root.packages.FindPackageItem(QStringLiteral("bare"), 0);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->GetName(), QStringLiteral("Code"));
  EXPECT_TRUE(item->DefVal().isEmpty());
  EXPECT_TRUE(item->CheckCon().isEmpty());
  EXPECT_FALSE(item->NotNull());
  EXPECT_EQ(item->DataType().GetTypeText(), QStringLiteral("CHAR(3)"));
}

TEST_F(PackagesTest, FilesOfOtherTargetsAndOtherFilesAreSkipped) {
  MakeAudit(root.packages)->SaveToFile();
  // This file is well formed and differs only in its DBID, so it shows that the DBID inside the
  // file, and not just the folder, decides which target a package belongs to.
  WriteFile(UserFolder(), QStringLiteral("Other.apk"),
            "\r\n<DBID>otherdb</DBID>\r\n<PACKAGEITEMS>\r\n</PACKAGEITEMS>\r\n");
  // The DBID is compared with case: "PKGTEST123" is another target than "pkgtest123". This differs
  // from package names, where case is ignored.
  WriteFile(UserFolder(), QStringLiteral("Upper.apk"),
            "\r\n<DBID>" + m_targetId.toUpper().toLatin1() + "</DBID>\r\n<PACKAGEITEMS>\r\n</PACKAGEITEMS>\r\n");
  WriteFile(UserFolder(), QStringLiteral("Empty.apk"), "");
  // The content would be accepted, so only the extension keeps this file out. The next one shows
  // that the extension itself is matched without regard to case, since Mixed.APK does load.
  WriteFile(UserFolder(), QStringLiteral("Notes.txt"), FileText(QString()));
  WriteFile(UserFolder(), QStringLiteral("Mixed.APK"), FileText(QString()));
  // A folder whose name ends in .apk must not be opened as a package.
  ASSERT_TRUE(QDir().mkpath(UserFolder() + QStringLiteral("Folder.apk")));

  root.packages.Load(m_targetId);
  QStringList names;
  root.packages.PackageList().GetNames(names);
  EXPECT_EQ(names, (QStringList{QStringLiteral("Audit"), QStringLiteral("Mixed")}));
  EXPECT_TRUE(root.packages.LoadMessages().isEmpty()) << "another target's file is no error";
}

TEST_F(PackagesTest, UserPackagesComeFirstAndShippedOnesAreNeverWritten) {
  // Both shipped files hold an item called "Shipped", so the name of item 0 tells which folder a
  // loaded package came from.
  const QByteArray shipped = FileText(QStringLiteral("\r\n<PACKAGEITEM>\r\n<NAME>Shipped</NAME>\r\n</PACKAGEITEM>"));
  WriteFile(ProgramFolder(), QStringLiteral("Common.apk"), shipped);
  WriteFile(ProgramFolder(), QStringLiteral("Base.apk"), shipped);
  WriteFile(UserFolder(), QStringLiteral("common.apk"),
            FileText(QStringLiteral("\r\n<PACKAGEITEM>\r\n<NAME>Mine</NAME>\r\n</PACKAGEITEM>")));

  root.packages.Load(m_targetId);
  QStringList names;
  root.packages.PackageList().GetNames(names);
  // The user's "common" hides the shipped "Common" because names are matched ignoring case. It
  // also stands before "Base", which would come first by alphabet, so the user's folder is listed
  // ahead of the program's.
  EXPECT_EQ(names, (QStringList{QStringLiteral("common"), QStringLiteral("Base")}));
  EXPECT_EQ(root.packages.FindPackageItem(QStringLiteral("Common"), 0)->GetName(), QStringLiteral("Mine"));

  // Saving a shipped package makes the user's copy; deleting that copy leaves
  // the shipped file, which is then read again.
  TKORPackage* base = root.packages.FindPackage(QStringLiteral("Base"));
  base->GetItem(0)->SetName(QStringLiteral("Changed"));
  base->SaveToFile();
  EXPECT_EQ(base->FileName(), UserFolder() + QStringLiteral("Base.apk"));
  // The shipped file is compared by bytes here and once more after the deletion, so neither saving
  // nor deleting a package that began as a shipped one may touch it.
  EXPECT_EQ(ReadBytes(ProgramFolder() + QStringLiteral("Base.apk")), shipped);
  root.packages.Load(m_targetId);
  EXPECT_EQ(root.packages.FindPackageItem(QStringLiteral("Base"), 0)->GetName(), QStringLiteral("Changed"));
  root.packages.DeletePackage(root.packages.FindPackage(QStringLiteral("Base")));
  // Deleting takes the package out of the list at once. The shipped version does not step in by
  // itself but returns with the next Load.
  EXPECT_EQ(root.packages.FindPackage(QStringLiteral("Base")), nullptr);
  EXPECT_FALSE(QFileInfo::exists(UserFolder() + QStringLiteral("Base.apk")));
  EXPECT_EQ(ReadBytes(ProgramFolder() + QStringLiteral("Base.apk")), shipped);
  root.packages.Load(m_targetId);
  EXPECT_EQ(root.packages.FindPackageItem(QStringLiteral("Base"), 0)->GetName(), QStringLiteral("Shipped"));
}

TEST_F(PackagesTest, BrokenFileIsNamedAndLosesNothing) {
  TKORPackage* good = MakeAudit(root.packages);
  good->SaveToFile();
  const QString goodFile = good->FileName();
  // The message field is only the reason. The expected load message puts it behind the file's
  // path.
  struct Case {
    const char* name;
    QString items;
    QString message;
  };
  // Item numbers in these messages count from 1, unlike the positions passed to GetItem. In the
  // second case item 1 is the one reported, because the second PACKAGEITEM begins before the first
  // has been closed.
  const Case cases[] = {
      {"item left open",
       QStringLiteral("\r\n<PACKAGEITEM>\r\n<NAME>A</NAME>\r\n</PACKAGEITEM>\r\n<PACKAGEITEM>\r\n<NAME>B</NAME>"),
       QStringLiteral("Package item 2 is not closed.")},
      {"item running into the next",
       QStringLiteral("\r\n<PACKAGEITEM>\r\n<NAME>A</NAME>\r\n<PACKAGEITEM>\r\n<NAME>B</NAME>\r\n</PACKAGEITEM>"),
       QStringLiteral("Package item 1 is not closed.")},
      {"item without name", QStringLiteral("\r\n<PACKAGEITEM>\r\n<NOTNULL>1</NOTNULL>\r\n</PACKAGEITEM>"),
       QStringLiteral("Package item 1: The element \"NAME\" is missing or empty.")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QByteArray bytes = FileText(c.items);
    const QString path = UserFolder() + QStringLiteral("Broken.apk");
    WriteFile(UserFolder(), QStringLiteral("Broken.apk"), bytes);

    // Loading again in each round also drops the unsaved "Broken" package that the previous round
    // added, so AddPackage below does not meet a duplicate name.
    root.packages.Load(m_targetId);
    QStringList names;
    root.packages.PackageList().GetNames(names);
    EXPECT_EQ(names, QStringList{QStringLiteral("Audit")}) << "the other packages still load";
    EXPECT_EQ(root.packages.LoadMessages(),
              QStringList{QStringLiteral("The attribute package file \"%1\" cannot be read: %2")
                              .arg(QDir::toNativeSeparators(path), c.message)});

    // A new package of that name never overwrites the file unseen.
    TKORPackage* fresh = root.packages.AddPackage(QStringLiteral("Broken"));
    // Caught by hand instead of with EXPECT_THROW because the text is checked too. ADD_FAILURE
    // reports the case where no exception comes.
    try {
      fresh->SaveToFile();
      ADD_FAILURE() << "saved over a file that could not be read";
    } catch (const EKORFileError& e) {
      EXPECT_EQ(e.Message(), QStringLiteral("The attribute package file \"%1\" already exists.")
                                 .arg(QDir::toNativeSeparators(path)));
    }
    EXPECT_EQ(ReadBytes(path), bytes);

    // Reading it into a loaded package leaves that package as it was.
    TKORPackage* audit = root.packages.FindPackage(QStringLiteral("Audit"));
    // The first case has a complete item A before the broken one. If items were put into the
    // package while reading, A would show up in this comparison, so the file has to be read in
    // full before the package is changed.
    const QString before = root.packages.GetPackagesXML();
    EXPECT_THROW(audit->LoadFromFile(path), EKORFormatError);
    EXPECT_EQ(root.packages.GetPackagesXML(), before);
    // The package still belongs to its own file, so a later save does not go to the broken one.
    EXPECT_EQ(audit->FileName(), goodFile);
  }
}

TEST_F(PackagesTest, NamesThatAreNoPlainFileNamesAreRefused) {
  MakeAudit(root.packages)->SaveToFile();
  const QString outside = m_dir.filePath(QStringLiteral("evil.apk"));
  // Path separators of both kinds, the parent folder, the empty name and a colon are covered. The
  // name becomes part of a file path, so it is checked both when a package is added and again when
  // it is saved, as SetName accepts any of these.
  for (const QString& name : {QStringLiteral("../evil"), QStringLiteral("a/b"), QStringLiteral(".."),
                              QStringLiteral("x\\y"), QStringLiteral(""), QStringLiteral("a:b")}) {
    SCOPED_TRACE(name.toStdString());
    EXPECT_THROW(root.packages.AddPackage(name), EKORNameError);
    // A name set on a package some other way is refused at save and delete.
    TKORPackage* package = root.packages.FindPackage(QStringLiteral("Audit"));
    package->SetName(name);
    EXPECT_THROW(package->SaveToFile(), EKORNameError);
    package->SetName(QStringLiteral("Audit"));
  }
  EXPECT_FALSE(QFileInfo::exists(outside));
  // The loop has already shown that this name raises, so only the wording is checked here.
  try {
    root.packages.AddPackage(QStringLiteral("../evil"));
  } catch (const EKORNameError& e) {
    EXPECT_EQ(e.Message(),
              QStringLiteral("The package name \"../evil\" may contain only letters, digits, spaces, \"_\", \"-\" "
                             "and \".\"."));
  }
  EXPECT_THROW(root.packages.AddPackage(QStringLiteral("audit")), EKORNameError) << "one name, ignoring case";

  // A target id that is no plain name changes nothing.
  EXPECT_THROW(root.packages.Load(QStringLiteral("../") + m_targetId), EKORNameError);
  // The id is checked before the current state is given up: target and package list are the ones
  // from before the failed call.
  EXPECT_EQ(root.packages.DBID(), m_targetId);
  EXPECT_EQ(root.packages.PackageList().Count(), 1);
}

TEST_F(PackagesTest, LoadWithoutTargetEmptiesAndUnknownTargetRaises) {
  MakeAudit(root.packages)->SaveToFile();
  // An empty target id is a valid request to unload and raises nothing, while an id without
  // definition files is an error. With no target there is no folder either, so FolderExists()
  // answers false where GetFolder() raises.
  root.packages.Load(QString());
  EXPECT_TRUE(root.packages.PackageList().IsEmpty());
  EXPECT_EQ(root.packages.GetDataTypes(), nullptr);
  EXPECT_FALSE(root.packages.FolderExists());
  EXPECT_THROW(root.packages.GetFolder(), EKORNameError);
  EXPECT_THROW(root.packages.Load(QStringLiteral("nosuchtarget")), EKORFileError);
  EXPECT_TRUE(root.packages.PackageList().IsEmpty());
}

// ---- Items ---------------------------------------------------------------------------

TEST_F(PackagesTest, ItemsTakeNumberedNamesAndThePackagesTypes) {
  TKORPackage* package = root.packages.AddPackage(QStringLiteral("P"));
  EXPECT_EQ(package->AddItem()->GetName(), QStringLiteral("Attribute_1"));
  TKORPackageItem* item = package->AddItem();
  EXPECT_EQ(item->GetName(), QStringLiteral("Attribute_2"));
  EXPECT_EQ(item->DataType().ListName(), QStringLiteral("VARCHAR")) << "the target's default type";
  EXPECT_EQ(item->DataType().Length(), QStringLiteral("50"));

  // The value read back can differ from the one set: "yes" is accepted in any case shown and
  // returned as "Yes".
  struct Case {
    const char* property;
    const char* set;
    const char* get;
  };
  // The cases build on one another, as they all change the same item. DataType comes before
  // Precision so that the 4 applies to DECIMAL, and the type text below depends on both.
  const Case cases[] = {{"NotNull", "yes", "Yes"},
                        {"NotNull", "No", "No"},
                        {"CheckConstraint", "VALUE > 0", "VALUE > 0"},
                        {"DefaultValue", "0", "0"},
                        {"DataType", "DECIMAL", "DECIMAL"},
                        {"Precision", "4", "4"},
                        {"Description", "Amount", "Amount"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.property);
    item->SetPropertyValue(QLatin1String(c.property), QLatin1String(c.set));
    EXPECT_EQ(item->GetPropertyValue(QLatin1String(c.property)), QLatin1String(c.get));
  }
  // No case sets the 18. It arrives with the change to DECIMAL, taking the place of the VARCHAR
  // length of 50, while the 4 is the Precision case.
  EXPECT_EQ(item->DataType().GetTypeText(), QStringLiteral("DECIMAL(18,4)"));
  EXPECT_EQ(item->GetPropertyState(QStringLiteral("Items")), PropertyState::ReadOnly)
      << "DECIMAL takes no items in this target";
}

TEST_F(PackagesTest, ItemMessagesComeFromTheAttributePackage) {
  TKORPackage* package = MakeAudit(root.packages);
  TKORPackageItem* item = package->GetItem(1);
  try {
    item->CheckPropertyValue(QStringLiteral("Length"), QStringLiteral("99999"));
    ADD_FAILURE() << "no error";
  } catch (const EKORError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Attribute package: Length for data type \"VARCHAR\" exceeds max length."));
  }
  try {
    // Item names are unique within a package ignoring case, so "rowid" collides with item 0,
    // "RowID". The item's own current name is no duplicate, as the check after this one shows.
    item->CheckPropertyValue(QStringLiteral("ObjectName"), QStringLiteral("rowid"));
    ADD_FAILURE() << "no error";
  } catch (const EKORError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Item name \"rowid\" is not unique."));
  }
  EXPECT_NO_THROW(item->CheckPropertyValue(QStringLiteral("ObjectName"), QStringLiteral("ChangedBy")));

  TMessages messages;
  // VARCHAR cannot be unsigned, which gives Check something to correct and report.
  item->DataType().SetUnsigned(true);
  item->DataType().Check(false, messages.Event());
  EXPECT_EQ(messages.lines, QStringList{QStringLiteral(
                                "Error:Attribute package: Unsigned not allowed for data type \"VARCHAR\". Unsigned "
                                "set to false.")});
  // The sender is the item that owns the data type, so a user can be led to it. value(0) yields
  // null when no message came, which fails the comparison instead of reading past the end of the
  // list.
  EXPECT_EQ(messages.senders.value(0), item);
}

// ---- Applying and re-linking ----------------------------------------------------------

TEST_F(PackagesTest, AddToEntityCreatesLinkedAttributes) {
  TKORPackage* package = MakeAudit(root.packages);
  TKOREntity* entity = root.NewEntity(QStringLiteral("Orders"));
  // This column has no link and takes the name of item 1 beforehand, which forces the package's
  // column to become ChangedBy1.
  entity->AddChild<TKORAttribute>()->SetName(QStringLiteral("ChangedBy"));
  package->AddToEntity(*entity);

  EXPECT_EQ(ColumnNames(*entity), (QStringList{QStringLiteral("ChangedBy"), QStringLiteral("RowID"),
                                               QStringLiteral("ChangedBy1"), QStringLiteral("ChangedAt")}))
      << "a name the table has already gets a number";
  const TKORAttribute* rowId = Column(*entity, QStringLiteral("RowID"));
  EXPECT_EQ(rowId->PackageName(), QStringLiteral("Audit"));
  EXPECT_EQ(rowId->PackageItem(), 0);
  EXPECT_TRUE(rowId->IsNotNull());
  EXPECT_EQ(rowId->GetDataType().GetTypeText(), QStringLiteral("INTEGER"));
  const TKORAttribute* changedBy = Column(*entity, QStringLiteral("ChangedBy1"));
  // The link is by position and not by name, so it still leads to item 1 although the column is
  // called ChangedBy1. GetPackageItemName() below accordingly returns the item's name,
  // "ChangedBy".
  EXPECT_EQ(changedBy->PackageItem(), 1);
  EXPECT_EQ(changedBy->GetCheckConstraint(), QStringLiteral("VALUE <> ''"));
  EXPECT_EQ(changedBy->Description(), QStringLiteral("Who changed the row"));
  EXPECT_EQ(changedBy->GetDataType().GetTypeText(), QStringLiteral("VARCHAR(80)"));
  EXPECT_EQ(changedBy->CheckConstraint().NameTemplate(), QStringLiteral("CK_%columnname%"));
  EXPECT_EQ(changedBy->NotNullConstraint().NameTemplate(), QStringLiteral("NN_%columnname%"));
  EXPECT_EQ(changedBy->DefaultConstraint().NameTemplate(), QStringLiteral("DF_%columnname%"));
  EXPECT_EQ(changedBy->GetPackageItemName(), QStringLiteral("ChangedBy"));
  EXPECT_EQ(Column(*entity, QStringLiteral("ChangedAt"))->GetDefaultValue(), QStringLiteral("CURRENT_TIMESTAMP"));
  EXPECT_TRUE(package->IsUsedBy(*entity));

  // Unlinked copies leave the package unused.
  TKOREntity* plain = root.NewEntity(QStringLiteral("Plain"));
  package->CreateAttributes(*plain);
  EXPECT_EQ(plain->Attributes().Count(), 3);
  EXPECT_FALSE(package->IsUsedBy(*plain));
  EXPECT_TRUE(static_cast<TKORAttribute*>(plain->Attributes().GetItem(0))->PackageName().isEmpty());
}

TEST_F(PackagesTest, RelinkCarriesItemChangesAndNewItems) {
  TKORPackage* package = MakeAudit(root.packages);
  TKOREntity* orders = root.NewEntity(QStringLiteral("Orders"));
  TKOREntity* lines = root.NewEntity(QStringLiteral("Lines"));
  package->AddToEntity(*orders);
  package->AddToEntity(*lines);
  // The pointer is kept across the re-link on purpose: the later checks through it show that the
  // existing column was updated in place and not replaced, so its primary key setting survives.
  TKORAttribute* rowId = Column(*orders, QStringLiteral("RowID"));
  rowId->SetPrimaryKey(true);

  package->GetItem(0)->SetName(QStringLiteral("Version"));
  package->GetItem(0)->SetNotNull(false);
  package->GetItem(2)->DataType().SetPropertyValue(QStringLiteral("DataType"), QStringLiteral("DATE"));
  // The new item gets position 3, which no column is linked to yet. Re-linking therefore adds a
  // "Note" column to each entity that uses the package.
  TKORPackageItem* added = package->AddItem();
  added->SetName(QStringLiteral("Note"));
  TMessages messages;
  // Set only after the package was applied, so the list holds nothing but the messages of the
  // re-link.
  root.packages.SetOnMessage(messages.Event());
  root.packages.SyncAttributes();

  EXPECT_EQ(ColumnNames(*orders), (QStringList{QStringLiteral("Version"), QStringLiteral("ChangedBy"),
                                               QStringLiteral("ChangedAt"), QStringLiteral("Note")}));
  EXPECT_EQ(rowId->GetName(), QStringLiteral("Version"));
  EXPECT_TRUE(rowId->IsNotNull()) << "a key column stays not null in a target that requires it";
  EXPECT_FALSE(Column(*lines, QStringLiteral("Version"))->IsNotNull());
  EXPECT_EQ(Column(*lines, QStringLiteral("ChangedAt"))->GetDataType().GetTypeText(), QStringLiteral("DATE"));
  EXPECT_EQ(Column(*orders, QStringLiteral("Note"))->PackageItem(), 3);
  const QString created = QStringLiteral("Info:New attribute \"Note\" created in entity \"%1\" for package \"Audit\".");
  EXPECT_EQ(messages.lines, (QStringList{created.arg(QStringLiteral("Orders")), created.arg(QStringLiteral("Lines"))}));
  EXPECT_EQ(messages.senders.value(0), package);
  EXPECT_EQ(root.propagations, 0) << "nothing deleted";
}

TEST_F(PackagesTest, RelinkDetachesAndOnConfirmationDeletes) {
  // Each round builds its own model, since the confirmed round removes columns that the other has
  // to find in place.
  for (const bool confirm : {false, true}) {
    SCOPED_TRACE(confirm ? "confirmed" : "refused");
    TPackagesRoot model;
    model.packages.Load(m_targetId);
    TKORPackage* package = MakeAudit(model.packages);
    TKOREntity* orders = model.NewEntity(QStringLiteral("Orders"));
    package->AddToEntity(*orders);
    // Two kinds of dead link are prepared: this column names a package that does not exist, and
    // ChangedAt loses its item when item 2 is deleted from the package below.
    TKORAttribute* stray = orders->AddChild<TKORAttribute>();
    stray->SetName(QStringLiteral("Legacy"));
    stray->SetPackageName(QStringLiteral("Gone"));
    stray->SetPackageItem(0);

    package->Items().DeleteObject(package->GetItem(2));
    TMessages messages;
    model.packages.SetOnMessage(messages.Event());
    int asked = 0;
    // The answer arrives here as false, so a handler that leaves it alone refuses the deletion.
    // The question is asked once for both columns together, not once per column.
    model.packages.SetOnConfirmDelete([&](TKORNamedObject* sender, bool& confirmed) {
      EXPECT_EQ(sender, &model.packages);
      EXPECT_FALSE(confirmed);
      ++asked;
      confirmed = confirm;
    });
    model.packages.SyncAttributes();

    // Links to unknown packages are reported before links to missing items, although Legacy stands
    // after ChangedAt in the table. The deletion messages follow the column order instead.
    QStringList expected{QStringLiteral("Warning:Unknown package \"Gone\" used by attribute \"Orders.Legacy\""),
                         QStringLiteral("Info:Attribute \"Orders.ChangedAt\" detached from package \"Audit\".")};
    if (confirm)
      expected << QStringLiteral(
                      "Hint:2 attribute(s) linked to non existing packages or non existing package items deleted.")
               << QStringLiteral(
                      "Hint:Attribute \"Orders.ChangedAt\" deleted because it was linked to a non existing packages or "
                      "a non existing package item.")
               << QStringLiteral(
                      "Hint:Attribute \"Orders.Legacy\" deleted because it was linked to a non existing packages or a "
                      "non existing package item.");
    EXPECT_EQ(messages.lines, expected);
    EXPECT_EQ(asked, 1);
    if (confirm) {
      EXPECT_EQ(ColumnNames(*orders), (QStringList{QStringLiteral("RowID"), QStringLiteral("ChangedBy")}));
      EXPECT_EQ(model.propagations, 1);
    } else {
      // After a refusal the four columns remain, but the two dead links are cleared to an empty
      // package name and item -1. They are ordinary columns from then on, and no keys are
      // propagated.
      EXPECT_EQ(orders->Attributes().Count(), 4);
      for (const char* name : {"Legacy", "ChangedAt"}) {
        const TKORAttribute* kept = Column(*orders, QLatin1String(name));
        EXPECT_TRUE(kept->PackageName().isEmpty());
        EXPECT_EQ(kept->PackageItem(), -1);
      }
      EXPECT_EQ(model.propagations, 0);
    }
  }
}

TEST_F(PackagesTest, RelinkFollowsRenamedPackagesAndTheirSpelling) {
  TKORPackage* package = MakeAudit(root.packages);
  TKOREntity* orders = root.NewEntity(QStringLiteral("Orders"));
  package->AddToEntity(*orders);
  package->SetName(QStringLiteral("History"));
  // The first list holds the new names and the second the old ones. The old name matches although
  // the links say "Audit" and the list says "AUDIT". Without the lists the links would point at a
  // package that no longer exists and would be detached.
  root.packages.SyncAttributes({QStringLiteral("History")}, {QStringLiteral("AUDIT")});
  for (const TKORNamedObject* object : orders->Attributes())
    EXPECT_EQ(static_cast<const TKORAttribute*>(object)->PackageName(), QStringLiteral("History"));

  // A link spelled in another case is the package's and is kept up to date.
  Column(*orders, QStringLiteral("RowID"))->SetPackageName(QStringLiteral("HISTORY"));
  package->GetItem(0)->SetName(QStringLiteral("Version"));
  root.packages.SyncAttributes();
  EXPECT_EQ(ColumnNames(*orders), (QStringList{QStringLiteral("Version"), QStringLiteral("ChangedBy"),
                                               QStringLiteral("ChangedAt")}));
  // The re-link also rewrites the stored link in the package's own spelling, from "HISTORY" back
  // to "History".
  EXPECT_EQ(Column(*orders, QStringLiteral("Version"))->PackageName(), QStringLiteral("History"));
}

TEST_F(PackagesTest, RelinkWithoutDictionaryOwnerDoesNothing) {
  // Loading needs no owner, but re-linking gets its attributes from one, so without an owner the
  // call must return quietly.
  TKORPackages loose(nullptr);
  loose.Load(m_targetId);
  EXPECT_NO_THROW(loose.SyncAttributes());
}

}  // namespace
