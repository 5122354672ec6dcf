/*
 * Checks a label that turns its caption into a link, opens it on a click and adapts its colour and
 * size. A replacement opener collects the addresses in m_opened, so a test sees both what was
 * opened and that nothing was. The link tests change type, prefix switch and caption on one label
 * in turn and then call OpenURL or click. The other tests cover hovering, alignment, the
 * accelerator key and the disabled look.
 */
#include "zURLLabel.h"

#include "testsupport.h"

#include <gtest/gtest.h>

#include <QEnterEvent>
#include <QLineEdit>
#include <QTest>

namespace {

// Records what would have been opened; no browser starts in a test.
class URLLabelTest : public ::testing::Test {
protected:
  void SetUp() override {
    SetURLOpener([this](const QUrl& url) {
      m_opened << url.toString();
      // Returning true reports success, which OpenURL passes on to its caller as its own result.
      return true;
    });
  }
  // The opener captures the fixture, so it is removed before the fixture goes away.
  void TearDown() override { SetURLOpener({}); }
  QStringList m_opened;
};

TEST_F(URLLabelTest, LinkForEachSchemeAndSwitch) {
  TKORURLLabel label;
  label.SetCaption("www.korvanta.example");
  struct Case {
    TURLType type;
    const char* prefix;
  };
  const Case cases[] = {{TURLType::utFile, "file://"},     {TURLType::utFtp, "ftp://"},
                        {TURLType::utGopher, "gopher://"}, {TURLType::utHttp, "http://"},
                        {TURLType::utHttps, "https://"},   {TURLType::utMailto, "mailto:"},
                        {TURLType::utNews, "news:"},       {TURLType::utTelnet, "telnet:"},
                        {TURLType::utWais, "wais:"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prefix);
    label.SetURLType(c.type);
    label.SetURLTypeAdd(true);
    // With the switch on, the link is prefix plus caption; with it off, the caption alone,
    // whatever the type. Both settings are tried for every type, so no result is left over from
    // the previous round.
    EXPECT_EQ(label.Link(), QString(c.prefix) + "www.korvanta.example");
    label.SetURLTypeAdd(false);
    EXPECT_EQ(label.Link(), "www.korvanta.example");
  }

  label.SetCaption("https://www.korvanta.example/quintor");
  label.SetURLType(TURLType::utHttp);
  label.SetURLTypeAdd(false);
  EXPECT_TRUE(label.OpenURL());
  label.SetCaption("info@korvanta.example");
  label.SetURLType(TURLType::utMailto);
  label.SetURLTypeAdd(true);
  // A click takes the same way as OpenURL, including the "mailto:" prefix, so both end up in one
  // list in the order of opening.
  QTest::mouseClick(&label, Qt::LeftButton);
  EXPECT_EQ(m_opened, (QStringList{"https://www.korvanta.example/quintor", "mailto:info@korvanta.example"}));
}

TEST_F(URLLabelTest, OnlyWebAndMailLinksLeaveTheProgram) {
  TKORURLLabel label;
  label.SetCaption("/etc/passwd");
  label.SetURLType(TURLType::utFile);
  EXPECT_FALSE(label.OpenURL());
  label.SetCaption("evil.desktop");
  // Without the prefix the link has no scheme at all, and that is refused as well.
  label.SetURLTypeAdd(false);
  EXPECT_FALSE(label.OpenURL());
  label.SetCaption("www.korvanta.example");
  label.SetURLType(TURLType::utHttps);
  label.SetURLTypeAdd(true);
  // This link is an https one, a kind the opener does receive in the test above, so the refusal
  // comes from the switch.
  label.SetURLEnabled(false);
  EXPECT_FALSE(label.OpenURL());
  EXPECT_TRUE(m_opened.isEmpty());
}

TEST_F(URLLabelTest, EmptyCaptionOpensNothingAndKeepsOneLine) {
  TKORURLLabel label;
  label.SetCaption("x");
  // The height with one character serves as the measure for one line. An empty caption must not
  // shrink the label to nothing.
  const int lineHeight = label.height();
  label.SetCaption(QString());
  EXPECT_FALSE(label.OpenURL());
  QTest::mouseClick(&label, Qt::LeftButton);
  EXPECT_TRUE(m_opened.isEmpty());
  label.AdjustBounds();
  EXPECT_EQ(label.height(), lineHeight);
  EXPECT_GT(label.height(), 0);
}

TEST_F(URLLabelTest, LinkColourWhileTheMouseIsOver) {
  QWidget form;
  auto* label = new TKORURLLabel(&form);
  label->SetCaption("www.korvanta.example");
  label->SetFontColor(Qt::darkGreen);
  form.show();
  // The events are sent directly, so the result does not depend on where the real mouse pointer
  // is.
  QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
  QApplication::sendEvent(label, &enter);
  EXPECT_EQ(label->FontColor(), QColor(Qt::blue));
  // A colour set while the mouse is over the label does not replace the remembered one: leaving
  // brings back dark green, not red.
  label->SetFontColor(Qt::red);
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(label, &leave);
  EXPECT_EQ(label->FontColor(), QColor(Qt::darkGreen)) << "the colour from before the mouse came";
}

TEST_F(URLLabelTest, RightAlignedLabelKeepsItsRightEdge) {
  TKORURLLabel label;
  label.SetAlignment(Qt::AlignRight);
  label.setGeometry(100, 10, 65, 17);
  // This is 100 + 65 = 165. The longer caption has to widen the label to the left, which changes
  // x.
  const int right = label.x() + label.width();
  label.SetCaption("A much longer caption than before");
  EXPECT_EQ(label.x() + label.width(), right);
  EXPECT_GT(label.width(), 65);
  // Repeated on purpose: a rounding error of one pixel per call would add up and show here.
  label.AdjustBounds();
  label.AdjustBounds();
  EXPECT_EQ(label.x() + label.width(), right) << "no drift however often";
  const int left = label.x();
  label.SetAlignment(Qt::AlignLeft);
  label.SetCaption("Short");
  EXPECT_EQ(label.x(), left) << "a left-aligned label keeps its left edge";
}

TEST_F(URLLabelTest, AcceleratorFocusesTheFocusControl) {
  QWidget form;
  auto* label = new TKORURLLabel(&form);
  auto* edit = new QLineEdit(&form);
  auto* other = new QLineEdit(&form);
  edit->move(0, 30);
  other->move(0, 60);
  label->SetCaption("&Server");
  label->SetFocusControl(edit);
  form.show();
  QApplication::setActiveWindow(&form);
  // Shortcuts work in the active window, so a window that is not active would make the key press
  // below meaningless.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form, 30000)) << "the form is not the active window";
  // Puts the focus somewhere else first, so that finding it in edit can be credited to Alt+S.
  other->setFocus();
  QTest::keyClick(&form, Qt::Key_S, Qt::AltModifier);
  EXPECT_TRUE(edit->hasFocus());
  delete edit;
  EXPECT_EQ(label->FocusControl(), nullptr) << "a freed focus control is forgotten";
}

TEST_F(URLLabelTest, DisabledLabelIsGreyWithAHighlightShadow) {
  TKORURLLabel label;
  label.SetCaption("WWWWW");
  // With a shadow size of 0, the light pixels counted below are expected even without a shadow set
  // on the label.
  label.SetShadowSize(0);
  label.SetTransparent(false);
  label.setEnabled(false);
  const QImage image = label.grab().toImage();
  const QColor grey = label.palette().color(QPalette::Disabled, QPalette::WindowText);
  const QColor shadow = label.palette().color(QPalette::Light);
  int greyPixels = 0, shadowPixels = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      // The comparison is exact, so blended pixels at the edges of the letters count for neither
      // colour. One full pixel of each is enough.
      if (image.pixelColor(x, y) == grey) ++greyPixels;
      if (image.pixelColor(x, y) == shadow) ++shadowPixels;
    }
  EXPECT_GT(greyPixels, 0);
  EXPECT_GT(shadowPixels, 0);
}

}  // namespace
