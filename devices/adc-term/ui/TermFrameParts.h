#pragma once
// The controls the analog units' and the terminals' frames share, as bases of the frames so that the
// links bind them by the same names: the station group of the general page, and the phone page's row
// templates with the international form of numbers.
#include "devices/pages/ui/FrameRowTemplates.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QWidget;
class TDevicePageControl;

struct TermStationControls {
  QGroupBox* GroupDevice = nullptr;
  QLineEdit *EditStationName = nullptr, *EditPIN = nullptr;
  QComboBox* ComboSCA = nullptr;  // the service centre, with the operators' list
  QLabel* LabelSCADesc = nullptr;
};

// The output columns the 19-D3-82's and the terminals' pages place alike: the number, the name, the
// two state texts and the pulse command; the pulse length and the two checks are each page's own.
inline rowkit::OutputLayout TermOutputColumns()
{
  rowkit::OutputLayout l;
  l.Number = {{}, {"DOutTemplLabel", 4, 22}};
  l.Name = {{"LabelDoutName", "Název", 30, 110}, {"DOutTemplName", 30, 110, 79}};
  l.StateL = {{"LabelDoutStateL", "Stav L", 145, 80}, {"DOutTemplStateL", 145, 80, 79}};
  l.StateH = {{"LabelDoutStateH", "Stav H", 230, 80}, {"DOutTemplStateH", 230, 80, 79}};
  l.Pulse = {{"LabelDoutImp", "Pulzní příkaz", 315, 80}, {"DOutTemplImp", 315, 80, 79}};
  return l;
}

// The tabs of a frame that a build shows or hides one by one.
class TermSheets {
public:
  void ShowSheet(QWidget* sheet, bool shown);
  bool SheetShown(QWidget* sheet) const;

protected:
  TDevicePageControl* SheetControl = nullptr;  // the frame's page control, set as the frame makes it
};

struct TermPhoneControls {
  rowkit::PhoneWidgets TelTempl;
  QLineEdit* EditInternationalPrefix = nullptr;
  QCheckBox* CheckAlwaysInterNumber = nullptr;
};
