// This folder is on the include path of the core library only.  Every QtWidgets
// header starts by including this file, so a widget header reached from a core
// source stops the build here.  Move the code into the GUI layer instead.
#error "The core library must not use QtWidgets: move this code to the GUI layer."
