#include "zImageExport.h"

#include "cvControl.h"
#include "cvPanel.h"
#include "zEmfWriter.h"
#include "zExceptions.h"
#include "zGifWriter.h"
#include "zPngWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>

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
  {
    QPainter painter(&metafile.picture);
    if (!whiteBackground)
      painter.fillRect(QRect(0, 0, metafile.width, metafile.height), ToQColor(panel.BackgroundColor()));
    else if (bitmapTarget)
      painter.fillRect(QRect(0, 0, metafile.width + 1, metafile.height + 1), Qt::white);
    panel.PaintObjects(painter, TRect{0, 0, metafile.width, metafile.height}, left, top, 100,
                       selectedOnly, shadows, false);
  }
  metafile.picture.setBoundingRect(QRect(0, 0, metafile.width, metafile.height));
  return metafile;
}

QImage RenderMetafile(const TDiagramMetafile& metafile, int width, int height) {
  CheckImageSize(width, height);
  QImage image(width, height, QImage::Format_RGB32);
  if (image.isNull())
    throw EKORError(Tr("Not enough memory for an image of %1 x %2 pixels.").arg(width).arg(height));
  image.fill(Qt::white);
  QPainter painter(&image);
  // Scaled as vectors: sharper than resampling a bitmap of the drawing's size.
  if (metafile.width > 0 && metafile.height > 0 && (width != metafile.width || height != metafile.height))
    painter.scale(static_cast<qreal>(width) / metafile.width, static_cast<qreal>(height) / metafile.height);
  painter.drawPicture(0, 0, metafile.picture);
  return image;
}

QByteArray MetafileToEmf(const TDiagramMetafile& metafile) {
  TEmfDevice device(metafile.width, metafile.height);
  QPainter painter(&device);
  painter.drawPicture(0, 0, metafile.picture);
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
  const QImage image = RenderMetafile(metafile, width, height);
  WriteFileAtomically(fileName, [&](QIODevice& out, QString& reason) {
    if (format == TImageFormat::Gif) {
      WriteGif(image, out);
      return true;
    }
    if (format == TImageFormat::Png) {
      WritePng(image, out);
      return true;
    }
    QImageWriter writer(&out, format == TImageFormat::Bmp ? "bmp" : "jpeg");
    if (format == TImageFormat::Jpeg) writer.setQuality(kJpegQuality);
    if (writer.write(image)) return true;
    reason = writer.errorString();
    return false;
  });
}
