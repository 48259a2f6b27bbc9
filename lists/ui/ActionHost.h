#pragma once
#include "lists/VAction.h"

#include <QPointer>

#include <string>

class TFormActionList;
class TFormChooseActionKindV2;
class TFormChooseMacro;
class VZelDXSound;

// What the action windows need of the current device module: how many action kinds it offers and
// the channels the SMS preview fills its macros from.
class IActionModule {
public:
  virtual ~IActionModule() = default;
  virtual int ActionKindCount() = 0;
  virtual ISmsMacroSource* MacroSource() = 0;
};

// What the action-list controllers use of the program around them. The program's services object
// holds one for the whole run; each controller keeps a reference to it, so a member filled in later
// is seen. Any member may be missing: without a module the windows offer two kinds and preview
// without one, without a sound queue the play buttons stay silent, and without the window or the
// chooser the buttons do nothing.
struct ActionServices {
  IActionModule* module = nullptr;
  ISoundQueue* sounds = nullptr;
  // Held weakly: a controller may outlive the shared dialogs at the end of a run.
  QPointer<TFormActionList> window;
  QPointer<TFormChooseActionKindV2> kindChooser;
};

// The sound queue of the program's sound player.
class VZelDXSoundQueue : public ISoundQueue {
public:
  explicit VZelDXSoundQueue(VZelDXSound& player) : Player(player) {}
  void LoadSoundFromMemory(const std::string& name, std::vector<uint8_t> wave) override;
  void PlaySoundByName(const std::string& name) override;

private:
  VZelDXSound& Player;
};

// The macro chooser of the SMS action window, created at start-up with the other shared dialogs.
TFormChooseMacro* MacroChooser();
