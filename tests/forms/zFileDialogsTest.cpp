#include "zFileDialogs.h"

#include "testsupport.h"

#include <gtest/gtest.h>

#include <QAbstractFileIconProvider>
#include <QFile>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QTemporaryDir>

namespace {

// A file's type as the file dialogs show it comes from its name: the file is
// never read for it, also when its name says nothing of its type (as the
// files of /proc, some of which block a read for good).
TEST(FileDialogsTest, TheDialogTypesAFileByItsNameWithoutReadingIt) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QByteArray png = QByteArray::fromHex("89504e470d0a1a0a0000000d49484452");
  QFile file(folder.filePath(QStringLiteral("picture")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  ASSERT_EQ(file.write(png), png.size());
  file.close();
  const QFileInfo info(file.fileName());
  const QMimeDatabase types;
  const QString byName = types.mimeTypeForFile(info, QMimeDatabase::MatchExtension).comment();
  const QString byContent = types.mimeTypeForFile(info, QMimeDatabase::MatchContent).comment();
  ASSERT_NE(byName, byContent) << "the fixture should tell name and content apart";

  QFileDialog dialog(nullptr, QString(), folder.path());
  TypeFilesByName(dialog);
  ASSERT_NE(dialog.iconProvider(), nullptr);
  EXPECT_EQ(dialog.iconProvider()->type(info), byName);
  EXPECT_FALSE(dialog.iconProvider()->icon(info).isNull());
  // Folders keep their usual type.
  EXPECT_EQ(dialog.iconProvider()->type(QFileInfo(folder.path())), QFileIconProvider().type(QFileInfo(folder.path())));
}

}  // namespace
