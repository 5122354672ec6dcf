#pragma once

#include <QByteArray>
#include <QPaintDevice>

#include <memory>

class TEmfPaintEngine;

// A paint device that turns what a QPainter draws into an enhanced metafile
// (EMF): pens, brushes, fonts, rectangles, ellipses, lines, polylines,
// polygons, paths (flattened to polygons), text (laid out by Qt, written line
// by line with the advance of every character), images and clipping (as
// rectangles). Logical units are device pixels at 96 dots per inch;
// composition modes are not recorded. The file is complete once the painter
// has ended.
class TEmfDevice : public QPaintDevice {
public:
  // Both at least 1.
  TEmfDevice(int width, int height);
  ~TEmfDevice() override;
  TEmfDevice(const TEmfDevice&) = delete;
  TEmfDevice& operator=(const TEmfDevice&) = delete;

  int Width() const { return m_width; }
  int Height() const { return m_height; }
  QPaintEngine* paintEngine() const override;
  // The metafile's bytes; empty until a painter has ended on the device.
  QByteArray Data() const;

protected:
  int metric(PaintDeviceMetric metric) const override;

private:
  int m_width;
  int m_height;
  std::unique_ptr<TEmfPaintEngine> m_engine;
};

// EMF record types the writer emits (and the only ones a reader of our files
// needs to know).
namespace EmfRecord {
constexpr quint32 Header = 1;
constexpr quint32 Polygon = 3;
constexpr quint32 Polyline = 4;
constexpr quint32 Eof = 14;
constexpr quint32 SetBkMode = 18;
constexpr quint32 SetPolyFillMode = 19;
constexpr quint32 SetTextAlign = 22;
constexpr quint32 SetTextColor = 24;
constexpr quint32 SelectObject = 37;
constexpr quint32 CreatePen = 38;
constexpr quint32 CreateBrushIndirect = 39;
constexpr quint32 DeleteObject = 40;
constexpr quint32 Ellipse = 42;
constexpr quint32 Rectangle = 43;
constexpr quint32 ExtSelectClipRgn = 75;
constexpr quint32 StretchDIBits = 81;
constexpr quint32 ExtCreateFontIndirectW = 82;
constexpr quint32 ExtTextOutW = 84;
}  // namespace EmfRecord

// " EMF" as the header's signature field reads it.
constexpr quint32 kEmfSignature = 0x464D4520;
