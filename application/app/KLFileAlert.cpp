/*
 * Builds the wording of file errors shown to the user. A display name comes from the last part of
 * the file's path, or else from its catalogue name. The alert text joins that name, the verb
 * passed in, and either the error's own message or a given reason. KLReportFileError ignores code
 * 0 and, once ending is requested, logs the error instead of showing it. KLPSDLayersRefusal
 * explains from a Photoshop document's mode and depth why its layers are refused.
 */
#include "application/app/KLFileAlert.h"

#include "application/app/KLTerminationSignals.h"
#include "application/app/QvHandleError.h"
#include "jqal/JqLog.h"
#include "qvcode2/files/QvFileLocator.h"
#include "qvcode2/readers/QvReadPSD.h"

std::string KLDisplayName(const FSSpec& spec) {
  std::string path;
  if (FSSpecToPath(&spec, &path) == noErr && !path.empty()) {
    const std::string::size_type slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
  }
  // When no path is found, spec.name is a length-prefixed string: its first byte counts the bytes
  // that follow.
  return std::string(reinterpret_cast<const char*>(spec.name + 1), spec.name[0]);
}

std::string KLDisplayName(const QvFileLocation& location) {
  FSSpec spec{};
  QvFileLocator(location).GetFSSpec(spec);
  return KLDisplayName(spec);
}

void KLReportFileError(const std::string& name, const char* done, const QvErrorCode& error, const std::string& reason) {
  if (error.GetErrorCode() == kQvErrNone) return;
  if (KLTerminationRequested()) {
    JqLogError("not shown while ending: \"%s\" error %u (%d) at %s:%u", name.c_str(), unsigned(error.GetErrorCode()),
               int(error.GetPlatformCode()), error.GetFileName(), unsigned(error.GetLineNo()));
    return;
  }
  char text[kQvMaxErrorStringLength + 1];
  QvGetErrorString(error, text);
  // A non-empty reason replaces the error's own text, e.g. “a.gif” could not be imported:
  // <reason>.
  const std::string message = "\u201C" + name + "\u201D could not be " + done + ": " + (reason.empty() ? text : reason);
  QvErrorDialog(message.c_str(), error);
}

std::string KLPSDLayersRefusal(u16 mode, u16 depth) {
  std::string what;
  if (depth != 8) what = std::to_string(depth) + (depth == 1 ? " bit a channel" : " bits a channel");
  const char* colour = nullptr;
  switch (mode) {
    case QvReadPSD::kGrayscale:
    case QvReadPSD::kRGB: break;
    case QvReadPSD::kBitmap: colour = "in bitmap mode"; break;
    case QvReadPSD::kIndexed: colour = "in indexed colour"; break;
    case QvReadPSD::kCMYK: colour = "in CMYK colour"; break;
    case QvReadPSD::kMultichannel: colour = "in multichannel mode"; break;
    case QvReadPSD::kDuotone: colour = "in duotone"; break;
    case QvReadPSD::kLab: colour = "in Lab colour"; break;
    default: colour = "in a colour mode it does not know"; break;
  }
  // Depth 16 in CMYK gives "16 bits a channel in CMYK colour". An unlisted mode at depth 8 still
  // gets its own phrase, so the line below is reached only by 8-bit grey or RGB.
  if (colour) what += (what.empty() ? "" : " ") + std::string(colour);
  if (what.empty()) what = "of a kind it cannot take";
  return "its layers are " + what + "; layers are taken only from 8-bit grey and RGB documents.";
}
