#pragma once

#include <QImage>

#include <memory>

class QIODevice;

// Writes an image whose rows come in bands, top to bottom: an export renders a
// few hundred rows at a time and hands each band on, so that no image of the
// whole drawing is ever held. Each writer throws EKORError when the image
// cannot be written; what was written before the failure is for the caller to
// throw away.
class TImageBandWriter {
public:
  virtual ~TImageBandWriter() = default;
  // The first `rows` rows of the band (RGB32, as wide as the image) are the
  // next rows of the image.
  virtual void WriteBand(const QImage& band, int rows) = 0;
  // After the last row.
  virtual void Finish() = 0;
};

// PNG (8-bit RGB, no alpha, not interlaced): each row is stored as its
// difference from the row above (PNG filter "Up") and compressed at the
// fastest deflate level. A diagram image is mostly rows like the one above,
// which that makes runs of zeros: the file is small and is written many times
// faster than with the filter search of a general PNG writer.
std::unique_ptr<TImageBandWriter> NewPngWriter(QIODevice& out, int width, int height);
// BMP of 24 bits a pixel, rows stored bottom up, as Qt's BMP writer stores an
// RGB32 image with the given resolution: the device must be able to seek.
std::unique_ptr<TImageBandWriter> NewBmpWriter(QIODevice& out, int width, int height, int dotsPerMeterX,
                                               int dotsPerMeterY);
// Baseline JPEG of the given quality with the library's default sampling and
// the resolution in dots per inch or per centimetre, whichever holds it
// exactly, as Qt's JPEG writer writes it.
std::unique_ptr<TImageBandWriter> NewJpegWriter(QIODevice& out, int width, int height, int quality,
                                                int dotsPerMeterX, int dotsPerMeterY);

// The whole image through NewPngWriter.
void WritePng(const QImage& image, QIODevice& out);
