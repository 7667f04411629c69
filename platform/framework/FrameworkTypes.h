#pragma once
// Types, message numbers and command numbers shared by every framework class.
//
// Message and command numbers are 32-bit everywhere: they are stored in view resources and passed
// as "long" values by the system's code.

#include "platform/toolbox/MacTypes.h"

using MessageT = SInt32;
using CommandT = SInt32;
using ClassIDT = FourCharCode;
using PaneIDT = SInt32;
using ResIDT = SInt16;

enum : MessageT {
  // A trigger that matches no message; also "no message heard".
  msg_Nothing = 0,
  // A trigger that matches every message.
  msg_AnyMessage = -2,
  // Sent by a broadcaster as it dies, with itself as the parameter.
  msg_BroadcasterDied = 202,
  // The event loop hands each event to the application's attachments (EventRecord*).
  msg_Event = 810,
  // A pane is about to draw (Rect* of its frame).
  msg_DrawOrPrint = 811,
  // A click in a pane (SMouseDownEvent*); false keeps the pane from handling it.
  msg_Click = 812,
  // The cursor is adjusted over a pane (a record that begins with the EventRecord).
  msg_AdjustCursor = 813,
  // A key press reaches a commander (EventRecord*); false keeps the commander from handling it.
  msg_KeyPress = 814,
  // A command's menu status is asked (SCommandStatus*).
  msg_CommandStatus = 815,
  // An action is posted (LAction*).
  msg_PostAction = 816,
  msg_OK = 900,
  msg_Cancel = 901,
};

// The framework's own commands. Items without a command number send a synthetic command (below).
enum : CommandT {
  cmd_Nothing = 0,
  cmd_About = 1,
  cmd_New = 2,
  cmd_Open = 3,
  cmd_Close = 4,
  cmd_Save = 5,
  cmd_SaveAs = 6,
  cmd_Revert = 7,
  cmd_PageSetup = 8,
  cmd_Print = 9,
  cmd_Quit = 10,
  cmd_Undo = 11,
  cmd_Cut = 12,
  cmd_Copy = 13,
  cmd_Paste = 14,
  cmd_Clear = 15,
  cmd_SelectAll = 16,
  cmd_Preferences = 27,
};

// The parameter of msg_CommandStatus: where the answer of ProcessCommandStatus goes.
struct SCommandStatus {
  CommandT command;
  Boolean* enabled;
  Boolean* usesMark;
  UInt16* mark;
  StringPtr name;
};

// Menu items without a command number issue -(menuID × 65536 + item). Menu ids and items are
// positive, so every synthetic command is negative and never -2 (msg_AnyMessage) or 0.
constexpr CommandT SyntheticCommandFor(SInt16 menuID, SInt16 item) {
  return -CommandT(SInt32(menuID) * 65536 + SInt32(item));
}
constexpr bool IsSyntheticCommand(CommandT command) { return command < 0 && -command > 65535; }
// Decodes a synthetic command into its menu id and item; false for any other command.
inline bool DecodeSyntheticCommand(CommandT command, SInt16& menuID, SInt16& item) {
  if (!IsSyntheticCommand(command)) return false;
  const SInt32 code = -command;
  menuID = SInt16(code / 65536);
  item = SInt16(code % 65536);
  return true;
}
