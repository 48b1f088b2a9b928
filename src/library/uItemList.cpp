#include "library/uItemList.h"

TItemList::TItemList(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void TItemList::Append(const TDBData &item)
{
    if (m_updateDepth > 0) {
        m_items.push_back(item);
        return;
    }
    const int row = Count();
    beginInsertRows(QModelIndex(), row, row);
    m_items.push_back(item);
    endInsertRows();
}

void TItemList::Clear()
{
    beginResetModel();
    m_items.clear();
    m_rowsBeforeUpdate = 0;
    m_focused = -1;
    endResetModel();
    Q_EMIT FocusedRowChanged(-1);
}

void TItemList::BeginUpdate()
{
    if (m_updateDepth++ == 0)
        m_rowsBeforeUpdate = Count();
}

void TItemList::EndUpdate()
{
    if (m_updateDepth == 0 || --m_updateDepth > 0)
        return;
    if (Count() > m_rowsBeforeUpdate) {
        // The rows are in place already; views learn of them in one step.
        beginResetModel();
        endResetModel();
    }
}

void TItemList::Refresh(int row)
{
    if (row < 0 || row >= Count())
        return;
    Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void TItemList::SetField(int row, QString TDBData::*field, const QString &value)
{
    if (row < 0 || row >= Count())
        return;
    m_items[size_t(row)].*field = value;
    Refresh(row);
}

void TItemList::SetFocusedRow(int row)
{
    const int focused = (row >= 0 && row < Count()) ? row : -1;
    if (focused == m_focused)
        return;
    m_focused = focused;
    Q_EMIT FocusedRowChanged(focused);
}

int TItemList::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : Count();
}

int TItemList::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 11;
}

QVariant TItemList::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= Count())
        return QVariant();
    const TDBData &item = Item(index.row());
    if (role == ItemRole)
        return QVariant::fromValue(&item);
    if (role != Qt::DisplayRole)
        return QVariant();
    // Column n shows field n of the list's columns: ID, Name, ClearArt,
    // ClearLogo, Disc, Fake, Youtube, Backgrounds, Banner, Character/Cover, Poster.
    static constexpr QString TDBData::*columns[] = {&TDBData::ID,  &TDBData::Name, &TDBData::HCA, &TDBData::HCL,
                                                    &TDBData::HCD, &TDBData::HFC,  &TDBData::HYT, &TDBData::HFA,
                                                    &TDBData::HBP, &TDBData::HAC,  &TDBData::HFC};
    return item.*columns[index.column()];
}
