#pragma once
// The controls the analog units' and the terminals' frames share, as bases of the frames so that the
// links bind them by the same names: the station group of the general page, and the phone page's row
// templates with the international form of numbers.
#include "devices/pages/ui/FrameRowTemplates.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;

struct TermStationControls {
  QGroupBox* GroupDevice = nullptr;
  QLineEdit *EditStationName = nullptr, *EditPIN = nullptr;
  QComboBox* ComboSCA = nullptr;  // the service centre, with the operators' list
};

struct TermPhoneControls {
  rowkit::PhoneWidgets TelTempl;
  QLineEdit* EditInternationalPrefix = nullptr;
  QCheckBox* CheckAlwaysInterNumber = nullptr;
};
