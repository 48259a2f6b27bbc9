// kx-aboutpictures OUT.cpp: draws the logos of the About window (the maker's, the two of the BRV
// brand and the PNX brand's), compresses each as a baseline JPEG and writes them as byte arrays
// behind AboutPictureJpeg() (controller/ui/AboutPictures.h).
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <cstdio>
#include <jpeglib.h>
#include <string>
#include <vector>

namespace {

std::vector<unsigned char> Compress(const QImage& source, int quality)
{
  const QImage rgb = source.convertToFormat(QImage::Format_RGB888);
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr jerr{};
  cinfo.err = jpeg_std_error(&jerr);  // a fault here ends the tool, which is what a build wants
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = JDIMENSION(rgb.width());
  cinfo.image_height = JDIMENSION(rgb.height());
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(rgb.constScanLine(int(cinfo.next_scanline)));
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::vector<unsigned char> out(buffer, buffer + size);
  free(buffer);
  return out;
}

QFont Font(int pixels, bool bold)
{
  QFont f("DejaVu Sans");
  f.setPixelSize(pixels);
  f.setBold(bold);
  return f;
}

// The maker: a blue tile with "ZEL" and three arcs of a radio signal.
QImage Maker()
{
  QImage image(120, 64, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient g(0, 0, 0, 64);
  g.setColorAt(0, QColor(30, 90, 170));
  g.setColorAt(1, QColor(15, 50, 110));
  p.setBrush(g);
  p.setPen(Qt::NoPen);
  p.drawRoundedRect(QRectF(2, 2, 116, 60), 10, 10);
  p.setPen(Qt::white);
  p.setFont(Font(30, true));
  p.drawText(QRectF(8, 8, 76, 48), Qt::AlignCenter, "ZEL");
  p.setBrush(Qt::NoBrush);
  for (int i = 0; i < 3; ++i) {
    p.setPen(QPen(QColor(250, 200, 40), 3.5 - i * 0.5, Qt::SolidLine, Qt::RoundCap));
    const double r = 8 + i * 7;
    p.drawArc(QRectF(92 - r, 32 - r, 2 * r, 2 * r), -50 * 16, 100 * 16);
  }
  p.setBrush(QColor(250, 200, 40));
  p.setPen(Qt::NoPen);
  p.drawEllipse(QPointF(92, 32), 3.5, 3.5);
  return image;
}

// The BRV brand: a green band with the name, and its emblem, a stylised well with a wave.
QImage Brand()
{
  QImage image(120, 40, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(QColor(20, 130, 80));
  p.setPen(Qt::NoPen);
  p.drawRoundedRect(QRectF(1, 4, 118, 32), 16, 16);
  p.setPen(Qt::white);
  p.setFont(Font(20, true));
  p.drawText(QRectF(0, 4, 120, 32), Qt::AlignCenter, "BRV");
  return image;
}

QImage BrandEmblem()
{
  QImage image(40, 40, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(20, 130, 80), 3));
  p.setBrush(QColor(220, 240, 230));
  p.drawEllipse(QRectF(3, 3, 34, 34));
  QPainterPath wave;
  wave.moveTo(8, 24);
  wave.cubicTo(14, 16, 20, 32, 26, 22);
  wave.cubicTo(29, 18, 31, 20, 33, 22);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(30, 90, 170), 3, Qt::SolidLine, Qt::RoundCap));
  p.drawPath(wave);
  return image;
}

// The PNX brand: an orange hexagon and the name.
QImage Phoenix()
{
  QImage image(120, 40, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QPolygonF hex;
  for (int i = 0; i < 6; ++i) {
    const double a = (60.0 * i + 30.0) * 3.14159265358979 / 180.0;
    hex << QPointF(20 + 16 * std::cos(a), 20 + 16 * std::sin(a));
  }
  p.setBrush(QColor(235, 110, 30));
  p.setPen(QPen(QColor(170, 70, 10), 2));
  p.drawPolygon(hex);
  p.setPen(QColor(60, 60, 60));
  p.setFont(Font(20, true));
  p.drawText(QRectF(40, 0, 80, 40), Qt::AlignVCenter | Qt::AlignLeft, "PNX");
  return image;
}

std::string Array(const char* name, const std::vector<unsigned char>& bytes)
{
  std::string out = "const unsigned char " + std::string(name) + "[] = {";
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i % 20 == 0) out += "\n ";
    out += ' ';
    out += std::to_string(bytes[i]);
    out += ',';
  }
  return out + "\n};\n";
}

} // namespace

int main(int argc, char** argv)
{
  if (argc != 2) {
    std::fprintf(stderr, "usage: kx-aboutpictures OUT.cpp\n");
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const struct {
    const char* name;
    QImage image;
  } pictures[] = {{"kMaker", Maker()}, {"kBrand", Brand()}, {"kBrandEmblem", BrandEmblem()}, {"kPhoenix", Phoenix()}};
  std::string source = "// Generated by kx-aboutpictures; do not edit.\n#include \"controller/ui/AboutPictures.h\"\n\n"
                       "namespace {\n";
  for (const auto& pic : pictures) source += Array(pic.name, Compress(pic.image, 90));
  source += "} // namespace\n\nstd::string_view AboutPictureJpeg(TAboutPicture picture)\n{\n"
            "  auto view = [](const unsigned char* p, size_t n) { return std::string_view(reinterpret_cast<const char*>(p), n); };\n"
            "  switch (picture) {\n";
  for (const auto& pic : pictures)
    source += std::string("  case TAboutPicture::") + (pic.name + 1) + ": return view(" + pic.name + ", sizeof " + pic.name + ");\n";
  source += "  }\n  return {};\n}\n";
  QFile out(QString::fromLocal8Bit(argv[1]));
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(source.data(), qint64(source.size())) != qint64(source.size())) {
    std::fprintf(stderr, "kx-aboutpictures: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
