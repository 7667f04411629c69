// The document's import commands and their rows.

#include <memory>
#include <new>
#include <vector>

#include "application/KlNavFilters.h"
#include "application/actions/CKLImportPSD.h"
#include "application/actions/CKLImportPTX.h"
#include "application/actions/CKLImportQuickTime.h"
#include "application/actions/CKLPasteFrames.h"
#include "application/actions/KLRunInsertion.h"
#include "application/app/CKinoloopApp.h"
#include "application/app/KLCommands.h"
#include "application/app/KLFileAlert.h"
#include "application/commands/KLDocCommand.h"
#include "application/commands/KLImportCommands.h"
#include "application/dialogs/KLChooseFiles.h"
#include "application/dialogs/QvPSDImportDialog.h"
#include "application/dialogs/QvQTImportDialog.h"
#include "application/document/CGIFDoc.h"
#include "application/document/KLReadGIFFrames.h"
#include "lattice_lib/VFile.h"
#include "mccode2/McNavServices.h"
#include "platform/framework/LArray.h"
#include "platform/framework/LView.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/gif/QvAnimation.h"
#include "qvcode2/gif/QvGIFFile.h"
#include "qvcode2/gif/QvGIFFrame.h"
#include "qvcode2/image/QvImage.h"
#include "qvcode2/quicktime/QvQuickTime.h"

namespace {

// A list of frames read from a file, deleted with its frames unless handed on.
struct FrameListDeleter {
  // Frees the images the list holds by way of DeleteImageList (with 1), then the list itself. Each
  // exit that does not hand the list on relies on this.
  void operator()(QvList* list) const {
    QvImage::DeleteImageList(list, 1);
    delete list;
  }
};
using FrameList = std::unique_ptr<QvList, FrameListDeleter>;

}  // namespace

// An empty result from the chooser ends the command before anything is made.
void KLImportMultiple(CGIFDoc& doc) {
  const std::vector<FSSpec> files = KLChooseFiles("Select the files you wish to import", true, LatticeNavFilter);
  if (files.empty()) return;
  // Each chosen FSSpec goes into an array whose items are FSSpec-sized, in the order the chooser
  // returned them.
  auto array = std::make_unique<LArray>(u32(sizeof(FSSpec)));
  for (const FSSpec& file : files) array->AddItem(&file);
  // The action owns the array as soon as it exists, also when its construction fails.
  LArray* handed = array.release();
  auto* action = new (std::nothrow) CKLImportPTX(handed, CQvKLAction::kActionStringsID, CKLImportPTX::kItem, &doc);
  // On allocation failure the array is deleted here. KLRunInsertion is called either way, with a
  // null action in that case.
  if (action == nullptr) delete handed;
  KLRunInsertion(doc, action);
}

// The blend mode starts as cumulative, and a cancel in either the chooser or the mode dialog ends
// the command. The document's background colour is passed to the action.
void KLImportPICS(CGIFDoc& doc) {
  QvFileLocation location;
  if (!KLChooseFile("Select a PhotoShop file to import", KlNavPSDFilter, location)) return;
  QvPSDLayerBlendMode mode = kQvPSDCumulative;
  if (!QvPSDImportDialog(mode)) return;
  KLRunInsertion(doc, new (std::nothrow) CKLImportPSD(location, mode, *doc.GetBackgroundColor(),
                                                      CQvKLAction::kActionStringsID, CKLImportPSD::kItem, &doc));
}

// When no location is given, the chooser fills `chosen`, which outlives every use of `location`
// below.
void KLImportGIF(CGIFDoc& doc, u32 insertIndex, u8 allowColourDialog, u8 allowLogSizeDialog,
                 QvFileLocation* location) {
  QvFileLocation chosen;
  if (location == nullptr) {
    if (!KLChooseFile("Select a GIF file to import", KlNavGIFFilter, chosen)) return;
    location = &chosen;
  }
  QvGIFFile file;
  file.SetLocation(*location);
  // The list owns the frames read so far, so any throw from here on deletes them.
  FrameList frames(new QvList);
  // A file refused is named in its alert.
  KLReportingFileErrors(KLDisplayName(*location), "imported", [&] {
    try {
      file.Open(QvFile::kRead, 1, 0);
      // The application is deactivated and focus dropped while reading. The inner catch
      // reactivates before rethrowing, so each way out of the read calls Activate once.
      CKinoloopApp::Deactivate();
      LView::OutOfFocus(nullptr);
      try {
        KLReadGIFFrames(file, "Importing GIF file...", [&frames](QvGIFFrame* frame) {
          // `owned` holds the frame until Append returns. If Append throws, the frame is deleted
          // instead of lost.
          std::unique_ptr<QvGIFFrame> owned(frame);
          frames->Append(frame);
          owned.release();
        });
      } catch (...) {
        CKinoloopApp::Activate();
        throw;
      }
      CKinoloopApp::Activate();
      file.Close();
    } catch (const QvErrorCode&) {
      QvCloseQuietly(file);
      throw;
    }
  });
  // A file without frames inserts nothing, and leaves no undo step for it.
  if (frames->GetCount() == 0) return;
  // The action takes the frames and the list as it is made, also when that fails.
  QvList* handed = frames.release();
  auto* action = new (std::nothrow) CKLPasteFrames(insertIndex, allowColourDialog, allowLogSizeDialog, handed,
                                                   CQvKLAction::kActionStringsID, CKLPasteFrames::kGIFImportItem, &doc);
  // If the action cannot be allocated, the deleter frees the frames and the list here, and
  // KLRunInsertion is given null.
  if (action == nullptr) FrameListDeleter()(handed);
  KLRunInsertion(doc, action);
}

// Without QuickTime installed, the command returns silently.
void KLImportQuickTime(CGIFDoc& doc) {
  if (!QvQuickTime::IsInstalled()) return;
  QvFileLocation location;
  if (!KLChooseFile("Select a movie file to import", NavQuickTimeFilter, location)) return;
  QvQuickTime movie;
  KLReportingFileErrors(KLDisplayName(location), "imported", [&] { movie.MovieFromFile(location); });
  const u32 frames = movie.GetVisualFrameCount();
  QvUnsPoint32 size{};
  movie.GetVisualDimensions(size);
  const u32 duration = u32(movie.GetMovieDurationInSeconds());
  // The movie dialog's starting values are 100 percent scale, spread samples, 30 samples and a
  // step of 3.
  u16 scale = 100;
  QvQTSamplingType sampling = kQvQTSpreadSamples;
  u32 samples = 30, step = 3;
  if (!QvQTImportDialog(size, frames, duration, scale, sampling, samples, step)) return;
  // The size is rescaled only when the dialog changes the scale from 100.
  if (scale != 100) size = QvQTScaleMovieSize(size, scale);
  movie.SetVisualDimensions(size);
  // Every-Nth sampling passes the step, and any other sampling passes the sample count. For
  // example, every-Nth with step 3 gives 3.
  const u32 count = sampling == kQvQTEveryNthFrame ? step : samples;
  // The action holds the movie from here on, also when its construction fails.
  Movie handed = movie.OrphanMovie();
  auto* action = new (std::nothrow)
      CKLImportQuickTime(handed, sampling, count, CQvKLAction::kActionStringsID, CKLImportQuickTime::kItem, &doc);
  if (action == nullptr) DisposeMovie(handed);
  KLRunInsertion(doc, action);
}

namespace {

void Always(CGIFDoc&, KLCommandState& state) { state.SetEnabled(true); }
// Set either way, from whether the application found QuickTime.
void MovieState(CGIFDoc&, KLCommandState& state) { state.SetEnabled(CKinoloopApp::QuickTimePresent() != 0); }

void ImportGIF(CGIFDoc& doc, void*, std::unique_ptr<LAction>&) {
  // Inserts at the insertion point, with 1 for both dialog flags and a null location, so the
  // chooser opens.
  KLImportGIF(doc, doc.GetAnimPtr()->GetInsertionPoint(), 1, 1, nullptr);
}
// Import File and Import Multiple share this run and the same chooser.
void ImportFiles(CGIFDoc& doc, void*, std::unique_ptr<LAction>&) { KLImportMultiple(doc); }
void ImportMovie(CGIFDoc& doc, void*, std::unique_ptr<LAction>&) { KLImportQuickTime(doc); }
void ImportLayers(CGIFDoc& doc, void*, std::unique_ptr<LAction>&) { KLImportPICS(doc); }

// clang-format off
constexpr KLDocCommand kRows[] = {
    {cmd_KLImportGIF, Always, ImportGIF},
    {cmd_KLImportFile, Always, ImportFiles},
    {cmd_KLImportMultiple, Always, ImportFiles},
    {cmd_KLImportQuickTime, MovieState, ImportMovie},
    {cmd_KLImportPICS, Always, ImportLayers},
};
// clang-format on

}  // namespace

// The rows of the import group, handed to the table's sorted lookup.
std::span<const KLDocCommand> KLImportCommands() { return kRows; }
