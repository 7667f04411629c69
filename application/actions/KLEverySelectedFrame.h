#pragma once
// The walk over the selected frames that the position checks share.

#include <functional>

#include "qvcode2/base/QvTypes.h"

class CGIFDoc;
class QvGIFFrameInfo;
class QvImage;

// Calls visit with each selected frame and its GIF record, in ascending order, until visit answers
// false; answers whether every call answered true. A frame without a GIF record raises 27.
bool KLEverySelectedFrame(CGIFDoc* document, const std::function<bool(QvImage*, const QvGIFFrameInfo&)>& visit);
