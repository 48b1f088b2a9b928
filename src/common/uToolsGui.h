#pragma once
// The window-side helpers shared by the program's forms.

#include <QColor>
#include <QString>

class QWidget;

// Each of red, green and blue becomes c - round(c * percent / 100).
QColor DarkenColor(const QColor &color, int percent);

// The standard look of the program's forms: input fields show the tooltip
// background while they have the focus and the window colour otherwise.
void SetupFormLook(QWidget *form);

// The hourglass while an object of this lives (a list read, a re-read).
class TWaitCursor
{
public:
    TWaitCursor();
    ~TWaitCursor();
    TWaitCursor(const TWaitCursor &) = delete;
    TWaitCursor &operator=(const TWaitCursor &) = delete;
};

// Asks the user for a folder, starting in `startFolder` (the program's folder
// when empty).  True and the chosen folder when the user confirms one.
bool BrowseForFolder(QWidget *parent, const QString &startFolder, QString &folder);
