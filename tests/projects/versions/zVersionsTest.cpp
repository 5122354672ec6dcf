/*
 * Tests the list of a project's versions and the text its entries are stored as. Entries are built
 * by hand to check numbering, labels and lookups, and a single entry is written as elements and
 * read back. A saved project is then loaded into a list to check its store file, first
 * LoadFromProjectFile, then LoadList. The last test compares text written in pieces with the same
 * text encoded at once.
 */
#include <gtest/gtest.h>

#include "zEncoding.h"
#include "zProjectFixture.h"

#include <QBuffer>

using namespace TestSupport;

namespace {

TKORVersionInfo* AddEntry(TKOROldVersions& versions, const char* number, const char* label,
                          TKORVersionType type = TKORVersionType::DiagramsAndDictionary, bool deleted = false) {
  auto entry = std::make_unique<TKORVersionInfo>();
  entry->SetVersionNumber(QString::fromLatin1(number));
  entry->SetVersionLabel(QString::fromLatin1(label));
  entry->SetVersionType(type);
  entry->SetDeleted(deleted);
  // The list takes ownership here, so callers use the pointer it returns.
  return versions.AddEntry(std::move(entry));
}

}  // namespace

TEST(VersionsTest, NumbersLabelsAndLists) {
  TFixedClock clock(QDateTime(QDate(2024, 5, 1), QTime(8, 0)));
  TKOROldVersions versions;
  EXPECT_EQ(versions.NextVersionNumber(), QStringLiteral("1"));
  AddEntry(versions, "1", "Version 2024-05-01");
  AddEntry(versions, "2", "Version 2024-05-01 1", TKORVersionType::DictionaryOnly);
  AddEntry(versions, "10", "Tenth", TKORVersionType::DictionaryOnly);
  AddEntry(versions, "3", "Gone", TKORVersionType::DictionaryOnly, true);
  // Compared as text, "3" would be the highest number and the next would be 4, not 11.
  EXPECT_EQ(versions.NextVersionNumber(), QStringLiteral("11")) << "numbers compare as integers";

  std::unique_ptr<TKORVersionInfo> next = versions.NewVersionInfo();
  // The plain dated label and the one ending in 1 are both taken, so the suffix moves on to 2.
  EXPECT_EQ(next->VersionLabel(), QStringLiteral("Version 2024-05-01 2"));
  EXPECT_EQ(next->VersionNumber(), QStringLiteral("11"));
  EXPECT_EQ(next->VersionDate(), QDateTime(QDate(2024, 5, 1), QTime(8, 0)));

  QStringList labels;
  versions.GetVersionLabels(labels, 1, true);
  // Rows run from the highest number down, and the deleted entry 3 is left out.
  EXPECT_EQ(labels, QStringList({"[  current version  ]", "Tenth", "Version 2024-05-01 1"}));
  // The list still holds the earlier rows, so the call must replace them, not append.
  versions.GetVersionLabels(labels, 2, false);
  EXPECT_EQ(labels, QStringList({"Tenth", "Version 2024-05-01 1", "Version 2024-05-01"}));
  EXPECT_EQ(versions.FindByLabel(QStringLiteral("Gone")), nullptr) << "deleted entries have no label";
  // The second argument names the entry whose own label doesn't count: "Tenth" is taken for entry
  // 1 but free for 10, which holds it.
  EXPECT_FALSE(versions.IsLabelUnique(QStringLiteral("Tenth"), QStringLiteral("1")));
  EXPECT_TRUE(versions.IsLabelUnique(QStringLiteral("Tenth"), QStringLiteral("10")));
  EXPECT_TRUE(versions.HasDiagrams(QString()));
  EXPECT_FALSE(versions.HasDiagrams(QStringLiteral("10")));
  EXPECT_FALSE(versions.HasDiagrams(QStringLiteral("99")));
}

TEST(VersionsTest, EntriesAsPropertiesAndElements) {
  TKORVersionInfo entry;
  entry.SetVersionNumber(QStringLiteral("4"));
  entry.SetVersionLabel(QStringLiteral("R&D <draft>"));
  entry.SetVersionDate(QDateTime(QDate(2024, 2, 29), QTime(23, 59)));
  entry.SetVersionType(TKORVersionType::DictionaryOnly);
  EXPECT_EQ(entry.GetPropertyValue(QStringLiteral("versiontype")), QStringLiteral("Data dictionary only (no diagrams)"));
  EXPECT_EQ(entry.GetPropertyState(QStringLiteral("VersionNumber")), PropertyState::ReadOnly);
  try {
    // A label of blanks alone counts as empty.
    entry.SetPropertyValue(QStringLiteral("VersionLabel"), QStringLiteral("  "));
    ADD_FAILURE();
  } catch (const EKORError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Version label may not be empty."));
  }
  TKORVersionInfo read;
  // The label's & and angle brackets must survive both writing and reading.
  read.ReadXML(entry.WriteXML());
  QStringList row;
  read.FillRow(row);
  EXPECT_EQ(row, QStringList({"4", "R&D <draft>", "Data dictionary only (no diagrams)", "2024-02-29 23:59", ""}));
  EXPECT_TRUE(entry.WriteXML().contains(QStringLiteral("<VERSIONTYPE>DB</VERSIONTYPE>")));
  EXPECT_THROW(read.ReadXML(QStringLiteral("<VERSIONLABEL>x</VERSIONLABEL>")), EKORFormatError);
}

TEST(VersionsTest, AFileWithOneVersionGivesAnEmptyStore) {
  // The fixture target has to exist before BuildSmallModel names it as the dictionary's DBMS.
  TFixtureTarget target;
  QTemporaryDir dir;
  const QString fileName = dir.filePath(QStringLiteral("one.qtr"));
  {
    TKORProject project;
    BuildSmallModel(project);
    project.SetFileName(fileName);
    project.SaveProject();
  }
  TKOROldVersions versions;
  versions.LoadFromProjectFile(fileName);
  versions.LoadList();
  EXPECT_EQ(versions.Count(), 0);
  EXPECT_TRUE(ReadBytes(versions.StoreFileName()).isEmpty());
  // The mask keeps the group and other read bits, and both must be clear; the owner's bits don't
  // matter.
  EXPECT_EQ(QFileInfo(versions.StoreFileName()).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
            QFileDevice::Permissions());
  const QString store = versions.StoreFileName();
  {
    TKOROldVersions other;
    // Two lists alive at once must not share a store, and the end of one must leave the other's
    // file in place.
    EXPECT_NE(other.StoreFileName(), store);
  }
  EXPECT_TRUE(QFile::exists(store));
}

// A long text goes to a file in pieces: a character beyond U+FFFF is one
// reference wherever a piece ends.
TEST(VersionsTest, StoredTextWrittenInPiecesKeepsEveryCharacter) {
  const QString astral = QString::fromUcs4(U"\U0001F600");
  // Each character takes two UTF-16 units, so the one-unit lead shifts every pair: a first piece
  // of odd length splits a pair without it, one of even length with it.
  for (const QString& lead : {QString(), QStringLiteral("x")}) {
    QString text = lead + astral.repeated(200000);
    const QString expected = text;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QByteArray piece;
    ASSERT_TRUE(WriteStoredText(buffer, text, piece));
    EXPECT_TRUE(buffer.data() == EncodeLatin1WithCharRefs(expected)) << "lead \"" << lead.toStdString() << '"';
  }
}
