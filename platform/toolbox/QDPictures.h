#pragma once
// Pictures: version 2 PICT data in a handle, exactly the bytes of a PICT file after its 512-byte
// preamble, every field big-endian. The frame is read with QDGetPictureBounds.
//
// DrawPicture plays what this program writes (header, clip, unpacked 32-bit DirectBitsRect, end)
// and what pictures from the scrap, drops and resource files commonly hold: DirectBitsRect and
// DirectBitsRgn (unpacked, pad-less and component-packed rows), BitsRect, BitsRgn, PackBitsRect
// and PackBitsRgn (1, 2, 4 and 8 bits with their colour table, or a one-bit bitmap), comments
// and no-ops. Pictures still come from outside, so every length, region, row and run is checked
// against the handle: an unknown opcode or data that lies stops playback with what was drawn so
// far and QDError paramErr.

#include "platform/toolbox/QDOffscreen.h"

struct Picture {
  UInt8 picSizeAndFrame[10];  // picSize (low 16 bits of the length), then picFrame: big-endian
};
using PicPtr = Picture*;
using PicHandle = PicPtr*;

struct OpenCPicParams {
  Rect srcRect;
  Fixed hRes;
  Fixed vRes;
  SInt16 version;  // -2
  SInt16 reserved1;
  SInt32 reserved2;
};

// The frame in the picture's header; an empty rectangle for a null or truncated picture.
Rect* QDGetPictureBounds(PicHandle picture, Rect* bounds);

// Plays the picture scaled from its frame to dstRect in the current port.
void DrawPicture(PicHandle picture, const Rect* dstRect);
// Frees the handle.
void KillPicture(PicHandle picture);
// The 'PICT' resource of that id, null when there is none.
PicHandle GetPicture(SInt16 pictureID);

// Starts recording on the current port: each CopyBits into the port's pixels until ClosePicture
// becomes one 32-bit DirectBitsRect of the copied source pixels. Null (QDError memFullErr) when
// no handle can be had; paramErr when a recording is already open.
PicHandle OpenCPicture(const OpenCPicParams* params);
// Ends the recording; QDError memFullErr when the picture could not hold everything recorded.
void ClosePicture();
