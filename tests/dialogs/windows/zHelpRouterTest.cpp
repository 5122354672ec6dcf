/*
 * Checks how help topics are turned into page addresses, first on a folder the test writes itself
 * and then on the help in the source tree. The router maps an id through topics.txt, falls back to
 * index.html for an id without a page, and throws for a page that is missing or lies outside the
 * folder. While a router lives, ShowHelpTopic goes through it; the last test relies on the
 * throwing to find dead topics.
 */
#include "zHelpRouter.h"

#include "testsupport.h"
#include "zExceptions.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

namespace {

// The file is closed, and so fully written, when the helper returns. A failed ASSERT leaves only
// this helper and not the test that called it.
void Write(const QString& fileName, const QByteArray& bytes) {
  QFile file(fileName);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

TEST(HelpRouterTest, ContextIdsMapToTheirPagesAndAnyOtherToTheContents) {
  QTemporaryDir dir;
  // File names are appended to the folder directly, so it has to end with a slash.
  const QString folder = dir.path() + u'/';
  Write(folder + "index.html", "<html></html>");
  Write(folder + "checking.html", "<html></html>");
  // Each line covers one form: a comment, a blank line, several spaces with a fragment and a CR at
  // the end, a plain page, a path out of the folder, a page that doesn't exist, and an id without
  // a page.
  Write(folder + "topics.txt",
        "# comment line\n"
        "\n"
        "ModelCheck   checking.html#check\r\n"
        "Messages checking.html\n"
        "Outside ../secret.html\n"
        "Gone gone.html\n"
        "NoPage\n");
  const THelpRouter router(folder);
  const QString index = QUrl::fromLocalFile(folder + "index.html").toString();
  const QString checking = QUrl::fromLocalFile(folder + "checking.html").toString();
  // Ids are matched without regard to case, and the fragment stays on the address. An empty id, an
  // unknown one and one listed without a page lead to the contents.
  const struct {
    const char* id;
    QString url;
  } cases[] = {{"", index},
               {"ModelCheck", checking + "#check"},
               {"MODELCHECK", checking + "#check"},
               {"Messages", checking},
               {"NoPage", index},
               {"Unknown", index}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(router.TopicUrl(QLatin1String(c.id)).toString(), c.url);
  }
  // The file it points to was never written, yet the error is the format one, so leaving the
  // folder is told apart from a missing page.
  EXPECT_THROW(router.TopicUrl(QStringLiteral("Outside")), EKORFormatError);
  // Caught by hand because the message is checked as well; without the ADD_FAILURE a call that
  // didn't throw would pass unnoticed.
  try {
    router.TopicUrl(QStringLiteral("Gone"));
    ADD_FAILURE() << "a missing page was not reported";
  } catch (const EKORFileError& error) {
    EXPECT_EQ(error.Message(), QStringLiteral("Unable to find the help file \"%1gone.html\".").arg(folder));
  }
}

TEST(HelpRouterTest, ShowHelpTopicGoesThroughTheProgramsRouterWhileItLives) {
  QTemporaryDir dir;
  // There is no topics.txt in this folder, so a router has to manage without one and send any id
  // to the contents.
  Write(dir.filePath("index.html"), "<html></html>");
  ShowHelpTopic(QStringLiteral("Anything"));  // no router: nothing happens
  QList<QUrl> shown;
  {
    // The callback receives the address in place of a real viewer, so the test can count what was
    // shown.
    const THelpRouter router(dir.path() + u'/', [&](const QUrl& url) {
      shown.append(url);
      return true;
    });
    EXPECT_EQ(THelpRouter::Program(), &router);
    ShowHelpTopic(QStringLiteral("Anything"));
  }
  EXPECT_EQ(THelpRouter::Program(), nullptr);
  ShowHelpTopic(QStringLiteral("Anything"));
  // One address from three calls: those before and after the router's life reached nothing.
  EXPECT_EQ(shown, QList<QUrl>{QUrl::fromLocalFile(dir.filePath("index.html"))});
}

// The shipped help: every topic finds its page and every link of a page
// reaches a page (and place) of the help.
TEST(HelpRouterTest, TheShippedHelpHasNoDeadTopicOrLink) {
  const QString folder = QStringLiteral(QUINTOR_SOURCE_DIR "/help/");
  const THelpRouter router(folder);
  QFile topics(folder + "topics.txt");
  ASSERT_TRUE(topics.open(QIODevice::ReadOnly));
  int count = 0;
  // The list is read here independently of the router, with the same rules for blank and comment
  // lines. Trimming also removes a CR at the end.
  for (const QByteArray& line : topics.readAll().split('\n')) {
    const QString text = QString::fromUtf8(line).trimmed();
    if (text.isEmpty() || text.startsWith(u'#')) continue;
    const QString id = text.section(u' ', 0, 0);
    SCOPED_TRACE(id.toStdString());
    ++count;
    EXPECT_NO_THROW(router.TopicUrl(id));
  }
  // Without this an empty list would pass, since the loop would check nothing.
  EXPECT_GT(count, 0);

  // The first group is the page and the second the fragment: href="checking.html#check" gives
  // "checking.html" and "check", while href="#check" gives an empty page and "check".
  const QRegularExpression link(QStringLiteral("href=\"([^\"#]*)(?:#([^\"]*))?\""));
  for (const QString& page : QDir(folder).entryList({QStringLiteral("*.html")}, QDir::Files)) {
    QFile file(folder + page);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(file.readAll());
    for (auto match = link.globalMatch(html); match.hasNext();) {
      const auto found = match.next();
      // An empty page means a place on the same page, so the link is checked against the file it
      // stands in.
      const QString target = found.captured(1).isEmpty() ? page : found.captured(1);
      SCOPED_TRACE(QString(page + " -> " + found.captured(0)).toStdString());
      // Every link target is opened as a file of the help folder, so a link to a web address would
      // fail here too.
      QFile linked(folder + target);
      ASSERT_TRUE(linked.open(QIODevice::ReadOnly));
      if (!found.captured(2).isEmpty()) {
        // Looks for the id as plain text, so the pages must write it with double quotes and no
        // spaces around the equals sign.
        EXPECT_TRUE(QString::fromUtf8(linked.readAll()).contains(QStringLiteral("id=\"%1\"").arg(found.captured(2))));
      }
    }
  }
}

}  // namespace
