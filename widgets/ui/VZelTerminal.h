#pragma once
#include "platform/Event.h"
#include "foundation/ui/VZelAppInfo.h"
#include "platform/ui/Form.h"
#include "widgets/ZelTerminalLines.h"

#include <QFile>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTabWidget>
#include <memory>
#include <string>
#include <vector>

class QComboBox;
class QLineEdit;
class QPushButton;

class QTextEdit;

class VZelLogger;
namespace platform {
class RadioGroup;
}

// What closing the floating terminal window does.
enum TTermCloseAction { trmcaDock, trmcaHide, trmcaFree, trmcaMinimize };

class VZelTerminal;

// The terminal's own window: the traffic view, the send line with its hex view and the buttons.
class VZelTerminalForm : public platform::Form {
  Q_OBJECT
public:
  explicit VZelTerminalForm(VZelTerminal& terminal, QObject* owner);

  QTextEdit* View;
  QComboBox* ManualLine;
  QLineEdit* HexManualLine;
  QPushButton* SendLinebutton;
  QPushButton* BtnDirect;
  QPushButton* Clear;
  QPushButton* BtnUndock;
  platform::RadioGroup* RGroupMode;
  QLineEdit* DebugInTime;
  QLineEdit* DebugOutTime;

  void LayoutControls();

protected:
  void resizeEvent(QResizeEvent* e) override;
  void moveEvent(QMoveEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void changeEvent(QEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

private:
  VZelTerminal& terminal_;
};

// The traffic terminal: shows every chunk of line traffic and protocol steps in the colours of its
// line type, and hands bytes typed in its window to the owner through OnTermSendData. The window
// floats or docks as a page of a tab widget.
class VZelTerminal : public QObject {
  Q_OBJECT
public:
  explicit VZelTerminal(QObject* owner = nullptr, const QString& name = QStringLiteral("VZelTerminal1"));
  ~VZelTerminal() override;

  // Renames the window and its controls along with the component.
  void SetName(const QString& name);
  // The owner calls this once the properties are set: places, docks and shows the window as they
  // say, fits it into the work area, gives it the owner's font, fires OnFormCreate and reads the
  // send-line history.
  void Loaded();

  void AddData(std::string_view text, int lineType);
  void AddLine(std::string_view text, int lineType);
  void EndLine();
  void ClearView();

  bool IsTerminalForm(const QObject* control) const { return control && control == form_.data(); }
  // Caret to the end of the send line and the hex view, nothing selected.
  void CaretToEnd();

  // Sending typed bytes (also the buttons and keys of the window).
  void SendLine();
  void SendDirect();
  void SetNextTerminator(char terminator) { terminator_ = terminator; }
  std::vector<std::string> History() const;

  // Properties.
  void SetCaption(const QString& caption);
  QString Caption() const { return caption_; }
  void SetVisible(bool visible);
  bool Visible() const;
  void SetDocked(bool docked);
  bool GetDocked() const;
  void SetParentPageControl(QTabWidget* tabs);
  QTabWidget* ParentPageControl() const { return pageControl_.data(); }
  void SetDebugWindowsVisible(bool visible);
  void SetShowHexEdit(bool show);
  bool ShowHexEdit() const { return showHexEdit_; }
  void SetModeIndex(int index);
  // The items of the mode group; the group shows only with items.
  void SetModeItems(const QStringList& items);
  void SetShowOptions(unsigned options) { lines_.ShowOptions = options; }
  unsigned ShowOptions() const { return lines_.ShowOptions; }
  void SetMaxLines(int n)
  {
    if (n > 0) maxLines_ = n;
  }
  void SetMaxChars(long long n)
  {
    if (n > 0) maxChars_ = n;
  }
  int MaxLines() const { return maxLines_; }
  long long MaxChars() const { return maxChars_; }
  bool IgnoreAddChars = false;
  TTermCloseAction TermCloseAction = trmcaDock;
  // With an application component the send-line history lives in its settings (read by Loaded).
  void SetZelAppInfo(VZelAppInfo* appInfo) { appInfo_ = appInfo; }
  // The raw log: every shown buffer and line end; cut to its last nine tenths beyond the limit.
  void SetLogFileName(const QString& path);
  long long LogFileMaxLen = 1000000;
  // The dated logger; none unless a logger property is given (then its path starts empty: off).
  VZelLogger& Logger();

  platform::Event<void(VZelTerminal* sender, const std::string& data, bool includesCr)> OnTermSendData;
  platform::Event<void(VZelTerminal* sender, VZelTerminalForm* form, QTextEdit* view)> OnFormCreate;

  VZelTerminalForm* Form() const { return form_.data(); }
  const VZelTerminalLineBuilder& Lines() const { return lines_; }

private:
  friend class VZelTerminalForm;
  void AddChars(std::string_view bytes, int lineType);
  void InsertRuns(const std::vector<TerminalRun>& runs);
  void PrepareAppend(long long n);
  void RestoreAfterAppend();
  void ApplyDocking();
  void ApplyHexEditLayout();
  void LayoutModeGroup();
  void Undock();
  void ManualLineChanged();
  void HexLineChanged();
  void SendBytes(std::string bytes, bool includesCr);
  void FormClosing(bool& accept);
  void FormDeactivated();
  void ReadHistory();
  void WriteHistory();
  void AppendLog(const std::string& bytes);
  void ApplyWindowFlags();

  QPointer<VZelTerminalForm> form_;
  QPointer<QTabWidget> pageControl_;
  QPointer<QWidget> page_;
  QPointer<VZelAppInfo> appInfo_;
  VZelTerminalLineBuilder lines_;
  TerminalSecretMask secrets_;
  QString caption_ = QStringLiteral("Terminal");
  bool docked_ = true;
  bool visible_ = false;
  bool debugWindowsVisible_ = false;
  bool showHexEdit_ = false;
  bool formOnTop_ = false;
  bool showOnTaskbar_ = false;
  int modeIndex_ = -1;
  int maxLines_ = 1100;
  long long maxChars_ = 65535;
  int formLeft_ = 500, formTop_ = 300, formWidth_ = 400, formHeight_ = 450;
  uint32_t lastTraffic_ = 0;
  char terminator_ = 0;
  int echo_ = 0;
  bool historyChanged_ = false;
  // Saved around an append.
  bool hadFocus_ = false;
  int savedFirstLine_ = 0, savedAnchor_ = 0, savedPosition_ = 0;
  int trimmedLines_ = 0, trimmedChars_ = 0;
  std::unique_ptr<QFile> log_;
  std::unique_ptr<VZelLogger> logger_;
};
