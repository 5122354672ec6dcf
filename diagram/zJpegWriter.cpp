/*
 * Compresses bands of 32-bit pixels to JPEG through libjpeg, one row at a time. The constructor
 * sets up the library and starts the image, WriteBand feeds rows from top to bottom, and Finish
 * completes the stream. Two kinds of failure take different ways: an error inside the library
 * jumps back to the method that called it, while a failed device write only sets a flag that the
 * methods check once the library has returned.
 */
#include "zExceptions.h"
#include "zPngWriter.h"

#include <QCoreApplication>
#include <QIODevice>

#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("PngWriter", text); }

// The library reports an error by a long jump back to the call that met it,
// which throws it from there: no object of ours lives in its frames.
struct TJpegError {
  // Must stay the first member: JumpOnError casts the library's pointer to it back to the whole
  // structure.
  jpeg_error_mgr manager{};
  std::jmp_buf jump{};
  char message[JMSG_LENGTH_MAX] = {};
};

void JumpOnError(j_common_ptr info) {
  auto* error = reinterpret_cast<TJpegError*>(info->err);
  (*info->err->format_message)(info, error->message);
  // The library does not expect error_exit to return, so control has to leave here.
  std::longjmp(error->jump, 1);
}

// Replaces the library's default, which prints its messages to stderr.
void NoMessage(j_common_ptr) {}

// The compressed bytes go to the device through a buffer; a failed write is
// kept and thrown after the library's call returns.
struct TJpegDestination {
  // First member for the same reason as in TJpegError: the callbacks cast info->dest back.
  jpeg_destination_mgr manager{};
  QIODevice* out = nullptr;
  bool failed = false;
  std::vector<JOCTET> buffer = std::vector<JOCTET>(1 << 16);
};

void InitDestination(j_compress_ptr info) {
  auto* destination = reinterpret_cast<TJpegDestination*>(info->dest);
  destination->manager.next_output_byte = destination->buffer.data();
  destination->manager.free_in_buffer = destination->buffer.size();
}

void WriteOut(TJpegDestination* destination, size_t size) {
  const auto* data = reinterpret_cast<const char*>(destination->buffer.data());
  // After one failure nothing more is written, so no later block can land behind a gap.
  if (!destination->failed && destination->out->write(data, static_cast<qint64>(size)) != static_cast<qint64>(size))
    destination->failed = true;
}

boolean EmptyOutputBuffer(j_compress_ptr info) {
  auto* destination = reinterpret_cast<TJpegDestination*>(info->dest);
  // The library calls this when the buffer is full and expects all of it to be taken, whatever
  // free_in_buffer says. TRUE is returned even after a failed write, so compression runs on until
  // CheckWrites.
  WriteOut(destination, destination->buffer.size());
  InitDestination(info);
  return TRUE;
}

void TermDestination(j_compress_ptr info) {
  auto* destination = reinterpret_cast<TJpegDestination*>(info->dest);
  // Only the filled part is left to write: with 60,000 of 65,536 bytes free, 5,536 go out.
  WriteOut(destination, destination->buffer.size() - destination->manager.free_in_buffer);
}

class TJpegWriter : public TImageBandWriter {
public:
  TJpegWriter(QIODevice& out, int width, int height, int quality, int dotsPerMeterX, int dotsPerMeterY)
      : m_row(static_cast<size_t>(width) * 3) {
    m_info.err = jpeg_std_error(&m_error.manager);
    m_error.manager.error_exit = JumpOnError;
    m_error.manager.output_message = NoMessage;
    m_destination.out = &out;
    m_destination.manager.init_destination = InitDestination;
    m_destination.manager.empty_output_buffer = EmptyOutputBuffer;
    m_destination.manager.term_destination = TermDestination;
    // Set before the first library call, since creating the compressor can already fail.
    if (setjmp(m_error.jump)) Fail();
    jpeg_create_compress(&m_info);
    m_created = true;
    // jpeg_create_compress clears the structure except for err, so the destination and sizes can
    // only be set after it.
    m_info.dest = &m_destination.manager;
    m_info.image_width = static_cast<JDIMENSION>(width);
    m_info.image_height = static_cast<JDIMENSION>(height);
    m_info.input_components = 3;
    m_info.in_color_space = JCS_RGB;
    // Needs the input colour space set above, and resets the density, which therefore follows.
    jpeg_set_defaults(&m_info);
    // The resolution in the unit that holds it more exactly.
    const double inchX = dotsPerMeterX * 2.54 / 100.0;
    const double inchY = dotsPerMeterY * 2.54 / 100.0;
    const double cmX = dotsPerMeterX / 100.0;
    const double cmY = dotsPerMeterY / 100.0;
    const double offInch = std::abs(inchX - qRound(inchX)) + std::abs(inchY - qRound(inchY));
    // The factor 2.54 turns an error in dots per centimetre into dots per inch, so both compare.
    // At 3780 dots a metre, 96.012 per inch is off by 0.012 and 37.8 per centimetre by 0.2, so 96
    // per inch is stored; at 3800, exactly 38 per centimetre wins.
    const double offCm = (std::abs(cmX - qRound(cmX)) + std::abs(cmY - qRound(cmY))) * 2.54;
    if (offInch < offCm) {
      m_info.density_unit = 1;
      m_info.X_density = static_cast<UINT16>(qRound(inchX));
      m_info.Y_density = static_cast<UINT16>(qRound(inchY));
    } else {
      m_info.density_unit = 2;
      m_info.X_density = static_cast<UINT16>((dotsPerMeterX + 50) / 100);
      m_info.Y_density = static_cast<UINT16>((dotsPerMeterY + 50) / 100);
    }
    jpeg_set_quality(&m_info, quality, TRUE);
    jpeg_start_compress(&m_info, TRUE);
    CheckWrites();
  }
  ~TJpegWriter() override {
    if (m_created) jpeg_destroy_compress(&m_info);
  }
  // m_info points at the error and destination members of this very object, so a copy would point
  // into the original.
  TJpegWriter(const TJpegWriter&) = delete;
  TJpegWriter& operator=(const TJpegWriter&) = delete;

  void WriteBand(const QImage& band, int rows) override {
    JSAMPROW row = m_row.data();
    const int width = static_cast<int>(m_info.image_width);
    for (int y = 0; y < rows; ++y) {
      // The band must hold 32-bit pixels and be at least as wide as the image.
      const auto* pixels = reinterpret_cast<const QRgb*>(band.constScanLine(y));
      for (int x = 0; x < width; ++x) {
        row[3 * x] = static_cast<JSAMPLE>(qRed(pixels[x]));
        row[3 * x + 1] = static_cast<JSAMPLE>(qGreen(pixels[x]));
        row[3 * x + 2] = static_cast<JSAMPLE>(qBlue(pixels[x]));
      }
      // A jump may only land in a function still running, so the constructor's jump point cannot
      // serve here.
      if (setjmp(m_error.jump)) Fail();
      jpeg_write_scanlines(&m_info, &row, 1);
    }
    CheckWrites();
  }

  void Finish() override {
    if (setjmp(m_error.jump)) Fail();
    // The library reports an error here unless as many rows were written as the height announced.
    jpeg_finish_compress(&m_info);
    CheckWrites();
  }

private:
  [[noreturn]] void Fail() {
    // A constructor that throws gets no destructor call, so the library's memory is released here;
    // clearing m_created keeps the destructor from releasing it again after a later failure.
    if (m_created) jpeg_destroy_compress(&m_info);
    m_created = false;
    throw EKORError(Tr("The image could not be compressed: %1").arg(QString::fromLocal8Bit(m_error.message)));
  }
  void CheckWrites() {
    // The flag is never reset: once a write has failed, each later check throws too.
    if (m_destination.failed)
      throw EKORError(Tr("The image could not be written: %1").arg(m_destination.out->errorString()));
  }

  jpeg_compress_struct m_info{};
  TJpegError m_error;
  TJpegDestination m_destination;
  std::vector<JSAMPLE> m_row;
  bool m_created = false;
};

}  // namespace

std::unique_ptr<TImageBandWriter> NewJpegWriter(QIODevice& out, int width, int height, int quality,
                                                int dotsPerMeterX, int dotsPerMeterY) {
  return std::make_unique<TJpegWriter>(out, width, height, quality, dotsPerMeterX, dotsPerMeterY);
}
