#pragma once
#include "model/VSetting.h"
#include "model/XmlElement.h"
#include "model/FakeServices.h"

#include <QApplication>
#include <QColor>
#include <QImage>
#include <cstdlib>
#include <QPalette>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace kxtest {

// A shown window for widget tests, with the model's services faked.
class BindingTest : public ::testing::Test {
protected:
  BindingTest()
  {
    svc.controller.root = &root;
    window.resize(400, 300);
  }
  void Show()
  {
    window.show();
    window.activateWindow();
    QApplication::processEvents();
  }
  static QColor FontColour(const QWidget* w) { return w->palette().color(QPalette::Text); }

  FakeServices svc;
  VSettingTop root;
  QWidget window;
};

// Saves an image for a look when KX_SCREENSHOT_DIR names a folder.
inline void KeepForReview(const QImage& image, const char* name)
{
  if (const char* dir = std::getenv("KX_SCREENSHOT_DIR")) image.save(QString::fromUtf8(dir) + "/" + name);
}

inline const QColor kRed(255, 0, 0);
inline const QColor kBlue(0, 0, 255);
inline const QColor kBlack(0, 0, 0);

// An XML element holding text and attributes.
class TextElement : public IXmlElement {
public:
  explicit TextElement(std::string t = {}) : text(std::move(t)) {}
  std::string GetText() override { return text; }
  void SetText(const std::string& t) override { text = t; }
  IXmlElement* FindChild(const std::string&) override { return nullptr; }
  IXmlElement* AddChild(const std::string&) override { return nullptr; }
  std::string text;
};

} // namespace kxtest
