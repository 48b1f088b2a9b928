#pragma once
// The sizes (longest side, in pixels) at which the Windows build renders every
// picture of images/ to PNG; src/app/CMakeLists.txt renders the same list.

#include <array>

inline constexpr std::array<int, 11> kRenderedPictureSides = {16, 20, 24, 32, 40, 48, 64, 96, 128, 192, 256};
