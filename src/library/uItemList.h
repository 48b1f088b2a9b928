#pragma once
// One library list: the records a reader fills and the jobs walk and update.
// It is what the main window shows in a view, but it needs no window: jobs and
// tests use it on its own.
//
// Records live in one contiguous array.  A reference from ItemRef() stays
// valid until the list is cleared or appended to; jobs never do either (the
// command frame keeps the readers from running while a job walks a list).

#include "library/uDBData.h"

#include <QAbstractTableModel>

#include <vector>

class TItemList : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit TItemList(QObject *parent = nullptr);

    int Count() const { return int(m_items.size()); }
    const TDBData &Item(int row) const { return m_items[size_t(row)]; }
    // For in-place changes; call Refresh(row) afterwards so views repaint.
    TDBData &ItemRef(int row) { return m_items[size_t(row)]; }

    void Append(const TDBData &item);
    void Clear();

    // Between BeginUpdate() and EndUpdate() appends are collected and views
    // hear of them once at the end (a reader adding 100,000 items).
    void BeginUpdate();
    void EndUpdate();

    // Tells views that the record of `row` changed.
    void Refresh(int row);
    // Sets one field of a record and refreshes its row.
    void SetField(int row, QString TDBData::*field, const QString &value);

    // The item the user works on (the view's current row); -1 when none.
    int FocusedRow() const { return m_focused; }
    void SetFocusedRow(int row);

    // QAbstractTableModel
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // Raw record access for views and delegates.
    static constexpr int ItemRole = Qt::UserRole + 1;

Q_SIGNALS:
    void FocusedRowChanged(int row);

private:
    std::vector<TDBData> m_items;
    int m_focused = -1;
    int m_updateDepth = 0;
    int m_rowsBeforeUpdate = 0;
};

Q_DECLARE_METATYPE(const TDBData *)
