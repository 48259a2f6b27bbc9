#pragma once
#include "foundation/ui/ZelFormUtils.h"
#include "model/XmlElement.h"
#include "model/ui/ControlBinding.h"

#include <QLineEdit>
#include <string>

// A number of type T that the user types into the binding's controls. A text the value cannot
// hold (no number, or one outside the range) is never taken, not even as its nearest limit: it
// stays as typed, red and pending, the value in force holds, and the search before a write finds
// it; Escape brings the value in force back.
template <class Base, class T> class TValueBinding : public TControlBinding<Base> {
public:
  template <class Setting> explicit TValueBinding(Setting& setting) : TControlBinding<Base>(setting) {}

  T GetValue() override { return Current; }
  bool SetValue(T value) override
  {
    if (value == Current) return false;
    Current = value;
    // A value from elsewhere (a file, the device, another control) replaces a refused text.
    Refused = false;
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
    // The value in force comes back into the control: nothing refused stays.
    Refused = false;
    this->SetErrorFlag(false);
    if (Current == AcceptedValue) return false;
    Current = AcceptedValue;
    return true;
  }

  bool TakeFromControl(bool&) override
  {
    if (!HasControls()) return this->ErrorFlag();
    const bool before = this->ErrorFlag();
    bool error = before;
    const T v = ParseControls(error);
    this->SetErrorFlag(error);
    Refused = error;
    if (error != before) this->MarkForRefresh();
    // A number outside the range, or no number, is never taken, not even as its nearest limit:
    // while it stands, the setting holds the value in force.
    const T taken = error ? AcceptedValue : v;
    if (taken == Current) return error != before;
    Current = taken;
    return true;
  }
  bool AcceptAndShow() override
  {
    // A refused text stays as typed, red and pending, rather than the value in force.
    if (Refused && HasControls()) {
      bool error = false;
      ParseControls(error);
      if (error) {
        this->KeepRefused();
        return false;
      }
    }
    return Base::AcceptAndShow();
  }

protected:
  // Whether the binding has its controls, and the value they stand for.
  virtual bool HasControls() const = 0;
  virtual T ParseControls(bool& error) = 0;

  T Current{};
  T AcceptedValue{};
  // The controls' text was refused by the last take; a value set from elsewhere or a revert ends it.
  bool Refused = false;
};

// A value of type T shown as text in an edit box; the kinds give the two conversions. Shared by the
// byte and the word edit bindings, which differ only in width and in how XML reaches the setting.
template <class Base, class T> class TEditBinding : public TValueBinding<Base, T> {
public:
  template <class Setting>
  TEditBinding(Setting& setting, QLineEdit* edit) : TValueBinding<Base, T>(setting)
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

  bool ControlDiffers(bool strict) override
  {
    QLineEdit* edit = Edit();
    if (!edit) {
      this->SetErrorFlag(false);
      return false;
    }
    bool error = this->ErrorFlag();
    const T v = this->ParseControls(error);
    this->SetErrorFlag(error);
    if (strict) return ValueToText(Current) != ControlText(edit);
    return error || v != Current;
  }
  bool ShowValue() override
  {
    QLineEdit* edit = Edit();
    if (!edit) return false;
    bool error = false;
    const T old = TextToValue(ControlText(edit), error);
    {
      typename TValueBinding<Base, T>::GuardScope guard(this->Guard);
      SetControlText(edit, ValueToText(Current));
    }
    Base::ShowValue();
    return error || old != Current;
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
    else ReportLoadProblem(TLoadProblem::lpValue, XmlNode->Path(), XmlNode->GetTextUtf8());
    return !error;
  }
  bool SaveToXml() override
  {
    if (XmlNode) XmlNode->SetText(ValueToText(this->GetValue()));
    return true;
  }

protected:
  bool HasControls() const override { return Edit() != nullptr; }
  T ParseControls(bool& error) override { return TextToValue(ControlText(Edit()), error); }
  // A value read from the XML goes to the setting as a load (it leaves the accepted state).
  virtual void LoadSettingValue(T value) = 0;
  virtual bool EnabledOnAttach() { return true; }

  using TValueBinding<Base, T>::Current;
  IXmlElement* XmlNode = nullptr;
};
