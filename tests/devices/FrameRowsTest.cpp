// Every device type's page frame against its module's row plans: each digital-output, phone and
// digital-input row the module lays out shows with its caption, every control of the row is bound to
// that row's own setting (a value set on the setting shows in the control, an edit of the control
// reaches that setting), its check boxes carry the hint with the row's number, and the rows beyond
// the unit's count stay hidden. The controls are found as a user meets them: by their object names,
// or by their place in a scrolled list.
#include "TableFrames.h"
#include "TableRows.h"
#include "devices/a-series/DeviceRig.h"

#include "controller/ui/AppServices.h"
#include "devices/a-series/A4Records.h"
#include "devices/a-series/NewLayoutMap.h"
#include "devices/a-series/ui/TFrameKXA7.h"
#include "devices/adc-term/AnalogUnitBuild.h"
#include "devices/adc-term/VPluggedMemoryMap23__D3__82.h"
#include "devices/adc-term/VPluggedMemoryMap30__D3__82.h"
#include "devices/adc-term/VPluggedMemoryMap31__D3__82.h"
#include "devices/legacy/VPluggedMemoryMap01DA0_123_01.h"
#include "devices/legacy/VPluggedMemoryMap08__D3__02.h"
#include "devices/legacy/ui/OlderPageFrame.h"
#include "devices/legacy/ui/TFrameKX4X.h"
#include "devices/ui/DeviceFrames.h"
#include "foundation/ui/TIACheckControl.h"
#include "model/VSettingVarByteArray.h"
#include "support/LanguageState.h"
#include "support/TempSettings.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>

#include <array>
#include <functional>

namespace kxtest {
namespace {

// One control of a row and the setting the plan gives it: a text or a bit.
struct Cell {
  const char* what;
  QWidget* control;
  VSettingVarByteArray* text = nullptr;
  VSettingBit* bit = nullptr;
  QString hint;        // a check box's hint; empty: not asked
  bool phone = false;  // a phone number, kept coded
};

Cell Text(const char* what, QWidget* control, VSettingVarByteArray* text, bool phone = false)
{
  return {what, control, text, nullptr, QString(), phone};
}
Cell Bit(const char* what, QWidget* control, VSettingBit* bit, const QString& hint = {})
{
  return {what, control, nullptr, bit, hint, false};
}

// One row of a plan as the frame shows it; a scrolled list first moves its bar to `position`.
struct ShownRow {
  std::string what;
  QLabel* label;
  QString caption;
  std::vector<Cell> cells;
  QScrollBar* bar = nullptr;
  int position = 0;
};
ShownRow Row(std::string what, QLabel* label, const QString& caption, std::vector<Cell> cells = {},
             QScrollBar* bar = nullptr, int position = 0)
{
  return {std::move(what), label, caption, std::move(cells), bar, position};
}

struct FramePlan {
  std::vector<ShownRow> rows;
  std::vector<QWidget*> hidden;  // the controls of rows beyond the unit's count
};

// A check box's hint: its language key with the row's number (the test's language gives every key
// as itself and a "%1").
const char* const kAccept = "HintAcceptSMSfrom";
const char* const kEvents = "HintEventsTo";
const char* const kOutNegate = "HintDigOutCpl";
const char* const kOutMention = "HintDigOutMentS";
const char* const kOutMentionShort = "HintDigOutMent";
const char* const kInLH = "HintDigInLH";
const char* const kInHL = "HintDigInHL";
const char* const kInNegate = "HintDigInCpl";
const char* const kInMention = "HintDigInMentS";
const char* const kInMentionShort = "HintDigInMent";
const char* const kInFax = "HintDigInFaxLH";
QString Hint(const char* key, int number) { return QString::fromLatin1(key) + " " + QString::number(number); }

class Named {
public:
  explicit Named(QWidget& frame) : frame_(frame) {}
  template <class W = QWidget> W* operator()(const char* pattern, int number) const
  {
    const QString name = QString::fromLatin1(pattern).arg(number);
    auto* w = frame_.findChild<W*>(name);
    EXPECT_NE(w, nullptr) << name.toStdString();
    return w;
  }
  QLabel* Label(const char* pattern, int number) const { return operator()<QLabel>(pattern, number); }

private:
  QWidget& frame_;
};

// Phone rows on named controls: label and number counted from 0, the check boxes from `checkBase`.
void PhoneRows(FramePlan& plan, const Named& n, const std::vector<older::PhoneRow>& phones, const older::OptionByte& accept,
               const older::OptionByte* events, int first, int checkBase)
{
  for (int i = 0; i < int(phones.size()); ++i) {
    const int number = i + first, c = i + checkBase;
    ShownRow row = Row("phone " + std::to_string(number), n.Label("LabelPhoneNumber%1", i), QStringLiteral("T%1").arg(number));
    row.cells.push_back(Text("number", n("EditPhoneNumber%1", i), phones[size_t(i)].Number, true));
    row.cells.push_back(Bit("accept", n("CheckAcceptSMSfrom%1", c), accept.Bit(i), Hint(kAccept, number)));
    if (events) row.cells.push_back(Bit("events", n("CheckEventsTo%1", c), events->Bit(i), Hint(kEvents, number)));
    if (phones[size_t(i)].Prefix)
      row.cells.push_back(Text("prefix", n("EditPhonePrefix%1", i), phones[size_t(i)].Prefix));
    plan.rows.push_back(std::move(row));
  }
}

// Output rows on named controls; `k` gives a row's number in the control names.
struct OutputNames {
  const char *pulse = "EditDoutPulse%1", *negate = "CheckDigOutCpl%1", *mention = "CheckDigOutMent%1";
  const char* mentionHint = kOutMention;
};
void OutputRows(FramePlan& plan, const Named& n, std::span<const older::OutputRow> outputs, int shown,
                const older::OptionByte& negate, const older::OptionByte& mention, int first,
                const std::function<int(int)>& k, const OutputNames& names = {})
{
  for (int i = 0; i < int(outputs.size()) && i < shown; ++i) {
    const int number = i + first, c = k(i);
    const older::OutputRow& o = outputs[size_t(i)];
    ShownRow row = Row("output " + std::to_string(number), n.Label("LabelDout%1", c), QString::number(number));
    row.cells = {Text("name", n("EditDoutName%1", c), o.Name),
                 Text("state L", n("EditDoutStateL%1", c), o.StateL),
                 Text("state H", n("EditDoutStateH%1", c), o.StateH),
                 Bit("negate", n(names.negate, c), negate.Bit(i), Hint(kOutNegate, number)),
                 Bit("mention", n(names.mention, c), mention.Bit(i), Hint(names.mentionHint, number))};
    if (o.Pulse) row.cells.push_back(Text("pulse", n(names.pulse, c), o.Pulse));
    plan.rows.push_back(std::move(row));
  }
}

// Input rows on named controls; the bits of input i are bit i % 8 of byte i / 8.
struct InputBitBytes {
  std::span<const older::OptionByte> lh, hl, negate, mention;
};
void InputRows(FramePlan& plan, const Named& n, std::span<const older::InputRow> inputs, int shown,
               const InputBitBytes& bits, int first, const std::function<int(int)>& label,
               const std::function<int(int)>& k, const char* mentionHint = kInMention)
{
  for (int i = 0; i < int(inputs.size()) && i < shown; ++i) {
    const int number = i + first, c = k(i);
    const older::InputRow& in = inputs[size_t(i)];
    const auto bit = [i](std::span<const older::OptionByte> bytes) { return bytes[size_t(i / 8)].Bit(i % 8); };
    ShownRow row = Row("input " + std::to_string(number), n.Label("LabelDin%1", label(i)), QString::number(number));
    row.cells = {Text("name", n("EditDinName%1", label(i)), in.Name),
                 Text("state L", n("EditDinStateL%1", c), in.StateL),
                 Text("state H", n("EditDinStateH%1", c), in.StateH),
                 Bit("L->H", n("CheckDinMessLH%1", c), bit(bits.lh), Hint(kInLH, number)),
                 Text("L->H text", n("EditDinMessLH%1", c), in.MessLH),
                 Bit("H->L", n("CheckDinMessHL%1", c), bit(bits.hl), Hint(kInHL, number)),
                 Text("H->L text", n("EditDinMessHL%1", c), in.MessHL),
                 Bit("negate", n("CheckDigInCpl%1", c), bit(bits.negate), Hint(kInNegate, number)),
                 Bit("mention", n("CheckDigInMent%1", c), bit(bits.mention), Hint(mentionHint, number))};
    plan.rows.push_back(std::move(row));
  }
}

// The named controls of the rows from `from` on, which a unit with fewer rows hides.
void Hidden(FramePlan& plan, QWidget& frame, std::initializer_list<const char*> patterns, int from, int to)
{
  for (int c = from; c <= to; ++c)
    for (const char* p : patterns)
      if (QWidget* w = frame.findChild<QWidget*>(QString::fromLatin1(p).arg(c))) plan.hidden.push_back(w);
      else ADD_FAILURE() << "no control " << QString::fromLatin1(p).arg(c).toStdString();
}

std::vector<older::PhoneRow> Phones(std::span<const older::PhoneRow> rows) { return {rows.begin(), rows.end()}; }
const auto fromOne = [](int i) { return i + 1; };

// The new layout: the rows of scrolled lists, each item at row (item - position).
void NewLayoutRows(FramePlan& plan, VNewLayoutMap& m, TFrameKXA7& f)
{
  const int outputs = m.DigitalOutputCount(), rows = int(f.DigitalOutputRows.size());
  for (int i = 0; i < outputs; ++i) {
    const VA4DigOutput* o = m.DigitalOutput(i);
    const int position = std::max(0, i - rows + 1);
    const DigitalOutputRow& c = f.DigitalOutputRows[size_t(i - position)];
    ShownRow row = Row("output " + std::to_string(i + 1), c.Label, QString::fromStdString(o->Caption));
    row.bar = f.SBarDigOut;
    row.position = position;
    row.cells = {Text("name", c.Name, o->Texts[0]),
                 Text("state L", c.StateL, o->Texts[1]),
                 Text("state H", c.StateH, o->Texts[2]),
                 Text("pulse", c.Imp, o->Texts[3]),
                 Bit("mention", c.Ment, o->FlagBits->GetBit(5), Hint(kOutMention, i + 1)),
                 Bit("negate", c.Cpl, o->FlagBits->GetBit(7), Hint(kOutNegate, i + 1))};
    plan.rows.push_back(std::move(row));
  }
  for (int r = outputs; r < rows; ++r) plan.hidden.push_back(f.DigitalOutputRows[size_t(r)].Name);
  // The input rows list the inputs the frame chose (a power input may stand on fixed controls): each
  // listed row is the input its caption names.
  const int listed = f.DigitalInputList.Count(), inRows = int(f.DigitalInputRows.size());
  for (int item = 0; item < listed; ++item) {
    const int position = std::max(0, item - inRows + 1);
    f.SBarDigIn->setValue(position);
    const DigitalInputRow& c = f.DigitalInputRows[size_t(item - position)];
    const VA4DigInput* in = nullptr;
    for (int j = 0; j <= m.DigitalInputCount(); ++j)
      if (VA4DigInput* x = m.DigitalInput(j); x && QString::fromStdString(x->Caption) == c.Label->text()) in = x;
    if (!in) {
      ADD_FAILURE() << "input row " << item << " shows \"" << c.Label->text().toStdString() << "\", no input's caption";
      continue;
    }
    ShownRow row = Row("input " + in->Caption, c.Label, QString::fromStdString(in->Caption));
    row.bar = f.SBarDigIn;
    row.position = position;
    row.cells = {Text("name", c.Name, in->Name), Text("state L", c.StateL, in->StateL), Text("state H", c.StateH, in->StateH)};
    if (in->FlagBits) {
      row.cells.push_back(Bit("mention", c.Ment, in->FlagBits->GetBit(5)));
      row.cells.push_back(Bit("negate", c.Cpl, in->FlagBits->GetBit(7)));
    }
    plan.rows.push_back(std::move(row));
  }
  f.SBarDigIn->setValue(0);
  for (int r = listed; r < inRows; ++r) plan.hidden.push_back(f.DigitalInputRows[size_t(r)].Name);
}

// The 07/08-D3-02: output rows of pulse commands and negations; input rows scrolled over the inputs.
void Kx4xRows(FramePlan& plan, VPluggedMemoryMap08__D3__02& m, TFrameKX4X& f)
{
  TKx4xSettings& s = m.Kx4x;
  for (int i = 0; i < TKx4xSettings::kOutputs; ++i) {
    const rowkit::OutputWidgets& c = f.OutputRows.at(size_t(i));
    plan.rows.push_back(Row("output " + std::to_string(i + 1), c.Number, QString::number(i + 1),
                            {Text("pulse", c.Pulse, s.Outputs[size_t(i)].Pulse),
                             Bit("negate", c.Negate, s.DoutNegate.Bit(i), Hint(kOutNegate, i + 1))}));
  }
  const int inputs = m.ShownInputs();
  for (int i = 0; i < inputs; ++i) {
    const int position = std::max(0, i - 7);
    const TDigInVis& c = f.InputRows[i - position];
    const auto bit = [i](auto& bytes) { return bytes[size_t(i / 8)].Bit(i % 8); };
    plan.rows.push_back(Row("input " + std::to_string(i + 1), c.Number, QString::number(i + 1),
                            {Text("L->H text", c.MessLH, s.Inputs[size_t(i)].MessLH),
                             Bit("L->H", c.CheckLH, bit(s.DinLH), Hint(kInLH, i + 1)),
                             Bit("fax", c.CheckFax, bit(s.DinFax), Hint(kInFax, i + 1)),
                             Bit("display", c.Display, bit(s.DinDisplay))},
                            f.SBarDigIn, position));
  }
  for (int r = inputs; r < 8; ++r) plan.hidden.push_back(f.InputRows[r].MessLH);
}

// The 30-D3-82: 32 inputs on eight scrolled rows, named by their place.
void Term30InputRows(FramePlan& plan, VPluggedMemoryMap30__D3__82& m, QWidget& frame, const Named& n)
{
  auto* bar = frame.findChild<QScrollBar*>("SBarDigIn");
  ASSERT_NE(bar, nullptr);
  for (int i = 0; i < kxterm::kInputs; ++i) {
    const int position = std::max(0, i - 7), r = i - position;
    const kxterm::Input& in = m.Inputs[size_t(i)];
    plan.rows.push_back(Row("input " + std::to_string(i + 1), n.Label("LabelDin%1", r), QString::number(i + 1),
                            {Text("name", n("EditDinName%1", r), in.Name),
                             Text("state L", n("EditDinStateL%1", r), in.StateL),
                             Text("state H", n("EditDinStateH%1", r), in.StateH),
                             Text("L->H text", n("EditDinMsgLH%1", r), in.MessLH),
                             Text("H->L text", n("EditDinMsgHL%1", r), in.MessHL),
                             Bit("L->H", n("CheckDinLH%1", r), m.DinLH.Bit(i), Hint(kInLH, i + 1)),
                             Bit("H->L", n("CheckDinHL%1", r), m.DinHL.Bit(i), Hint(kInHL, i + 1)),
                             Bit("mention", n("CheckDinMent%1", r), m.DinMention.Bit(i), Hint(kInMention, i + 1)),
                             Bit("negate", n("CheckDinCpl%1", r), m.DinInvert.Bit(i), Hint(kInNegate, i + 1))},
                            bar, position));
  }
}

// The rows of the module's plans and where its frame shows them.
FramePlan PlanOf(VPluggedMemoryMap& module, QWidget& frame)
{
  FramePlan plan;
  const Named n(frame);
  if (auto* m = dynamic_cast<VNewLayoutMap*>(&module)) {
    NewLayoutRows(plan, *m, *qobject_cast<TFrameKXA7*>(&frame));
  } else if (auto* m = dynamic_cast<VPluggedMemoryMap08__D3__02*>(&module)) {
    Kx4xRows(plan, *m, *qobject_cast<TFrameKX4X*>(&frame));
  } else if (auto* m = dynamic_cast<VAnalogUnitMap*>(&module)) {
    const TAnalogUnitSettings& u = m->Unit;
    PhoneRows(plan, n, u.Phones, u.Accept, &u.Events, 1, 1);
    OutputRows(plan, n, u.Outputs, m->OutputCount(), u.DoutNegate, u.DoutMention, 1, fromOne);
    Hidden(plan, frame, {"EditDoutName%1", "CheckDigOutCpl%1"}, m->OutputCount() + 1, TAnalogUnitSettings::kRows);
    // The 23-D3-82's page has no input rows.
    if (!dynamic_cast<VPluggedMemoryMap23__D3__82*>(m)) {
      InputRows(plan, n, u.Inputs, m->InputCount(), {u.DinLH, u.DinHL, u.DinNegate, u.DinMention}, 1, fromOne, fromOne);
      Hidden(plan, frame, {"EditDinName%1", "CheckDigInCpl%1"}, m->InputCount() + 1, TAnalogUnitSettings::kRows);
    }
  } else if (auto* m = dynamic_cast<VPluggedMemoryMap30__D3__82*>(&module)) {
    const TOlderSettings& s = m->Settings;
    PhoneRows(plan, n, Phones(s.Phones), s.Accept, &s.Events, 1, 0);
    const std::vector<older::OutputRow> outputs(m->Outputs.begin(), m->Outputs.end());
    OutputRows(plan, n, outputs, kxterm::kShownOutputs, m->DoutNegate.Bytes[0], m->DoutMention.Bytes[0], 1, fromOne,
               {"EditDoutImp%1", "CheckDoutCpl%1", "CheckDoutMent%1"});
    Term30InputRows(plan, *m, frame, n);
  } else if (auto* m = dynamic_cast<VPluggedMemoryMap31__D3__82*>(&module)) {
    const TOlderSettings& s = m->Settings;
    // The outputs' page never shows.
    PhoneRows(plan, n, Phones(s.Phones), s.Accept, m->HasEventsTo() ? &s.Events : nullptr, 1, 1);
  } else if (auto* m = dynamic_cast<VOlderLayoutMap*>(&module)) {
    // The 01-DA counts its rows from 0 on the screen, in the names and in the hints, with the short
    // mention hints; the others from 1, some names from 0.
    const TOlderSettings& s = m->Settings;
    const int first = s.FirstRowNumber;
    const bool kx2 = dynamic_cast<VPluggedMemoryMap01DA0_123_01*>(m) != nullptr;
    const auto k = [kx2](int i) { return kx2 ? i : i + 1; };
    const bool fromOneNames = qobject_cast<TOlderPageFrame*>(&frame)->Form.inputNamesFromOne;
    PhoneRows(plan, n, Phones(s.Phones), s.Accept, &s.Events, first, 0);
    OutputRows(plan, n, s.Outputs, older::kRows, s.DoutNegate, s.DoutMention, first, k,
               {.mentionHint = kx2 ? kOutMentionShort : kOutMention});
    const std::array<older::OptionByte, 1> lh{s.DinLH}, hl{s.DinHL}, negate{s.DinNegate}, mention{s.DinMention};
    InputRows(plan, n, s.Inputs, older::kRows, {lh, hl, negate, mention}, first,
              [&](int i) { return fromOneNames ? k(i) : i; }, k, kx2 ? kInMentionShort : kInMention);
  } else {
    ADD_FAILURE() << "no plan known for this module";
  }
  return plan;
}

// A widget's tab pages in front, so that what it shows is what a user sees.
void BringForward(QWidget* w)
{
  for (; w && w->parentWidget(); w = w->parentWidget())
    if (auto* stack = qobject_cast<QStackedWidget*>(w->parentWidget())) stack->setCurrentWidget(w);
}

class FrameRows : public ::testing::TestWithParam<TableRow> {
protected:
  FrameRows()
  {
    for (const char* key : {kAccept, kEvents, kOutNegate, kOutMention, kOutMentionShort, kInLH, kInHL, kInNegate,
                            kInMention, kInMentionShort, kInFax})
      rig.window.language.texts[key] = std::string(key) + " %1";
  }
  void Accept() { rig.controller->SettingsRoot()->RequestAccept(); }

  // Each of two texts typed into the control reaches the row's setting; each set on the setting
  // shows in the control.
  void CheckText(const ShownRow& row, const Cell& c, int serial)
  {
    auto* edit = qobject_cast<QLineEdit*>(c.control);
    ASSERT_NE(edit, nullptr) << c.what;
    const std::string where = row.what + " " + c.what;
    std::string before = c.text->GetBytes();
    std::array<std::string, 2> bytes;
    const std::array<QString, 2> typed = {
        c.phone ? QStringLiteral("+4206021%1").arg(serial, 5, 10, QLatin1Char('0')) : QStringLiteral("V%1").arg(serial),
        c.phone ? QStringLiteral("+4206022%1").arg(serial, 5, 10, QLatin1Char('0')) : QStringLiteral("W%1").arg(serial)};
    for (size_t t = 0; t < 2; ++t) {
      edit->setText(typed[t]);
      QTest::keyClick(edit, Qt::Key_Return);
      Accept();
      bytes[t] = c.text->GetBytes();
      EXPECT_NE(bytes[t], before) << where << ": the edit reached another setting";
      if (!c.phone) {
        EXPECT_EQ(bytes[t], typed[t].toStdString()) << where;
      }
      before = bytes[t];
    }
    for (size_t t = 0; t < 2; ++t) {
      c.text->SetValue(bytes[t]);
      Accept();
      EXPECT_EQ(edit->text().toStdString(), typed[t].toStdString()) << where << ": shows another setting";
    }
  }

  // The bit set on the setting checks the box; a click on the box sets the bit.
  void CheckBit(const ShownRow& row, const Cell& c)
  {
    // A check box, or the owner-drawn check control with its "Checked".
    const auto checked = [w = c.control] {
      const QVariant v = w->property("checked");
      return (v.isValid() ? v : w->property("Checked")).toBool();
    };
    const auto click = [w = c.control] {
      if (auto* box = qobject_cast<QAbstractButton*>(w)) box->click();
      else QTest::mouseClick(w, Qt::LeftButton);
    };
    for (const bool value : {true, false}) {
      c.bit->LoadValue(value);
      Accept();
      EXPECT_EQ(checked(), value) << row.what << " " << c.what << ": shows another setting";
    }
    // A row the unit keeps from edits (a reserved input) shows its bits only.
    if (c.control->isEnabled()) {
      click();
      Accept();
      EXPECT_TRUE(c.bit->GetValue()) << row.what << " " << c.what << ": the click reached another setting";
      click();
      Accept();
      EXPECT_FALSE(c.bit->GetValue()) << row.what << " " << c.what;
    }
    if (!c.hint.isEmpty()) {
      EXPECT_EQ(c.control->toolTip().toStdString(), c.hint.toStdString()) << row.what << " " << c.what;
    }
  }

  TempSettings settings;
  LanguageState language;
  AppServices services;
  DeviceRig rig{DeviceModuleClasses(RowFrames(services, GetParam().row))};
};

TEST_P(FrameRows, EveryPlannedRowShowsBoundToItsOwnSettings)
{
  const DeviceTypeRow& r = GetParam().row;
  ASSERT_EQ(rig.controller->Createeep(r.type, r.options, r.version >> 8, r.version & 0xFF, CreateeepNew, nullptr),
            CreateeepGoOn);
  VPluggedMemoryMap& module = *rig.controller->CurrentModule();
  auto* frame = qobject_cast<QWidget*>(module.Frame());
  ASSERT_NE(frame, nullptr);
  frame->resize(640, 480);
  frame->show();
  const FramePlan plan = PlanOf(module, *frame);
  EXPECT_FALSE(plan.rows.empty());
  int serial = 0;
  for (const ShownRow& row : plan.rows) {
    if (row.bar) row.bar->setValue(row.position);
    ASSERT_NE(row.label, nullptr) << row.what;
    EXPECT_FALSE(row.label->isHidden()) << row.what;
    EXPECT_EQ(row.label->text(), row.caption) << row.what;
    for (const Cell& c : row.cells) {
      if (!c.text && !c.bit) continue;
      ASSERT_NE(c.control, nullptr) << row.what << " " << c.what;
      EXPECT_FALSE(c.control->isHidden()) << row.what << " " << c.what;
      BringForward(c.control);
      ++serial;
      if (c.text) {
        CheckText(row, c, serial);
      } else {
        CheckBit(row, c);
      }
    }
  }
  for (QWidget* w : plan.hidden) EXPECT_TRUE(w->isHidden()) << w->objectName().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Types, FrameRows, ::testing::ValuesIn(TableRows()),
                         [](const auto& info) { return RowName(info.param); });

} // namespace
} // namespace kxtest
