#include "app/uListView.h"

#include "app/uImages.h"
#include "app/uMainLog.h"
#include "common/uToolsGui.h"
#include "library/uItemList.h"

#include <QApplication>
#include <QHeaderView>
#include <QTimer>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

int sortColumnOf(const QAbstractItemModel *model)
{
    const auto *tree = qobject_cast<const TTreeModel *>(model);
    return tree ? tree->SortColumn() : -1;
}

QColor levelColour(TLLevel level, const QPalette &palette)
{
    switch (level) {
    case llInt:
    case llWait:
        return QColor(0x00, 0x00, 0x80); // navy
    case llDebug:
        return QColor(0x80, 0x80, 0x80); // gray
    case llWarning:
        return QColor(0x00, 0x80, 0x00); // green
    case llError:
        return QColor(0xFF, 0x00, 0x00); // red
    case llInfo:
        break;
    }
    return palette.color(QPalette::Text);
}

// One full-width row of uniform height per record, no tree decoration.
void setupRows(QTreeView *view)
{
    view->setUniformRowHeights(true);
    view->setRootIsDecorated(false);
    view->setItemsExpandable(false);
    view->setAllColumnsShowFocus(true);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
}

} // namespace

void TTreeDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (index.column() == sortColumnOf(index.model()) || index.row() % 2 == 1)
        option->backgroundBrush = DarkenColor(option->palette.color(QPalette::Base), 3);
}

void TLogDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    TTreeDelegate::initStyleOption(option, index);
    const auto level = TLLevel(index.data(TLogModel::LevelRole).toInt());
    option->palette.setColor(QPalette::Text, levelColour(level, option->palette));
    if (level == llWait)
        option->font.setBold(true);
    const QIcon icon = ImageListIcon(index.data(TLogModel::ImageIndexRole).toInt());
    if (!icon.isNull()) {
        option->icon = icon;
        option->features |= QStyleOptionViewItem::HasDecoration;
        option->decorationAlignment = Qt::AlignCenter;
    }
}

TTreeHeader::TTreeHeader(QWidget *parent)
    : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(true);
    setSortIndicatorShown(true);
    setStretchLastSection(false);
    setHighlightSections(false);
}

void TTreeHeader::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    QHeaderView::mousePressEvent(event);
}

void TTreeHeader::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    QHeaderView::mouseReleaseEvent(event);
}

namespace {
// Name stretches over what the other columns leave; when they leave less
// than the names need (a large font, the picture pane beside the list), Name
// keeps what they need and the list scrolls sideways to the state columns.
void fitNameColumn(QTreeView &view)
{
    QHeaderView *header = view.header();
    if (header->count() < 2 || view.isColumnHidden(1))
        return;
    int others = 0;
    for (int column = 0; column < header->count(); ++column)
        if (column != 1 && !view.isColumnHidden(column))
            others += header->sectionSize(column);
    const int wanted = std::min(static_cast<const QAbstractItemView &>(view).sizeHintForColumn(1), view.fontMetrics().averageCharWidth() * 32);
    if (view.viewport()->width() - others >= wanted) {
        header->setSectionResizeMode(1, QHeaderView::Stretch);
    } else {
        header->setSectionResizeMode(1, QHeaderView::Interactive);
        header->resizeSection(1, wanted);
    }
}

// Calls fitNameColumn when the list's viewport changes its width.
class TNameFitter : public QObject
{
public:
    explicit TNameFitter(QTreeView *view)
        : QObject(view)
        , m_view(view)
    {
        view->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize)
            fitNameColumn(*m_view);
        return QObject::eventFilter(watched, event);
    }

private:
    QTreeView *m_view;
};
} // namespace

TListView::TListView(TTreeModel *model, TSearchMode search, QWidget *parent)
    : QTreeView(parent)
    , m_model(model)
    , m_search(search)
{
    setHeader(new TTreeHeader(this));
    setModel(model);
    setItemDelegate(new TTreeDelegate(this));
    setupRows(this);
    // Sorting belongs to TreeHeaderClick, not to the view's own sorting,
    // which is off and leaves the header unclickable: make it clickable
    // again after the view has taken the header.
    header()->setSectionsClickable(true);
    header()->setSortIndicatorShown(true);
    showSortArrow();
    header()->setSectionResizeMode(1, QHeaderView::Stretch);
    connect(header(), &QHeaderView::sectionClicked, this, &TListView::TreeHeaderClick);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, &TListView::focusedRowChanged);
    // A reset (a list read anew) drops the focus without a change signal.
    connect(model, &QAbstractItemModel::modelReset, this, [this] { focusedRowChanged(QModelIndex()); });
    // A job that walks the list focuses and selects the item it works on.
    connect(model->List(), &TItemList::FocusedRowChanged, this, &TListView::showFocusedRow);
    // The columns fit what a list holds once it is read; a sample of rows
    // decides, so a large list costs no more than a small one.
    header()->setResizeContentsPrecision(400);
    new TNameFitter(this);
    connect(model, &QAbstractItemModel::modelReset, this, &TListView::fitColumnsSoon);
    connect(model, &QAbstractItemModel::rowsInserted, this, &TListView::fitColumnsSoon);
}

namespace {
// The hint of an empty view, in the middle of its viewport.
void paintEmptyHint(QAbstractItemView &view, const QString &hint)
{
    if (hint.isEmpty() || view.model()->rowCount() > 0)
        return;
    QPainter painter(view.viewport());
    painter.setPen(view.palette().color(QPalette::Disabled, QPalette::Text));
    painter.drawText(view.viewport()->rect().adjusted(16, 16, -16, -16), Qt::AlignCenter | Qt::TextWordWrap, hint);
}
} // namespace


void TListView::SetEmptyHint(const QString &hint)
{
    m_emptyHint = hint;
    viewport()->update();
}

void TListView::paintEvent(QPaintEvent *event)
{
    QTreeView::paintEvent(event);
    paintEmptyHint(*this, m_emptyHint);
}

void TLogView::SetEmptyHint(const QString &hint)
{
    m_emptyHint = hint;
    viewport()->update();
}

void TLogView::paintEvent(QPaintEvent *event)
{
    QTreeView::paintEvent(event);
    paintEmptyHint(*this, m_emptyHint);
}

void TListView::fitColumnsSoon()
{
    if (m_fitPending)
        return;
    m_fitPending = true;
    QTimer::singleShot(0, this, [this] {
        m_fitPending = false;
        FitColumns();
    });
}

void TListView::FitColumns()
{
    // About fourteen digits: an IMDb or TheTVDB id whole, a long MusicBrainz
    // id cut rather than the names.
    const int idCap = fontMetrics().horizontalAdvance(QStringLiteral("tt00000000000")) + 16;
    // The music lists' ids are MusicBrainz ids, shown whole at the width
    // their column was made with.
    const bool musicIds = m_model->Tree() == ltArtists || m_model->Tree() == ltAlbums;
    for (int column = 0; column < header()->count(); ++column) {
        if (column == 1 || isColumnHidden(column) || (column == 0 && musicIds))
            continue;
        resizeColumnToContents(column);
        if (column == 0 && header()->sectionSize(0) > idCap)
            header()->resizeSection(0, idCap);
    }
    fitNameColumn(*this);
}

void TListView::showFocusedRow(int row)
{
    if (row < 0 || row == FocusedRow() || row >= m_model->rowCount())
        return;
    const QModelIndex index = m_model->index(m_model->RowOf(row), 0);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(index);
}

void TListView::TreeHeaderClick(int column)
{
    // Another column starts from A to Z, smallest number first, on every
    // tab alike; a click on the sort column flips its direction.
    const Qt::SortOrder order =
        column != m_model->SortColumn()
            ? SortArrow(m_model->Tree(), column, Qt::AscendingOrder)
            : (m_model->SortOrder() == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder);
    m_model->sort(column, order);
    showSortArrow();
    if (currentIndex().isValid())
        scrollTo(currentIndex(), QAbstractItemView::PositionAtCenter);
    viewport()->update();
}

void TListView::SortTree()
{
    m_model->Sort();
    showSortArrow();
}

void TListView::showSortArrow()
{
    header()->setSortIndicator(m_model->SortColumn(),
                               SortArrow(m_model->Tree(), m_model->SortColumn(), m_model->SortOrder()));
}

int TListView::FocusedRow() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? m_model->SourceRow(current.row()) : -1;
}

void TListView::keyboardSearch(const QString &search)
{
    if (m_search == TSearchMode::Off || search.isEmpty())
        return;
    if (!m_searchTyped.isValid() || m_searchTyped.elapsed() > QApplication::keyboardInputInterval())
        m_searchText.clear();
    m_searchText += search;
    m_searchTyped.restart();
    for (int row = 0; row < m_model->rowCount(); ++row) {
        if (TreeIncrementalMatch(m_searchText, m_model->Field(row, &TDBData::Name))) {
            const QModelIndex found = m_model->index(row, 0);
            setCurrentIndex(found);
            scrollTo(found);
            return;
        }
    }
}

void TListView::focusedRowChanged(const QModelIndex &current)
{
    m_model->List()->SetFocusedRow(current.isValid() ? m_model->SourceRow(current.row()) : -1);
}

TLogView::TLogView(TLogModel *model, QWidget *parent)
    : QTreeView(parent)
{
    setModel(model);
    setItemDelegate(new TLogDelegate(this));
    setupRows(this);
    header()->setStretchLastSection(true);
    header()->setSectionsClickable(false);
    header()->setSectionResizeMode(0, QHeaderView::Fixed);
    header()->resizeSection(0, 22);
    // 130 pixels, or what the user's date and time format needs
    const QString sample = MainLogTimeText(QDateTime(QDate(2000, 12, 28), QTime(23, 59, 59)));
    header()->resizeSection(1, std::max(130, fontMetrics().horizontalAdvance(sample) + 16));
    connect(model, &TLogModel::LineAdded, this, &TLogView::showLine);
}

void TLogView::showLine(int row)
{
    const QModelIndex line = model()->index(row, 0);
    setCurrentIndex(line);
    scrollTo(line);
}
