#include "zPngWriter.h"

#include "zExceptions.h"

#include <QCoreApplication>
#include <QIODevice>

#include <isa-l/igzip_lib.h>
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
// output buffer fills. Intel's ISA-L deflate at its fastest level compresses
// a diagram's rows about eight times faster than zlib's fastest level, into a
// file less than a tenth larger: compressing was most of an export's time.
class TIdatStream {
public:
  explicit TIdatStream(QIODevice& out)
      : m_out(out), m_buffer(kChunkSize, '\0'), m_levelBuffer(ISAL_DEF_LVL1_DEFAULT) {
    isal_deflate_init(&m_stream);
    m_stream.gzip_flag = IGZIP_ZLIB;
    m_stream.level = 1;
    m_stream.level_buf = m_levelBuffer.data();
    m_stream.level_buf_size = static_cast<uint32_t>(m_levelBuffer.size());
    m_stream.flush = NO_FLUSH;
    Reset();
  }
  TIdatStream(const TIdatStream&) = delete;
  TIdatStream& operator=(const TIdatStream&) = delete;

  void Add(const unsigned char* data, size_t size) { Deflate(data, size, false); }
  void Finish() { Deflate(nullptr, 0, true); }

private:
  static constexpr qsizetype kChunkSize = 1 << 18;

  void Reset() {
    m_stream.next_out = reinterpret_cast<uint8_t*>(m_buffer.data());
    m_stream.avail_out = static_cast<uint32_t>(m_buffer.size());
  }
  void Flush() {
    const qsizetype used = m_buffer.size() - static_cast<qsizetype>(m_stream.avail_out);
    if (used > 0) WriteChunk(m_out, "IDAT", QByteArray::fromRawData(m_buffer.constData(), used));
    Reset();
  }
  void Deflate(const unsigned char* data, size_t size, bool last) {
    m_stream.next_in = const_cast<uint8_t*>(data);
    m_stream.avail_in = static_cast<uint32_t>(size);
    m_stream.end_of_stream = last ? 1 : 0;
    while (true) {
      if (isal_deflate(&m_stream) != COMP_OK) throw EKORError(Tr("The image could not be compressed."));
      if (m_stream.avail_out == 0) {
        Flush();
        continue;
      }
      if (last ? m_stream.internal_state.state == ZSTATE_END : m_stream.avail_in == 0) break;
    }
    if (last) Flush();
  }

  QIODevice& m_out;
  QByteArray m_buffer;
  std::vector<uint8_t> m_levelBuffer;
  isal_zstream m_stream{};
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
