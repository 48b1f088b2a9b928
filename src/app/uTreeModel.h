#pragma once
// The order and the texts in which a view shows one item list.
//
// The proxy keeps its own row order (a permutation of the list's rows) and
// never moves the records themselves: sorting while a job walks the list
// changes only what the view shows, never the job's position or the rows it
// works on.  Appended items go to the end, unsorted, until the
// next Sort(), as in a tree that is not kept sorted automatically.

#include "app/uTrees.h"

#include <QAbstractProxyModel>

#include <vector>

class TItemList;

class TTreeModel : public QAbstractProxyModel
{
    Q_OBJECT
public:
    TTreeModel(TListTree tree, TItemList *list, QObject *parent = nullptr);

    TListTree Tree() const { return m_tree; }
    TItemList *List() const { return m_list; }

    // The header's sort column and direction; Sort() applies them.
    int SortColumn() const { return m_sortColumn; }
    Qt::SortOrder SortOrder() const { return m_sortOrder; }
    void SetSortState(int column, Qt::SortOrder order);
    // Stable sort of the current order by the sort column and direction.
    void Sort();

    // Row of the list shown at view row `row`, and the other way round.
    int SourceRow(int row) const { return m_order[size_t(row)]; }
    int RowOf(int sourceRow) const { return m_rank[size_t(sourceRow)]; }
    // One field of the item shown at `row`, read without unpacking the
    // record; Item() unpacks a copy of it.
    QString Field(int row, QString TDBData::*field) const;
    TDBData Item(int row) const;

    // QAbstractItemModel
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // What a cell's marks mean (bold album rows, the artists' "D", "Yes").
    QString toolTip(int row, int column) const;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QModelIndex mapToSource(const QModelIndex &proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex &sourceIndex) const override;

private:
    void sortOrder();
    void resetOrder();
    void rebuildRanks();
    void sourceRowsInserted(const QModelIndex &parent, int first, int last);
    void sourceRowsRemoved(const QModelIndex &parent, int first, int last);
    void sourceDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight);

    TListTree m_tree;
    TItemList *m_list;
    int m_sortColumn;
    Qt::SortOrder m_sortOrder;
    std::vector<int> m_order; // view row -> list row
    std::vector<int> m_rank;  // list row -> view row
};
