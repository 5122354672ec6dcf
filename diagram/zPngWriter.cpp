#include "zPngWriter.h"

#include "zExceptions.h"

#include <QCoreApplication>
#include <QIODevice>

#include <zlib.h>

#include <array>
#include <vector>

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("PngWriter", text); }

void PutBigEndian(QByteArray& out, quint32 value) {
  const char bytes[4] = {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
                         static_cast<char>(value)};
  out.append(bytes, 4);
}

// One chunk: length, type, data and the CRC of type and data.
void WriteChunk(QIODevice& out, const char (&type)[5], const QByteArray& data) {
  QByteArray chunk;
  chunk.reserve(data.size() + 12);
  PutBigEndian(chunk, static_cast<quint32>(data.size()));
  chunk.append(type, 4);
  chunk.append(data);
  const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(chunk.constData() + 4), static_cast<uInt>(data.size() + 4));
  PutBigEndian(chunk, static_cast<quint32>(crc));
  if (out.write(chunk) != chunk.size()) throw EKORError(Tr("The image could not be written: %1").arg(out.errorString()));
}

// The zlib stream of the image data, written out as IDAT chunks whenever the
// output buffer fills.
class TIdatStream {
public:
  explicit TIdatStream(QIODevice& out) : m_out(out), m_buffer(kChunkSize, '\0') {
    if (deflateInit(&m_stream, Z_BEST_SPEED) != Z_OK) throw EKORError(Tr("The image could not be compressed."));
    Reset();
  }
  ~TIdatStream() { deflateEnd(&m_stream); }
  TIdatStream(const TIdatStream&) = delete;
  TIdatStream& operator=(const TIdatStream&) = delete;

  void Add(const unsigned char* data, size_t size) { Deflate(data, size, Z_NO_FLUSH); }
  void Finish() { Deflate(nullptr, 0, Z_FINISH); }

private:
  static constexpr qsizetype kChunkSize = 1 << 18;

  void Reset() {
    m_stream.next_out = reinterpret_cast<Bytef*>(m_buffer.data());
    m_stream.avail_out = static_cast<uInt>(m_buffer.size());
  }
  void Flush() {
    const qsizetype used = m_buffer.size() - static_cast<qsizetype>(m_stream.avail_out);
    if (used > 0) WriteChunk(m_out, "IDAT", QByteArray::fromRawData(m_buffer.constData(), used));
    Reset();
  }
  void Deflate(const unsigned char* data, size_t size, int flush) {
    m_stream.next_in = const_cast<Bytef*>(data);
    m_stream.avail_in = static_cast<uInt>(size);
    while (true) {
      const int result = deflate(&m_stream, flush);
      if (result == Z_STREAM_ERROR) throw EKORError(Tr("The image could not be compressed."));
      if (m_stream.avail_out == 0) {
        Flush();
        continue;
      }
      if (flush == Z_FINISH ? result == Z_STREAM_END : m_stream.avail_in == 0) break;
    }
    if (flush == Z_FINISH) Flush();
  }

  QIODevice& m_out;
  QByteArray m_buffer;
  z_stream m_stream{};
};

}  // namespace

void WritePng(const QImage& image, QIODevice& out) {
  if (image.isNull()) throw EKORError(Tr("There is no image to write."));
  const QImage rgb = image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);
  if (rgb.isNull()) throw EKORError(Tr("The image could not be converted."));
  const int width = rgb.width();
  const int height = rgb.height();

  static constexpr std::array<unsigned char, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (out.write(reinterpret_cast<const char*>(kSignature.data()), kSignature.size()) !=
      static_cast<qint64>(kSignature.size()))
    throw EKORError(Tr("The image could not be written: %1").arg(out.errorString()));
  QByteArray header;
  PutBigEndian(header, static_cast<quint32>(width));
  PutBigEndian(header, static_cast<quint32>(height));
  header.append(static_cast<char>(8));  // bits per sample
  header.append(static_cast<char>(2));  // truecolour
  header.append(3, '\0');               // deflate, adaptive filtering, not interlaced
  WriteChunk(out, "IHDR", header);

  // Row n goes as filter type 2 ("Up") and its bytes minus those of row n - 1;
  // the first row has a row of zeros above it.
  const size_t rowBytes = static_cast<size_t>(width) * 3;
  std::vector<unsigned char> previous(rowBytes, 0);
  std::vector<unsigned char> current(rowBytes);
  std::vector<unsigned char> filtered(rowBytes + 1);
  filtered[0] = 2;
  TIdatStream stream(out);
  for (int y = 0; y < height; ++y) {
    const auto* pixels = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
    for (int x = 0; x < width; ++x) {
      current[3 * x] = static_cast<unsigned char>(qRed(pixels[x]));
      current[3 * x + 1] = static_cast<unsigned char>(qGreen(pixels[x]));
      current[3 * x + 2] = static_cast<unsigned char>(qBlue(pixels[x]));
    }
    for (size_t i = 0; i < rowBytes; ++i) filtered[i + 1] = static_cast<unsigned char>(current[i] - previous[i]);
    stream.Add(filtered.data(), filtered.size());
    previous.swap(current);
  }
  stream.Finish();
  WriteChunk(out, "IEND", {});
}
