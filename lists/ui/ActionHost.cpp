/*
 * Passes sounds on to the program's sound player, repacking the wave bytes as a string.
 */
#include "lists/ui/ActionHost.h"

#include "widgets/ZelDXSound.h"

void VZelDXSoundQueue::LoadSoundFromMemory(const std::string& name, std::vector<uint8_t> wave)
{
  Player.LoadSoundFromMemory(name, std::string(wave.begin(), wave.end()));
}

void VZelDXSoundQueue::PlaySoundByName(const std::string& name) { Player.PlaySoundByName(name); }
