#pragma once

#include <QImage>

class QIODevice;

// Writes the image as a GIF (87a, one frame) to the device: its colours are
// reduced to at most 256 (exactly when it has no more, dithered otherwise).
// Throws EKORError when the image cannot be converted or written; what was
// written before the failure is for the caller to throw away.
void WriteGif(const QImage& image, QIODevice& out);
