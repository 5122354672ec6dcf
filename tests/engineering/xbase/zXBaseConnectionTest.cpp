// The xBase connections (dBase IV, Clipper, FoxPro) on real files: the tables
// collected from other xBase projects (the shared test data, each with the
// listing Debian's xBase tools made of it), the small files made for these
// tests (data/xbase, see make_fixtures.py there), and damaged copies of both.

#include "XBaseFilesCheck.h"
#include "testsupport.h"
#include "zAttribute.h"
#include "zAttributeIDs.h"
#include "zConnectionClasses.h"
#include "zDataDictionary.h"
#include "zDataType.h"
#include "zEntity.h"
#include "zExceptions.h"
#include "zIndex.h"
#include "zRestructure.h"
#include "zSettingsList.h"
#include "zXBaseConnection.h"
#include "zXBaseFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtEndian>

#include <algorithm>
#include <tuple>

#include <map>
#include <memory>

namespace {

// The macro must expand to a string literal, since the path is joined to it at compile time. Tests
// that read this folder begin with REQUIRE_SHARED_XBASE; those on kOwnXBase do not skip.
const QString kSharedXBase = QStringLiteral(QUINTOR_SHARED_TESTDATA "/xbase");
const QString kOwnXBase = QStringLiteral(QUINTOR_TEST_DATA "/xbase");

// One import of a folder into a dictionary of the target.
struct TImport {
  std::unique_ptr<TDBConnection> connection;
  std::unique_ptr<TKORDataDictionary> dictionary;
  // Shared with the log handler, which holds its own pointer to the list. A TImport can therefore
  // be moved, for example into a map, without leaving the handler with a dangling address.
  std::shared_ptr<QList<std::pair<MessageKind, QString>>> messages =
      std::make_shared<QList<std::pair<MessageKind, QString>>>();

  // The texts of the messages of that kind, as the connection gave them.
  QStringList Lines(MessageKind kind) const {
    QStringList lines;
    for (const auto& [messageKind, text] : *messages)
      if (messageKind == kind) lines.append(text);
    return lines;
  }
  // Every line the connection logged, of whatever kind. It serves as the explanation of failed
  // checks and for searching a message whose kind does not matter.
  QString Log() const { return connection->Lines().join(u'\n'); }
  // Null when the import made no such table, so callers that are not sure of it assert the pointer
  // before using it.
  const TKOREntity* Entity(const QString& name) const { return dictionary->FindEntity(name); }
};

// "dbase", "clipper" or "foxpro" and the target of that driver.
TImport ImportFolder(const QString& folder, const char* driver, const QStringList& tables = {}) {
  // Looked up with at(), so a misspelled driver name throws instead of importing with an empty
  // target.
  const std::map<std::string, QString> targets = {
      {"dbase", QStringLiteral("dbaseiv")}, {"clipper", QStringLiteral("clipper")}, {"foxpro", QStringLiteral("foxpro")}};
  TImport import;
  import.connection = CreateConnection(QLatin1StringView(driver));
  import.connection->SetOnLog([messages = import.messages](TKORLogger*, MessageKind kind, TKORNamedObject*,
                                                           const QString& text) { messages->append({kind, text}); });
  import.connection->SetDBID(targets.at(driver));
  import.connection->Params().SetValue(QStringLiteral("DatabaseDirectory"), folder);
  // Without a selection, every table found in the folder is imported. The log handler is already
  // in place here, so messages from the listing are collected too.
  if (tables.isEmpty())
    import.connection->GetTableNames(import.connection->SelectedTables());
  else
    import.connection->SelectedTables() = tables;
  import.dictionary = std::make_unique<TKORDataDictionary>();
  import.dictionary->SetTargetDBMS(targets.at(driver));
  import.connection->ReverseEngineer(import.dictionary.get(), nullptr);
  return import;
}

// Keeps the order of the model, so comparing the result with a list also checks the order of the
// columns.
QStringList ColumnNames(const TKOREntity& entity) {
  QStringList names;
  for (const TKORNamedObject* object : entity.Attributes()) names.append(object->GetName());
  return names;
}

QList<const TKORIndex*> Indexes(const TKOREntity& entity) {
  QList<const TKORIndex*> indexes;
  // The collection hands out its members as TKORNamedObject; the cast relies on it holding indexes
  // only.
  for (const TKORNamedObject* object : entity.Indexes()) indexes.append(static_cast<const TKORIndex*>(object));
  return indexes;
}

QStringList IndexColumns(const TKOREntity&, const TKORIndex& index) {
  QStringList names;
  QList<TKORAttribute*> columns;
  // Turns the attribute references of the index into columns, in key order. An index whose key
  // named no known column gives an empty list.
  index.AttributeIDs().GetAttributes(columns);
  for (const TKORAttribute* column : std::as_const(columns)) names.append(column->GetName());
  return names;
}

const TKORAttribute& Column(const TKOREntity& entity, const char* name) {
  // The cast gives null both for an unknown name and for an object that is no column.
  const auto* column = dynamic_cast<const TKORAttribute*>(entity.Attributes().FindByName(QLatin1String(name)));
  // Throwing ends the test with the name of the column, where returning a reference through a null
  // pointer would crash the whole run.
  if (!column) throw std::runtime_error(std::string("no column ") + name);
  return *column;
}

QString Copy(const QString& from, const QString& folder, const QString& name) {
  const QString to = QDir(folder).filePath(name);
  // QFile::copy refuses to overwrite, so an earlier file of that name has to go first.
  QFile::remove(to);
  if (!QFile::copy(from, to)) throw std::runtime_error("cannot copy " + from.toStdString());
  return to;
}

// A macro and not a function, because GTEST_SKIP returns from the function it stands in, and that
// must be the test body itself.
#define REQUIRE_SHARED_XBASE()                                                                                       \
  if (!QFileInfo::exists(kSharedXBase))                                                                               \
  GTEST_SKIP() << "The shared xBase test files are missing: " << kSharedXBase.toStdString()

// ---- The shared test files, against their listings ---------------------------------------

struct TListedField {
  QString name;
  // The type letter from the table's field descriptor, such as C, N, D, L or M.
  char type;
  int length;
  int decimals;
};

struct TListedTag {
  QString name;
  // The key expression without its FOR condition; it may be a bare column or a call on columns.
  QString key;
};

// The expected content of one table, read from a text listing and compared with the imported
// entity.
struct TListing {
  QString folder;
  QString table;  // the file name without extension
  QList<TListedField> fields;
  QList<TListedTag> tags;
};

// The fields from python3-dbfread's list (dBase level 7: the decode of the
// listing's generator) and the tags from the XBase::Index facts.
TListing ReadListing(const QString& path) {
  TListing listing;
  listing.folder = QFileInfo(path).absolutePath();
  const QString text = QString::fromUtf8(TestSupport::ReadBytes(path));
  static const QRegularExpression files(QStringLiteral("\\(files: ([^)]*)\\)"));
  // The list in parentheses names all files of the table. If none ends in ".dbf", the table name
  // stays empty and the caller passes over the listing.
  for (const QString& file : files.match(text).captured(1).split(QStringLiteral(", ")))
    if (file.endsWith(QStringLiteral(".dbf"), Qt::CaseInsensitive)) listing.table = file.chopped(4);
  const bool level7 = text.contains(QStringLiteral("level-7 descriptors decoded"));
  // The fifth group is the flags byte in hexadecimal, which is used below to recognize system
  // fields. The other two patterns have no flags to offer.
  static const QRegularExpression dbfread(
      QStringLiteral("^\\s*\\d+\\s+(\\S+)\\s+(\\S)\\s+(\\d+)\\s+(\\d+)\\s+0x([0-9a-f]{2})"),
      QRegularExpression::MultilineOption);
  static const QRegularExpression decoded(QStringLiteral("^   (\\S+)\\s+(\\S)\\s+(\\d+)\\s+(\\d+)\\s+mdx-flag"),
                                          QRegularExpression::MultilineOption);
  // Where dbfread failed, dbf_dump's list, which shows the system fields too.
  static const QRegularExpression dbfDump(QStringLiteral("^\\d+\\.\\s+(\\S+)\\s+(\\S)\\s+(\\d+)\\s+(\\d+)()$"),
                                          QRegularExpression::MultilineOption);
  // A reference to one of the three static patterns and not a copy, because the loop finds out by
  // address which one was chosen.
  const QRegularExpression& fields = level7                              ? decoded
                                     : text.contains(QStringLiteral("dbfread error")) ? dbfDump
                                                                                        : dbfread;
  for (auto it = fields.globalMatch(text); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    // Visual FoxPro's system fields stay out of the model.
    if (&fields == &dbfread && (m.captured(5).toInt(nullptr, 16) & 1)) continue;
    // Lists without flags can only be filtered by name.
    if (m.captured(1).compare(u"_NullFlags", Qt::CaseInsensitive) == 0) continue;
    listing.fields.append({m.captured(1), m.captured(2).at(0).toLatin1(), m.captured(3).toInt(), m.captured(4).toInt()});
  }
  // The key is matched as briefly as possible, up to an optional FOR part and the keylen or
  // keytype that follows. "key=UPPER(NAME) FOR X>1 keylen=" thus gives "UPPER(NAME)".
  static const QRegularExpression tag(QStringLiteral("^  tag (\\S+)\\s+key=(.+?)(?: FOR .+?)? (?:keylen|keytype)="),
                                      QRegularExpression::MultilineOption);
  for (auto it = tag.globalMatch(text); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    listing.tags.append({m.captured(1), m.captured(2)});
  }
  // An .ndx or .ntx file holds one key and no tag name, so the index is expected under the name of
  // the table.
  static const QRegularExpression single(QStringLiteral("^n[dt]x: key=(\\S+)"), QRegularExpression::MultilineOption);
  const QRegularExpressionMatch m = single.match(text);
  if (m.hasMatch()) listing.tags.append({listing.table, m.captured(1)});
  return listing;
}

TEST(XBaseConnection, EverySharedTableImportsWithTheColumnsAndTagsOfItsListing) {
  REQUIRE_SHARED_XBASE();
  // Several listings can share a folder. Each folder is imported once, on its first listing, and
  // the later ones look into the same result.
  std::map<QString, TImport> imports;  // by folder
  int tables = 0;
  int tags = 0;
  for (QDirIterator it(kSharedXBase, {QStringLiteral("*.expected.txt")}, QDir::Files, QDirIterator::Subdirectories);
       it.hasNext();) {
    const TListing listing = ReadListing(it.next());
    if (listing.table.isEmpty()) continue;  // a FoxPro database container (.DBC), no table
    SCOPED_TRACE(listing.folder.toStdString() + " " + listing.table.toStdString());
    // The driver follows from the folder name; whatever is neither clipper nor foxpro is read as
    // dBase.
    const char* driver = listing.folder.contains(QStringLiteral("/clipper/"))  ? "clipper"
                         : listing.folder.contains(QStringLiteral("/foxpro/")) ? "foxpro"
                                                                               : "dbase";
    if (!imports.count(listing.folder)) imports.emplace(listing.folder, ImportFolder(listing.folder, driver));
    const TImport& import = imports.at(listing.folder);
    EXPECT_TRUE(import.Lines(MessageKind::Error).isEmpty()) << import.Log().toStdString();
    const TKOREntity* entity = import.Entity(listing.table);
    // A failed ASSERT ends the whole test, not just this table, so the totals at the end are then
    // not reached.
    ASSERT_TRUE(entity) << import.Log().toStdString();
    ++tables;

    QStringList names;
    for (const TListedField& field : listing.fields) names.append(field.name);
    ASSERT_EQ(ColumnNames(*entity), names);
    // The set is smaller than the list only if two fields have the same name. Both columns must
    // then still be there, and the log must mention it.
    if (QSet<QString>(names.cbegin(), names.cend()).size() != names.size()) {
      EXPECT_TRUE(import.Log().contains(QStringLiteral("\"%1\" has more than one field named").arg(listing.table)));
    }
    const bool visualFoxPro = listing.folder.contains(QStringLiteral("/foxpro/"));
    for (int i = 0; i < listing.fields.size(); ++i) {
      const TListedField& field = listing.fields.at(i);
      SCOPED_TRACE(field.name.toStdString());
      // By position: a table may name two fields alike.
      const auto& column = static_cast<const TKORAttribute&>(*entity->Attributes().GetItem(i));
      const TKORDataType& type = column.GetDataType();
      // Only N and F fields are held to the listed decimals. For the others the precision is
      // compared with itself, which lets any value pass.
      EXPECT_EQ(type.Precision(), field.type == 'N' || field.type == 'F' ? field.decimals : type.Precision());
      const std::map<char, const char*> listNames = {
          {'C', "CHARACTER"}, {'N', "NUMERIC"}, {'D', "DATE"}, {'L', "LOGICAL"}, {'M', "MEMO"}};
      // Type letters outside this map are not checked here; two of them have a test of their own
      // further down.
      if (listNames.count(field.type)) {
        EXPECT_EQ(type.ListName(), QLatin1String(listNames.at(field.type)));
      }
      // dbfread shows a long Clipper character field's high byte as its decimals.
      if (field.type == 'C' && !visualFoxPro) {
        // A listed length of 44 with 1 decimal means 44 + 256 * 1 = 300 characters. With 0
        // decimals the length stands as it is.
        EXPECT_EQ(type.Length(), QString::number(field.length + 256 * field.decimals));
      }
      if (field.type == 'N') {
        EXPECT_EQ(type.Length(), QString::number(field.length));
      }
      // The import must not mark any of these columns as required.
      EXPECT_FALSE(column.IsNotNull());
    }

    const QList<const TKORIndex*> indexes = Indexes(*entity);
    // Must be equal before the loop, which reads both lists by the same index.
    ASSERT_EQ(indexes.size(), listing.tags.size());
    for (int i = 0; i < indexes.size(); ++i) {
      const TListedTag& tag = listing.tags.at(i);
      SCOPED_TRACE(tag.name.toStdString());
      EXPECT_EQ(indexes.at(i)->GetName(), tag.name);
      ++tags;
      // A key of one bare column (alias-qualified in the Clipper file) is that column.
      const QString key = tag.key.section(QStringLiteral("->"), -1);
      // Only keys that are one word and name a column of this table are compared. Calls and
      // combined keys are left to the tests of the key expressions.
      if (QRegularExpression(QStringLiteral("^\\w+$")).match(key).hasMatch() && names.contains(key, Qt::CaseInsensitive)) {
        EXPECT_EQ(IndexColumns(*entity, *indexes.at(i)).join(u','), key.toUpper());
      }
    }
  }
  // The totals catch listings that were not found or were passed over. Without them, a walk over
  // an empty folder would succeed.
  EXPECT_EQ(tables, 41);
  EXPECT_EQ(tags, 46);
}

// ---- Listing and the index-file probe ------------------------------------------------------

TEST(XBaseConnection, TablesAreListedOnceWhateverTheCaseOfTheirFileNames) {
  REQUIRE_SHARED_XBASE();
  QTemporaryDir dir;
  const QString table = kSharedXBase + QStringLiteral("/dbase/ndbfreaderex/TEST1.DBF");
  // The same table under two names, one in capitals and one in small letters, to show that listing
  // and selection do not depend on case.
  Copy(table, dir.path(), QStringLiteral("CUSTOMER.DBF"));
  Copy(kSharedXBase + QStringLiteral("/foxpro/dbd-xbase/rooms.cdx"), dir.path(), QStringLiteral("CUSTOMER.CDX"));
  Copy(table, dir.path(), QStringLiteral("orders.dbf"));
  // A folder with the table extension, which must not be listed as a table.
  QDir(dir.path()).mkdir(QStringLiteral("folder.dbf"));

  std::unique_ptr<TDBConnection> connection = CreateConnection(QStringLiteral("foxpro"));
  // Written in capitals here and in mixed case in ImportFolder; both spellings must reach the same
  // setting.
  connection->Params().SetValue(QStringLiteral("DATABASEDIRECTORY"), dir.path());
  // Shows that GetTableNames adds to the list and does not clear it.
  QStringList names{QStringLiteral("KEPT")};
  connection->GetTableNames(names);
  // The files may be listed in any order. Sorting puts capitals before small letters, hence
  // "orders" at the end.
  names.sort();
  EXPECT_EQ(names, (QStringList{QStringLiteral("CUSTOMER"), QStringLiteral("KEPT"), QStringLiteral("orders")}));

  // The selection uses the opposite case of the file names, and the entities below are looked up
  // by the spelling of the files.
  const TImport import = ImportFolder(dir.path(), "foxpro", {QStringLiteral("customer"), QStringLiteral("ORDERS")});
  ASSERT_TRUE(import.Entity(QStringLiteral("CUSTOMER")));
  ASSERT_TRUE(import.Entity(QStringLiteral("orders")));
  // The five tags of the copied rooms.cdx. The second table has no index file beside it and gets
  // no index, and no error either.
  EXPECT_EQ(import.Entity(QStringLiteral("CUSTOMER"))->Indexes().Count(), 5);
  EXPECT_EQ(import.Entity(QStringLiteral("orders"))->Indexes().Count(), 0);
  EXPECT_TRUE(import.Lines(MessageKind::Error).isEmpty()) << import.Log().toStdString();

  // A folder that does not exist gives exactly one error, although a table was asked for by name.
  const TImport missing = ImportFolder(dir.filePath(QStringLiteral("none")), "foxpro", {QStringLiteral("A")});
  EXPECT_EQ(missing.Lines(MessageKind::Error),
            QStringList(QStringLiteral("Error while retrieving tables.The database directory \"%1\" does not exist.")
                            .arg(dir.filePath(QStringLiteral("none")))));
  // An empty path would mean the current directory to QDir, so a setting left empty has to be
  // refused with a message of its own.
  const TImport unnamed = ImportFolder(QString(), "foxpro", {QStringLiteral("A")});
  EXPECT_EQ(unnamed.Lines(MessageKind::Error),
            QStringList(QStringLiteral("Error while retrieving tables.No database directory is given.")));
}

TEST(XBaseConnection, TheFirstIndexFileOfTheProbeOrderIsRead) {
  REQUIRE_SHARED_XBASE();
  QTemporaryDir dir;
  // test_ix has one character field, AAA; rooms.cdx keys on ROOMNAME and FACILITY.
  Copy(kSharedXBase + QStringLiteral("/dbase/ndbfreaderex/test_ix.DBF"), dir.path(), QStringLiteral("T.DBF"));
  // Two candidates lie beside the table at first, a .cdx and an .mdx. The names of the indexes
  // that arrive show which one was read.
  Copy(kSharedXBase + QStringLiteral("/foxpro/dbd-xbase/rooms.cdx"), dir.path(), QStringLiteral("t.cdx"));
  Copy(kSharedXBase + QStringLiteral("/dbase/jdbfdriver/TEST.MDX"), dir.path(), QStringLiteral("T.MDX"));
  {
    const TImport import = ImportFolder(dir.path(), "dbase");
    const QList<const TKORIndex*> indexes = Indexes(*import.Entity(QStringLiteral("T")));
    // Five indexes, with AUDIO as the first, come from the .cdx, so it goes before the .mdx and
    // the two are not merged.
    ASSERT_EQ(indexes.size(), 5);
    EXPECT_EQ(indexes.at(0)->GetName(), u"AUDIO");
    // The key names a column this table lacks: the index stays, without columns, and says so.
    EXPECT_TRUE(indexes.at(0)->AttributeIDs().isEmpty());
    EXPECT_TRUE(import.Log().contains(
        QStringLiteral("Index \"T.AUDIO\" has the condition \"FOR TRIM(UPPER(facility))==\"AUDIO\"\", which is not imported.")))
        << import.Log().toStdString();
  }
  // Adding an .ndx changes the answer: it comes before both others, and its single index is now
  // the only one.
  Copy(kSharedXBase + QStringLiteral("/dbase/ndbfreaderex/test_ix.NDX"), dir.path(), QStringLiteral("T.NDX"));
  const TImport import = ImportFolder(dir.path(), "dbase");
  const TKOREntity& entity = *import.Entity(QStringLiteral("T"));
  const QList<const TKORIndex*> indexes = Indexes(entity);
  ASSERT_EQ(indexes.size(), 1);
  // An .ndx has no tag name, so the index takes the name of the table.
  EXPECT_EQ(indexes.at(0)->GetName(), u"T");
  EXPECT_EQ(IndexColumns(entity, *indexes.at(0)), QStringList(QStringLiteral("AAA")));
  EXPECT_EQ(indexes.at(0)->SortOption(), u"ASC");
  // The key is a bare column and has no condition, so nothing is lost and nothing has to be
  // reported.
  EXPECT_TRUE(import.Lines(MessageKind::Warning).isEmpty()) << import.Log().toStdString();
}

// ---- Key expressions -----------------------------------------------------------------------

TEST(XBaseConnection, KeyExpressionsGiveTheColumnsTheyName) {
  TKORDataDictionary dictionary;
  auto* entity = dictionary.AddNewObject<TKOREntity>(KORObjectType::Entity);
  for (const char* name : {"LASTNAME", "FIRSTNAME", "AMOUNT", "BORN"})
    entity->AddChild<TKORAttribute>()->SetName(QLatin1String(name));
  struct Case {
    const char* expression;
    QStringList columns;
    // True when the key is nothing but known columns joined by plus signs, with or without an
    // alias in front. False tells the importer that the columns do not express the whole key.
    bool plain;
  };
  // Each part between plus signs is judged by itself. "STR(AMOUNT+1)" has no bare column as its
  // argument and gives nothing, but LASTNAME after it is still found. The plus inside the quoted
  // "A+B" does not separate parts, and an unknown name such as NOPE is left out.
  const Case cases[] = {
      {"LASTNAME", {"LASTNAME"}, true},
      {"lastname+firstname", {"LASTNAME", "FIRSTNAME"}, true},
      {"LASTNAME + FIRSTNAME", {"LASTNAME", "FIRSTNAME"}, true},
      {"customer->LASTNAME", {"LASTNAME"}, true},
      {"UPPER(LASTNAME)+UPPER(FIRSTNAME)", {"LASTNAME", "FIRSTNAME"}, false},
      {"STR(AMOUNT,10,2)", {"AMOUNT"}, false},
      {"DTOS(BORN)+UPPER(SUBSTR(LASTNAME,1,3))", {"BORN", "LASTNAME"}, false},
      {"STR(AMOUNT+1)+LASTNAME", {"LASTNAME"}, false},
      {"NOPE+FIRSTNAME", {"FIRSTNAME"}, false},
      {"\"A+B\"+LASTNAME", {"LASTNAME"}, false},
      {"DELETED()", {}, false},
      {"", {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expression);
    // The old entry must be gone afterwards: the list is replaced, also when no column is found.
    QStringList columns{QStringLiteral("left over")};
    EXPECT_EQ(THalcyonConnection::ParseIndexExpression(*entity, QLatin1String(c.expression), columns), c.plain);
    EXPECT_EQ(columns, c.columns);
  }
}

// ---- Files made for these tests ------------------------------------------------------------

TEST(XBaseConnection, FoxProCompoundAndSingleIndexesGiveEveryTagWithItsFlags) {
  const TImport import = ImportFolder(kOwnXBase + QStringLiteral("/foxpro"), "foxpro");
  EXPECT_TRUE(import.Lines(MessageKind::Error).isEmpty()) << import.Log().toStdString();
  const TKOREntity& people = *import.Entity(QStringLiteral("PEOPLE"));
  // The flags are compared as the model's texts: an empty type is an index that is not unique.
  struct Tag {
    const char* name;
    const char* type;
    const char* order;
    QStringList columns;
  };
  // The directory keeps the tags in name order.
  const Tag expected[] = {{"AMOUNT", "", "DESC", {"AMOUNT"}},
                          {"BORN", "", "ASC", {"BORN"}},
                          {"ID", "UNIQUE", "ASC", {"ID"}},
                          {"NAMES", "", "ASC", {"LASTNAME", "FIRSTNAME"}},
                          {"PID", "UNIQUE", "ASC", {"ID"}}};
  const QList<const TKORIndex*> indexes = Indexes(people);
  // Guards the loop below, which would otherwise read past the end of the expected array if there
  // were more indexes.
  ASSERT_EQ(indexes.size(), std::size(expected));
  for (int i = 0; i < indexes.size(); ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(indexes.at(i)->GetName(), QLatin1String(expected[i].name));
    EXPECT_EQ(indexes.at(i)->IndexType(), QLatin1String(expected[i].type));
    EXPECT_EQ(indexes.at(i)->SortOption(), QLatin1String(expected[i].order));
    EXPECT_EQ(IndexColumns(people, *indexes.at(i)), expected[i].columns);
  }
  const QStringList warnings = import.Lines(MessageKind::Warning);
  // Three of the five tags lose something in the model: two have key expressions and one has a
  // condition. The count makes sure that the plain keys ID and PID cause no warning.
  EXPECT_EQ(warnings.size(), 3) << warnings.join(u'\n').toStdString();
  EXPECT_TRUE(warnings.contains(QStringLiteral(
      "Index \"PEOPLE.AMOUNT\" has the key expression \"STR(AMOUNT,10,2)\"; it is imported on the columns (AMOUNT).")));
  EXPECT_TRUE(warnings.contains(QStringLiteral(
      "Index \"PEOPLE.NAMES\" has the key expression \"UPPER(LASTNAME)+UPPER(FIRSTNAME)\"; it is imported on the "
      "columns (LASTNAME, FIRSTNAME).")));
  EXPECT_TRUE(warnings.contains(
      QStringLiteral("Index \"PEOPLE.BORN\" has the condition \"FOR .NOT.DELETED()\", which is not imported.")));
  // A FoxPro table keeps its memo values in a ".fpt" file; GENERAL is a FoxPro type.
  EXPECT_EQ(Column(people, "NOTES").GetDataType().ListName(), u"MEMO");
  EXPECT_EQ(Column(people, "AMOUNT").GetDataType().GetTypeText(), u"N(10,2)");

  // A single-index file named after its table.
  const TKOREntity& single = *import.Entity(QStringLiteral("SINGLE"));
  // The index of SINGLE comes from a file that holds one key. Like a tag, it carries its own
  // unique and descending flags.
  ASSERT_EQ(single.Indexes().Count(), 1);
  const auto& tag = *Indexes(single).at(0);
  EXPECT_EQ(tag.GetName(), u"SINGLE");
  EXPECT_EQ(tag.IndexType(), u"UNIQUE");
  EXPECT_EQ(tag.SortOption(), u"DESC");
  EXPECT_EQ(IndexColumns(single, tag), QStringList(QStringLiteral("CODE")));

  // A tag directory of two levels: an interior root over two leaves.
  const TKOREntity& wide = *import.Entity(QStringLiteral("WIDE"));
  QStringList tags;
  // Writes each index as name and columns, so "A=A" is tag A on column A. One comparison then
  // checks that both leaves were read, completely and in order.
  for (const TKORIndex* index : Indexes(wide)) tags.append(index->GetName() + u'=' + IndexColumns(wide, *index).join(u','));
  EXPECT_EQ(tags, (QStringList{QStringLiteral("A=A"), QStringLiteral("B=B"), QStringLiteral("C=C"), QStringLiteral("D=D")}));
}

TEST(XBaseConnection, DBaseIVMultipleIndexGivesEveryTagWithItsFlags) {
  const TImport import = ImportFolder(kOwnXBase + QStringLiteral("/dbase"), "dbase");
  EXPECT_TRUE(import.Lines(MessageKind::Error).isEmpty()) << import.Log().toStdString();
  const TKOREntity& parts = *import.Entity(QStringLiteral("PARTS"));
  const QList<const TKORIndex*> indexes = Indexes(parts);
  // The tags are expected as PARTNO, PRICE, NAMEDATE, which is not name order, unlike in the
  // FoxPro file above.
  ASSERT_EQ(indexes.size(), 3);
  EXPECT_EQ(indexes.at(0)->GetName(), u"PARTNO");
  EXPECT_EQ(indexes.at(0)->IndexType(), u"UNIQUE");
  EXPECT_EQ(indexes.at(0)->SortOption(), u"ASC");
  EXPECT_EQ(IndexColumns(parts, *indexes.at(0)), QStringList(QStringLiteral("PARTNO")));
  EXPECT_EQ(indexes.at(1)->GetName(), u"PRICE");
  EXPECT_EQ(indexes.at(1)->IndexType(), u"");
  // PRICE is the descending one and is not unique, so each flag is seen both set and unset among
  // these tags.
  EXPECT_EQ(indexes.at(1)->SortOption(), u"DESC");
  EXPECT_EQ(indexes.at(2)->GetName(), u"NAMEDATE");
  // A combined key must keep the order of its parts, since the order of the columns decides what
  // an index can be used for.
  EXPECT_EQ(IndexColumns(parts, *indexes.at(2)), (QStringList{QStringLiteral("NAME"), QStringLiteral("ADDED")}));
  EXPECT_EQ(Column(parts, "PRICE").GetDataType().GetTypeText(), u"N(9,2)");
  EXPECT_EQ(Column(parts, "INSTOCK").GetDataType().GetTypeText(), u"L");
  EXPECT_EQ(Column(parts, "ADDED").GetDataType().GetTypeText(), u"D");
  EXPECT_EQ(Column(parts, "NOTES").GetDataType().GetTypeText(), u"M");
}

TEST(XBaseConnection, ClipperMemoAndIndexFilesImportWithoutWarnings) {
  const TImport import = ImportFolder(kOwnXBase + QStringLiteral("/clipper"), "clipper");
  EXPECT_TRUE(import.Lines(MessageKind::Error).isEmpty()) << import.Log().toStdString();
  // No warning means that the memo file was found and read, and that the key is a plain column.
  EXPECT_TRUE(import.Lines(MessageKind::Warning).isEmpty()) << import.Log().toStdString();
  const TKOREntity& notes = *import.Entity(QStringLiteral("NOTES"));
  EXPECT_EQ(ColumnNames(notes), (QStringList{QStringLiteral("TITLE"), QStringLiteral("BODY"), QStringLiteral("LONGTEXT")}));
  EXPECT_EQ(Column(notes, "BODY").GetDataType().GetTypeText(), u"M");
  // Clipper keeps the high byte of a long character field's length in its decimals.
  EXPECT_EQ(Column(notes, "LONGTEXT").GetDataType().GetTypeText(), u"C(300)");
  const QList<const TKORIndex*> indexes = Indexes(notes);
  ASSERT_EQ(indexes.size(), 1);
  EXPECT_EQ(indexes.at(0)->GetName(), u"NOTES");
  EXPECT_EQ(indexes.at(0)->IndexType(), u"UNIQUE");
  EXPECT_EQ(indexes.at(0)->SortOption(), u"DESC");
  EXPECT_EQ(IndexColumns(notes, *indexes.at(0)), QStringList(QStringLiteral("TITLE")));
}

// ---- Types, memo files and what the model cannot hold --------------------------------------

TEST(XBaseConnection, FieldTypesTheTargetLacksAreNamedInWarnings) {
  REQUIRE_SHARED_XBASE();
  const TImport import = ImportFolder(kSharedXBase + QStringLiteral("/foxpro/go-dbase/table"), "foxpro");
  const TKOREntity& test = *import.Entity(QStringLiteral("TEST"));
  // A system field of the table, which the user did not define and which must not turn into a
  // column.
  EXPECT_FALSE(ColumnNames(test).contains(QStringLiteral("_NullFlags")));
  EXPECT_EQ(Column(test, "PRODUCTID").GetDataType().GetTypeText(), u"N(11)");
  EXPECT_EQ(Column(test, "PRICE").GetDataType().GetTypeText(), u"F(20,4)");
  EXPECT_TRUE(import.Log().contains(QStringLiteral(
      "Column \"TEST.PRODUCTID\" has the field type I, which the target has no type for; it is imported as NUMBER.")))
      << import.Log().toStdString();
  EXPECT_TRUE(import.Log().contains(QStringLiteral(
      "Column \"TEST.PRICE\" has the field type Y, which the target has no type for; it is imported as FLOAT.")));
  // Every warning must be about a field type, so a new kind of warning on this table makes the
  // test fail.
  for (const QString& line : import.Lines(MessageKind::Warning)) EXPECT_TRUE(line.contains(QStringLiteral("has the field type")));
  EXPECT_TRUE(import.Lines(MessageKind::Error).isEmpty()) << import.Log().toStdString();
}

TEST(XBaseConnection, MemoFilesAreCheckedAndTheirBlockSizeRead) {
  REQUIRE_SHARED_XBASE();
  // The two DBT4 files have blocks of 64 and 512 bytes, so the size has to come from the file and
  // cannot follow from the kind.
  const struct {
    const char* file;
    TXBaseMemoKind kind;
    int blockSize;
  } cases[] = {{"/dbase/dbd-xbase/test.dbt", TXBaseMemoKind::DBT3, 512},
               {"/dbase/ndbfreaderex/BDE_TEST_4_64.DBT", TXBaseMemoKind::DBT4, 64},
               {"/dbase/infused-dbf/dbase_8b.dbt", TXBaseMemoKind::DBT4, 512},
               {"/foxpro/dbd-xbase/afox5.FPT", TXBaseMemoKind::FPT, 64}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(ReadXBaseMemoBlockSize(*OpenXBaseFile(kSharedXBase + QLatin1String(c.file)), c.kind), c.blockSize);
  }

  QTemporaryDir dir;
  // A table with a memo field, copied without its memo file.
  Copy(kSharedXBase + QStringLiteral("/dbase/dbd-xbase/test.dbf"), dir.path(), QStringLiteral("MEMOS.DBF"));
  const TImport missing = ImportFolder(dir.path(), "dbase");
  EXPECT_EQ(missing.Lines(MessageKind::Warning),
            QStringList(QStringLiteral("The memo file \"MEMOS.dbt\" of table \"MEMOS\" is missing.")));
  // The lost memo file costs only a warning; all five columns are still imported.
  EXPECT_EQ(missing.Entity(QStringLiteral("MEMOS"))->Attributes().Count(), 5);

  // The file is found under another case than the table's. Its 100 zero bytes are no usable memo
  // header, and again this gives a warning and not an error.
  TestSupport::WriteBytes(dir.filePath(QStringLiteral("memos.DBT")), QByteArray(100, '\0'));
  const TImport truncated = ImportFolder(dir.path(), "dbase");
  EXPECT_EQ(truncated.Lines(MessageKind::Warning),
            QStringList(QStringLiteral("The memo file of table \"MEMOS\" cannot be read: The file \"memos.DBT\" "
                                       "is damaged or truncated.")));
}

// ---- Damaged files -------------------------------------------------------------------------

TEST(XBaseConnection, ADamagedIndexFileFailsItsTableWhichKeepsItsColumns) {
  REQUIRE_SHARED_XBASE();
  QTemporaryDir dir;
  Copy(kSharedXBase + QStringLiteral("/foxpro/dbd-xbase/rooms.dbf"), dir.path(), QStringLiteral("ROOMS.DBF"));
  Copy(kSharedXBase + QStringLiteral("/dbase/ndbfreaderex/TEST1.DBF"), dir.path(), QStringLiteral("OTHER.DBF"));
  QByteArray index = TestSupport::ReadBytes(kSharedXBase + QStringLiteral("/foxpro/dbd-xbase/rooms.cdx"));
  // The directory leaf names itself as its right sibling: a circle.
  const int leaf = qFromLittleEndian<quint32>(index.constData());
  qToLittleEndian<quint32>(leaf, index.data() + leaf + 8);
  // A reader that simply followed the siblings would go round for ever; it has to notice the
  // circle and report damage.
  TestSupport::WriteBytes(dir.filePath(QStringLiteral("ROOMS.CDX")), index);

  const TImport import = ImportFolder(dir.path(), "foxpro");
  EXPECT_EQ(import.Lines(MessageKind::Error),
            QStringList(QStringLiteral(
                "Error while retrieving table \"ROOMS\".The file \"ROOMS.CDX\" is damaged or truncated.")));
  // The columns were read before the index file failed, and they must stay.
  EXPECT_EQ(ColumnNames(*import.Entity(QStringLiteral("ROOMS"))),
            (QStringList{QStringLiteral("ROOMNAME"), QStringLiteral("FACILITY")}));
  // One damaged table does not end the import of the others.
  EXPECT_TRUE(import.Entity(QStringLiteral("OTHER")));

  // Only the first four bytes of a table header. Now the columns themselves cannot be read, and
  // the message names that step instead.
  TestSupport::WriteBytes(dir.filePath(QStringLiteral("ROOMS.DBF")), QByteArray("\x03\x61\x08\x13", 4));
  const TImport broken = ImportFolder(dir.path(), "foxpro", {QStringLiteral("ROOMS")});
  // value(0) gives an empty string if there is no error at all, so the comparison fails cleanly
  // where at(0) would abort.
  EXPECT_EQ(broken.Lines(MessageKind::Error).value(0),
            QStringLiteral("Error while retrieving columns for table \"ROOMS\".The file \"ROOMS.DBF\" is damaged or "
                           "truncated."));
}

// Every prefix of each kind of file, and each with bytes overwritten, reads
// whole or fails with the damage message; never a crash or a read past the end.
TEST(XBaseConnection, TruncatedAndOverwrittenFilesGiveTheDamageError) {
  REQUIRE_SHARED_XBASE();
  const QStringList files = {kSharedXBase + QStringLiteral("/foxpro/javadbf-xsource/foxref_ref.dbf"),
                             kSharedXBase + QStringLiteral("/dbase/ndbfreaderex/BDE_TEST_7_64.dbf"),
                             kSharedXBase + QStringLiteral("/dbase/dbd-xbase/ndx-char.ndx"),
                             kSharedXBase + QStringLiteral("/clipper/dbd-xbase/ntx-char.ntx"),
                             kSharedXBase + QStringLiteral("/dbase/jdbfdriver/TEST.MDX"),
                             kSharedXBase + QStringLiteral("/foxpro/javadbf-xsource/foxref_ref.cdx"),
                             kOwnXBase + QStringLiteral("/foxpro/SINGLE.IDX"),
                             kSharedXBase + QStringLiteral("/foxpro/dbd-xbase/afox5.FPT")};
  // Picks the reader by the file name, as these files have no common header: first the index
  // kinds, then .FPT, and anything else as a table. Results are dropped, because only the way the
  // reader ends matters.
  const auto read = [](const QByteArray& bytes, const QString& name) {
    const std::unique_ptr<TXBaseBytes> data = XBaseBytesOf(bytes, name);
    // Set by XBaseIndexKindOf, and used only when that call says the name belongs to an index
    // file.
    TXBaseIndexKind kind;
    if (XBaseIndexKindOf(name, kind))
      ReadXBaseIndexTags(*data, kind, QStringLiteral("T"));
    else if (name.endsWith(QStringLiteral(".FPT")))
      ReadXBaseMemoBlockSize(*data, TXBaseMemoKind::FPT);
    else
      ReadXBaseTable(*data);
  };
  for (const QString& file : files) {
    SCOPED_TRACE(file.toStdString());
    const QByteArray whole = TestSupport::ReadBytes(file);
    ASSERT_FALSE(whole.isEmpty());
    const QString name = QFileInfo(file).fileName();
    // The untouched file must read without an error; otherwise the failures counted below would
    // prove nothing.
    EXPECT_NO_THROW(read(whole, name));
    int failures = 0;
    // Counts a damage error and checks that it names the file. Any other kind of exception is not
    // caught here and fails the test.
    const auto attempt = [&](const QByteArray& bytes) {
      try {
        read(bytes, name);
      } catch (const EKORFormatError& error) {
        EXPECT_EQ(error.Message(), QStringLiteral("The file \"%1\" is damaged or truncated.").arg(name));
        ++failures;
      }
    };
    // Cuts the file at 0, 7, 14 and so on, up to 4096 bytes. Steps of 7 keep the time short and
    // still fall on odd places inside the records.
    for (qsizetype size = 0; size < std::min<qsizetype>(whole.size(), 4096); size += 7) attempt(whole.left(size));
    // Overwrites every third of the first 2048 bytes, where headers and directories lie. The
    // values are the smallest and largest byte, the mark that ends the field list, and an ordinary
    // large number.
    for (qsizetype at = 0; at < std::min<qsizetype>(whole.size(), 2048); at += 3)
      for (const char value : {'\x00', '\xFF', '\x0D', '\x7F'}) {
        // A fresh copy each time, so that only one byte differs from the good file.
        QByteArray bytes = whole;
        bytes[at] = value;
        attempt(bytes);
      }
    // Not every change can be noticed, since many bytes are plain data. But if none were, the
    // error path would not have been tested at all.
    EXPECT_GT(failures, 0);
  }
}

TEST(XBaseConnection, ATableOfNoFieldsImportsWithoutColumns) {
  // The header alone: its end mark right after the 32 bytes, records of the
  // deletion flag only.
  QByteArray header(32, '\0');
  // The version byte of a plain dBase table without a memo file.
  header[0] = 0x03;
  // The count and the two lengths are little-endian, and values this small fit in their lowest
  // byte.
  header[4] = 2;   // records
  // 32 bytes of header plus 1 for the end mark, with no field descriptor between them.
  header[8] = 33;  // header length
  header[10] = 1;  // record length
  // The end mark, two records of one blank each, meaning not deleted, and the end-of-file byte.
  // That agrees with the 2 records of length 1 in the header.
  const QByteArray table = header + QByteArray("\x0D  \x1A", 4);
  EXPECT_TRUE(ReadXBaseTable(*XBaseBytesOf(table, QStringLiteral("EMPTY.DBF"))).fields.isEmpty());
  // Without the end mark where the fields would start, it is damaged.
  QByteArray damaged = table;
  // Offset 32 is the first byte after the header, where the end mark stood. An X there reads as
  // the start of a field descriptor for which the file has no room.
  damaged[32] = 'X';
  EXPECT_THROW(ReadXBaseTable(*XBaseBytesOf(damaged, QStringLiteral("EMPTY.DBF"))), EKORFormatError);

  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QFile file(dir.filePath(QStringLiteral("EMPTY.DBF")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(table);
  // Closing writes out the buffered bytes; the import below opens the file anew and must find all
  // of them.
  file.close();
  const TImport import = ImportFolder(dir.path(), "dbase");
  ASSERT_TRUE(import.Entity(QStringLiteral("EMPTY"))) << import.Log().toStdString();
  EXPECT_EQ(import.Entity(QStringLiteral("EMPTY"))->Attributes().Count(), 0);
  // A table without columns is unusual but valid, so the import may not count an error.
  EXPECT_EQ(import.connection->ErrorCount(), 0) << import.Log().toStdString();
}

TEST(XBaseConnection, TheFuzzTargetsKeptInputsPassItsCheck) {
  const QDir corpus(QStringLiteral(QUINTOR_TEST_DATA "/fuzzcorpus-xbase"));
  const QStringList inputs = corpus.entryList(QDir::Files);
  // A wrong path would give an empty list and a loop that checks nothing, so an empty folder
  // counts as a failure.
  EXPECT_FALSE(inputs.isEmpty());
  for (const QString& input : inputs) {
    SCOPED_TRACE(input.toStdString());
    // The check returns a description of what went wrong; an empty one means that the input
    // passed.
    EXPECT_EQ(FuzzChecks::CheckXBaseFile(TestSupport::ReadBytes(corpus.filePath(input))), QString());
  }
}

// ---- Generation ----------------------------------------------------------------------------

TEST(XBaseConnection, GenerationIsRefusedWithAMessage) {
  // The first entry spells out std::tuple so that the type of the list can be deduced; the two
  // others follow it.
  for (const auto& [driver, target, system] :
       {std::tuple{"dbase", "dbaseiv", "dBase IV"}, {"clipper", "clipper", "Clipper 5"}, {"foxpro", "foxpro", "FoxPro 2.6"}}) {
    SCOPED_TRACE(driver);
    std::unique_ptr<TDBConnection> connection = CreateConnection(QLatin1String(driver));
    // These connections offer no query object, so callers have to test the result before using it.
    EXPECT_FALSE(connection->CreateQuery());
    connection->SetDBID(QLatin1String(target));
    TKORDataDictionary dictionary;
    dictionary.SetTargetDBMS(QLatin1String(target));
    dictionary.AddNewObject<TKOREntity>(KORObjectType::Entity)->SetName(QStringLiteral("T"));
    // Writing only a script must be refused as well as building the database.
    for (const bool scriptOnly : {true, false}) {
      ASSERT_TRUE(connection->Restructure());
      TDBRestructure& restructure = *connection->Restructure();
      // Both rounds use the same object of the connection. Clearing it keeps the message of the
      // first round from satisfying the second.
      restructure.Clear();
      EXPECT_FALSE(restructure.BuildDatabase(&dictionary, scriptOnly));
      // Both %1 marks are filled by the one argument, the name of the system.
      const QString reason = QStringLiteral("%1 tables cannot be generated: the %1 connection imports tables and their "
                                            "indexes only, and the target has no statements to create them.")
                                 .arg(QLatin1String(system));
      const QStringList lines = restructure.Lines();
      // Looks for one line that has both the error heading and the reason, wherever it stands
      // among the lines.
      EXPECT_TRUE(std::any_of(lines.cbegin(), lines.cend(), [&](const QString& line) {
        return line.startsWith(QStringLiteral("Error : Problem creating database.")) && line.contains(reason);
      })) << lines.join(u'\n').toStdString();
      // The refusal has to come before any statement is written, so that no half script is left
      // behind.
      EXPECT_FALSE(restructure.ScriptText().contains(QStringLiteral("CREATE")));
    }
  }
}

}  // namespace

