#pragma once
#include "model/FakeServices.h"
#include "model/VConfigByteArray.h"
#include "model/VSetting.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kxtest {

using Bytes = std::vector<int>;

// A load pass over the whole settings tree as a file's load runs it, its values then accepted: the
// problems it told.
inline std::vector<TLoadProblem> LoadPassProblems(VSetting& root)
{
  std::vector<TLoadProblem> problems;
  {
    LoadProblemScope scope(problems);
    root.DoPass(spLoadFromXml);
  }
  root.RequestAccept();
  return problems;
}

// A settings root and an image whose layout the test fills, with the model's services faked.
class ImageFixture : public ::testing::Test {
protected:
  ImageFixture()
  {
    svc.controller.root = &root;
    image.SetMemorySize(2048);
  }

  // Lays the settings out as a write into the device does; the showing bytes up to the used length.
  Bytes LayOut(VConfigByteArray& img)
  {
    EXPECT_TRUE(img.LayoutSettings(false, false));
    Bytes out;
    for (int i = 0; i < img.GetUsedLength(); ++i) out.push_back(img.GetShowingByte(i));
    return out;
  }
  Bytes LayOut() { return LayOut(image); }

  static void Show(VConfigByteArray& img, const Bytes& bytes, int at = 0)
  {
    for (size_t i = 0; i < bytes.size(); ++i) img.setShowingByte(at + int(i), uint8_t(bytes[i]));
  }

  static Bytes Slice(const Bytes& b, size_t from, size_t count)
  {
    return Bytes(b.begin() + long(from), b.begin() + long(std::min(b.size(), from + count)));
  }

  std::vector<std::string> BoxTexts() const
  {
    std::vector<std::string> t;
    for (const ShownBox& b : svc.window.boxes) t.push_back(b.text);
    return t;
  }

  FakeServices svc;
  VSettingTop root;
  VConfigByteArray image;
};

} // namespace kxtest
