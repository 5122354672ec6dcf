#include "zImageExport.h"

#include "cvControl.h"
#include "cvPanel.h"
#include "zEmfWriter.h"
#include "zExceptions.h"
#include "zGifWriter.h"
#include "zPngWriter.h"
#include "zSideBySide.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSaveFile>

#include <algorithm>
#include <memory>

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("ImageExport", text); }

}  // namespace

TImageFormat ImageFormatOf(const QString& fileName) {
  const QString extension = QFileInfo(fileName).suffix().toUpper();
  if (extension == QLatin1String("EMF")) return TImageFormat::Emf;
  if (extension == QLatin1String("BMP")) return TImageFormat::Bmp;
  if (extension == QLatin1String("JPG")) return TImageFormat::Jpeg;
  if (extension == QLatin1String("GIF")) return TImageFormat::Gif;
  if (extension == QLatin1String("PNG")) return TImageFormat::Png;
  throw EKORError(Tr("File must have a .emf,.bmp,.gif,.png or a .jpg extension."));
}

void CheckImageSize(int width, int height) {
  if (width < 1 || height < 1)
    throw EKORError(Tr("The image must be at least 1 x 1 pixels; %1 x %2 was asked for.").arg(width).arg(height));
  if (width > kMaxImageSide || height > kMaxImageSide ||
      static_cast<qint64>(width) * static_cast<qint64>(height) > kMaxImagePixels)
    throw EKORError(Tr("An image of %1 x %2 pixels is too large: the limit is %3 pixels on either side and "
                       "%4 million pixels in all. Choose a smaller size.")
                        .arg(width)
                        .arg(height)
                        .arg(kMaxImageSide)
                        .arg(kMaxImagePixels / 1'000'000));
}

TDiagramMetafile PaintToMetafile(TCVPanel& panel, bool shadows, bool selectedOnly, bool whiteBackground,
                                 bool bitmapTarget) {
  if (panel.Controls().isEmpty()) throw EKORError(Tr("Cannot export as image because the diagram window is empty."));
  if (selectedOnly && panel.Selection().GetControlCount() == 0) throw EKORError(Tr("No objects selected."));
  const int left = panel.GetExtentLeft(selectedOnly);
  const int top = panel.GetExtentTop(selectedOnly);
  TDiagramMetafile metafile;
  metafile.width = panel.GetExtentRight(selectedOnly, shadows) - left;
  metafile.height = panel.GetExtentBottom(selectedOnly, shadows) - top;
  const QRectF whole(0, 0, metafile.width + 1, metafile.height + 1);
  if (!whiteBackground || bitmapTarget) {
    TDiagramMetafile::TPiece background;
    QPainter painter(&background.picture);
    if (!whiteBackground)
      painter.fillRect(QRect(0, 0, metafile.width, metafile.height), ToQColor(panel.BackgroundColor()));
    else
      painter.fillRect(QRect(0, 0, metafile.width + 1, metafile.height + 1), Qt::white);
    painter.end();
    background.bounds = whole;
    metafile.pieces.push_back(std::move(background));
  }
  panel.ForEachPaintStep(TRect{0, 0, metafile.width, metafile.height}, left, top, 100, selectedOnly, shadows, false,
                         [&](const std::function<void(QPainter&)>& paint) {
                           TDiagramMetafile::TPiece piece;
                           QPainter painter(&piece.picture);
                           paint(painter);
                           painter.end();
                           // What the picture found it covers, widened for
                           // smoothed edges; a piece that drew nothing it
                           // could measure counts as covering everything.
                           const QRect covered = piece.picture.boundingRect();
                           piece.bounds = covered.isEmpty() ? whole : QRectF(covered).adjusted(-4, -4, 4, 4);
                           metafile.pieces.push_back(std::move(piece));
                         });
  return metafile;
}

void PlayMetafile(const TDiagramMetafile& metafile, QPainter& painter, const QRectF& area) {
  for (const TDiagramMetafile::TPiece& piece : metafile.pieces)
    if (area.isNull() || piece.bounds.intersects(area)) painter.drawPicture(0, 0, piece.picture);
}

namespace {

// The painter maps the drawing onto an image of width x height whose row
// `firstRow` is the device's top row; the area of the drawing those rows show.
QRectF PrepareBand(QPainter& painter, const TDiagramMetafile& metafile, int width, int height, int firstRow,
                   int rows) {
  painter.translate(0, -firstRow);
  qreal scaleX = 1;
  qreal scaleY = 1;
  // Scaled as vectors: sharper than resampling a bitmap of the drawing's size.
  if (metafile.width > 0 && metafile.height > 0 && (width != metafile.width || height != metafile.height)) {
    scaleX = static_cast<qreal>(width) / metafile.width;
    scaleY = static_cast<qreal>(height) / metafile.height;
    painter.scale(scaleX, scaleY);
  }
  // A row beyond either edge: what reaches in by a smoothed edge is drawn too.
  return QRectF(-1, (firstRow - 1) / scaleY, width / scaleX + 2, (rows + 2) / scaleY);
}

}  // namespace

QImage RenderMetafile(const TDiagramMetafile& metafile, int width, int height) {
  CheckImageSize(width, height);
  QImage image(width, height, QImage::Format_RGB32);
  if (image.isNull())
    throw EKORError(Tr("Not enough memory for an image of %1 x %2 pixels.").arg(width).arg(height));
  image.fill(Qt::white);
  QPainter painter(&image);
  PrepareBand(painter, metafile, width, height, 0, height);
  PlayMetafile(metafile, painter);
  return image;
}

int ImageBandRows(int width) {
  // At most 4 MB a band, of which two are held: 256 rows up to 4,096 pixels
  // wide, fewer for a wider image.
  constexpr qint64 kBandBytes = 4 << 20;
  return static_cast<int>(std::clamp<qint64>(kBandBytes / (4 * static_cast<qint64>(std::max(width, 1))), 16, 256));
}

void RenderMetafileInBands(const TDiagramMetafile& metafile, int width, int height, int bandRows,
                           const std::function<void(const QImage& band, int rows)>& take) {
  CheckImageSize(width, height);
  bandRows = std::clamp(bandRows, 1, height);
  // Two bands: the next one is rendered on a kept thread while the calling
  // thread hands on the one before. Only one thread plays the pieces at a time.
  QImage bands[2] = {QImage(width, bandRows, QImage::Format_RGB32), QImage(width, bandRows, QImage::Format_RGB32)};
  if (bands[0].isNull() || bands[1].isNull())
    throw EKORError(Tr("Not enough memory for an image of %1 x %2 pixels.").arg(width).arg(height));
  const auto rowsOf = [&](int band) { return std::min(bandRows, height - band * bandRows); };
  const auto render = [&](int band) {
    QImage& image = bands[band % 2];
    image.fill(Qt::white);
    QPainter painter(&image);
    PlayMetafile(metafile, painter, PrepareBand(painter, metafile, width, height, band * bandRows, rowsOf(band)));
  };
  const int count = (height + bandRows - 1) / bandRows;
  render(0);
  for (int band = 0; band < count; ++band)
    RunSideBySide([&] { take(bands[band % 2], rowsOf(band)); },
                  [&] {
                    if (band + 1 < count) render(band + 1);
                  });
}

QByteArray MetafileToEmf(const TDiagramMetafile& metafile) {
  TEmfDevice device(metafile.width, metafile.height);
  QPainter painter(&device);
  PlayMetafile(metafile, painter);
  painter.end();
  return device.Data();
}

void WriteFileAtomically(const QString& fileName, const std::function<bool(QIODevice&, QString& reason)>& write) {
  auto failure = [&fileName](const QString& reason) {
    return EKORFileError(Tr("Unable to write file \"%1\": %2").arg(QDir::toNativeSeparators(fileName), reason));
  };
  QSaveFile file(fileName);
  if (!file.open(QIODevice::WriteOnly)) throw failure(file.errorString());
  QString reason;
  bool written = false;
  try {
    written = write(file, reason);
  } catch (const EKORError& error) {
    file.cancelWriting();
    throw failure(error.Message());
  }
  if (!written) {
    if (reason.isEmpty()) reason = file.errorString();
    file.cancelWriting();
    throw failure(reason);
  }
  if (!file.commit()) throw failure(file.errorString());
}

void SaveMetafileAsImage(const TDiagramMetafile& metafile, const QString& fileName, int width, int height) {
  const TImageFormat format = ImageFormatOf(fileName);
  if (format == TImageFormat::Emf) {
    // A metafile holds vectors: only an empty one is refused, never a large one.
    if (metafile.width < 1 || metafile.height < 1) CheckImageSize(metafile.width, metafile.height);
    const QByteArray data = MetafileToEmf(metafile);
    WriteFileAtomically(fileName, [&data](QIODevice& out, QString&) { return out.write(data) == data.size(); });
    return;
  }
  if (format == TImageFormat::Gif) {
    // The palette is chosen from the whole image.
    const QImage image = RenderMetafile(metafile, width, height);
    WriteFileAtomically(fileName, [&](QIODevice& out, QString&) {
      WriteGif(image, out);
      return true;
    });
    return;
  }
  // The other formats take the image in bands as it is rendered: memory does
  // not grow with the image, and no image of its whole size is ever cleared.
  CheckImageSize(width, height);
  WriteFileAtomically(fileName, [&](QIODevice& out, QString&) {
    const int bandRows = ImageBandRows(width);
    // The resolution an image of that size would carry.
    const QImage sample(1, 1, QImage::Format_RGB32);
    std::unique_ptr<TImageBandWriter> writer;
    if (format == TImageFormat::Png)
      writer = NewPngWriter(out, width, height);
    else if (format == TImageFormat::Bmp)
      writer = NewBmpWriter(out, width, height, sample.dotsPerMeterX(), sample.dotsPerMeterY());
    else
      writer = NewJpegWriter(out, width, height, kJpegQuality, sample.dotsPerMeterX(), sample.dotsPerMeterY());
    RenderMetafileInBands(metafile, width, height, bandRows,
                          [&writer](const QImage& band, int rows) { writer->WriteBand(band, rows); });
    writer->Finish();
    return true;
  });
}
