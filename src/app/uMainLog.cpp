/*
 * Keeps the on-screen log lines in a table model and passes each line on to the log file.
 * AddLogLine appends to the attached model, then writes the file with writingOwnLine set. That
 * flag stops the error-line sink installed by AttachMainLog from appending the same line again.
 * Error lines written to the file by other code reach the model through that sink. UpdateLogLine
 * refreshes the last row in place when its text repeats.
 */
#include "app/uMainLog.h"

#include "common/DateTime.h"
#include "common/uLogging.h"

#include <QLocale>

#include <array>

namespace {

TLogModel *attachedLog = nullptr;
// Set only around AddLogLine's WriteLog call, so showErrorLine does not append a line that
// AddLogLine has already appended.
bool writingOwnLine = false; // AddLogLine's own line on its way to the file

// An error line of the log file shows on screen too.
void showErrorLine(const QString &text)
{
    if (attachedLog && !writingOwnLine)
        attachedLog->Append({llError, QDateTime::currentDateTime(), text});
}

// Indexed by the TLLevel value (llInt 0 .. llError 5), so the order of the entries must follow the
// enum's order.
constexpr std::array<quint8, 6> cLogTypes = {9, 1, 4, 7, 2, 3}; // by TLLevel

} // namespace

quint8 LogTypeOf(TLLevel level)
{
    return cLogTypes[size_t(level)];
}

int MainLogGetImageIndex(const TLogItem &item)
{
    switch (item.iD) {
    case llInt:
        return 6;
    case llInfo:
        return item.MsgText.contains(QStringLiteral("Waiting for"))
                       || item.MsgText.contains(QStringLiteral("Nothing happens more than"))
                   ? 28
                   : 5;
    case llDebug:
        return 22;
    case llWait:
        return 9;
    case llWarning:
        return 7;
    case llError:
        return 8;
    }
    // Reached only for a value outside the enum.
    return -1;
}

QString MainLogTimeText(const QDateTime &moment)
{
    // The date and the time are joined by one space; the time goes through LongTimeText so no zone
    // name is added.
    return QLocale::system().toString(moment.date(), QLocale::ShortFormat) + QLatin1Char(' ')
           + LongTimeText(moment.time());
}

QString LongTimeText(const QTime &time)
{
    const QLocale locale = QLocale::system();
    return locale.toString(time, LongTimeFormat(locale));
}

TLogModel::TLogModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void TLogModel::Append(const TLogItem &item)
{
    // The new row's index is the count before the push, so the line always lands at the end;
    // LineAdded is emitted only after endInsertRows, when the row exists for views to select.
    const int row = Count();
    beginInsertRows(QModelIndex(), row, row);
    m_items.push_back(item);
    endInsertRows();
    Q_EMIT LineAdded(row);
}

void TLogModel::RefreshLast(TLLevel level, const QDateTime &moment)
{
    // An empty log has no last line: nothing changes.
    if (m_items.empty())
        return;
    m_items.back().iD = level;
    m_items.back().DTime = moment;
    const int row = Count() - 1;
    // The whole row is reported changed, so the icon (which follows the level) and the time both
    // repaint.
    Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
}

int TLogModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: a valid parent has no children.
    return parent.isValid() ? 0 : Count();
}

int TLogModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant TLogModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= Count())
        return QVariant();
    const TLogItem &item = Item(index.row());
    switch (role) {
    case Qt::DisplayRole:
        // Column 0 has no text; its content is the icon index given under ImageIndexRole.
        if (index.column() == 1)
            return MainLogTimeText(item.DTime);
        if (index.column() == 2)
            return item.MsgText;
        return QString();
    case LevelRole:
        return int(item.iD);
    case ImageIndexRole:
        return index.column() == 0 ? MainLogGetImageIndex(item) : -1;
    default:
        return QVariant();
    }
}

QVariant TLogModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const std::array<QString, 3> captions = {QStringLiteral("-"), QStringLiteral("Time"),
                                                    QStringLiteral("Message")};
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= 3)
        return QVariant();
    return captions[size_t(section)];
}

void AttachMainLog(TLogModel *log)
{
    attachedLog = log;
    // Passing nullptr also removes the sink, so file error lines stop reaching any model.
    SetErrorLineSink(log ? showErrorLine : nullptr);
}

TLogModel *MainLog()
{
    return attachedLog;
}

void AddLogLine(const QString &text, TLLevel level)
{
    if (attachedLog)
        attachedLog->Append({level, QDateTime::currentDateTime(), text});
    writingOwnLine = true;
    WriteLog(LogTypeOf(level), text);
    writingOwnLine = false;
}

void UpdateLogLine(const QString &text, TLLevel level)
{
    if (!attachedLog || attachedLog->Count() == 0)
        return;
    // Only the last line's text is compared: two "Waiting for X" calls in a row leave one row with
    // a new time and write the file once.
    if (attachedLog->Item(attachedLog->Count() - 1).MsgText == text)
        attachedLog->RefreshLast(level, QDateTime::currentDateTime());
    else
        AddLogLine(text, level);
}
