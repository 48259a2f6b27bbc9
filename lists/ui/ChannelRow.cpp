#include "lists/ui/ChannelRow.h"

#include "lists/ui/IListWindow.h"
#include "model/VConfigByteArray.h"
#include "model/VESGroups.h"
#include "model/VSettingVarByteArray.h"
#include "model/ui/ControlBinding.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPalette>

namespace {
IListWindow* PhoneWindow = nullptr;
IListWindow* UsersWindow = nullptr;
} // namespace

IListWindow* PhoneListWindow() { return PhoneWindow; }
void SetPhoneListWindow(IListWindow* window) { PhoneWindow = window; }
IListWindow* UserListWindow() { return UsersWindow; }
void SetUserListWindow(IListWindow* window) { UsersWindow = window; }

namespace channelrow {

void ShowNumber(QLabel* label, const std::string& caption, int number)
{
  if (label) SetControlText(label, caption.empty() ? std::to_string(number + 1) : caption);
}

bool TextEmpty(const VSettingVarByteArray* text) { return !text || text->GetBytes().empty(); }

void ClearText(VSettingVarByteArray* text)
{
  if (text) text->SetValue(std::string());
}

int RecordState(VConfigByteArray& image, int position, int source, int number)
{
  for (int i = 0; i < 3; ++i)
    if (!image.HasByte(source, position + i)) return -1;
  const bool noAddress = image.GetByte(source, position + 1) == 0 && image.GetByte(source, position + 2) == 0;
  return noAddress || image.GetByte(source, position) != number ? 0 : 1;
}

void ShowButtonOpen(QAbstractButton* button, bool open)
{
  if (!button) return;
  button->setCheckable(true);
  button->setChecked(open);
  QPalette p = button->palette();
  p.setColor(QPalette::Button, open ? QColor(Qt::red) : QApplication::palette().color(QPalette::Button));
  button->setPalette(p);
}

void ShowGlyph(QAbstractButton* button, const std::string& glyph)
{
  if (!button) return;
  button->setProperty("glyph", QString::fromStdString(glyph));
  button->setIcon(QIcon(":/glyphs/" + QString::fromStdString(glyph) + ".png"));
}

} // namespace channelrow

VChannelGroup::VChannelGroup(std::string name, int number, VESGDakGroup* addressed, int missingMeasure)
    : VEepSettingGroup(std::move(name)), Number(number), Addressed(addressed), MissingMeasure(missingMeasure)
{
}

bool VChannelGroup::Write(VConfigByteArray& image, int& position, bool measureOnly)
{
  const bool present = !IsEmpty(image);
  if (Addressed) Addressed->Enabled = present;
  if (!present) {
    LayoutChanged = false;
    return true;
  }
  return VEepSettingGroup::Write(image, position, measureOnly);
}

int VChannelGroup::Measure(VConfigByteArray& image, int position, int source, bool& missing)
{
  const int state = channelrow::RecordState(image, position, source, Number);
  if (state < 0) {
    image.FlagFault(missing);
    return MissingMeasure;
  }
  if (state == 0) {
    if (Addressed) Addressed->SetAddress(VESAddr::NotSet);
    return 0;
  }
  return VEepSettingGroup::Measure(image, position, source, missing);
}
