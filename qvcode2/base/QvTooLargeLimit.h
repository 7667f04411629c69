#pragma once
// The memory the message of kQvErrTooLarge ("the image is too large") names.

#include "qvcode2/base/QvTypes.h"

// That of the limit that last refused a read on this thread (1 GiB until one does). Set by the
// reading budget as it refuses; QvErrorString words the message with it.
void QvSetTooLargeLimit(u64 bytes);
