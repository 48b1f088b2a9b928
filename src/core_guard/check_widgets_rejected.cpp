// Built only by the layering test, which expects this file to fail to compile.
#include <QtWidgets/QWidget>

int coreGuardCheck() { return 0; }
