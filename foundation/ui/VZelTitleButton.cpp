/*
 * Binds a title button to the nearest form in its owner chain and gives it a hit-test code of its
 * own.
 */
#include "foundation/ui/VZelTitleButton.h"

#include "platform/ui/Form.h"

#include <stdexcept>

namespace {

platform::Form* FormOf(QObject* owner)
{
  for (QObject* o = owner; o; o = o->parent())
    if (auto* f = qobject_cast<platform::Form*>(o)) return f;
  return nullptr;
}

uint16_t NextHitTestCode()
{
  // Wider than the code itself, so the count can reach 65536 and stop there instead of wrapping.
  static uint32_t next = 200;
  if (next >= 65536) throw std::out_of_range("VZelTitleButton: no hit-test code left");
  return uint16_t(next++);
}

} // namespace

VZelTitleButton::VZelTitleButton(QObject* owner) : QObject(owner), form_(FormOf(owner))
{
  if (!form_) throw std::runtime_error("VZelTitleButton must be placed on a TCustomForm descendant");
  code_ = NextHitTestCode();
}

VZelTitleButton::~VZelTitleButton() = default;

#include "moc_VZelTitleButton.cpp"
