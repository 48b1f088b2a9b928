#pragma once
// Values fixed when the program is built.  The version comes from the CMake
// project; the build number and the build moment are the executable's build
// stamp, written each time the executable is built and handed over by main()
// before anything else runs.  Tests, benchmarks and tools have no stamp:
// build 0 and no build moment.

namespace Platform::BuildInfo {

extern const unsigned short kVersion[3]; // major, minor, release
extern const char *const kVersionText;   // "1.0.0"

struct TStamp {
    unsigned short build = 0;    // the fourth version number
    const char *timeUtc = "";    // "yyyy-MM-dd hh:mm:ss", UTC; empty: unknown
};

// main() of the executable: SetStamp(QuorBuildStamp()).
void SetStamp(const TStamp &stamp);
const TStamp &Stamp();

} // namespace Platform::BuildInfo

// Defined in the stamp source compiled into the executable alone.
Platform::BuildInfo::TStamp QuorBuildStamp();
