#pragma once
// The picture pane: a dock beside the lists that shows the pictures of the
// focused item of the active list tab, each with its art name under it.
//
// Pictures are decoded off the window's thread (pane/uPictureLoader); the
// pane follows the focus at once and shows only the last focused item's
// pictures.  While the focus runs through a list (an arrow key held down) the
// items it passes get their names at once and their pictures are read when
// the focus rests.  A change of the focused item's record (a job that saved or
// deleted one of its pictures refreshes its row) shows its pictures anew.
// While the pane is hidden it reads nothing, so a window that is never shown
// (automation, monitoring in the tray) costs no decoding.

#include "app/uTrees.h"
#include "pane/uPanePictures.h"
#include "pane/uPictureLoader.h"

#include <QDockWidget>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include <array>
#include <memory>
#include <utility>
#include <vector>

class QMenu;
class QScrollArea;
class TItemList;

// The tiles of the pane, laid out and painted in one widget.
class TPictureStrip : public QWidget
{
    Q_OBJECT
public:
    struct TTile {
        int id = 0;
        TPanePicture picture;
        TPictureState state = TPictureState::Loading;
        QImage image;
    };

    explicit TPictureStrip(QWidget *parent = nullptr);

    const std::vector<TTile> &Tiles() const { return m_tiles; }
    std::vector<TTile> &TilesRef() { return m_tiles; }
    void TilesChanged();
    // What the strip says when it has no tiles.
    void SetEmptyText(const QString &text);

    // What a tile says instead of a picture: "missing", "unreadable", or
    // nothing (shown, or still being read).
    QString TileText(int tile) const;
    // The tile at a point of the strip; -1 when none.
    int TileAt(const QPoint &point) const;
    QRect TileRect(int tile) const;
    // The width pictures are drawn at, in the strip's pixels.
    int PictureWidth() const;
    int HeightFor(int width) const;

Q_SIGNALS:
    void TileDoubleClicked(int tile);
    void TileMenuRequested(int tile, const QPoint &globalPosition);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    int pictureHeight(const TTile &tile, int width) const;
    int captionHeight() const;

    std::vector<TTile> m_tiles;
    QString m_emptyText;
};

class TPicturePane : public QDockWidget
{
    Q_OBJECT
public:
    explicit TPicturePane(QWidget *parent = nullptr);
    ~TPicturePane() override;

    // The lists whose focused item the pane shows, by tab.
    void AttachList(TListTree tree, TItemList *list);
    // The active tab of the window (any tab; only the media lists have pictures).
    void SetActiveTab(int tab);

    // Shown as the user left it at the last close; with nothing remembered,
    // shown when the window is wide at its first showing.  Call before the
    // window is shown.
    void RestoreVisibility();
    // Hides the pane on a tab without pictures, shows it again after.
    void followTab();
    // Keeps the pane's visibility for the next start (nothing before it was
    // decided: a window never shown keeps what was remembered).
    void RememberVisibility() const;

    // Whether every tile of the focused item has its picture or its state.
    bool AllShown() const;
    TPictureStrip *Strip() const { return m_strip; }
    TPictureLoader *Loader() const { return m_loader; }

    // Opens a tile's picture with the desktop's viewer (a picture that is there).
    void OpenTile(int tile) const;
    // Opens the folder of a tile's picture (a folder that is there).
    void OpenTileFolder(int tile) const;
    // The context menu of a tile: "Open" and "Open folder".
    std::unique_ptr<QMenu> TileMenu(int tile);

    // The window's width from which the pane starts shown.
    static constexpr int cWideWindow = 1200;

Q_SIGNALS:
    // Every picture of the focused item is shown or has its state.
    void PicturesShown();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void scheduleRefresh();
    void refresh();
    void loadTiles();
    void load(const TPictureStrip::TTile &tile);
    void loaded(int id, const TDecodedPicture &picture);
    void backgroundsFound(int id, const QStringList &paths);
    void layoutStrip();
    QSize pictureBox() const;
    int tileIndex(int id) const;
    void checkAllShown();

    TPictureLoader *m_loader = nullptr;
    QScrollArea *m_scroll = nullptr;
    TPictureStrip *m_strip = nullptr;
    QTimer m_refresh;
    QTimer m_settle;            // reads the pictures once the focus rests
    QElapsedTimer m_focusMoved; // since the focus last went to another item
    std::array<QPointer<TItemList>, cMediaTreeCount> m_lists;
    int m_activeTab = -1;
    int m_nextId = 1;
    QSize m_box;
    std::pair<int, int> m_shownItem{-1, -1}; // tab and list row the tiles belong to
    bool m_visibilityDecided = false;
    bool m_hiddenForTab = false; // hidden by a tab without pictures, not by the user
    bool m_shownSignalled = false;
};
