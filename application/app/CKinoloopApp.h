#pragma once
// The one application object. Its state is class-wide: the preference file, the floating windows,
// the movie layer's state and effects list.
//
// Preferences: the file is read once at start-up (OpenPrefs) and kept in memory by the preference
// store (KLPreferences), through which every part of the program reads and writes it (the accessors
// here forward to it); it reaches the disk when the application shuts down (ClosePrefs).

#include <array>

#include "platform/framework/LApplication.h"
#include "platform/framework/LBroadcaster.h"
#include "platform/movies/QTAtoms.h"
#include "platform/toolbox/AppleEvents.h"
#include "platform/toolbox/MacTypes.h"
#include "qvcode2/base/QvTypes.h"

class LWindow;
class CBackgndWindow;
class CFramesWindow;
class CGIFDoc;
class CKLFrameViewDAndD;
class CPaletteWindow;
class CToolWindow;

// The handler the application installs for 'aevt'/'odoc': opens every file of the event's list;
// an error reading the event or its list is reported to the user and returned to the sender.
OSErr OpenHandler(const AppleEvent* event, AppleEvent* reply, SRefCon refCon);
// errAEParamMissed when the event holds a required parameter the handler did not read.
OSErr MissingParameterCheck(const AppleEvent* event);

// Owns an Apple-event handler procedure for as long as it lives.
class McAEEventHandlerUPP {
 public:
  explicit McAEEventHandlerUPP(AEEventHandlerProcPtr handler);
  ~McAEEventHandlerUPP();
  McAEEventHandlerUPP(const McAEEventHandlerUPP&) = delete;
  McAEEventHandlerUPP& operator=(const McAEEventHandlerUPP&) = delete;
  operator AEEventHandlerUPP() const { return mUPP; }

 private:
  AEEventHandlerUPP mUPP;
};

// Made by the entry point before the application object; Initialize installs it.
extern AEEventHandlerUPP gOpenHandlerUPP;

class CKinoloopApp : public LDocApplication, public LBroadcaster {
 public:
  // Registers the view classes the layouts name.
  CKinoloopApp();
  // Stores the floating windows' places, deletes them, writes the preference file (a failure to
  // write is reported) and leaves the movie layer.
  ~CKinoloopApp() override;

  // The application object, once Initialize has made the floating windows; each getter raises 27
  // while its object is missing.
  static CKinoloopApp* GetAppPtr();
  // The floating window a show/hide command (8001–8004) acts on; null for other commands or before
  // the windows are made.
  static LWindow* FloatingWindowFor(CommandT command);
  static CFramesWindow* GetFramesWindow();
  static CPaletteWindow* GetPaletteWindow();
  static CBackgndWindow* GetBackgndWindow();
  // The document the frames window shows, null when none.
  static CGIFDoc* GetCurrentDocPtr();
  static SInt32 GetTool();
  // The documents' canvases take the tools window's tool.
  static void UpdateDocTool();
  static u8 QuickTimePresent() { return sQuickTimePresent; }
  static i32 QuickTimeVersion() { return sQuickTimeVersion; }
  // The video effects taking exactly `sources` sources; null when that list was not made or the
  // count is past the lists kept.
  static QTAtomContainer QuickTimeEffects(u16 sources);
  static CKLFrameViewDAndD* GetFrameVDAndDPtr();
  static void Activate();
  static void Deactivate();

  Boolean AttemptQuitSelf(SInt32 saveOption) override;
  void StartUp() override;
  void Initialize() override;
  // Runs the preferences dialog; OK stores the settings, Cancel changes nothing.
  virtual void DoPreferences();

  // About, Preferences and Close; New, Open and Quit through the document application.
  Boolean ObeyCommand(CommandT command, void* ioParam) override;
  void FindCommandStatus(CommandT command, Boolean& outEnabled, Boolean& outUsesMark, UInt16& outMark,
                         Str255 outName) override;
  // The Open chooser (GIF files, several at once); the chosen files come back as an open event.
  void ChooseDocument() override;
  // A document that cannot be made has reported itself: null, nothing else said.
  LModelObject* MakeNewDocument() override;
  void OpenDocument(FSSpec* file) override;
  // A new document when no document or modal window is in front.
  void DoReopenApp() override;
  // One pass of the application's event handling for an event another modal loop fetched, so
  // that the windows behind its dialog keep drawing. Input events stay with that loop.
  static void MMProcessEvent(EventRecord* event);
  // Handles one event of the application's own loop; afterwards the floating windows show the
  // document of the front document window, whatever brought it to the front.
  void DispatchEvent(const EventRecord& event) override;
  // Hands the floating windows the front document window's document when they show another.
  static void ShowFrontDocument();

  // Preference accessors: the store's (KLPreferences), which says what they do.
  static bool GetPref(u32 key, void* buffer, u32 size);
  static void SetPref(u32 key, const void* data, u32 size);
  static bool GetPrefSize(u32 key, u32* size);

  static i32 GetPrefLong(u32 key, i32 minimum, i32 maximum, i32 fallback);

  // Writes every default record, then the default saved palettes.
  static void DefaultPrefs();

  // Opens and reads the preference file; an empty file receives the defaults, and a record whose
  // stored value lies outside its key's range is put back to its default.
  static void OpenPrefs();
  // Writes the preference file and closes it; a failure to write is raised after the file object is
  // gone, so the caller can report it. Nothing happens when it is not open.
  static void ClosePrefs();
  static bool PrefsOpen();

  // Sets what new documents start with from the preferences: the background colour, the global
  // record (global table, colour resolution, looping) and the class-wide default frame record
  // (disposal, user input, delay). Values outside their range leave the built-in default.
  static void SetNewDocumentDefaults();

  // A saved window rectangle as the window may take it: an empty or inverted one is refused (false),
  // one that lies off the screen is moved onto it (kept whole when it fits, else its top-left corner
  // stays visible).
  static bool FitSavedRect(Rect& rect, const Rect& screen);

 private:
  // A floating window with its preference keys: its saved content rectangle and whether it was
  // shown. In the order they are placed and stored: background colour, palette, frames, tools.
  struct FloatingWindow {
    LWindow* window;
    u32 rectKey;
    u32 shownKey;
  };
  static std::array<FloatingWindow, 4> FloatingWindows();
  // A document for the file (null: a new one) with the floating windows listening; null when it
  // could not be made.
  CGIFDoc* MakeDocument(FSSpec* file);
  // Puts the floating windows where they were left (else where their layouts put them, the right
  // column against the screen's right edge) and shows those that were shown; then moves apart those
  // that stand over one another (KLSettleFloatingWindows).
  static void PlaceFloatingWindows();
  // The palette window at the saved rectangle's top-left, grown when the rectangle is taller than
  // the window; an empty or inverted rectangle leaves it where it is.
  static void RestorePaletteWindow(const Rect& saved, const Rect& screen);
  static void StoreFloatingWindows();

  static CKinoloopApp* sAppPtr;
  static CToolWindow* mToolWindow;
  static CFramesWindow* mFramesWindow;
  static CPaletteWindow* mPaletteWindow;
  static CBackgndWindow* mBackgndWindow;
  static constexpr u16 kEffectsLists = 3;
  static QTAtomContainer sEffectsList[kEffectsLists];
  static u8 sQuickTimePresent;
  static i32 sQuickTimeVersion;
};
