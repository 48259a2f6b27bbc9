#include "devices/pages/ui/FrameRowTemplates.h"

#include "controller/VPluggedMemoryMap.h"
#include "devices/pages/ui/FrameRows.h"
#include "model/ui/VSVBA2String.h"
#include "model/ui/VSettingBitBindings.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <initializer_list>

namespace rowkit {

namespace {

// One column of a row: its template, its naming and where its copy goes.
struct Column {
  QWidget* templ;
  RowNaming naming;
  std::function<void(QWidget*)> put;
};

template <class W> void Add(std::vector<Column>& columns, W* templ, W*& copy, const RowNaming& naming)
{
  if (templ) columns.push_back({templ, naming, [&copy](QWidget* w) { copy = static_cast<W*>(w); }});
}

void MakeColumns(std::vector<Column> columns, int row, const char* numberText)
{
  std::stable_sort(columns.begin(), columns.end(), [](const Column& a, const Column& b) {
    return a.templ->x() < b.templ->x();
  });
  for (const Column& c : columns) {
    QWidget* copy = CloneControl(c.templ, 0, kRowPitch * row);
    if (c.naming.pattern) copy->setObjectName(RowName(c.naming.pattern, row + c.naming.first));
    if (auto* label = qobject_cast<QLabel*>(copy))
      label->setText(numberText ? RowName(numberText, row + 1) : QString());
    copy->setVisible(true);
    c.put(copy);
  }
}

void HideAll(std::initializer_list<QWidget*> widgets)
{
  for (QWidget* w : widgets)
    if (w) w->hide();
}

} // namespace

OutputControls OutputWidgets::Controls() const { return {Name, StateL, StateH, Pulse, PulseLength, Negate, Mention}; }
PhoneControls PhoneWidgets::Controls() const { return {Phone, Accept, Events, Prefix}; }
InputControls InputWidgets::Controls() const
{
  return {Name, StateL, StateH, MessLH, MessHL, LH, HL, Negate, Mention};
}

OutputWidgets MakeOutputRow(const OutputWidgets& t, int row, const OutputNames& names)
{
  OutputWidgets r;
  std::vector<Column> columns;
  Add(columns, t.Number, r.Number, names.Number);
  Add(columns, t.Name, r.Name, names.Name);
  Add(columns, t.StateL, r.StateL, names.StateL);
  Add(columns, t.StateH, r.StateH, names.StateH);
  Add(columns, t.Pulse, r.Pulse, names.Pulse);
  Add(columns, t.PulseLength, r.PulseLength, names.PulseLength);
  Add(columns, t.Negate, r.Negate, names.Negate);
  Add(columns, t.Mention, r.Mention, names.Mention);
  MakeColumns(std::move(columns), row, names.NumberText);
  return r;
}

PhoneWidgets MakePhoneRow(const PhoneWidgets& t, int row, const PhoneNames& names)
{
  PhoneWidgets r;
  std::vector<Column> columns;
  Add(columns, t.Number, r.Number, names.Number);
  Add(columns, t.Phone, r.Phone, names.Phone);
  Add(columns, t.Accept, r.Accept, names.Accept);
  Add(columns, t.Events, r.Events, names.Events);
  Add(columns, t.Prefix, r.Prefix, names.Prefix);
  MakeColumns(std::move(columns), row, names.NumberText);
  return r;
}

InputWidgets MakeInputRow(const InputWidgets& t, int row, const InputNames& names)
{
  InputWidgets r;
  std::vector<Column> columns;
  Add(columns, t.Number, r.Number, names.Number);
  Add(columns, t.Name, r.Name, names.Name);
  Add(columns, t.StateL, r.StateL, names.StateL);
  Add(columns, t.StateH, r.StateH, names.StateH);
  Add(columns, t.LH, r.LH, names.LH);
  Add(columns, t.MessLH, r.MessLH, names.MessLH);
  Add(columns, t.HL, r.HL, names.HL);
  Add(columns, t.MessHL, r.MessHL, names.MessHL);
  Add(columns, t.Negate, r.Negate, names.Negate);
  Add(columns, t.Mention, r.Mention, names.Mention);
  MakeColumns(std::move(columns), row, names.NumberText);
  return r;
}

NamedWidgets MakeNamedRow(const NamedWidgets& t, int row, const NamedNames& names)
{
  NamedWidgets r;
  std::vector<Column> columns;
  Add(columns, t.Number, r.Number, names.Number);
  Add(columns, t.Name, r.Name, names.Name);
  Add(columns, t.Mention, r.Mention, names.Mention);
  MakeColumns(std::move(columns), row, names.NumberText);
  return r;
}

void Hide(const OutputWidgets& r)
{
  HideAll({r.Number, r.Name, r.StateL, r.StateH, r.Pulse, r.PulseLength, r.Negate, r.Mention});
}

void Hide(const PhoneWidgets& r) { HideAll({r.Number, r.Phone, r.Accept, r.Events, r.Prefix}); }

void Hide(const InputWidgets& r)
{
  HideAll({r.Number, r.Name, r.StateL, r.StateH, r.MessLH, r.MessHL, r.LH, r.HL, r.Negate, r.Mention});
}

void Hide(const NamedWidgets& r) { HideAll({r.Number, r.Name, r.Mention}); }

std::vector<OutputWidgets> MakeOutputRows(VPluggedMemoryMap& module, const OutputWidgets& templates, int rows,
                                          int count, const std::function<OutputRow(int)>& plan,
                                          const OutputNames& names)
{
  std::vector<OutputWidgets> made;
  for (int i = 0; i < rows; ++i) {
    const OutputWidgets& r = made.emplace_back(MakeOutputRow(templates, i, names));
    if (i < count) BindOutputRow(module, plan(i), r.Controls(), i + 1);
    else Hide(r);
  }
  return made;
}

std::vector<PhoneWidgets> MakePhoneRows(VPluggedMemoryMap& module, const PhoneWidgets& templates, int rows,
                                        const std::function<PhoneRow(int)>& plan, const PhoneNames& names)
{
  std::vector<PhoneWidgets> made;
  for (int i = 0; i < rows; ++i) {
    const PhoneWidgets& r = made.emplace_back(MakePhoneRow(templates, i, names));
    BindPhoneRow(module, plan(i), r.Controls(), i + 1);
  }
  return made;
}

std::vector<NamedWidgets> MakeNamedRows(VPluggedMemoryMap& module, const NamedWidgets& templates, int rows, int count,
                                        const std::function<NamedRow(int)>& plan, const NamedNames& names,
                                        const char* hintKey, const char* hintCzech)
{
  std::vector<NamedWidgets> made;
  for (int i = 0; i < rows; ++i) {
    const NamedWidgets& r = made.emplace_back(MakeNamedRow(templates, i, names));
    if (i >= count) {
      Hide(r);
      continue;
    }
    const NamedRow row = plan(i);
    if (row.Name && r.Name) module.AddSetting(&row.Name->MakeDependant<VSVBA2TEdit>(r.Name));
    if (row.Mention && r.Mention)
      module.AddSetting(
          &row.Mention->MakeDependant<VSettingBit2Check>(r.Mention, NumberedHint(hintKey, hintCzech, i + 1)));
  }
  return made;
}

} // namespace rowkit
