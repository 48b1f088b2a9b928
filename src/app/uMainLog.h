#pragma once
// The on-screen log of the "Monitoring" tab: the lines monitoring, automation
// and the window show to the user, each also written to the log file.
//
// The lines live in a model the main window attaches (AttachMainLog); without
// one (no window yet, a test of a job) AddLogLine still writes the file.

#include <QAbstractTableModel>
#include <QDateTime>
#include <QString>

#include <vector>

enum TLLevel : int {
    llInt = 0,
    llInfo = 1,
    llDebug = 2,
    llWait = 3,
    llWarning = 4,
    llError = 5,
};

struct TLogItem {
    TLLevel iD = llInfo;
    QDateTime DTime;  // added or last refreshed
    QString MsgText;
};

// The log-file type a level is written with (llInt 9, llInfo 1, llDebug 4,
// llWait 7, llWarning 2, llError 3).
quint8 LogTypeOf(TLLevel level);

// Index of the line's icon in the window's image list.
int MainLogGetImageIndex(const TLogItem &item);

// "Time" column: the user's short date and long time format (without a time
// zone name, which the column has no room for).
QString MainLogTimeText(const QDateTime &moment);

// A time of day (or a duration below a day) in the user's long time format,
// without a time zone name.
QString LongTimeText(const QTime &time);

class TLogModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit TLogModel(QObject *parent = nullptr);

    int Count() const { return int(m_items.size()); }
    const TLogItem &Item(int row) const { return m_items[size_t(row)]; }

    void Append(const TLogItem &item);
    // Gives the last line a new level and time.
    void RefreshLast(TLLevel level, const QDateTime &moment);

    static constexpr int LevelRole = Qt::UserRole + 1;
    static constexpr int ImageIndexRole = Qt::UserRole + 2;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

Q_SIGNALS:
    // A line was appended at `row`: views focus, select and show it.
    void LineAdded(int row);

private:
    std::vector<TLogItem> m_items;
};

// The log the lines go to; nullptr detaches.  The caller keeps ownership.
// While a log is attached, every error line written to the log file (type 3)
// appears in it as well, as an llError line.
void AttachMainLog(TLogModel *log);
TLogModel *MainLog();

// Appends a line with the current time and writes it to the log file.
void AddLogLine(const QString &text, TLLevel level);

// When the last line has the same text: gives it the new level and time,
// without writing the file again (a repeated "Waiting for ..." stays one
// line).  Another text: as AddLogLine.  An empty log: nothing.
void UpdateLogLine(const QString &text, TLLevel level);
