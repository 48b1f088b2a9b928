#pragma once
// One library list: the records a reader fills and the jobs walk and update.
// It is what the main window shows in a view, but it needs no window: jobs and
// tests use it on its own.
//
// A list holds up to some hundred thousand items (a large music library), so
// records are kept packed: the texts of all rows lie in a few large character
// blocks, the picture-state texts ("OK", "-", "D") are shared and take no room,
// and a row costs 32 bytes beyond its texts.  Item() unpacks the record of a
// row into a TDBData of the caller's own, which the list does not keep: a job
// that walks every row leaves the list as large as it found it.  Changes go
// into the packed records themselves (SetField, SetItem), so whoever asks for
// a record afterwards sees them.  Field() reads one text without unpacking,
// which is what views do.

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
    // A copy of the record of `row`, made when asked.  It does not follow
    // later changes: ask again after changing the row.
    TDBData Item(int row) const;
    // One field of `row`, without unpacking the record.
    QString Field(int row, QString TDBData::*field) const;

    void Append(const TDBData &item);
    // Removes `count` rows from `first` on; the rows after them move up.
    void Remove(int first, int count);
    void Clear();

    // Between BeginUpdate() and EndUpdate() appends are collected and views
    // hear of them once at the end (a reader adding 100,000 items).
    void BeginUpdate();
    void EndUpdate();

    // Tells views that the record of `row` changed.
    void Refresh(int row);
    // Sets one field of a record and refreshes its row.
    void SetField(int row, QString TDBData::*field, const QString &value);
    // Makes the record of `row` equal to `item` (only the fields that differ
    // are written) and refreshes the row once: for a job that changed
    // several fields of a copy from Item().
    void SetItem(int row, const TDBData &item);

    // Why the last reading of the list failed (the database could not be
    // found, opened or read to its end); empty after a good reading.  Clear()
    // empties it, so a reader sets it after clearing.  A list whose reading
    // failed may lack items and must never decide what to delete.
    QString ReadError() const { return m_readError; }
    void SetReadError(const QString &error)
    {
        ++m_generation;
        m_readError = error;
    }

    // Changes whenever the list's items change as a whole or in number:
    // Clear, Append, Remove and SetReadError (a reading anew does all of
    // them).  A job that gathers the list's names while it lets events run
    // compares it before deciding anything by them: a list read anew
    // meanwhile is not the list it walked.  Field changes keep it.
    quint64 Generation() const { return m_generation; }

    // The item the user works on (the view's current row); -1 when none.
    int FocusedRow() const { return m_focused; }
    void SetFocusedRow(int row);

    // Bytes the list holds for its records (rows, text blocks and long
    // texts), for the memory figures of benchmarks.
    qsizetype MemoryUsage() const;

    // QAbstractTableModel
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // The whole record for views and delegates: a TDBData, as Item() gives it.
    static constexpr int ItemRole = Qt::UserRole + 1;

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
    // Writes one field into the packed record without telling views.
    void Change(int row, int index, const QString &value);
    void CompactIfWasteful();

    std::vector<TRow> m_rows;
    std::vector<TBlock> m_blocks;
    // Texts too long to keep inline, keyed by row << 4 | field.
    std::unordered_map<quint64, QString> m_long;
    qint64 m_liveChars = 0;
    qint64 m_deadChars = 0;

    QString m_readError;
    quint64 m_generation = 0;
    int m_focused = -1;
    int m_updateDepth = 0;
    int m_rowsBeforeUpdate = 0;
};

Q_DECLARE_METATYPE(TDBData)
