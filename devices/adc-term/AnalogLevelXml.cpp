/*
 * Ties a stored level, byte or word, to one XML element that holds it as text in the input's unit.
 * LevelElement makes an interval scale from the descriptor's ends and hangs a VAnalogLevelXml on
 * the setting; ByteLevel or WordLevel gives that template the conversions of its width. A load
 * turns the text into a raw value and notes under the element's path what the source gave.
 * ApplyConstraint later compares that note with the value held and reports a level that the
 * threshold rules moved. A save writes the text anew from the current value.
 */
#include "devices/adc-term/AnalogLevelXml.h"

#include "foundation/XmlUtils.h"
#include "foundation/ZelFormat.h"
#include "model/BindingForms.h"
#include "model/LoadChanges.h"
#include "model/ModelServices.h"
#include "model/VSetting.h"
#include "model/VSettingByte.h"
#include "model/VSettingWord.h"
#include "model/WordCodes.h"
#include "platform/UiText.h"

#include <string>

namespace {

struct ByteLevel {
  using Setting = VSettingByte;
  using Base = VSettingByteDependant;
  using Scale = ByteIntervalScale;
  using Value = uint8_t;
  static Value FromText(const Scale& scale, const std::string& text, bool& error)
  {
    return ShrinkedTextToByte(scale, text, error);
  }
  static std::string ToText(const Scale& scale, Value value) { return ShrinkedByteToText(scale, value); }
  static void Load(Setting& level, Value value) { level.LoadValue(value); }
};

struct WordLevel {
  using Setting = VSettingWord;
  using Base = VSettingWordDependant;
  using Scale = WordIntervalScale;
  using Value = uint16_t;
  static Value FromText(const Scale& scale, const std::string& text, bool& error)
  {
    return IntervalTextToWord(scale, text, error);
  }
  static std::string ToText(const Scale& scale, Value value) { return IntervalWordToText(scale, value); }
  static void Load(Setting& level, Value value) { level.SetValue(value); }  // a word's load
};

template <class Kind> class VAnalogLevelXml : public Kind::Base {
public:
  VAnalogLevelXml(typename Kind::Setting& level, VZelXmlNode* node, typename Kind::Scale scale)
      : Kind::Base(level), Node(node), Scale(std::move(scale))
  {
  }
  typename Kind::Value GetValue() override { return Level().GetValue(); }
  // The element keeps no value of its own: GetValue reads the setting and SaveToXml makes the text
  // when asked, so there is nothing to store here.
  bool SetValue(typename Kind::Value) override { return false; }
  bool LoadFromXml() override
  {
    // A level without an element counts as loaded. The test must stand before Key(), which reads
    // the path through Node.
    if (!Node) return true;
    bool error = false;
    const typename Kind::Value value = Kind::FromText(Scale, Node->GetText(), error);
    if (error) {
      ReportLoadProblem(TLoadProblem::lpValue, Node->GetPath(), Node->GetTextUtf8());
    } else {
      // The note is the value turned back into text, not the file's own text. A text lying between
      // two raw steps therefore does not count as moved by the rules.
      Kind::Load(Level(), value);
      NoteLoadGiven(Key(), kGivenText + Kind::ToText(Scale, value));
    }
    return true;
  }
  // The thresholds' rules may move what a load's source gave, to keep the input's zones apart and in
  // range: the load tells it. A file's element counts as its text says it (a text rounds several
  // values alike), an image's byte as the byte; the first pass of an accept sees the source's value.
  bool RevertIfAccepted() override
  {
    if (Node && !LoadGiven(Key())) NoteLoadGiven(Key(), std::to_string(GetValue()));
    return Kind::Base::RevertIfAccepted();
  }
  bool ApplyConstraint() override
  {
    const std::string* given = Node ? LoadGiven(Key()) : nullptr;
    if (!given) return false;
    // The prefix tells the two kinds of note apart: "text 50,0 %" came from an element, a bare
    // "128" from RevertIfAccepted. The bare form is made by std::to_string, so std::stoul below
    // can read it.
    const bool asText = given->rfind(kGivenText, 0) == 0;
    const typename Kind::Value now = GetValue();
    const std::string held = asText ? kGivenText + Kind::ToText(Scale, now) : std::to_string(now);
    std::string line;
    if (held != *given) {
      const std::string was =
          asText ? given->substr(kGivenText.size()) : Kind::ToText(Scale, typename Kind::Value(std::stoul(*given)));
      line = FormatArgs(modelsvc::Text("AnalogDialogs", "LevelMoved",
                                       "%1 = „%2“: změněno na „%3“, aby pásma vstupu zůstala oddělená a v rozsahu"),
                        {platform::Utf8ToUi(Node->GetPath()), was, Kind::ToText(Scale, now)});
    }
    TellLoadChange(Key(), line);
    return false;
  }
  bool SaveToXml() override
  {
    if (Node) Node->SetText(Kind::ToText(Scale, GetValue()));
    return true;
  }

private:
  static inline const std::string kGivenText = "text ";
  std::string Key() const { return "level " + Node->GetPath(); }
  typename Kind::Setting& Level() const { return static_cast<typename Kind::Setting&>(*this->Parent()); }
  VZelXmlNode* Node;
  typename Kind::Scale Scale;
};

} // namespace

void LevelElement(VSettingByte& level, VZelXmlNode* node, const TAnalogScale& scale)
{
  level.MakeDependant<VAnalogLevelXml<ByteLevel>>(
      node, ByteIntervalScale{0, 255, scale.ShownMin(), scale.ShownMax(), scale.Decimals, scale.UnitUi()});
}

void LevelElement(VSettingWord& level, VZelXmlNode* node, const TAnalogScale& scale, bool hysteresis, int rawLow,
                  int rawHigh)
{
  const int shownMin = scale.ShownMin(), shownMax = scale.ShownMax();
  // A hysteresis is a difference, so both of its ranges start at 0. With raw 200..1000 shown as
  // -500..500, a hysteresis maps 0..800 onto 0..1000 and raw 80 reads as 100; on the level's scale
  // a width of zero would read as a level at the low end.
  WordIntervalScale words = hysteresis ? WordIntervalScale{0, rawHigh - rawLow, 0, shownMax - shownMin, scale.Decimals,
                                                           scale.UnitUi()}
                                       : WordIntervalScale{rawLow, rawHigh, shownMin, shownMax, scale.Decimals,
                                                           scale.UnitUi()};
  level.MakeDependant<VAnalogLevelXml<WordLevel>>(node, std::move(words));
}
