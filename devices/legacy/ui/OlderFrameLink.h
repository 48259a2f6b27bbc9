#pragma once
#include "controller/ui/AppServices.h"
#include "devices/legacy/OlderLayout.h"
#include "devices/legacy/ui/OlderPageFrame.h"

#include <QPointer>

class VSettingVarByteArrayDependant;

// An older-layout frame as the module sees it: makes the eight rows of each page from the templates
// and binds every control to the module's settings.
class VOlderFrameLink : public IOlderLayoutFrame {
public:
  // Takes the frame.
  VOlderFrameLink(VOlderLayoutMap& module, TOlderPageFrame* frame);
  ~VOlderFrameLink() override;

  QObject* Object() override { return Frame_.data(); }
  void Bind(VOlderLayoutMap& module) override;
  void ShowAlwaysInternational(bool shown) override;
  void HidePages() override;
  TOlderPageFrame* Frame() const { return Frame_.data(); }

private:
  template <class B> B& Register(B& binding)
  {
    Module.AddSetting(&binding);
    return binding;
  }
  void BindGeneral();
  void BindRows();

  VOlderLayoutMap& Module;
  QPointer<TOlderPageFrame> Frame_;
  VSettingVarByteArrayDependant* PrefixBinding = nullptr;  // on the controller's prefix, which outlives us
};

// The factories the program hands the modules; the services outlive every frame they make.
OlderFrameFactory MakeFrameKX2Factory(const AppServices& services);
OlderFrameFactory MakeFrameKX4Factory(const AppServices& services);
OlderFrameFactory MakeFrameKX6Factory(const AppServices& services);
