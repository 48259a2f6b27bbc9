#pragma once
#include "controller/ui/AppServices.h"
#include "devices/adc-term/AnalogUnitBuild.h"
#include "devices/adc-term/ui/TFrameKXADC3.h"

#include <QPointer>

#include <array>
#include <memory>

class QAbstractButton;
class QCheckBox;
class QLabel;
class QLineEdit;
class QToolButton;
class VGlobalUserList2VTV;
class VSettingVarByteArrayDependant;
class VUserList;

// The rows of a build, as the binding made them; a control a build does not make stays none.
struct TFrameKXADC3Rows {
  struct Input {
    QLabel* Number = nullptr;
    QLineEdit *Name = nullptr, *StateL = nullptr, *StateH = nullptr, *MsgLH = nullptr, *MsgHL = nullptr;
    QCheckBox *SendLH = nullptr, *SendHL = nullptr, *Mention = nullptr, *Negate = nullptr;
    QToolButton *UsersLH = nullptr, *UsersHL = nullptr;
  };
  struct Output {
    QLabel* Number = nullptr;
    QLineEdit *Name = nullptr, *StateL = nullptr, *StateH = nullptr, *Pulse = nullptr, *PulseLength = nullptr;
    QCheckBox *Mention = nullptr, *Negate = nullptr;
  };
  struct Analog {
    QLabel* Number = nullptr;
    QLineEdit *Name = nullptr, *StateL = nullptr, *StateM = nullptr, *StateH = nullptr;
    QLineEdit *LevelLM = nullptr, *HystLM = nullptr, *LevelMH = nullptr, *HystMH = nullptr;
    QCheckBox *MentionState = nullptr, *MentionValue = nullptr, *Invert = nullptr;
    QToolButton* Details = nullptr;
  };
  struct Counter {
    QLabel* Number = nullptr;
    QLineEdit* Name = nullptr;
    QCheckBox* Mention = nullptr;
  };
  std::array<Input, 8> Inputs{};
  std::array<Output, 8> Outputs{};
  std::array<Analog, 8> Analogs{};
  std::array<Counter, 8> Counters{};
};

// The analog unit's frame as the module sees it: makes the rows from the templates, binds every
// control to the build's settings and shows the tabs of its generation.
class VFrameKXADC3Link : public IOlderLayoutFrame {
public:
  // Takes the frame. users: the shared user-list window the users buttons open (may be none).
  VFrameKXADC3Link(VAnalogUnitMap& module, TFrameKXADC3* frame, IListWindow* users);
  ~VFrameKXADC3Link() override;

  QObject* Object() override { return Frame_.data(); }
  void Bind(VOlderLayoutMap& module) override;
  void ShowAlwaysInternational(bool shown) override;
  void HidePages() override;
  TFrameKXADC3* Frame() const { return Frame_.data(); }
  const TFrameKXADC3Rows& Rows() const { return Rows_; }

private:
  template <class B> B& Register(B& binding)
  {
    Module.AddSetting(&binding);
    return binding;
  }
  void BindGeneral();
  void BindPhones();
  void BindInputs();
  void BindOutputs();
  void BindAnalogs();
  void BindCounters();
  void UsersButton(QAbstractButton* button, VUserList* list);

  VAnalogUnitMap& Module;
  QPointer<TFrameKXADC3> Frame_;
  IListWindow* UsersWindow;
  TFrameKXADC3Rows Rows_;
  std::unique_ptr<VGlobalUserList2VTV> UsersBinding;
  // Takes the tree binding off the user table's views and frees it.
  void DropUsersBinding();
  VSettingVarByteArrayDependant* PrefixBinding = nullptr;  // on the controller's prefix, which outlives us
};

// The factory the program hands the 19-D3-82 modules; the services outlive every frame it makes.
OlderFrameFactory MakeFrameKXADC3Factory(const AppServices& services);
