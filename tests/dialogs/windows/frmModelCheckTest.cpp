/*
 * Runs the model check window on tiny models and checks its return value, message counts,
 * forwarded messages and result box. The fixture derives a second target that refuses sequences,
 * so a model with one sequence yields exactly one error. Run blocks while the result box is open,
 * so each test sets up its modal answer before calling it. While the check runs, the dictionary's
 * messages pass through the window to the test's callback; afterwards the dictionary must be free
 * of the window's handlers.
 */
#include "frmModelCheck.h"

#include "ModalAnswer.h"
#include "fixturetarget.h"
#include "zDataDictionary.h"
#include "zExceptions.h"

#include <gtest/gtest.h>

#include <QEvent>
#include <QFile>
#include <QLabel>

using TestSupport::TFixtureTarget;

namespace {

// Accepts the check window once the check is over: then it is the result box.
bool AcceptResultBox(QWidget* modal) {
  // The same window shows the check and then its result, so its type alone is not enough; the text
  // tells the two stages apart.
  auto* form = qobject_cast<TFormModelCheck*>(modal);
  if (!form || form->ObjectText() != QLatin1String("Model checked")) return false;
  form->accept();
  return true;
}

class ModelCheckFormTest : public ::testing::Test {
protected:
  void SetUp() override {
    // A second target that cannot hold sequences: a sequence then is an Error.
    QFile def(QStringLiteral(QUINTOR_FIXTURE_TARGETS "/testsql.def"));
    ASSERT_TRUE(def.open(QIODevice::ReadOnly));
    QByteArray text = def.readAll();
    // replace leaves the text as it is when the pattern is absent, so the fixture file must
    // contain both settings literally. Otherwise sequences would stay allowed and the faulty model
    // would have no error.
    text.replace("dbmsname=Test SQL 1", "dbmsname=Test No Sequences").replace("enablesequences=1", "enablesequences=0");
    target.WriteProgramFile(QStringLiteral("testnoseq.def"), text);
    QFile typ(QStringLiteral(QUINTOR_FIXTURE_TARGETS "/testsql.typ"));
    ASSERT_TRUE(typ.open(QIODevice::ReadOnly));
    // The type file is copied unchanged. It shares the base name testnoseq with the definition,
    // and MakeFaultyModel selects the target by that name.
    target.WriteProgramFile(QStringLiteral("testnoseq.typ"), typ.readAll());
  }

  // A model whose check finds one error.
  void MakeFaultyModel() {
    dictionary.SetTargetDBMS(QStringLiteral("testnoseq"));
    dictionary.AddNewObject(KORObjectType::Sequence);
  }

  TFixtureTarget target;
  TKORDataDictionary dictionary;
  TFormModelCheck form;
  QStringList forwarded;
  // Records each message as kind, bar and text, such as "Info|note". It must be called before Run
  // to catch anything.
  void Forward() {
    form.SetMessageCallback([this](TKORNamedObject*, MessageKind kind, TKORNamedObject*, const QString& text) {
      forwarded.append(MessageKindName(kind) + u'|' + text);
    });
  }
};

TEST_F(ModelCheckFormTest, CleanModelWithoutShowResultReturnsTrueWithoutResultBox) {
  dictionary.SetTargetDBMS(QString::fromLatin1(TFixtureTarget::kId));
  dictionary.AddNewObject(KORObjectType::Entity);
  // No box is expected here. The answer is set up all the same, so that a box shown by mistake is
  // closed and counted.
  TModalAnswer answer(AcceptResultBox);
  EXPECT_TRUE(form.Run(false, dictionary, QStringLiteral("/tmp/clean.qtr")));
  EXPECT_EQ(answer.Count(), 0);
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(form.ObjectText(), QStringLiteral("Model checked"));
  EXPECT_EQ(form.findChild<QLabel*>(QStringLiteral("pProject"))->text(), QStringLiteral("Project: /tmp/clean.qtr"));
}

TEST_F(ModelCheckFormTest, ErrorsAlwaysGiveTheResultBoxAndFalse) {
  MakeFaultyModel();
  Forward();
  TModalAnswer answer(AcceptResultBox);
  // The first argument asks for no result box, yet the error brings it up anyway.
  EXPECT_FALSE(form.Run(false, dictionary, QString()));
  EXPECT_EQ(answer.Count(), 1);
  EXPECT_EQ(form.Errors(), 1);
  EXPECT_EQ(form.findChild<QLabel*>(QStringLiteral("pE"))->text(), QStringLiteral("1"));
  ASSERT_EQ(forwarded.size(), 1);
  EXPECT_TRUE(forwarded.front().startsWith(QLatin1String("Error|Target DBMS does not support sequences")));
  // The dictionary's events belong to the check only while it runs.
  EXPECT_FALSE(dictionary.OnMessage());
  EXPECT_FALSE(dictionary.OnCheckProgress());
}

// The check window becomes the result box without being hidden in between: a
// window hidden and shown again at once may stay unmapped under a window
// manager while it holds the program modal.
TEST_F(ModelCheckFormTest, TheResultBoxIsTheWindowOfTheCheckNeverHiddenBetween) {
  MakeFaultyModel();
  // Counts hide events and returns false, so the window still handles them as usual.
  struct THides : QObject {
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Hide) ++count;
      return false;
    }
  } hides;
  form.installEventFilter(&hides);
  // Stays at -1 if the answer never runs, so the 0 expected below also proves that the result box
  // was reached.
  int hidesBeforeAnswer = -1;
  TModalAnswer answer([&](QWidget* modal) {
    auto* box = qobject_cast<TFormModelCheck*>(modal);
    if (!box || box->ObjectText() != QLatin1String("Model checked")) return false;
    // Taken before accept, because closing the box hides the window and would add to the count.
    hidesBeforeAnswer = hides.count;
    box->accept();
    return true;
  });
  EXPECT_FALSE(form.Run(true, dictionary, QString()));
  EXPECT_EQ(answer.Count(), 1);
  EXPECT_EQ(hidesBeforeAnswer, 0);
  EXPECT_FALSE(form.isVisible());
}

TEST_F(ModelCheckFormTest, InfoAndFoundAreForwardedButNotCounted) {
  MakeFaultyModel();
  bool sent = false;
  form.SetMessageCallback([&](TKORNamedObject*, MessageKind kind, TKORNamedObject*, const QString& text) {
    forwarded.append(MessageKindName(kind) + u'|' + text);
    // The two DoMessage calls below come back into this callback. Setting sent before them stops
    // the recursion: the error, the info and the found message give three entries, of which only
    // the error is counted.
    if (sent) return;
    sent = true;
    dictionary.DoMessage(nullptr, MessageKind::Info, nullptr, QStringLiteral("note"));
    dictionary.DoMessage(nullptr, MessageKind::Found, nullptr, QStringLiteral("found"));
  });
  TModalAnswer answer(AcceptResultBox);
  form.Run(true, dictionary, QString());
  EXPECT_EQ(forwarded.size(), 3);
  EXPECT_TRUE(forwarded.contains(QStringLiteral("Info|note")));
  EXPECT_TRUE(forwarded.contains(QStringLiteral("Found|found")));
  EXPECT_EQ(form.Hints() + form.Warnings() + form.Errors(), 1);
}

TEST_F(ModelCheckFormTest, AFailingCheckDetachesItsEventsAndShowsNoResultBox) {
  MakeFaultyModel();
  form.SetMessageCallback([](TKORNamedObject*, MessageKind, TKORNamedObject*, const QString&) {
    // Thrown from inside the running check, the exception must leave Run, and the window has to
    // clean up on the way out.
    throw EKORError(QStringLiteral("stop"));
  });
  TModalAnswer answer(AcceptResultBox);
  EXPECT_THROW(form.Run(true, dictionary, QString()), EKORError);
  EXPECT_EQ(answer.Count(), 0);
  EXPECT_FALSE(form.isVisible());
  EXPECT_FALSE(dictionary.OnMessage());
  EXPECT_FALSE(dictionary.OnCheckProgress());
  // The text reads the same as after a finished check, so AcceptResultBox would have accepted a
  // result box had one appeared. That gives the count of 0 its meaning.
  EXPECT_EQ(form.ObjectText(), QStringLiteral("Model checked"));
}

}  // namespace
