#pragma once
// The GIF document: one open animation and what the user is doing with it (selection, current frame,
// onion skin, background, simulated transfer rate, playback, undo). It owns the animation that every
// command edits and its window, which the application's window maker builds (KLDocView.h) and which
// follows the document through its notifications; opened from a file, it reads the whole file at
// once with a progress report per frame. It includes no window, control or dialog.
//
// Construction reports its own failures (error alert) and then throws the quiet code 0, so callers
// only swallow it; nothing of a failed document stays behind.

#include <functional>
#include <memory>

#include "application/app/KLMessages.h"
#include "application/document/CPlayable.h"
#include "application/document/CQvDoc.h"
#include "application/document/KLCommandTable.h"
#include "application/document/KLDocObserver.h"
#include "application/document/KLDocView.h"
#include "application/document/QvKLFrameAlign.h"
#include "platform/framework/LBroadcaster.h"
#include "platform/framework/LListener.h"
#include "platform/toolbox/MacFiles.h"
#include "qvcode2/base/QvGeometry.h"
#include "qvcode2/files/QvFileReplacement.h"
#include "qvcode2/gif/QvGIFFile.h"
#include "qvcode2/gif/QvGIFGlobalInfo.h"

class CPlayManager;
class CQvFrameView;
class KLCanvas;
class QvGIFFrame;
class QvAnimation;
class QvFileLocation;
class QvImage;
class QvGWorldImage;
class LUndoer;

// The parameter of the current-frame message (1022): who sends it and the 0-based frame index,
// valid only during the broadcast.
struct KLSetFrameRecord {
  u32 sender;
  u32* frameIndex;
};

class CGIFDoc : public CQvDoc, public LListener, public LBroadcaster, public CPlayable {
 public:
  static constexpr u16 kDefaultScreenWidth = 150;
  static constexpr u16 kDefaultScreenHeight = 150;
  static constexpr u32 kTransferUnlimitedBPS = 0;
  // Its panes are CDocWindow's.
  static constexpr ResIDT kDocWindowID = 1;

  // The items of the transfer-rate pop-up; kSimRateCustom takes a rate of the user's own.
  enum QvSimTransferRate : u8 {
    kSimRateUnlimited = 1,
    kSimRateT1 = 2,
    kSimRate256k = 3,
    kSimRate128k = 4,
    kSimRate56k = 5,
    kSimRate28k8 = 6,
    kSimRate19k2 = 7,
    kSimRate14k4 = 8,
    kSimRate9600 = 9,
    kSimRateCustom = 10,
  };
  static constexpr ResIDT kTransferRateMenuID = 303;

  // `spec` null makes a new, empty document. Throws QvErrorCode 0 after reporting a failure.
  CGIFDoc(LCommander* super, FSSpec* spec);
  // A document of `animation` with no window and no observer: the model alone, as the actions and
  // the observers see it, named as a new document is. It runs every command of its table, saves and
  // exports.
  CGIFDoc(LCommander* super, std::unique_ptr<QvAnimation> animation);
  ~CGIFDoc() override;

  void GetDescriptor(Str255 outDescriptor) const override;
  // The name the Save As and Export choosers propose, whose extension a name typed there without
  // one takes: the document's name, with ".gif" when it has no extension ("Untitled.gif"); for the
  // export, whose file is always a GIF, with any other extension replaced by ".gif".
  void ProposedFileName(Str255 outName, bool exporting = false) const;
  void ListenToMessage(MessageT message, void* ioParam) override;

  // Each raises 27 while its object is missing.
  QvAnimation* GetAnimPtr();
  LWindow* GetWindowPtr();
  // The window's canvas. Raises 'nilP' when the window, its canvas view or the canvas is missing.
  CQvFrameView* GetFrameViewPtr();
  // The same canvas as the tool actions use it.
  KLCanvas& GetCanvas();
  // Makes the window of every document built from now on (a document without a maker has none).
  static void SetWindowMaker(KLDocWindowMaker maker) { sWindowMaker = maker; }
  // The commands every document made from now on asks (KLCommandTable.h); a document made without a
  // table leaves every command to the framework's document.
  static void SetCommandTable(const KLCommandTable* table) { sCommandTable = table; }

  // Documents constructed and not yet destroyed.
  static u32 GetDocCount() { return sDocCount; }
  // A number no other document of this run has had (never 0): what a drag names its document by,
  // since a closed document's address may be taken by the next one.
  u32 GetSerial() const { return mSerial; }
  // The open document with that number; null once it has closed.
  static CGIFDoc* FindBySerial(u32 serial);

  // --- Observers (KLDocObserver.h). The document's window is its first observer.
  void AddObserver(KLDocObserver* observer) { mObservers.Add(observer); }
  void RemoveObserver(KLDocObserver* observer) { mObservers.Remove(observer); }
  bool HasObserver(const KLDocObserver* observer) const { return mObservers.Contains(observer); }
  // Every document made from now on observed by `observer` too, after its window: how the floating
  // windows follow every document. The observer leaves this list when it is destroyed.
  static void ObserveEveryDocument(KLDocObserver* observer);
  // Tells each observer, in turn, every part of the change, in the order KLDocObserver.h gives.
  void NotifyChanged(const KLDocChange& change);
  void NotifyFramesChanged(const KLFramesChange& change);
  void NotifyPaletteEntryChanged(u32 entry, const QvRGBColor& colour, const std::vector<u32>& written);
  void NotifyColourPicked(u32 frame, u32 index);
  void NotifyCurrentFrameChanged(const KLSetFrameRecord& record);
  void NotifySelectionChanged();

  // --- State
  // The current frame, 0-based; the last one when frames taken out left it past the end, 0 without
  // frames.
  u32 GetCurrentFrame() const;
  // Asks for frame `index` on behalf of `sender` (a KLSetFrameRecord's): it becomes the current frame
  // when it is one of the frames; either way the observers hear CurrentFrameSet.
  void AskForFrame(u32 index, u32 sender = FourCC("CGfD"), bool bySlider = false);
  // Counts the changes of the current frame: a run of edits of one frame ends when it changes.
  u32 GetFrameVisit() const { return mFrameVisit; }
  void BroadcastCurrentFrame();
  // 0 none (a new document's), 1 over the next frame, 2 over the previous one.
  u8 GetOnionSkinningMode() const { return mOnionMode; }
  void SetOnionSkinningMode(u8 mode);
  // The canvas's magnification changed (a zoom): the observers hear ScaleChanged.
  void NotifyScaleChanged();
  QvRGBColor* GetBackgroundColor() { return &mBackgroundColor; }
  // Stores the colour for every frame, then tells the observers (BackgroundColourSet).
  void SetBackgroundColor(const QvRGBColor& color);
  void JustifyBackgroundColor();
  void ResolveBackgroundToIndex(QvAnimation* animation);
  // The same on a record: the document's own one or a copy handed to the writer.
  void ResolveBackgroundToIndex(QvGIFGlobalInfo& global);
  u8 GetBackgroundIndex();
  bool GlobalIsUsed();
  // Stores the flag, then tells the observers (the canvas renders again).
  void SetModified(Boolean modified) override;

  // --- Playback and the simulated transfer rate (CGIFDocPlayback.cpp)
  // Ticks to wait after showing `shown` before `next`: its delay, or longer when the next frame's
  // estimated compressed size would not yet have arrived at the simulated rate.
  u32 WaitTicksForFrame(QvGIFFrame* shown, QvGIFFrame* next);
  // The same wait in fifths of a tick (1/300 s), which holds every delay exactly.
  u64 WaitFifthsForFrame(QvGIFFrame* shown, QvGIFFrame* next);
  // Items outside 1 … 10 change nothing; a custom rate equal to a preset's selects that preset.
  void SetSimTransferRate(QvSimTransferRate item, u32 customRate);
  u32 GetTransferRate() const { return mSimTransferRate; }
  CPlayManager* GetPlayManager() const { return mPlayManager; }
  // The frame playback started from, to which it goes back when it stops.
  u32 GetPlayStartFrame() const { return mPlayStartFrame; }
  // Shows frame `index` as playback and the frame commands do: sends 1022 {'CGfD', index} to the
  // document itself.
  void SetFrameFromPlayback(u32 index);

  // --- Saving and exporting (CGIFDocSave.cpp). Every file written replaces its target only once it
  // is complete (QvFileReplacement), and the document's animation, records and undo are never
  // touched by a save or an export.
  // Writes to the document's file and marks the document unmodified; raises QvErrorCode, leaving
  // the old file as it was and the document modified. A file that is no longer what was opened or
  // last saved (another program rewrote or replaced it, or put a link in its place) is written over
  // only when the user agrees (ALRT 403; 404 for a link, naming the file it leads to), and one that
  // is gone is made anew only when the user agrees (ALRT 405); Cancel raises 0, leaving both as they are.
  void WriteFile();
  // Report their own failures; a failed save leaves the document modified, which is what stops a
  // close or quit that asked for it.
  void DoSave() override;
  void DoAESave(FSSpec& spec, OSType fileType) override;
  // As the framework's, but a file the user agreed to replace stays until the new one is complete.
  Boolean AskSaveAs(FSSpec& outSpec, Boolean recordIt) override;
  // The question before closing or quitting names the file by its whole name, which the document's
  // name (a catalogue name of at most 63 bytes) may not hold; a new document by its name.
  SaveAnswer AskSaveChanges(SaveQuestionKind kind) override;
  // Asks for a file and writes an optimised copy of the animation to it; the document keeps its
  // file, flag and undo. Written over the document's own file, the export is what Save compares with. Raises QvErrorCode and the framework's codes (-128 for a cancel) to the
  // command handler.
  virtual void DoExport();

  // --- Commands, their menu status and keys, as the document's command table (KLCommandTable.h) gives
  // them. Every command the table runs answers true, also after its error was reported; a failed
  // command leaves no undo step; a command the table does not run goes to the framework's document.
  // Tool commands that come without their parameter do nothing. Raises 27 to the caller when the
  // document has no animation.
  Boolean ObeyCommand(CommandT command, void* ioParam) override;
  void FindCommandStatus(CommandT command, Boolean& outEnabled, Boolean& outUsesMark, UInt16& outMark,
                         Str255 outName) override;
  // Delete clears the selected frames; the arrow keys move the current frame a pixel, a run of them
  // on one frame being one undo step. Errors are reported here. Answers false for every key.
  Boolean HandleKeyPress(const EventRecord& event) override;
  // Runs a command or key under the document's one error handler. A reported failure drops whatever
  // undo step the command left and brings the menus up to date; a cancel (-128) changes nothing.
  void RunReportingErrors(const std::function<void()>& body);
  // Whether a selected frame uses the global palette, respectively a palette of its own.
  bool AnySelectedUseGlobal();
  bool AnySelectedUseLocal();

  // --- Logical screen size (CGIFDocLogicalSize.cpp)
  // Sets the logical screen to width x height and moves every frame by the alignment; with notify the
  // canvas takes the new size first. Raises 21, changing nothing, for a size of 0 or above 65535, or
  // when a frame would be moved off the 16-bit range or out of a screen it lay inside. When the
  // canvas cannot take the size, the old size is set back, no frame has moved and the error goes on.
  void ChangeLogicalSize(QvKLFrameAlign align, u32 width, u32 height, u8 notify);
  // Moves one frame from an old logical size to a new one; 21 (frame unchanged) when its place would
  // not fit 16 bits, 27 when it holds no GIF record.
  void RealignFrame(QvImage* frame, QvKLFrameAlign align, u32 oldWidth, u32 oldHeight, u32 newWidth, u32 newHeight);
  // The smallest margin between any frame and that edge, at most the logical width or height (the
  // answer without frames). A frame reaching past an edge does not lower that edge's answer.
  u32 FindMinLeftSpace();
  u32 FindMinRightSpace();
  u32 FindMinTopSpace();
  u32 FindMinBottomSpace();
  // The smallest logical screen holding every frame where it is; 1 x 1 without frames.
  void FindMinLogWidth(u32& width, u32& height);

  // --- Transitions' sources (CGIFDocTransition.cpp)
  // The frame as playback shows it (the frames before it, each left by its disposal, over the
  // background colour, then the frame) on a new 32-bit image of the logical screen's size (the
  // caller's); what lies outside the screen is left out. 27 for an index past the frames.
  QvGWorldImage* RenderFrameAsGWorld(u32 index);

  // --- Defaults for new documents, set at start-up from the preferences.
  // Open documents keep theirs.
  static void SetDefaultBackgroundColor(const QvRGBColor& color);
  static const QvRGBColor& GetDefaultBackgroundColor() { return sDefaultBackground; }
  // Keeps a copy of the record.
  static void SetDefaultGlobalInfo(const QvGIFGlobalInfo& info);
  static const QvGIFGlobalInfo& GetDefaultGlobalInfo();

 protected:
  void OpenFile(FSSpec& spec);

  // Tells the observers (NameChanged): the document's window shows the name in its title.
  void TitleChanged() override;

  void StartPlayingSelf() override;
  void StopPlayingSelf() override;
  void PauseSelf() override;
  void UpdateSelf() override;

 private:
  void Build(FSSpec* spec);
  // Raises 'nilP' when the document has no window or it is not a document window.
  KLDocView& GetView() const;
  // Whether the floating windows show this document.
  bool IsShown() const;
  // The document the floating windows should show once this one is gone; null when none is left.
  CGIFDoc* NextDocument() const;
  void DiscardPartialDocument();
  // WriteFile to target: the document's own file keeps what it is (kUpdateFile); a new file, or one
  // the user agreed to replace, is the program's GIF file.
  void WriteFileTo(const FSSpec& target, QvFileReplacement::Mode mode);
  // Notes what the document's file is now (after it is opened or saved), for WriteFile to compare.
  void RememberFile(const FSSpec& file);
  // Document messages (CGIFDocMessages.cpp).
  void PlayOrPause();
  void StopPlayback();
  // The deadline of the step after `shown`, counted from the last tick.
  void ScheduleStepAfter(u32 shown);
  // Makes index the current frame: false, changing nothing, outside the frames or when it is
  // current already.
  bool MoveCurrentFrame(u32 index);
  void NotifyFrameSet(u32 index, u32 sender, bool bySlider = false);
  void NotifyPlayingShown(bool playing);

  static KLDocObserverList& EveryDocumentObservers();

  // Destroyed after the body of the destructor, which may still notify.
  KLDocObserverList mObservers;
  QvGIFFile mGIFFile;
  // Set while AskSaveAs runs DoAESave for a file the user agreed to replace.
  bool mReplaceApproved = false;
  // The document's file as it was opened or last saved; unknown (nothing to compare) before that.
  FileIdentity mKnownFile;
  bool mKnownFileValid = false;
  QvAnimation* mAnimation = nullptr;
  QvRGBColor mBackgroundColor;
  u32 mCurrentFrame = 0;
  u32 mFrameVisit = 0;
  u8 mOnionMode = 0;
  u32 mSimTransferRate = kTransferUnlimitedBPS;
  // Owned; exists exactly while the document plays.
  CPlayManager* mPlayManager = nullptr;
  u32 mPlayStartFrame = 0;
  // Owned by the document as an attachment; taken down first when the document goes, so that the
  // action it holds ends while the document is whole.
  LUndoer* mUndoer = nullptr;

  static u32 sDocCount;
  static u32 sLastSerial;
  const u32 mSerial = ++sLastSerial;
  static QvRGBColor sDefaultBackground;
  static inline KLDocWindowMaker sWindowMaker = nullptr;
  static inline const KLCommandTable* sCommandTable = nullptr;
  // The table when the document was made.
  const KLCommandTable* const mCommands = sCommandTable;
  static std::unique_ptr<QvGIFGlobalInfo> sDefaultGlobalInfo;
};
