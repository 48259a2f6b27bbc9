/*
 * Offers the macros of one device model in a one-column chooser and hands the picked one to the
 * caller. Choose loads the rows for ModelKey, and the tree then reads their captions from that
 * copy.
 */
#include "lists/ui/TFormChooseMacro.h"

#include "model/ModelServices.h"
#include "platform/UiText.h"
#include "platform/ui/VirtualTree.h"

TFormChooseMacro::TFormChooseMacro(QWidget* parent) : ChooserForm(parent)
{
  setObjectName("FormChooseMacro");
  setWindowTitle(platform::UiToQString(modelsvc::UiDefaultLossy("Vložit makro")));
  VirtualStringTree1->AddColumn(modelsvc::UiDefaultLossy("Makro"), 260);
  VirtualStringTree1->OnGetText.Set(this,
                                    [this](platform::VirtualNode* node, int, platform::TextType, std::string& text) {
                                      if (!node || node->Index >= Rows.size()) return;
                                      const MacroRow& r = Rows[node->Index];
                                      text = modelsvc::Text("EEPROM", std::string("Macro_") + r.Suffix,
                                                            r.DefaultCaptionUtf8);
                                    });
  resize(320, 300);
}

int TFormChooseMacro::Choose(MacroRow& row)
{
  // Loaded anew on each call, so ModelKey must be set before Choose.
  Rows = MacroRows(ModelKey);
  const int chosen = RunChoose(int(Rows.size()));
  // On -1 the caller's row stays untouched.
  if (chosen >= 0) row = Rows[size_t(chosen)];
  return chosen;
}

#include "moc_TFormChooseMacro.cpp"
