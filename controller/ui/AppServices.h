#pragma once
#include "analog/ui/AnalogUi.h"
#include "lists/ui/ActionHost.h"
#include "lists/ui/IListWindow.h"
#include "model/ModelServices.h"

#include <QPointer>

class TFormAnaIn7;
class TFormAnaOut7;
class TFormMonitoring;
class VZelTerminal;

// The terminal and the live-values window the device pages dock; either may be missing.
struct PageFrameWindows {
  VZelTerminal* terminal = nullptr;
  TFormMonitoring* monitoring = nullptr;
};

// What the windows, the device modules and the shared dialogs use of the program around them. The
// program makes one in main for the whole run and hands it on: the main window lends its
// components and small adapters of itself, the shared dialogs lend themselves, and the device
// modules' page factories read it when a module builds its pages. A member may be missing (tests,
// tools); its users then go on without it.
struct AppServices {
  // The main window, the options dialog and the controller, as the memory model sees them.
  ModelServices model;
  // The device module's action kinds and macros, the tone player, the action-list window and chooser.
  ActionServices actions;
  // The phone-list and user-list windows the channel rows open.
  ListWindows lists;
  // The controller's build state and the tick the analog dialogs hold under a question.
  IAnalogDialogHost* analogHost = nullptr;
  // The analog details windows the pages' rows open.
  QPointer<TFormAnaIn7> analogInput;
  QPointer<TFormAnaOut7> analogOutput;
  // What the device pages dock as tabs.
  PageFrameWindows pages;
};
