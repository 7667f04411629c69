/*
 * Asks for a palette file through the shared chooser with the palette filter. It tells a GIF file
 * from other kinds by opening it for reading and probing its format.
 */
#include "application/dialogs/KLChoosePaletteFile.h"

#include "application/KlNavFilters.h"
#include "application/dialogs/KLChooseFiles.h"
#include "qvcode2/base/QvErrorCode.h"
#include "qvcode2/files/QvFile.h"
#include "qvcode2/gif/QvGIFFile.h"

bool KLChoosePaletteFile(QvFileLocation& location) {
  return KLChooseFile("Select a LUTT file or GIF file to load a palette from", KlNavPaletteFilter, location);
}

bool KLIsGIFFile(const QvFileLocation& location) {
  QvFile file(location);
  try {
    file.Open(QvFile::kRead, 1, 0);
    const bool gif = QvGIFFile::IsThisFormat(file);
    file.Close();
    return gif;
  } catch (const QvErrorCode&) {
    QvCloseQuietly(file);
    return false;
  }
}
