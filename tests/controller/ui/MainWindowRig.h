#pragma once
// The main window offscreen with a test device module, and the settings store in a temporary folder.
#include "controller/ControllerFakes.h"
#include "controller/VUniModule.h"
#include "controller/ui/TFormMain.h"
#include "controller/ui/TFormMsgBox.h"
#include "controller/ui/TFormOptions.h"
#include "support/MessageBoxResponder.h"
#include "support/TempSettings.h"
#include "support/RunUntil.h"

#include <QEvent>
#include <QSettings>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace kxtest {

inline constexpr uint32_t kType = 0xA4D380;

// memorySize: what the module lays out, the most of a device's memory a read takes.
inline std::vector<ModuleClass> Classes(int memorySize = 1024)
{
  TestModuleShape shape;
  shape.name = "A4";
  shape.types = {{kType, {0x0501}, "Unit A4"}};
  shape.memorySize = memorySize;
  return {TestModuleClass(shape)};
}

// Answers each question of the program's message window with its middle button as the question
// opens (the window shows only then), inside the question's own loop: no timer guesses the moment.
class QuestionAnswerer : public QObject {
public:
  explicit QuestionAnswerer(TFormMsgBox& window) : window_(window) { window_.installEventFilter(this); }
  ~QuestionAnswerer() override { window_.removeEventFilter(this); }
  QuestionAnswerer(const QuestionAnswerer&) = delete;
  QuestionAnswerer& operator=(const QuestionAnswerer&) = delete;
  int answered = 0;

protected:
  bool eventFilter(QObject*, QEvent* event) override
  {
    if (event->type() == QEvent::Show && window_.QuestionOpen()) {
      ++answered;
      QMetaObject::invokeMethod(
          &window_, [w = &window_] { if (w->QuestionOpen()) w->BtnOkClick(); }, Qt::QueuedConnection);
    }
    return false;
  }

private:
  TFormMsgBox& window_;
};

class MainWindow : public ::testing::Test {
protected:
  // Running, with a first run's Settings as the program opens them.
  std::unique_ptr<TFormMain> MakeFirstRun(std::vector<std::string> params, std::vector<ModuleClass> classes = Classes())
  {
    auto form = std::make_unique<TFormMain>(std::move(params), std::move(classes));
    form->show();
    EXPECT_TRUE(RunUntil([&] { return form->IsRunning(); }, 5000));
    return form;
  }
  std::unique_ptr<TFormMain> Make(std::vector<std::string> params, std::vector<ModuleClass> classes = Classes())
  {
    auto form = MakeFirstRun(std::move(params), std::move(classes));
    // A first run opens Settings at a tick of its own: closed, as a user closes it, before the test's own.
    EXPECT_TRUE(RunUntil([&] { return !form->FirstRunSettingsPending(); }, 5000));
    form->OptionsWindow().hide();
    return form;
  }
  // A configuration of the test module saved as XML.
  std::string SavedConfiguration(const std::string& name)
  {
    auto form = Make({});
    form->GetController()->NewConfigurationClick(kType, 0x0501);
    auto& module = static_cast<TestModule&>(*form->GetController()->Module(0));
    module.Station->SetValue("WELL 7");
    module.Bytes[0]->LoadValue(0x42);
    form->GetController()->SettingsRoot()->RequestAccept();
    const std::string path = dir.filePath(QString::fromStdString(name)).toStdString();
    form->SaveConfigFile(QString::fromStdString(path));
    return path;
  }
  // A value of the user's settings under [Options], as a user sets it ("General/RunBound").
  void SetOption(const QString& key, const QVariant& value)
  {
    QSettings(settings.UserFolder() + "/ZEL s.r.o./KX Init.ini", QSettings::IniFormat).setValue("Options/" + key, value);
  }
  TempSettings settings;
  MessageBoxResponder boxes;
  QTemporaryDir dir;
};

} // namespace kxtest
