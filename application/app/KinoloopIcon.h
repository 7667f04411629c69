#pragma once
// The program's icon as the desktop shows it (taskbars, window switchers): PNG files at 16, 32, 48,
// 64 and 128 pixels, drawn by scripts/draw-resource-pictures.py and built into the program.

#include <cstdint>
#include <iterator>
#include <vector>

std::vector<std::vector<std::uint8_t>> KinoloopIconPngs();
