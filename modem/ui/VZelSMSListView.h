#pragma once
#include "modem/VZelSMSList.h"

#include <QPointer>
#include <QTreeView>

class VZelSMSListModel;

// Shows the records of an SMS list in a tree view, one line per record; texts are asked for when painted.
// Made a child of the view, so it goes with it and the list's pointer to it clears.
class VZelSMSListView : public VZelSMSListDisplay {
public:
  explicit VZelSMSListView(QTreeView* view);

  int ClientWidth() const override;
  void SetColumns(const std::vector<std::string>& captions, const std::vector<int>& widths) override;
  void SetColumnWidth(int column, int width) override;
  void AddLine(VZelSMSRecord* record) override;
  void RemoveLine(VZelSMSRecord* record) override;
  void UpdateLine(VZelSMSRecord* record) override;
  void RemoveAllLines() override;
  void Repaint() override;

private:
  QPointer<QTreeView> View_;
  VZelSMSListModel* Model_;
};
