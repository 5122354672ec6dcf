#pragma once

#include <QImage>

class QIODevice;

// Writes the image as a PNG (8-bit RGB, no alpha, not interlaced) to the
// device, row by row: each row is stored as its difference from the row above
// (PNG filter "Up") and compressed at the fastest deflate level. A diagram
// image is mostly rows like the one above, which that makes runs of zeros: the
// file is small and is written many times faster than with the filter search
// of a general PNG writer. Throws EKORError when the image cannot be written; what
// was written before the failure is for the caller to throw away.
void WritePng(const QImage& image, QIODevice& out);
