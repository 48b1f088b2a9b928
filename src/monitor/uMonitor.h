#pragma once
// Running without a user: monitoring and automation.
//
// Monitoring keeps a snapshot of each media-centre database (one line per
// library item), reads the databases again at every tick of the monitoring
// timer and treats every item whose key the snapshot lacks as new: it is
// added to its list, its pictures are downloaded at once (for artists also
// their music videos) and the on-screen log tells about it.
//
// Automation runs the configured sequence of jobs once: at start-up with
// "/auto" (then the program ends), or while monitoring when another copy is
// started with "/auto", monitoring pausing around it.
//
// Everything runs on the window's thread; the jobs let events run between
// their items, so timer ticks may arrive during a check, an automation run or
// a command's job.  A tick while a job runs only logs that monitoring is busy.

#include "artwork/uInternet.h"
#include "common/uStatusBar.h"
#include "library/uDBData.h"
#include "library/uItemList.h"

#include <QDateTime>
#include <QMap>
#include <QSet>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class TMonitorTimer;

// What monitoring and automation need of the window that runs them.  The main
// window is one; TMonitorLists below is one without a window.
class TMonitorHost
{
public:
    virtual ~TMonitorHost() = default;
    // The list of a media kind (gdbSeries .. gdbMusicAlbums).
    virtual TItemList &MediaList(TGetDB kind) = 0;
    virtual TItemList &CleanList() = 0;
    virtual TItemList &ExtraList() = 0;
    virtual TStatusBar &StatusBar() = 0;
    // Monitoring's look: on hides the list tabs, switches the work commands
    // off and shows Stop; off undoes it.
    virtual void ShowMonitoring(bool on) = 0;
    // Whether the Stop command is visible.  Stop on the "Monitoring" tab ends
    // monitoring and hides it; automation then skips its remaining steps.
    virtual bool StopVisible() const = 0;
    // Reads every list anew, as the window's creation does.
    virtual void ReadLists() = 0;
};

// A host without a window: the seven lists, a status bar that keeps its texts
// and a Stop flag.  For tests and benchmarks.
class TMonitorLists : public TMonitorHost
{
public:
    TItemList &MediaList(TGetDB kind) override { return m_lists[size_t(kind)]; }
    TItemList &CleanList() override { return m_lists[5]; }
    TItemList &ExtraList() override { return m_lists[6]; }
    TStatusBar &StatusBar() override { return m_statusBar; }
    void ShowMonitoring(bool on) override { m_stopVisible = on; }
    bool StopVisible() const override { return m_stopVisible; }
    void SetStopVisible(bool visible) { m_stopVisible = visible; }
    void ReadLists() override;

private:
    std::array<TItemList, 7> m_lists;
    TTextStatusBar m_statusBar;
    bool m_stopVisible = false;
};

// One snapshot: the lines "key=value" of one database, sorted, compared
// without regard to letter case, a line that is already there not added
// again.  Each line also keeps the fields its value was made of, so a name
// holding "|" stays one field.
class TSnapshot
{
public:
    struct TLine {
        QString key;
        QStringList fields; // the value's fields, joined by "|" to the value
        QString Value() const { return fields.join(QLatin1Char('|')); }
        QString Text() const { return key + QLatin1Char('=') + Value(); }
    };

    void Clear();
    void Add(const QString &key, const QStringList &fields);
    // A baseline is only ever asked for its keys: the lines go, the keys
    // stay (a library of 100,000 items keeps a tenth of the memory).
    void KeepKeysOnly();
    // Adds a key without a line: an item that is known already.
    void AddKey(const QString &key) { m_keys.insert(key.toLower()); }
    // Whether a second database of the kind is switched on but was not read
    // (missing, or a reading that failed): its first reading is added to
    // the baseline, not taken for new items.
    bool SecondMissing() const { return m_secondMissing; }
    void SetSecondMissing(bool missing) { m_secondMissing = missing; }
    // While `known` is set, a line whose key it has is kept as its key
    // only: such a line is never processed.  Clear() unsets it.
    void SetKnown(const TSnapshot *known) { m_known = known; }
    // Whether the lines are a whole reading of the database: false after
    // Clear(), and after a reading that failed part-way.  An empty snapshot
    // that was read is an empty library, whose first item is new.
    bool WasRead() const { return m_read; }
    void SetRead(bool read) { m_read = read; }
    bool IsEmpty() const { return m_keys.isEmpty(); }
    // The number of different keys.
    int Count() const { return int(m_keys.size()); }
    bool HasKey(const QString &key) const;
    // The lines in their sorted order (none after KeepKeysOnly).
    QList<TLine> Lines() const { return m_lines.values(); }
    QStringList Texts() const;

private:
    QMap<QString, TLine> m_lines; // by the lower-cased line
    QSet<QString> m_keys;         // lower-cased keys
    bool m_read = false;
    bool m_secondMissing = false;
    const TSnapshot *m_known = nullptr;
};

// The six snapshots in the order a check reads them.
inline constexpr std::array<TGetDB, 6> cSnapshotOrder = {gdbSeries, gdbSeasons, gdbMovies,
                                                         gdbMoviesCollections, gdbMusic, gdbMusicAlbums};

class TMonitor
{
public:
    TMonitor(TMonitorHost &host, TMonitorTimer &timer);
    ~TMonitor();
    TMonitor(const TMonitor &) = delete;
    TMonitor &operator=(const TMonitor &) = delete;

    // Whether the lists are what the databases hold now.
    enum class TLists {
        Fresh,    // just read (the "/moni" start: the window's creation read them)
        ReadAnew, // read before the snapshots (the DB command on the "Monitoring" tab)
    };
    // The DB command on the "Monitoring" tab and the "/moni" start: the timer
    // runs every MonitorInt minutes, the snapshots are read, MoniMode is set.
    // The snapshots are the baseline, so the lists must hold what they hold:
    // an item added between an older reading of the lists and the snapshots
    // would be in neither.
    void StartMonitoring(TLists lists);
    // Stop on the "Monitoring" tab and closing the window there.
    void StopMonitoring();
    // The timer's tick: reads the databases and processes the first kind
    // that has new items; the others are found at a later tick.
    void CheckMonitoring();
    // The configured sequence of jobs once.  False only when it could not
    // run at all (another run of it is in progress).
    bool RunAutomation();

    // Fills `list` with the lines of `kind`'s database (both databases of a
    // kind that has a second one, unless `secondPass`, which reads only the
    // second one into what is there).  Lines whose keys `known` has are kept
    // as keys only.
    void ReadSnapshot(TGetDB kind, TSnapshot &list, bool secondPass, const TSnapshot *known = nullptr);
    // Processes the lines of `current` whose keys `baseline` lacks; true when
    // there was one, and then `baseline` becomes `current`.
    bool ProcessChanges(TGetDB kind, TSnapshot &baseline, const TSnapshot &current);

    // The moment of the last change, of the start, of the last idle report or
    // of the end of an automation run while monitoring.
    QDateTime LastChange() const { return m_lastChange; }
    const TSnapshot &Snapshot(TGetDB kind) const { return m_snapshots[size_t(kind)]; }

    // A check or an automation run is in progress: an automation request
    // waits for its end.
    bool Busy() const { return m_checking || m_automationRuns; }

    // The clock monitoring reads (tests move it on).
    void SetClock(std::function<QDateTime()> now) { m_now = std::move(now); }
    // The web client options of the jobs monitoring and automation run
    // (tests and benchmarks switch the politeness waits off).
    void SetWebOptions(const TWebClientOptions &options) { m_web = options; }

private:
    QDateTime Now() const { return m_now ? m_now() : QDateTime::currentDateTime(); }
    void ProcessNewSeason(const QString &label, const QString &display, const TSnapshot::TLine &line);
    void ProcessNewItem(TGetDB kind, const QString &label, const QString &display, const TSnapshot::TLine &line);
    void DownloadFocused(TGetDB kind, TItemList &list, const QString &label, const QString &display);

    TMonitorHost &m_host;
    TMonitorTimer &m_timer;
    std::array<TSnapshot, 6> m_snapshots;
    QDateTime m_lastChange;
    std::function<QDateTime()> m_now;
    TWebClientOptions m_web;
    bool m_checking = false;
    bool m_automationRuns = false;
    // Counts StopMonitoring calls: a check that sees it change stops.
    int m_stops = 0;
};
