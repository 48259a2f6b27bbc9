/*
 * Decodes JPEG data held in memory into a 24-bit RGB image, reading it row by row through libjpeg
 * and turning a fatal libjpeg error into a null image by a long jump.
 */
#include "controller/ui/AboutPictures.h"

#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>

namespace {

// libjpeg reports a fault by calling error_exit, which must not return: it jumps back here.
struct ErrorManager {
  // Must stay the first member: ErrorExit casts the pointer libjpeg keeps to this struct back to
  // the whole ErrorManager to reach `jump`.
  jpeg_error_mgr pub;
  std::jmp_buf jump;
};

[[noreturn]] void ErrorExit(j_common_ptr cinfo)
{
  std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

void Quiet(j_common_ptr) {}

} // namespace

QImage DecodeJpeg(std::string_view data)
{
  if (data.empty()) return {};
  jpeg_decompress_struct cinfo{};
  ErrorManager err{};
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = ErrorExit;
  err.pub.output_message = Quiet;
  // Nothing with a destructor lives between here and the jump back.
  QImage* result = new QImage;
  if (setjmp(err.jump)) {
    // The zeroed `cinfo` lets this run even when the failure came while the decompressor was being
    // created.
    jpeg_destroy_decompress(&cinfo);
    delete result;
    return {};
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(data.data()), static_cast<unsigned long>(data.size()));
  jpeg_read_header(&cinfo, TRUE);
  // Grey data is expanded to three components too, so each row matches the three bytes per pixel
  // of Format_RGB888.
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  *result = QImage(int(cinfo.output_width), int(cinfo.output_height), QImage::Format_RGB888);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = result->scanLine(int(cinfo.output_scanline));
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  QImage image = std::move(*result);
  delete result;
  return image;
}
