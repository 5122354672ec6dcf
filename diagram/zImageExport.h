#pragma once

#include <QPicture>
#include <QString>

#include <functional>
#include <vector>

class QIODevice;
class QPainter;
class TCVPanel;

// The drawing of a diagram's objects at zoom 100, kept in memory: what an
// image export writes and what a printed page shows. Its size is the extent
// of the objects drawn; its origin is their top-left corner. It is held in
// pieces in the order they are painted (the background, then each shadow,
// connector and symbol), each with the rectangle it covers: a band of an image
// is rendered from the pieces that reach into it.
struct TDiagramMetafile {
  struct TPiece {
    QPicture picture;
    QRectF bounds;
  };
  std::vector<TPiece> pieces;
  int width = 0;
  int height = 0;
};

enum class TImageFormat { Emf, Bmp, Jpeg, Gif, Png };

// The largest bitmap an export renders: beyond it the image would not fit in
// memory on an ordinary desktop (ARGB, 4 bytes a pixel).
constexpr int kMaxImageSide = 32767;
constexpr qint64 kMaxImagePixels = 100'000'000;
constexpr int kJpegQuality = 90;

// The format an image file name asks for by its extension (".emf", ".bmp",
// ".jpg", ".gif", ".png", in any case); throws EKORError otherwise.
TImageFormat ImageFormatOf(const QString& fileName);

// Throws EKORError naming the limit unless the size is at least 1 x 1, at most
// kMaxImageSide on either side and kMaxImagePixels in all.
void CheckImageSize(int width, int height);

// Draws the objects (all, or the selected ones and the connectors between
// them) at zoom 100 with their top-left extent at the origin; shadows widen
// the extent by their margin. Without a white background the diagram's
// background colour fills the picture; with one, a bitmap target is filled
// white (one unit beyond the edges) and a metafile target stays transparent.
// Throws EKORError when there is nothing to draw.
TDiagramMetafile PaintToMetafile(TCVPanel& panel, bool shadows, bool selectedOnly, bool whiteBackground,
                                 bool bitmapTarget);

// Writes the drawing to the file in the format its extension names: EMF at the
// drawing's own size; BMP (24-bit), JPEG (quality 90), GIF (at most 256
// colours) and PNG rendered at width x height, scaled as vectors when that
// differs from the drawing's size. The file is written through a temporary
// file renamed into place: on any failure (EKORError with the reason) the file
// is not created, or an existing one is left as it was.
void SaveMetafileAsImage(const TDiagramMetafile& metafile, const QString& fileName, int width, int height);

// The drawing rendered into a white image of width x height; throws EKORError
// when the size is refused or the memory is not there.
QImage RenderMetafile(const TDiagramMetafile& metafile, int width, int height);

// The rows of the image of width x height rendered in bands of at most
// bandRows rows, top to bottom: each band is cleared white, drawn from the
// pieces that reach into it and handed to `take` with the number of its rows
// (the last band may hold fewer), while the next band is rendered on a kept
// thread where one is free. The pixels are those of RenderMetafile, but for
// the dashes of a dashed line that crosses a band's edge: the painter starts
// the dash pattern anew where the band cuts the line.
void RenderMetafileInBands(const TDiagramMetafile& metafile, int width, int height, int bandRows,
                           const std::function<void(const QImage& band, int rows)>& take);
// The rows of a band of an image export: 256, fewer for an image over 4,096
// pixels wide (at least 16).
int ImageBandRows(int width);

// Plays the pieces that reach into the area (in the drawing's units; all of
// them without one) on the painter, in their order.
void PlayMetafile(const TDiagramMetafile& metafile, QPainter& painter, const QRectF& area = QRectF());

// The drawing as the bytes of an enhanced metafile.
QByteArray MetafileToEmf(const TDiagramMetafile& metafile);

// Runs `write` on a temporary file beside `fileName` and renames it into place
// when it returns true; `write` sets the reason when it returns false. Throws
// EKORFileError when the file cannot be created, written or renamed; nothing
// is left behind then.
void WriteFileAtomically(const QString& fileName, const std::function<bool(QIODevice&, QString& reason)>& write);
