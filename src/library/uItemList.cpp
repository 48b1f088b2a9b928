/*
 * Keeps the list's records packed. Each row stores one length or code per field, plus the place
 * where its inline texts lie, back to back in field order, in a growing series of character
 * blocks. Store writes a row's inline texts at the end of the last block. Empty and shared texts
 * need no room, and long ones go to a map keyed by row and field. Text finds a field by adding up
 * the inline lengths of the fields before it. Changed rows leave their old texts behind as counted
 * waste, which CompactIfWasteful rewrites away, and the model functions expose the rows to views.
 */
#include "library/uItemList.h"

#include "common/uConst.h"

#include <algorithm>
#include <cstring>

namespace {

// Field lengths at or above cCodeBase are not lengths: they name a shared text
// or say that the text lives in the long-text table.  Inline texts are shorter
// than cLongText, so a row's inline texts always fit one block.
constexpr quint16 cCodeBase = 0xFFF0;
// Codes cCodeBase to cCodeBase + 2 name the shared texts by index and 0xFFFF marks a long text;
// CodeOf produces no other code at or above cCodeBase.
constexpr quint16 cLongCode = 0xFFFF;
constexpr int cLongText = 4096;
// Blocks start at 1024 characters and double per new block up to 65536, so the 16-bit offset a row
// keeps always points inside its block.
constexpr int cFirstBlock = 1024;
constexpr int cMaxBlock = 65536;

// The texts most fields hold: the picture states and the download flag.
const QString &SharedText(int code)
{
    // Array order is code order: code cCodeBase + i stands for shared[i].
    static const QString shared[] = {cStateOK, cStateMissing, cVideoDownload};
    return shared[code];
}
// Must equal the array's length above, since CodeOf tries exactly this many entries.
constexpr int cSharedCount = 3;

// Gives the value a row stores for a text: 0 when empty, a shared code when a short text matches a
// shared one, cLongCode from 4096 characters up, otherwise the length itself. A 10-character title
// gives 10; a 5000-character text gives 0xFFFF.
quint16 CodeOf(const QString &text)
{
    if (text.isEmpty())
        return 0;
    if (text.size() <= 2) {
        // Every field of every appended row comes here: compared in place.
        const QChar first = text.front();
        for (int i = 0; i < cSharedCount; ++i) {
            const QString &shared = SharedText(i);
            // For texts of one or two characters, equal length plus equal first and last
            // characters means equal texts, so no full comparison is needed.
            if (shared.size() == text.size() && shared.front() == first && shared.back() == text.back())
                return quint16(cCodeBase + i);
        }
    }
    if (text.size() >= cLongText)
        return cLongCode;
    return quint16(text.size());
}

bool IsInline(quint16 len)
{
    // True for plain lengths including 0; false for shared and long codes, which take no place in
    // a block.
    return len < cCodeBase;
}

quint64 LongKey(int row, int field)
{
    // The field sits in the low four bits, so the key is unique only while there are at most 16
    // fields.
    return (quint64(row) << 4) | quint64(field);
}

} // namespace

TItemList::TItemList(QObject *parent)
    : QAbstractTableModel(parent)
{
}

TItemList::~TItemList() = default;

int TItemList::FieldIndex(QString TDBData::*field) const
{
    // Linear search over the field table; a member pointer not in the table gives -1.
    for (int i = 0; i < cFieldCount; ++i)
        if (TDBDataFields[size_t(i)] == field)
            return i;
    return -1;
}

QString TItemList::Text(int row, int field) const
{
    // The row must exist; no bounds check is made here.
    const TRow &r = m_rows[size_t(row)];
    const quint16 len = r.len[field];
    if (len == 0)
        return QString();
    if (len == cLongCode)
        return m_long.at(LongKey(row, field));
    if (!IsInline(len))
        return SharedText(len - cCodeBase);
    // A field's offset is the sum of the inline lengths before it; codes add nothing. With lengths
    // {3, shared code, 5}, field 2 starts 3 characters after the row's start.
    int offset = 0;
    for (int i = 0; i < field; ++i)
        if (IsInline(r.len[i]))
            offset += r.len[i];
    // The high 16 bits pick the block, the low 16 bits give where the row's texts begin in it.
    const TBlock &block = m_blocks[r.text >> 16];
    return QString(block.chars.get() + (r.text & 0xFFFF) + offset, len);
}

TDBData TItemList::Item(int row) const
{
    TDBData item;
    // Reads every field through Text, so the record is a fresh copy the list does not keep.
    for (int i = 0; i < cFieldCount; ++i)
        item.*TDBDataFields[size_t(i)] = Text(row, i);
    return item;
}

QString TItemList::Field(int row, QString TDBData::*field) const
{
    const int index = FieldIndex(field);
    // A field pointer missing from the table reads as an empty text.
    return index < 0 ? QString() : Text(row, index);
}

// Writes all texts of `item` as the texts of `row`.  Text the row held before
// stays behind as waste until the next compaction.
void TItemList::Store(int row, const TDBData &item)
{
    TRow &r = m_rows[size_t(row)];
    const QString *texts[cFieldCount];
    int inlineChars = 0;
    int oldChars = 0;
    bool hasLong = false;
    for (int i = 0; i < cFieldCount; ++i) {
        // Old inline characters become waste. Old long texts are erased now, because the new text
        // of that field may not be long and would leave the key behind.
        const quint16 old = r.len[i];
        if (IsInline(old))
            oldChars += old;
        else if (old == cLongCode)
            m_long.erase(LongKey(row, i));
        texts[i] = &(item.*TDBDataFields[size_t(i)]);
        const quint16 code = CodeOf(*texts[i]);
        r.len[i] = code;
        if (IsInline(code))
            inlineChars += code;
        else
            hasLong = hasLong || code == cLongCode;
    }
    // A row going from 20 to 25 inline characters adds 5 to the live count and 20 to the dead
    // count.
    m_liveChars += inlineChars - oldChars;
    m_deadChars += oldChars;
    if (inlineChars > 0) {
        // When the last block lacks room, a new one gets twice the last capacity, capped at 65536
        // but never less than the row needs; the first block gets 1024.
        if (m_blocks.empty() || m_blocks.back().capacity - m_blocks.back().used < inlineChars) {
            const int previous = m_blocks.empty() ? cFirstBlock / 2 : m_blocks.back().capacity;
            TBlock block;
            block.capacity = std::max(std::min(previous * 2, cMaxBlock), inlineChars);
            block.chars = std::make_unique_for_overwrite<QChar[]>(size_t(block.capacity));
            m_blocks.push_back(std::move(block));
        }
        TBlock &block = m_blocks.back();
        // All of a row's inline texts go to one place in one block; a row never spans blocks.
        r.text = (quint32(m_blocks.size() - 1) << 16) | quint32(block.used);
        QChar *out = block.chars.get() + block.used;
        for (int i = 0; i < cFieldCount; ++i)
            if (IsInline(r.len[i]))
                out = std::copy_n(texts[i]->constData(), r.len[i], out);
        block.used += inlineChars;
    } else {
        // A row without inline texts never has its offset read, because Text returns early for
        // zero lengths and codes.
        r.text = 0;
    }
    // Long texts are written after the loop, once the old keys of every field have been erased.
    if (hasLong)
        for (int i = 0; i < cFieldCount; ++i)
            if (r.len[i] == cLongCode)
                m_long[LongKey(row, i)] = *texts[i];
}

// Rewrites the texts into fresh blocks once more than half of what the blocks
// hold is waste from changed rows.
void TItemList::CompactIfWasteful()
{
    // Runs only when the waste reaches 65536 characters and is at least the live amount: 70,000
    // dead against 60,000 live compacts, but 70,000 against 80,000 does not.
    if (m_deadChars < cMaxBlock || m_deadChars < m_liveChars)
        return;
    // The old blocks and rows are swapped out so Store writes into empty blocks. m_long stays in
    // place because the row numbers, and so its keys, do not change.
    std::vector<TBlock> old;
    old.swap(m_blocks);
    std::vector<TRow> rows;
    rows.swap(m_rows);
    m_rows.resize(rows.size());
    m_liveChars = m_deadChars = 0;
    for (size_t row = 0; row < rows.size(); ++row) {
        // Copy the texts across through a record built from the old blocks.
        TDBData item;
        for (int i = 0; i < cFieldCount; ++i) {
            const quint16 len = rows[row].len[i];
            if (len == 0)
                continue;
            if (len == cLongCode) {
                item.*TDBDataFields[size_t(i)] = m_long.at(LongKey(int(row), i));
            } else if (!IsInline(len)) {
                item.*TDBDataFields[size_t(i)] = SharedText(len - cCodeBase);
            } else {
                int offset = 0;
                for (int k = 0; k < i; ++k)
                    if (IsInline(rows[row].len[k]))
                        offset += rows[row].len[k];
                const TBlock &block = old[rows[row].text >> 16];
                item.*TDBDataFields[size_t(i)] = QString(block.chars.get() + (rows[row].text & 0xFFFF) + offset, len);
            }
        }
        // On the zeroed fresh row, Store counts nothing as waste, so the counters end up holding
        // only live characters.
        Store(int(row), item);
    }
}

void TItemList::Append(const TDBData &item)
{
    // The generation moves even during an update, so jobs notice appends before EndUpdate.
    ++m_generation;
    const int row = Count();
    // Inside BeginUpdate/EndUpdate, no per-row signal is sent; EndUpdate resets the model once
    // instead.
    if (m_updateDepth == 0)
        beginInsertRows(QModelIndex(), row, row);
    m_rows.emplace_back();
    Store(row, item);
    if (m_updateDepth == 0)
        endInsertRows();
}

void TItemList::Remove(int first, int count)
{
    // Ranges that are empty, negative or run past the end are ignored without any change.
    if (first < 0 || count <= 0 || first + count > Count())
        return;
    ++m_generation;
    beginRemoveRows(QModelIndex(), first, first + count - 1);
    for (int row = first; row < first + count; ++row) {
        for (int i = 0; i < cFieldCount; ++i) {
            const quint16 len = m_rows[size_t(row)].len[i];
            // Inline texts of the removed rows become waste; their long texts are erased.
            if (IsInline(len)) {
                m_liveChars -= len;
                m_deadChars += len;
            } else if (len == cLongCode) {
                m_long.erase(LongKey(row, i));
            }
        }
    }
    // Long texts are keyed by row: the rows after the gap take their new numbers.
    std::unordered_map<quint64, QString> moved;
    for (auto &[key, text] : m_long) {
        const int row = int(key >> 4);
        // With first 2 and count 3, the long texts of row 7 are rekeyed to row 4; keys of rows
        // before the gap stay.
        moved.emplace(row >= first + count ? LongKey(row - count, int(key & 0xF)) : key, std::move(text));
    }
    m_long.swap(moved);
    m_rows.erase(m_rows.begin() + first, m_rows.begin() + first + count);
    endRemoveRows();
    // A focus after the gap moves up with its row; a focus inside the gap is dropped.
    if (m_focused >= first + count)
        SetFocusedRow(m_focused - count);
    else if (m_focused >= first)
        SetFocusedRow(-1);
    CompactIfWasteful();
}

void TItemList::Clear()
{
    ++m_generation;
    // Everything, the read error included, is reset. FocusedRowChanged(-1) is emitted even when
    // nothing was focused.
    beginResetModel();
    m_rows.clear();
    m_rows.shrink_to_fit();
    m_blocks.clear();
    m_long.clear();
    m_liveChars = m_deadChars = 0;
    m_rowsBeforeUpdate = 0;
    m_focused = -1;
    m_readError.clear();
    endResetModel();
    Q_EMIT FocusedRowChanged(-1);
}

void TItemList::BeginUpdate()
{
    // Nested calls only count depth; the outermost call records the row count to compare with at
    // the end.
    if (m_updateDepth++ == 0)
        m_rowsBeforeUpdate = Count();
}

void TItemList::EndUpdate()
{
    // An EndUpdate without a matching BeginUpdate is ignored; only the outermost one goes on.
    if (m_updateDepth == 0 || --m_updateDepth > 0)
        return;
    // Views are reset only when rows were added; an update that appended nothing sends no signal.
    if (Count() > m_rowsBeforeUpdate) {
        // Growing by doubling leaves up to half of the row array unused.
        m_rows.shrink_to_fit();
        // The rows are in place already; views learn of them in one step.
        beginResetModel();
        endResetModel();
    }
}

void TItemList::Refresh(int row)
{
    if (row < 0 || row >= Count())
        return;
    // Every column of the row is reported as changed.
    Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void TItemList::SetField(int row, QString TDBData::*field, const QString &value)
{
    if (row < 0 || row >= Count())
        return;
    const int index = FieldIndex(field);
    if (index < 0)
        return;
    Change(row, index, value);
    Refresh(row);
}

void TItemList::SetItem(int row, const TDBData &item)
{
    if (row < 0 || row >= Count())
        return;
    for (int i = 0; i < cFieldCount; ++i) {
        const QString &value = item.*TDBDataFields[size_t(i)];
        // Fields that already hold the value are skipped, so an unchanged field never creates
        // waste.
        if (Text(row, i) != value)
            Change(row, i, value);
    }
    Refresh(row);
}

void TItemList::Change(int row, int index, const QString &value)
{
    TRow &r = m_rows[size_t(row)];
    const quint16 oldLen = r.len[index];
    const quint16 newLen = CodeOf(value);
    const auto room = [](quint16 len) { return IsInline(len) ? len : quint16(0); };
    // Three cases. First, both texts are empty or shared, so only the code changes. Second, an
    // inline text keeps its exact length and is overwritten in place. Otherwise, the whole row is
    // rewritten through Store. Replacing a 4-character text with another 4-character one takes the
    // second case; making it 5 characters takes the third.
    if (oldLen != cLongCode && newLen != cLongCode && room(oldLen) == 0 && room(newLen) == 0) {
        // Empty and shared texts take no room: the other texts stay where they are.
        r.len[index] = newLen;
    } else if (IsInline(oldLen) && oldLen == newLen && oldLen > 0) {
        int offset = 0;
        for (int i = 0; i < index; ++i)
            if (IsInline(r.len[i]))
                offset += r.len[i];
        TBlock &block = m_blocks[r.text >> 16];
        std::memcpy(static_cast<void *>(block.chars.get() + (r.text & 0xFFFF) + offset), value.constData(),
                    size_t(newLen) * sizeof(QChar));
    } else {
        TDBData item = Item(row);
        item.*TDBDataFields[size_t(index)] = value;
        Store(row, item);
        // Only the full rewrite leaves waste, so only it may trigger compaction.
        CompactIfWasteful();
    }
}

void TItemList::SetFocusedRow(int row)
{
    // An out-of-range row counts as no focus; the signal is sent only when the focus really
    // changes.
    const int focused = (row >= 0 && row < Count()) ? row : -1;
    if (focused == m_focused)
        return;
    m_focused = focused;
    Q_EMIT FocusedRowChanged(focused);
}

qsizetype TItemList::MemoryUsage() const
{
    // Counts capacities rather than used space; each long text counts its key, its QString object
    // and its character capacity, not the map's own overhead.
    qsizetype bytes = qsizetype(m_rows.capacity() * sizeof(TRow));
    for (const TBlock &block : m_blocks)
        bytes += qsizetype(block.capacity) * qsizetype(sizeof(QChar));
    for (const auto &[key, text] : m_long)
        bytes += qsizetype(sizeof(key) + sizeof(text)) + text.capacity() * qsizetype(sizeof(QChar));
    return bytes;
}

int TItemList::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : Count();
}

int TItemList::columnCount(const QModelIndex &parent) const
{
    // A flat table of 11 columns; an index with a parent has no rows or columns.
    return parent.isValid() ? 0 : 11;
}

QVariant TItemList::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= Count() || index.column() >= columnCount())
        return QVariant();
    // ItemRole returns the unpacked record; any role other than it and DisplayRole gives an empty
    // value.
    if (role == ItemRole)
        return QVariant::fromValue(Item(index.row()));
    if (role != Qt::DisplayRole)
        return QVariant();
    // Column n shows field n of the list's columns: ID, Name, ClearArt,
    // ClearLogo, Disc, Fake, Youtube, Backgrounds, Banner, Character/Cover, Poster.
    static constexpr QString TDBData::*columns[] = {&TDBData::ID,  &TDBData::Name, &TDBData::HCA, &TDBData::HCL,
                                                    &TDBData::HCD, &TDBData::HFC,  &TDBData::HYT, &TDBData::HFA,
                                                    &TDBData::HBP, &TDBData::HAC,  &TDBData::HFC};
    return Field(index.row(), columns[index.column()]);
}
