#pragma once
#include <QImage>
#include <string_view>

// The logos of the About window, made for this program at build time (tools/aboutpictures).
enum class TAboutPicture { Maker, Brand, BrandEmblem, Phoenix };

// The picture as JPEG data.
std::string_view AboutPictureJpeg(TAboutPicture picture);
// Decodes baseline or progressive JPEG data (grey or colour) into an image; a null image when the
// data cannot be decoded.
QImage DecodeJpeg(std::string_view data);
