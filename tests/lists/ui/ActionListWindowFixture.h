/*
 * Sets up what the action window tests share: a table with two users, two action lists with a page
 * button and a controller each, and one set of dialogs used by both controllers. A test adds
 * actions, clicks a page button and then works on the window through Tree, Row and Select. Answers
 * to a modal dialog have to be queued before the click that opens it. The fakes for sound and the
 * device module stand in for hardware and let a test read what was asked of them.
 */
#pragma once
#include "support/MessageBoxResponder.h"
#include "support/TempSettings.h"
#include "model/FakeServices.h"

#include "lists/VAction.h"
#include "lists/VActionList.h"
#include "lists/VMostGlobalUserList.h"
#include "lists/ui/ActionHost.h"
#include "lists/ui/ListDialogs.h"
#include "lists/ui/TFormActionList.h"
#include "lists/ui/TFormChooseActionKindV2.h"
#include "lists/ui/TFormKX6UserList.h"
#include "lists/ui/VActionList2Form.h"
#include "lists/ui/VKX6UserList2Form.h"
#include "platform/ui/VirtualTree.h"

#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace kxtest {

// Records instead of playing. Names pile up in call order, while bytes holds the size of the
// latest wave only.
class FakeSoundQueue : public ISoundQueue {
public:
  void LoadSoundFromMemory(const std::string& name, std::vector<uint8_t> wave) override
  {
    loaded.push_back(name);
    bytes = wave.size();
  }
  void PlaySoundByName(const std::string& name) override { played.push_back(name); }
  std::vector<std::string> loaded, played;
  size_t bytes = 0;
};

// A test puts this into actions.module to have a device module present; kinds sets how many action
// kinds it reports.
class FakeActionModule : public IActionModule {
public:
  int ActionKindCount() override { return kinds; }
  ISmsMacroSource* MacroSource() override { return nullptr; }
  int kinds = 3;
};

// Two action lists (A and B) of one user table, each with a page button, and the shared dialogs.
class ActionListWindowFixture : public ::testing::Test {
protected:
  ActionListWindowFixture()
  {
    svc.controller.root = &root;
    table = &root.Add(std::make_unique<VMostGlobalUserList>(2, nullptr));
    listA = &root.Add(std::make_unique<VActionList>(nullptr, 0x0101, *table, "EventA", 1, "Akce A %1"));
    listB = &root.Add(std::make_unique<VActionList>(nullptr, 0x0102, *table, "EventB", 2, "Akce B %1"));
    for (const char* n : {"Ann", "Bob"}) {
      table->Users().push_back({});
      // InitRights takes an index, so the row has to be in the vector first.
      table->InitRights(int(table->Users().size()) - 1);
      table->Users().back().Name = n;
    }
    table->ChildChanged(nullptr, false);
    buttonA = new QToolButton(&page);
    buttonB = new QToolButton(&page);
    // The dialogs are lent before the controllers receive actions. A test may still change actions
    // later, such as its module, and the controllers see it.
    dialogs.Lend(actions);
    actions.sounds = &sound;
    controllerA = &VActionList2Form::Create(*listA, buttonA, actions);
    controllerB = &VActionList2Form::Create(*listB, buttonB, actions);
    // Makes the two users and the empty lists the accepted state that a later Cancel or revert
    // returns to.
    root.RequestAccept();
    page.show();
  }
  // The destructor body runs before the members are destroyed, so the shared picker goes while the
  // dialogs, lists and services still exist.
  ~ActionListWindowFixture() override { FreeSharedPickerWindow(); }

  // Appends after the last slot and leaves the action unaccepted. A test that needs Cancel to keep
  // it must call root.RequestAccept() afterwards.
  template <class T> T& Add(VActionList& list, const std::string& text)
  {
    auto* a = static_cast<T*>(list.InsertAction(int(list.Actions().size()), std::make_unique<T>(list, *table)));
    a->SetText(text);
    list.ChildChanged(nullptr, false);
    return *a;
  }
  // The texts of the shown actions, in row order.
  static std::vector<std::string> Texts(const VActionList& list)
  {
    std::vector<std::string> t;
    // A deleted action that Cancel can still restore leaves a null slot, so a row number and an
    // index in Actions() may differ.
    for (VAction* a : list.Actions())
      if (a) t.push_back(static_cast<VActionWithUsers*>(a)->Text());
    return t;
  }
  TFormActionList& Window() { return *dialogs.ActionList; }
  platform::VirtualStringTree& Tree() { return *dialogs.ActionList->VSTActions; }
  platform::VirtualNode* Row(int r) { return Tree().Child(nullptr, uint32_t(r)); }
  std::vector<int> SelectedRows()
  {
    std::vector<int> rows;
    for (platform::VirtualNode* n : Tree().GetSelected()) rows.push_back(int(n->Index));
    return rows;
  }
  void Select(std::initializer_list<int> rows)
  {
    Tree().ClearSelection();
    for (int r : rows) Tree().SetSelected(Row(r), true);
  }
  // Answers the kind chooser with `kind` (-1: Cancel) once it shows.
  void AnswerKind(int kind)
  {
    // The timer fires inside the event loop that the chooser runs while it is open, so this must
    // be called before the click on BtnAdd.
    QTimer::singleShot(0, dialogs.ChooseActionKind.get(), [this, kind] {
      TFormChooseActionKindV2& c = *dialogs.ChooseActionKind;
      offered = c.VirtualStringTree1->RootNodeCount();
      if (kind < 0) {
        c.BtnCancel->click();
        return;
      }
      c.VirtualStringTree1->SetFocusedNode(c.VirtualStringTree1->Child(nullptr, uint32_t(kind)));
      c.BtnOk->click();
    });
  }
  static void Shot(QWidget& w, const char* name)
  {
    // Pictures are saved only when KX_SCREENSHOT_DIR is set; otherwise the call does nothing.
    if (const char* dir = std::getenv("KX_SCREENSHOT_DIR")) w.grab().toImage().save(QString::fromUtf8(dir) + "/" + name);
  }

  TempSettings settings;
  FakeServices svc;
  MessageBoxResponder boxes;
  FakeSoundQueue sound;
  ActionServices actions;
  VSettingTop root;
  VMostGlobalUserList* table = nullptr;
  VActionList *listA = nullptr, *listB = nullptr;
  // Parent of both page buttons, which Qt deletes together with it.
  QWidget page;
  QToolButton *buttonA = nullptr, *buttonB = nullptr;
  VActionList2Form *controllerA = nullptr, *controllerB = nullptr;
  ListDialogs dialogs;
  uint32_t offered = 0;
};

} // namespace kxtest
