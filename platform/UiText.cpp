#include "platform/UiText.h"

#include "platform/CodePage.h"

#include <QString>
#include <atomic>
#include <stdexcept>

namespace platform {
namespace {

std::atomic<int> g_uiCodePage{1250}; // the programs are designed in Czech

} // namespace

int UiCodePage() { return g_uiCodePage.load(); }

void SetUiCodePage(int codePage)
{
  if (!IsCodePageAvailable(codePage)) throw std::invalid_argument("code page not available: " + std::to_string(codePage));
  g_uiCodePage.store(codePage);
}

QString UiToQString(std::string_view text) { return QString::fromStdU16String(CodePageToWide(text, UiCodePage())); }

std::string QStringToUi(const QString& text) { return WideToCodePage(text.toStdU16String(), UiCodePage()); }

} // namespace platform
