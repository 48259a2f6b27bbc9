#pragma once
#include "controller/ui/AppServices.h"
#include "devices/adc-term/AnalogUnitBuild.h"
#include "devices/adc-term/ui/TFrameOstrel.h"

#include <QPointer>

#include <array>

class QCheckBox;
class QLabel;
class QLineEdit;
class VSettingVarByteArrayDependant;

// The rows of a build, as the binding made them.
struct TFrameOstrelRows {
  struct Output {
    QLabel* Number = nullptr;
    QLineEdit *Name = nullptr, *StateL = nullptr, *StateH = nullptr, *Pulse = nullptr, *PulseLength = nullptr;
    QCheckBox *Mention = nullptr, *Negate = nullptr;
  };
  struct Analog {
    QLabel* Number = nullptr;
    QCheckBox* MentionValue = nullptr;
    QLineEdit* Name = nullptr;
  };
  std::array<Output, 8> Outputs{};
  std::array<Analog, 8> Analogs{};
};

// The 23-D3-82's frame as the module sees it: makes the rows from the templates, binds the controls
// to the build's settings and shows the tabs of its generation.
class VFrameOstrelLink : public IOlderLayoutFrame {
public:
  // Takes the frame.
  VFrameOstrelLink(VAnalogUnitMap& module, TFrameOstrel* frame);
  ~VFrameOstrelLink() override;

  QObject* Object() override { return Frame_.data(); }
  void Bind(VOlderLayoutMap& module) override;
  void ShowAlwaysInternational(bool shown) override;
  void HidePages() override;
  TFrameOstrel* Frame() const { return Frame_.data(); }
  const TFrameOstrelRows& Rows() const { return Rows_; }

private:
  template <class B> B& Register(B& binding)
  {
    Module.AddSetting(&binding);
    return binding;
  }
  void BindGeneral();
  void BindPhones();
  void BindOutputs();
  void BindAnalogs();

  VAnalogUnitMap& Module;
  QPointer<TFrameOstrel> Frame_;
  TFrameOstrelRows Rows_;
  VSettingVarByteArrayDependant* PrefixBinding = nullptr;  // on the controller's prefix, which outlives us
};

// The factory the program hands the 23-D3-82 module; the services outlive every frame it makes.
OlderFrameFactory MakeFrameOstrelFactory(const AppServices& services);
