#pragma once
// The Preview command's window: the pictures of one item at full size, one at
// a time, stepped through with the arrow keys, each openable in the desktop's
// own viewer.  One window for the whole item, whatever the number of pictures.

#include <QDialog>
#include <QStringList>

class QLabel;
class QPushButton;
class QScrollArea;

class TPreviewWindow : public QDialog
{
    Q_OBJECT
public:
    explicit TPreviewWindow(QWidget *parent = nullptr);

    // Shows the pictures `files` (existing files, in order) of the item
    // `itemName`, from the first.  No files: the window says so.
    void ShowPictures(const QString &itemName, const QStringList &files);

    int Current() const { return m_current; }
    int Count() const { return int(m_files.size()); }
    // The shown picture's file; empty when none.
    QString CurrentFile() const;
    // What the window says instead of a picture (none, or cannot be read); empty while one is shown.
    QString Problem() const { return m_problem; }

    void Step(int by);
    // Opens the shown picture with the desktop's viewer; false (and the
    // window says so) when the desktop opened nothing.
    bool OpenWithDesktopViewer();

    QPushButton *btnPrevious = nullptr;
    QPushButton *btnNext = nullptr;
    QPushButton *btnOpen = nullptr;
    QLabel *lblPicture = nullptr;
    QLabel *lblCaption = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void showCurrent();

    QString m_itemName;
    QStringList m_files;
    int m_current = -1;
    QString m_problem;
    QScrollArea *m_scroll = nullptr;
};
