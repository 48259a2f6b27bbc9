#pragma once
// What every frame link of the analog units and terminals shares: the frame it takes and frees, the
// module's bindings it registers, and the binding on the controller's international prefix, which
// outlives the frame and so is handed back at the end.
#include "devices/legacy/OlderLayout.h"
#include "devices/pages/ui/FrameRowTemplates.h"

#include <QObject>
#include <QPointer>

class QLineEdit;
class VPluggedMemoryMap;
class VSettingVarByteArrayDependant;

namespace termlink {
// Binds the prefix to the edit and registers the binding with the module.
VSettingVarByteArrayDependant* BindPrefix(VPluggedMemoryMap& module, QLineEdit* edit);
// Hands the prefix binding back (none: nothing to do).
void DropPrefix(VPluggedMemoryMap& module, VSettingVarByteArrayDependant* binding);
// The phone rows of the terminals from their older settings.
void MakePhoneRows(VPluggedMemoryMap& module, const TOlderSettings& settings, const rowkit::PhoneWidgets& templates,
                   int rows, const rowkit::PhoneNames& names = {});
} // namespace termlink

template <class Map, class PageFrame> class VTermFrameLink : public IOlderLayoutFrame {
public:
  // Takes the frame.
  VTermFrameLink(Map& module, PageFrame* frame) : Module(module), Frame_(frame) {}
  ~VTermFrameLink() override
  {
    termlink::DropPrefix(Module, PrefixBinding);
    delete Frame_.data();
  }
  VTermFrameLink(const VTermFrameLink&) = delete;
  VTermFrameLink& operator=(const VTermFrameLink&) = delete;

  QObject* Object() override { return Frame_.data(); }
  PageFrame* Frame() const { return Frame_.data(); }

protected:
  template <class B> B& Register(B& binding)
  {
    Module.AddSetting(&binding);
    return binding;
  }
  void BindPrefix(QLineEdit* edit) { PrefixBinding = termlink::BindPrefix(Module, edit); }

  Map& Module;
  QPointer<PageFrame> Frame_;

private:
  VSettingVarByteArrayDependant* PrefixBinding = nullptr;
};
