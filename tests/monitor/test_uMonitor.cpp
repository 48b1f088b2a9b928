// Monitoring and automation run headless on real fixture databases, the jobs
// talking to the service double, the clock of the checks in the test's hand.
#include "artwork/uWebTestEnv.h"

#include "app/uMainLog.h"
#include "app/uStartup.h"
#include "app/uTrayHint.h"
#include "common/uConst.h"
#include "common/uLogging.h"
#include "common/uTools.h"
#include "config/uSettings.h"
#include "fixturelib/uFixtureLibrary.h"
#include "monitor/uMonitor.h"
#include "monitor/uMonitorTimer.h"
#include "platform/uPlatform.h"
#include "store/uQuorDB.h"
#include "store/uVideos.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTimer>

#include <functional>
#include <vector>

using namespace QuorTest;
using namespace QuorFixture;

namespace {

// A TMonitor runs on host lists and a timer. Its clock reads the fixture's `now`, which Tick moves
// forward before calling CheckMonitoring directly. Tray hints are gathered in `hints` for the
// tests to check.
class MonitorTest : public TWebTest
{
protected:
    void SetUp() override
    {
        TWebTest::SetUp();
        // The program database is set and initialised before the fixture databases and the monitor
        // options are set up.
        DBFileName = Platform::ProgramFilePath(QStringLiteral(".db3"));
        ASSERT_TRUE(DBInit());
        // The db folder must exist before the fixture databases are created in it.
        QDir().mkpath(Path(QStringLiteral("db")));
        series = std::make_unique<TTVSeriesDB>(Path(QStringLiteral("db/TVSeriesDatabase4.db3")));
        movies = std::make_unique<TMovingPicturesDB>(Path(QStringLiteral("db/movingpictures.db3")));
        // The settings point at the fixture files, so the monitor reads what AddSeries and
        // AddMovie write.
        SeriesDB = series->Path();
        MoviesDB = movies->Path();
        Series = Movies = true;
        // Only series and movies are watched unless a test turns the other kinds on.
        MoviesCollections = Music = false;
        // One folder each, so that a download asks fanart.tv.
        SeriesFolder = Dir(QStringLiteral("ClearArt/Series"));
        MoviesFolder = Dir(QStringLiteral("ClearArt/Movies"));
        monitor.SetWebOptions(FastOptions());
        // The lambda reads `now` on each call, so moving `now` moves the monitor's clock.
        monitor.SetClock([this] { return now; });
        // TearDown detaches this collector with an empty function before the fixture goes away,
        // since the lambda captures this.
        AttachTrayHint([this](const QString &hint) { hints.append(hint); });
        // Tests set ProcessRun themselves to stand for a running job, so it starts cleared.
        ProcessRun = ProcessBusy = false;
        MoniMode = false;
    }
    void TearDown() override
    {
        AttachTrayHint({});
        MoniMode = false;
        TWebTest::TearDown();
    }

    QString Dir(const QString &name)
    {
        QDir().mkpath(Path(name));
        // The folder is created, then returned in native form with a trailing delimiter.
        return IncludeTrailingPathDelimiter(QDir::toNativeSeparators(Path(name)));
    }

    void AddSeries(int id, const QString &name, const QList<int> &seasons = {1})
    {
        // Each season gets one episode 1. The snapshot text "80001=Bones|2005||1" shows the year
        // taken from the aired date and the season list.
        series->AddSeries(id, name, QStringLiteral("2005-09-13"));
        for (const int season : seasons)
            series->AddEpisode(id, season, 1);
    }
    void AddMovie(const QString &imdb, const QString &title)
    {
        TMPMovie movie;
        movie.imdb = imdb;
        movie.title = title;
        // A fixed year, which the movie list row is checked against.
        movie.year = 1994;
        movies->AddMovie(movie);
    }

    // The paths of the fanart.tv requests.
    QStringList FanartRequests() const
    {
        QStringList paths;
        // Request paths come back in recorded order, which the tests compare as whole lists.
        for (const TRecordedRequest &request : server.RequestsTo(QStringLiteral("/fanart")))
            paths.append(request.path);
        return paths;
    }
    // The log texts of one marker that equal or start with `text`.
    int Count(const QString &text) const { return int(LogTexts().filter(QRegularExpression(QLatin1Char('^') + QRegularExpression::escape(text))).size()); }

    // A check `minutes` after the last one.
    void Tick(int minutes = 5)
    {
        // The default of 5 minutes matches MonitorInt = 5, so ten ticks span 50 minutes.
        now = now.addSecs(minutes * 60);
        monitor.CheckMonitoring();
    }

    std::unique_ptr<TTVSeriesDB> series;
    std::unique_ptr<TMovingPicturesDB> movies;
    TMonitorLists host;
    TMonitorTimer timer;
    // The monitor is declared after host and timer because members are initialised in declaration
    // order and it is built from both.
    TMonitor monitor{host, timer};
    // A fixed start time makes LastChange comparable with exact values.
    QDateTime now = QDateTime(QDate(2026, 3, 1), QTime(12, 0));
    QStringList hints;
};

TEST_F(MonitorTest, StartRunsTheTimerEveryIntervalAndStopEndsIt)
{
    MonitorInt = 5;
    AddSeries(80001, QStringLiteral("Bones"));
    monitor.StartMonitoring(TMonitor::TLists::Fresh);

    EXPECT_TRUE(timer.IsRunning());
    // 5 minutes becomes 5 * 60 * 1000 = 300000 ms.
    EXPECT_EQ(timer.IntervalMs(), 300000);
    EXPECT_TRUE(MoniMode);
    EXPECT_TRUE(host.StopVisible());
    EXPECT_EQ(monitor.LastChange(), now);
    // A Fresh start takes the snapshot at once, so the series already present is the baseline.
    EXPECT_TRUE(monitor.Snapshot(gdbSeries).HasKey(QStringLiteral("80001")));
    TSnapshot read;
    monitor.ReadSnapshot(gdbSeries, read, false);
    EXPECT_EQ(read.Texts(), QStringList{QStringLiteral("80001=Bones|2005||1")});
    EXPECT_EQ(Count(QStringLiteral("Start monitoring, interval 5 min...")), 1);

    monitor.StopMonitoring();
    EXPECT_FALSE(timer.IsRunning());
    EXPECT_FALSE(MoniMode);
    EXPECT_FALSE(host.StopVisible());
    // Stopping empties the snapshot, so the next start reads a new baseline.
    EXPECT_TRUE(monitor.Snapshot(gdbSeries).IsEmpty());
    EXPECT_EQ(Count(QStringLiteral("Stop monitoring...")), 1);
}

TEST_F(MonitorTest, TenIntervalsWithoutChangeAreReportedOnceInTheLogFile)
{
    MonitorInt = 5;
    AddSeries(80001, QStringLiteral("Bones"));
    monitor.StartMonitoring(TMonitor::TLists::Fresh);
    // Nine ticks make 45 minutes, which is below the report.
    for (int check = 1; check <= 9; ++check)
        Tick();
    EXPECT_EQ(Count(QStringLiteral("Nothing happens")), 0);

    // The tenth tick reaches 50 minutes and writes the report once. LastChange then equals `now`,
    // so the waiting time starts again from the report.
    Tick(); // 50 minutes
    EXPECT_EQ(Count(QStringLiteral("Nothing happens more than 50 minutes.")), 1);
    EXPECT_EQ(monitor.LastChange(), now);
    // Only in the file: the on-screen log keeps waiting.
    Tick();
    EXPECT_EQ(Count(QStringLiteral("Nothing happens")), 1);

    // A change starts the count again.
    AddSeries(80002, QStringLiteral("Lodge 49"));
    // This tick sees the new series and counts as a change, so the nine ticks after it reach only
    // 45 minutes.
    Tick();
    for (int check = 1; check <= 9; ++check)
        Tick();
    EXPECT_EQ(Count(QStringLiteral("Nothing happens")), 1);
}

TEST_F(MonitorTest, OneKindPerCheckTheSeriesFirstThenTheMovieEachOnce)
{
    AddSeries(80001, QStringLiteral("Bones"));
    AddMovie(QStringLiteral("tt0111161"), QStringLiteral("The Shawshank Redemption"));
    monitor.StartMonitoring(TMonitor::TLists::Fresh);
    // Reading the lists first gives the list one row, so the new series must land as row 1.
    host.ReadLists();
    ASSERT_EQ(host.MediaList(gdbSeries).Count(), 1);

    AddSeries(80002, QStringLiteral("Lodge 49"));
    AddMovie(QStringLiteral("tt0068646"), QStringLiteral("The Godfather"));
    // This check handles series only: the new movie is neither logged nor requested yet.
    Tick();
    EXPECT_EQ(Count(QStringLiteral("Series 80002 Lodge 49 found ")), 1);
    EXPECT_EQ(Count(QStringLiteral("Series 80002 Lodge 49 download ")), 1);
    EXPECT_EQ(Count(QStringLiteral("Movie tt0068646")), 0);
    EXPECT_EQ(FanartRequests(), QStringList{QStringLiteral("/fanart/v3/tv/80002")});
    ASSERT_EQ(host.MediaList(gdbSeries).Count(), 2);
    const TDBData added = host.MediaList(gdbSeries).Item(1);
    EXPECT_EQ(added.ID, QStringLiteral("80002"));
    EXPECT_EQ(added.Name, QStringLiteral("Lodge 49"));
    // The year and the seasons come from the fixture: the aired date gives 2005, and the default
    // season list gives "1".
    EXPECT_EQ(added.Year, QStringLiteral("2005"));
    EXPECT_EQ(added.Add, QStringLiteral("1"));
    EXPECT_EQ(host.MediaList(gdbSeries).FocusedRow(), 1);
    EXPECT_EQ(Count(QStringLiteral("Changes detected and completed ...")), 1);

    // The second check turns to the movie and finds it, and its list row gets the fixture year.
    Tick();
    EXPECT_EQ(Count(QStringLiteral("Movie tt0068646 The Godfather found ")), 1);
    EXPECT_EQ(FanartRequests().last(), QStringLiteral("/fanart/v3/movies/tt0068646"));
    ASSERT_EQ(host.MediaList(gdbMovies).Count(), 2);
    EXPECT_EQ(host.MediaList(gdbMovies).Item(1).Year, QStringLiteral("1994"));

    // The third check finds nothing new: the request count stays at 2 and the completed line at 2.
    Tick();
    EXPECT_EQ(FanartRequests().size(), 2);
    EXPECT_EQ(Count(QStringLiteral("Changes detected and completed ...")), 2);
}

TEST_F(MonitorTest, ANewSeasonUpdatesTheSeriesAndFetchesItAgainWithoutANewNode)
{
    FakeCD = FakeCDSeries = FakeCDSeasons = true;
    AddSeries(80001, QStringLiteral("Bones"), {1, 2});
    AddSeries(80002, QStringLiteral("Lodge 49"), {1});
    monitor.StartMonitoring(TMonitor::TLists::Fresh);
    host.ReadLists();
    ASSERT_EQ(host.MediaList(gdbSeries).Count(), 2);

    series->AddEpisode(80001, 3, 1);
    Tick();

    // Seasons 1 and 2 plus the new season 3 make the logged key 80001|1|2|3.
    EXPECT_EQ(Count(QStringLiteral("Series (Seasons) 80001|1|2|3 found ")), 1);
    EXPECT_EQ(Count(QStringLiteral("Series (Seasons) 80001|1|2|3 download ")), 1);
    // The series snapshot's line changed too, but its key did not: no new series.
    EXPECT_EQ(Count(QStringLiteral("Series 80001")), 0);
    ASSERT_EQ(host.MediaList(gdbSeries).Count(), 2);
    // The row is found by id because the order of the list is not assumed.
    const int row = host.MediaList(gdbSeries).Item(0).ID == QStringLiteral("80001") ? 0 : 1;
    EXPECT_EQ(host.MediaList(gdbSeries).Item(row).Add, QStringLiteral("1|2|3"));
    EXPECT_EQ(host.MediaList(gdbSeries).FocusedRow(), row);
    EXPECT_EQ(FanartRequests(), QStringList{QStringLiteral("/fanart/v3/tv/80001")});
}

TEST_F(MonitorTest, AnIMDbIdDifferingOnlyInLetterCaseIsNotNew)
{
    AddMovie(QStringLiteral("tt0111161"), QStringLiteral("The Shawshank Redemption"));
    monitor.StartMonitoring(TMonitor::TLists::Fresh);
    // The id differs only in letter case from the one in the baseline.
    AddMovie(QStringLiteral("TT0111161"), QStringLiteral("Shawshank (second file)"));
    Tick();
    EXPECT_EQ(Count(QStringLiteral("Movie ")), 0);
    EXPECT_TRUE(FanartRequests().isEmpty());
    // No ReadLists was called and nothing new was found, so the list stays empty.
    EXPECT_EQ(host.MediaList(gdbMovies).Count(), 0);
    // What the check read is kept as the baseline; a really new id is still found.
    AddMovie(QStringLiteral("tt0068646"), QStringLiteral("The Godfather"));
    Tick();
    EXPECT_EQ(Count(QStringLiteral("Movie tt0068646 The Godfather found ")), 1);
}

TEST_F(MonitorTest, ANewCollectionIsFoundByItsName)
{
    MoviesCollections = true;
    MoviesCollectionsPFolder = Dir(QStringLiteral("Posters"));
    TMPMovie first;
    first.imdb = QStringLiteral("tt0111161");
    first.title = QStringLiteral("Alien");
    // The first movie's collection is in the baseline and must never be reported.
    first.collections = {QStringLiteral("Alien Collection")};
    movies->AddMovie(first);
    monitor.StartMonitoring(TMonitor::TLists::Fresh);

    TMPMovie second;
    second.imdb = QStringLiteral("tt0068646");
    second.title = QStringLiteral("The Godfather");
    second.collections = {QStringLiteral("The Godfather Collection")};
    movies->AddMovie(second);
    Tick(); // the movie first
    Tick(); // then its collection
    EXPECT_EQ(Count(QStringLiteral("Movie (Collections) The Godfather Collection found ")), 1);
    ASSERT_EQ(host.MediaList(gdbMoviesCollections).Count(), 1);
    const TDBData added = host.MediaList(gdbMoviesCollections).Item(0);
    // A collection node has "-" as its id and the collection as its name. Its poster state is
    // missing because the poster folder is empty.
    EXPECT_EQ(added.ID, QStringLiteral("-"));
    EXPECT_EQ(added.Name, QStringLiteral("The Godfather Collection"));
    EXPECT_EQ(added.HFC, cStateMissing);
    EXPECT_EQ(Count(QStringLiteral("Movie (Collections) Alien")), 0);
}

TEST_F(MonitorTest, ANewCollectionsPosterInAMaskedFolderReadsAsTheListsReadIt)
{
    // The poster folder setting holds a mask; the picture is in the folder
    // the mask stands for now, where the lists and the download job find it.
    MoviesCollections = true;
    // The setting keeps the mask, while the poster is written to the folder named by the computer
    // name.
    MoviesCollectionsPFolder = Path(QStringLiteral("Posters/%COMP"));
    const QString folder = Dir(QStringLiteral("Posters/") + Platform::ComputerName());
    QImage poster(40, 60, QImage::Format_RGB32);
    poster.fill(Qt::darkRed);
    // The poster file is named after the collection with "L.jpg" appended; finding it is what
    // gives the new node cStateOK.
    ASSERT_TRUE(poster.save(folder + QStringLiteral("/The Godfather CollectionL.jpg"), "JPG"));
    monitor.StartMonitoring(TMonitor::TLists::Fresh);

    TMPMovie movie;
    movie.imdb = QStringLiteral("tt0068646");
    movie.title = QStringLiteral("The Godfather");
    movie.collections = {QStringLiteral("The Godfather Collection")};
    movies->AddMovie(movie);
    Tick(); // the movie first
    Tick(); // then its collection
    ASSERT_EQ(host.MediaList(gdbMoviesCollections).Count(), 1);
    EXPECT_EQ(host.MediaList(gdbMoviesCollections).Item(0).HFC, cStateOK);
}

TEST_F(MonitorTest, ALibraryEmptyOrMissingAtTheStartHasItsFirstItemsFound)
{
    // The series database is there but empty; the movie database appears later.
    QFile::remove(MoviesDB);
    // The monitor starts with an empty series database and no movie database at all.
    monitor.StartMonitoring(TMonitor::TLists::Fresh);
    AddSeries(80001, QStringLiteral("Bones"));
    Tick();
    EXPECT_EQ(Count(QStringLiteral("Series 80001 Bones found ")), 1);

    // A new fixture is created at the same path the setting still holds.
    movies = std::make_unique<TMovingPicturesDB>(MoviesDB);
    AddMovie(QStringLiteral("tt0111161"), QStringLiteral("The Shawshank Redemption"));
    // The first tick after the database appears takes its content as the baseline, so tt0111161 is
    // never reported. Only tt0068646, added later, is.
    Tick(); // what a database holds when it appears is its baseline
    AddMovie(QStringLiteral("tt0068646"), QStringLiteral("The Godfather"));
    Tick();
    EXPECT_EQ(Count(QStringLiteral("Movie tt0111161")), 0);
    EXPECT_EQ(Count(QStringLiteral("Movie tt0068646 The Godfather found ")), 1);
}

TEST_F(MonitorTest, ANewArtistGetsItsPicturesThenItsVideosOnlyWithADownloaderSet)
{
    TMusicDB music(Path(QStringLiteral("db/MusicDatabaseV13.db3")));
    MusicDB = music.Path();
    Music = Youtube = YoutubeTopTracks = true;
    Series = Movies = MusicMVC = false;
    MusicFolder = Dir(QStringLiteral("ClearLogo/Music"));
    music.AddAlbumArtist(QStringLiteral("Kasabian"));
    monitor.StartMonitoring(TMonitor::TLists::Fresh);

    music.AddAlbumArtist(QStringLiteral("Muse"));
    Tick();
    // Log positions of the three steps: found, then the picture download ending in complete or
    // failed, then the video mode. The checks require that order.
    const QStringList lines = LogTexts();
    const qsizetype found = lines.indexOf(QStringLiteral("Artist Muse found "));
    const qsizetype pictures = lines.indexOf(QRegularExpression(QStringLiteral("^Artist Muse download (complete|failed)\\.$")));
    const qsizetype videos = lines.indexOf(QStringLiteral("Youtube Music (Artists) mode:"));
    ASSERT_GE(found, 0);
    EXPECT_GT(pictures, found);
    EXPECT_GT(videos, pictures);
    ASSERT_EQ(host.MediaList(gdbMusic).Count(), 1);
    EXPECT_EQ(host.MediaList(gdbMusic).Item(0).Name, QStringLiteral("Muse"));
    // HYT "D" is the state the artist's row is expected to hold after the video step.
    EXPECT_EQ(host.MediaList(gdbMusic).Item(0).HYT, QStringLiteral("D"));

    // With the parameter cleared, the new artist is still found, but the video mode line stays at
    // one.
    YoutubeParameter.clear();
    music.AddAlbumArtist(QStringLiteral("Placebo"));
    Tick();
    EXPECT_EQ(Count(QStringLiteral("Artist Placebo found ")), 1);
    EXPECT_EQ(Count(QStringLiteral("Youtube Music (Artists) mode:")), 1);
}

TEST_F(MonitorTest, ATickDuringAJobOnlySaysMonitoringIsBusy)
{
    AddSeries(80001, QStringLiteral("Bones"));
    monitor.StartMonitoring(TMonitor::TLists::Fresh);
    AddSeries(80002, QStringLiteral("Lodge 49"));

    // While ProcessRun is set, the check only logs that it is busy.
    ProcessRun = true; // a command's job is running and lets the tick in
    Tick();
    ProcessRun = false;
    EXPECT_EQ(Count(QStringLiteral("Monitoring busy, wait...")), 1);
    EXPECT_EQ(Count(QStringLiteral("Series 80002")), 0);
    EXPECT_TRUE(FanartRequests().isEmpty());

    // The next tick, with ProcessRun cleared, handles the series that the busy tick left.
    Tick();
    EXPECT_EQ(Count(QStringLiteral("Series 80002 Lodge 49 found ")), 1);
}

TEST_F(MonitorTest, TheSeriesStepRunsTheConfiguredPictureJob)
{
    struct TCase {
        int process;
        bool clear;
        QStringList logged; // the job lines of the run
    };
    // SProcess 0 runs no picture job, 1 logs "All", and 2 logs "Update". SClear adds the Clear
    // step and its hint.
    const TCase cases[] = {
        {0, false, {}},
        {1, false, {QStringLiteral("- Metod: All")}},
        {2, true, {QStringLiteral("- Metod: Update")}},
    };
    SAuto = true;
    AddSeries(80001, QStringLiteral("Bones"));
    // The lists are read once, outside the loop, and every case uses them.
    host.ReadLists();
    host.SetStopVisible(true); // as the window shows it in automation
    for (const TCase &c : cases) {
        SProcess = c.process;
        SClear = c.clear;
        hints.clear();
        server.ClearRequests();
        // Only the log lines after this count belong to this case.
        const int before = int(LogTexts().size());

        EXPECT_TRUE(monitor.RunAutomation());

        const QStringList lines = LogTexts().mid(before);
        EXPECT_EQ(lines.filter(QStringLiteral("- Metod: ")), c.logged) << c.process;
        // fanart.tv is asked only when a picture job runs.
        EXPECT_EQ(FanartRequests().isEmpty(), c.process == 0) << c.process;
        QStringList expected = {QStringLiteral("Quor Tools\nSeries Download ...")};
        if (c.clear)
            expected.append(QStringLiteral("Quor Tools\nSeries Clear ..."));
        // The download job puts the plain hint back itself; the run ends with it.
        EXPECT_EQ(hints.first(), expected.first()) << c.process;
        if (c.clear) {
            EXPECT_TRUE(hints.contains(expected.last()));
        }
        EXPECT_EQ(hints.last(), QStringLiteral("Quor Tools")) << c.process;
        // With neither a job nor a clear, the hints are exactly the step hint and the plain hint,
        // and nothing is logged.
        if (c.process == 0 && !c.clear) {
            EXPECT_EQ(hints, (QStringList{expected.first(), QStringLiteral("Quor Tools")}));
            EXPECT_EQ(lines, QStringList{}); // not even a step line: no monitoring
        }
    }
}

// One automation step that is switched on but cannot run, with the single warning line it must
// write.
struct TSkippedStepCase {
    const char *situation;
    std::function<void()> configure;
    const char *line; // the one warning line
};

TEST_F(MonitorTest, AStepThatIsOnButCannotRunSaysWhyInOneLine)
{
    host.SetStopVisible(true);
    const std::vector<TSkippedStepCase> cases = {
        {"clean thumbs without a thumbs folder",
         [this] {
             ThumbClear = CleanSupport = true;
             DBFolder = Path(QStringLiteral("db"));
             ThFolder.clear();
         },
         "Automation: Thumbs Clear skipped: no thumbs folder for cleaning is set on the Clean Thumbs page."},
        {"clean thumbs with its page off",
         [] {
             ThumbClear = true;
             CleanSupport = false;
         },
         "Automation: Thumbs Clear skipped: \"Clean thumbs folders\" (the Clean Thumbs page) is off in the settings."},
        {"extra entries with the feature off",
         [] {
             ExtraAuto = true;
             ExtraData = false;
         },
         "Automation: Extra Clear skipped: \"Find extra data in DBs\" is off in the settings."},
        {"series download without a database",
         [] {
             SAuto = Series = true;
             SProcess = 1;
             SeriesDB.clear();
         },
         "Automation: Series Download skipped: no database is set for it."},
        {"music videos with the feature off",
         [] {
             MAAuto = YoutubeAuto = true;
             Music = true;
             // The database path does not exist; the expected warning names only the switched-off
             // feature.
             MusicDB = QStringLiteral("/nowhere/MusicDatabaseV12.db3");
             Youtube = false;
         },
         "Automation: Music (Albums) Youtube download skipped: \"Download Youtube video\" is off in the settings."},
    };
    for (const TSkippedStepCase &c : cases) {
        // Each case starts from the default settings, so one case's configure does not leak into
        // the next.
        ResetSettingsToDefaults();
        c.configure();
        // Only the warnings written after this count are compared, and exactly one is expected.
        const qsizetype before = LogLinesOfType('W').size();
        EXPECT_TRUE(monitor.RunAutomation()) << c.situation;
        EXPECT_EQ(LogLinesOfType('W').mid(before), QStringList{QString::fromUtf8(c.line)}) << c.situation;
    }
}

TEST_F(MonitorTest, TheVideoStepRunsOnceADayAndSaysSoOnTheSecondRun)
{
    MAAuto = YoutubeAuto = true;
    Youtube = true; // the feature itself; without it the step says why it is skipped
    host.SetStopVisible(true);
    const QString skip = QStringLiteral("- Music (Albums) Youtube download ... Skip ...");

    // A scan date of yesterday lets the step run, and the run moves the date to today.
    SetScanDate(QDate::currentDate().addDays(-1));
    EXPECT_TRUE(monitor.RunAutomation());
    EXPECT_EQ(GetScanDate(), QDate::currentDate());
    EXPECT_EQ(Count(skip), 0);
    EXPECT_TRUE(hints.contains(QStringLiteral("Quor Tools\nMusic (Albums) Youtube download ...")));

    // Not monitoring: the step lines are not written, the skip line is.
    EXPECT_TRUE(monitor.RunAutomation());
    EXPECT_EQ(Count(skip), 1);
    // Count matches by prefix, so this 1 is the skip line itself, which shows that no plain step
    // line was written.
    EXPECT_EQ(Count(QStringLiteral("- Music (Albums) Youtube download ...")), 1);
}

TEST_F(MonitorTest, StopOnTheMonitoringTabSkipsTheRemainingStepsAndDoesNotResume)
{
    SAuto = MAuto = true;
    SProcess = MProcess = 1;
    AddSeries(80001, QStringLiteral("Bones"));
    AddSeries(80002, QStringLiteral("Lodge 49"));
    AddMovie(QStringLiteral("tt0111161"), QStringLiteral("The Shawshank Redemption"));
    monitor.StartMonitoring(TMonitor::TLists::Fresh);
    // The user presses Stop on the "Monitoring" tab while the series job runs.
    AttachTrayHint([this](const QString &hint) {
        hints.append(hint);
        if (hint == QStringLiteral("Quor Tools\nSeries Download ..."))
            QTimer::singleShot(0, [this] {
                ProcessRun = false;
                monitor.StopMonitoring();
            });
    });

    EXPECT_TRUE(monitor.RunAutomation());

    EXPECT_EQ(Count(QStringLiteral("Pause monitoring ...")), 1);
    // The series step was logged, but no later step: the movie step is skipped and monitoring does
    // not resume.
    EXPECT_EQ(Count(QStringLiteral("- Series Download ...")), 1);
    EXPECT_EQ(Count(QStringLiteral("- Movies Download ...")), 0);
    EXPECT_EQ(Count(QStringLiteral("Resume monitoring...")), 0);
    EXPECT_FALSE(FanartRequests().contains(QStringLiteral("/fanart/v3/movies/tt0111161")));
    // the running job ended at its next item
    EXPECT_LE(server.RequestsTo(QStringLiteral("/fanart/v3/tv")).size(), 1);
    EXPECT_FALSE(timer.IsRunning());
    EXPECT_FALSE(MoniMode);
    EXPECT_EQ(hints.last(), QStringLiteral("Quor Tools"));
}

TEST_F(MonitorTest, AutomationWhileMonitoringPausesReadsTheListsAndResumes)
{
    SAuto = true;
    SProcess = 2;
    AddSeries(80001, QStringLiteral("Bones"));
    monitor.StartMonitoring(TMonitor::TLists::Fresh);
    // The clock is moved 10 minutes ahead; LastChange must take this time when monitoring resumes.
    now = now.addSecs(600);

    EXPECT_TRUE(monitor.RunAutomation());

    EXPECT_EQ(host.MediaList(gdbSeries).Count(), 1); // read for the run
    const QStringList lines = LogTexts();
    const auto at = [&lines](const QString &text) { return lines.indexOf(text); };
    // The expected order is pause, read the lists, start, the series step, then resume.
    EXPECT_LT(at(QStringLiteral("Pause monitoring ...")), at(QStringLiteral("Get data from DBs for automation mode...")));
    EXPECT_LT(at(QStringLiteral("Get data from DBs for automation mode...")), at(QStringLiteral("Start automation...")));
    EXPECT_LT(at(QStringLiteral("Start automation...")), at(QStringLiteral("- Series Download ...")));
    EXPECT_LT(at(QStringLiteral("- Series Download ...")), at(QStringLiteral("Resume monitoring...")));
    EXPECT_TRUE(hints.contains(QStringLiteral("Quor Tools\nGet data from DBs...")));
    EXPECT_TRUE(timer.IsRunning());
    EXPECT_EQ(monitor.LastChange(), now);
}

TEST_F(MonitorTest, AnItemReadByAutomationBeforeTheCheckIsFetchedOnItsOwnNode)
{
    AddSeries(80001, QStringLiteral("Bones"));
    monitor.StartMonitoring(TMonitor::TLists::Fresh);
    host.ReadLists();
    AddSeries(80002, QStringLiteral("Lodge 49"));
    // automation while monitoring reads the lists anew: the new series is in its list
    EXPECT_TRUE(monitor.RunAutomation());
    // Automation read the lists anew, so the new series already has its node before the check.
    ASSERT_EQ(host.MediaList(gdbSeries).Count(), 2);

    Tick();
    EXPECT_EQ(Count(QStringLiteral("Series 80002 Lodge 49 found ")), 1);
    EXPECT_EQ(FanartRequests(), QStringList{QStringLiteral("/fanart/v3/tv/80002")});
    // The check fetches the new series on the existing node and focuses it instead of adding a
    // second one.
    ASSERT_EQ(host.MediaList(gdbSeries).Count(), 2); // no second node
    const int focused = host.MediaList(gdbSeries).FocusedRow();
    ASSERT_GE(focused, 0);
    EXPECT_EQ(host.MediaList(gdbSeries).Item(focused).ID, QStringLiteral("80002"));
}

TEST_F(MonitorTest, ASecondDatabaseMissingAtTheStartIsABaselineWhenItComes)
{
    TMusicDB music(Path(QStringLiteral("db/MusicDatabaseV13.db3")));
    MusicDB = music.Path();
    Music = MusicMVC = true;
    Series = Movies = false;
    MusicFolder = Dir(QStringLiteral("ClearArt/Music"));
    // The mvCentral database does not exist when monitoring starts.
    MusicMVCDB = Path(QStringLiteral("db/mvCentral.db3"));
    music.AddAlbumArtist(QStringLiteral("Kasabian"));
    monitor.StartMonitoring(TMonitor::TLists::Fresh);

    // mvCentral's database comes (back) with the artists it always had
    TMvCentralDB mvCentral(MusicMVCDB);
    mvCentral.AddArtist(QStringLiteral("Muse"));
    mvCentral.AddArtist(QStringLiteral("Placebo"));
    // The first tick after the database appears takes its artists as the baseline, so the next
    // tick finds nothing either.
    Tick();
    Tick();
    EXPECT_EQ(Count(QStringLiteral("Artist Muse")), 0);
    EXPECT_EQ(Count(QStringLiteral("Artist Placebo")), 0);
    EXPECT_TRUE(FanartRequests().isEmpty());
    EXPECT_EQ(host.MediaList(gdbMusic).Count(), 0);

    // what is added to it afterwards is new
    mvCentral.AddArtist(QStringLiteral("Coldplay"));
    Tick();
    EXPECT_EQ(Count(QStringLiteral("Artist Coldplay found ")), 1);
    EXPECT_EQ(host.MediaList(gdbMusic).Count(), 1);
}

TEST_F(MonitorTest, StartingFromTheMonitoringTabReadsTheListsBeforeTheSnapshots)
{
    AddSeries(80001, QStringLiteral("Bones"));
    host.ReadLists();
    // added after the lists were read, before monitoring starts
    AddSeries(80002, QStringLiteral("Lodge 49"));
    // ReadAnew reads the lists before the snapshots, so the series added after the first read is
    // in both.
    monitor.StartMonitoring(TMonitor::TLists::ReadAnew);
    EXPECT_EQ(host.MediaList(gdbSeries).Count(), 2);
    Tick();
    // The snapshot already holds 80002, so the tick finds nothing.
    EXPECT_EQ(Count(QStringLiteral("Series 80002")), 0);
}

TEST_F(MonitorTest, ATickInsideACheckDoesNotStartAnotherCheck)
{
    AddSeries(80001, QStringLiteral("Bones"));
    monitor.StartMonitoring(TMonitor::TLists::Fresh);
    AddSeries(80002, QStringLiteral("Lodge 49"));
    // While the check downloads, a tick arrives after a job of the check
    // has cleared ProcessRun.
    int nested = 0;
    QTimer tick;
    // A 1 ms timer fires while the check processes events during its download.
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        // The handler acts only once, and only while the monitor is busy.
        if (!monitor.Busy() || nested > 0)
            return;
        ++nested;
        // Clearing ProcessRun gets the nested check past the job guard, so only the monitor's own
        // busy state can stop it. ProcessRun is set again afterwards for the running check.
        ProcessRun = false;
        monitor.CheckMonitoring();
        ProcessRun = true;
    });
    tick.start();
    Tick();
    tick.stop();
    // Exactly one nested check happened, and it only logged that monitoring was busy.
    ASSERT_EQ(nested, 1);
    EXPECT_EQ(Count(QStringLiteral("Monitoring busy, wait...")), 1);
    EXPECT_EQ(Count(QStringLiteral("Series 80002 Lodge 49 found ")), 1);
    // The new series got one node and one request, so the nested tick started no second check.
    EXPECT_EQ(host.MediaList(gdbSeries).Count(), 1);
    EXPECT_EQ(FanartRequests(), QStringList{QStringLiteral("/fanart/v3/tv/80002")});
}

TEST_F(MonitorTest, ANewSeriesWithSeasonDiscsOnIsFetchedOnce)
{
    FakeCD = FakeCDSeries = FakeCDSeasons = true;
    AddSeries(80001, QStringLiteral("Bones"), {1, 2});
    monitor.StartMonitoring(TMonitor::TLists::Fresh);
    AddSeries(80002, QStringLiteral("Lodge 49"), {1, 2});
    // Three ticks with season discs on must fetch the new series once, with no separate seasons
    // entry.
    Tick();
    Tick();
    Tick();
    EXPECT_EQ(Count(QStringLiteral("Series 80002 Lodge 49 found ")), 1);
    EXPECT_EQ(Count(QStringLiteral("Series (Seasons)")), 0);
    EXPECT_EQ(FanartRequests(), QStringList{QStringLiteral("/fanart/v3/tv/80002")});
    // a season added later is still found
    series->AddEpisode(80002, 3, 1);
    Tick();
    EXPECT_EQ(Count(QStringLiteral("Series (Seasons) 80002|1|2|3 found ")), 1);
}

} // namespace
