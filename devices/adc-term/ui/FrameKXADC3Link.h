#pragma once
#include "controller/ui/AppServices.h"
#include "devices/adc-term/ui/AnalogUnitFrameLink.h"
#include "devices/adc-term/ui/TFrameKXADC3.h"

#include <memory>

class QAbstractButton;
class VGlobalUserList2VTV;
class VUserList;

// The analog unit's frame as the module sees it: the analog units' rows on its templates, its inputs,
// analog inputs and counters, the users of generation 3, and the tabs of its generation.
class VFrameKXADC3Link : public VAnalogUnitFrameLink<TFrameKXADC3> {
public:
  // Takes the frame. users: the shared user-list window the users buttons open (may be none).
  VFrameKXADC3Link(VAnalogUnitMap& module, TFrameKXADC3* frame, IListWindow* users);
  ~VFrameKXADC3Link() override;

  void Bind(VOlderLayoutMap& module) override;
  void HidePages() override;

private:
  void BindGeneral();
  void BindInputs();
  void BindOutputs();
  void BindAnalogs();
  void BindCounters();
  void UsersButton(QAbstractButton* button, VUserList* list);
  // Takes the tree binding off the user table's views and frees it.
  void DropUsersBinding();

  IListWindow* UsersWindow;
  std::unique_ptr<VGlobalUserList2VTV> UsersBinding;
};

// The factory the program hands the 19-D3-82 modules; the services outlive every frame it makes.
OlderFrameFactory MakeFrameKXADC3Factory(const AppServices& services);
