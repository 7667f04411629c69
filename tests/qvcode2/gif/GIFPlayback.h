#pragma once
// What a viewer shows after each frame of an animation, from the animation in memory or from a file
// read back: the composite check that an export plays as its document does.

#include <vector>

#include "qvcode2/gif/GIFFrameTestSupport.h"
#include "qvcode2/gif/GIFTestSupport.h"
#include "qvcode2/gif/QvAnimation.h"

namespace {

// A frame as a viewer sees it: place, colour per pixel (-1 transparent) and disposal.
struct Layer {
  u32 left, top, w, h;
  std::vector<int> colours;
  u8 disposal;
};
using Screen = std::vector<int>;

inline int Pack(const u8* rgb) { return rgb[0] << 16 | rgb[1] << 8 | rgb[2]; }
inline int Pack(QvRGBColor c) { return c.red << 16 | c.green << 8 | c.blue; }

// What the screen shows after each frame: disposal 2 clears the frame's rectangle to the background,
// disposal 3 brings back what lay under it; frames are clipped to the screen.
inline std::vector<Screen> Play(u32 w, u32 h, const std::vector<Layer>& layers, int background) {
  std::vector<Screen> shots;
  Screen screen(size_t(w) * h, background);
  for (const Layer& layer : layers) {
    const Screen before = screen;
    for (u32 y = 0; y < layer.h; ++y)
      for (u32 x = 0; x < layer.w; ++x) {
        const int c = layer.colours[size_t(y) * layer.w + x];
        if (c >= 0 && layer.left + x < w && layer.top + y < h) screen[size_t(layer.top + y) * w + layer.left + x] = c;
      }
    shots.push_back(screen);
    if (layer.disposal == kGIFDisposalBackground) {
      for (u32 y = 0; y < layer.h; ++y)
        for (u32 x = 0; x < layer.w; ++x)
          if (layer.left + x < w && layer.top + y < h) screen[size_t(layer.top + y) * w + layer.left + x] = background;
    } else if (layer.disposal == kGIFDisposalPrevious) {
      screen = before;
    }
  }
  return shots;
}

inline std::vector<Layer> LayersOf(QvAnimation& animation) {
  std::vector<Layer> layers;
  for (u32 i = 0; i < animation.GetCount(); ++i) {
    QvGIFFrame& frame = *static_cast<QvGIFFrame*>(animation.GetFrame(i));
    const QvGIFFrameInfo* r = Record(frame);
    const Bytes pixels = Pixels(frame);
    const std::string mask = MaskBits(frame);
    const QvColorTable* table = frame.GetImagePtr()->GetColorTablePtr();
    Layer layer{r->mLeft, r->mTop, frame.GetWidth(), frame.GetHeight(), {}, u8(r->mDisposal)};
    for (size_t p = 0; p < pixels.size(); ++p)
      layer.colours.push_back(mask[p] == '1' ? -1 : Pack(table->GetTablePtr() + pixels[p] * 3));
    layers.push_back(std::move(layer));
  }
  return layers;
}

inline std::vector<Layer> LayersOf(const giftest::FileValues& file) {
  std::vector<Layer> layers;
  for (const auto& f : file.frames) {
    const QvGIFFrameInfo& r = f.record;
    Layer layer{r.mLeft, r.mTop, r.mWidth, r.mHeight, {}, u8(r.mDisposal)};
    for (u8 p : f.pixels)
      layer.colours.push_back(r.mTransparencyFlag && p == r.mTransparentIndex ? -1 : Pack(f.table.data() + p * 3));
    layers.push_back(std::move(layer));
  }
  return layers;
}

}  // namespace
