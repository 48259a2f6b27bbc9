#pragma once
// What the analog dialogs need of the program around them, and what they share.
#include "model/ui/VSettingByteControls.h"

#include <string>

// The main window and the controller as the analog dialogs see them.
class IAnalogDialogHost {
public:
  virtual ~IAnalogDialogHost() = default;
  // The controller builds or loads a configuration: the kind handlers stay out of its way.
  virtual bool Building() = 0;
  // While held, the 10 ms tick skips its work: a modal question is open inside a setting's change.
  virtual void HoldTick(bool hold) = 0;
};

namespace analogui {

// A Yes/No question with the warning icon, the host's tick held while it is open (none: no tick to
// hold); whether Yes was answered.
bool AskYesNo(IAnalogDialogHost* host, const std::string& text, const std::string& caption);
// The refusal of a button pressed in a state where it cannot act (error icon, OK).
void Refuse(IAnalogDialogHost* host);
// A typed value that was not taken: the user is told the range the device takes; the value in force holds.
void RefuseValue(IAnalogDialogHost* host, const std::string& typed, const std::string& lowest,
                 const std::string& highest);
// Values typed into a window that were not taken, named one a line ("\n- Level: “999”"): the window
// stays open until they are mended or taken back with Escape.
void KeepOpenForRefused(IAnalogDialogHost* host, const std::string& lines);
// A typed device text with a character the device has none for: told, the tick held; the text in force holds.
void RefuseDeviceText(IAnalogDialogHost* host, const std::string& typed);
// A typed device text taken with plain letters for those the device lacks: told, the tick held.
void TellFoldedDeviceText(IAnalogDialogHost* host, const std::string& typed);

// Pictures of the kind lists, 32 x 32, drawn by the program: the base-board kinds by item, the
// expansion-board kinds by item, and the single item of the fixed-divider voltage input.
const TImageList& BaseKindImages();
const TImageList& ExpansionKindImages();
const TImageList& Kind255Images();
const TImageList& OutputKindImages();

// A kind row's unit as user-interface text ("Ohm" where the code page has no ohm sign).
std::string UnitText(const std::string& unitUtf8);
// The decimal separator of shown numbers.
char Separator();

// Runs f, turning an exception into a developer notice: nothing crosses the event loop.
template <class F> void Guard(const char* where, F&& f);

} // namespace analogui

void DebugNoteGuarded(const char* where, const char* what);

template <class F> void analogui::Guard(const char* where, F&& f)
{
  try {
    f();
  } catch (const std::exception& e) {
    DebugNoteGuarded(where, e.what());
  }
}
