#pragma once
// The running program's version as it writes it itself.

#include <QString>

// "#vma.#vmi build #vbd x64" of the running program.
QString VersionText();
