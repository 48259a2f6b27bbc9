#include "lists/ui/ActionHost.h"

#include "widgets/ZelDXSound.h"

namespace {
IActionModule* g_module = nullptr;
ISoundQueue* g_queue = nullptr;
} // namespace

IActionModule* CurrentActionModule() { return g_module; }
void SetCurrentActionModule(IActionModule* module) { g_module = module; }
ISoundQueue* ActionSoundQueue() { return g_queue; }
void SetActionSoundQueue(ISoundQueue* queue) { g_queue = queue; }

void VZelDXSoundQueue::LoadSoundFromMemory(const std::string& name, std::vector<uint8_t> wave)
{
  Player.LoadSoundFromMemory(name, std::string(wave.begin(), wave.end()));
}

void VZelDXSoundQueue::PlaySoundByName(const std::string& name) { Player.PlaySoundByName(name); }
