#pragma once
// PNG files of host images (pad, R, G, B pixels): screenshots of tests and their golden images.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/Host.h"

namespace host {

// Writes an opaque RGB PNG. Answers false (and leaves no partial file behind) on any failure.
bool WritePng(const std::string& path, const uint8_t* pixels, int32_t width, int32_t height, int32_t rowBytes);
bool WritePng(const std::string& path, const Image& image);
bool WritePng(const std::string& path, const Framebuffer& frame);
// Reads any PNG as opaque pixels (alpha is composed over white). False for a missing or broken file.
bool ReadPng(const std::string& path, Image& image);
// The PNG file's bytes as rows of R, G, B, A (row bytes = width × 4), alpha kept. False for bytes
// that are no PNG, or a picture wider or taller than 32,768 pixels.
bool DecodePngRgba(const std::vector<uint8_t>& bytes, std::vector<uint8_t>& rgba, int32_t& width, int32_t& height);

}  // namespace host
