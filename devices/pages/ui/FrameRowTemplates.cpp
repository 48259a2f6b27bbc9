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

template <class W> Column Col(W* templ, W*& copy, const RowNaming& naming)
{
  return {templ, naming, [&copy](QWidget* w) { copy = static_cast<W*>(w); }};
}

void MakeColumns(std::vector<Column> columns, int row, const char* numberText)
{
  std::erase_if(columns, [](const Column& c) { return !c.templ; });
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

// Rows made by `make`; those before `count` bound by `bind`, the others hidden.
template <class W, class Make, class Bind> std::vector<W> Rows(int rows, int count, Make make, Bind bind)
{
  std::vector<W> made;
  for (int i = 0; i < rows; ++i) {
    const W& r = made.emplace_back(make(i));
    if (i < count) bind(i, r);
    else Hide(r);
  }
  return made;
}

// One column of a frame's templates: where it stands and where its template goes.
struct Place {
  ColumnPlace place;
  std::function<void(const pagectl::RowGeometry&, QWidget*, const Cell&)> make;
};

void Make(QLabel*& w, QWidget* page, const pagectl::RowGeometry& rows, const Cell& c)
{
  w = pagectl::RowLabel(page, rows, c.name, c.x, c.width);
}
void Make(QLineEdit*& w, QWidget* page, const pagectl::RowGeometry& rows, const Cell& c)
{
  w = pagectl::Edit(page, c.name, c.x, rows.top, c.width, rows.height, c.maxLength);
}
void Make(QCheckBox*& w, QWidget* page, const pagectl::RowGeometry& rows, const Cell& c)
{
  w = pagectl::Check(page, c.name, "", c.x, rows.top + 1, 18);
}

template <class W> Place At(W*& templ, const ColumnPlace& place)
{
  return {place, [&templ](const pagectl::RowGeometry& rows, QWidget* page, const Cell& c) { Make(templ, page, rows, c); }};
}

void MakePlaces(QWidget* page, const pagectl::RowGeometry& rows, std::vector<Place> places)
{
  std::erase_if(places, [](const Place& p) { return !p.place.cell.name; });
  std::stable_sort(places.begin(), places.end(), [](const Place& a, const Place& b) {
    return a.place.cell.x < b.place.cell.x;
  });
  for (const Place& p : places) {
    const Caption& c = p.place.caption;
    if (!c.name) continue;
    if (c.width) pagectl::Header(page, rows, c.name, c.text, c.x, c.width);
    else pagectl::Rotated(page, rows, c.name, c.text, c.x);
  }
  for (const Place& p : places) p.make(rows, page, p.place.cell);
}

} // namespace

OutputWidgets MakeTemplates(QWidget* page, const pagectl::RowGeometry& rows, const OutputLayout& l)
{
  OutputWidgets t;
  MakePlaces(page, rows,
             {At(t.Number, l.Number), At(t.Name, l.Name), At(t.StateL, l.StateL), At(t.StateH, l.StateH),
              At(t.Pulse, l.Pulse), At(t.PulseLength, l.PulseLength), At(t.Negate, l.Negate),
              At(t.Mention, l.Mention)});
  Hide(t);
  return t;
}

PhoneWidgets MakeTemplates(QWidget* page, const pagectl::RowGeometry& rows, const PhoneLayout& l)
{
  PhoneWidgets t;
  MakePlaces(page, rows,
             {At(t.Number, l.Number), At(t.Phone, l.Phone), At(t.Accept, l.Accept), At(t.Events, l.Events),
              At(t.Prefix, l.Prefix)});
  Hide(t);
  return t;
}

InputWidgets MakeTemplates(QWidget* page, const pagectl::RowGeometry& rows, const InputLayout& l)
{
  InputWidgets t;
  MakePlaces(page, rows,
             {At(t.Number, l.Number), At(t.Name, l.Name), At(t.StateL, l.StateL), At(t.StateH, l.StateH),
              At(t.MessLH, l.MessLH), At(t.MessHL, l.MessHL), At(t.LH, l.LH), At(t.HL, l.HL), At(t.Negate, l.Negate),
              At(t.Mention, l.Mention)});
  Hide(t);
  return t;
}

NamedWidgets MakeTemplates(QWidget* page, const pagectl::RowGeometry& rows, const NamedLayout& l)
{
  NamedWidgets t;
  MakePlaces(page, rows, {At(t.Number, l.Number), At(t.Name, l.Name), At(t.Mention, l.Mention)});
  Hide(t);
  return t;
}

OutputControls OutputWidgets::Controls() const { return {Name, StateL, StateH, Pulse, PulseLength, Negate, Mention}; }
PhoneControls PhoneWidgets::Controls() const { return {Phone, Accept, Events, Prefix}; }
InputControls InputWidgets::Controls() const { return {Name, StateL, StateH, MessLH, MessHL, LH, HL, Negate, Mention}; }

OutputWidgets MakeOutputRow(const OutputWidgets& t, int row, const OutputNames& n)
{
  OutputWidgets r;
  MakeColumns({Col(t.Number, r.Number, n.Number), Col(t.Name, r.Name, n.Name), Col(t.StateL, r.StateL, n.StateL),
               Col(t.StateH, r.StateH, n.StateH), Col(t.Pulse, r.Pulse, n.Pulse),
               Col(t.PulseLength, r.PulseLength, n.PulseLength), Col(t.Negate, r.Negate, n.Negate),
               Col(t.Mention, r.Mention, n.Mention)},
              row, n.NumberText);
  return r;
}

PhoneWidgets MakePhoneRow(const PhoneWidgets& t, int row, const PhoneNames& n)
{
  PhoneWidgets r;
  MakeColumns({Col(t.Number, r.Number, n.Number), Col(t.Phone, r.Phone, n.Phone), Col(t.Accept, r.Accept, n.Accept),
               Col(t.Events, r.Events, n.Events), Col(t.Prefix, r.Prefix, n.Prefix)},
              row, n.NumberText);
  return r;
}

InputWidgets MakeInputRow(const InputWidgets& t, int row, const InputNames& n)
{
  InputWidgets r;
  MakeColumns({Col(t.Number, r.Number, n.Number), Col(t.Name, r.Name, n.Name), Col(t.StateL, r.StateL, n.StateL),
               Col(t.StateH, r.StateH, n.StateH), Col(t.LH, r.LH, n.LH), Col(t.MessLH, r.MessLH, n.MessLH),
               Col(t.HL, r.HL, n.HL), Col(t.MessHL, r.MessHL, n.MessHL), Col(t.Negate, r.Negate, n.Negate),
               Col(t.Mention, r.Mention, n.Mention)},
              row, n.NumberText);
  return r;
}

NamedWidgets MakeNamedRow(const NamedWidgets& t, int row, const NamedNames& n)
{
  NamedWidgets r;
  MakeColumns({Col(t.Number, r.Number, n.Number), Col(t.Name, r.Name, n.Name), Col(t.Mention, r.Mention, n.Mention)},
              row, n.NumberText);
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
  return Rows<OutputWidgets>(
      rows, count, [&](int i) { return MakeOutputRow(templates, i, names); },
      [&](int i, const OutputWidgets& r) { BindOutputRow(module, plan(i), r.Controls(), i + 1); });
}

std::vector<PhoneWidgets> MakePhoneRows(VPluggedMemoryMap& module, const PhoneWidgets& templates, int rows,
                                        const std::function<PhoneRow(int)>& plan, const PhoneNames& names)
{
  return Rows<PhoneWidgets>(
      rows, rows, [&](int i) { return MakePhoneRow(templates, i, names); },
      [&](int i, const PhoneWidgets& r) { BindPhoneRow(module, plan(i), r.Controls(), i + 1); });
}

std::vector<NamedWidgets> MakeNamedRows(VPluggedMemoryMap& module, const NamedWidgets& templates, int rows, int count,
                                        const std::function<NamedRow(int)>& plan, const NamedNames& names,
                                        const char* hintKey, const char* hintCzech)
{
  return Rows<NamedWidgets>(
      rows, count, [&](int i) { return MakeNamedRow(templates, i, names); },
      [&](int i, const NamedWidgets& r) {
        const NamedRow row = plan(i);
        if (row.Name && r.Name) module.AddSetting(&row.Name->MakeDependant<VSVBA2TEdit>(r.Name));
        if (row.Mention && r.Mention)
          module.AddSetting(
              &row.Mention->MakeDependant<VSettingBit2Check>(r.Mention, NumberedHint(hintKey, hintCzech, i + 1)));
      });
}

} // namespace rowkit
