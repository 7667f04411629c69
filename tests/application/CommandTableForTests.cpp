// Every document the application's tests make asks the command rows, as every document of the
// program does: the program's entry point hands them to the document at start (KinoloopMain;
// StartupTest.TheEntryPointHandsTheDocumentItsCommands checks it does).

#include "application/commands/KLDocCommand.h"
#include "application/document/CGIFDoc.h"

namespace {

const bool kHanded = [] {
  CGIFDoc::SetCommandTable(&KLDocCommandRows());
  return true;
}();

}  // namespace
