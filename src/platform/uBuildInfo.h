#pragma once
// Values fixed when the program is built (generated from the CMake project).

namespace Platform::BuildInfo {
extern const unsigned short kVersion[4];   // major, minor, release, build
extern const char *const kVersionText;     // "1.0.0.57"
extern const char *const kBuildTimeUtc;    // "yyyy-MM-dd hh:mm:ss", UTC
} // namespace Platform::BuildInfo
