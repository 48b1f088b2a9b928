// Quor Tools: keeps the artwork of a MediaPortal media centre's libraries complete.
#include "app/uApplication.h"

int main(int argc, char **argv)
{
    return RunQuorTools(argc, argv);
}
