#pragma once
// Pictures of images, written byte by byte: one unpacked 32-bit copy of the whole image at 72 dpi
// (platform/toolbox/PictFormat.h), drawn by the image itself, so every image class works. The
// clipboard puts them on the scrap; the effect dialog shows them.

#include "platform/toolbox/QDPictures.h"
#include "qvcode2/base/QvTypes.h"

class QvImage;

// The picture of the whole image; the caller owns it (KillPicture). Raises 2 when the handle
// cannot be had and 21 for an image wider than 4095 or higher than 32767 pixels, which the
// picture's fields cannot describe. An error of the image's drawing frees the handle and is passed
// on.
PicHandle VMakePicFromImage(QvImage* image);
// The picture of the image at width × height. At the image's own size this is the form above;
// otherwise the picture of a resized copy, or null, with nothing reported, when resizing or
// writing fails.
PicHandle VMakePicFromImage(QvImage* image, u32 width, u32 height);
