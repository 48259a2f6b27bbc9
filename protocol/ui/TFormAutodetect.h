#pragma once
#include "comm/VZelCommCP2112.h"
#include "platform/ui/Form.h"

#include <QPointer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QEventLoop;
class QLabel;
class QPushButton;
class QTreeView;
class TKXUniversal;
class TKxDetect;
class TZelCleverComm;
class VZelLanguage;
class VZelTopDistributor;
enum TConnState : uint8_t;
struct KxAutodetectCell;
enum TCommState : int;

// The port scan: lists the computer's ports, probes the ticked ones at once (one switching channel,
// root distributor and detection engine each, stepped by Tick), shows what answered and preselects
// the best port.
class TFormAutodetect : public platform::Form {
  Q_OBJECT
public:
  // `mainChannel` (not owned) lends its settings to every port's channel.
  explicit TFormAutodetect(TZelCleverComm* mainChannel, QWidget* parent = nullptr);
  ~TFormAutodetect() override;

  // Shows the window modally; Port gets the focused row's port after OK, else empty (also for a row
  // whose scan found nothing). True for OK.
  bool Execute(std::string& Port);
  // One poll of every ticked row's distributor while a scan runs; the main window's tick calls it.
  void Tick();

  // The ports and their information lines; by default the channel component's list.
  using PortLister = std::function<void(TZelPortList& names, std::vector<std::string>& infos)>;
  PortLister ListPorts;
  QPointer<VZelLanguage> Language;
  // How long the search of each port may last (ms), as the connection's own search; 0: its passes
  // over the port's speeds bound it.
  uint32_t SearchBound = 0;

  bool Scanning = false;
  QLabel* LabelMain = nullptr;
  QTreeView* VSTResults = nullptr;
  QPushButton* BtnGo = nullptr;
  QPushButton* BtnOk = nullptr;
  QPushButton* BtnCancel = nullptr;

  // What a row shows, for the list and for tests.
  int RowCount() const { return int(rows_.size()); }
  std::string CellText(int row, int column) const;
  bool RowTicked(int row) const { return rows_.at(size_t(row)).ticked; }
  void SetRowTicked(int row, bool ticked);

protected:
  void closeEvent(QCloseEvent* e) override;

private:
  class Model;
  struct Row {
    std::string port;
    std::string info;
    std::unique_ptr<TZelCleverComm> channel;
    std::unique_ptr<VZelTopDistributor> distributor;
    TKxDetect* engine = nullptr; // owned; freed through TKXUniversal::Release
    uint8_t state = 2;
    int result = 0;
    bool ticked = true;
  };

  void BuildPortList();
  void BuildRows();
  void FreeRows();
  void BtnGoClick();
  void EngineStateChanged(TKXUniversal* engine, uint8_t newState);
  void ChannelStateChanged(QObject* channel, TCommState state);
  void FocusChanged();
  void Repaint();
  void Finish(bool ok);
  std::u16string Text(const std::string& key, const std::u16string& czech) const;
  KxAutodetectCell Cell(int row) const;

  TZelCleverComm* mainChannel_;
  std::vector<Row> rows_;
  Model* model_ = nullptr;
  QEventLoop* loop_ = nullptr;
  bool ok_ = false;
};
