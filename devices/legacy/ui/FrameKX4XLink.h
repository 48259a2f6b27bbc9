#pragma once
#include "controller/ui/AppServices.h"
#include "devices/legacy/OlderLayout.h"
#include "devices/legacy/VPluggedMemoryMap08__D3__02.h"
#include "devices/legacy/ui/TFrameKX4X.h"

#include <QPointer>

#include <array>
#include <memory>

class FrameRowList;
class VSettingBit2Check;
class VSVBA2TEdit;

// The 07/08-D3-02 frame as its module sees it: binds the general, output, temperature and service
// controls, and the eight input rows to the inputs the scroll bar puts in view.
class VFrameKX4XLink : public IOlderLayoutFrame {
public:
  // Takes the frame.
  VFrameKX4XLink(VPluggedMemoryMap08__D3__02& module, TFrameKX4X* frame, const ListWindows* lists);
  ~VFrameKX4XLink() override;

  QObject* Object() override { return Frame_.data(); }
  void Bind(VOlderLayoutMap& module) override;
  void ShowAlwaysInternational(bool) override {}
  void HidePages() override;
  TFrameKX4X* Frame() const { return Frame_.data(); }

  // Input i to row i - position for the inputs in view, the others detached.
  void BindOutputRows();

private:
  template <class B> B& Register(B& binding)
  {
    Module.AddSetting(&binding);
    return binding;
  }
  void BindGeneral();
  void BindTemperature();
  void BindServices();
  void OpenPhones(int row);

  struct InputBindings {
    VSVBA2TEdit* message = nullptr;
    VSettingBit2Check *lh = nullptr, *fax = nullptr, *display = nullptr;
  };

  VPluggedMemoryMap08__D3__02& Module;
  QPointer<TFrameKX4X> Frame_;
  const ListWindows* Lists;
  std::array<InputBindings, 24> Inputs{};
  std::array<int, 8> RowInput{};  // the input each row shows, -1 none
  std::unique_ptr<FrameRowList> Rows;
};

// The factory the program hands the module; the services outlive every frame it makes.
OlderFrameFactory MakeFrameKX4XFactory(const AppServices& services);
