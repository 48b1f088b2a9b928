/*
 * Restores the saved geometry or centres a default size, then, unless maximized or full screen,
 * shrinks and moves the window into the available area of the screen under its centre, less a
 * frame allowance; the placement is saved back through the settings.
 */
#include "app/uWindowPlacement.h"

#include "config/uSettings.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {

// Room for a title bar and borders, which a window has only once it is shown.
constexpr QMargins cFrameAllowance(8, 32, 8, 8);

QRect availableArea(const QPoint &centre)
{
    // No screen at the point falls back to the primary one; no screen at all yields an empty rect,
    // which FitIntoArea treats as no limit.
    const QScreen *screen = QGuiApplication::screenAt(centre);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

} // namespace

QRect FitIntoArea(QRect window, const QRect &area)
{
    if (area.isEmpty())
        return window;
    window.setWidth(std::min(window.width(), area.width()));
    window.setHeight(std::min(window.height(), area.height()));
    // Width is capped first, so the upper bound never drops below area.left(): area 0..1919, width
    // 800 gives left at most 1120.
    window.moveLeft(std::clamp(window.left(), area.left(), area.right() - window.width() + 1));
    window.moveTop(std::clamp(window.top(), area.top(), area.bottom() - window.height() + 1));
    return window;
}

void PlaceMainWindow(QWidget &window, const QSize &defaultSize)
{
    const QByteArray saved = LoadWindowPlacement();
    // Saved data that restoreGeometry rejects is handled like none saved.
    if (saved.isEmpty() || !window.restoreGeometry(saved)) {
        QRect rect(QPoint(), defaultSize);
        rect.moveCenter(availableArea(QPoint()).center());
        window.setGeometry(rect);
    }
    if (window.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return; // the desktop fits those itself
    const QRect area = availableArea(window.geometry().center()) - cFrameAllowance;
    window.setGeometry(FitIntoArea(window.geometry(), area));
}

void RememberMainWindowPlacement(const QWidget &window)
{
    if (window.testAttribute(Qt::WA_WState_ExplicitShowHide) || window.isVisible())
        SaveWindowPlacement(window.saveGeometry());
}
