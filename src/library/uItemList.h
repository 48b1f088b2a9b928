#pragma once
// One library list: the records a reader fills and the jobs walk and update.
// It is what the main window shows in a view, but it needs no window: jobs and
// tests use it on its own.
//
// A list holds up to some hundred thousand items (a large music library), so
// records are kept packed: the texts of all rows lie in a few large character
// blocks, the picture-state texts ("OK", "-", "D") are shared and take no room,
// and a row costs 32 bytes beyond its texts.  Reading gives copies (Item) or
// single fields (Field); changing goes through SetField, or through ItemRef,
// which hands out a full record to change in place.

#include "library/uDBData.h"

#include <QAbstractTableModel>

#include <memory>
#include <unordered_map>
#include <vector>

class TItemList : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit TItemList(QObject *parent = nullptr);
    ~TItemList() override;

    int Count() const { return int(m_rows.size()); }
    // A copy of the record of `row`; later changes to the list do not reach it.
    TDBData Item(int row) const;
    // One field of `row`, cheaper than Item() when only that field is needed.
    QString Field(int row, QString TDBData::*field) const;
    // The record of `row` for changes in place; call Refresh(row) afterwards
    // so views repaint.  The reference stays valid, and shows every change
    // made through SetField, until the list is cleared or appended to (jobs
    // never do either: the command frame keeps the readers from running while
    // a job walks a list).
    TDBData &ItemRef(int row);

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

    // Bytes the list holds for its records (rows, text blocks, long texts and
    // records handed out by ItemRef), for the memory figures of benchmarks.
    qsizetype MemoryUsage() const;

    // QAbstractTableModel
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // A copy of the whole record (QVariant holding a TDBData) for views and delegates.
    static constexpr int RecordRole = Qt::UserRole + 1;

Q_SIGNALS:
    void FocusedRowChanged(int row);

private:
    static constexpr int cFieldCount = int(TDBDataFields.size());

    struct TRow {
        quint32 text = 0;            // block index << 16 | offset of the first inline text
        quint16 len[cFieldCount] = {}; // inline length, or one of the codes below
    };
    struct TBlock {
        std::unique_ptr<QChar[]> chars;
        int capacity = 0;
        int used = 0;
    };

    void Store(int row, const TDBData &item);
    QString Text(int row, int field) const;
    int FieldIndex(QString TDBData::*field) const;
    void FoldCheckedOut();
    void CompactIfWasteful();

    std::vector<TRow> m_rows;
    std::vector<TBlock> m_blocks;
    // Texts too long to keep inline, keyed by row << 4 | field.
    std::unordered_map<quint64, QString> m_long;
    // Records handed out by ItemRef, until the list is cleared or appended to.
    std::unordered_map<int, std::unique_ptr<TDBData>> m_checkedOut;
    qint64 m_liveChars = 0;
    qint64 m_deadChars = 0;

    int m_focused = -1;
    int m_updateDepth = 0;
    int m_rowsBeforeUpdate = 0;
};

Q_DECLARE_METATYPE(TDBData)
