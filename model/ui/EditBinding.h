#pragma once
#include "foundation/ui/ZelFormUtils.h"
#include "model/XmlElement.h"
#include "model/ui/ControlBinding.h"

#include <QLineEdit>
#include <string>

// A value of type T shown as text in an edit box; the kinds give the two conversions. Shared by the
// byte and the word edit bindings, which differ only in width and in how XML reaches the setting.
template <class Base, class T> class TEditBinding : public TControlBinding<Base> {
public:
  template <class Setting>
  TEditBinding(Setting& setting, QLineEdit* edit) : TControlBinding<Base>(setting)
  {
    if (!edit) return;
    this->Control_ = edit;
    this->Hook(edit, EditHooks);
    edit->setEnabled(true);
    edit->setVisible(true);
    ShowColour();
  }

  // The value a text stands for; error is set when the text cannot be taken as it is.
  virtual T TextToValue(const std::string& text, bool& error) = 0;
  virtual std::string ValueToText(T value) = 0;

  T GetValue() override { return Current; }
  bool SetValue(T value) override
  {
    if (value == Current) return false;
    Current = value;
    return true;
  }
  bool DiffersFromAccepted() override { return Current != AcceptedValue; }
  bool Accept() override
  {
    if (AcceptedValue == Current) return false;
    AcceptedValue = Current;
    return true;
  }
  bool Revert() override
  {
    if (Current == AcceptedValue) return false;
    Current = AcceptedValue;
    return true;
  }

  bool ControlDiffers(bool strict) override
  {
    QLineEdit* edit = Edit();
    if (!edit) {
      this->SetErrorFlag(false);
      return false;
    }
    const std::string text = ControlText(edit);
    bool error = this->ErrorFlag();
    const T v = TextToValue(text, error);
    this->SetErrorFlag(error);
    if (strict) return ValueToText(Current) != text;
    return error || v != Current;
  }
  bool ShowValue() override
  {
    QLineEdit* edit = Edit();
    if (!edit) return false;
    bool error = false;
    const T old = TextToValue(ControlText(edit), error);
    {
      typename TControlBinding<Base>::GuardScope guard(this->Guard);
      SetControlText(edit, ValueToText(Current));
    }
    Base::ShowValue();
    return error || old != Current;
  }
  bool TakeFromControl(bool& force) override
  {
    QLineEdit* edit = Edit();
    if (!edit) return this->ErrorFlag();
    const bool before = this->ErrorFlag();
    bool error = before;
    const T v = TextToValue(ControlText(edit), error);
    this->SetErrorFlag(error);
    if (error != before) this->MarkForRefresh();
    if (v == Current) return error != before;
    Current = v;
    return true;
  }
  void ShowColour() override
  {
    if (QLineEdit* edit = Edit()) SetEditFontColor(edit, this->CurrentColour());
  }
  void DetachControl() override
  {
    this->ReleaseControl();
    Base::DetachControl();
  }

  void AttachControl(QLineEdit* edit)
  {
    this->Rebind(edit, EditHooks);
    if (!edit) return;
    ShowValue();
    ShowColour();
    edit->setEnabled(EnabledOnAttach());
  }
  QLineEdit* Edit() const { return this->template ControlAs<QLineEdit>(); }

  void SetXmlNode(IXmlElement* node) { XmlNode = node; }
  bool LoadFromXml() override
  {
    if (!XmlNode) return true;
    bool error = this->ErrorFlag();
    const T v = TextToValue(XmlNode->GetText(), error);
    this->SetErrorFlag(error);
    if (!error) LoadSettingValue(v);
    else ReportLoadProblem(TLoadProblem::lpValue, XmlNode->Path(), XmlNode->GetText());
    return !error;
  }
  bool SaveToXml() override
  {
    if (XmlNode) XmlNode->SetText(ValueToText(GetValue()));
    return true;
  }

protected:
  // A value read from the XML goes to the setting as a load (it leaves the accepted state).
  virtual void LoadSettingValue(T value) = 0;
  virtual bool EnabledOnAttach() { return true; }

  T Current{};
  T AcceptedValue{};
  IXmlElement* XmlNode = nullptr;
};
