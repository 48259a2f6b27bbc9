// The main window offscreen, with a test device module; the end-to-end runs use the real serial
// channel on a pseudo-terminal whose other end is a simulated device served in this process.
#include "ErrorOutput.h"
#include "MainWindowRig.h"
#include "controller/ControllerFakes.h"
#include "controller/ui/TFormMain.h"
#include "controller/ui/TFormAbout.h"
#include "controller/ui/TFormMsgBox.h"
#include "controller/ui/TFormOptions.h"
#include "controller/ui/TFormProgress.h"
#include "platform/ui/RadioGroup.h"
#include <QCheckBox>
#include <QRadioButton>
#include "controller/DialRefusal.h"
#include "controller/VUniModule.h"

#include "comm/TZelCleverComm.h"
#include "foundation/ui/VZelAppInfo.h"
#include "support/LanguageState.h"
#include "support/MessageBoxResponder.h"
#include "support/TempSettings.h"
#include "tools/devsim/DeviceSim45.h"
#include "tools/devsim/SimLine.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"
#include "platform/QuotedCharacters.h"
#include "platform/SaveFile.h"
#include "platform/UiText.h"
#include "foundation/ZelFormat.h"
#include "foundation/ZelLanguage.h"

#include <QComboBox>
#include <csignal>
#include <sys/resource.h>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QDirIterator>
#include <QApplication>
#include <QFileDialog>
#include <QMenuBar>
#include <QMessageBox>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QKeyEvent>
#include <QTimer>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace kxtest {
namespace {

TEST_F(MainWindow, LoadsByExtensionWithoutCaseAndRefusesUnknownOnes)
{
  const std::string saved = SavedConfiguration("cfg.xml");
  ASSERT_TRUE(QFile::exists(QString::fromStdString(saved)));
  const QString upper = dir.filePath("CFG2.XML");
  ASSERT_TRUE(QFile::copy(QString::fromStdString(saved), upper));

  auto form = Make({});
  EXPECT_TRUE(form->LoadConfigFile(upper, true));
  auto& module = static_cast<TestModule&>(*form->GetController()->Module(0));
  ASSERT_NE(module.Station, nullptr);
  EXPECT_EQ(module.Station->GetBytes(), "WELL 7");
  EXPECT_TRUE(form->IsSaved());

  boxes.Expect("cfg.txt", platform::IDOK);
  EXPECT_FALSE(form->LoadConfigFile(dir.filePath("cfg.txt"), true));
  boxes.Expect("missing.xml", platform::IDOK);
  EXPECT_FALSE(form->LoadConfigFile(dir.filePath("missing.xml"), true));
  boxes.Expect("out.txt", platform::IDOK);
  form->SaveConfigFile(dir.filePath("out.txt"));
  EXPECT_FALSE(QFile::exists(dir.filePath("out.txt")));
}

TEST_F(MainWindow, AValueThatDoesNotReadLoadsWithOneMessageNamingIt)
{
  const QString path = QString::fromStdString(SavedConfiguration("cfg.xml"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  QByteArray text = file.readAll();
  file.close();
  ASSERT_TRUE(text.contains("WELL 7"));
  text.replace("WELL 7", "WELL&#0;7");
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(text);
  file.close();

  auto form = Make({});
  EXPECT_TRUE(form->LoadConfigFile(path, true));
  auto& module = static_cast<TestModule&>(*form->GetController()->Module(0));
  // The message says the default applies, and it does: nothing of the text is taken.
  const std::string value = module.Station->GetBytes();
  EXPECT_EQ(value.find("WELL"), std::string::npos) << value;
  // In the message window, which scrolls a long list.
  EXPECT_EQ(boxes.shown.size(), 0u);
  ASSERT_EQ(form->MessageWindow().QueueLength(), 1);
  EXPECT_NE(form->MessageWindow().findChild<QLabel*>("Label1")->text().toStdString().find("StationName"),
            std::string::npos);
}

TEST_F(MainWindow, AFileLargerThanAnyConfigurationIsRefusedUnread)
{
  const QString path = dir.filePath("huge.xml");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  ASSERT_TRUE(file.resize((int64_t(16) << 20) + 1));
  file.close();
  auto form = Make({});
  boxes.Expect("huge.xml", platform::IDOK);
  EXPECT_FALSE(form->LoadConfigFile(path, true));
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_NE(boxes.shown[0].text.find("16 MB"), std::string::npos) << boxes.shown[0].text;
}

TEST_F(MainWindow, SavingIntoMissingFoldersCreatesThem)
{
  const std::string saved = SavedConfiguration("a/b/c/cfg.xml");
  EXPECT_TRUE(QFile::exists(QString::fromStdString(saved)));
}

// Answers the file dialogs of `form` with `path` as soon as they show, and the dialog's own
// question whether to replace an existing file with yes.
void AnswerFileDialogs(QWidget* form, const QString& path)
{
  auto* timer = new QTimer(form);
  QObject::connect(timer, &QTimer::timeout, [path] {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      box->button(QMessageBox::Yes)->click();
    } else if (auto* d = qobject_cast<QFileDialog*>(modal); d && !d->property("kxAnswered").isValid()) {
      // Accepted after this tick returns: the dialog's own question runs a loop the tick must see.
      d->setProperty("kxAnswered", true);
      d->selectFile(path);
      QMetaObject::invokeMethod(d, [d] { static_cast<QDialog*>(d)->accept(); }, Qt::QueuedConnection);
    }
  });
  timer->start(5);
}

TEST_F(MainWindow, SaveThatCannotBeWrittenSaysSoAndKeepsTheConfigurationUnsaved)
{
  auto form = Make({});
  form->GetController()->NewConfigurationClick(kType, 0x0501);
  // A full disk: both formats, through a name the program takes for a configuration file.
  for (const char* name : {"full.eep", "full.xml"}) {
    const QString link = dir.filePath(name);
    ASSERT_TRUE(QFile::link("/dev/full", link));
    form->SetSaved(false);
    boxes.Expect(name, platform::IDOK);
    EXPECT_FALSE(form->SaveConfigFile(link)) << name;
    EXPECT_FALSE(form->IsSaved()) << name;
  }
  // Through the menu; then the closing question's Yes saves to the same file, fails, and keeps the
  // configuration.
  AnswerFileDialogs(form.get(), dir.filePath("full.xml"));
  boxes.Expect("full.xml", platform::IDOK);
  form->MenuFileSaveDevCfgClick();
  EXPECT_FALSE(form->IsSaved());
  boxes.Expect(VUniModule::Text("CfgChangedNoFile", ""), platform::IDYES);
  boxes.Expect("full.xml", platform::IDOK);
  EXPECT_FALSE(form->ConfirmDiscard());
  EXPECT_FALSE(form->IsSaved());
}

// The box names the cause the system gave at the failure, in the language in use: a place the system
// refuses is no full disk, a folder is no file.
TEST_F(MainWindow, SaveFailureNamesTheCauseTheSystemGave)
{
  auto form = Make({});
  form->GetController()->NewConfigurationClick(kType, 0x0501);
  ASSERT_TRUE(QDir(dir.path()).mkdir("folder.xml"));
  ASSERT_TRUE(QFile::link("/dev/full", dir.filePath("full.eep")));
  const struct {
    std::string path;
    const char* cause;
  } cases[] = {{"/sys/kx-save-test.xml", "SaveFaultDenied"},
               {dir.filePath("folder.xml").toStdString(), "SaveFaultIsFolder"},
               {"/sys/kx-save-test.eep", "SaveFaultDenied"},
               {dir.filePath("full.eep").toStdString(), "SaveFaultDiskFull"}};
  for (const auto& c : cases) {
    boxes.Expect(c.path + ": " + VUniModule::Text(c.cause, ""), platform::IDOK);
    EXPECT_FALSE(form->SaveConfigFile(QString::fromStdString(c.path))) << c.path;
    ASSERT_FALSE(boxes.shown.empty());
    EXPECT_EQ(boxes.shown.back().text.find(VUniModule::Text("SaveFaultDiskFull", "")) != std::string::npos,
              std::string(c.cause) == "SaveFaultDiskFull")
        << boxes.shown.back().text;
    // Titled as the configuration's failure, not in the words of the program's own settings.
    EXPECT_EQ(boxes.shown.back().text.rfind(VUniModule::Text("CannotWriteCfg", "") + "\n", 0), 0u) << boxes.shown.back().text;
  }
  EXPECT_TRUE(QFileInfo(dir.filePath("folder.xml")).isDir());
}

// A damaged raw image names the part of it that does not hold, with its numbers.
TEST_F(MainWindow, ADamagedImageSaysWhichHeaderBytesOrLengthFail)
{
  auto form = Make({});
  const auto image = [](uint32_t used, int dataBytes) {
    QByteArray b("\x0C\x00\x04\x80\xD3\xA4\x01\x05\x00\x00", 10);
    for (int i = 0; i < 4; ++i) b.append(char(used >> (8 * i)));
    return b + QByteArray(dataBytes, '\0');
  };
  const struct {
    QByteArray bytes;
    const char* key;
    std::vector<TVarRec> numbers;
  } cases[] = {{QByteArray("\x0C\x00\x04\x80\xD3", 5), "EepHeaderShort", {"5", "14"}},
               {image(0x1000000, 0), "EepLengthBeyond", {"16777216", "196608"}},
               {image(1000, 10), "EepDataShort", {"10", "1000"}}};
  for (const auto& c : cases) {
    const QString path = dir.filePath(QString::fromLatin1(c.key) + ".eep");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(c.bytes);
    f.close();
    boxes.Expect(FormatArgs(VUniModule::Text(c.key, ""), c.numbers), platform::IDOK);
    EXPECT_FALSE(form->LoadConfigFile(path, true)) << c.key;
  }
  // Bytes the pages cannot read as settings: one box with the reason, none before it from the pages.
  const QString path = dir.filePath("layout.eep");
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(image(64, 64));
  f.close();
  const size_t before = boxes.shown.size();
  boxes.Expect(VUniModule::Text("CannotReadCfg", "") + platform::QStringToUi(path), platform::IDOK);
  EXPECT_FALSE(form->LoadConfigFile(path, true));
  ASSERT_EQ(boxes.shown.size(), before + 1);
  EXPECT_NE(boxes.shown.back().text.find("64"), std::string::npos) << boxes.shown.back().text;
}

// A name with letters of several code pages is saved under that name, in either format.
TEST_F(MainWindow, SaveKeepsEveryLetterOfTheFileName)
{
  auto form = Make({});
  form->GetController()->NewConfigurationClick(kType, 0x0501);
  for (const char* name : {"\xC4\x8C" "erpadlo \xC3\x85sa \xC3\x9F.xml", "\xC4\x8C" "erpadlo \xC3\x85sa \xC3\x9F.eep"}) {
    const QString path = dir.filePath(QString::fromUtf8(name));
    EXPECT_TRUE(form->SaveConfigFile(path)) << name;
    EXPECT_TRUE(QFile::exists(path)) << name;
    EXPECT_TRUE(form->LoadConfigFile(path, true)) << name;
  }
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);
}

// A value the XML file has no place for is named at the save, with what the file gives instead; the
// .eep file keeps it and says nothing.
TEST_F(MainWindow, ASaveToXmlNamesTheValuesTheFileCannotHold)
{
  auto form = Make({});
  form->GetController()->NewConfigurationClick(kType, 0x0501);
  ASSERT_TRUE(form->SaveConfigFile(dir.filePath("new.xml")));
  EXPECT_EQ(form->MessageWindow().QueueLength(), 0);
  auto& module = static_cast<TestModule&>(*form->GetController()->Module(0));
  module.Bytes[0]->LoadValue(0x42);
  module.Bytes[1]->LoadValue(0x43);
  form->GetController()->SettingsRoot()->RequestAccept();
  ASSERT_TRUE(form->SaveConfigFile(dir.filePath("kept.eep")));
  EXPECT_EQ(form->MessageWindow().QueueLength(), 0);
  ASSERT_TRUE(form->SaveConfigFile(dir.filePath("edited.xml")));
  ASSERT_EQ(form->MessageWindow().QueueLength(), 1);
  const std::string text = form->MessageWindow().findChild<QLabel*>("Label1")->text().toStdString();
  EXPECT_NE(text.find("edited.xml"), std::string::npos) << text;
  EXPECT_NE(text.find("42 43"), std::string::npos) << text;
  EXPECT_NE(text.find("01 02"), std::string::npos) << text;
}

// A settings file that is there and cannot be read (a folder in its place; a file of root's, 0600, is
// so to its user) is never replaced by what a run writes: the start names it and runs on the
// defaults, the close names it and leaves it as it was. So too when it became so during the run.
TEST_F(MainWindow, OptionsTheStoreCannotTakeAreReportedAtClose)
{
  const QString ini = settings.UserFolder() + "/ZEL s.r.o./KX Init.ini";
  for (const bool beforeStart : {false, true}) {
    QDir(ini).removeRecursively();
    QFile::remove(ini);
    std::unique_ptr<TFormMain> form;
    if (beforeStart) {
      ASSERT_TRUE(QDir().mkpath(ini + "/kept"));
      boxes.Expect(platform::QStringToUi(ini), platform::IDOK);
      form = Make({});
      ASSERT_FALSE(boxes.shown.empty());
      EXPECT_EQ(boxes.shown.back().text, FormatArgs(VUniModule::Text("SettingsUnreadable", ""),
                                                    {platform::QStringToUi(ini), VUniModule::Text("SaveFaultIsFolder", "")}));
    } else {
      form = Make({});
      ASSERT_TRUE(QDir().mkpath(ini + "/kept"));
    }
    const std::string why = VUniModule::Text("SaveFaultIsFolder", "");
    // The box names the file and says why, in the language in use.
    boxes.Expect(FormatArgs(VUniModule::Text("SettingsUnreadableKept", ""), {platform::QStringToUi(ini), why}),
                 platform::IDOK);
    EXPECT_TRUE(form->EndSession(20000)) << beforeStart;
    EXPECT_TRUE(QFileInfo(ini + "/kept").isDir()) << beforeStart;
  }
  // An unattended run says both on its error output, and a file of no settings stays byte for byte.
  ASSERT_TRUE(QDir(ini).removeRecursively());
  const QByteArray damaged = QByteArray(32, '\0') + "[Options]\nFirstTime=1\n";
  {
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(damaged);
  }
  ErrorOutput errors;
  auto form = std::make_unique<TFormMain>(std::vector<std::string>{"/READ=", "/PORT=" + dir.filePath("no-port").toStdString()},
                                          Classes());
  form->show();
  ASSERT_TRUE(RunUntil([&] { return form->IsClosed(); }, 60000));
  const std::string written = errors.Take();
  const std::string why = VUniModule::Text("SaveFaultNotSettings", "");
  for (const char* key : {"SettingsUnreadable", "SettingsUnreadableKept"}) {
    const std::string line = FormatArgs(VUniModule::Text(key, ""), {platform::QStringToUi(ini), why});
    EXPECT_NE(written.find(platform::UiToQString(line).toLocal8Bit().toStdString()), std::string::npos)
        << key << ": " << written;
  }
  QFile f(ini);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), damaged);
}

// A settings file the file-size limit cannot take: the box names the file and the limit, and the
// old file stays byte for byte.
TEST_F(MainWindow, SettingsPastTheFileSizeLimitNameTheLimit)
{
  auto form = Make({});
  {
    platform::Registry notes;
    ASSERT_TRUE(notes.OpenKey("Software\\ZEL s.r.o.\\KX Init\\Options\\Notes", true));
    for (int i = 0; i < 300; ++i) notes.WriteString(std::to_string(i), std::string(48, 'x'));
    ASSERT_TRUE(notes.CloseKey());
  }
  const QString ini = settings.UserFolder() + "/ZEL s.r.o./KX Init.ini";
  QFile file(ini);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray old = file.readAll();
  file.close();
  ASSERT_GT(old.size(), 15 * 1024);
  boxes.Expect(FormatArgs(VUniModule::Text("CannotWriteCfgFile", ""),
                          {platform::QStringToUi(ini),
                           FormatArgs(VUniModule::Text("SaveFaultSizeLimit", ""), {std::string("8192")})}),
               platform::IDOK);
  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  rlimit limit = before;
  limit.rlim_cur = 8192;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  const bool ended = form->EndSession(20000);
  setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, SIG_DFL);
  EXPECT_TRUE(ended);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), old);
}

// A settings file of an earlier version, its texts as the bytes their writer gave: the last
// configuration, in a folder named in code page 1250, opens at the start, and the close carries the
// file over with every letter kept.
TEST_F(MainWindow, AnOlderSettingsFileOpensItsLastConfigurationAndKeepsIt)
{
  const QString folder = dir.filePath(QString::fromUtf8("\xC4\x8C" "erpadla \xC4\x8E\xC3\xA1" "blice"));
  ASSERT_TRUE(QDir().mkpath(folder));
  ASSERT_TRUE(QFile::rename(QString::fromStdString(SavedConfiguration("pump.xml")), folder + "/pump.xml"));
  const QString ini = settings.UserFolder() + "/ZEL s.r.o./KX Init.ini";
  ASSERT_TRUE(QDir().mkpath(QFileInfo(ini).absolutePath()));
  {
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Options]\nFirstTime=0\nStations\\Studna \xC4\x8D. 3=0;;777111222\nGeneral\\Language=?e\x9Atina\n"
            "Project\\ConfigFile=" + dir.path().toUtf8() + "/\xC8" "erpadla \xCF\xE1" "blice/pump.xml\n");
  }
  auto form = Make({});
  EXPECT_EQ(form->ConfigFileName(), "pump.xml");
  EXPECT_EQ(static_cast<TestModule&>(*form->GetController()->Module(0)).Station->GetBytes(), "WELL 7");
  EXPECT_TRUE(form->EndSession(20000));
  form.reset();
  platform::Registry r;
  ASSERT_TRUE(r.OpenKeyReadOnly("Software\\ZEL s.r.o.\\KX Init\\Options\\Project"));
  EXPECT_EQ(platform::UiToQString(r.ReadString("ConfigFile").value_or("")), folder + "/pump.xml");
  ASSERT_TRUE(r.OpenKeyReadOnly("Software\\ZEL s.r.o.\\KX Init\\Options\\Stations"));
  EXPECT_EQ(r.GetValueNames(), std::vector<std::string>{platform::Utf8ToUi("Studna \xC4\x8D. 3")});
  QFile f(ini);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray written = f.readAll();
  EXPECT_TRUE(written.contains(folder.toUtf8() + "/pump.xml")) << written.toStdString();
  EXPECT_FALSE(written.contains("\xEF\xBF\xBD")) << written.toStdString();
}

TEST_F(MainWindow, LoadOverUnsavedEditsAsksFirst)
{
  const std::string saved = SavedConfiguration("other.xml");
  auto form = Make({});
  form->GetController()->NewConfigurationClick(kType, 0x0501);
  auto& module = static_cast<TestModule&>(*form->GetController()->Module(0));
  module.Station->SetValue("EDITED");
  form->SetSaved(false);
  AnswerFileDialogs(form.get(), QString::fromStdString(saved));
  boxes.Expect(VUniModule::Text("CfgChangedNoFile", ""), platform::IDCANCEL);
  form->MenuFileLoadDevCfgClick();
  EXPECT_EQ(static_cast<TestModule&>(*form->GetController()->Module(0)).Station->GetBytes(), "EDITED");
  EXPECT_FALSE(form->IsSaved());
  // A new configuration has no file of its own: the question names none and ends in its mark, no
  // space before it.
  ASSERT_FALSE(boxes.shown.empty());
  const std::string& question = boxes.shown.back().text;
  ASSERT_GE(question.size(), 2u);
  EXPECT_EQ(question.back(), '?') << question;
  EXPECT_NE(question[question.size() - 2], ' ') << question;
  EXPECT_EQ(question.find(".xml"), std::string::npos) << question;

  boxes.Expect(VUniModule::Text("CfgChangedNoFile", ""), platform::IDNO);
  form->MenuFileLoadDevCfgClick();
  EXPECT_EQ(static_cast<TestModule&>(*form->GetController()->Module(0)).Station->GetBytes(), "WELL 7");
  EXPECT_TRUE(form->IsSaved());
}

// Answers the next file dialog of `form` with `path`, once.
void AnswerNextFileDialog(QWidget* form, const QString& path)
{
  auto* timer = new QTimer(form);
  QObject::connect(timer, &QTimer::timeout, [timer, path] {
    auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!d) return;
    timer->stop();
    timer->deleteLater();
    d->selectFile(path);
    QMetaObject::invokeMethod(d, [d] { static_cast<QDialog*>(d)->accept(); }, Qt::QueuedConnection);
  });
  timer->start(5);
}

// A name typed in the save dialog without an extension is the configuration's XML file, not a refused
// name: the dialog adds its own extension, so the save goes through and the file is the configuration's.
TEST_F(MainWindow, ANameTypedWithoutExtensionSavesAnXmlFile)
{
  auto form = Make({});
  form->GetController()->NewConfigurationClick(kType, 0x0501);
  form->SetSaved(false);
  AnswerNextFileDialog(form.get(), dir.filePath("site"));
  form->MenuFileSaveDevCfgClick();
  EXPECT_TRUE(boxes.shown.empty()) << boxes.shown.front().text;
  EXPECT_TRUE(form->IsSaved());
  EXPECT_TRUE(QFile::exists(dir.filePath("site.xml")));
  EXPECT_EQ(form->FileOwner().OwnFile(), dir.filePath("site.xml"));
}

// A file of another device type imported into the configuration held is that device's file: the
// configuration stays the held one, and so does the file a save proposes; a new configuration that
// took such a file has none of its own, so its save asks where.
TEST_F(MainWindow, AnImportedFileNeverBecomesTheSaveTarget)
{
  TestModuleShape shape;
  shape.name = "A4";
  shape.types = {{kType, {0x0501}, "Unit A4"}, {0xA4D381, {0x0501}, "Unit A4X"}};
  const std::vector<ModuleClass> classes = {TestModuleClass(shape)};
  const QString held = dir.filePath("held.xml"), other = dir.filePath("other.xml");
  {
    auto maker = Make({}, classes);
    maker->GetController()->NewConfigurationClick(kType, 0x0501);
    ASSERT_TRUE(maker->SaveConfigFile(held));
    maker->GetController()->NewConfigurationClick(0xA4D381, 0x0501);
    ASSERT_TRUE(maker->SaveConfigFile(other));
  }
  auto form = Make({}, classes);
  // The question whether to switch or import is answered "Import".
  QuestionAnswerer importer(form->MessageWindow());
  const auto load = [&](const QString& path) {
    AnswerNextFileDialog(form.get(), path);
    form->MenuFileLoadDevCfgClick();
  };
  form->GetController()->NewConfigurationClick(kType, 0x0501);
  load(held);
  ASSERT_FALSE(form->GetController()->LoadImported());
  ASSERT_EQ(form->ConfigFileName(), "held.xml");
  load(other);
  EXPECT_EQ(importer.answered, 1) << "the import question";
  EXPECT_TRUE(form->GetController()->LoadImported());
  EXPECT_EQ(form->GetController()->GetImage().Identity().TypeCode(), kType);
  EXPECT_EQ(form->ConfigFileName(), "held.xml");
  // The question before the next load names the held configuration's file.
  form->SetSaved(false);
  boxes.Expect(VUniModule::Text("CfgChanged", ""), platform::IDCANCEL);
  load(held);
  ASSERT_FALSE(boxes.shown.empty());
  EXPECT_NE(boxes.shown.back().text.find("held.xml?"), std::string::npos) << boxes.shown.back().text;

  // A new configuration that imports the file has no file to save to: "Yes" asks where.
  form->SetSaved(true);
  form->GetController()->NewConfigurationClick(kType, 0x0501);
  load(other);
  EXPECT_EQ(importer.answered, 2) << "the import question, again";
  EXPECT_TRUE(form->GetController()->LoadImported());
  EXPECT_EQ(form->ConfigFileName(), "");
  form->SetSaved(false);
  const QString chosen = dir.filePath("chosen.xml");
  boxes.Expect(VUniModule::Text("CfgChangedNoFile", ""), platform::IDYES);
  AnswerNextFileDialog(form.get(), chosen);
  EXPECT_TRUE(form->ConfirmDiscard());
  EXPECT_EQ(boxes.shown.back().text.find(".xml"), std::string::npos) << boxes.shown.back().text;
  EXPECT_TRUE(QFile::exists(chosen));
  EXPECT_EQ(form->ConfigFileName(), "chosen.xml");
  // Neither device's file was written over.
  QFile file(other);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(file.readAll().contains("A4-D3-81"));
}

// Cancel at the question whether to switch or import leaves the configuration held, and no box says
// that the file could not be read.
TEST_F(MainWindow, CancelAtTheImportQuestionTellsNoError)
{
  TestModuleShape shape;
  shape.name = "A4";
  shape.types = {{kType, {0x0501}, "Unit A4"}, {0xA4D381, {0x0501}, "Unit A4X"}};
  const std::vector<ModuleClass> classes = {TestModuleClass(shape)};
  const QString other = dir.filePath("other.xml");
  {
    auto maker = Make({}, classes);
    maker->GetController()->NewConfigurationClick(0xA4D381, 0x0501);
    ASSERT_TRUE(maker->SaveConfigFile(other));
  }
  auto form = Make({}, classes);
  QTimer canceller;
  bool asked = false;
  QObject::connect(&canceller, &QTimer::timeout, [&form, &asked] {
    if (!form->MessageWindow().QuestionOpen()) return;
    asked = true;
    form->MessageWindow().Button3Click();  // Cancel
  });
  canceller.start(5);
  form->GetController()->NewConfigurationClick(kType, 0x0501);
  AnswerNextFileDialog(form.get(), other);
  form->MenuFileLoadDevCfgClick();
  EXPECT_TRUE(asked);
  EXPECT_EQ(form->GetController()->GetImage().Identity().TypeCode(), kType);
  EXPECT_FALSE(form->GetController()->LoadImported());
  EXPECT_EQ(boxes.shown.size(), 0u);
}

// File > New after a loaded file: the new configuration is not that file's, so the question before
// it goes names none and "Yes" asks where; once saved there, the next question names that file.
TEST_F(MainWindow, ANewConfigurationIsNoLoadedFilesToSaveOver)
{
  const QString held = dir.filePath("held.xml");
  {
    auto maker = Make({});
    maker->GetController()->NewConfigurationClick(kType, 0x0501);
    ASSERT_TRUE(maker->SaveConfigFile(held));
  }
  QFile heldFile(held);
  ASSERT_TRUE(heldFile.open(QIODevice::ReadOnly));
  const QByteArray before = heldFile.readAll();
  heldFile.close();
  auto form = Make({});
  form->GetController()->NewConfigurationClick(kType, 0x0501);
  AnswerNextFileDialog(form.get(), held);
  form->MenuFileLoadDevCfgClick();
  ASSERT_EQ(form->ConfigFileName(), "held.xml");

  form->GetController()->NewConfigurationClick(kType, 0x0501);
  static_cast<TestModule&>(*form->GetController()->Module(0)).Station->SetValue("NEW ONE");
  form->SetSaved(false);
  const QString chosen = dir.filePath("chosen.xml");
  boxes.Expect(VUniModule::Text("CfgChangedNoFile", ""), platform::IDYES);
  AnswerNextFileDialog(form.get(), chosen);
  EXPECT_TRUE(form->ConfirmDiscard());
  ASSERT_FALSE(boxes.shown.empty());
  EXPECT_EQ(boxes.shown.back().text.find("held.xml"), std::string::npos) << boxes.shown.back().text;
  ASSERT_TRUE(heldFile.open(QIODevice::ReadOnly));
  EXPECT_EQ(heldFile.readAll(), before);
  EXPECT_TRUE(QFile::exists(chosen));
  EXPECT_EQ(form->ConfigFileName(), "chosen.xml");

  form->SetSaved(false);
  boxes.Expect(VUniModule::Text("CfgChanged", ""), platform::IDCANCEL);
  EXPECT_FALSE(form->ConfirmDiscard());
  EXPECT_NE(boxes.shown.back().text.find("chosen.xml?"), std::string::npos) << boxes.shown.back().text;
}

// An example loaded after the user's file is no file of the user's: the question before it goes names
// none, and "Yes" asks where, the user's file untouched.
TEST_F(MainWindow, AnExampleIsNoSaveTarget)
{
  const QString held = dir.filePath("pump.xml"), example = dir.filePath("example.xml");
  {
    auto maker = Make({});
    maker->GetController()->NewConfigurationClick(kType, 0x0501);
    ASSERT_TRUE(maker->SaveConfigFile(held));
    static_cast<TestModule&>(*maker->GetController()->Module(0)).Station->SetValue("SAMPLE");
    maker->GetController()->SettingsRoot()->RequestAccept();
    ASSERT_TRUE(maker->SaveConfigFile(example));
  }
  QFile heldFile(held);
  ASSERT_TRUE(heldFile.open(QIODevice::ReadOnly));
  const QByteArray before = heldFile.readAll();
  heldFile.close();
  auto form = Make({});
  AnswerNextFileDialog(form.get(), held);
  form->MenuFileLoadDevCfgClick();
  ASSERT_EQ(form->FileOwner().OwnFile(), held);
  AnswerNextFileDialog(form.get(), example);
  form->MenuLoadExampleClick();
  auto& module = static_cast<TestModule&>(*form->GetController()->Module(0));
  ASSERT_EQ(module.Station->GetBytes(), "SAMPLE");
  EXPECT_FALSE(form->FileOwner().HasOwnFile());
  module.Station->SetValue("EDITED");
  form->SetSaved(false);
  const QString chosen = dir.filePath("from example.xml");
  boxes.Expect(VUniModule::Text("CfgChangedNoFile", ""), platform::IDYES);
  AnswerNextFileDialog(form.get(), chosen);
  EXPECT_TRUE(form->ConfirmDiscard());
  EXPECT_EQ(boxes.shown.back().text.find("pump.xml"), std::string::npos) << boxes.shown.back().text;
  ASSERT_TRUE(heldFile.open(QIODevice::ReadOnly));
  EXPECT_EQ(heldFile.readAll(), before);
  EXPECT_TRUE(QFile::exists(chosen));
  EXPECT_EQ(form->FileOwner().OwnFile(), chosen);
}

// A user's first start opens the settings by themselves, clear of the File menu and of Read, which
// the user needs next.
TEST_F(MainWindow, FirstStartOpensTheSettingsClearOfTheMenuAndRead)
{
  auto form = MakeFirstRun({});
  ASSERT_TRUE(RunUntil([&] { return form->OptionsWindow().isVisible(); }, 5000));
  const QRect options = form->OptionsWindow().frameGeometry();
  const auto placed = [](const QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); };
  const QWidget* read = form->findChild<QPushButton*>("ReadEEPROM");
  const QWidget* menu = form->findChild<QMenuBar*>();
  ASSERT_TRUE(read && menu);
  EXPECT_FALSE(options.intersects(placed(read))) << options.x() << "," << options.y();
  EXPECT_FALSE(options.intersects(placed(menu))) << options.x() << "," << options.y();
}

TEST_F(MainWindow, PortComboIsDisabledWhileConnected)
{
  auto form = Make({});
  auto* combo = form->findChild<QComboBox*>("ComboComm");
  ASSERT_NE(combo, nullptr);
  form->VZSComm321StateChange(nullptr, CommStateConnected);
  EXPECT_FALSE(combo->isEnabled());
  form->VZSComm321StateChange(nullptr, CommStateDisconnected);
  EXPECT_TRUE(combo->isEnabled());
}

TEST(MessageWindow, NoticesAppearOneAfterAnother)
{
  TFormMsgBox box;
  box.AddMessage("first", "KX Init", 16);
  box.AddMessage("second", "KX Init", 48);
  box.AddMessage("third", "KX Init", 64);
  auto* label = box.findChild<QLabel*>("Label1");
  ASSERT_TRUE(box.isVisible());
  EXPECT_EQ(label->text(), "first");
  EXPECT_EQ(box.IconIndex(), 0);
  box.BtnOkClick();
  EXPECT_EQ(label->text(), "second");
  EXPECT_EQ(box.IconIndex(), 1);  // 48 is the warning, not the error
  box.BtnOkClick();
  EXPECT_EQ(label->text(), "third");
  box.BtnOkClick();
  EXPECT_FALSE(box.isVisible());
  EXPECT_EQ(box.QueueLength(), 0);
}

// A list of a hundred lines is shown whole in a view that scrolls, its bar clear of the text; the
// button stays on the screen.
TEST(MessageWindow, ALongNoticeScrolls)
{
  TFormMsgBox box;
  std::string text = "heading";
  for (int n = 1; n <= 100; ++n) text += "\nline " + std::to_string(n);
  box.AddMessage(text, "KX Init", 48);
  auto* label = box.findChild<QLabel*>("Label1");
  auto* scroll = box.findChild<QScrollArea*>("TextScroll");
  ASSERT_NE(scroll, nullptr);
  EXPECT_EQ(label->text().toStdString(), text);
  EXPECT_LT(box.height(), 600);
  EXPECT_GT(label->height(), scroll->viewport()->height());
  EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
  // Where the bar stands once shown: the scroll view's right edge less its width.
  EXPECT_GE(scroll->width() - scroll->verticalScrollBar()->sizeHint().width() - label->width(), 8)
      << "the bar stands a margin clear of the text";
}

TEST(MessageWindow, NoticeDuringQuestionWaitsAndClosingAQuestionGivesMinusOne)
{
  TFormMsgBox box;
  int answer = 0;
  QTimer::singleShot(0, &box, [&] {
    box.AddMessage("later", "KX Init", 64);
    EXPECT_FALSE(box.findChild<QLabel*>("Label1")->text() == "later");
    box.close();
  });
  answer = box.Ask("Switch?", "KX Init", 32, {"Yes", "No", ""}, 0);
  EXPECT_EQ(answer, -1);
  ASSERT_TRUE(box.isVisible());
  EXPECT_EQ(box.findChild<QLabel*>("Label1")->text(), "later");
  EXPECT_FALSE(box.findChild<QPushButton*>("Button1")->isVisible());
}

// A notice steps back behind any modal window (a file dialog, say) and comes back when it closes;
// one raised meanwhile waits too.
TEST(MessageWindow, NoticesWaitBehindAModalDialog)
{
  TFormMsgBox box;
  box.AddMessage("done", "KX Init", 64);
  ASSERT_TRUE(box.isVisible());
  bool hiddenWhileOpen = false, laterHidden = false;
  QFileDialog dialog;
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  // Looked at once the dialog's loop runs and the box has followed the modal stack.
  QTimer::singleShot(0, &dialog, [&] {
    hiddenWhileOpen = kxtest::RunUntil([&] { return !box.isVisible(); }, 30000);
    box.AddMessage("later", "KX Init", 16);
    QTimer::singleShot(0, &dialog, [&] {
      laterHidden = !box.isVisible();
      dialog.reject();
    });
  });
  dialog.exec();
  EXPECT_TRUE(hiddenWhileOpen);
  EXPECT_TRUE(laterHidden);
  ASSERT_TRUE(kxtest::RunUntil([&] { return box.isVisible(); }, 2000));
  EXPECT_EQ(box.findChild<QLabel*>("Label1")->text(), "done");
  EXPECT_EQ(box.QueueLength(), 2);
}

TEST(MessageWindow, TwoButtonQuestionIgnoresTheRightText)
{
  TFormMsgBox box;
  QTimer::singleShot(0, &box, [&] {
    EXPECT_TRUE(box.findChild<QPushButton*>("Button1")->isVisible());
    EXPECT_TRUE(box.findChild<QPushButton*>("BtnOk")->isVisible());
    EXPECT_FALSE(box.findChild<QPushButton*>("Button3")->isVisible());
    box.BtnOkClick();
  });
  EXPECT_EQ(box.Ask("Import?", "KX Init", 48, {"Import", "Cancel"}, 1), 1);
}

// A key pressed and let go on a widget, passed on to its parents while none takes it.
void KeyOnWidget(QWidget* w, Qt::Key key)
{
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(w, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
  QApplication::sendEvent(w, &release);
}

// Return and Escape answer as on the platform's own boxes: the default button holds the focus and
// takes Return; Escape sees a notice and is a question's Cancel (-1).
TEST(MessageWindow, ReturnAndEscapeAnswerNoticesAndQuestions)
{
  TFormMsgBox box;
  box.AddMessage("first", "KX Init", 64);
  box.AddMessage("second", "KX Init", 48);
  auto* ok = box.findChild<QPushButton*>("BtnOk");
  auto* label = box.findChild<QLabel*>("Label1");
  ASSERT_EQ(box.focusWidget(), ok);
  EXPECT_TRUE(ok->isDefault());
  KeyOnWidget(box.focusWidget(), Qt::Key_Return);
  EXPECT_EQ(label->text(), "second");
  KeyOnWidget(box.focusWidget(), Qt::Key_Escape);
  EXPECT_FALSE(box.isVisible());
  EXPECT_EQ(box.QueueLength(), 0);

  const struct {
    Qt::Key key;
    int bold, answer;
  } cases[] = {{Qt::Key_Return, 1, 1}, {Qt::Key_Enter, 0, 0}, {Qt::Key_Return, 2, 2}, {Qt::Key_Escape, 1, -1}};
  for (const auto& c : cases) {
    std::string focused;
    QTimer::singleShot(0, &box, [&] {
      auto* button = qobject_cast<QPushButton*>(box.focusWidget());
      focused = button && button->isDefault() ? button->text().toStdString() : "none";
      KeyOnWidget(box.focusWidget(), c.key);
    });
    EXPECT_EQ(box.Ask("Write?", "KX Init", 32, {"Yes", "No", "Cancel"}, c.bold), c.answer) << c.bold;
    EXPECT_EQ(focused, (std::vector<std::string>{"Yes", "No", "Cancel"})[size_t(c.bold)]);
  }
}

// A pseudo-terminal whose far end is a simulated device in this process.
class PtyDevice {
public:
  explicit PtyDevice(devsim::Device45Config config) : device(config), line(device, 0)
  {
    master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    grantpt(master);
    unlockpt(master);
    path = ptsname(master);
    QObject::connect(&pump, &QTimer::timeout, [this] { Pump(); });
    pump.start(1);
  }
  ~PtyDevice() { Kill(); }
  // The far end goes away: the device stops answering and the terminal hangs up.
  void Kill()
  {
    pump.stop();
    if (master >= 0) close(master);
    master = -1;
  }
  devsim::DeviceSim45 device;
  devsim::SimLine line;
  std::string path;

private:
  void Pump()
  {
    char buf[512];
    for (;;) {
      const ssize_t n = read(master, buf, sizeof buf);
      if (n <= 0) break;
      line.hostSend(std::string_view(buf, size_t(n)), platform::TickCount());
    }
    const std::string out = line.advance(platform::TickCount());
    if (!out.empty()) (void)!write(master, out.data(), out.size());
  }
  int master = -1;
  QTimer pump;
};

devsim::Device45Config DeviceConfig(const std::string& password)
{
  devsim::Device45Config c;
  c.protocol = 5;
  c.type = kType;
  c.version = 0x0501;
  c.memorySize = 1024;
  c.password = password;
  return c;
}

class Unattended : public MainWindow {
protected:
  std::map<QString, QVariant> SettingsSnapshot()
  {
    std::map<QString, QVariant> values;
    QDir base(settings.UserFolder());
    const QString file = base.filePath("ZEL s.r.o./KX Init.ini");
    QSettings ini(file, QSettings::IniFormat);
    for (const QString& k : ini.allKeys()) values[k] = ini.value(k);
    return values;
  }
  int RunWrite(PtyDevice& sim, const std::string& file, const std::string& password, bool killMidway = false,
               const std::vector<std::string>& more = {}, const std::string& writeSwitch = "/WRITE=")
  {
    std::vector<std::string> params{writeSwitch + file, "/PORT=" + sim.path, "/PASSWORD=" + password};
    params.insert(params.end(), more.begin(), more.end());
    return Run(sim, std::move(params), killMidway);
  }
  int Run(PtyDevice& sim, std::vector<std::string> params, bool killMidway = false)
  {
    auto form = std::make_unique<TFormMain>(std::move(params), Classes());
    form->show();
    EXPECT_TRUE(RunUntil(
        [&] {
          if (killMidway && form->GetController() && form->GetController()->GetMetaState() == StateWork &&
              form->ProgressWindow().isVisible())
            sim.Kill();
          return form->IsClosed();
        },
        60000));
    return form->GetExitCode();
  }
};

TEST_F(Unattended, WriteOfAConfigurationExitsOneAndTheDeviceHoldsIt)
{
  const std::string file = SavedConfiguration("unattended.xml");
  // A prefix of the user's own, which the run leaves as it is.
  SetOption("Project/InternationalPrefix", "+421");
  const auto before = SettingsSnapshot();
  ASSERT_FALSE(before.empty());  // the store is where we look
  PtyDevice sim(DeviceConfig("1234"));
  EXPECT_EQ(RunWrite(sim, file, "1234"), 1);
  const std::vector<uint8_t>& m = sim.device.memory;
  ASSERT_GE(m.size(), 21u);
  // The test module keeps only the station name in its XML; the bytes are the built defaults.
  EXPECT_EQ(m[4], 0x01);
  EXPECT_EQ(std::string(m.begin() + 14, m.begin() + 20), "WELL 7");
  auto after = SettingsSnapshot();
  EXPECT_EQ(after.count("Options/FirstTime"), 1u);
  after.erase("Options/FirstTime");
  auto expected = before;
  expected.erase("Options/FirstTime");
  // The mark of the text form the program writes its files in.
  EXPECT_EQ(after["TextForm"].toString(), "UTF-8");
  after.erase("TextForm");
  expected.erase("TextForm");
  EXPECT_EQ(after, expected);
}

TEST_F(Unattended, WrongPasswordExitsTwo)
{
  const std::string file = SavedConfiguration("unattended.xml");
  PtyDevice sim(DeviceConfig("1234"));
  EXPECT_EQ(RunWrite(sim, file, "9999"), 2);
}

TEST_F(Unattended, PasswordFromAFileOrTheEnvironmentWrites)
{
  const std::string file = SavedConfiguration("unattended.xml");
  const std::string passwordFile = dir.filePath("site.pass").toStdString();
  {
    QFile f(QString::fromStdString(passwordFile));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("1234\n");
  }
  {
    PtyDevice sim(DeviceConfig("1234"));
    EXPECT_EQ(Run(sim, {"/WRITE=" + file, "/PORT=" + sim.path, "/PASSWORD=@" + passwordFile}), 1);
    EXPECT_EQ(std::string(sim.device.memory.begin() + 14, sim.device.memory.begin() + 20), "WELL 7");
  }
  qputenv("KXINIT_PASSWORD", "1234");
  PtyDevice sim(DeviceConfig("1234"));
  const int code = Run(sim, {"/WRITE=" + file, "/PORT=" + sim.path});
  // Taken out of the environment once read, so no program started from here inherits it.
  EXPECT_FALSE(qEnvironmentVariableIsSet("KXINIT_PASSWORD"));
  qunsetenv("KXINIT_PASSWORD");
  EXPECT_EQ(code, 1);
  EXPECT_EQ(std::string(sim.device.memory.begin() + 14, sim.device.memory.begin() + 20), "WELL 7");
}

TEST_F(Unattended, MissingPasswordFileExitsTwoAndWritesNothing)
{
  const std::string file = SavedConfiguration("unattended.xml");
  // The right password in the environment does not stand in for the file that was named.
  qputenv("KXINIT_PASSWORD", "1234");
  PtyDevice sim(DeviceConfig("1234"));
  const std::vector<uint8_t> before = sim.device.memory;
  const int code = Run(sim, {"/WRITE=" + file, "/PORT=" + sim.path, "/PASSWORD=@" + dir.filePath("none.pass").toStdString()});
  qunsetenv("KXINIT_PASSWORD");
  EXPECT_EQ(code, 2);
  EXPECT_EQ(sim.device.memory, before);
  // Ended before any login: neither the file's name nor another password was tried.
  EXPECT_EQ(sim.device.logins() + sim.device.refusedLogins(), 0);
}

// The login sends the password in the interface's code page (English here): a password with a letter
// outside it, from any source, is never sent cut; the run ends with 2 saying so and that nothing was
// written. One whose letters it holds reaches the device as given.
TEST_F(Unattended, APasswordLetterOutsideTheCodePageEndsTwoAndIsNeverSentCut)
{
  const std::string file = SavedConfiguration("unattended.xml");
  ASSERT_EQ(platform::UiCodePage(), 1252);
  const std::string passwordFile = dir.filePath("site.pass").toStdString();
  {
    QFile f(QString::fromStdString(passwordFile));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("\xC4\x8D" "ep\n");  // "čep" in UTF-8
  }
  enum Source { Argument, File, Environment };
  for (Source source : {Argument, File, Environment}) {
    SCOPED_TRACE(int(source));
    // The device's password as the cut one would be: no login may ever reach it.
    PtyDevice sim(DeviceConfig("?ep"));
    const std::vector<uint8_t> before = sim.device.memory;
    std::vector<std::string> params{"/WRITE=" + file, "/PORT=" + sim.path};
    if (source == Argument) params.push_back(platform::QStringToUiAnyPage(QStringLiteral("/PASSWORD=\u010Dep")));
    if (source == File) params.push_back("/PASSWORD=@" + passwordFile);
    if (source == Environment) qputenv("KXINIT_PASSWORD", QStringLiteral("\u010Dep").toLocal8Bit());
    ErrorOutput errors;
    const int code = Run(sim, params);
    qunsetenv("KXINIT_PASSWORD");
    const QString text = QString::fromLocal8Bit(errors.Take());
    EXPECT_EQ(code, 2);
    EXPECT_EQ(sim.device.memory, before);
    EXPECT_EQ(sim.device.logins() + sim.device.refusedLogins(), 0);
    EXPECT_TRUE(text.contains(QStringLiteral("\"\u010D\""))) << text.toStdString();
    EXPECT_TRUE(text.contains("Nothing was written to the device.")) << text.toStdString();
  }
  // "Åsa" is in the code page: its bytes there are what the device checks.
  PtyDevice sim(DeviceConfig("\xC5sa"));
  EXPECT_EQ(RunWrite(sim, file, platform::QStringToUiAnyPage(QStringLiteral("\u00C5sa"))), 1);
}

// The command line answers every value in one form, UTF-8, whatever the language's code page lacks
// ("\u00C5" under Czech, "\u010D" under English).
TEST_F(MainWindow, TheCommandLineAnswersInUtf8)
{
  const QString port = dir.filePath(QStringLiteral("\u00C5 \u010D")), password = QStringLiteral("\u00C5s\u010Da");
  auto form = Make({platform::QStringToUiAnyPage("/PORT=" + port), platform::QStringToUiAnyPage("/PASSWORD=" + password)});
  const kxtest::LanguageState language;
  for (int codePage : {1250, 1252}) {
    platform::SetUiCodePage(codePage);
    std::string value;
    ASSERT_TRUE(form->CommandLineValue("/PORT=", value));
    EXPECT_EQ(value, port.toStdString()) << codePage;
    ASSERT_TRUE(form->CommandLineValue("/PASSWORD=", value));
    EXPECT_EQ(value, password.toStdString()) << codePage;
  }
}

TEST_F(MainWindow, UnreadablePasswordFileIsReportedAndThePasswordAskedAsUsual)
{
  const std::string missing = dir.filePath("none.pass").toStdString();
  boxes.Expect(missing, platform::IDOK);
  auto form = Make({"/PASSWORD=@" + missing});
  std::string value;
  EXPECT_FALSE(form->CommandLineValue("/PASSWORD=", value));
  EXPECT_FALSE(form->IsClosed());
}

// The settings file is read once as the program starts, and read and written once as it closes, the
// window's end included: in the window (the international prefix typed on a page among what is
// saved) and in an unattended write.
TEST_F(Unattended, TheSettingsFileIsReadOnceAStartAndReadAndWrittenOnceAClose)
{
  const std::string file = SavedConfiguration("once.xml");
  const QString ini = settings.UserFolder() + "/ZEL s.r.o./KX Init.ini";
  // A user's file: a missing one costs no reading.
  ASSERT_TRUE(QDir().mkpath(QFileInfo(ini).absolutePath()));
  {
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("[Options]\nFirstTime=0\n");
  }
  uint64_t reads = platform::Registry::FileReads(), writes = platform::Registry::FileWrites();
  auto form = Make({});
  EXPECT_EQ(platform::Registry::FileReads() - reads, 1u);
  EXPECT_EQ(platform::Registry::FileWrites() - writes, 0u);
  form->GetController()->InternationalPrefix()->SetValue("+421");
  reads = platform::Registry::FileReads();
  writes = platform::Registry::FileWrites();
  EXPECT_TRUE(form->EndSession(20000));
  form.reset();
  EXPECT_EQ(platform::Registry::FileReads() - reads, 1u);
  EXPECT_EQ(platform::Registry::FileWrites() - writes, 1u);
  EXPECT_EQ(QSettings(ini, QSettings::IniFormat).value("Options/Project/InternationalPrefix").toString(), "+421");

  PtyDevice sim(DeviceConfig("1234"));
  reads = platform::Registry::FileReads();
  writes = platform::Registry::FileWrites();
  EXPECT_EQ(RunWrite(sim, file, "1234"), 1);
  EXPECT_EQ(platform::Registry::FileReads() - reads, 2u);
  EXPECT_EQ(platform::Registry::FileWrites() - writes, 1u);
}

TEST_F(Unattended, PeerGoneMidTransferExitsTwo)
{
  const std::string file = SavedConfiguration("unattended.xml");
  PtyDevice sim(DeviceConfig("1234"));
  EXPECT_EQ(RunWrite(sim, file, "1234", true), 2);
}

TEST_F(Unattended, WriteOfAFileThatDoesNotLoadExitsTwoAndWritesNothing)
{
  // A plain file name beside the switch would load; it must not be written in its place.
  const std::string good = SavedConfiguration("good.xml");
  const std::string damagedXml = dir.filePath("damaged.xml").toStdString();
  {
    QFile f(QString::fromStdString(damagedXml));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<EEPROMmap><information><Device>A4-D3-80</Device><Version>5.1</Ver");
  }
  // A raw image whose header is right and whose first fixed byte is not.
  const std::string damagedEep = SavedConfiguration("damaged.eep");
  {
    QFile f(QString::fromStdString(damagedEep));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.seek(14));
    f.write("\0", 1);
  }
  // A file that loads but holds a value that does not read: the device would get a default.
  const std::string unreadable = SavedConfiguration("unreadable.xml");
  {
    QFile f(QString::fromStdString(unreadable));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray text = f.readAll();
    f.close();
    ASSERT_TRUE(text.contains("WELL 7"));
    text.replace("WELL 7", "WELL&#0;7");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
  }
  struct Case {
    std::string file, writeSwitch, box;
  };
  for (const Case& c : {Case{dir.filePath("missing.xml").toStdString(), "/WRITE=", ""},
                        Case{unreadable, "/WRITE=", ""}, Case{damagedXml, "/WRITE=", ""},
                        Case{damagedEep, "/WRITE=", ""}}) {
    PtyDevice sim(DeviceConfig("1234"));
    const std::vector<uint8_t> before = sim.device.memory;
    if (!c.box.empty()) boxes.Expect(c.box, platform::IDOK);
    EXPECT_EQ(RunWrite(sim, c.file, "1234", false, {good}, c.writeSwitch), 2) << c.writeSwitch << c.file;
    EXPECT_EQ(sim.device.memory, before) << c.file;
  }
  // The wizard's hand-over shows what did not load and writes nothing, but stays open with what did,
  // to be mended; its exit code stays 3.
  for (const Case& c : {Case{unreadable, "/WRITE2=", "StationName"},
                        Case{dir.filePath("missing.xml").toStdString(), "/WRITE2=", "missing.xml"}}) {
    PtyDevice sim(DeviceConfig("1234"));
    const std::vector<uint8_t> before = sim.device.memory;
    boxes.Expect(c.box, platform::IDOK);
    const size_t shownBefore = boxes.shown.size();
    auto form = std::make_unique<TFormMain>(
        std::vector<std::string>{c.writeSwitch + c.file, "/PORT=" + sim.path, "/PASSWORD=1234", good}, Classes());
    form->show();
    ASSERT_TRUE(RunUntil([&] { return form->IsRunning() || form->IsClosed(); }, 30000)) << c.file;
    // The held write has been decided once its problems were shown; nothing may start after that.
    ASSERT_TRUE(RunUntil([&] { return boxes.shown.size() > shownBefore; }, 30000)) << c.file;
    RunUntil([&] { return form->IsClosed() || form->GetController()->GetMetaState() != StateDiscon; }, 300);
    EXPECT_FALSE(form->IsClosed()) << c.file;
    EXPECT_EQ(form->GetController()->GetMetaState(), StateDiscon) << c.file;
    EXPECT_EQ(form->GetExitCode(), 3) << c.file;
    EXPECT_EQ(sim.device.memory, before) << c.file;
    if (c.file == unreadable) {
      EXPECT_EQ(form->GetController()->GetCurrentIndex(), 0);  // what the file held is in the window
    }
  }
}

TEST_F(Unattended, ReadButtonReadsTheDeviceIntoThePages)
{
  PtyDevice sim(DeviceConfig("1234"));
  // The test module's older layout: A5 A6, used length 25, ten bytes, "PUMP".
  const uint8_t image[] = {0xA5, 0xA6, 0, 25, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 'P', 'U', 'M', 'P', 0};
  std::copy(std::begin(image), std::end(image), sim.device.memory.begin());
  auto form = Make({"/PORT=" + sim.path, "/PASSWORD=1234"});
  auto* read = form->findChild<QPushButton*>("ReadEEPROM");
  ASSERT_NE(read, nullptr);
  read->setEnabled(true);
  read->click();
  ASSERT_TRUE(RunUntil([&] { return form->MessageWindow().QueueLength() > 0; }, 30000)) << "no read result";
  auto* label = form->MessageWindow().findChild<QLabel*>("Label1");
  EXPECT_EQ(label->text().toStdString(), VUniModule::Text("EepReadOK", ""));
  auto& module = static_cast<TestModule&>(*form->GetController()->Module(0));
  ASSERT_NE(module.Station, nullptr);
  EXPECT_EQ(module.Station->GetBytes(), "PUMP");
  EXPECT_FALSE(form->findChild<QComboBox*>("ComboComm")->isEnabled());  // connected
  EXPECT_EQ(form->MonitoringWindow().Engine.data(), form->GetController()->GetEngine());  // live values follow
  const QString shots = qEnvironmentVariable("KX_SCREENSHOT_DIR");
  if (!shots.isEmpty()) {
    form->grab().save(shots + "/main-window.png");
    form->MessageWindow().grab().save(shots + "/message-window.png");
  }
  form->MessageWindow().BtnOkClick();
}

// A setting's question (the analog kind question) holds the tick and the engines: a read under
// way does not move while the question is open and finishes after it.
TEST_F(Unattended, SettingsQuestionHoldsTheEnginesOfARead)
{
  PtyDevice sim(DeviceConfig("1234"));
  // The test module's older layout with a used length of 1000 bytes, so the read takes a while.
  const uint8_t image[] = {0xA5, 0xA6, 0x03, 0xE8, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 'P', 'U', 'M', 'P', 0};
  std::copy(std::begin(image), std::end(image), sim.device.memory.begin());
  auto form = Make({"/PORT=" + sim.path, "/PASSWORD=1234"});
  auto* read = form->findChild<QPushButton*>("ReadEEPROM");
  read->setEnabled(true);
  read->click();
  ASSERT_TRUE(RunUntil([&] { return form->ProgressWindow().isVisible(); }, 30000));
  class Box : public platform::MessageBoxHandler {
  public:
    explicit Box(TFormMain& f) : form(f) { previous = platform::SetMessageBoxHandler(this); }
    ~Box() override { platform::SetMessageBoxHandler(previous); }
    int Show(const std::string&, const std::string&, uint32_t) override
    {
      TKXUniversal* engine = form.GetController()->GetEngine();
      const int position = engine->GetTransferPosition();
      // Counted in main ticks: a loaded machine runs fewer of them in a fixed time.
      const uint64_t ticks = form.TicksRun();
      RunUntil([&] { return form.TicksRun() >= ticks + 60; }, 60000);
      moved = engine->GetTransferPosition() != position || form.MessageWindow().QueueLength() > 0;
      return platform::IDYES;
    }
    TFormMain& form;
    bool moved = true;
    platform::MessageBoxHandler* previous = nullptr;
  } box(*form);
  EXPECT_TRUE(analogui::AskYesNo(form->Services().analogHost, "typ vstupu?", "Warning"));
  EXPECT_FALSE(box.moved) << "the read went on under the question";
  ASSERT_TRUE(RunUntil([&] { return form->MessageWindow().QueueLength() > 0; }, 30000)) << "no read result";
  auto* label = form->MessageWindow().findChild<QLabel*>("Label1");
  EXPECT_EQ(label->text().toStdString(), VUniModule::Text("EepReadOK", ""));
  form->MessageWindow().BtnOkClick();
}

// A read that fails midway replaces nothing: an edit not saved keeps its "(changed)" mark and the
// closing question, although "No" was answered to the question before the read.
TEST_F(Unattended, AReadThatFailsMidwayLeavesTheUnsavedMarkAsItWas)
{
  PtyDevice sim(DeviceConfig("1234"));
  // The test module's older layout with a used length of 1000 bytes, so the read takes a while.
  const uint8_t image[] = {0xA5, 0xA6, 0x03, 0xE8, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 'P', 'U', 'M', 'P', 0};
  std::copy(std::begin(image), std::end(image), sim.device.memory.begin());
  auto form = Make({"/PORT=" + sim.path, "/PASSWORD=1234"});
  form->GetController()->NewConfigurationClick(kType, 0x0501);
  auto& module = static_cast<TestModule&>(*form->GetController()->Module(0));
  module.Station->SetValue("EDITED");
  form->GetController()->SettingsRoot()->RequestAccept();
  form->SetSaved(false);
  const QString changed = platform::UiToQString(VUniModule::Text("ConfigurationChangedInCaption", ""));
  ASSERT_TRUE(form->windowTitle().contains(changed));
  boxes.Expect(VUniModule::Text("CfgChangedNoFile", ""), platform::IDNO);
  form->ReadEEPROMClick();
  ASSERT_TRUE(RunUntil([&] { return form->ProgressWindow().isVisible(); }, 30000));
  sim.Kill();
  ASSERT_TRUE(RunUntil([&] { return form->MessageWindow().QueueLength() > 0; }, 30000)) << "no read result";
  while (form->MessageWindow().QueueLength() > 0) form->MessageWindow().BtnOkClick();
  EXPECT_EQ(module.Station->GetBytes(), "EDITED");
  EXPECT_FALSE(form->IsSaved());
  EXPECT_TRUE(form->windowTitle().contains(changed)) << form->windowTitle().toStdString();
  // Closing asks again; Cancel keeps the program open.
  boxes.Expect(VUniModule::Text("CfgChangedNoFile", ""), platform::IDCANCEL);
  EXPECT_FALSE(form->ConfirmDiscard());
}

// Connect alone shows a new configuration of the device's type, not what the device holds: the
// caption says so, in each language, until a read brings the device's own.
TEST_F(Unattended, AfterConnectAloneTheCaptionSaysThePagesHoldANewConfiguration)
{
  PtyDevice sim(DeviceConfig("1234"));
  const uint8_t image[] = {0xA5, 0xA6, 0, 25, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 'P', 'U', 'M', 'P', 0};
  std::copy(std::begin(image), std::end(image), sim.device.memory.begin());
  auto form = Make({"/PORT=" + sim.path, "/PASSWORD=1234"});
  // The caption and the line under the device's name.
  const auto says = [&] {
    const bool caption =
        form->windowTitle().contains(platform::UiToQString(VUniModule::Text("NewConfigurationInCaption", "")));
    const auto* line = form->findChild<QLabel*>("LabelPagesNew");
    EXPECT_TRUE(line && line->isVisible() == caption);
    return caption;
  };
  form->BtnConnectClick();
  // Connected: idle, or busy a moment with what follows a connect.
  ASSERT_TRUE(RunUntil([&] {
    const TMetaState state = form->GetController()->GetMetaState();
    return (state == StateNormal || state == StateWork) && form->GetController()->GetCurrentIndex() >= 0;
  }, 30000)) << MetaStateName(form->GetController()->GetMetaState());
  auto& module = static_cast<TestModule&>(*form->GetController()->Module(0));
  EXPECT_NE(module.Station->GetBytes(), "PUMP");
  EXPECT_TRUE(says()) << form->windowTitle().toStdString();
  const QString shots = qEnvironmentVariable("KX_SCREENSHOT_DIR");
  for (const char* language : {"Čeština", "English", "Svenska"}) {
    QComboBox* languages = form->OptionsWindow().ComboLanguage;
    languages->setCurrentIndex(languages->findText(QString::fromUtf8(language)));
    QApplication::processEvents();
    EXPECT_TRUE(says()) << language << ": " << form->windowTitle().toStdString();
    if (!shots.isEmpty()) form->grab().save(shots + "/after-connect-" + QString::fromUtf8(language) + ".png");
  }
  if (!form->IsSaved()) boxes.Expect(VUniModule::Text("CfgChangedNoFile", ""), platform::IDNO);
  form->ReadEEPROMClick();
  ASSERT_TRUE(RunUntil([&] { return form->MessageWindow().QueueLength() > 0; }, 30000)) << "no read result";
  while (form->MessageWindow().QueueLength() > 0) form->MessageWindow().BtnOkClick();
  EXPECT_EQ(module.Station->GetBytes(), "PUMP");
  EXPECT_FALSE(says()) << form->windowTitle().toStdString();
}

// A write the device confirmed makes the pages the device's: after Connect alone and a write, the
// caption and the line under the device's name no longer call them a new configuration.
TEST_F(Unattended, AWriteTheDeviceConfirmedTakesAwayTheNewConfigurationMark)
{
  PtyDevice sim(DeviceConfig("1234"));
  auto form = Make({"/PORT=" + sim.path, "/PASSWORD=1234"});
  const auto line = [&] {
    const auto* label = form->findChild<QLabel*>("LabelPagesNew");
    return label && label->isVisible();
  };
  const QString mark = platform::UiToQString(VUniModule::Text("NewConfigurationInCaption", ""));
  form->BtnConnectClick();
  ASSERT_TRUE(RunUntil([&] { return form->GetController()->GetCurrentIndex() >= 0 && line(); }, 30000));
  EXPECT_TRUE(form->windowTitle().contains(mark));
  form->WriteEEPROMClick();
  ASSERT_TRUE(RunUntil([&] { return form->MessageWindow().QueueLength() > 0; }, 30000)) << "no write result";
  while (form->MessageWindow().QueueLength() > 0) form->MessageWindow().BtnOkClick();
  EXPECT_FALSE(line());
  EXPECT_FALSE(form->windowTitle().contains(mark)) << form->windowTitle().toStdString();
}

} // namespace
} // namespace kxtest

namespace kxtest {
namespace {

// As the user chooses: a click on the group's button.
void Choose(platform::RadioGroup* group, int index) { group->findChildren<QRadioButton*>()[index]->click(); }

// Escape closes Settings as its Cancel does, and About; Return on About's Done closes it. The main
// window of fixed size offers no maximise.
TEST_F(MainWindow, EscapeClosesSettingsAsCancelAndAboutAndTheFixedWindowHasNoMaximise)
{
  auto form = Make({});
  const Qt::WindowFlags flags = form->windowFlags();
  EXPECT_TRUE(flags & Qt::CustomizeWindowHint);
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
  TFormOptions& options = form->OptionsWindow();
  options.RGroupExpLevel->SetItemIndex(2);
  options.show();
  Choose(options.RGroupExpLevel, 0);
  KeyOnWidget(&options, Qt::Key_Escape);
  EXPECT_FALSE(options.isVisible());
  EXPECT_EQ(options.RGroupExpLevel->ItemIndex(), 2);
  TFormAbout& about = form->AboutWindow();
  about.show();
  KeyOnWidget(&about, Qt::Key_Escape);
  EXPECT_FALSE(about.isVisible());
  about.show();
  about.BtnDone->setFocus();
  KeyOnWidget(about.BtnDone, Qt::Key_Return);
  EXPECT_FALSE(about.isVisible());
}

TEST_F(MainWindow, OptionsCancelRestoresLanguageAndLevelAndBasicHidesTheExtras)
{
  auto form = Make({});
  TFormOptions& options = form->OptionsWindow();
  options.RGroupExpLevel->SetItemIndex(2);
  options.show();
  EXPECT_TRUE(options.RGroupTerminal->isVisible());
  EXPECT_TRUE(options.CheckCheckEEREAD->isVisible());
  EXPECT_TRUE(options.CheckSpoilCRC->isVisible());
  Choose(options.RGroupExpLevel, 0);
  EXPECT_FALSE(options.RGroupTerminal->isVisible());
  EXPECT_FALSE(options.CheckCheckEEREAD->isVisible());
  EXPECT_FALSE(options.CheckSpoilCRC->isVisible());
  const QString language = options.ComboLanguage->currentText();
  ASSERT_GE(options.ComboLanguage->count(), 2);
  options.ComboLanguage->setCurrentIndex(options.ComboLanguage->currentIndex() == 0 ? 1 : 0);
  EXPECT_NE(options.ComboLanguage->currentText(), language);
  options.BtnCancelClick();
  EXPECT_EQ(options.RGroupExpLevel->ItemIndex(), 2);
  EXPECT_EQ(options.ComboLanguage->currentText(), language);
  EXPECT_FALSE(options.isVisible());
}

} // namespace
} // namespace kxtest

namespace kxtest {
namespace {

} // namespace
} // namespace kxtest

namespace kxtest {
namespace {

std::vector<std::string> Names(const TFormOptions& options)
{
  std::vector<std::string> out;
  for (const TStation& s : options.Stations()) out.push_back(s.Name);
  return out;
}

// Every settings file below the test's folder, as one text.
QByteArray AllSettings(const TempSettings& settings)
{
  QByteArray all;
  QDirIterator it(settings.UserFolder(), QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    QFile f(it.next());
    if (f.open(QIODevice::ReadOnly)) all += f.readAll();
  }
  return all;
}

void ChooseOptionsLanguage(TFormOptions& options, const char* name)
{
  const int index = options.ComboLanguage->findText(QString::fromUtf8(name));
  ASSERT_GE(index, 0) << name;
  options.ComboLanguage->setCurrentIndex(index);
}

TEST_F(MainWindow, EmptyStoreGivesOneStationStanice)
{
  auto form = Make({});
  TFormOptions& options = form->OptionsWindow();
  ChooseOptionsLanguage(options, "Čeština");
  EXPECT_EQ(Names(options), std::vector<std::string>{"Stanice"});
  ASSERT_NE(options.FocusedStation(), nullptr);
  EXPECT_EQ(options.FocusedStation()->Password, "9573");
  EXPECT_EQ(form->ConnectionOptions().Password(), "9573");
  options.BtnViaAddClick();
  EXPECT_EQ(Names(options), (std::vector<std::string>{"Stanice", "Stanice 1"}));
  EXPECT_EQ(options.EditStationName->text(), "Stanice 1");
  // The password's dots, which the user never typed, are called the factory password, in each
  // language, until the user types another.
  for (const auto& [language, label] : {std::pair{"Čeština", "Výrobní heslo:"}, {"English", "Factory password:"},
                                        {"Svenska", "Fabrikslösenord:"}}) {
    ChooseOptionsLanguage(options, language);
    const auto* shown = options.findChild<QLabel*>("LabelPassword");
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->text(), QString::fromUtf8(label));
    EXPECT_FALSE(options.EditPassword->toolTip().isEmpty());
  }
  options.EditPassword->setText("1234");
  EXPECT_EQ(options.findChild<QLabel*>("LabelPassword")->text(), QString::fromUtf8("Lösenord:"));
}

// The names the program gives follow the language; a name in the store stays as it is.
TEST_F(MainWindow, TheStationMadeForAnEmptyStoreIsNamedInTheLanguageUntilStored)
{
  {
    auto form = Make({});
    TFormOptions& options = form->OptionsWindow();
    options.show();
    ChooseOptionsLanguage(options, "English");
    EXPECT_EQ(Names(options), std::vector<std::string>{"Station"});
    EXPECT_EQ(options.EditStationName->text(), "Station");
    options.BtnViaAddClick();
    EXPECT_EQ(Names(options), (std::vector<std::string>{"Station", "Station 1"}));
    ChooseOptionsLanguage(options, "Svenska");
    ChooseOptionsLanguage(options, "Čeština");
    // Only the made station: the added one is the user's now.
    EXPECT_EQ(Names(options), (std::vector<std::string>{"Stanice", "Station 1"}));
    options.BtnViaRemClick();
    options.findChild<QPushButton*>("BtnOK")->click();
    options.SaveStations(form->AppInfo());
    ChooseOptionsLanguage(options, "English");
    EXPECT_EQ(Names(options), std::vector<std::string>{"Stanice"});
    ChooseOptionsLanguage(options, "Čeština");
  }
  auto form = Make({});
  TFormOptions& options = form->OptionsWindow();
  ChooseOptionsLanguage(options, "English");
  EXPECT_EQ(Names(options), std::vector<std::string>{"Stanice"});
  ChooseOptionsLanguage(options, "Čeština");
}

TEST_F(MainWindow, EditedPhoneIsTheNumberTheControllerDials)
{
  auto form = Make({});
  TFormOptions& options = form->OptionsWindow();
  options.show();
  options.EditPhoneNumber->setText("+420123456789");
  options.findChild<QPushButton*>("BtnOK")->click();
  EXPECT_EQ(form->ConnectionOptions().PhoneNumber(), "+420123456789");
  // The station keeps its phone in UTF-8 and hands it on so: the dial names a letter as the user wrote it.
  options.show();
  options.EditPhoneNumber->setText(QStringLiteral("777 \u010D1"));
  options.findChild<QPushButton*>("BtnOK")->click();
  const std::string phone = form->ConnectionOptions().PhoneNumber();
  EXPECT_EQ(phone, "777 \xC4\x8D" "1");
  std::string dial;
  const std::string line = DialRefusal(platform::Utf8ToUi(phone), false, dial);
  EXPECT_NE(line.find(platform::QuotedCharacters(u"\u010D")), std::string::npos) << line;
  EXPECT_NE(line.find(platform::QuotedText(QStringLiteral("777 \u010D1"))), std::string::npos) << line;
}

TEST_F(MainWindow, DuplicateStationNameIsRefusedAndCancelRestoresTheStations)
{
  auto form = Make({});
  TFormOptions& options = form->OptionsWindow();
  ChooseOptionsLanguage(options, "Čeština");
  options.show();
  options.BtnViaAddClick();
  options.EditStationName->setText("Stanice");
  boxes.Expect("Stanice", platform::IDOK);
  options.findChild<QPushButton*>("BtnOK")->click();
  EXPECT_TRUE(options.isVisible());
  EXPECT_EQ(Names(options), (std::vector<std::string>{"Stanice", "Stanice"}));
  options.BtnCancelClick();
  EXPECT_FALSE(options.isVisible());
  EXPECT_EQ(Names(options), std::vector<std::string>{"Stanice"});

  // Cancel also brings back a removed station.
  options.show();
  options.BtnViaRemClick();
  EXPECT_TRUE(options.Stations().empty());
  EXPECT_FALSE(options.EditStationName->isEnabled());
  options.BtnCancelClick();
  EXPECT_EQ(Names(options), std::vector<std::string>{"Stanice"});
}

TEST_F(MainWindow, StationNamesThatTheStoreCannotKeepAreRefused)
{
  auto form = Make({});
  TFormOptions& options = form->OptionsWindow();
  ChooseOptionsLanguage(options, "Čeština");
  for (const char* name : {"", "North/South", "North\\South"}) {
    options.show();
    options.EditStationName->setText(name);
    boxes.Expect(name, platform::IDOK);
    options.findChild<QPushButton*>("BtnOK")->click();
    EXPECT_TRUE(options.isVisible()) << name;
    options.BtnCancelClick();
    EXPECT_EQ(Names(options), std::vector<std::string>{"Stanice"});
  }
}

TEST_F(MainWindow, StationsAreStoredWithoutTheirPasswords)
{
  {
    auto form = Make({});
    TFormOptions& options = form->OptionsWindow();
    options.show();
    options.BtnViaAddClick();
    options.EditStationName->setText("Well North");
    options.EditPhoneNumber->setText("777111222");
    options.EditPassword->setText("s3cr3t-pass");
    options.findChild<QPushButton*>("BtnOK")->click();
    options.SaveStations(form->AppInfo());
  }
  const QByteArray stored = AllSettings(settings);
  EXPECT_TRUE(stored.contains("777111222"));
  EXPECT_FALSE(stored.contains("s3cr3t-pass"));
  EXPECT_FALSE(stored.contains("9573"));

  auto form = Make({});
  TFormOptions& options = form->OptionsWindow();
  ASSERT_EQ(options.Stations().size(), 2u);
  ASSERT_NE(options.FocusedStation(), nullptr);
  EXPECT_EQ(options.FocusedStation()->Name, "Well North");
  EXPECT_EQ(options.FocusedStation()->Phone, "777111222");
  EXPECT_EQ(options.FocusedStation()->Password, "");
}

} // namespace

// A settings file as a user wrote it: a line without "=" is named by its number at the start, every
// other setting is read, the close keeps the line and the comment where they stood; a station named
// in decomposed form (a file from another system) is one station with its phone, is accepted by OK,
// stays one line at the close and is gone for good once removed.
TEST_F(MainWindow, AHandWrittenSettingsFileIsReadWholeAndKeptAsWritten)
{
  const QString ini = settings.UserFolder() + "/ZEL s.r.o./KX Init.ini";
  ASSERT_TRUE(QDir().mkpath(QFileInfo(ini).absolutePath()));
  const auto put = [&](const QByteArray& bytes) {
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
  };
  const auto held = [&] {
    QFile f(ini);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  };
  put("; my settings\n[options]\nfirsttime=0\nDebugNotes\nStations\\S\xCC\x8Cumava=0;;+420123\n");
  boxes.Expect(FormatArgs(VUniModule::Text("SettingsLinesNotRead", ""), {platform::QStringToUi(ini)}) + "\n" +
                   FormatArgs(VUniModule::Text("SettingsLineNotRead", ""), {4, std::string("DebugNotes")}),
               platform::IDOK);
  auto form = MakeFirstRun({});
  EXPECT_FALSE(form->FirstRunSettingsPending());  // "firsttime=0" read as the setting it names
  ASSERT_EQ(boxes.shown.size(), 1u);
  TFormOptions& options = form->OptionsWindow();
  ASSERT_EQ(options.Stations().size(), 1u);
  EXPECT_EQ(options.Stations()[0].Name, "S\xCC\x8Cumava");
  EXPECT_EQ(options.Stations()[0].Phone, "+420123");
  options.show();
  options.findChild<QPushButton*>("BtnOK")->click();  // no box: the station is one
  EXPECT_FALSE(options.isVisible());
  EXPECT_TRUE(form->EndSession(20000));
  form.reset();
  const QByteArray written = held();
  EXPECT_TRUE(written.startsWith("; my settings\n")) << written.toStdString();
  EXPECT_NE(written.indexOf("\nDebugNotes\n"), -1) << written.toStdString();
  EXPECT_NE(written.indexOf("\nStations\\S%U030Cumava=\"0;;+420123\"\n"), -1) << written.toStdString();
  EXPECT_EQ(written.count("umava"), 1) << written.toStdString();
  EXPECT_EQ(written.toLower().count("firsttime"), 1) << written.toStdString();

  // Removed, the station is gone from the file, and the next start makes the default one.
  form = Make({});
  EXPECT_EQ(boxes.shown.size(), 1u);  // the line was named once in this run of the tests' process
  form->OptionsWindow().show();
  form->OptionsWindow().BtnViaRemClick();
  form->OptionsWindow().findChild<QPushButton*>("BtnOK")->click();
  EXPECT_TRUE(form->EndSession(20000));
  form.reset();
  EXPECT_EQ(held().count("umava"), 0) << held().toStdString();
}

// A settings file of an earlier version (no text-form mark, Windows line ends, names in code page
// 1250) with lines that are no settings: read whole, each such line named by its number at the start,
// and kept as it stood when the close writes the file.
TEST_F(MainWindow, AnEarlierVersionsSettingsFileWithStrayLinesIsReadWholeAndKeepsThem)
{
  const QString ini = settings.UserFolder() + "/ZEL s.r.o./KX Init.ini";
  ASSERT_TRUE(QDir().mkpath(QFileInfo(ini).absolutePath()));
  {
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("[Options]\r\nFirstTime=0\r\nGeneral\\Language=\xC8" "e\x9A" "tina\r\nmerge leftover\r\n"
            "Stations\\Studna \xE8. 3=0;;777111222\r\n[Options\\Project]\r\nInternationalPrefix=+421\r\n"
            "<<<<<<< HEAD\r\n");
  }
  boxes.Expect("merge leftover", platform::IDOK);
  auto form = MakeFirstRun({});
  EXPECT_FALSE(form->FirstRunSettingsPending());
  ASSERT_EQ(boxes.shown.size(), 1u);
  // Each line by its number, in one box.
  EXPECT_NE(boxes.shown[0].text.find(" 4: merge leftover"), std::string::npos) << boxes.shown[0].text;
  EXPECT_NE(boxes.shown[0].text.find(" 8: <<<<<<< HEAD"), std::string::npos) << boxes.shown[0].text;
  const std::vector<TStation>& stations = form->OptionsWindow().Stations();
  ASSERT_EQ(stations.size(), 1u);
  EXPECT_EQ(stations[0].Name, "Studna \xC4\x8D. 3");
  EXPECT_EQ(stations[0].Phone, "777111222");
  EXPECT_EQ(form->GetController()->InternationalPrefix()->GetBytes(), "+421");
  EXPECT_TRUE(form->EndSession(20000));
  form.reset();
  QFile f(ini);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray written = f.readAll();
  EXPECT_EQ(written.count("merge leftover"), 1) << written.toStdString();
  EXPECT_EQ(written.count("<<<<<<< HEAD"), 1) << written.toStdString();
  // The station and the prefix as this version writes them, each once.
  EXPECT_EQ(written.count("Stations\\Studna%20%U010D.%203=\"0;;777111222\""), 1) << written.toStdString();
  EXPECT_EQ(written.count("InternationalPrefix=\"+421\""), 1) << written.toStdString();
}

// A language the wizard hands over that the program has no file of (a number no language has, or a
// text that is no number): the run goes on in the language its settings give and names what it was
// given; the variable is not passed on.
TEST_F(MainWindow, ALanguageTheWizardHandsOverWithoutAFileIsNamedAndTheRunGoesOn)
{
  int own = 0;
  {
    auto form = Make({});
    own = form->EngineLanguage()->GetLanguageId();
    EXPECT_TRUE(form->EndSession(20000));
  }
  for (const char* handed : {"1031", "Deutsch"}) {
    qputenv(kLanguageVariable, handed);
    const size_t shown = boxes.shown.size();
    boxes.Expect(platform::QuotedText(QString::fromLatin1(handed)), platform::IDOK);
    auto form = Make({});
    EXPECT_EQ(boxes.shown.size(), shown + 1) << handed;
    EXPECT_EQ(form->EngineLanguage()->GetLanguageId(), own) << handed;
    EXPECT_FALSE(qEnvironmentVariableIsSet(kLanguageVariable));
    EXPECT_TRUE(form->EndSession(20000));
  }
}

// The language of the wizard that started the program is the run's, and the variable that handed it
// over is not passed on to what the program starts.
TEST_F(MainWindow, TheLanguageTheWizardHandsOverIsTheRuns)
{
  qputenv(kLanguageVariable, "1053");
  auto form = Make({});
  EXPECT_EQ(form->EngineLanguage()->GetLanguageId(), 0x041D);
  EXPECT_FALSE(qEnvironmentVariableIsSet(kLanguageVariable));
  EXPECT_TRUE(form->EndSession(20000));
}

} // namespace kxtest
