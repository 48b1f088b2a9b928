#pragma once
// The views of the main window: a list tree over one item list, the
// on-screen log, and the painting they share.  Views are virtual: one row of
// uniform height per record, nothing per row but what is painted.

#include "app/uTreeModel.h"

#include <QElapsedTimer>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTreeView>

class TLogModel;

// Shades the cells of the sort column and of every odd row with the base
// colour darkened by 3 percent.
class TTreeDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};

// The on-screen log's painting: level icon, level colour.
class TLogDelegate : public TTreeDelegate
{
    Q_OBJECT
public:
    using TTreeDelegate::TTreeDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};

// A header that sorts on left clicks only.
class TTreeHeader : public QHeaderView
{
    Q_OBJECT
public:
    explicit TTreeHeader(QWidget *parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
};

enum class TSearchMode { Incremental, Off };

class TListView : public QTreeView
{
    Q_OBJECT
public:
    TListView(TTreeModel *model, TSearchMode search, QWidget *parent = nullptr);

    TTreeModel *Model() const { return m_model; }

    // Header click: the column becomes the sort column, the direction flips,
    // the list is sorted and the focused row is centred.
    void TreeHeaderClick(int column);
    // Sorts by the header's current column and direction.
    void SortTree();

    // The focused row as a row of the item list; -1 when none.
    int FocusedRow() const;

    // Typed text searches Name from the first row on (TreeIncrementalSearch).
    void keyboardSearch(const QString &search) override;

    // Sizes every column but Name to its contents (the ID column up to a
    // cap), so the stretching Name column gets the rest of the width.
    void FitColumns();

    // Shown in the empty list, so a tab that opens empty says what fills it.
    void SetEmptyHint(const QString &hint);
    QString EmptyHint() const { return m_emptyHint; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void focusedRowChanged(const QModelIndex &current);
    void showSortArrow();
    void showFocusedRow(int row);
    void fitColumnsSoon();

    TTreeModel *m_model;
    TSearchMode m_search;
    QString m_searchText;
    QElapsedTimer m_searchTyped;
    bool m_fitPending = false;
    QString m_emptyHint;
};

class TLogView : public QTreeView
{
    Q_OBJECT
public:
    explicit TLogView(TLogModel *model, QWidget *parent = nullptr);

    // Shown while the log is empty.
    void SetEmptyHint(const QString &hint);
    QString EmptyHint() const { return m_emptyHint; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_emptyHint;
    void showLine(int row);
};
