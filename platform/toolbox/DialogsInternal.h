#pragma once
// The Dialog Manager's records, shared by its item, event and alert sources. Not part of the
// interface.

#include <string>
#include <vector>

#include "platform/toolbox/MacDialogs.h"
#include "platform/toolbox/QDPictures.h"

namespace dlg {

struct Item {
  UInt8 type = 0;  // with the disable flag
  Rect rect{};
  bool hidden = false;
  Handle text = nullptr;       // static and edit text
  ControlRef control = nullptr;
  TEHandle te = nullptr;       // edit text
  UserItemUPP proc = nullptr;  // user items
  PicHandle picture = nullptr;
  SInt16 resourceID = 0;       // icons, pictures and resource controls

  UInt8 Kind() const { return UInt8(type & ~itemDisable); }
  bool Enabled() const { return (type & itemDisable) == 0; }
  bool IsControl() const { return Kind() >= ctrlItem && Kind() <= ctrlItem + resCtrl; }
};

struct Dialog {
  WindowPtr window = nullptr;
  std::vector<Item> items;
  DialogItemIndex defaultItem = 1;
  DialogItemIndex cancelItem = 0;
  DialogItemIndex focus = 0;  // the edit text item with the keyboard, 0 when none
  SInt16 alertIcon = -1;      // alerts: the icon drawn at the top left
};

Dialog* DialogOf(WindowPtr window);  // null when the window is not a live dialog
Item* ItemOf(Dialog& d, DialogItemIndex item);

// Builds the items of a 'DITL' layout into the dialog (its window is made); false when the bytes
// are broken.
bool BuildItems(Dialog& d, const UInt8* bytes, size_t size);
Dialog* MakeDialog(const Rect& bounds, const std::string& title, bool visible, SInt16 procID, WindowPtr behind,
                   bool goAway, SRefCon refCon, const UInt8* items, size_t itemsSize);
void Destroy(Dialog* d);

// The rectangle placed on the main screen as a 'DLOG' or 'ALRT' placement says.
Rect Placed(const Rect& bounds, SInt16 position, SInt16 procID);

std::string Substituted(const std::string& text);
void DrawItem(Dialog& d, DialogItemIndex item);
void DrawAlertIcon(SInt16 icon, const Rect& r);
void UpdateDefaultRing(Dialog& d);
void SetFocus(Dialog& d, DialogItemIndex item, bool selectAll);
// Presses a button from the keyboard: flashes it and answers whether the item may be reported.
bool PressFromKeyboard(Dialog& d, DialogItemIndex item);

}  // namespace dlg
