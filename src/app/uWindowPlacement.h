#pragma once
// The main window's size and place: within the screen's available area, and
// as the user left them at the last close.

#include <QRect>

class QWidget;

// `window` shrunk to fit `area` and moved into it.
QRect FitIntoArea(QRect window, const QRect &area);

// Gives `window` (not shown yet) the placement saved at its last close, or
// `defaultSize` centred on the primary screen; either way within the available
// area of the screen it lands on, leaving room for the frame the desktop adds,
// so the tool bar and the status bar are never off the screen.
void PlaceMainWindow(QWidget &window, const QSize &defaultSize);

// Saves the placement for the next start (a window never shown saves nothing).
void RememberMainWindowPlacement(const QWidget &window);
