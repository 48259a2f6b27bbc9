#pragma once
#include "lists/VAction.h"

#include <string>

class TFormChooseActionKindV2;
class TFormChooseMacro;
class VZelDXSound;

// What the action windows need of the current device module: how many action kinds it offers and
// the channels the SMS preview fills its macros from. The controller installs it; without one the
// windows offer two kinds and preview without a module.
class IActionModule {
public:
  virtual ~IActionModule() = default;
  virtual int ActionKindCount() = 0;
  virtual ISmsMacroSource* MacroSource() = 0;
};
IActionModule* CurrentActionModule();
void SetCurrentActionModule(IActionModule* module);

// The sound queue the tone previews play through (the main window's); none: the play buttons stay
// silent.
ISoundQueue* ActionSoundQueue();
void SetActionSoundQueue(ISoundQueue* queue);

// The sound queue of the program's sound player.
class VZelDXSoundQueue : public ISoundQueue {
public:
  explicit VZelDXSoundQueue(VZelDXSound& player) : Player(player) {}
  void LoadSoundFromMemory(const std::string& name, std::vector<uint8_t> wave) override;
  void PlaySoundByName(const std::string& name) override;

private:
  VZelDXSound& Player;
};

// The two choosers, created at start-up with the other shared dialogs.
TFormChooseActionKindV2* ActionKindChooser();
TFormChooseMacro* MacroChooser();
