#include "model/ui/FormHelpers.h"

#include "model/ModelServices.h"
#include "platform/UiText.h"

#include <QPushButton>

QString formhelpers::Ui(const char* utf8) { return platform::UiToQString(modelsvc::UiDefault(utf8)); }

QPushButton* formhelpers::MakeButton(QWidget* parent, const char* name, const char* text)
{
  auto* b = new QPushButton(Ui(text), parent);
  b->setObjectName(name);
  b->setAutoDefault(false);
  return b;
}
