#pragma once
// The frame's pixels as the X server takes them in a shared image.

#include <cstdint>

namespace host {

// One row of `pixels` pixels from the frame's pad, R, G, B to the server's B, G, R, unused (the
// unused byte 0). Processors with SSE2 convert four pixels at a time; others, one by one, the same.
void ToServerPixels(const uint8_t* __restrict from, uint8_t* __restrict to, int32_t pixels);

}  // namespace host
