/*
 * Both functions pass built-in texts through the same UiDefaultLossy conversion, so captions agree
 * however they are made.
 */
#include "model/ui/FormHelpers.h"

#include "model/ModelServices.h"
#include "platform/UiText.h"

QString formhelpers::Ui(const char* utf8) { return platform::UiToQString(modelsvc::UiDefaultLossy(utf8)); }

platform::FormBuilder formhelpers::Builder(QWidget* form) { return platform::FormBuilder(form, modelsvc::UiDefaultLossy); }
