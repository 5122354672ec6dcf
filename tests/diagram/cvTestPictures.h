#pragma once

#include <gtest/gtest.h>

#include "zGroupbox.h"
#include "zStamp.h"
#include "zSubCategory.h"
#include "zTextArea.h"

#include <QImage>
#include <QString>

#include <cstdlib>

// Painted pictures compared with the copies kept beside the tests.

// Pixels whose colour differs by more than a little (anti-aliasing may shift).
inline int DifferingPixels(const QImage& a, const QImage& b) {
  int differing = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      if (std::abs(qRed(p) - qRed(q)) > 40 || std::abs(qGreen(p) - qGreen(q)) > 40 ||
          std::abs(qBlue(p) - qBlue(q)) > 40)
        ++differing;
    }
  }
  return differing;
}

// The image matches the kept picture of that file name (in the test data
// folder) but for one pixel in 200. Set QUINTOR_WRITE_SCREENSHOTS=1 to keep a
// new picture after a deliberate change.
inline void ExpectLikeKeptPicture(const QImage& image, const QString& fileName) {
  const QString kept = QStringLiteral(QUINTOR_TEST_DATA "/") + fileName;
  if (qEnvironmentVariableIntValue("QUINTOR_WRITE_SCREENSHOTS") == 1) {
    ASSERT_TRUE(image.save(kept));
  }
  QImage expected(kept);
  ASSERT_FALSE(expected.isNull()) << kept.toStdString();
  expected = expected.convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(expected.size(), image.size());
  EXPECT_LE(DifferingPixels(image, expected), image.width() * image.height() / 200);
}

// The model objects of the symbols besides the entity, as the pictures show them.
struct TOtherSymbolObjects {
  TKORSubCategory subCategory{nullptr};
  TKORTextArea area{nullptr};
  TKORGroupbox box{nullptr};
  TKORStamp stamp{nullptr};

  TOtherSymbolObjects() {
    area.SetText("A note\non two lines");
    box.SetName("Orders");
    stamp.SetProjectName("Shop");
    stamp.SetAuthor("Ann");
    stamp.Properties() = {"Project Name", "Author", "Diagram Name"};
  }
};
