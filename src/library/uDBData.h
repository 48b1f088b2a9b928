#pragma once
// The item record and media kinds live with the shared constants, below
// every folder that uses them; this name stays for the library's readers.
#include "common/uDBData.h"
