/*
 * Presents an item list in a view order of its own without moving the list's records. m_order maps
 * view rows to list rows and m_rank is its inverse; every change to m_order is followed by
 * rebuildRanks so the two stay in step. The list's resets, moves and layout changes restart from
 * the list's order. Removals keep the view order but are reported as a reset. Appends extend both
 * vectors in place, and data changes are mapped to view rows. Sort() reorders m_order by keys
 * taken once per row and moves persistent indexes with their items.
 */
#include "app/uTreeModel.h"

#include "library/uItemList.h"

#include <QFont>

#include <algorithm>
#include <numeric>

namespace {

// Stable sort of `order` by one key per row, taken once: the comparisons then
// touch only the keys, in the order being sorted, never the records.
template <typename Key, typename Less>
void sortByKeys(std::vector<int> &order, std::vector<std::pair<Key, int>> &keys, Less less)
{
    // Only the keys are compared, and stable_sort keeps rows with equal keys in their current view
    // order, so ties keep the order of the previous sort.
    std::stable_sort(keys.begin(), keys.end(),
                     [&less](const std::pair<Key, int> &a, const std::pair<Key, int> &b) { return less(a.first, b.first); });
    // keys was built from m_order in view order, so writing the second halves back yields the new
    // permutation.
    for (size_t i = 0; i < keys.size(); ++i)
        order[i] = keys[i].second;
}

// A column of few distinct keys (picture states, disc counts) sorts by a
// stable counting sort over the ranks of its distinct keys, in linear time
// where a comparison sort is not.  False, with `order` untouched, when the
// keys are not few.
template <typename Key, typename Less>
bool sortFewKeys(std::vector<int> &order, const std::vector<std::pair<Key, int>> &keys, Less less)
{
    // A slot is the index of a row's key in `distinct`; with at most 16 distinct keys, it fits in
    // a quint8.
    constexpr size_t cFew = 16;
    std::vector<Key> distinct;
    std::vector<quint8> slot(keys.size());
    for (size_t i = 0; i < keys.size(); ++i) {
        // A linear search over at most 16 entries keeps the scan proportional to the row count.
        const auto found = std::find(distinct.begin(), distinct.end(), keys[i].first);
        if (found != distinct.end()) {
            slot[i] = quint8(found - distinct.begin());
            continue;
        }
        // A 17th distinct key stops the scan before anything is written to order, so the caller
        // falls back to the comparison sort.
        if (distinct.size() == cFew)
            return false;
        slot[i] = quint8(distinct.size());
        distinct.push_back(keys[i].first);
    }
    // rank maps a key's first-seen slot to its place in sorted order. Example: keys "OK","-","OK"
    // give distinct ["OK","-"]; with plain < on the text, byKey is [1,0] and rank is [1,0].
    std::vector<int> byKey(distinct.size());
    std::iota(byKey.begin(), byKey.end(), 0);
    std::sort(byKey.begin(), byKey.end(), [&](int a, int b) { return less(distinct[size_t(a)], distinct[size_t(b)]); });
    std::vector<int> rank(distinct.size());
    for (size_t r = 0; r < byKey.size(); ++r)
        rank[size_t(byKey[r])] = int(r);
    // where each rank's rows begin, then the rows in their old order per rank
    std::vector<size_t> next(distinct.size() + 1, 0);
    // next is counted one place to the right, so after the partial sum next[r] is where rank r's
    // rows begin. In the example the counts [0,1,2] become [0,1,3].
    for (const quint8 s : slot)
        ++next[size_t(rank[s]) + 1];
    std::partial_sum(next.begin(), next.end(), next.begin());
    // Rows are placed in their current order, and each placement moves its rank's offset, so ties
    // stay in order. In the example, row 1 goes to 0, row 0 to 1 and row 2 to 2.
    for (size_t i = 0; i < keys.size(); ++i)
        order[next[size_t(rank[slot[i]])]++] = keys[i].second;
    return true;
}

template <typename Key, typename Less>
void sortKeys(std::vector<int> &order, std::vector<std::pair<Key, int>> &keys, Less less)
{
    // Both paths are stable and give the same order, so the counting sort only changes the cost.
    if (!sortFewKeys(order, keys, less))
        sortByKeys(order, keys, less);
}

// Above this many changed rows one change signal for the whole list is
// cheaper than one per row.
constexpr int cRowWiseChangeLimit = 64;
} // namespace

// The initial sort state is only stored; rows show in list order until Sort() is called.
TTreeModel::TTreeModel(TListTree tree, TItemList *list, QObject *parent)
    : QAbstractProxyModel(parent)
    , m_tree(tree)
    , m_list(list)
    , m_sortColumn(InitialSort(tree).column)
    , m_sortOrder(InitialSort(tree).order)
{
    QAbstractProxyModel::setSourceModel(list);
    resetOrder();
    // After a reset of the list, the order restarts as identity and any sort is dropped.
    connect(list, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
    connect(list, &QAbstractItemModel::modelReset, this, [this] {
        resetOrder();
        endResetModel();
    });
    // Inserted rows are appended at the end of the view, so the begin and end signals are both
    // sent from sourceRowsInserted after the list has changed.
    connect(list, &QAbstractItemModel::rowsInserted, this, &TTreeModel::sourceRowsInserted);
    // A removal begins a reset here, and sourceRowsRemoved always ends it, so views see a removal
    // as a reset of the whole model.
    connect(list, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this] { beginResetModel(); });
    connect(list, &QAbstractItemModel::rowsRemoved, this, &TTreeModel::sourceRowsRemoved);
    // A reordering of the list itself invalidates the view order; start over
    // from the list's order.
    const auto beginReset = [this] { beginResetModel(); };
    const auto endReset = [this] {
        resetOrder();
        endResetModel();
    };
    connect(list, &QAbstractItemModel::layoutAboutToBeChanged, this, beginReset);
    connect(list, &QAbstractItemModel::layoutChanged, this, endReset);
    connect(list, &QAbstractItemModel::rowsAboutToBeMoved, this, beginReset);
    connect(list, &QAbstractItemModel::rowsMoved, this, endReset);
    // Changed list rows are passed on as the view rows they occupy, through m_rank.
    connect(list, &QAbstractItemModel::dataChanged, this, &TTreeModel::sourceDataChanged);
}

void TTreeModel::SetSortState(int column, Qt::SortOrder order)
{
    m_sortColumn = column;
    m_sortOrder = order;
}

// The list row behind each persistent index is taken before the order changes, then mapped back
// through the new ranks, so selections and the current index stay on their items.
void TTreeModel::Sort()
{
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    std::vector<int> sourceRows;
    sourceRows.reserve(size_t(before.size()));
    for (const QModelIndex &index : before)
        sourceRows.push_back(m_order[size_t(index.row())]);

    sortOrder();
    rebuildRanks();

    QModelIndexList after;
    after.reserve(before.size());
    for (qsizetype i = 0; i < before.size(); ++i)
        after.append(index(m_rank[size_t(sourceRows[size_t(i)])], before[i].column()));
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// The sort starts from the current m_order, not from the list's order, so equal keys keep the
// previous view order.
void TTreeModel::sortOrder()
{
    // The same order TreeCompareNodes gives: text as CompareText orders it,
    // numbers inverted (the larger first when ascending).
    const TSortKey key = TreeSortKey(m_tree, m_sortColumn);
    // A column without a key, e.g. 11, leaves the order unchanged, although Sort() still sends its
    // layout signals.
    if (!key.field)
        return;
    const bool ascending = m_sortOrder == Qt::AscendingOrder;
    if (key.kind == TCompareKind::Numeric) {
        std::vector<std::pair<int, int>> keys;
        keys.reserve(m_order.size());
        for (const int row : m_order)
            keys.emplace_back(SortNumber(m_list->Field(row, key.field)), row);
        if (ascending)
            sortKeys(m_order, keys, [](int a, int b) { return a > b; });
        else
            sortKeys(m_order, keys, [](int a, int b) { return a < b; });
    } else {
        // Folded once per row, the keys then compare by plain code values.
        std::vector<std::pair<QString, int>> keys;
        keys.reserve(m_order.size());
        for (const int row : m_order)
            keys.emplace_back(CompareTextKey(m_list->Field(row, key.field)), row);
        if (ascending)
            sortKeys(m_order, keys, [](const QString &a, const QString &b) { return a < b; });
        else
            sortKeys(m_order, keys, [](const QString &a, const QString &b) { return b < a; });
    }
}

void TTreeModel::sort(int column, Qt::SortOrder order)
{
    // This is the QAbstractItemModel entry point; a column outside the table, e.g. -1, leaves both
    // the sort state and the order unchanged.
    if (column < 0 || column >= columnCount())
        return;
    SetSortState(column, order);
    Sort();
}

QString TTreeModel::Field(int row, QString TDBData::*field) const
{
    // row is a view row and is not range-checked; it must lie in 0..rowCount()-1.
    return m_list->Field(m_order[size_t(row)], field);
}

TDBData TTreeModel::Item(int row) const
{
    return m_list->Item(m_order[size_t(row)]);
}

QModelIndex TTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    // The model is a flat table: any valid parent gets no children, and rows and columns are
    // checked against the current order and the tree's columns.
    if (parent.isValid() || row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return QModelIndex();
    return createIndex(row, column);
}

QModelIndex TTreeModel::parent(const QModelIndex &) const
{
    return QModelIndex();
}

int TTreeModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_order.size());
}

int TTreeModel::columnCount(const QModelIndex &parent) const
{
    // The count includes hidden columns, so column numbers match TreeSortKey and the setting table
    // in every tree.
    return parent.isValid() ? 0 : int(TreeColumns(m_tree).size());
}

bool TTreeModel::hasChildren(const QModelIndex &parent) const
{
    return !parent.isValid() && !m_order.empty();
}

QVariant TTreeModel::data(const QModelIndex &index, int role) const
{
    // Indexes from another model, such as the list's own indexes, give no data.
    if (!index.isValid() || index.model() != this)
        return QVariant();
    const int row = index.row();
    switch (role) {
    case Qt::DisplayRole:
        // A series' disc picture is always a made one (fanart.tv has no
        // series discs): its Fake column follows the disc's state.
        if (m_tree == ltSeries && index.column() == 5) {
            const QString disc = Field(row, &TDBData::HCD);
            // A disc state of cStateOK shows as cFakeMarker, cStateMissing stays as it is, and any
            // other state shows as blank.
            return disc == cStateOK ? cFakeMarker : disc == cStateMissing ? cStateMissing : QString();
        }
        // Every other cell reads single fields of this row through the row's mapping, without
        // unpacking the whole record.
        return TreeCellText([this, row](QString TDBData::*field) { return Field(row, field); }, index.column());
    case Qt::ToolTipRole:
        return toolTip(row, index.column());
    case Qt::FontRole:
        if (TreeTextBold(m_tree, Field(row, &TDBData::HFA), index.column())) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return QVariant();
    case TItemList::ItemRole:
        // Only this role unpacks a full copy of the record.
        return QVariant::fromValue(Item(row));
    default:
        return QVariant();
    }
}

QString TTreeModel::toolTip(int row, int column) const
{
    // Bold album cells are checked first, so Name and Disc explain the bold. HFA "3" gives "this
    // album has 3 discs".
    if (m_tree == ltAlbums && TreeTextBold(m_tree, Field(row, &TDBData::HFA), column))
        return QStringLiteral("Shown in bold: this album has %1 discs").arg(Field(row, &TDBData::HFA).toInt());
    // Only the two known flag values get a text; any other value falls through and, since column 5
    // is not involved, gives none.
    if (m_tree == ltArtists && column == 6) {
        const QString flag = Field(row, &TDBData::HYT);
        if (flag == cVideoDownload)
            return QStringLiteral("D: music videos are downloaded for this artist (click to switch off)");
        if (flag == cVideoSkip)
            return QStringLiteral("-: no music videos are downloaded for this artist (click to switch on)");
    }
    if ((m_tree == ltSeries || m_tree == ltMovies || m_tree == ltAlbums) && column == 5)
        return QStringLiteral("Yes: the disc picture was made from another picture (a fake); -: none was made");
    return QString();
}

QVariant TTreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only horizontal display captions are given; hidden columns have empty captions.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columnCount())
        return QVariant();
    return QString::fromLatin1(TreeColumns(m_tree)[size_t(section)].caption);
}

Qt::ItemFlags TTreeModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // No cell is editable, and ItemNeverHasChildren lets views skip expanding.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

QModelIndex TTreeModel::mapToSource(const QModelIndex &proxyIndex) const
{
    if (!proxyIndex.isValid())
        return QModelIndex();
    // The column is kept; only the row is translated.
    return m_list->index(m_order[size_t(proxyIndex.row())], proxyIndex.column());
}

QModelIndex TTreeModel::mapFromSource(const QModelIndex &sourceIndex) const
{
    // A list row that m_rank does not cover, e.g. one whose insertion has not been handled yet,
    // maps to an invalid index.
    if (!sourceIndex.isValid() || sourceIndex.column() >= columnCount()
        || size_t(sourceIndex.row()) >= m_rank.size())
        return QModelIndex();
    return index(m_rank[size_t(sourceIndex.row())], sourceIndex.column());
}

void TTreeModel::resetOrder()
{
    // Identity order: view row n shows list row n, and the ranks equal the rows.
    m_order.resize(size_t(m_list->Count()));
    std::iota(m_order.begin(), m_order.end(), 0);
    rebuildRanks();
}

void TTreeModel::rebuildRanks()
{
    // This is the inverse of m_order, which must be a permutation of 0..n-1. Example: order
    // [2,0,1] gives rank [1,2,0].
    m_rank.resize(m_order.size());
    for (size_t row = 0; row < m_order.size(); ++row)
        m_rank[size_t(m_order[row])] = int(row);
}

void TTreeModel::sourceRowsInserted(const QModelIndex &parent, int first, int last)
{
    // The list is flat, so insertions under a parent are ignored.
    if (parent.isValid())
        return;
    const int inserted = last - first + 1;
    const int shown = rowCount();
    // The rows were added at the end of the list. They go to the end of the view in list order,
    // without being sorted, and no existing view row changes.
    if (first == int(m_rank.size())) {
        // Appended at the end of the list (every reader and Append): no
        // existing mapping moves.
        beginInsertRows(QModelIndex(), shown, shown + inserted - 1);
        for (int row = first; row <= last; ++row) {
            m_order.push_back(row);
            m_rank.push_back(int(m_order.size()) - 1);
        }
        endInsertRows();
        return;
    }
    // For an insertion in the middle, list rows at or after first move down by the count. Example:
    // inserting 2 rows at 3 turns old row 5 into 7, and rows 3 and 4 go to the end of the view.
    // The copy is built before beginInsertRows, so views asking during that signal still see the
    // old mapping.
    std::vector<int> order = m_order;
    for (int &row : order)
        if (row >= first)
            row += inserted;
    for (int row = first; row <= last; ++row)
        order.push_back(row);
    beginInsertRows(QModelIndex(), shown, shown + inserted - 1);
    m_order = std::move(order);
    rebuildRanks();
    endInsertRows();
}

void TTreeModel::sourceRowsRemoved(const QModelIndex &parent, int first, int last)
{
    // Removed rows are dropped and later rows move up, so the view order survives. Example: order
    // [4,1,3,0] with rows 1..2 removed becomes [2,1,0].
    if (!parent.isValid()) {
        const int removed = last - first + 1;
        std::vector<int> order;
        order.reserve(m_order.size());
        for (const int row : m_order) {
            if (row < first)
                order.push_back(row);
            else if (row > last)
                order.push_back(row - removed);
        }
        m_order = std::move(order);
        rebuildRanks();
    }
    // This is called even for a parent that is not the root, so it always pairs with the reset
    // begun on rowsAboutToBeRemoved.
    endResetModel();
}

void TTreeModel::sourceDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
    // An empty order returns early, so there is never an index(-1, ...) call.
    if (!topLeft.isValid() || !bottomRight.isValid() || m_order.empty())
        return;
    const int lastColumn = columnCount() - 1;
    // A span of 65 or more rows, e.g. rows 10..74, gets one signal for the whole view instead of
    // one per row.
    if (bottomRight.row() - topLeft.row() >= cRowWiseChangeLimit) {
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, lastColumn));
        return;
    }
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
        const int shown = m_rank[size_t(row)];
        // Each changed list row is reported across all columns of its view row, whatever columns
        // changed in the list.
        Q_EMIT dataChanged(index(shown, 0), index(shown, lastColumn));
    }
}
