#include "exportfixture.h"
#include "testsupport.h"
#include "zEmfWriter.h"
#include "zExceptions.h"
#include "zImageExport.h"
#include "zPngWriter.h"
#include "zSubCategory.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QPicture>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <cstring>
#include <set>

namespace {

const QRgb kRed = qRgb(255, 0, 0);
const QRgb kBlue = qRgb(0, 0, 255);
const QRgb kWhite = qRgb(255, 255, 255);

// Red at the top left, blue at the bottom right: together they span
// (100, 50)-(600, 450), and a note in between says "Quintor".
struct TSpanDiagram : TExportDiagram {
  TSpanDiagram() {
    AddBox(100, 50, 100, 100, clRed);
    AddBox(500, 350, 100, 100, clBlue);
    AddNote(250, 200, QStringLiteral("Quintor"));
  }
};

QString ErrorOf(const std::function<void()>& work) {
  try {
    work();
  } catch (const EKORError& error) {
    return error.Message();
  }
  return {};
}

// The text of every ExtTextOutW record, in order.
QStringList EmfTexts(const QByteArray& data, const TEmfWalk& walk) {
  QStringList texts;
  for (size_t i = 0; i < walk.types.size(); ++i) {
    if (walk.types[i] != EmfRecord::ExtTextOutW) continue;
    const qsizetype record = walk.offsets[i];
    const quint32 count = TEmfWalk::At(data, record + 44);
    const quint32 offset = TEmfWalk::At(data, record + 48);
    texts.append(QString::fromUtf16(reinterpret_cast<const char16_t*>(data.constData() + record + offset), count));
  }
  return texts;
}

}  // namespace

TEST(ImageExport, TheDrawingSpansTheExtentFromItsCornerAndShadowsWidenIt) {
  TSpanDiagram diagram;
  const TDiagramMetafile plain = PaintToMetafile(diagram.panel, false, false, true, true);
  EXPECT_EQ(plain.width, 500);
  EXPECT_EQ(plain.height, 400);
  const QImage image = RenderMetafile(plain, plain.width, plain.height);
  EXPECT_EQ(image.pixel(2, 2), kRed);
  EXPECT_EQ(image.pixel(497, 397), kBlue);
  EXPECT_EQ(image.pixel(250, 20), kWhite);

  const TDiagramMetafile shadowed = PaintToMetafile(diagram.panel, true, false, true, true);
  EXPECT_EQ(shadowed.width, 500 + TCVControl::kShadowOffset);
  EXPECT_EQ(shadowed.height, 400 + TCVControl::kShadowOffset);

  // Selected only: the blue box alone, from its own corner.
  diagram.panel.SelectControl(diagram.panel.GetControl(1));
  const TDiagramMetafile selected = PaintToMetafile(diagram.panel, false, true, true, true);
  EXPECT_EQ(selected.width, 100);
  EXPECT_EQ(RenderMetafile(selected, 100, 100).pixel(2, 2), kBlue);
}

TEST(ImageExport, BackgroundIsTheDiagramsColourOrWhiteForBitmapsOrNothingInAMetafile) {
  TSpanDiagram diagram;
  diagram.panel.SetBackgroundColor(clTeal);
  const QRgb teal = qRgb(0, 128, 128);
  EXPECT_EQ(RenderMetafile(PaintToMetafile(diagram.panel, false, false, false, true), 500, 400).pixel(250, 20), teal);
  EXPECT_EQ(RenderMetafile(PaintToMetafile(diagram.panel, false, false, true, true), 500, 400).pixel(250, 20), kWhite);

  // In the metafile: a teal brush only when the background is filled.
  auto tealBrushes = [&](bool white) {
    const QByteArray emf = MetafileToEmf(PaintToMetafile(diagram.panel, false, false, white, false));
    const TEmfWalk walk = TEmfWalk::Walk(emf);
    int count = 0;
    for (size_t i = 0; i < walk.types.size(); ++i)
      if (walk.types[i] == EmfRecord::CreateBrushIndirect && TEmfWalk::At(emf, walk.offsets[i] + 16) == 0x808000u)
        ++count;
    return count;
  };
  EXPECT_EQ(tealBrushes(false), 1);
  EXPECT_EQ(tealBrushes(true), 0);
}

TEST(ImageExport, EveryFormatIsWrittenAtTheChosenSizeAndReadsBack) {
  TSpanDiagram diagram;
  const TDiagramMetafile metafile = PaintToMetafile(diagram.panel, true, false, true, true);
  QTemporaryDir folder;
  struct Case {
    const char* file;
    QByteArray format;
    int width, height;
  };
  const Case cases[] = {
      {"same.bmp", "bmp", metafile.width, metafile.height}, {"half.bmp", "bmp", 252, 202},
      {"same.jpg", "jpeg", metafile.width, metafile.height}, {"half.jpg", "jpeg", 252, 202},
      {"same.gif", "gif", metafile.width, metafile.height}, {"large.gif", "gif", 1008, 808},
      {"same.png", "png", metafile.width, metafile.height}, {"stretched.PNG", "png", 300, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const QString path = folder.filePath(QString::fromLatin1(c.file));
    SaveMetafileAsImage(metafile, path, c.width, c.height);
    QImageReader reader(path);
    EXPECT_EQ(reader.format(), c.format);
    const QImage image = reader.read();
    ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();
    EXPECT_EQ(image.size(), QSize(c.width, c.height));
    // The red box still sits in the corner, whatever the scale (JPEG comes near).
    const QColor corner = image.pixelColor(2, 2);
    EXPECT_GT(corner.red(), 230);
    EXPECT_LT(corner.green(), 30);
    if (c.format == "gif") {
      std::set<QRgb> colours;
      for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) colours.insert(image.pixel(x, y));
      EXPECT_LE(colours.size(), 256u);
    }
  }
  // No temporary file is left beside them.
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), std::size(cases));
}

// Our own PNG writer against Qt's reader, pixel for pixel: rows that repeat
// the one above (most of a diagram) and rows that do not, widths that are
// not a multiple of anything, an image in another format, and one whose
// compressed data fills several IDAT chunks.
TEST(ImageExport, PngFilesHoldEveryPixelAsDrawn) {
  quint32 seed = 12345;
  const auto noiseOf = [&seed](int width, int height) {
    QImage noise(width, height, QImage::Format_RGB32);
    for (int y = 0; y < noise.height(); ++y)
      for (int x = 0; x < noise.width(); ++x) {
        seed = seed * 1664525u + 1013904223u;
        noise.setPixel(x, y, 0xFF000000u | (seed >> 8));
      }
    return noise;
  };
  const QImage noise = noiseOf(37, 23);
  QImage diagram(1001, 700, QImage::Format_RGB32);
  diagram.fill(Qt::white);
  {
    QPainter painter(&diagram);
    painter.setPen(Qt::darkBlue);
    painter.drawRect(100, 100, 300, 400);
    painter.drawText(QRect(110, 110, 280, 20), QStringLiteral("CUSTOMER_ORDER"));
    painter.fillRect(QRect(995, 0, 6, 700), QColor(0xFE, 0x01, 0x80));
  }
  struct Case {
    const char* name;
    QImage image;
  };
  const Case cases[] = {{"noise", noise},
                        {"a diagram", diagram},
                        {"one pixel", noise.copy(0, 0, 1, 1)},
                        {"indexed colours", noise.convertToFormat(QImage::Format_Indexed8)},
                        {"24-bit rows", diagram.convertToFormat(QImage::Format_RGB888)},
                        {"several chunks of noise", noiseOf(700, 400)}};
  QTemporaryDir folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = folder.filePath(QString::fromLatin1(c.name) + QStringLiteral(".png"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    WritePng(c.image, file);
    file.close();
    QImageReader reader(path);
    EXPECT_EQ(reader.format(), "png");
    const QImage read = reader.read();
    ASSERT_FALSE(read.isNull()) << reader.errorString().toStdString();
    EXPECT_EQ(read.convertToFormat(QImage::Format_RGB32), c.image.convertToFormat(QImage::Format_RGB32));
  }

  QFile closed(folder.filePath(QStringLiteral("closed.png")));
  EXPECT_THROW(WritePng(diagram, closed), EKORError);
  EXPECT_THROW(WritePng(QImage(), closed), EKORError);
}

// A symbol of straight lines and a smoothed ellipse, as relationship lines and
// rounded symbols draw them. (A sloped or dashed line cut by a band's edge is
// drawn from the cut: its steps or dashes may fall a pixel apart from those
// of the whole image.)
class TLinedSymbol : public TCVControl {
public:
  using TCVControl::TCVControl;

protected:
  void PaintContents(QPainter& painter, const TRect& rect, int) override {
    painter.setPen(QPen(Qt::darkBlue, 1));
    painter.drawRect(QRect(rect.left, rect.top, rect.Width() - 1, rect.Height() - 1));
    painter.setPen(QPen(Qt::darkRed, 0));
    painter.drawLine(rect.left + 5, rect.top + 3, rect.left + 5, rect.bottom - 3);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::darkGreen, 2));
    painter.drawEllipse(QRect(rect.left + 10, rect.top + 10, rect.Width() - 20, rect.Height() - 20));
  }
};

// A tall drawing whose symbols, shadows, notes and lines cross the edges of
// the bands an export renders (every 256 rows at its own size).
struct TTallDiagram : TExportDiagram {
  TTallDiagram() {
    panel.CreateObject<TLinedSymbol>()->SetBounds(420, 30, 77, 1100);
    panel.CreateObject<TLinedSymbol>()->SetBounds(15, 600, 350, 333);
    TTestControl* top = AddBox(30, 200, 160, 100, clRed);
    top->SetShadow(true);
    TTestControl* middle = AddBox(300, 490, 200, 60, clBlue);
    middle->SetShadow(true);
    AddBox(120, 760, 90, 30, clGreen);
    AddNote(60, 240, QStringLiteral("Across the first edge"));
    AddNote(330, 500, QStringLiteral("Quintor"));
    AddNote(200, 1010, QStringLiteral("At the second edge"));
    AddConnector(panel, top, middle, {{190, 250}, {250, 250}, {250, 520}, {300, 520}});
  }
};

// Where two images of one size first differ, for the failure message.
std::string FirstDifference(const QImage& a, const QImage& b) {
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (a.pixel(x, y) != b.pixel(x, y))
        return QStringLiteral("first at (%1, %2): %3 against %4")
            .arg(x)
            .arg(y)
            .arg(a.pixel(x, y), 8, 16)
            .arg(b.pixel(x, y), 8, 16)
            .toStdString();
  return "none";
}

// The image as the export drew it before it drew in bands: every object
// recorded in one picture, played once onto an image of the whole size.
QImage WholeImage(TCVPanel& panel, int width, int height) {
  const int left = panel.GetExtentLeft(false);
  const int top = panel.GetExtentTop(false);
  const int drawingWidth = panel.GetExtentRight(false, true) - left;
  const int drawingHeight = panel.GetExtentBottom(false, true) - top;
  QPicture picture;
  {
    QPainter painter(&picture);
    painter.fillRect(QRect(0, 0, drawingWidth + 1, drawingHeight + 1), Qt::white);
    panel.PaintObjects(painter, TRect{0, 0, drawingWidth, drawingHeight}, left, top, 100, false, true, false);
  }
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  if (width != drawingWidth || height != drawingHeight)
    painter.scale(static_cast<qreal>(width) / drawingWidth, static_cast<qreal>(height) / drawingHeight);
  painter.drawPicture(0, 0, picture);
  return image;
}

TEST(ImageExport, ImagesRenderedInBandsHoldThePixelsOfTheWholeImage) {
  TTallDiagram diagram;
  const TDiagramMetafile metafile = PaintToMetafile(diagram.panel, true, false, true, true);
  ASSERT_GT(metafile.height, 3 * 256) << "the drawing spans several bands";
  struct Size {
    int width, height;
  };
  // At the drawing's own size and enlarged. (Shrunk by uneven factors, a
  // line cut by a band's edge may be drawn a shade apart there.)
  const Size sizes[] = {{metafile.width, metafile.height},
                        {metafile.width * 137 / 100, metafile.height * 137 / 100}};
  QTemporaryDir folder;
  for (const Size& size : sizes) {
    SCOPED_TRACE(QStringLiteral("%1 x %2").arg(size.width).arg(size.height).toStdString());
    const QImage whole = WholeImage(diagram.panel, size.width, size.height);
    const QImage rendered = RenderMetafile(metafile, size.width, size.height);
    EXPECT_TRUE(rendered == whole) << FirstDifference(rendered, whole);
    // Bands of several heights put their edges across every symbol.
    for (int bandRows : {1, 48, 100, 256}) {
      SCOPED_TRACE(bandRows);
      QImage joined(size.width, size.height, QImage::Format_RGB32);
      int next = 0;
      RenderMetafileInBands(metafile, size.width, size.height, bandRows, [&](const QImage& band, int rows) {
        EXPECT_EQ(band.width(), size.width);
        for (int y = 0; y < rows; ++y)
          std::memcpy(joined.scanLine(next + y), band.constScanLine(y), static_cast<size_t>(size.width) * 4);
        next += rows;
      });
      ASSERT_EQ(next, size.height);
      EXPECT_TRUE(joined == whole) << FirstDifference(joined, whole);
    }
    // Written in bands: PNG holds the pixels, BMP is byte for byte what Qt's
    // writer makes of the whole image, and JPEG decodes to what Qt's JPEG of
    // the whole image decodes to.
    for (const char* format : {"png", "bmp", "jpg"}) {
      SCOPED_TRACE(format);
      const QString path = folder.filePath(QStringLiteral("banded.") + QLatin1String(format));
      SaveMetafileAsImage(metafile, path, size.width, size.height);
      const QImage read = QImage(path).convertToFormat(QImage::Format_RGB32);
      if (QByteArray(format) == "png") {
        EXPECT_EQ(read, whole);
        continue;
      }
      QByteArray theirs;
      {
        QBuffer buffer(&theirs);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, QByteArray(format) == "bmp" ? "bmp" : "jpeg");
        writer.setQuality(kJpegQuality);
        ASSERT_TRUE(writer.write(whole));
      }
      if (QByteArray(format) == "bmp") {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(file.readAll() == theirs);
        EXPECT_EQ(read, whole);
      } else {
        EXPECT_EQ(read, QImage::fromData(theirs).convertToFormat(QImage::Format_RGB32));
      }
    }
  }
}

TEST(ImageExport, TheMetafileIsAWholeEnhancedMetafileOfKnownRecords) {
  TSpanDiagram diagram;
  const TDiagramMetafile metafile = PaintToMetafile(diagram.panel, true, false, true, false);
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("diagram.emf"));
  SaveMetafileAsImage(metafile, path, 1, 1);  // the size is the drawing's own
  const QByteArray emf = TestSupport::ReadBytes(path);
  const TEmfWalk walk = TEmfWalk::Walk(emf);
  ASSERT_TRUE(walk.valid);
  EXPECT_EQ(walk.signature, kEmfSignature);
  EXPECT_EQ(walk.declaredBytes, static_cast<quint32>(emf.size()));
  EXPECT_EQ(walk.declaredRecords, walk.types.size());
  const qint32 bounds[4] = {0, 0, metafile.width - 1, metafile.height - 1};
  EXPECT_TRUE(std::equal(std::begin(bounds), std::end(bounds), walk.bounds));
  const std::set<quint32> known = {EmfRecord::Header,       EmfRecord::Polygon,         EmfRecord::Polyline,
                                   EmfRecord::Eof,          EmfRecord::SetBkMode,       EmfRecord::SetPolyFillMode,
                                   EmfRecord::SetTextAlign, EmfRecord::SetTextColor,    EmfRecord::SelectObject,
                                   EmfRecord::CreatePen,    EmfRecord::CreateBrushIndirect, EmfRecord::DeleteObject,
                                   EmfRecord::Ellipse,      EmfRecord::Rectangle,       EmfRecord::StretchDIBits,
                                   EmfRecord::ExtCreateFontIndirectW, EmfRecord::ExtTextOutW,
                                   EmfRecord::ExtSelectClipRgn};
  for (const quint32 type : walk.types) EXPECT_TRUE(known.count(type)) << "record type " << type;
  // The two boxes and their shadows, the note's frame, and its text.
  EXPECT_GE(walk.Count(EmfRecord::Rectangle), 4);
  EXPECT_EQ(EmfTexts(emf, walk), QStringList{QStringLiteral("Quintor")});
  // Every object created is deleted again before the end.
  EXPECT_EQ(walk.Count(EmfRecord::CreatePen) + walk.Count(EmfRecord::CreateBrushIndirect) +
                walk.Count(EmfRecord::ExtCreateFontIndirectW),
            walk.Count(EmfRecord::DeleteObject));
}

TEST(ImageExport, TheMetafileKeepsTheClipAsRectanglesAndDropsItAgain) {
  TEmfDevice device(100, 100);
  {
    QPainter painter(&device);
    painter.translate(5, 5);
    painter.setClipRect(QRect(5, 5, 50, 50));
    painter.setClipRect(QRect(20, 20, 100, 100), Qt::IntersectClip);
    painter.fillRect(QRect(0, 0, 100, 100), Qt::red);
    painter.setClipping(false);
    painter.fillRect(QRect(0, 0, 10, 10), Qt::blue);
  }
  const QByteArray emf = device.Data();
  const TEmfWalk walk = TEmfWalk::Walk(emf);
  ASSERT_TRUE(walk.valid);
  // The last clip set before the red fill, and none after it.
  std::vector<std::vector<quint32>> clips;
  for (size_t i = 0; i < walk.types.size(); ++i) {
    if (walk.types[i] != EmfRecord::ExtSelectClipRgn) continue;
    const qsizetype at = walk.offsets[i];
    std::vector<quint32> clip{TEmfWalk::At(emf, at + 8)};
    for (quint32 field = 0; field < TEmfWalk::At(emf, at + 8) / 4; ++field)
      clip.push_back(TEmfWalk::At(emf, at + 16 + 4 * field));
    clips.push_back(clip);
  }
  ASSERT_GE(clips.size(), 2u);
  // Header (size 32, rectangles, one, 16 bytes), bound, the one rectangle.
  const std::vector<quint32> intersected{48, 32, 1, 1, 16, 25, 25, 60, 60, 25, 25, 60, 60};
  EXPECT_EQ(clips[clips.size() - 2], intersected);
  EXPECT_EQ(clips.back(), std::vector<quint32>{0});
}

// LibreOffice, when installed, opens the metafile: its PNG shows the boxes.
// With QUINTOR_EMF_REVIEW set to a folder, the metafile and the PNG are kept
// there for a look.
TEST(ImageExport, LibreOfficeConvertsTheMetafileToAPictureOfTheDiagram) {
  const QString office = QStandardPaths::findExecutable(QStringLiteral("libreoffice"));
  if (office.isEmpty()) GTEST_SKIP() << "LibreOffice is not installed";
  // Besides the boxes and the note: a rounded corner, a connector between the
  // boxes and a subcategory mark (a circle over two bars).
  // Declared before the diagram, so it outlives the symbol that shows it.
  TKORSubCategory subCategory(nullptr);
  TSpanDiagram diagram;
  diagram.panel.GetControl(0)->SetCornerRadius(20);
  AddConnector(diagram.panel, diagram.panel.GetControl(0), diagram.panel.GetControl(1),
               {{200, 100, true, true}, {550, 100, false, true}, {550, 350, true, false}});
  auto* mark = diagram.panel.CreateObject<TCVSubCategoryControl>();
  mark->SetModelObject(&subCategory);
  mark->SetBounds(400, 150, 30, 40);
  QTemporaryDir folder;
  const QString emf = folder.filePath(QStringLiteral("diagram.emf"));
  SaveMetafileAsImage(PaintToMetafile(diagram.panel, true, false, false, false), emf, 1, 1);
  QProcess process;
  // A profile of its own: other runs may have LibreOffice open at the same time.
  process.start(office, {QStringLiteral("-env:UserInstallation=") +
                             QUrl::fromLocalFile(folder.filePath(QStringLiteral("profile"))).toString(QUrl::FullyEncoded),
                         QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("png"),
                         QStringLiteral("--outdir"), folder.path(), emf});
  ASSERT_TRUE(process.waitForFinished(180000)) << "LibreOffice did not finish";
  const QImage png(folder.filePath(QStringLiteral("diagram.png")));
  ASSERT_FALSE(png.isNull()) << process.readAllStandardError().toStdString();
  // Draw places the drawing on a page: within its bounds, in the drawing's
  // proportions, both boxes' colours appear and the teal background fills the rest.
  QRect bounds;
  int red = 0, blue = 0, teal = 0;
  for (int y = 0; y < png.height(); ++y)
    for (int x = 0; x < png.width(); ++x) {
      const QColor colour = png.pixelColor(x, y);
      if (colour != Qt::white) bounds |= QRect(x, y, 1, 1);
      red += colour.red() > 200 && colour.green() < 60 && colour.blue() < 60;
      blue += colour.blue() > 200 && colour.red() < 60 && colour.green() < 60;
      teal += colour.green() > 100 && colour.blue() > 100 && colour.red() < 60;
    }
  ASSERT_FALSE(bounds.isEmpty());
  EXPECT_NEAR(static_cast<double>(bounds.width()) / bounds.height(), 504.0 / 404.0, 0.03);
  const int area = bounds.width() * bounds.height();
  EXPECT_GT(red, area / 40);
  EXPECT_GT(blue, area / 40);
  EXPECT_GT(teal, area / 2);
  const QString review = qEnvironmentVariable("QUINTOR_EMF_REVIEW");
  if (!review.isEmpty()) {
    QFile::remove(review + QStringLiteral("/diagram.emf"));
    QFile::remove(review + QStringLiteral("/diagram-libreoffice.png"));
    QFile::copy(emf, review + QStringLiteral("/diagram.emf"));
    QFile::copy(folder.filePath(QStringLiteral("diagram.png")), review + QStringLiteral("/diagram-libreoffice.png"));
  }
}

TEST(ImageExport, AFailedOrRefusedExportWritesNothingAndSaysWhy) {
  TSpanDiagram diagram;
  const TDiagramMetafile metafile = PaintToMetafile(diagram.panel, true, false, true, true);
  QTemporaryDir folder;
  const QString existing = folder.filePath(QStringLiteral("old.png"));
  TestSupport::WriteBytes(existing, "old content");

  EXPECT_EQ(ErrorOf([&] { SaveMetafileAsImage(metafile, folder.filePath(QStringLiteral("a.tif")), 10, 10); }),
            "File must have a .emf,.bmp,.gif,.png or a .jpg extension.");
  struct Case {
    const char* name;
    int width, height;
    const char* message;
  };
  const Case sizes[] = {
      {"zero", 0, 100, "The image must be at least 1 x 1 pixels; 0 x 100 was asked for."},
      {"negative", 100, -5, "The image must be at least 1 x 1 pixels; 100 x -5 was asked for."},
      {"too wide", 40000, 10,
       "An image of 40000 x 10 pixels is too large: the limit is 32767 pixels on either side and 100 million "
       "pixels in all. Choose a smaller size."},
      {"too many pixels", 20000, 20000,
       "An image of 20000 x 20000 pixels is too large: the limit is 32767 pixels on either side and 100 million "
       "pixels in all. Choose a smaller size."},
  };
  for (const Case& c : sizes) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ErrorOf([&] { SaveMetafileAsImage(metafile, existing, c.width, c.height); }), c.message);
  }
  EXPECT_EQ(TestSupport::ReadBytes(existing), "old content");

  // A folder that is not there: the reason is given, nothing is created.
  const QString missing = folder.filePath(QStringLiteral("no such folder/a.png"));
  const QString error = ErrorOf([&] { SaveMetafileAsImage(metafile, missing, 100, 100); });
  EXPECT_TRUE(error.startsWith(QStringLiteral("Unable to write file \""))) << error.toStdString();
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("old.png")});

  // Beyond the bitmap limit a metafile is still written: it holds vectors.
  TExportDiagram wide;
  wide.panel.SetDiagramWidth(50000);
  wide.AddBox(0, 0, 100, 100);
  wide.AddBox(40000, 0, 100, 100);
  const TDiagramMetafile wideDrawing = PaintToMetafile(wide.panel, false, false, true, false);
  const QString wideEmf = folder.filePath(QStringLiteral("wide.emf"));
  SaveMetafileAsImage(wideDrawing, wideEmf, wideDrawing.width, wideDrawing.height);
  EXPECT_EQ(TEmfWalk::Walk(TestSupport::ReadBytes(wideEmf)).bounds[2], 40099);
  EXPECT_FALSE(ErrorOf([&] {
                 SaveMetafileAsImage(wideDrawing, folder.filePath(QStringLiteral("wide.png")), wideDrawing.width,
                                     wideDrawing.height);
               }).isEmpty());
  EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("wide.png"))));

  // An empty diagram, or selected only without a selection, has nothing to draw.
  TExportDiagram empty;
  EXPECT_EQ(ErrorOf([&] { PaintToMetafile(empty.panel, true, false, true, true); }),
            "Cannot export as image because the diagram window is empty.");
  EXPECT_EQ(ErrorOf([&] { PaintToMetafile(diagram.panel, true, true, true, true); }), "No objects selected.");
}
