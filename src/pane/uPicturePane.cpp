/*
 * Shows the focused item's pictures as a column of tiles in one scrolled widget. TPictureStrip
 * keeps the tiles and works out each one's height from its state, so layout, hit testing and
 * painting all walk the same list in order. On each refresh TPicturePane replaces the tiles with
 * the item's pictures, starts a new loader batch and asks for every tile by a fresh id. Results
 * find their tile again by that id, so a result for a tile a later refresh removed is dropped.
 * Refreshes go through a zero-delay timer and run only while the pane is visible.
 */
#include "pane/uPicturePane.h"

#include "config/uSettings.h"
#include "library/uItemList.h"
#include "platform/uPlatform.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace {

// Padding around the strip and each tile's left edge; also the top of the first tile.
constexpr int cMargin = 8;
constexpr int cSpacing = 12;
constexpr int cCheckerSquare = 8;
// A focus that moved again within this time is running through the list;
// its pictures are read once it has rested this long.  (Keys repeat every 25
// to 50 ms.)
constexpr int cPassingMs = 100;
constexpr int cRestMs = 50;
// Requested widths go in steps, so that widening the pane by a few pixels
// does not read every picture anew.
constexpr int cBoxStep = 16;

// Only the two failure states have text; Loading and Shown give an empty string, so a loading tile
// shows an empty frame.
QString stateText(TPictureState state)
{
    switch (state) {
    case TPictureState::Missing:
        return QStringLiteral("missing");
    case TPictureState::Unreadable:
        return QStringLiteral("unreadable");
    case TPictureState::Loading:
    case TPictureState::Shown:
        break;
    }
    return QString();
}

// A transparent picture (clear art, logos, discs) is invisible on a plain
// background of its own colours: it is drawn on a checkerboard.
void paintCheckerboard(QPainter &painter, const QRect &rect)
{
    // Built once: a 2×2 block of squares with the two off-diagonal ones darker, used as a tiling
    // brush.
    static const QPixmap squares = [] {
        QPixmap pattern(2 * cCheckerSquare, 2 * cCheckerSquare);
        pattern.fill(QColor(0x9C, 0x9C, 0x9C));
        QPainter squarePainter(&pattern);
        squarePainter.fillRect(QRect(cCheckerSquare, 0, cCheckerSquare, cCheckerSquare), QColor(0x6A, 0x6A, 0x6A));
        squarePainter.fillRect(QRect(0, cCheckerSquare, cCheckerSquare, cCheckerSquare), QColor(0x6A, 0x6A, 0x6A));
        return pattern;
    }();
    painter.save();
    // The pattern starts at each picture's own corner wherever it sits in the strip; save and
    // restore keep this origin from reaching later fills.
    painter.setBrushOrigin(rect.topLeft());
    painter.fillRect(rect, QBrush(squares));
    painter.restore();
}

} // namespace

// ---------------------------------------------------------------------------
// Strip

TPictureStrip::TPictureStrip(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("PictureStrip"));
    setContextMenuPolicy(Qt::DefaultContextMenu);
}

QString TPictureStrip::TileText(int tile) const
{
    // An index out of range reads as empty, like a shown tile.
    return tile >= 0 && tile < int(m_tiles.size()) ? stateText(m_tiles[size_t(tile)].state) : QString();
}

void TPictureStrip::TilesChanged()
{
    // The scroll area does not resize the strip, so the strip takes the height its tiles need at
    // its current width.
    resize(width(), HeightFor(width()));
    update();
}

void TPictureStrip::SetEmptyText(const QString &text)
{
    m_emptyText = text;
    update();
}

int TPictureStrip::captionHeight() const
{
    // One text line plus 6 px of padding.
    return fontMetrics().height() + 6;
}

int TPictureStrip::PictureWidth() const
{
    // At least 1 even when the strip is narrower than its two margins.
    return std::max(1, width() - 2 * cMargin);
}

int TPictureStrip::pictureHeight(const TTile &tile, int width) const
{
    switch (tile.state) {
    // A picture narrower than the width keeps its own height (never enlarged); a wider one is
    // scaled to the width, keeping its shape: 400×600 at width 200 gives 300.
    case TPictureState::Shown: {
        const QSizeF size = tile.image.deviceIndependentSize();
        if (size.width() <= width)
            return int(std::ceil(size.height()));
        return std::max(1, int(std::lround(size.height() * width / size.width())));
    }
    case TPictureState::Loading:
        // A 16:9 placeholder while reading: width 192 gives 108.
        return width * 9 / 16;
    case TPictureState::Missing:
    case TPictureState::Unreadable:
        break;
    }
    // Missing and unreadable tiles get three text lines of room.
    return 3 * fontMetrics().height();
}

int TPictureStrip::HeightFor(int width) const
{
    // Takes the width as a parameter so layoutStrip can ask for the height before resizing.
    const int pictureWidth = std::max(1, width - 2 * cMargin);
    int height = cMargin;
    for (const TTile &tile : m_tiles)
        height += pictureHeight(tile, pictureWidth) + captionHeight() + cSpacing;
    // Each tile adds its spacing after it, so the last spacing is the bottom margin; the minimum
    // leaves room for one line of the empty text.
    return std::max(height, 3 * cMargin + fontMetrics().height());
}

QRect TPictureStrip::TileRect(int tile) const
{
    if (tile < 0 || tile >= int(m_tiles.size()))
        return QRect();
    const int pictureWidth = PictureWidth();
    int top = cMargin;
    // Walks all earlier tiles, so TileAt costs the square of the tile count.
    for (int i = 0; i < tile; ++i)
        top += pictureHeight(m_tiles[size_t(i)], pictureWidth) + captionHeight() + cSpacing;
    // Covers the picture and caption but not the spacing, so a click between tiles finds none.
    return QRect(cMargin, top, pictureWidth, pictureHeight(m_tiles[size_t(tile)], pictureWidth) + captionHeight());
}

int TPictureStrip::TileAt(const QPoint &point) const
{
    for (int tile = 0; tile < int(m_tiles.size()); ++tile)
        if (TileRect(tile).contains(point))
            return tile;
    return -1;
}

void TPictureStrip::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_tiles.empty()) {
        painter.setPen(palette().color(QPalette::PlaceholderText));
        painter.drawText(rect().adjusted(cMargin, cMargin, -cMargin, -cMargin), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                         m_emptyText);
        return;
    }
    const int pictureWidth = PictureWidth();
    int top = cMargin;
    for (const TTile &tile : m_tiles) {
        const int height = pictureHeight(tile, pictureWidth);
        const QRect area(cMargin, top, pictureWidth, height);
        const int next = top + height + captionHeight() + cSpacing;
        // Only tiles whose picture or caption meet the exposed area are painted; top still
        // advances past the others.
        if (area.bottom() + captionHeight() >= event->rect().top() && top <= event->rect().bottom()) {
            if (tile.state == TPictureState::Shown) {
                QSize size = tile.image.deviceIndependentSize().toSize();
                if (size.width() > pictureWidth)
                    size = QSize(pictureWidth, height);
                // Centred horizontally: an image 100 wide in a 200 width starts 50 px in; a wider
                // one fills the width at pictureHeight's height.
                const QRect target(area.left() + (pictureWidth - size.width()) / 2, top, size.width(), size.height());
                // Only the drawn picture gets the checkerboard, not the empty sides of the tile.
                if (tile.image.hasAlphaChannel())
                    paintCheckerboard(painter, target);
                painter.drawImage(target, tile.image);
            } else {
                painter.setPen(palette().color(QPalette::Mid));
                painter.drawRect(area.adjusted(0, 0, -1, -1));
                // An unreadable file is shown in the full text colour, a missing one more faintly.
                painter.setPen(palette().color(tile.state == TPictureState::Unreadable ? QPalette::Text
                                                                                       : QPalette::PlaceholderText));
                painter.drawText(area, Qt::AlignCenter, stateText(tile.state));
            }
            painter.setPen(palette().color(QPalette::WindowText));
            painter.drawText(QRect(cMargin, top + height, pictureWidth, captionHeight()), Qt::AlignHCenter | Qt::AlignVCenter,
                             tile.picture.caption);
        }
        top = next;
    }
}

void TPictureStrip::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (const int tile = TileAt(event->position().toPoint()); tile >= 0)
        Q_EMIT TileDoubleClicked(tile);
}

void TPictureStrip::contextMenuEvent(QContextMenuEvent *event)
{
    if (const int tile = TileAt(event->pos()); tile >= 0)
        Q_EMIT TileMenuRequested(tile, event->globalPos());
}

// ---------------------------------------------------------------------------
// Pane

TPicturePane::TPicturePane(QWidget *parent)
    : QDockWidget(QStringLiteral("Pictures"), parent)
{
    setObjectName(QStringLiteral("PicturePane"));
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable);
    setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    toggleViewAction()->setObjectName(QStringLiteral("actPicturePane"));
    toggleViewAction()->setStatusTip(QStringLiteral("Show or hide the pictures of the focused item"));

    // Parented to the pane, so it goes with it; its destructor waits for running decodes.
    m_loader = new TPictureLoader(this);
    m_strip = new TPictureStrip;
    m_strip->SetEmptyText(QStringLiteral("No item"));
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("PictureScroll"));
    m_scroll->setWidget(m_strip);
    // The strip's size is set by layoutStrip and TilesChanged, with the width taken from the
    // viewport through the event filter below.
    m_scroll->setWidgetResizable(false);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // An always-shown scroll bar keeps the viewport width, and with it the picture box, steady
    // when the strip grows past the viewport.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_scroll->setMinimumWidth(200);
    m_scroll->viewport()->installEventFilter(this);
    setWidget(m_scroll);

    // Zero delay: several signals in one pass of the event loop run a single refresh once control
    // returns to it.
    m_refresh.setSingleShot(true);
    m_refresh.setInterval(0);
    connect(&m_refresh, &QTimer::timeout, this, &TPicturePane::refresh);
    m_settle.setSingleShot(true);
    m_settle.setInterval(cRestMs);
    connect(&m_settle, &QTimer::timeout, this, &TPicturePane::loadTiles);
    connect(m_loader, &TPictureLoader::Loaded, this, &TPicturePane::loaded);
    connect(m_loader, &TPictureLoader::BackgroundsFound, this, &TPicturePane::backgroundsFound);
    connect(m_strip, &TPictureStrip::TileDoubleClicked, this, &TPicturePane::OpenTile);
    connect(m_strip, &TPictureStrip::TileMenuRequested, this, [this](int tile, const QPoint &position) {
        // The menu is deleted when the lambda ends, after exec returns.
        TileMenu(tile)->exec(position);
    });
}

TPicturePane::~TPicturePane() = default;

void TPicturePane::AttachList(TListTree tree, TItemList *list)
{
    // Only the media trees are kept; the QPointer reads as null once a list is destroyed.
    if (tree < ltSeries || tree >= cMediaTreeCount)
        return;
    m_lists[size_t(tree)] = list;
    // Changes to an inactive tab's list are ignored; switching to it through SetActiveTab
    // refreshes anyway.
    const auto ifActive = [this, tree] {
        if (m_activeTab == tree)
            scheduleRefresh();
    };
    connect(list, &TItemList::FocusedRowChanged, this, ifActive);
    connect(list, &QAbstractItemModel::modelReset, this, ifActive);
    connect(list, &QAbstractItemModel::rowsRemoved, this, ifActive);
    // A job that saved or deleted a picture refreshes its item's row.
    connect(list, &QAbstractItemModel::dataChanged, this,
            [this, tree, list](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                // Only a change covering the focused row refreshes, and refresh keeps the scroll
                // position for the same item.
                const int focused = list->FocusedRow();
                if (m_activeTab == tree && focused >= topLeft.row() && focused <= bottomRight.row())
                    scheduleRefresh();
            });
}

void TPicturePane::SetActiveTab(int tab)
{
    if (tab == m_activeTab)
        return;
    m_activeTab = tab;
    followTab();
    scheduleRefresh();
}

void TPicturePane::followTab()
{
    // A tab without pictures gives the pane's room to its list; the pane
    // comes back with the next tab that has pictures.
    if (m_activeTab < 0)
        return; // no tab shown yet
    // Tabs numbered from cMediaTreeCount on have no pictures.
    const bool pictureTab = m_activeTab < cMediaTreeCount;
    if (!pictureTab && !isHidden()) {
        // Marks the hide as the pane's own, so a pane the user closed is not reopened by the next
        // picture tab.
        m_hiddenForTab = true;
        hide();
    } else if (pictureTab && m_hiddenForTab) {
        m_hiddenForTab = false;
        show();
    }
}

void TPicturePane::RestoreVisibility()
{
    // A remembered choice applies at once; no waiting for the window's first show.
    if (const std::optional<bool> visible = LoadPicturePaneVisible()) {
        setVisible(*visible);
        m_visibilityDecided = true;
        followTab();
        return;
    }
    // Nothing remembered: the choice is made in eventFilter when the window first shows.
    if (QWidget *window = parentWidget())
        window->installEventFilter(this);
}

void TPicturePane::RememberVisibility() const
{
    if (m_visibilityDecided)
        SavePicturePaneVisible(m_hiddenForTab || !isHidden());
}

bool TPicturePane::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize) {
        layoutStrip();
    } else if (watched == parentWidget() && event->type() == QEvent::Show && !m_visibilityDecided) {
        // Removed at once, so later showings of the window never decide again.
        watched->removeEventFilter(this);
        m_visibilityDecided = true;
        setVisible(parentWidget()->width() >= cWideWindow);
        followTab();
    }
    return QDockWidget::eventFilter(watched, event);
}

void TPicturePane::showEvent(QShowEvent *event)
{
    QDockWidget::showEvent(event);
    // A hidden pane skips its refreshes, so showing it catches up on the current focus.
    scheduleRefresh(); // what the focus did while the pane was hidden
}

void TPicturePane::scheduleRefresh()
{
    m_refresh.start();
}

QSize TPicturePane::pictureBox() const
{
    // Rounded down, so a picture is drawn as decoded, never scaled again
    // at each painting.
    const qreal ratio = m_strip->devicePixelRatioF();
    // In device pixels, rounded down and then stepped down to a multiple of 16 (at least 16):
    // width 184 at ratio 1.5 gives 276, boxed as 272×408.
    const int width = int(std::floor(m_strip->PictureWidth() * ratio));
    const int stepped = std::max(cBoxStep, width / cBoxStep * cBoxStep);
    return QSize(stepped, stepped * 3 / 2); // room for a poster's height
}

void TPicturePane::layoutStrip()
{
    const int width = m_scroll->viewport()->width();
    m_strip->resize(width, m_strip->HeightFor(width));
    // Only a width change that crosses a step reads the pictures again.
    if (isVisible() && pictureBox() != m_box)
        scheduleRefresh();
}

void TPicturePane::refresh()
{
    // No batch starts while hidden; showEvent refreshes instead.
    if (!isVisible())
        return; // the showing does it
    TItemList *list = m_activeTab >= 0 && m_activeTab < cMediaTreeCount ? m_lists[size_t(m_activeTab)].data() : nullptr;
    const int row = list ? list->FocusedRow() : -1;
    std::vector<TPanePicture> pictures;
    if (row >= 0)
        pictures = PanePictures(TListTree(m_activeTab), list->Item(row));
    // The new batch makes the loader drop every earlier request; the box is fixed here for every
    // load of this batch.
    m_loader->StartBatch();
    m_box = pictureBox();
    m_shownSignalled = false;
    auto &tiles = m_strip->TilesRef();
    tiles.clear();
    for (TPanePicture &picture : pictures)
        tiles.push_back({m_nextId++, std::move(picture), TPictureState::Loading, {}});
    // Tells why the strip is empty: no media tab, no focused row, or an item whose pictures list
    // is empty.
    m_strip->SetEmptyText(!list ? QStringLiteral("No pictures on this tab")
                          : row < 0 ? QStringLiteral("No item")
                                    : QStringLiteral("No picture folder is set for this list"));
    m_strip->TilesChanged();
    // Another item starts at its first picture; the same one, refreshed
    // after a job's change, stays where the user scrolled it.
    const bool anotherItem = std::pair(m_activeTab, row) != m_shownItem;
    if (anotherItem)
        m_scroll->verticalScrollBar()->setValue(0);
    m_shownItem = {m_activeTab, row};
    // While the focus runs through the list (an arrow key held down) the
    // items it only passes are not read: reading starts when it rests.
    const bool passing = anotherItem && m_focusMoved.isValid() && m_focusMoved.elapsed() < cPassingMs;
    if (anotherItem)
        m_focusMoved.start();
    // Stopped in both cases, so a pending timer neither fires a second load for these tiles nor
    // shortens the new rest.
    m_settle.stop();
    if (passing)
        m_settle.start();
    else
        loadTiles();
    // An item with no tiles signals at once; the refresh timer is inactive while its timeout runs.
    checkAllShown();
}

void TPicturePane::loadTiles()
{
    for (const TPictureStrip::TTile &tile : m_strip->Tiles())
        if (tile.state == TPictureState::Loading)
            load(tile);
}

void TPicturePane::load(const TPictureStrip::TTile &tile)
{
    // A tile without a background key is a file to decode; one with a key is a search whose found
    // paths replace the tile.
    if (tile.picture.backgroundKey.isEmpty())
        m_loader->Load(tile.id, tile.picture.path, m_box);
    else
        m_loader->FindBackgrounds(tile.id, tile.picture.path, tile.picture.backgroundKey);
}

// Linear search by id; -1 for a tile a later refresh removed.
int TPicturePane::tileIndex(int id) const
{
    const auto &tiles = m_strip->Tiles();
    const auto found = std::find_if(tiles.begin(), tiles.end(), [id](const TPictureStrip::TTile &tile) { return tile.id == id; });
    return found == tiles.end() ? -1 : int(found - tiles.begin());
}

void TPicturePane::loaded(int id, const TDecodedPicture &picture)
{
    const int index = tileIndex(id);
    if (index < 0)
        return;
    TPictureStrip::TTile &tile = m_strip->TilesRef()[size_t(index)];
    // Taken before the state changes, to see whether the new picture moves the tiles below.
    const int height = m_strip->TileRect(index).height();
    tile.state = picture.state;
    tile.image = picture.image;
    // The image is decoded in device pixels; the ratio makes its device-independent size the
    // logical size used by layout, and since the box was rounded down it never exceeds
    // PictureWidth.
    tile.image.setDevicePixelRatio(m_strip->devicePixelRatioF());
    // A picture as tall as its place repaints only its place.
    if (m_strip->TileRect(index).height() == height)
        m_strip->update(m_strip->TileRect(index));
    else
        m_strip->TilesChanged();
    checkAllShown();
}

void TPicturePane::backgroundsFound(int id, const QStringList &paths)
{
    const int index = tileIndex(id);
    if (index < 0)
        return;
    auto &tiles = m_strip->TilesRef();
    // Copied, because the tile is erased below.
    const TPanePicture search = tiles[size_t(index)].picture;
    if (paths.isEmpty()) {
        // No background at all: one tile that says so.
        tiles[size_t(index)].state = TPictureState::Missing;
        tiles[size_t(index)].picture.path = search.path;
        m_strip->TilesChanged();
        checkAllShown();
        return;
    }
    std::vector<TPictureStrip::TTile> found;
    for (const QString &path : paths)
        found.push_back({m_nextId++, {search.caption, path, {}}, TPictureState::Loading, {}});
    tiles.erase(tiles.begin() + index);
    // The found pictures take the search tile's place, in the order the loader gave.
    tiles.insert(tiles.begin() + index, found.begin(), found.end());
    for (const TPictureStrip::TTile &tile : found)
        load(tile);
    m_strip->TilesChanged();
}

bool TPicturePane::AllShown() const
{
    const auto &tiles = m_strip->Tiles();
    // A pending refresh is about to replace the tiles, so nothing counts as shown yet.
    return !m_refresh.isActive()
           && std::none_of(tiles.begin(), tiles.end(),
                           [](const TPictureStrip::TTile &tile) { return tile.state == TPictureState::Loading; });
}

void TPicturePane::checkAllShown()
{
    // Reset by each refresh, so PicturesShown fires at most once per refresh.
    if (!m_shownSignalled && AllShown()) {
        m_shownSignalled = true;
        Q_EMIT PicturesShown();
    }
}

void TPicturePane::OpenTile(int tile) const
{
    const auto &tiles = m_strip->Tiles();
    // Only a tile whose picture was decoded opens.
    if (tile >= 0 && tile < int(tiles.size()) && tiles[size_t(tile)].state == TPictureState::Shown)
        Platform::OpenWithShell(tiles[size_t(tile)].picture.path);
}

void TPicturePane::OpenTileFolder(int tile) const
{
    const auto &tiles = m_strip->Tiles();
    if (tile < 0 || tile >= int(tiles.size()))
        return;
    const QString folder = QFileInfo(tiles[size_t(tile)].picture.path).absolutePath();
    // The folder opens only if it exists.
    if (QFileInfo(folder).isDir())
        Platform::OpenWithShell(folder);
}

std::unique_ptr<QMenu> TPicturePane::TileMenu(int tile)
{
    // Parented to the pane and owned by the returned pointer; the actions keep the index and
    // OpenTile and OpenTileFolder check it again when triggered.
    auto menu = std::make_unique<QMenu>(this);
    const auto &tiles = m_strip->Tiles();
    const bool valid = tile >= 0 && tile < int(tiles.size());
    QAction *open = menu->addAction(QStringLiteral("Open"), this, [this, tile] { OpenTile(tile); });
    open->setObjectName(QStringLiteral("mnuPictureOpen"));
    open->setEnabled(valid && tiles[size_t(tile)].state == TPictureState::Shown);
    QAction *folder = menu->addAction(QStringLiteral("Open folder"), this, [this, tile] { OpenTileFolder(tile); });
    folder->setObjectName(QStringLiteral("mnuPictureFolder"));
    folder->setEnabled(valid && QFileInfo(QFileInfo(tiles[size_t(tile)].picture.path).absolutePath()).isDir());
    return menu;
}
