#pragma once
// The application's resource file: its container and the binary layout of every resource type it
// holds. The resource compiler (tools/rescomp) writes from these declarations and the Resource
// Manager reads by them, so the two cannot drift apart. To support a new type, add its field list
// and one row to kResourceLayouts; a new kind of field also needs its case in the compiler.
//
// Container, all numbers big-endian, nothing between the parts:
//   header  magic 'KRsc' (u32), format version (u16), entry count (u32)
//   entry   type (u32), id (i16), name (length byte, then that many bytes; length 0 = no name),
//           data length (u32), data bytes
// Entries are sorted by type, then id; a type and id occur at most once. Nothing follows the last
// entry.

#include <cstddef>
#include <span>

#include "platform/toolbox/MacTypes.h"

inline constexpr UInt32 kResFileMagic = FourCC("KRsc");
inline constexpr UInt16 kResFileVersion = 1;
inline constexpr std::size_t kResFileHeaderSize = 4 + 2 + 4;
// type, id, name length byte, data length: the smallest entry.
inline constexpr std::size_t kResEntryMinSize = 4 + 2 + 1 + 4;
// The resource file is opened for its index, and a resource is read when it is loaded; a file larger
// than this is not one of ours.
inline constexpr std::size_t kResFileMaxSize = std::size_t(64) << 20;

enum class ResFieldKind : UInt8 {
  // Length byte and that many bytes of UTF-8 text (at most 255 bytes).
  kPString,
  // u16 item count, then the items back to back, each laid out by the field's item fields.
  kCountedList16,
  // A 16 × 16 one-bit picture with its mask, given as 16 rows of 16 characters: '#' black,
  // '.' white, '-' transparent, 'x' inverting what is under it. Written as the 16 image rows,
  // then the 16 mask rows, each a u16 with the leftmost pixel in the most significant bit.
  kBitImage16,
  // [v, h]: two i16.
  kPoint,
  // A colour pattern given as rows of "RRGGBB" colours separated by spaces (at most 64 × 64, at
  // most 256 colours), written as the whole 'ppat' record, big-endian:
  //   PixPat (28 bytes): patType 1, offsets of the pixel map (28) and of the pixels (78), patXData 0,
  //     patXValid -1, patXMap 0, then the 8 × 8 one-bit form (dark pixels set, tiled from the top-left)
  //   PixMap (50 bytes): baseAddr 0, rowBytes (width rounded up to even, | 0x8000), bounds 0, 0 to
  //     height, width, pmVersion 0, packType 0, packSize 0, hRes and vRes 72.0, pixelType 0,
  //     pixelSize 8, cmpCount 1, cmpSize 8, planeBytes 0, offset of the colour table, pmReserved 0
  //   pixels: rowBytes × height indices
  //   colour table: seed 0, flags 0, size (entries - 1), entries {value, R, G, B} (components × 257)
  kPixPat,
  // A signed 16-bit whole number.
  kInt16,
  // A menu's items. Each item is a text, or a map with `text` and optionally `enabled` (true or
  // false, default true), `key` (the command key: one ASCII character), `shift` (true when the
  // command key is Shift+Ctrl+key; default false), `mark` (one ASCII character, or check or
  // diamond), `style` (a list of bold, italic, underline, outline, shadow, condense, extend) and
  // `command` (the item's command number, i32, default 0). A text of "-" is a separator. Written
  // as a u16 count, then per item: text (length byte and UTF-8), enabled u8, key u8, mark u8,
  // style u8, command i32; then, only when some item has a modifier, one u8 per item of its
  // modifier bits (kMenuItemShift).
  kMenuItems,
  // A PNG file named relative to the source (transparency composed over white), written as a
  // version 2 picture of one unpacked 32-bit copy at 72 dpi (PictFormat.h). At most 4095 pixels
  // wide and 32767 high.
  kPngPicture,
  // View resources ('PPob') and the fields of the classes they build: see the block at the end.
  kUInt8,
  kBoolean,
  kInt32,
  kOSType,
  kRect,
  kViewObjects,

  // A dialog's items ('DITL'): a list of maps with `kind` (a name of kDialogItemKinds), `rect`
  // ([top, left, bottom, right]) and optionally `enabled` (default true); the text kinds add
  // `text`, the id kinds `id`. Written as a u16 count, then per item: type u8 (the kind's number,
  // | kDialogItemDisabled when not enabled), rect (4 × i16), then the text (length byte and UTF-8)
  // or the id (i16); a user item has nothing more.
  kDialogItems,

  // A colour as "RRGGBB" (hexadecimal), written as three u16 components (each byte × 257).
  kRGBColor,

  // A PNG file named relative to the source, 16 pixels wide and 16 × n high: n small icons stacked
  // top to bottom. Each pixel is composed over white; one darker than half (luminance below 128)
  // is a set bit. Written as n × 32 bytes: per icon 16 rows of a u16, leftmost pixel in the most
  // significant bit.
  kPngSmallIcons,
};

struct ResField {
  // Key of the field in a resource's source; an item layout of one field with an empty name is
  // written as a plain list of values.
  const char* name;
  ResFieldKind kind;
  std::span<const ResField> item = {};
  // The value written when a source leaves the field out, spelled as in a source ("0", "true",
  // "PICT", "" for an empty text); null when every source must give it.
  const char* fallback = nullptr;
};

struct ResTypeLayout {
  ResType type;
  std::span<const ResField> fields;
};

namespace res_layout {

inline constexpr ResField kPStringItem[] = {{"", ResFieldKind::kPString}};

// 'STR#': a list of strings, addressed by 1-based index.
inline constexpr ResField kStringList[] = {{"strings", ResFieldKind::kCountedList16, kPStringItem}};

// 'STR ': one string.
inline constexpr ResField kString[] = {{"text", ResFieldKind::kPString}};

// 'CURS': a cursor: image, mask and hot spot (68 bytes).
inline constexpr ResField kCursor[] = {{"image", ResFieldKind::kBitImage16}, {"hotSpot", ResFieldKind::kPoint}};

// 'ppat': a colour pattern.
inline constexpr ResField kColourPattern[] = {{"pixels", ResFieldKind::kPixPat}};

inline constexpr ResField kInt16Item[] = {{"", ResFieldKind::kInt16}};

// 'MENU': a menu (its id is the resource's id): title, then the items with their commands.
inline constexpr ResField kMenu[] = {{"title", ResFieldKind::kPString}, {"items", ResFieldKind::kMenuItems}};

// 'MBAR': the ids of the menu bar's menus, left to right.
inline constexpr ResField kMenuBar[] = {{"menus", ResFieldKind::kCountedList16, kInt16Item}};

// 'PICT': a picture from an image file.
inline constexpr ResField kPicture[] = {{"png", ResFieldKind::kPngPicture}};

// 'SICN': a list of 16 × 16 one-bit small icons.
inline constexpr ResField kSmallIconList[] = {{"png", ResFieldKind::kPngSmallIcons}};

// 'PPob': a view hierarchy (see the block at the end).
inline constexpr ResField kViewResource[] = {{"objects", ResFieldKind::kViewObjects}};

}  // namespace res_layout

// Dialogs, alerts and controls.
namespace res_layout {

// 'CNTL': a control: its rectangle in the window, value, visibility, range, definition, reference
// value and title.
inline constexpr ResField kControl[] = {
    {"rect", ResFieldKind::kRect},       {"value", ResFieldKind::kInt16},    {"visible", ResFieldKind::kBoolean},
    {"maximum", ResFieldKind::kInt16},   {"minimum", ResFieldKind::kInt16},  {"procID", ResFieldKind::kInt16},
    {"refCon", ResFieldKind::kInt32},    {"title", ResFieldKind::kPString},
};

// 'DLOG': a dialog: content rectangle (global), window definition, visibility, close box, reference
// value, the 'DITL' of its items, title and placement (kDialogPosition…).
inline constexpr ResField kDialog[] = {
    {"rect", ResFieldKind::kRect},    {"procID", ResFieldKind::kInt16}, {"visible", ResFieldKind::kBoolean},
    {"goAway", ResFieldKind::kBoolean},  {"refCon", ResFieldKind::kInt32}, {"items", ResFieldKind::kInt16},
    {"title", ResFieldKind::kPString}, {"position", ResFieldKind::kInt16},
};

// 'ALRT': an alert: content rectangle (global), the 'DITL' of its items, the items that Return and
// Escape press (0: none), and placement (kDialogPosition…).
inline constexpr ResField kAlert[] = {
    {"rect", ResFieldKind::kRect},          {"items", ResFieldKind::kInt16},
    {"defaultItem", ResFieldKind::kInt16},  {"cancelItem", ResFieldKind::kInt16},
    {"position", ResFieldKind::kInt16},
};

// 'DITL': a dialog's or alert's items, numbered from 1 in order.
inline constexpr ResField kDialogItemList[] = {{"items", ResFieldKind::kDialogItems}};

// 'Txtr': text traits. The size comes first (code reads it from the raw resource), then the style
// bits, justification (0 left, 1 centre, -1 right), transfer mode, colour, font number and font
// name; a non-empty name chooses the font and the number is ignored.
inline constexpr ResField kTextTraits[] = {
    {"size", ResFieldKind::kInt16},   {"style", ResFieldKind::kInt16},       {"justification", ResFieldKind::kInt16},
    {"mode", ResFieldKind::kInt16},   {"color", ResFieldKind::kRGBColor},    {"fontNumber", ResFieldKind::kInt16},
    {"fontName", ResFieldKind::kPString},
};

}  // namespace res_layout

// Placement of a dialog or alert (0, 0x280A, 0x300A): the rectangle as it stands; centred
// on the main screen; or centred horizontally with a third of the free height above it (where
// alerts go).
inline constexpr SInt16 kDialogPositionNone = 0;
inline constexpr SInt16 kDialogPositionCentre = 0x280A;
inline constexpr SInt16 kDialogPositionAlert = 0x300A;

// Item types of 'DITL' entries.
inline constexpr UInt8 kDialogItemUser = 0;
inline constexpr UInt8 kDialogItemButton = 4;
inline constexpr UInt8 kDialogItemCheckBox = 5;
inline constexpr UInt8 kDialogItemRadioButton = 6;
inline constexpr UInt8 kDialogItemControl = 7;  // a 'CNTL' resource by id
inline constexpr UInt8 kDialogItemStaticText = 8;
inline constexpr UInt8 kDialogItemEditText = 16;
inline constexpr UInt8 kDialogItemIcon = 32;
inline constexpr UInt8 kDialogItemPicture = 64;  // a 'PICT' resource by id
inline constexpr UInt8 kDialogItemDisabled = 128;

enum class DialogItemData : UInt8 { kNone, kText, kId };

struct DialogItemKind {
  const char* name;
  UInt8 type;
  DialogItemData data;
};

inline constexpr DialogItemKind kDialogItemKinds[] = {
    {"user", kDialogItemUser, DialogItemData::kNone},
    {"button", kDialogItemButton, DialogItemData::kText},
    {"checkbox", kDialogItemCheckBox, DialogItemData::kText},
    {"radio", kDialogItemRadioButton, DialogItemData::kText},
    {"control", kDialogItemControl, DialogItemData::kId},
    {"static", kDialogItemStaticText, DialogItemData::kText},
    {"edit", kDialogItemEditText, DialogItemData::kText},
    {"icon", kDialogItemIcon, DialogItemData::kId},
    {"picture", kDialogItemPicture, DialogItemData::kId},
};

constexpr const DialogItemKind* FindDialogItemKind(UInt8 type) {
  for (const DialogItemKind& kind : kDialogItemKinds) {
    if (kind.type == UInt8(type & ~kDialogItemDisabled)) return &kind;
  }
  return nullptr;
}

inline constexpr ResTypeLayout kResourceLayouts[] = {
    {FourCC("STR#"), res_layout::kStringList},
    {FourCC("STR "), res_layout::kString},
    {FourCC("CURS"), res_layout::kCursor},
    {FourCC("ppat"), res_layout::kColourPattern},
    {FourCC("MENU"), res_layout::kMenu},
    {FourCC("MBAR"), res_layout::kMenuBar},
    {FourCC("PICT"), res_layout::kPicture},
    {FourCC("PPob"), res_layout::kViewResource},
    {FourCC("SICN"), res_layout::kSmallIconList},
    // Dialogs, alerts and controls.
    {FourCC("CNTL"), res_layout::kControl},
    {FourCC("DLOG"), res_layout::kDialog},
    {FourCC("ALRT"), res_layout::kAlert},
    {FourCC("DITL"), res_layout::kDialogItemList},
    {FourCC("Txtr"), res_layout::kTextTraits},
};

// The mark characters a menu item's `mark` may name.
inline constexpr UInt8 kMenuCheckMark = 18;
inline constexpr UInt8 kMenuDiamondMark = 19;
// A menu item's modifier bits: Shift is held with Ctrl and the command key.
inline constexpr UInt8 kMenuItemShift = 1;

// Sizes in the 'ppat' record.
inline constexpr std::size_t kPixPatRecordSize = 28;
inline constexpr std::size_t kPixPatPixMapSize = 50;
inline constexpr int kPixPatMaxSide = 64;

constexpr const ResTypeLayout* FindResourceLayout(ResType type) {
  for (const ResTypeLayout& layout : kResourceLayouts) {
    if (layout.type == type) return &layout;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// View resources ('PPob'): the objects a view hierarchy is built from, as a stream of records.
//
//   'objd' (u32), length (i32: the bytes that follow, class id included), class id (u32), the
//          object's data: the fields of its class's base classes, base first, then its own, then
//          any extra fields of a class the compiler does not know (a user object)
//   'user' (u32), base class id (u32): the next 'objd' is of a class of the program's own whose
//          data starts as the base class's does
//   'begs' (u32): the objects that follow, up to the matching 'ends', are inside the last object
//   'ends' (u32)
//   'end.' (u32): nothing follows
//
// Field kinds (the sources' keys): kUInt8 a number 0-255 (u8), kBoolean true or false (u8 1 or 0),
// kInt32 a whole number, decimal or 0x hex (i32), kOSType four characters (u32), kRect
// [top, left, bottom, right] (four i16).
//
// In a source, a 'PPob' has `objects`, a list (normally of one window or view) of maps: `class`
// (four characters), `base` (for a class declared nowhere: the class whose fields it starts with),
// the fields of the class's layout, `extra` (a list of single-key maps u8:, bool:, i16:, i32:,
// type:, text: written in order after the declared fields), `attachments` (objects written right
// after it, so they attach to it) and `subpanes` (the objects inside it). A field with a fallback
// may be left out. The stream constructors read their fields through the same lists
// (SViewFields), so the two cannot drift apart.
//
// A class of the application's own (kAppViewClassLayouts) is written with a 'user' record naming
// its nearest framework class, so that a layout naming it still builds, as that framework class,
// while no code has registered it.

inline constexpr UInt32 kViewTagObjectData = FourCC("objd");
inline constexpr UInt32 kViewTagUserObject = FourCC("user");
inline constexpr UInt32 kViewTagBeginSubs = FourCC("begs");
inline constexpr UInt32 kViewTagEndSubs = FourCC("ends");
inline constexpr UInt32 kViewTagEnd = FourCC("end.");

namespace res_layout {

// A pane: its id, frame size, states, bindings to its superview's edges, frame location in its
// superview's image, and the user constant.
inline constexpr ResField kPaneFields[] = {
    {"id", ResFieldKind::kInt32, {}, "0"},
    {"width", ResFieldKind::kInt16},
    {"height", ResFieldKind::kInt16},
    {"visible", ResFieldKind::kBoolean, {}, "true"},
    {"enabled", ResFieldKind::kBoolean, {}, "true"},
    {"bindLeft", ResFieldKind::kBoolean, {}, "false"},
    {"bindTop", ResFieldKind::kBoolean, {}, "false"},
    {"bindRight", ResFieldKind::kBoolean, {}, "false"},
    {"bindBottom", ResFieldKind::kBoolean, {}, "false"},
    {"left", ResFieldKind::kInt32, {}, "0"},
    {"top", ResFieldKind::kInt32, {}, "0"},
    {"userCon", ResFieldKind::kInt32, {}, "0"},
};

// A view adds its image: size, scroll position, scroll unit, and whether scrolling reconciles an
// image smaller than the frame.
inline constexpr ResField kViewFields[] = {
    {"imageWidth", ResFieldKind::kInt32, {}, "0"},
    {"imageHeight", ResFieldKind::kInt32, {}, "0"},
    {"scrollH", ResFieldKind::kInt32, {}, "0"},
    {"scrollV", ResFieldKind::kInt32, {}, "0"},
    {"unitH", ResFieldKind::kInt32, {}, "1"},
    {"unitV", ResFieldKind::kInt32, {}, "1"},
    {"reconcileOverhang", ResFieldKind::kBoolean, {}, "false"},
};

// A window: title, layer (0 regular, 1 floating, 2 modal), attributes (LWindow's windAttr_ bits;
// by default a regular window that stays hidden until shown), content bounds in global
// coordinates, and the smallest and largest content size (by default no limits).
inline constexpr ResField kWindowFields[] = {
    {"title", ResFieldKind::kPString, {}, ""},         {"layer", ResFieldKind::kInt16, {}, "0"},
    {"attributes", ResFieldKind::kInt32, {}, "0x41F"}, {"bounds", ResFieldKind::kRect},
    {"minWidth", ResFieldKind::kInt16, {}, "0"},       {"minHeight", ResFieldKind::kInt16, {}, "0"},
    {"maxWidth", ResFieldKind::kInt16, {}, "32767"},   {"maxHeight", ResFieldKind::kInt16, {}, "32767"},
};

// An attachment: its trigger message (by default every message, -2) and whether its host goes on
// to handle the message.
inline constexpr ResField kAttachmentFields[] = {
    {"message", ResFieldKind::kInt32, {}, "-2"},
    {"executeHost", ResFieldKind::kBoolean, {}, "true"},
};

// A scroller: where its bars stop short of its frame's corners (a negative indent: no such bar; by
// default both bars, clear of the size box's corner) and the id of the view it scrolls.
inline constexpr ResField kScrollerFields[] = {
    {"horizBarLeftIndent", ResFieldKind::kInt16, {}, "0"},
    {"horizBarRightIndent", ResFieldKind::kInt16, {}, "15"},
    {"vertBarTopIndent", ResFieldKind::kInt16, {}, "0"},
    {"vertBarBottomIndent", ResFieldKind::kInt16, {}, "15"},
    {"scrollingViewID", ResFieldKind::kInt32},
};

}  // namespace res_layout

// Controls, text panes and dialog boxes.
namespace res_layout {

// A control: the message it broadcasts when its value changes, and its value within its range.
inline constexpr ResField kControlFields[] = {
    {"message", ResFieldKind::kInt32, {}, "0"},
    {"value", ResFieldKind::kInt32, {}, "0"},
    {"minimum", ResFieldKind::kInt32, {}, "0"},
    {"maximum", ResFieldKind::kInt32, {}, "0"},
};

// A control drawn by the Control Manager (push button, check box, radio button, pop-up menu,
// slider, progress bar): its title.
inline constexpr ResField kStdControlFields[] = {{"title", ResFieldKind::kPString, {}, ""}};

// A pop-up menu: the 'MENU' it shows and the width kept for its title at the left (0: no title).
inline constexpr ResField kStdPopupMenuFields[] = {
    {"menuID", ResFieldKind::kInt16},
    {"titleWidth", ResFieldKind::kInt16, {}, "0"},
};

// A progress bar: whether it starts indeterminate (an animated bar without a value).
inline constexpr ResField kProgressBarFields[] = {{"indeterminate", ResFieldKind::kBoolean, {}, "false"}};

// A picture button: the graphics' resource type ('PICT') and its normal and pushed graphics.
inline constexpr ResField kButtonFields[] = {
    {"graphicsType", ResFieldKind::kOSType, {}, "PICT"},
    {"normalID", ResFieldKind::kInt16},
    {"pushedID", ResFieldKind::kInt16},
};

// A two-state picture button: the graphics for on, on and pressed, off, off and pressed, and the
// transition (32767: none).
inline constexpr ResField kToggleButtonFields[] = {
    {"graphicsType", ResFieldKind::kOSType, {}, "PICT"},
    {"onID", ResFieldKind::kInt16},
    {"onPushedID", ResFieldKind::kInt16},
    {"offID", ResFieldKind::kInt16},
    {"offPushedID", ResFieldKind::kInt16},
    {"transitionID", ResFieldKind::kInt16, {}, "32767"},
};

// A caption (and a static text): its text and the 'Txtr' it draws with (0: the default traits).
inline constexpr ResField kCaptionFields[] = {
    {"text", ResFieldKind::kPString, {}, ""},
    {"textTraits", ResFieldKind::kInt16, {}, "0"},
};

// A picture pane: the 'PICT' it shows.
inline constexpr ResField kPictureFields[] = {{"pictureID", ResFieldKind::kInt16}};

// An edit field: text, 'Txtr', the most bytes it takes, whether it draws a box and wraps, and its
// key filter (0 none, 1 integer, 2 negative integer, 3 alphanumeric, 4 printing characters).
inline constexpr ResField kEditFieldFields[] = {
    {"text", ResFieldKind::kPString, {}, ""},          {"textTraits", ResFieldKind::kInt16, {}, "0"},
    {"maxChars", ResFieldKind::kInt16, {}, "255"},     {"hasBox", ResFieldKind::kBoolean, {}, "true"},
    {"wordWrap", ResFieldKind::kBoolean, {}, "false"}, {"keyFilter", ResFieldKind::kUInt8, {}, "0"},
};

// A group box: its title and the 'Txtr' the title draws with.
inline constexpr ResField kGroupBoxFields[] = {
    {"title", ResFieldKind::kPString, {}, ""},
    {"textTraits", ResFieldKind::kInt16, {}, "0"},
};

// A dialog box: the pane ids of its default and cancel buttons (0: none).
inline constexpr ResField kDialogBoxFields[] = {
    {"defaultButton", ResFieldKind::kInt32, {}, "0"},
    {"cancelButton", ResFieldKind::kInt32, {}, "0"},
};

}  // namespace res_layout

struct ViewClassLayout {
  UInt32 classID;
  // 0 for a class whose data starts with its own fields.
  UInt32 baseClassID;
  std::span<const ResField> fields;
};

// Every framework class a view resource may name. A class added here needs its stream constructor
// to read its fields through SViewFields.
inline constexpr ViewClassLayout kViewClassLayouts[] = {
    {FourCC("pane"), 0, res_layout::kPaneFields},
    {FourCC("view"), FourCC("pane"), res_layout::kViewFields},
    {FourCC("wind"), 0, res_layout::kWindowFields},
    {FourCC("atch"), 0, res_layout::kAttachmentFields},
    {FourCC("undo"), FourCC("atch"), {}},
    // Scrollers and the erase attachment.
    {FourCC("scrl"), FourCC("view"), res_layout::kScrollerFields},
    {FourCC("ascl"), FourCC("scrl"), {}},
    {FourCC("eras"), FourCC("atch"), {}},
    // Controls, text panes and dialog boxes.
    {FourCC("ctrl"), FourCC("pane"), res_layout::kControlFields},
    {FourCC("sctl"), FourCC("ctrl"), res_layout::kStdControlFields},
    {FourCC("push"), FourCC("sctl"), {}},
    {FourCC("cbox"), FourCC("sctl"), {}},
    {FourCC("rbut"), FourCC("sctl"), {}},
    {FourCC("popm"), FourCC("sctl"), res_layout::kStdPopupMenuFields},
    {FourCC("popb"), FourCC("popm"), {}},
    {FourCC("slid"), FourCC("sctl"), {}},
    {FourCC("pbar"), FourCC("sctl"), res_layout::kProgressBarFields},
    {FourCC("butn"), FourCC("ctrl"), res_layout::kButtonFields},
    {FourCC("tbut"), FourCC("ctrl"), res_layout::kToggleButtonFields},
    {FourCC("rgrp"), FourCC("view"), {}},
    {FourCC("capt"), FourCC("pane"), res_layout::kCaptionFields},
    {FourCC("stxt"), FourCC("capt"), {}},
    {FourCC("pict"), FourCC("pane"), res_layout::kPictureFields},
    {FourCC("edit"), FourCC("pane"), res_layout::kEditFieldFields},
    {FourCC("dlgb"), FourCC("wind"), res_layout::kDialogBoxFields},
    {FourCC("bevb"), FourCC("push"), {}},
    {FourCC("gbox"), FourCC("view"), res_layout::kGroupBoxFields},
    {FourCC("tabg"), FourCC("view"), {}},
};

constexpr const ViewClassLayout* FindViewClassLayoutIn(std::span<const ViewClassLayout> layouts, UInt32 classID) {
  for (const ViewClassLayout& layout : layouts) {
    if (layout.classID == classID) return &layout;
  }
  return nullptr;
}

constexpr const ViewClassLayout* FindViewClassLayout(UInt32 classID) {
  return FindViewClassLayoutIn(kViewClassLayouts, classID);
}

// ---------------------------------------------------------------------------------------------
// The application's own view classes: each names the class it derives from and declares only the
// fields it reads after that class's data. A class added here needs nothing in the compiler; its
// stream constructor reads its own fields through SViewFields after its base's.

namespace res_layout {

// The palette grid: columns, rows and the size of a cell (each written as 16 bits).
inline constexpr ResField kPaletteGridFields[] = {
    {"columns", ResFieldKind::kInt16, {}, "32"},
    {"rows", ResFieldKind::kInt16, {}, "8"},
    {"cellWidth", ResFieldKind::kInt16, {}, "8"},
    {"cellHeight", ResFieldKind::kInt16, {}, "16"},
};

// An edit field that broadcasts after each change by the user: its message, and whether it sends
// the text (true) or the number (false).
inline constexpr ResField kBroadcastFieldFields[] = {
    {"message", ResFieldKind::kInt32, {}, "0"},
    {"broadcastText", ResFieldKind::kBoolean, {}, "false"},
};

// A picture button with a title drawn over its picture.
inline constexpr ResField kTitledPictButtonFields[] = {{"title", ResFieldKind::kPString, {}, ""}};

}  // namespace res_layout

inline constexpr ViewClassLayout kAppViewClassLayouts[] = {
    // Windows and the preferences dialog.
    {FourCC("DocW"), FourCC("wind"), {}},
    {FourCC("TolW"), FourCC("wind"), {}},
    {FourCC("FrsW"), FourCC("wind"), {}},
    {FourCC("PalW"), FourCC("wind"), {}},
    {FourCC("CbgW"), FourCC("wind"), {}},
    {FourCC("Cprf"), FourCC("dlgb"), {}},
    // Views and panes.
    {FourCC("CFrV"), FourCC("view"), {}},
    {FourCC("FrLs"), FourCC("view"), {}},
    {FourCC("Cswt"), FourCC("pane"), {}},
    // Controls.
    {FourCC("CFrS"), FourCC("ctrl"), {}},
    {FourCC("CPal"), FourCC("ctrl"), res_layout::kPaletteGridFields},
    {FourCC("Crgb"), FourCC("ctrl"), {}},
    {FourCC("Capu"), FourCC("ctrl"), {}},
    {FourCC("CPoP"), FourCC("popm"), {}},
    {FourCC("PRdB"), FourCC("tbut"), {}},
    {FourCC("QvPb"), FourCC("butn"), res_layout::kTitledPictButtonFields},
    {FourCC("KLTB"), FourCC("butn"), {}},
    // Edit fields.
    {FourCC("CBef"), FourCC("edit"), {}},
    {FourCC("QvEF"), FourCC("edit"), res_layout::kBroadcastFieldFields},
};

constexpr const ViewClassLayout* FindAppViewClassLayout(UInt32 classID) {
  return FindViewClassLayoutIn(kAppViewClassLayouts, classID);
}

// A framework class's layout or, failing that, an application class's.
constexpr const ViewClassLayout* FindAnyViewClassLayout(UInt32 classID) {
  const ViewClassLayout* layout = FindViewClassLayout(classID);
  return layout ? layout : FindAppViewClassLayout(classID);
}

// The framework class a class's data starts as: the class itself, or the first framework class
// among its bases; 0 when there is none. (Written without comparing table pointers, which not
// every build takes as a constant expression.)
constexpr UInt32 FrameworkClassOf(UInt32 classID) {
  for (int depth = 0; classID != 0 && depth < 16; ++depth) {
    for (const ViewClassLayout& layout : kViewClassLayouts) {
      if (layout.classID == classID) return classID;
    }
    UInt32 base = 0;
    for (const ViewClassLayout& layout : kAppViewClassLayouts) {
      if (layout.classID == classID) base = layout.baseClassID;
    }
    classID = base;
  }
  return 0;
}

// Every application class builds as some framework class, and none takes a framework class's id.
constexpr bool AppViewClassesAreSound() {
  for (const ViewClassLayout& app : kAppViewClassLayouts) {
    if (FrameworkClassOf(app.classID) == 0) return false;
    for (const ViewClassLayout& framework : kViewClassLayouts) {
      if (framework.classID == app.classID) return false;
    }
  }
  return true;
}
static_assert(AppViewClassesAreSound());
