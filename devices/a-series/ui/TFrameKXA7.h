#pragma once
#include "devices/pages/ui/DevicePageFrame.h"
#include "devices/pages/ui/FrameRows.h"
#include "model/ui/VSettingByteControls.h"
#include "widgets/ui/VZelImage.h"

#include <array>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QScrollBar;
class QSlider;
class QToolButton;
class TIACheckControl;
class TVSTEditor;
class VZelImageList;
namespace platform {
class VirtualStringTree;
}

// A picture control that a byte binding can steer by index.
class VZelImageIndexed : public VZelImage, public IZelImage {
  Q_OBJECT
public:
  using VZelImage::VZelImage;
  int ImageIndex() const override { return VZelImage::ImageIndex(); }
  void SetImageIndex(int index) override { VZelImage::SetImageIndex(index); }
};

// The controls of one digital-input row.
struct DigitalInputRow {
  QLabel* Label = nullptr;
  QLineEdit* Name = nullptr;
  QLineEdit* StateL = nullptr;
  QLineEdit* StateH = nullptr;
  TIACheckControl* Ment = nullptr;
  std::array<QLineEdit*, 3> TimeLH{};  // hours, minutes, seconds
  std::array<QLabel*, 2> LHSeparators{};
  QToolButton* ActLH = nullptr;
  std::array<QLineEdit*, 3> TimeHL{};
  std::array<QLabel*, 2> HLSeparators{};
  QToolButton* ActHL = nullptr;
  TIACheckControl* Startup = nullptr;
  TIACheckControl* Cpl = nullptr;
  std::vector<QWidget*> Controls() const;
};

struct NumberedEventColumn {
  QLabel* Label = nullptr;
  QToolButton* Button = nullptr;
  std::vector<QWidget*> Controls() const;
};

struct DigitalOutputRow {
  QLabel* Label = nullptr;
  QLineEdit* Name = nullptr;
  QLineEdit* StateL = nullptr;
  QLineEdit* StateH = nullptr;
  QLineEdit* Imp = nullptr;
  TIACheckControl* Ment = nullptr;
  TIACheckControl* Cpl = nullptr;
  QComboBox* Startup = nullptr;
  std::array<QLineEdit*, 3> ImpLen{};
  std::array<QLabel*, 2> ImpSeparators{};
  std::vector<QWidget*> Controls() const;
};

struct AnalogInputRow {
  QLabel* Label = nullptr;
  QLineEdit* Name = nullptr;
  QComboBox* Filter = nullptr;
  TIACheckControl* MentS = nullptr;
  TIACheckControl* MentV = nullptr;
  TIACheckControl* Startup = nullptr;
  QToolButton* Details = nullptr;
  std::vector<QWidget*> Controls() const;
};

struct AnalogOutputRow {
  QLabel* Label = nullptr;
  QLineEdit* Name = nullptr;
  TIACheckControl* MentV = nullptr;
  QToolButton* Details = nullptr;
  std::vector<QWidget*> Controls() const;
};

// The pages of one A4-D3-80/81 configuration: fixed controls named as the language files and the
// bindings know them, and hidden template rows that MakeRows clones into the visible rows. The
// row lists' scroll handlers bind the items in view (their Attach and Detach are set by the module).
class TFrameKXA7 : public DevicePageFrame {
  Q_OBJECT
public:
  static constexpr int kDigitalInputRows = 9;
  static constexpr int kNumberedEventColumns = 16;
  static constexpr int kDigitalOutputRows = 8;
  static constexpr int kAnalogInputRows = 8;
  static constexpr int kAnalogOutputRows = 2;

  explicit TFrameKXA7(QWidget* owner = nullptr, const PageFrameWindows& windows = {});
  ~TFrameKXA7() override;

  // The analog-input rows and numbered-event columns MakeRows clones.
  const int AnalogInputRowCount;
  const int NumberedEventColumnCount;

  // The one existing frame of this class, or nullptr.
  static TFrameKXA7* CurrentFrameKXA7;

  // Whether the analog-input page, and the inputs' and outputs' start-up columns, belong to the
  // configurations of this frame.
  bool HasAnalogPages = true;
  bool HasStartup = true;

  // Clones the template rows; analog-output rows only with the expansion board. Clears any rows
  // made before.
  void MakeRows(bool expansion);
  // Shows the pages of a built configuration (the analog-output page only when there are outputs),
  // or hides them all.
  void ShowSheets(bool shown, bool analogOutputs);

  // The reserved-input picture was clicked: moves the track bar, and with it the stored count.
  void VDinImageMouseDown(QObject* sender, Qt::MouseButton button, QPoint at);
  // The track-bar position of a click at x on the picture: x * 8 div width.
  static int ReservedPositionAt(int x, int width);

  TDevicePageControl* PageControlKXA7 = nullptr;
  QWidget* SheetGeneral = nullptr;
  QWidget* SheetDIns = nullptr;
  QWidget* SheetDOuts = nullptr;
  QWidget* SheetAIns = nullptr;
  QWidget* SheetAOuts = nullptr;
  QWidget* SheetUsers = nullptr;
  QWidget* SheetAdvanced = nullptr;

  // General.
  QGroupBox* grbInit = nullptr;
  QLineEdit* EditStationName = nullptr;
  QCheckBox* CheckStationName = nullptr;
  QLineEdit* EditPIN = nullptr;
  QGroupBox* GroupSpecialActions = nullptr;
  QToolButton* SBtnSwitchOn = nullptr;
  QToolButton* SBtnSwitchOff = nullptr;
  QGroupBox* GroupSpecialIns = nullptr;
  QLabel* LabelPwrBoxLabel = nullptr;
  QLineEdit* EditPwrBoxName = nullptr;
  QLineEdit* EditPwrBoxStateL = nullptr;
  QLineEdit* EditPwrBoxStateH = nullptr;
  TIACheckControl* CheckPwrBoxMentS = nullptr;
  QCheckBox* CheckPwrBoxCpl = nullptr;
  std::array<QLineEdit*, 3> EditPwrBoxLH{};  // EditPwrBoxLH1..3
  std::array<QLineEdit*, 3> EditPwrBoxHL{};
  QToolButton* SBtnPwrBoxLH = nullptr;
  QToolButton* SBtnPwrBoxHL = nullptr;
  QLabel* LabelBattLabel = nullptr;
  QLineEdit* EditBattName = nullptr;
  QLineEdit* EditBattStateL = nullptr;
  QLineEdit* EditBattStateH = nullptr;
  TIACheckControl* CheckBattMentS = nullptr;
  QCheckBox* CheckBattCpl = nullptr;
  std::array<QLineEdit*, 3> EditBattLH{};
  std::array<QLineEdit*, 3> EditBattHL{};
  QToolButton* SBtnBatteryLow = nullptr;
  QGroupBox* GroupBoxCredit = nullptr;
  QToolButton* SBtnLowCredit = nullptr;
  QGroupBox* GroupReadiness = nullptr;
  QCheckBox* CheckIndReadyDOut = nullptr;
  QComboBox* ComboIndReadyDOut = nullptr;

  // Digital inputs: the template row and its list.
  DigitalInputRow DInTempl;
  QScrollBar* SBarDigIn = nullptr;
  QLabel* LabelReservedExplain = nullptr;
  // Digital outputs.
  DigitalOutputRow DOutTempl;
  QScrollBar* SBarDigOut = nullptr;
  // Analog inputs.
  AnalogInputRow AInTempl;
  QScrollBar* SBarAnaIn = nullptr;
  QLabel* LabelAinMoreUp = nullptr;
  QLabel* LabelAinMoreDown = nullptr;
  VZelImageList* IListAin7type = nullptr;
  // Analog outputs and the serial port of the expansion board.
  AnalogOutputRow AOutTempl;
  QScrollBar* SBarAnaOut = nullptr;
  VZelImageList* IListAout7type = nullptr;
  QGroupBox* GroupKXAXPort = nullptr;
  QComboBox* ComboKXAXPortBaud = nullptr;
  QComboBox* ComboKXAXPortFormat = nullptr;
  QCheckBox* CheckKXAXPortFlowControl = nullptr;
  // Users.
  platform::VirtualStringTree* VSTAllUsers = nullptr;
  platform::VirtualStringTree* VSTUserRights = nullptr;
  TVSTEditor* VSTEditor1 = nullptr;
  QToolButton* BtnAddGlobalUser = nullptr;
  QToolButton* BtnEditGlobalUser = nullptr;
  QToolButton* BtnDelGlobalUser = nullptr;
  QToolButton* BBtnMoveGlobalUp = nullptr;
  QToolButton* BBtnMoveGlobalDown = nullptr;
  QToolButton* SBtnUsersNotify = nullptr;
  QToolButton* SBtnUsersCanConfig = nullptr;
  // Advanced.
  QComboBox* ComboSCA = nullptr;
  QLabel* LabelSCA = nullptr;
  QPlainTextEdit* MemoModemInits = nullptr;
  QLabel* LabelModemInits = nullptr;
  QGroupBox* GroupNrAttempts = nullptr;
  QRadioButton* RBtnSMSTriesFull = nullptr;
  QRadioButton* RBtnSMSTriesNumber = nullptr;
  QLineEdit* EditNrAttempts = nullptr;
  QGroupBox* GroupNrAttemptsC = nullptr;
  QRadioButton* RBtnSMSTriesFullC = nullptr;
  QRadioButton* RBtnSMSTriesNumberC = nullptr;
  QLineEdit* EditNrAttemptsC = nullptr;
  QGroupBox* GroupVDins = nullptr;
  QSlider* VDinTBarReserved = nullptr;
  QLineEdit* VDinEditReserved = nullptr;
  VZelImageIndexed* VDinImage = nullptr;
  VZelImageList* ImageListVDin = nullptr;
  NumberedEventColumn VDInTempl;
  QScrollBar* SBarVDigIn = nullptr;

  // Rows made by MakeRows.
  std::vector<DigitalInputRow> DigitalInputRows;
  std::vector<NumberedEventColumn> NumberedEventColumns;
  std::vector<DigitalOutputRow> DigitalOutputRows;
  std::vector<AnalogInputRow> AnalogInputRows;
  std::vector<AnalogOutputRow> AnalogOutputRows;

  // The row lists with their scroll handlers.
  FrameRowList DigitalInputList;
  FrameRowList NumberedEventList;
  FrameRowList DigitalOutputList;
  FrameRowList AnalogInputList;
  FrameRowList AnalogOutputList;

protected:
  // What a frame of the same pages for another module names and counts differently.
  struct TDesign {
    const char* FrameName;
    const char* PagesName;
    int AnalogInputRows;
    bool Current;  // the frame becomes CurrentFrameKXA7
    int NumberedEventColumns = kNumberedEventColumns;
  };
  TFrameKXA7(QWidget* owner, const PageFrameWindows& windows, const TDesign& design);

private:
  void BuildGeneral();
  void BuildDigitalInputs();
  void BuildDigitalOutputs();
  void BuildAnalogInputs();
  void BuildAnalogOutputs();
  void BuildUsers();
  void BuildAdvanced();
  void ClearRows();
  void SetRowLists();
};
