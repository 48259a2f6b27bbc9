#pragma once
#include "platform/ui/Form.h"
#include "protocol/KxMonitoringView.h"

#include <QModelIndex>
#include <QPointer>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QFile;
class QCheckBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;
class QSlider;
class QStackedWidget;
class QTabWidget;
class QTreeView;
class TKXUniversal;
class VZelLanguage;

// What the live-values window needs of the rest of the program.
class KxMonitoringServices {
public:
  virtual ~KxMonitoringServices() = default;
  // The options dialog's expertise level is "advanced".
  virtual bool ExpertiseAdvanced() const = 0;
  // A red extra line in the traffic terminal.
  virtual void TerminalWarning(const std::string& text) = 0;
};

// The live values of the connected device as a tree (information table, then the groups sorted by
// kind), with controls that switch, pulse and set the outputs. Texts are asked for when the tree
// paints; a change only invalidates it, and Tick forces a repaint at most every 500 ms.
class TFormMonitoring : public platform::Form {
  Q_OBJECT
public:
  explicit TFormMonitoring(QWidget* parent = nullptr);
  ~TFormMonitoring() override;

  // Shows `engine`'s groups and follows its changes (nullptr: none, while engines are swapped).
  void SetEngine(TKXUniversal* engine);
  // The engine's change handler; also called with the structure flag when the engine or module changes.
  void ChangeMonitoring(TKXUniversal* Sender, bool structure, TKxUniversal_Monitoring* group);
  // Poll step from the main window.
  void Tick();

  QPointer<TKXUniversal> Engine;
  const KxMonitoringIo* Io = nullptr;        // the device module's channel objects; not owned
  KxMonitoringServices* Services = nullptr;  // not owned
  QPointer<VZelLanguage> Language;
  // The page control of the device page to dock into at the next change while shown.
  QPointer<QTabWidget> DockTarget;
  // The page control the window was undocked from, to dock back into.
  QPointer<QTabWidget> UndockedFrom;

  // Controls, by the names the language files and tests use.
  QTreeView* VSTValues = nullptr;
  QLabel* LabelConnectPlease = nullptr;
  QGroupBox* GroupSheet = nullptr;
  QStackedWidget* PageControl1 = nullptr;
  QWidget* SheetDIn = nullptr;
  QWidget* SheetDOut = nullptr;
  QWidget* SheetAOut = nullptr;
  QWidget* SheetAOutD = nullptr;
  QWidget* Sheet_Unknown = nullptr;
  QPushButton* BtnDOutChange = nullptr;
  QPushButton* BtnDOutImpulse = nullptr;
  QSlider* TrackBarAOut = nullptr;
  QCheckBox* CheckAOut = nullptr;
  QPushButton* BtnAOutDOn = nullptr;
  QPushButton* BtnAOutDOff = nullptr;
  QPushButton* BtnUndock = nullptr;
  QPushButton* BtnDockBack = nullptr;  // shown while undocked from a page control that still exists
  QCheckBox* CheckDevLog = nullptr; // shown only with the developer setting
  QMenu* MenuShow = nullptr;
  QAction* ItemShowAll = nullptr;
  QAction* ItemShowFiltered = nullptr;
  QAction* ItemShowMini = nullptr;

  // The developer log: "devlog.log" in the user's data folder.
  static QString DevLogPath();

  // The text of a cell of the tree, for the view and for tests.
  std::string CellText(const QModelIndex& index) const;
  const std::vector<KxMonitoringSlot>& Slots() const { return slots_; }
  // The group of a tree row; none for slots and information rows.
  TKX6v3_Monitoring* GroupAt(const QModelIndex& index) const;

  void ItemShowAllClick();
  void ItemShowFilteredClick();
  void ItemShowMiniClick();
  void BtnUndockClick();
  void BtnDockBackClick();
  // Each shown column as wide as its texts (or the width the user gave it); the spare width of the
  // view goes to the names and the values, so the window follows its size docked or floating.
  void FitColumns();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

private:
  class Model;
  class CellDelegate;
  friend class Model;
  friend class CellDelegate;

  void HideTree();
  // The parts the constructor makes, in order.
  QMenuBar* MakeMenu();
  QWidget* MakeTree();
  void MakeControlSheets();
  QHBoxLayout* MakeWindowRow();
  void ConnectControls();
  // Czech texts until the language component translates the form.
  void SetCzechTexts();
  void SelectionChanged();
  void Dock();
  void ShowView(bool groupBox, bool columns);
  void BtnDOutChangeClick();
  void BtnDOutImpulseClick();
  void AOutChanged();
  void SetAOut(int level);
  KxMonitoringTextContext Context() const;
  std::string Text(const std::string& key, const std::string& czechUtf8) const;
  TKX6v3_Monitoring* FocusedGroup() const;
  // The groups were freed and the structure notice has not come yet (or the engine is gone).
  bool Stale() const;
  void WriteLogLine();

  Model* model_ = nullptr;
  std::vector<KxMonitoringSlot> slots_;
  uint32_t lastChange_ = 0;
  uint32_t lastLog_ = 0;
  uint32_t lastFit_ = 0;
  // The widths the user (or the saved settings) gave the columns other than name and value.
  std::vector<int> minWidths_;
  bool fitting_ = false;
  bool sheetWanted_ = true;  // the view shows the controls' panel when the focused value has controls
  std::unique_ptr<QFile> log_;
};
