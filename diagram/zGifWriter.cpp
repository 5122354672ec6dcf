/*
 * Hands an image to giflib as a single palette frame. The pixels are reduced to indices and the
 * colour map is built first, so a failure there surfaces before anything reaches the device. Then
 * giflib takes the screen descriptor, the image descriptor and the rows, in that order, and pushes
 * its bytes out through a callback.
 */
#include "zGifWriter.h"

#include "zExceptions.h"

#include <QCoreApplication>
#include <QIODevice>

#include <gif_lib.h>

#include <memory>
#include <vector>

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("GifWriter", text); }

// GIF stores its sizes in 16 bits.
constexpr int kMaxGifSide = 65535;

// giflib compares the returned count with the length it passed, so a short write or the device's
// -1 makes its call fail.
int WriteToDevice(GifFileType* gif, const GifByteType* data, int length) {
  auto* out = static_cast<QIODevice*>(gif->UserData);
  return static_cast<int>(out->write(reinterpret_cast<const char*>(data), length));
}

EKORError GifError(int code) {
  const char* text = GifErrorString(code);
  return EKORError(Tr("Unable to write the GIF image: %1").arg(QString::fromLatin1(text != nullptr ? text : "?")));
}

struct TMapDeleter {
  void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};

}  // namespace

void WriteGif(const QImage& image, QIODevice& out) {
  if (image.isNull() || image.width() > kMaxGifSide || image.height() > kMaxGifSide)
    throw EKORError(Tr("A GIF image is at most %1 pixels wide and high.").arg(kMaxGifSide));
  const QImage indexed = image.convertToFormat(QImage::Format_Indexed8);
  if (indexed.isNull()) throw EKORError(Tr("Not enough memory to reduce the image to 256 colours."));

  // The colour table has a power of two entries, at least two.
  const QList<QRgb> table = indexed.colorTable();
  // Five colours give 3 bits and 8 entries, the last three staying black; a table of one colour
  // still gives 1 bit.
  int bits = 1;
  while ((1 << bits) < table.size()) ++bits;
  std::vector<GifColorType> colours(1u << bits, GifColorType{0, 0, 0});
  for (qsizetype i = 0; i < table.size(); ++i)
    colours[i] = GifColorType{static_cast<GifByteType>(qRed(table[i])), static_cast<GifByteType>(qGreen(table[i])),
                              static_cast<GifByteType>(qBlue(table[i]))};
  const std::unique_ptr<ColorMapObject, TMapDeleter> map(GifMakeMapObject(1 << bits, colours.data()));
  if (!map) throw GifError(E_GIF_ERR_NOT_ENOUGH_MEM);

  int error = 0;
  GifFileType* gif = EGifOpen(&out, WriteToDevice, &error);
  if (gif == nullptr) throw GifError(error);
  // Closing frees the handle whatever happened; the first error counts.
  auto close = [&gif](int failure) {
    // With a failure of 0 only a failed close throws. Any other value always throws, so no caller
    // goes on with the null handle.
    int closeError = 0;
    const bool closed = EGifCloseFile(gif, &closeError) == GIF_OK;
    gif = nullptr;
    if (failure != 0) throw GifError(failure);
    if (!closed) throw GifError(closeError);
  };
  // Without a local map the frame uses the global one. The substitute code matters because
  // close(0) would not throw.
  if (EGifPutScreenDesc(gif, indexed.width(), indexed.height(), 8, 0, map.get()) == GIF_ERROR ||
      EGifPutImageDesc(gif, 0, 0, indexed.width(), indexed.height(), false, nullptr) == GIF_ERROR)
    close(gif->Error != 0 ? gif->Error : E_GIF_ERR_WRITE_FAILED);
  // Rows go one at a time because QImage pads its scan lines to 4 bytes: of a row 5 pixels wide, 8
  // bytes are stored and 5 passed.
  for (int y = 0; y < indexed.height(); ++y)
    if (EGifPutLine(gif, const_cast<GifPixelType*>(indexed.constScanLine(y)), indexed.width()) == GIF_ERROR)
      close(gif->Error != 0 ? gif->Error : E_GIF_ERR_WRITE_FAILED);
  close(0);
}
