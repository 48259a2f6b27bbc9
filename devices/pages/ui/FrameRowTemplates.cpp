/*
 * Turns one hidden set of template controls into the repeated rows of a page frame and ties each
 * row to its settings. A table per kind of row pairs every control member with the members that
 * name and place it, and the generic code below walks that table, so one routine serves all kinds.
 * Placed builds the captions and templates from a layout, Copied clones them into a numbered row,
 * and Rows repeats this and then binds or hides each row. The templates must outlive the copying,
 * since each copy reads its position and look from them.
 */
#include "devices/pages/ui/FrameRowTemplates.h"

#include "controller/VPluggedMemoryMap.h"
#include "devices/pages/ui/FrameRows.h"
#include "model/ui/VSVBA2String.h"
#include "model/ui/VSettingBitBindings.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <tuple>
#include <type_traits>
#include <utility>

namespace rowkit {

namespace {

using Geometry = pagectl::RowGeometry;

// The columns of each kind of row: the widgets' members, and the members naming and placing each.
template <class W> struct Kind;
// The three tuples are matched by index alone, so they must list the same columns in the same
// order. Several columns share a type, so swapping two entries in one tuple still compiles and
// gives a control its neighbour's name or place. A new column needs an entry in all three.
template <> struct Kind<OutputWidgets> {
  using W = OutputWidgets;
  using N = OutputNames;
  using L = OutputLayout;
  static constexpr auto widgets = std::tuple{&W::Number, &W::Name, &W::StateL, &W::StateH, &W::Pulse, &W::PulseLength,
      &W::Negate, &W::Mention};
  static constexpr auto names = std::tuple{&N::Number, &N::Name, &N::StateL, &N::StateH, &N::Pulse, &N::PulseLength,
      &N::Negate, &N::Mention};
  static constexpr auto places = std::tuple{&L::Number, &L::Name, &L::StateL, &L::StateH, &L::Pulse, &L::PulseLength,
      &L::Negate, &L::Mention};
};
// Number is the label in front of the row and Phone the edit; PhoneControls calls that same edit
// Number.
template <> struct Kind<PhoneWidgets> {
  using W = PhoneWidgets;
  using N = PhoneNames;
  using L = PhoneLayout;
  static constexpr auto widgets = std::tuple{&W::Number, &W::Phone, &W::Accept, &W::Events, &W::Prefix};
  static constexpr auto names = std::tuple{&N::Number, &N::Phone, &N::Accept, &N::Events, &N::Prefix};
  static constexpr auto places = std::tuple{&L::Number, &L::Phone, &L::Accept, &L::Events, &L::Prefix};
};
template <> struct Kind<InputWidgets> {
  using W = InputWidgets;
  using N = InputNames;
  using L = InputLayout;
  static constexpr auto widgets = std::tuple{&W::Number, &W::Name, &W::StateL, &W::StateH, &W::MessLH, &W::MessHL,
      &W::LH, &W::HL, &W::Negate, &W::Mention};
  static constexpr auto names = std::tuple{&N::Number, &N::Name, &N::StateL, &N::StateH, &N::MessLH, &N::MessHL,
      &N::LH, &N::HL, &N::Negate, &N::Mention};
  static constexpr auto places = std::tuple{&L::Number, &L::Name, &L::StateL, &L::StateH, &L::MessLH, &L::MessHL,
      &L::LH, &L::HL, &L::Negate, &L::Mention};
};
template <> struct Kind<NamedWidgets> {
  using W = NamedWidgets;
  using N = NamedNames;
  using L = NamedLayout;
  static constexpr auto widgets = std::tuple{&W::Number, &W::Name, &W::Mention};
  static constexpr auto names = std::tuple{&N::Number, &N::Name, &N::Mention};
  static constexpr auto places = std::tuple{&L::Number, &L::Name, &L::Mention};
};

// Calls f(widget member, name member, place member) for each column of the kind.
template <class W, class F, size_t... I> void EachColumn(F&& f, std::index_sequence<I...>)
{
  (f(std::get<I>(Kind<W>::widgets), std::get<I>(Kind<W>::names), std::get<I>(Kind<W>::places)), ...);
}
template <class W, class F> void EachColumn(F&& f)
{
  // The widgets tuple sets the number of columns. A shorter names or places tuple fails to
  // compile, while extra entries in one would go unnoticed.
  EachColumn<W>(f, std::make_index_sequence<std::tuple_size_v<decltype(Kind<W>::widgets)>>{});
}

// One column of a row: its template, its naming or place, and where its copy or template goes.
struct Column {
  // Not null: a column without a template never gets an entry.
  QWidget* templ;
  RowNaming naming;
  // Stores the copy in its own typed member, so that labels, edits and check boxes can be sorted
  // together in one list.
  std::function<void(QWidget*)> put;
};

template <class W> W Copied(const W& templates, int row, const typename Kind<W>::N& names)
{
  // Starts with every member null, and a column without a template stays so. The put functions
  // hold a reference to this object, so they must run before it is returned.
  W r;
  std::vector<Column> columns;
  EachColumn<W>([&](auto widget, auto name, auto) {
    if (QWidget* t = templates.*widget)
      columns.push_back({t, names.*name, [&r, widget](QWidget* w) {
                           // CloneControl returns a plain QWidget, but it builds a label from a
                           // label, an edit from an edit and a check box from a check box, so the
                           // cast back to the member's type holds.
                           r.*widget = static_cast<std::remove_reference_t<decltype(r.*widget)>>(w);
                         }});
  });
  // From left to right, so Tab walks the row as it reads.
  std::stable_sort(columns.begin(), columns.end(), [](const Column& a, const Column& b) {
    // Columns at the same x keep their order in the table.
    return a.templ->x() < b.templ->x();
  });
  for (const Column& c : columns) {
    // Row 0 lies exactly over the hidden templates; row 2 lies 2 * 23 = 46 pixels lower.
    QWidget* copy = CloneControl(c.templ, 0, kRowPitch * row);
    // Each column counts from its own `first`. With the default phone names, row 0 gives
    // EditPhoneNumber0 but CheckAcceptSMSfrom1.
    if (c.naming.pattern) copy->setObjectName(RowName(c.naming.pattern, row + c.naming.first));
    // The shown number counts from FirstNumber, apart from the object names: phone row 0 reads
    // "T1" though its label is named LabelPhoneNumber0. Without a NumberText the label is emptied,
    // or it would keep the template's text.
    if (auto* label = qobject_cast<QLabel*>(copy))
      label->setText(names.NumberText ? RowName(names.NumberText, row + names.FirstNumber) : QString());
    // CloneControl hands its copy over hidden.
    copy->setVisible(true);
    c.put(copy);
  }
  return r;
}

template <class W> void Hidden(const W& r)
{
  EachColumn<W>([&r](auto widget, auto, auto) {
    if (QWidget* w = r.*widget) w->hide();
  });
}

// The type of the widget member picks the overload at compile time, and the reference lets it fill
// that member directly.
void Make(QLabel*& w, QWidget* page, const pagectl::RowGeometry& rows, const Cell& c)
{
  w = pagectl::RowLabel(page, rows, c.name, c.x, c.width);
}
void Make(QLineEdit*& w, QWidget* page, const pagectl::RowGeometry& rows, const Cell& c)
{
  w = pagectl::Edit(page, c.name, c.x, rows.top, c.width, rows.height, c.maxLength);
}
// A check box ignores the cell's width and maxLength: it is 18 pixels wide, has no text and sits
// one pixel below the row's top.
void Make(QCheckBox*& w, QWidget* page, const pagectl::RowGeometry& rows, const Cell& c)
{
  w = pagectl::Check(page, c.name, "", c.x, rows.top + 1, 18);
}

template <class W> W Placed(QWidget* page, const pagectl::RowGeometry& rows, const typename Kind<W>::L& layout)
{
  // The stored functions write into this object by reference, so they all have to run before the
  // return.
  W t;
  std::vector<std::pair<ColumnPlace, std::function<void()>>> places;
  EachColumn<W>([&](auto widget, auto, auto place) {
    const ColumnPlace& p = layout.*place;
    // A column whose cell has no name is dropped whole, its caption included. The place is
    // captured by value, while the page geometry is only referenced.
    if (p.cell.name) places.push_back({p, [&t, widget, page, &rows, p] { Make(t.*widget, page, rows, p.cell); }});
  });
  // The captions follow the order of their columns' cells, not their own x.
  std::stable_sort(places.begin(), places.end(),
                   [](const auto& a, const auto& b) { return a.first.cell.x < b.first.cell.x; });
  for (const auto& [p, make] : places) {
    const Caption& c = p.caption;
    if (!c.name) continue;
    if (c.width) pagectl::Header(page, rows, c.name, c.text, c.x, c.width);
    else pagectl::Rotated(page, rows, c.name, c.text, c.x);
  }
  // Only now are the controls created, after all captions, in the same order from left to right.
  for (const auto& place : places) place.second();
  // Hidden templates keep their geometry, which the copies are later measured from.
  Hidden(t);
  return t;
}

// Rows made by `make`; those before `count` bound by `bind`, the others hidden.
template <class W, class Make, class Bind> std::vector<W> Rows(int rows, int count, Make make, Bind bind)
{
  std::vector<W> made;
  for (int i = 0; i < rows; ++i) {
    // The reference is good only until the next emplace_back, which may move the rows. The binders
    // must take the control pointers out of it and not keep the row itself.
    const W& r = made.emplace_back(make(i));
    // With 8 rows and a count of 5, rows 0 to 4 are bound and 5 to 7 hidden. A count above `rows`
    // binds them all, and a count of 0 hides them all. The hidden rows are still made and
    // returned.
    if (i < count) bind(i, r);
    else Hidden(r);
  }
  return made;
}

} // namespace

// The values are matched by position to the members of OutputControls. The first five are all
// edits, so a change of order there would compile and bind the wrong ones.
OutputControls OutputWidgets::Controls() const { return {Name, StateL, StateH, Pulse, PulseLength, Negate, Mention}; }
PhoneControls PhoneWidgets::Controls() const { return {Phone, Accept, Events, Prefix}; }
InputControls InputWidgets::Controls() const { return {Name, StateL, StateH, MessLH, MessHL, LH, HL, Negate, Mention}; }

// One kind's calls, on its own columns.
OutputWidgets MakeTemplates(QWidget* page, const Geometry& rows, const OutputLayout& l) { return Placed<OutputWidgets>(page, rows, l); }
PhoneWidgets MakeTemplates(QWidget* page, const Geometry& rows, const PhoneLayout& l) { return Placed<PhoneWidgets>(page, rows, l); }
InputWidgets MakeTemplates(QWidget* page, const Geometry& rows, const InputLayout& l) { return Placed<InputWidgets>(page, rows, l); }
NamedWidgets MakeTemplates(QWidget* page, const Geometry& rows, const NamedLayout& l) { return Placed<NamedWidgets>(page, rows, l); }
// Copied takes the kind from the type of the templates, which in turn fixes the type of names it
// accepts.
OutputWidgets MakeRow(const OutputWidgets& t, int row, const OutputNames& names) { return Copied(t, row, names); }
PhoneWidgets MakeRow(const PhoneWidgets& t, int row, const PhoneNames& names) { return Copied(t, row, names); }
InputWidgets MakeRow(const InputWidgets& t, int row, const InputNames& names) { return Copied(t, row, names); }
NamedWidgets MakeRow(const NamedWidgets& t, int row, const NamedNames& names) { return Copied(t, row, names); }
void Hide(const OutputWidgets& row) { Hidden(row); }
void Hide(const PhoneWidgets& row) { Hidden(row); }
void Hide(const InputWidgets& row) { Hidden(row); }
void Hide(const NamedWidgets& row) { Hidden(row); }

// The plan is asked only for rows below `count`, so it needs no answer for rows the unit lacks.
std::vector<OutputWidgets> MakeOutputRows(VPluggedMemoryMap& module, const OutputWidgets& templates, int rows,
                                          int count, const std::function<OutputRow(int)>& plan,
                                          const OutputNames& names, Hint mention)
{
  return Rows<OutputWidgets>(
      rows, count, [&](int i) { return MakeRow(templates, i, names); },
      [&](int i, const OutputWidgets& r) {
        // Uses the same FirstNumber as the row's label, so the number in a hint agrees with the
        // one shown: row 0 is number 1 by default.
        BindOutputRow(module, plan(i), r.Controls(), i + names.FirstNumber, mention);
      });
}

std::vector<InputWidgets> MakeInputRows(VPluggedMemoryMap& module, const InputWidgets& templates, int rows, int count,
                                        const std::function<InputRow(int)>& plan, const InputNames& names,
                                        Hint mention)
{
  return Rows<InputWidgets>(
      rows, count, [&](int i) { return MakeRow(templates, i, names); },
      [&](int i, const InputWidgets& r) {
        BindInputRow(module, plan(i), r.Controls(), i + names.FirstNumber, mention);
      });
}

std::vector<PhoneWidgets> MakePhoneRows(VPluggedMemoryMap& module, const PhoneWidgets& templates, int rows,
                                        const std::function<PhoneRow(int)>& plan, const PhoneNames& names)
{
  // The row count is passed for both limits, so every phone row is bound and none hidden; the plan
  // must answer for each.
  return Rows<PhoneWidgets>(
      rows, rows, [&](int i) { return MakeRow(templates, i, names); },
      [&](int i, const PhoneWidgets& r) { BindPhoneRow(module, plan(i), r.Controls(), i + names.FirstNumber); });
}

std::vector<NamedWidgets> MakeNamedRows(VPluggedMemoryMap& module, const NamedWidgets& templates, int rows, int count,
                                        const std::function<NamedRow(int)>& plan, const NamedNames& names,
                                        const char* hintKey, const char* hintCzech)
{
  return Rows<NamedWidgets>(
      rows, count, [&](int i) { return MakeRow(templates, i, names); },
      [&](int i, const NamedWidgets& r) {
        // These rows have no binder in the row kit, so their two columns are bound here. Each
        // needs both its setting and its control, and one may be bound without the other.
        const NamedRow row = plan(i);
        if (row.Name && r.Name) module.AddSetting(&row.Name->MakeDependant<VSVBA2TEdit>(r.Name));
        if (row.Mention && r.Mention)
          module.AddSetting(
              &row.Mention->MakeDependant<VSettingBit2Check>(r.Mention,
                                                             NumberedHint(hintKey, hintCzech, i + names.FirstNumber)));
      });
}

} // namespace rowkit
