// Quor Tools: keeps the artwork of a MediaPortal media centre's libraries complete.
#include "app/uApplication.h"
#include "platform/uBuildInfo.h"

int main(int argc, char **argv)
{
    // The build number and moment of this build, for the banner, the
    // "Version" setting and --version.
    Platform::BuildInfo::SetStamp(QuorBuildStamp());
    return RunQuorTools(argc, argv);
}
