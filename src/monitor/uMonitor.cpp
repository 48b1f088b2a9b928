#include "monitor/uMonitor.h"

#include "app/uMainLog.h"
#include "app/uReadLists.h"
#include "app/uStartup.h"
#include "app/uTrayHint.h"
#include "common/uConst.h"
#include "common/uLogging.h"
#include "common/uPicturePaths.h"
#include "common/uTools.h"
#include "config/uSettings.h"
#include "library/uDB.h"
#include "maintenance/uClean.h"
#include "maintenance/uClear.h"
#include "maintenance/uExtra.h"
#include "maintenance/uFolder.h"
#include "monitor/uMonitorTimer.h"
#include "platform/uPlatform.h"
#include "store/uMusic.h"
#include "store/uSQLite3.h"
#include "store/uTMDB.h"
#include "store/uVideos.h"
#include "videos/uYouTube.h"

#include <QFileInfo>

#include <exception>
#include <utility>

namespace {

const QString cWaitingText = QStringLiteral("Waiting for changes in DBs ...");
const QString cReadingText = QStringLiteral("Get data from DBs...");
// A movie row without media info.
const QString cNoInfo = QStringLiteral(R"(" " " " " " " " " ")");

QString TrayText(const QString &line)
{
    return line.isEmpty() ? cAppTitle : cAppTitle + QLatin1Char('\n') + line;
}

// The kind's switch as snapshots see it; seasons are only watched when fake
// season discs are made.
bool SnapshotSwitchedOn(TGetDB kind)
{
    if (kind == gdbSeasons)
        return Series && FakeCD && FakeCDSeries && FakeCDSeasons;
    return KindSwitchedOn(kind);
}

QString MovieInfo(const QString &info, const QString &studios)
{
    const QString trimmed = info.trimmed();
    if (trimmed.isEmpty())
        return cNoInfo;
    return (trimmed + QLatin1Char(' ') + QuotedStudios(studios)).trimmed();
}

// Adds the snapshot line of one row of `kind`'s statement.
void AddRow(TGetDB kind, const TSQLite3Statement &row, bool discsFromTracks, TSnapshot &list)
{
    switch (kind) {
    case gdbSeries:
        list.Add(row.ColumnText(0).trimmed(), {row.ColumnText(1), row.ColumnText(3).trimmed(),
                                               SeriesFolderOf(row.ColumnText(4), row.ColumnText(5)),
                                               row.ColumnText(2)});
        break;
    case gdbSeasons:
        list.Add(row.ColumnText(0).trimmed() + QLatin1Char('|') + row.ColumnText(2), {row.ColumnText(1)});
        break;
    case gdbMovies:
        list.Add(row.ColumnText(0).trimmed(),
                 {row.ColumnText(1), row.ColumnText(5).trimmed(), Platform::LocalPath(row.ColumnText(6).trimmed()),
                  row.ColumnText(2), MovieInfo(row.ColumnText(3), row.ColumnText(4))});
        break;
    case gdbMoviesCollections: {
        // Keyed by name: the statement gives every collection the same key.
        const QString name = row.ColumnText(1).trimmed();
        list.Add(name, {name});
        break;
    }
    case gdbMusic: {
        const QString artist = row.ColumnText(1).trimmed();
        list.Add(artist, {artist});
        break;
    }
    case gdbMusicAlbums: {
        const QString artist = QString(row.ColumnText(1)).replace(QLatin1Char('|'), QLatin1Char('_'));
        const QString album = row.ColumnText(2);
        const QString key = artist + Separator + album;
        list.Add(key, {key, row.ColumnText(3).trimmed(), artist, album,
                       discsFromTracks ? row.ColumnText(0) : QStringLiteral("0")});
        break;
    }
    }
}

// Reads the movies of a MyFilms catalog as snapshot lines (the catalog reader
// makes the same values as for the list's items).
bool ReadCatalogLines(TSnapshot &list)
{
    TItemList movies;
    const bool addPass = MoviesAddMV;
    MoviesAddMV = false; // the second database is read as a second pass of its own
    LoadCatalogItems(gdbMovies, movies);
    MoviesAddMV = addPass;
    if (!movies.ReadError().isEmpty())
        return false;
    for (int row = 0; row < movies.Count(); ++row) {
        const TDBData &item = movies.Item(row);
        list.Add(item.ID.trimmed(),
                 {item.Name, item.Year, item.FName, item.Add.section(QLatin1Char('|'), 0, 0),
                  item.Add.section(QLatin1Char('|'), 1)});
    }
    return true;
}

// The year, or empty when it is no number other than 0.
QString YearOrEmpty(const QString &year)
{
    bool ok = false;
    const int value = year.toInt(&ok);
    return ok && value != 0 ? year : QString();
}

QString FieldOf(const TSnapshot::TLine &line, int field)
{
    return field < line.fields.size() ? line.fields[field].trimmed() : QString();
}

// The state of the item's picture of one kind: "OK" when it exists (after a
// check that deletes a broken one), "-" when not, empty when its folder is not
// configured.  Folder and name come from the picture path helpers, as the
// readers' states do, so a masked folder ("%COMP") and the file key are the
// same here as in the lists.
QString PictureState(TGetDB mediaKind, QLatin1String artKind, const TDBData &item, const QString &corrupted)
{
    const TPictureKind *kind = FindPictureKind(mediaKind, artKind);
    if (!kind || PictureFolderNow(*kind, TPictureSwitch::Ignored).isEmpty())
        return QString();
    const QString file = PicturePath(*kind, item, TPictureSwitch::Ignored);
    if (file.isEmpty())
        return cStateMissing;
    if (QFileInfo::exists(file) && !CheckPicture(file, {.deleteIfBad = true}))
        WriteLog(4, corrupted);
    return QFileInfo::exists(file) ? cStateOK : cStateMissing;
}

// The row of `list` that holds the item monitoring built for a new line:
// series and movies by their id, the others by their name.  -1 when none.
int KnownRow(TGetDB kind, const TItemList &list, const TDBData &item)
{
    const bool byID = kind == gdbSeries || kind == gdbMovies;
    const QString key = byID ? item.ID : item.Name;
    for (int row = 0; row < list.Count(); ++row)
        if (list.Field(row, byID ? &TDBData::ID : &TDBData::Name).trimmed().compare(key.trimmed(), Qt::CaseInsensitive) == 0)
            return row;
    return -1;
}

QString LabelOf(TGetDB kind)
{
    switch (kind) {
    case gdbSeries:
        return QStringLiteral("Series");
    case gdbSeasons:
        return QStringLiteral("Series (Seasons)");
    case gdbMovies:
        return QStringLiteral("Movie");
    case gdbMoviesCollections:
        return QStringLiteral("Movie (Collections)");
    case gdbMusic:
        return QStringLiteral("Artist");
    case gdbMusicAlbums:
        return QStringLiteral("Album");
    }
    return QString();
}

// What each automation step does.
enum class TAutoWork { Download, Clear, Videos, Extra, Thumbs, Folders, NFO };

struct TAutoStep {
    const bool *group; // the step's switch
    const bool *only;  // the row also needs this switch; nullptr: none
    const char *text;  // the log line; the tray hint without "- "
    TAutoWork work;
    TGetDB kind = gdbSeries;
    const int *process = nullptr; // Download: 1 every picture, 2 the missing ones, else nothing
    int clearCode = 0;
};

// The automation sequence, in order.
const TAutoStep cAutoSteps[] = {
    {&SAuto, nullptr, "- Series Download ...", TAutoWork::Download, gdbSeries, &SProcess},
    {&SAuto, &SClear, "- Series Clear ...", TAutoWork::Clear, gdbSeries, nullptr, ccSeries},
    {&MAuto, nullptr, "- Movies Download ...", TAutoWork::Download, gdbMovies, &MProcess},
    {&MAuto, &MClear, "- Movies Clear ...", TAutoWork::Clear, gdbMovies, nullptr, ccMovies},
    {&MCAuto, nullptr, "- Movies (Collections) Download ...", TAutoWork::Download, gdbMoviesCollections, &MCProcess},
    {&MCAuto, &MCClear, "- Movies (Collections) Clear ...", TAutoWork::Clear, gdbMoviesCollections, nullptr,
     ccMoviesCollections},
    {&MAAuto, nullptr, "- Music (Artists) Download ...", TAutoWork::Download, gdbMusic, &MAProcess},
    {&MAAuto, &MAClear, "- Music (Artists) Clear ...", TAutoWork::Clear, gdbMusic, nullptr, ccMusicArtists},
    {&MAAuto, nullptr, "- Music (Albums) Download ...", TAutoWork::Download, gdbMusicAlbums, &MAAProcess},
    {&MAAuto, &MAAClear, "- Music (Albums) Clear ...", TAutoWork::Clear, gdbMusicAlbums, nullptr, ccMusicAlbums},
    {&MAAuto, &YoutubeAuto, "- Music (Albums) Youtube download ...", TAutoWork::Videos, gdbMusic},
    {&ExtraAuto, nullptr, "- Extra Clear ...", TAutoWork::Extra},
    {&ThumbClear, nullptr, "- Thumbs Clear ...", TAutoWork::Thumbs},
    {&FolderAuto, nullptr, "- Pretty folders ...", TAutoWork::Folders},
    {&FolderNFO, nullptr, "- NFO folders ...", TAutoWork::NFO},
};

// Why a step that is switched on can do nothing with the settings as they
// are; empty when it can run.  Such a step is skipped with one line saying
// why, instead of in silence.
QString WhyStepCannotRun(const TAutoStep &step)
{
    const auto databaseOf = [](TGetDB kind) -> std::pair<const bool *, const QString *> {
        switch (kind) {
        case gdbSeries:
        case gdbSeasons:
            return {&Series, &SeriesDB};
        case gdbMovies:
            return {&Movies, &MoviesDB};
        case gdbMoviesCollections:
            return {&MoviesCollections, &MoviesDB};
        case gdbMusic:
        case gdbMusicAlbums:
            return {&Music, &MusicDB};
        }
        return {nullptr, nullptr};
    };
    switch (step.work) {
    case TAutoWork::Download:
        if (!step.process || (*step.process != 1 && *step.process != 2))
            return QString(); // "None" chosen: nothing to do, nothing to say
        [[fallthrough]];
    case TAutoWork::Clear: {
        const auto [on, database] = databaseOf(step.kind);
        if (on && !*on)
            return QStringLiteral("its \"Download\" switch in the settings is off");
        if (database && database->isEmpty())
            return QStringLiteral("no database is set for it");
        return QString();
    }
    case TAutoWork::Videos:
        if (!Youtube)
            return QStringLiteral("\"Download Youtube video\" is off in the settings");
        if (YoutubeProgram.isEmpty())
            return QStringLiteral("no downloader program is set");
        return QString();
    case TAutoWork::Extra:
        return ExtraData ? QString() : QStringLiteral("\"Find extra data in DBs\" is off in the settings");
    case TAutoWork::Thumbs:
        if (!CleanSupport)
            return QStringLiteral("\"Clean thumbs folders\" (the Clean Thumbs page) is off in the settings");
        if (DBFolder.isEmpty())
            return QStringLiteral("no databases folder for cleaning is set on the Clean Thumbs page");
        if (ThFolder.isEmpty())
            return QStringLiteral("no thumbs folder for cleaning is set on the Clean Thumbs page");
        return QString();
    case TAutoWork::Folders:
    case TAutoWork::NFO:
        break;
    }
    return QString();
}

// ProcessBusy and ProcessRun for the length of a check.  The jobs a check
// runs clear both when they end; they are set again after each, so a tick
// that arrives later in the check still finds monitoring busy.
struct TCheckFlags {
    bool &checking;
    explicit TCheckFlags(bool &checking)
        : checking(checking)
    {
        checking = true;
        Renew();
    }
    ~TCheckFlags()
    {
        ProcessRun = false;
        ProcessBusy = false;
        checking = false;
    }
    static void Renew()
    {
        ProcessBusy = true;
        ProcessRun = true;
    }
    TCheckFlags(const TCheckFlags &) = delete;
    TCheckFlags &operator=(const TCheckFlags &) = delete;
};

} // namespace

// ---------------------------------------------------------------------------

void TMonitorLists::ReadLists()
{
    for (const TGetDB kind : {gdbSeries, gdbMovies, gdbMoviesCollections, gdbMusic, gdbMusicAlbums})
        ReadMediaList(kind, MediaList(kind));
    LoadCleanList(CleanList());
    FindExtraEntries(ExtraList());
}

// ---------------------------------------------------------------------------

void TSnapshot::Clear()
{
    m_lines.clear();
    m_keys.clear();
    m_read = false;
    m_secondMissing = false;
    m_known = nullptr;
}

void TSnapshot::Add(const QString &key, const QStringList &fields)
{
    if (m_known && m_known->HasKey(key)) {
        m_keys.insert(key.toLower());
        return;
    }
    TLine line{key, fields};
    const QString sortKey = line.Text().toLower();
    if (m_lines.contains(sortKey))
        return;
    m_lines.insert(sortKey, std::move(line));
    m_keys.insert(key.toLower());
}

void TSnapshot::KeepKeysOnly()
{
    m_lines.clear();
    m_known = nullptr;
}

bool TSnapshot::HasKey(const QString &key) const
{
    return m_keys.contains(key.toLower());
}

QStringList TSnapshot::Texts() const
{
    QStringList texts;
    texts.reserve(m_lines.size());
    for (const TLine &line : m_lines)
        texts.append(line.Text());
    return texts;
}

// ---------------------------------------------------------------------------

TMonitor::TMonitor(TMonitorHost &host, TMonitorTimer &timer)
    : m_host(host)
    , m_timer(timer)
{
}

TMonitor::~TMonitor() = default;

void TMonitor::StartMonitoring(TLists lists)
{
    m_timer.Start(MonitorInt);
    m_host.ShowMonitoring(true);
    AddLogLine(QStringLiteral("Start monitoring, interval ") + QString::number(MonitorInt) + QStringLiteral(" min..."),
               llInfo);
    if (lists == TLists::ReadAnew)
        m_host.ReadLists();
    for (const TGetDB kind : cSnapshotOrder) {
        ReadSnapshot(kind, m_snapshots[size_t(kind)], false);
        m_snapshots[size_t(kind)].KeepKeysOnly();
    }
    MoniMode = true;
    UpdateLogLine(cWaitingText, llInfo);
    m_lastChange = Now();
}

void TMonitor::StopMonitoring()
{
    m_timer.Stop();
    m_host.ShowMonitoring(false);
    AddLogLine(QStringLiteral("Stop monitoring..."), llInfo);
    MoniMode = false;
    ++m_stops;
    for (TSnapshot &snapshot : m_snapshots)
        snapshot.Clear();
}

void TMonitor::ReadSnapshot(TGetDB kind, TSnapshot &list, bool secondPass, const TSnapshot *known)
{
    if (!secondPass) {
        list.Clear();
        list.SetKnown(known);
    }
    if (!SnapshotSwitchedOn(kind))
        return;
    const bool catalog = MoviesFromCatalog() && !secondPass;
    // A catalog lists no collections.
    if (catalog && kind == gdbMoviesCollections)
        return;
    const TReadPass pass = secondPass ? TReadPass::Add : TReadPass::First;
    const TDBSource source = DBSourceOf(kind == gdbSeasons ? gdbSeries : kind, pass);
    if (source.path.isEmpty() || !QFileInfo(source.path).isFile()) {
        AddLogLine(QStringLiteral("Database: ") + source.path + QStringLiteral(" not found."), llDebug);
        if (secondPass)
            list.SetSecondMissing(true);
        return;
    }
    if (LogConf.DebugLevel > 2)
        AddLogLine(QStringLiteral("Database: ") + source.path + QStringLiteral(" found. Getting data for monitoring."),
                   llDebug);

    bool read = true;
    if (source.path.toLower().contains(QStringLiteral(".xml"))) {
        read = ReadCatalogLines(list);
    } else {
        const bool discsFromTracks = kind == gdbMusicAlbums && MusicAfromT && !secondPass;
        read = ReadRows(source, [&](const TSQLite3Statement &row) { AddRow(kind, row, discsFromTracks, list); })
                   .isEmpty();
    }
    // The second database adds to a reading of the first.
    list.SetRead(secondPass ? list.WasRead() && read : read);
    if (secondPass)
        list.SetSecondMissing(!read);

    if (!secondPass
        && (((kind == gdbMovies || kind == gdbMoviesCollections) && MoviesAddMV)
            || ((kind == gdbMusic || kind == gdbMusicAlbums) && MusicMVC)))
        ReadSnapshot(kind, list, true, known);
}

void TMonitor::CheckMonitoring()
{
    // A job of a check clears ProcessRun when it ends: a tick that comes
    // before the check sets it again must not start a check inside it.
    if (ProcessRun || Busy()) {
        AddLogLine(QStringLiteral("Monitoring busy, wait..."), llDebug);
        return;
    }
    const TCheckFlags flags(m_checking);
    const int stops = m_stops;

    // A database that was missing (or could not be read) so far is read as
    // soon as it can be; what it holds then is the baseline.
    for (const TGetDB kind : {gdbSeries, gdbMovies, gdbMoviesCollections, gdbMusic, gdbMusicAlbums}) {
        TSnapshot &baseline = m_snapshots[size_t(kind)];
        if (!baseline.WasRead()) {
            ReadSnapshot(kind, baseline, false);
            baseline.KeepKeysOnly();
        } else if (baseline.SecondMissing()) {
            // The same for a second database: its items are not new because
            // it was away.  A reading that fails again leaves the baseline
            // as it was, still waiting for it.
            ReadSnapshot(kind, baseline, true);
            baseline.SetRead(true);
            baseline.KeepKeysOnly();
        }
    }

    // One kind's new items per check: the kinds after the first that changed
    // are read but compared at a later check.
    bool changed = false;
    TSnapshot working;
    for (const TGetDB kind : cSnapshotOrder) {
        // Only the lines of new keys are kept whole.
        ReadSnapshot(kind, working, false, &m_snapshots[size_t(kind)]);
        if (!changed)
            changed = ProcessChanges(kind, m_snapshots[size_t(kind)], working);
        TCheckFlags::Renew();
        if (m_stops != stops)
            return; // monitoring was stopped during a download
    }

    const QDateTime now = Now();
    if (changed) {
        AddLogLine(QStringLiteral("Changes detected and completed ..."), llDebug);
        m_lastChange = now;
    }
    const qint64 minutes = m_lastChange.secsTo(now) / 60;
    if (minutes >= qint64(MonitorInt) * 10) {
        WriteLog(1, QStringLiteral("Nothing happens more than ") + QString::number(minutes) + QStringLiteral(" minutes."));
        m_lastChange = now;
    }
    UpdateLogLine(cWaitingText, llInfo);
}

bool TMonitor::ProcessChanges(TGetDB kind, TSnapshot &baseline, const TSnapshot &current)
{
    // A reading that failed part-way lacks items, which the next check would
    // take for new ones; a library that is empty now was not read.
    if (!baseline.WasRead() || !current.WasRead() || current.IsEmpty())
        return false;
    const int stops = m_stops;
    const QString label = LabelOf(kind);
    bool changed = false;
    // A key that two rows share (a movie in two files) is one new item.
    QSet<QString> done;
    for (const TSnapshot::TLine &line : current.Lines()) {
        if (baseline.HasKey(line.key) || done.contains(line.key.toLower()))
            continue;
        done.insert(line.key.toLower());
        changed = true;
        QString display;
        if (kind == gdbMusic || kind == gdbMusicAlbums || kind == gdbMoviesCollections)
            display = line.key;
        else
            display = line.key + QLatin1Char(' ') + (line.fields.size() > 1 ? line.fields.first() : QString());
        display = display.trimmed();
        AddLogLine(label + QLatin1Char(' ') + display + QStringLiteral(" found "), llInfo);
        if (kind == gdbSeasons)
            ProcessNewSeason(label, display, line);
        else
            ProcessNewItem(kind, label, display, line);
        if (m_stops != stops)
            return changed; // monitoring was stopped: its snapshots are gone
    }
    if (changed) {
        baseline = current;
        baseline.KeepKeysOnly();
    }
    return changed;
}

void TMonitor::ProcessNewSeason(const QString &label, const QString &display, const TSnapshot::TLine &line)
{
    const QString id = line.key.section(QLatin1Char('|'), 0, 0);
    const QString seasons = line.key.section(QLatin1Char('|'), 1).trimmed();
    TItemList &series = m_host.MediaList(gdbSeries);
    for (int row = 0; row < series.Count(); ++row) {
        if (series.Field(row, &TDBData::ID) != id)
            continue;
        series.SetField(row, &TDBData::Add, seasons);
        series.SetFocusedRow(row);
        DownloadFocused(gdbSeries, series, label, display);
        return;
    }
}

void TMonitor::ProcessNewItem(TGetDB kind, const QString &label, const QString &display, const TSnapshot::TLine &line)
{
    TDBData item;
    item.ID = line.key;
    item.Name = FieldOf(line, 0);
    item.HCA = item.HCL = item.HCD = item.HBP = item.HAC = cStateMissing;
    switch (kind) {
    case gdbSeries:
        item.Year = FieldOf(line, 1);
        item.FName = FieldOf(line, 2);
        item.Add = FieldOf(line, 3);
        break;
    case gdbMovies:
        item.Year = FieldOf(line, 1);
        item.FName = FieldOf(line, 2);
        item.Add = (FieldOf(line, 3) + QLatin1Char('|') + FieldOf(line, 4)).trimmed();
        break;
    case gdbMoviesCollections: {
        item.ID = QStringLiteral("-");
        item.Name = line.Value();
        item.HFC = PictureState(gdbMoviesCollections, QLatin1String("Poster"), item,
                                QStringLiteral("  Corrupted poster for ") + item.ID + QLatin1Char(' ') + item.Name
                                    + QStringLiteral(" found."));
        item.Add = GetTMDBID(item.Name, QString());
        break;
    }
    case gdbMusic:
        item.ID.clear();
        item.Name = line.key;
        if (Youtube)
            item.HYT = GetDownload(item.Name, YoutubeDefDownload, gdbMusic) ? cVideoDownload : cVideoSkip;
        break;
    case gdbMusicAlbums: {
        item.ID.clear();
        item.Name = line.key;
        item.Year = FieldOf(line, 1);
        item.Add = FieldOf(line, 2) + QLatin1Char('|') + FieldOf(line, 3);
        item.HFA = FieldOf(line, 4);
        item.HAC = PictureState(gdbMusicAlbums, QLatin1String("AlbumCover"), item,
                                QStringLiteral("  Corrupted cover for ") + item.Name + QStringLiteral(" found."));
        break;
    }
    case gdbSeasons:
        break;
    }
    item.Year = YearOrEmpty(item.Year);

    TItemList &list = m_host.MediaList(kind);
    // The list may know the item already (automation read the lists anew
    // since the snapshot was taken): its node is the one to fetch for.
    const int known = KnownRow(kind, list, item);
    if (known >= 0) {
        list.SetFocusedRow(known);
    } else {
        list.Append(item);
        list.SetFocusedRow(list.Count() - 1);
    }
    // A new series' seasons come with it: they are not new at a later check.
    if (kind == gdbSeries && line.fields.size() > 3)
        m_snapshots[size_t(gdbSeasons)].AddKey(line.key + QLatin1Char('|') + line.fields[3]);
    DownloadFocused(kind, list, label, display);

    if (kind == gdbMusic && Youtube && !YoutubeProgram.isEmpty() && !YoutubeParameter.isEmpty())
        DownloadVideos(gdbMusic, list, m_host.StatusBar(), 2, m_web);
}

void TMonitor::DownloadFocused(TGetDB kind, TItemList &list, const QString &label, const QString &display)
{
    const bool done = DownloadArt(kind, list, m_host.StatusBar(), dmSingle, m_web);
    AddLogLine(label + QLatin1Char(' ') + display + (done ? QStringLiteral(" download complete.")
                                                          : QStringLiteral(" download failed.")),
               llInfo);
}

bool TMonitor::RunAutomation()
{
    if (m_automationRuns)
        return false;
    const struct TRunning {
        bool &flag;
        explicit TRunning(bool &flag)
            : flag(flag)
        {
            flag = true;
        }
        ~TRunning() { flag = false; }
    } running(m_automationRuns);
    m_timer.Stop();
    TStatusBar &statusBar = m_host.StatusBar();

    if (MoniMode) {
        AddLogLine(QStringLiteral("Pause monitoring ..."), llInfo);
        AddLogLine(QStringLiteral("Get data from DBs for automation mode..."), llInfo);
        statusBar.SetPanelText(TStatusBar::TextPanel, cReadingText);
        SetTrayHint(TrayText(cReadingText));
        ProcessMessages();
        m_host.ReadLists();
        statusBar.SetPanelText(TStatusBar::TextPanel, QString());
        SetTrayHint(cAppTitle);
        AddLogLine(QStringLiteral("Start automation..."), llInfo);
    }

    for (const TAutoStep &step : cAutoSteps) {
        if (!*step.group || (step.only && !*step.only))
            continue;
        // Stop on the "Monitoring" tab hides Stop: every later step is skipped.
        if (!m_host.StopVisible())
            break;
        const QString text = QString::fromLatin1(step.text);
        if (const QString why = WhyStepCannotRun(step); !why.isEmpty()) {
            QString name = text.mid(2);
            name.remove(QStringLiteral(" ..."));
            WriteLog(2, QStringLiteral("Automation: ") + name + QStringLiteral(" skipped: ") + why + QLatin1Char('.'));
            continue;
        }
        if (MoniMode)
            AddLogLine(text, llDebug);
        SetTrayHint(TrayText(text.mid(2)));
        // Stop (or a termination request) during a step's first job keeps its
        // second one from starting.
        const TStopScope scope;
        try {
            switch (step.work) {
            case TAutoWork::Download:
                if (*step.process == 1)
                    DownloadArt(step.kind, m_host.MediaList(step.kind), statusBar, dmAll, m_web);
                else if (*step.process == 2)
                    DownloadArt(step.kind, m_host.MediaList(step.kind), statusBar, dmUpdate, m_web);
                break;
            case TAutoWork::Clear:
                ClearUnusedPictures(step.clearCode, m_host.MediaList(step.kind), statusBar);
                break;
            case TAutoWork::Videos:
                // Once a day: a second run on the same day has nothing new to find.
                if (GetScanDate() != QDate::currentDate()) {
                    DownloadVideos(gdbMusic, m_host.MediaList(gdbMusic), statusBar, 0, m_web);
                    SetScanDate(QDate::currentDate());
                } else {
                    AddLogLine(text + QStringLiteral(" Skip ..."), llDebug);
                }
                break;
            case TAutoWork::Extra:
                FindExtraEntries(m_host.ExtraList());
                if (!StopRequested)
                    DeleteExtraEntries(m_host.ExtraList(), statusBar, TExtraRun::Automation);
                break;
            case TAutoWork::Thumbs:
                LoadCleanList(m_host.CleanList());
                if (!StopRequested)
                    CleanThumbs(m_host.CleanList(), statusBar,
                                PicturesTheListsExpect(
                                    [this](TGetDB kind) -> const TItemList & { return m_host.MediaList(kind); }));
                break;
            case TAutoWork::Folders:
                CreatePrettyFolders(statusBar, m_web);
                break;
            case TAutoWork::NFO:
                CreateSeriesNFO(statusBar, m_web);
                break;
            }
        } catch (const std::exception &error) {
            // The jobs handle their own errors; what escapes one still lets the next step run.
            WriteLog(3, text.mid(2) + QStringLiteral(" failed: ") + QString::fromUtf8(error.what()));
        }
    }

    SetTrayHint(cAppTitle);
    if (MoniMode) {
        m_timer.Start(MonitorInt);
        AddLogLine(QStringLiteral("Resume monitoring..."), llInfo);
        m_lastChange = Now();
    }
    return true;
}
