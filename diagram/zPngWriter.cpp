#include "zPngWriter.h"

#include "zExceptions.h"

#include <QCoreApplication>
#include <QIODevice>

#include <isa-l/igzip_lib.h>
#include <zlib.h>

#include <array>
#include <memory>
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

// Row n goes as filter type 2 ("Up") and its bytes minus those of row n - 1;
// the first row has a row of zeros above it.
class TPngWriter : public TImageBandWriter {
public:
  TPngWriter(QIODevice& out, int width, int height)
      : m_out(out),
        m_width(width),
        m_previous(static_cast<size_t>(width) * 3, 0),
        m_current(m_previous.size()),
        m_filtered(m_previous.size() + 1) {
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
    m_filtered[0] = 2;
    m_stream = std::make_unique<TIdatStream>(out);
  }

  void WriteBand(const QImage& band, int rows) override {
    const size_t rowBytes = m_previous.size();
    const int width = m_width;
    for (int y = 0; y < rows; ++y) {
      // Plain pointers in locals: a store through a byte pointer may alias
      // anything, so the vectors' own pointers would be read again at every
      // byte, and the loops would not be vectorised.
      const auto* pixels = reinterpret_cast<const QRgb*>(band.constScanLine(y));
      unsigned char* current = m_current.data();
      const unsigned char* previous = m_previous.data();
      unsigned char* filtered = m_filtered.data() + 1;
      for (int x = 0; x < width; ++x) {
        const QRgb pixel = pixels[x];
        current[3 * x] = static_cast<unsigned char>(qRed(pixel));
        current[3 * x + 1] = static_cast<unsigned char>(qGreen(pixel));
        current[3 * x + 2] = static_cast<unsigned char>(qBlue(pixel));
      }
      for (size_t i = 0; i < rowBytes; ++i) filtered[i] = static_cast<unsigned char>(current[i] - previous[i]);
      m_stream->Add(m_filtered.data(), m_filtered.size());
      m_previous.swap(m_current);
    }
  }

  void Finish() override {
    m_stream->Finish();
    WriteChunk(m_out, "IEND", {});
  }

private:
  QIODevice& m_out;
  int m_width;
  std::vector<unsigned char> m_previous;
  std::vector<unsigned char> m_current;
  std::vector<unsigned char> m_filtered;
  std::unique_ptr<TIdatStream> m_stream;
};

void PutLittleEndian(char* at, quint32 value, int bytes) {
  for (int i = 0; i < bytes; ++i) at[i] = static_cast<char>(value >> (8 * i));
}

// The rows of a band go to their place counted from the file's end: the
// file's first row is the image's last.
class TBmpWriter : public TImageBandWriter {
public:
  TBmpWriter(QIODevice& out, int width, int height, int dotsPerMeterX, int dotsPerMeterY)
      : m_out(out), m_width(width), m_height(height), m_rowBytes((static_cast<qint64>(width) * 24 + 31) / 32 * 4) {
    char header[kHeaderSize] = {};
    header[0] = 'B';
    header[1] = 'M';
    PutLittleEndian(header + 2, static_cast<quint32>(kHeaderSize + m_rowBytes * height), 4);
    PutLittleEndian(header + 10, kHeaderSize, 4);
    PutLittleEndian(header + 14, 40, 4);  // the size of the info header
    PutLittleEndian(header + 18, static_cast<quint32>(width), 4);
    PutLittleEndian(header + 22, static_cast<quint32>(height), 4);
    PutLittleEndian(header + 26, 1, 2);   // planes
    PutLittleEndian(header + 28, 24, 2);  // bits a pixel, no compression
    PutLittleEndian(header + 34, static_cast<quint32>(m_rowBytes * height), 4);
    PutLittleEndian(header + 38, static_cast<quint32>(dotsPerMeterX ? dotsPerMeterX : 2834), 4);
    PutLittleEndian(header + 42, static_cast<quint32>(dotsPerMeterY ? dotsPerMeterY : 2834), 4);
    Write(0, header, kHeaderSize);
  }

  void WriteBand(const QImage& band, int rows) override {
    m_buffer.fill('\0', m_rowBytes * rows);
    const int width = m_width;
    for (int y = 0; y < rows; ++y) {
      const auto* pixels = reinterpret_cast<const QRgb*>(band.constScanLine(y));
      auto* row = reinterpret_cast<unsigned char*>(m_buffer.data()) + (rows - 1 - y) * m_rowBytes;
      for (int x = 0; x < width; ++x) {
        row[3 * x] = static_cast<unsigned char>(qBlue(pixels[x]));
        row[3 * x + 1] = static_cast<unsigned char>(qGreen(pixels[x]));
        row[3 * x + 2] = static_cast<unsigned char>(qRed(pixels[x]));
      }
    }
    m_done += rows;
    Write(kHeaderSize + (m_height - m_done) * m_rowBytes, m_buffer.constData(), m_buffer.size());
  }

  void Finish() override {}

private:
  static constexpr int kHeaderSize = 54;

  void Write(qint64 at, const char* data, qint64 size) {
    if (!m_out.seek(at) || m_out.write(data, size) != size)
      throw EKORError(Tr("The image could not be written: %1").arg(m_out.errorString()));
  }

  QIODevice& m_out;
  int m_width;
  int m_height;
  qint64 m_rowBytes;
  qint64 m_done = 0;
  QByteArray m_buffer;
};

}  // namespace

std::unique_ptr<TImageBandWriter> NewPngWriter(QIODevice& out, int width, int height) {
  return std::make_unique<TPngWriter>(out, width, height);
}

std::unique_ptr<TImageBandWriter> NewBmpWriter(QIODevice& out, int width, int height, int dotsPerMeterX,
                                               int dotsPerMeterY) {
  return std::make_unique<TBmpWriter>(out, width, height, dotsPerMeterX, dotsPerMeterY);
}

void WritePng(const QImage& image, QIODevice& out) {
  if (image.isNull()) throw EKORError(Tr("There is no image to write."));
  const QImage rgb = image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);
  if (rgb.isNull()) throw EKORError(Tr("The image could not be converted."));
  const std::unique_ptr<TImageBandWriter> writer = NewPngWriter(out, rgb.width(), rgb.height());
  writer->WriteBand(rgb, rgb.height());
  writer->Finish();
}
