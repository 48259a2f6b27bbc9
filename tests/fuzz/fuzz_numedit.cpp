// Text typed into a numeric editor, on arbitrary bytes: no crash, and a value that reads back is
// shown as a text that reads back to the same number at the shown precision.
#include "FuzzScaffold.h"
#include "widgets/NumEditValues.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size < 2) return 0;
  const char separator = data[0] & 1 ? ',' : '.';
  const std::string unit = data[1] & 1 ? "V" : "";
  const std::string text(fuzz::Text(data + 2, size - 2));
  const std::optional<double> value = NumEditParse(text, unit, separator);
  if (!value || std::fabs(*value) > 1e12) return 0;
  const std::string shown = NumEditFormat(*value, 2, unit, separator);
  const std::optional<double> again = NumEditParse(shown, unit, separator);
  fuzz::Check(again && std::fabs(*again - *value) <= 0.0051);
  return 0;
}
