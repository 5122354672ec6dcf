/*
 * Checks how a logger turns messages into lines and how it saves those lines to files. The first
 * tests call Log and compare three results: the stored lines with their prefixes and marks, the
 * error count, and what the event receives, including when Log throws. The later tests save a log
 * into a temporary folder and check the returned path, the bytes written and the cases where no
 * file can be made. Each test builds its own logger, so the only state they share is Options(),
 * whose log folder the last test changes and puts back.
 */
#include "testsupport.h"
#include "zExceptions.h"
#include "zFolders.h"
#include "zLogger.h"
#include "zOptions.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// A model object whose full name is given, as an attribute answers with its
// entity's name in front.
class TNamedThing : public TKORNamedObject {
public:
  // An empty name is allowed: it gives an object that exists but has nothing to put in front of a
  // message.
  explicit TNamedThing(QString fullName) : TKORNamedObject(nullptr), m_fullName(std::move(fullName)) {}
  QString GetFullName() const override { return m_fullName; }

private:
  QString m_fullName;
};

// The arguments of one event call, kept so they can be checked after Log has returned. The text is
// a copy because the event gets it by reference; the pointers own nothing.
struct TLoggedMessage {
  TKORLogger* sender;
  MessageKind kind;
  TKORNamedObject* object;
  QString text;
};

// The number of a log file follows these eight digits with no separator, so the first file of a
// day ends in yyyyMMdd1.txt.
QString Today() { return QDate::currentDate().toString(QStringLiteral("yyyyMMdd")); }

TEST(LoggerTest, LinesByKindObjectAndOptions) {
  TNamedThing column(QStringLiteral("CUSTOMER.NAME"));
  TNamedThing unnamed{QString()};
  // Unnamed differs from None: Log gets a real pointer whose full name is empty. The line must
  // then carry no stray " : ", while the event still receives the pointer.
  enum class Object { None, Named, Unnamed };
  constexpr TKORLogOptions kDefault = KORLogOption::Default;
  // This option puts names in front of kinds other than Error. An Error gets its name together
  // with the word "Error" from the error prefix, so with names alone "Failed." stays as it is.
  constexpr TKORLogOptions kNames = KORLogOption::PrefixObjectNames;
  constexpr TKORLogOptions kAll =
      KORLogOption::PrefixErrors | KORLogOption::PrefixObjectNames | KORLogOption::MarkMultiLine;
  // A text with a CR LF in it is marked by a further CR LF and "?" at its end, once, however many
  // line breaks it holds.
  const QString sql = QStringLiteral("SQL executed: \r\nCREATE TABLE T (\r\n  A INT\r\n)");
  struct Case {
    const char* name;
    TKORLogOptions options;
    MessageKind kind;
    Object object;
    QString text;
    QString line;
  };
  const Case cases[] = {
      {"error, no object", kDefault, MessageKind::Error, Object::None, "Failed.", "Error : Failed."},
      {"error, object", kDefault, MessageKind::Error, Object::Named, "Failed.", "Error : CUSTOMER.NAME : Failed."},
      {"error, empty full name", kDefault, MessageKind::Error, Object::Unnamed, "Failed.", "Error : Failed."},
      {"info, object, default options", kDefault, MessageKind::Info, Object::Named, "Added.", "Added."},
      {"hint, object, default options", kDefault, MessageKind::Hint, Object::Named, "Hm.", "Hm."},
      {"warning, no object", kDefault, MessageKind::Warning, Object::None, "Careful.", "Careful."},
      {"info, object, names", kNames, MessageKind::Info, Object::Named, "Added.", "CUSTOMER.NAME : Added."},
      {"found, empty full name, names", kNames, MessageKind::Found, Object::Unnamed, "Here.", "Here."},
      {"error, object, names only", kNames, MessageKind::Error, Object::Named, "Failed.", "Failed."},
      {"error, object, no options", 0, MessageKind::Error, Object::Named, "Failed.", "Failed."},
      {"warning, object, all", kAll, MessageKind::Warning, Object::Named, "Careful.", "CUSTOMER.NAME : Careful."},
      {"error, object, all", kAll, MessageKind::Error, Object::Named, "Failed.", "Error : CUSTOMER.NAME : Failed."},
      {"statement, default", kDefault, MessageKind::Info, Object::None, sql, sql + "\r\n?"},
      {"statement, no marks", 0, MessageKind::Info, Object::None, sql, sql},
      {"error with statement", kDefault, MessageKind::Error, Object::Named, "Bad.\r\nDROP X",
       "Error : CUSTOMER.NAME : Bad.\r\nDROP X\r\n?"},
      {"lone line feed is no line break", kDefault, MessageKind::Info, Object::None, "a\nb", "a\nb"},
      {"lone carriage returns are no line break", kDefault, MessageKind::Info, Object::None, "a\rb\n\r", "a\rb\n\r"},
      {"line break after a lone carriage return", kDefault, MessageKind::Info, Object::None, "a\r\r\nb",
       "a\r\r\nb\r\n?"},
  };
  // A new logger for each case, so one line and a count of 0 or 1 can be expected without
  // clearing.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TKORLogger logger;
    logger.SetOptions(c.options);
    TKORNamedObject* object = c.object == Object::Named ? &column : c.object == Object::Unnamed ? &unnamed : nullptr;
    QList<TLoggedMessage> seen;
    logger.SetOnLog([&seen](TKORLogger* sender, MessageKind kind, TKORNamedObject* o, const QString& text) {
      seen.append({sender, kind, o, text});
    });
    logger.Log(c.kind, object, c.text);
    // Comparing the whole list also shows that a text of several lines stays a single entry.
    EXPECT_EQ(logger.Lines(), QStringList{c.line});
    EXPECT_EQ(logger.ErrorCount(), c.kind == MessageKind::Error ? 1 : 0);
    // Ends the test when the event was not called exactly once, since seen[0] below needs an
    // element.
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen[0].sender, &logger);
    EXPECT_EQ(seen[0].kind, c.kind);
    EXPECT_EQ(seen[0].object, object);
    EXPECT_EQ(seen[0].text, c.text);  // the event sees the caller's text, unprefixed
  }
}

// Being disabled outweighs stopping on errors: an Error then neither throws nor counts nor leaves
// a line, yet the event is still called.
TEST(LoggerTest, DisabledLoggerOnlyTellsTheEvent) {
  TKORLogger logger;
  logger.SetEnabled(false);
  logger.SetContinueOnError(false);
  int events = 0;
  logger.SetOnLog([&events](TKORLogger*, MessageKind, TKORNamedObject*, const QString&) { ++events; });
  EXPECT_NO_THROW(logger.Log(MessageKind::Error, nullptr, QStringLiteral("Failed.")));
  logger.Log(MessageKind::Info, nullptr, QStringLiteral("Done."));
  EXPECT_EQ(events, 2);
  EXPECT_TRUE(logger.Lines().isEmpty());
  EXPECT_EQ(logger.ErrorCount(), 0);
}

TEST(LoggerTest, StopOnErrorThrowsTheTextAfterTheLine) {
  TNamedThing column(QStringLiteral("CUSTOMER.NAME"));
  TKORLogger logger;
  logger.SetContinueOnError(false);
  logger.Log(MessageKind::Warning, &column, QStringLiteral("Careful."));  // other kinds never throw
  try {
    logger.Log(MessageKind::Error, &column, QStringLiteral("Failed."));
    FAIL() << "an Error must throw";
  } catch (const EKORError& error) {
    // The exception carries the caller's text without prefixes, while the stored line has them.
    // The line and the count are kept although Log threw.
    EXPECT_EQ(error.Message(), QStringLiteral("Failed."));
  }
  EXPECT_EQ(logger.Lines(),
            (QStringList{QStringLiteral("Careful."), QStringLiteral("Error : CUSTOMER.NAME : Failed.")}));
  EXPECT_EQ(logger.ErrorCount(), 1);

  // Clear resets the error count along with the lines.
  logger.Clear();
  EXPECT_TRUE(logger.Lines().isEmpty());
  EXPECT_EQ(logger.ErrorCount(), 0);
}

// When the event throws, the message leaves no line behind, so an event can stop a message from
// being recorded.
TEST(LoggerTest, AnExceptionOfTheEventReachesTheCaller) {
  TKORLogger logger;
  logger.SetOnLog([](TKORLogger*, MessageKind, TKORNamedObject*, const QString&) { throw EKORError("stop"); });
  EXPECT_THROW(logger.Log(MessageKind::Info, nullptr, QStringLiteral("x")), EKORError);
  EXPECT_TRUE(logger.Lines().isEmpty());
}

TEST(LoggerTest, SavesNumberedDatedFiles) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString folder = dir.path();  // no trailing "/": it is added
  TKORLogger logger;
  logger.Log(MessageKind::Info, nullptr, QStringLiteral("Größe: €"));
  logger.Log(MessageKind::Error, nullptr, QStringLiteral("SQL failed:\r\nDROP TABLE X"));

  // Saving leaves the log as it is, so the second call writes the same content under the next
  // number. Numbers run per log name, which is why the AlterDBLog file starts at 1 again.
  const QString first = logger.SaveLogToFile(folder, QLatin1StringView(kCreateDBLogName));
  const QString second = logger.SaveLogToFile(folder, QLatin1StringView(kCreateDBLogName));
  const QString other = logger.SaveLogToFile(folder + u'/', QLatin1StringView(kAlterDBLogName));
  EXPECT_EQ(first, folder + QStringLiteral("/CreateDBLog_") + Today() + QStringLiteral("1.txt"));
  EXPECT_EQ(second, folder + QStringLiteral("/CreateDBLog_") + Today() + QStringLiteral("2.txt"));
  EXPECT_EQ(other, folder + QStringLiteral("/AlterDBLog_") + Today() + QStringLiteral("1.txt"));

  // UTF-8 with "\n" line ends, the statement's own line breaks included.
  const QByteArray expected = QStringLiteral("Größe: €\nError : SQL failed:\nDROP TABLE X\n?\n").toUtf8();
  // The second entry is held as "Error : SQL failed:\r\nDROP TABLE X\r\n?" and becomes three lines
  // in the file. Each entry is closed by one "\n", the last one too.
  EXPECT_EQ(TestSupport::ReadBytes(first), expected);
  EXPECT_EQ(TestSupport::ReadBytes(second), expected);
  // Statements may hold secrets: the log is for its owner only.
  EXPECT_EQ(QFileInfo(first).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
            QFileDevice::Permissions());
}

TEST(LoggerTest, NeverOverwritesOrFollowsWhatHoldsAName) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString stem = dir.filePath(QStringLiteral("CreateDBLog_") + Today());
  TestSupport::WriteBytes(stem + QStringLiteral("1.txt"), "someone else's");
  // The link points to a file that does not exist, so QFile::exists on the link's name answers
  // false. The name must count as taken all the same, or writing through the link would create
  // elsewhere.txt. With 1 and 2 both held, the log goes to 3.
  ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("elsewhere.txt")), stem + QStringLiteral("2.txt")));

  TKORLogger logger;
  logger.Log(MessageKind::Info, nullptr, QStringLiteral("mine"));
  EXPECT_EQ(logger.SaveLogToFile(dir.path(), QStringLiteral("CreateDBLog")), stem + QStringLiteral("3.txt"));
  EXPECT_EQ(TestSupport::ReadBytes(stem + QStringLiteral("1.txt")), "someone else's");
  EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("elsewhere.txt"))));
}

// A failed save is reported by an empty path, not by an exception; an empty log is no failure.
TEST(LoggerTest, EmptyLogGivesAnEmptyFileAndAnUnwritableFolderNoFile) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  TKORLogger logger;
  const QString path = logger.SaveLogToFile(dir.path(), QStringLiteral("CreateDBLog"));
  ASSERT_FALSE(path.isEmpty());
  EXPECT_TRUE(QFile::exists(path));
  EXPECT_EQ(QFileInfo(path).size(), 0);

  logger.Log(MessageKind::Info, nullptr, QStringLiteral("x"));
  // SaveLogToFile does not create a missing folder, unlike SaveLogToLogFolder, which makes the
  // folder of the options.
  EXPECT_EQ(logger.SaveLogToFile(dir.filePath(QStringLiteral("missing/folder")), QStringLiteral("CreateDBLog")),
            QString());
  // An empty folder name is refused rather than taken as the current directory.
  EXPECT_EQ(logger.SaveLogToFile(QString(), QStringLiteral("CreateDBLog")), QString());
  // A "folder" that is a file cannot take a log, whatever the rights of the run.
  const QString notAFolder = dir.filePath(QStringLiteral("plain.txt"));
  TestSupport::WriteBytes(notAFolder, "x");
  EXPECT_EQ(logger.SaveLogToFile(notAFolder, QStringLiteral("CreateDBLog")), QString());
}

TEST(LoggerTest, SavesIntoTheLogFolderOfTheOptions) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString saved = Options().logFilesDirectory;
  Options().logFilesDirectory = dir.filePath(QStringLiteral("logs"));  // missing: it is made
  TKORLogger logger;
  logger.Log(MessageKind::Info, nullptr, QStringLiteral("x"));
  const QString path = logger.SaveLogToLogFolder(QLatin1StringView(kAlterDBLogName));
  // Put back before the checks, because the temporary folder is deleted at the end of this test
  // and Options() outlives it.
  Options().logFilesDirectory = saved;
  EXPECT_EQ(path, dir.filePath(QStringLiteral("logs/AlterDBLog_")) + Today() + QStringLiteral("1.txt"));
  EXPECT_EQ(TestSupport::ReadBytes(path), "x\n");
}

}  // namespace
