#pragma once
// The row templates of the page frames: the hidden controls a frame places once for a kind of row,
// the rows copied from them (23 pixels apart, named as the language files name them) and the one call
// that makes every row of a kind, hides those the unit lacks and binds the others to the module's
// row plans. A column a frame lacks stays none in its templates and in every row.
#include "devices/pages/ui/FrameRowKit.h"
#include "devices/pages/ui/PageControls.h"

#include <functional>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace rowkit {

// A copy's object name: the pattern with the row's index plus `first` for "%1"; no pattern, no name.
struct RowNaming {
  const char* pattern = nullptr;
  int first = 1;
};

// The controls of a row of each kind: a frame's hidden templates, or a row copied from them. The names
// of a kind's copies are by default those the language files give the digital outputs, the phones and
// the digital inputs.
struct OutputWidgets {
  QLabel* Number = nullptr;
  QLineEdit *Name = nullptr, *StateL = nullptr, *StateH = nullptr, *Pulse = nullptr, *PulseLength = nullptr;
  QCheckBox *Negate = nullptr, *Mention = nullptr;
  OutputControls Controls() const;
};
struct OutputNames {
  const char* NumberText = "%1";  // with the row's number
  RowNaming Number{"LabelDout%1"}, Name{"EditDoutName%1"}, StateL{"EditDoutStateL%1"}, StateH{"EditDoutStateH%1"},
      Pulse{"EditDoutPulse%1"}, PulseLength{"EditDoutPulseLength%1"}, Negate{"CheckDigOutCpl%1"},
      Mention{"CheckDigOutMent%1"};
  int FirstNumber = 1;  // the number row 0 shows and its hints give
};

struct PhoneWidgets {
  QLabel* Number = nullptr;
  QLineEdit* Phone = nullptr;
  QCheckBox *Accept = nullptr, *Events = nullptr;
  QLineEdit* Prefix = nullptr;
  PhoneControls Controls() const;
};
struct PhoneNames {
  const char* NumberText = "T%1";
  RowNaming Number{"LabelPhoneNumber%1", 0}, Phone{"EditPhoneNumber%1", 0}, Accept{"CheckAcceptSMSfrom%1"},
      Events{"CheckEventsTo%1"}, Prefix{"EditPhonePrefix%1", 0};
  int FirstNumber = 1;
};

struct InputWidgets {
  QLabel* Number = nullptr;
  QLineEdit *Name = nullptr, *StateL = nullptr, *StateH = nullptr, *MessLH = nullptr, *MessHL = nullptr;
  QCheckBox *LH = nullptr, *HL = nullptr, *Negate = nullptr, *Mention = nullptr;
  InputControls Controls() const;
};
struct InputNames {
  const char* NumberText = "%1";
  RowNaming Number{"LabelDin%1"}, Name{"EditDinName%1"}, StateL{"EditDinStateL%1"}, StateH{"EditDinStateH%1"},
      MessLH{"EditDinMessLH%1"}, MessHL{"EditDinMessHL%1"}, LH{"CheckDinMessLH%1"}, HL{"CheckDinMessHL%1"},
      Negate{"CheckDigInCpl%1"}, Mention{"CheckDigInMent%1"};
  int FirstNumber = 1;
};

// A row of a name and a mention in the state message: the analog inputs' names, the counters.
struct NamedWidgets {
  QLabel* Number = nullptr;
  QLineEdit* Name = nullptr;
  QCheckBox* Mention = nullptr;
};
struct NamedNames {
  RowNaming Number{}, Name{}, Mention{};
  const char* NumberText = "%1";
  int FirstNumber = 1;
};
struct NamedRow {
  VSettingVarByteArray* Name = nullptr;
  VSettingBit* Mention = nullptr;
};

// Where a frame places a column of a kind of row: its caption over the rows (a header `width` wide, or
// turned over a narrow column where the width is 0; no name, no caption) and its template on the first
// row: the number label, an edit taking `maxLength` characters or a check box. No name, no column.
struct Caption {
  const char* name = nullptr;
  const char* text = "";
  int x = 0, width = 0;
};
struct Cell {
  const char* name = nullptr;
  int x = 0, width = 0, maxLength = 0;
};
struct ColumnPlace {
  Caption caption{};
  Cell cell{};
};
struct OutputLayout {
  ColumnPlace Number{}, Name{}, StateL{}, StateH{}, Pulse{}, PulseLength{}, Negate{}, Mention{};
};
struct PhoneLayout {
  ColumnPlace Number{}, Phone{}, Accept{}, Events{}, Prefix{};
};
struct InputLayout {
  ColumnPlace Number{}, Name{}, StateL{}, StateH{}, MessLH{}, MessHL{}, LH{}, HL{}, Negate{}, Mention{};
};
struct NamedLayout {
  ColumnPlace Number{}, Name{}, Mention{};
};

// A frame's templates of a kind of row on `page`: the captions from left to right, then the templates,
// hidden.
OutputWidgets MakeTemplates(QWidget* page, const pagectl::RowGeometry& rows, const OutputLayout& layout);
PhoneWidgets MakeTemplates(QWidget* page, const pagectl::RowGeometry& rows, const PhoneLayout& layout);
InputWidgets MakeTemplates(QWidget* page, const pagectl::RowGeometry& rows, const InputLayout& layout);
NamedWidgets MakeTemplates(QWidget* page, const pagectl::RowGeometry& rows, const NamedLayout& layout);

// Row `row` copied from the templates, named and shown. The copies are made from left to right, so
// Tab walks a row as it reads.
OutputWidgets MakeRow(const OutputWidgets& templates, int row, const OutputNames& names = {});
PhoneWidgets MakeRow(const PhoneWidgets& templates, int row, const PhoneNames& names = {});
InputWidgets MakeRow(const InputWidgets& templates, int row, const InputNames& names = {});
NamedWidgets MakeRow(const NamedWidgets& templates, int row, const NamedNames& names);

void Hide(const OutputWidgets& row);
void Hide(const PhoneWidgets& row);
void Hide(const InputWidgets& row);
void Hide(const NamedWidgets& row);

// Makes `rows` rows from the templates: those from `count` on stay hidden, row i before them is bound to
// plan(i) with the number i + names.FirstNumber.
std::vector<OutputWidgets> MakeOutputRows(VPluggedMemoryMap& module, const OutputWidgets& templates, int rows,
                                          int count, const std::function<OutputRow(int)>& plan,
                                          const OutputNames& names = {}, Hint mention = Hint::OutputMentionInState);
std::vector<InputWidgets> MakeInputRows(VPluggedMemoryMap& module, const InputWidgets& templates, int rows, int count,
                                        const std::function<InputRow(int)>& plan, const InputNames& names = {},
                                        Hint mention = Hint::InputMentionInState);
std::vector<PhoneWidgets> MakePhoneRows(VPluggedMemoryMap& module, const PhoneWidgets& templates, int rows,
                                        const std::function<PhoneRow(int)>& plan, const PhoneNames& names = {});
// The mention's hint: the language key and its Czech text, with the row's number.
std::vector<NamedWidgets> MakeNamedRows(VPluggedMemoryMap& module, const NamedWidgets& templates, int rows, int count,
                                        const std::function<NamedRow(int)>& plan, const NamedNames& names,
                                        const char* hintKey, const char* hintCzech);

} // namespace rowkit
