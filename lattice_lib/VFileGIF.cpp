#include "lattice_lib/VFileGIF.h"

#include "qvcode2/gif/QvGIFOptimize.h"

// The export optimiser measures frames through the same writer, and it lives below this layer.
u32 WriteGIFImage(const QvFileLocation& location, QvGIFFrame* frame, const QvGIFComment* comment, u8 create,
                  u32* tableSize) {
  return QvGIFOptimize::WriteGIFImage(location, frame, comment, create, tableSize);
}
