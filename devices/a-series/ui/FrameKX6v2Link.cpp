/*
 * Binds the KX6 module's settings to its frame. Bind chooses the model key by major version and
 * hands over to the shared BindAll, which binds the common pages and calls BindOwn for the credit,
 * readiness and daily-limit controls. After that Bind adjusts the user table and the frame to the
 * version. The controllers are made as dependants of the settings and registered with the base.
 */
#include "devices/a-series/ui/FrameKX6v2Link.h"

#include "lists/VMostGlobalUserList.h"
#include "lists/ui/VActionList2Form.h"
#include "model/ui/VSVBA2String.h"
#include "model/ui/VSettingBitBindings.h"
#include "model/ui/VSettingByte2TEdit.h"
#include "model/ui/VSettingByteControls.h"
#include "model/ui/VSettingWordBindings.h"
#include "platform/ui/VirtualTree.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

VFrameKX6v2Link::VFrameKX6v2Link(VPluggedMemoryMapA0__D3__02_v2& module, const AppServices& services)
    : VNewLayoutFrameLink(module, module.Settings, services, new TFrameKX6_v2(nullptr, services.pages)), Module(module)
{
}

QObject* VFrameKX6v2Link::Object() { return Frame_.data(); }

// The cast holds because the constructor made the frame as this very type.
TFrameKX6_v2* VFrameKX6v2Link::FrameKX6() const { return static_cast<TFrameKX6_v2*>(Frame_.data()); }

void VFrameKX6v2Link::Bind(VPluggedMemoryMapA0__D3__02_v2& module)
{
  const bool v3 = module.Major == 3;
  // The general flags serve as the station flags too: the base uses their bit 6 for the station
  // name, BindOwn their bits 0 and 1.
  BindAll({v3 ? "KX6v3" : "KX6v2", false, false, module.Settings.GeneralFlagBits, false});
  TFrameKX6_v2& f = *FrameKX6();
  // The call-in column of version 3's user table.
  if (v3 && f.VSTAllUsers->ColumnCount() == 4) {
    // Only a table still at four columns gets the new one, so a repeated Bind does not add it
    // twice.
    f.VSTAllUsers->AddColumn("callin", 110);
    f.VSTAllUsers->FitColumns(1);
  }
  f.ShowVersion3(v3);
}

void VFrameKX6v2Link::BindOwn()
{
  TFrameKX6_v2& f = *FrameKX6();
  TKX6v2Settings& s = Module.Settings;
  // CreditLimit answers for the whole group: the settings below are used without tests of their
  // own, so the build has to make them together with it.
  if (!s.CreditLimit) return;
  // Bit 0 drives the check box and also enables the six credit widgets, so they follow the box.
  // Bit 1 does the same for the readiness combo.
  VSettingBit& credit = *s.GeneralFlagBits->GetBit(0);
  Register(credit.MakeDependant<VSettingBit2Check>(f.CheckCreditEnable, BitCheckTexts{}));
  for (QWidget* w : std::initializer_list<QWidget*>{f.LabelCreditLimit, f.EditCreditLimit, f.LabelCreditQuestion,
                                                    f.EditCreditCode, f.LabelActionsLowCredit, f.SBtnLowCredit})
    Register(credit.MakeDependant<VSettingBit2Enable>(w, true));
  VSettingBit& readiness = *s.GeneralFlagBits->GetBit(1);
  Register(readiness.MakeDependant<VSettingBit2Check>(f.CheckIndReadyDOut, BitCheckTexts{}));
  Register(readiness.MakeDependant<VSettingBit2Enable>(f.ComboIndReadyDOut, true));
  // The limit may be negative: both pairs of bounds run from minus to plus CreditLimitMax.
  Register(s.CreditLimit->MakeDependant<VSettingWord2IntervalShrinked>(f.EditCreditLimit, std::string("0"), 1,
                                                                       -VPluggedMemoryMapA0__D3__02_v2::CreditLimitMax,
                                                                       VPluggedMemoryMapA0__D3__02_v2::CreditLimitMax,
                                                                       -VPluggedMemoryMapA0__D3__02_v2::CreditLimitMax,
                                                                       VPluggedMemoryMapA0__D3__02_v2::CreditLimitMax));
  Register(s.CreditCode->MakeDependant<VSVBA2TEdit>(f.EditCreditCode, "EmptyCreditCode"));
  f.EditCreditCode->setMaxLength(20);
  Register(s.ReadinessOutput->MakeDependant<VSettingByte2TComboIndex>(false, f.ComboIndReadyDOut, 0,
                                                                       "ComboIndReadyDOut", uint8_t(0xFF), nullptr));
  Register(s.DailyLimit->MakeDependant<VSettingByte2Interval>(f.EditLimitSmsZaDen, std::string(), 0, uint8_t(1),
                                                               uint8_t(255)));
}

// The services are captured by reference, so each frame sees them as they are when it is made.
FrameKX6v2Factory MakeFrameKX6v2Factory(const AppServices& services)
{
  return [&services](VPluggedMemoryMapA0__D3__02_v2& module) -> std::unique_ptr<IFrameKX6v2> {
    return std::make_unique<VFrameKX6v2Link>(module, services);
  };
}
