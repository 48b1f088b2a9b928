// The download job run headless against the service double, with the local
// store on a private file and pictures written to private folders.
#include "artwork/uWebTestEnv.h"

#include "app/uTrayHint.h"
#include "common/uConst.h"
#include "common/uLogging.h"
#include "common/uPicturePaths.h"
#include "common/uStatusBar.h"
#include "common/uTools.h"
#include "config/uSettings.h"
#include "library/uItemList.h"
#include "platform/uPlatform.h"
#include "store/uFakeCDRecords.h"
#include "store/uMusic.h"
#include "store/uQuorDB.h"
#include "store/uTMDB.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTimer>

using namespace QuorTest;

namespace {

// One entry of a fanart.tv art array.
struct TEntry {
    // Address written into the entry's "url" field; tests point it at the test server's picture or
    // trouble routes, and the job later requests exactly this address.
    QString url;
    // Defaults to "en". A null QString drops the "lang" member entirely, because Reply tests
    // isNull(); an empty but non-null string would still write "lang": "".
    QString lang = QStringLiteral("en");
    // Written verbatim after the standard members with a leading ", ", so it must already be valid
    // JSON members; empty adds nothing.
    QString extra; // e.g. "\"season\": \"1\""
    // The counter in Reply advances for every entry, including those with their own id. So an
    // entry that follows one with its own id still gets the number its position gives: the second
    // entry of a reply gets 102.
    QString id;    // empty: numbered in reply order from 101
};

// Base fixture for every download test. It owns the one item list and text status bar that each
// Run hands to DownloadArt, opens a private store, and inherits the test server from TWebTest.
// Subclasses switch on one kind, make its folders and add items.
class DownloadArtTest : public TWebTest
{
protected:
    // The order matters: the base setup must run first so that the private folder and settings
    // exist before the store file is named and opened.
    void SetUp() override
    {
        TWebTest::SetUp();
        // DBFileName has to be set before DBInit. The ASSERT ends the setup if the store cannot be
        // opened, so no test runs against a missing store.
        DBFileName = Platform::ProgramFilePath(QStringLiteral(".db3"));
        ASSERT_TRUE(DBInit());
        // All random switches are off, so each run logs "- Random flag: False", as the series log
        // check expects.
        SeriesRandom = MoviesRandom = MoviesCollectionsRandom = MusicRandom = false;
    }
    void TearDown() override
    {
        // UseFakeMaker puts this variable into the process environment. Removing it here keeps it
        // from reaching a later test's maker run.
        qunsetenv("QUOR_MAKER_TARGET");
        TWebTest::TearDown();
    }

    // A folder below the test's folder, made, with a trailing delimiter.
    QString Dir(const QString &name)
    {
        // mkpath creates every missing level and succeeds if the folder is already there, so
        // calling Dir twice with one name is harmless.
        QDir().mkpath(Path(name));
        // Native separators plus a trailing delimiter let callers append a bare file name. For
        // example, Dir("ClearArt/Series") + "75682.png" is a full file path.
        return IncludeTrailingPathDelimiter(QDir::toNativeSeparators(Path(name)));
    }

    // The server answers this address with its own picture; requests to it are recorded under
    // "/pictures/<name>", which Requested("/pictures") returns.
    QString Pic(const QString &name) const { return server.PictureURL(name); }
    // Addresses below "/trouble/". The tests use "stall.png", "status/500" and "html.png" there
    // for fetches that hang, fail with a status, or return something that is not a picture.
    QString Trouble(const QString &rest) const { return server.BaseURL() + QStringLiteral("/trouble/") + rest; }

    // Presses Stop as soon as `field` of an item shows that its picture is on
    // its way; nullptr: never.
    void StopWhenFetching(QString TDBData::*const *field)
    {
        // The field pointer is read through `field` at every signal rather than captured by value.
        // A test can therefore switch the watched field, or switch it off with nullptr, between
        // runs without reconnecting; see the disc table test.
        QObject::connect(&list, &QAbstractItemModel::dataChanged, [this, field](const QModelIndex &index) {
            // The job writes a text beginning "Get " into a field while that picture is being
            // fetched. The Stop flag is cleared through a zero timer, so it drops the next time
            // events are processed, not inside the model's own signal.
            if (*field && (list.Item(index.row()).**field).startsWith(QStringLiteral("Get ")))
                QTimer::singleShot(0, [] { ProcessRun = false; });
        });
    }

    // A fanart.tv reply with the given art arrays.
    static QByteArray Reply(const QList<QPair<QString, QList<TEntry>>> &arrays)
    {
        // Builds the reply text. For example, Reply({{"clearlogo", {{u}}}}) gives {"name": "x",
        // "clearlogo": [{"id": "101", "url": "u", "likes": "0", "lang": "en"}]}.
        QStringList parts;
        // One counter for all arrays, incremented before use. The first entry of the whole reply
        // is 101, and the first entry of a second array follows on from the last entry of the
        // first.
        int id = 100;
        for (const auto &[key, entries] : arrays) {
            QStringList items;
            for (const TEntry &entry : entries) {
                ++id;
                // The two-argument arg() fills %1 and %2 in one pass, so a '%' inside a URL or id
                // is not substituted a second time.
                QString item = QStringLiteral("{\"id\": \"%1\", \"url\": \"%2\", \"likes\": \"0\"")
                                   .arg(entry.id.isEmpty() ? QString::number(id) : entry.id, entry.url);
                // Music entries carry no language.
                if (!entry.lang.isNull())
                    item += QStringLiteral(", \"lang\": \"%1\"").arg(entry.lang);
                // Extra members such as "season" or "disc" follow the language, so the job has to
                // find them by key, not by position.
                if (!entry.extra.isEmpty())
                    item += QStringLiteral(", ") + entry.extra;
                items.append(item + QLatin1Char('}'));
            }
            // Each art array becomes "key": [ ... ] with its entries joined by ", "; an empty
            // entry list gives "key": [].
            parts.append(QStringLiteral("\"%1\": [%2]").arg(key, items.join(QStringLiteral(", "))));
        }
        // Every reply carries a "name" member ahead of the art arrays and is sent as UTF-8 bytes.
        return (QStringLiteral("{\"name\": \"x\", ") + parts.join(QStringLiteral(", ")) + QLatin1Char('}')).toUtf8();
    }
    // Registers a canned reply for one fanart.tv path below "/fanart/v3/". Status and content type
    // default to a normal JSON answer. Tests that serve the same path again in a loop expect the
    // newest reply to be the one answered.
    void ServeFanart(const QString &path, const QByteArray &body, int status = 200,
                     const QByteArray &type = QByteArrayLiteral("application/json"))
    {
        // The whole canned reply is fixed in advance; the server replays it for every request to
        // this path.
        server.Serve(QStringLiteral("/fanart/v3/") + path, {}, TCannedReply{status, body, type, {}});
    }

    // A new, empty log for the next case of a table.
    void RestartLog()
    {
        // The log has to be stopped before its file can be removed, otherwise the open file would
        // keep the old lines.
        StopLog();
        QFile::remove(LogConf.LogName);
        // ASSERT inside a void helper returns only from the helper. A failed restart is reported,
        // but the calling loop goes on with the next case.
        ASSERT_TRUE(StartLog());
    }

    // Every run goes through the fixture's list and bar with the test environment's fast options.
    // Its result is false only in the switched-off-kind test; every other test expects true, even
    // for runs that fail or are stopped.
    bool Run(TGetDB kind, int method) { return DownloadArt(kind, list, bar, method, FastOptions()); }

    // Paths of the requests that reached a prefix ("/fanart", "/pictures").
    QStringList Requested(const QString &prefix) const
    {
        // Paths come back in the order the server recorded them, so comparing with an exact
        // QStringList also checks the request order.
        QStringList paths;
        for (const TRecordedRequest &request : server.RequestsTo(prefix))
            paths.append(request.path);
        return paths;
    }
    // The log texts from the first line starting with `first` on.
    QStringList LogFrom(const QString &first) const
    {
        // Only the first matching line counts. With no match the result is empty, so exact
        // comparisons fail and InOrder with a non-empty `wanted` is false.
        const QStringList texts = LogTexts();
        for (qsizetype i = 0; i < texts.size(); ++i)
            if (texts.at(i).startsWith(first))
                return texts.mid(i);
        return {};
    }
    // Whether `lines` holds every one of `wanted` in this order (others between allowed).
    static bool InOrder(const QStringList &lines, const QStringList &wanted)
    {
        // Greedy match: each line can advance `at` by at most one. Lines {a, x, b} with wanted {a,
        // b} give at = 2, which is true. With wanted {b, a}, only b matches, at = 1, which is
        // false. An empty `wanted` is always true, and a repeated wanted line needs a matching
        // line of its own.
        qsizetype at = 0;
        for (const QString &line : lines)
            if (at < wanted.size() && line == wanted.at(at))
                ++at;
        return at == wanted.size();
    }

    // A stand-in disc maker (a built program, so it runs on every system):
    // writes the target it is given (the second argument) as a copy of its
    // source (the first), and ends with 0.
    void UseFakeMaker(bool &kindSwitch, QString &source, QString &mask)
    {
        // Turns on the general fake switch and the kind's own switch. It fills a private source
        // folder with one JPEG, the server's own, that the mask selects. Discs made this way
        // therefore hold exactly server.Picture("jpg"), which later tests compare byte by byte.
        FakeCD = true;
        kindSwitch = true;
        source = Dir(QStringLiteral("fanart source"));
        mask = QStringLiteral("*.jpg");
        WriteFile(source + QStringLiteral("source.jpg"), server.Picture(QStringLiteral("jpg")));
        // The maker's path comes from a build-time macro, and the environment variable set next
        // tells it to copy its source to its target.
        FakeProgram = QStringLiteral(QUOR_STANDIN_MAKER);
        qputenv("QUOR_MAKER_TARGET", "copy");
    }

    // Shared by every Run of a test. Items appended in earlier loop cases stay unless the test
    // calls Clear.
    TItemList list;
    // Panels 1 and 2 receive the "M:" and "D:" counters; the series test reads them after the run.
    TTextStatusBar bar;
};

// ---------------------------------------------------------------------------
// Series

class SeriesDownloadTest : public DownloadArtTest
{
protected:
    // Base setup first, so the store and test folder exist before the series switch and folders
    // are set.
    void SetUp() override
    {
        DownloadArtTest::SetUp();
        Series = true;
        SeriesFolder = Dir(QStringLiteral("ClearArt/Series"));
        SeriesLFolder = Dir(QStringLiteral("ClearLogo/Series"));
        SeriesBFolder = Dir(QStringLiteral("Banner/Series"));
        SeriesCharFolder = Dir(QStringLiteral("CharacterArt/Series"));
        // The season banner folder sits inside the series banner folder. The job is expected to
        // write season files only there, as "<id>_s<season>.png".
        SeasonBFolder = Dir(QStringLiteral("Banner/Series/Seasons"));
    }

    // Six pictures: clear art, logo, banner, character art, two season banners.
    void ServeSeries(const QString &id)
    {
        // Six pictures per series, with season banners listed as 2, 1, 0, each carrying its
        // "season" member. Matching must go by that member. Season 0 is listed, but the default
        // season list "1|2" does not ask for it; the first test checks that it is never requested.
        ServeFanart(QStringLiteral("tv/") + id,
                    Reply({{QStringLiteral("hdclearart"), {{Pic(id + QStringLiteral("-hdclearart.png"))}}},
                           {QStringLiteral("clearlogo"), {{Pic(id + QStringLiteral("-clearlogo.png"))}}},
                           {QStringLiteral("tvbanner"), {{Pic(id + QStringLiteral("-banner.png"))}}},
                           {QStringLiteral("characterart"), {{Pic(id + QStringLiteral("-char.png"))}}},
                           {QStringLiteral("seasonbanner"),
                            {{Pic(id + QStringLiteral("-s2.png")), QStringLiteral("en"), QStringLiteral("\"season\": \"2\"")},
                             {Pic(id + QStringLiteral("-s1.png")), QStringLiteral("en"), QStringLiteral("\"season\": \"1\"")},
                             {Pic(id + QStringLiteral("-s0.png")), QStringLiteral("en"), QStringLiteral("\"season\": \"0\"")}}}}));
    }
    void AddSeries(const QString &id, const QString &name, const QString &seasons = QStringLiteral("1|2"))
    {
        // Clear art, logo, banner and character art start missing; HCD keeps its default. Add
        // holds the season list, and an empty one means no season banners are wanted. The year
        // shows up as "(2005)" in the log's item heading.
        list.Append(TDBData{.ID = id, .Name = name, .HCA = cStateMissing, .HCL = cStateMissing, .HBP = cStateMissing,
                            .HAC = cStateMissing, .Add = seasons, .Year = QStringLiteral("2005")});
    }
};

// Two series with all six pictures each: files under the names that the shared naming helpers
// give, states, focus, counters and log are all checked after one dmAll run.
TEST_F(SeriesDownloadTest, DownloadSavesEveryArtKindUnderItsNameAndLogsTheRun)
{
    ServeSeries(QStringLiteral("75682"));
    ServeSeries(QStringLiteral("355730"));
    AddSeries(QStringLiteral("75682"), QStringLiteral("Bones"));
    AddSeries(QStringLiteral("355730"), QStringLiteral("Lodge 49"));
    std::vector<int> focused;
    // Records every focus change, so the test can check that the job focuses each item exactly
    // once and in list order.
    QObject::connect(&list, &TItemList::FocusedRowChanged, [&focused](int row) { focused.push_back(row); });

    EXPECT_TRUE(Run(gdbSeries, dmAll));

    for (const QString &id : {QStringLiteral("75682"), QStringLiteral("355730")}) {
        for (const QString &file : {SeriesFolder + id + QStringLiteral(".png"), SeriesLFolder + id + QStringLiteral(".png"),
                                    SeriesBFolder + id + QStringLiteral(".png"), SeriesCharFolder + id + QStringLiteral(".png"),
                                    SeasonBFolder + id + QStringLiteral("_s1.png"), SeasonBFolder + id + QStringLiteral("_s2.png")})
            EXPECT_TRUE(QFileInfo::exists(file)) << qPrintable(file);
    }
    // Every file is one the readers and the other jobs find under the same name.
    const TDBData &bones = list.Item(0);
    // Checks the file name against PicturePath, the helper the readers use, so the job and the
    // readers cannot drift apart on naming.
    EXPECT_TRUE(QFileInfo::exists(PicturePath(gdbSeries, QLatin1String("ClearArt"), bones)));
    // Season banners go through the gdbSeasons kind and SeasonPictureName. Season "2" of the first
    // series must resolve to the file the job wrote.
    EXPECT_TRUE(QFileInfo::exists(PictureFolderNow(*FindPictureKind(gdbSeasons, QLatin1String("Banner")))
                                  + SeasonPictureName(*FindPictureKind(gdbSeasons, QLatin1String("Banner")), bones,
                                                      QStringLiteral("2"))));
    // Member pointers let one loop check all four picture states of the second series.
    for (QString TDBData::*state : {&TDBData::HCA, &TDBData::HCL, &TDBData::HBP, &TDBData::HAC})
        EXPECT_EQ(list.Item(1).*state, cStateOK);
    // Exactly {0, 1}: the focus moves once per item and does not return to row 0 at the end.
    EXPECT_EQ(focused, (std::vector<int>{0, 1}));
    // "M:0000" means nothing missing; "D:0012" is 2 series × (4 main kinds + 2 season banners) =
    // 12 downloads.
    EXPECT_EQ(bar.PanelText(1), QStringLiteral("M:0000"));
    EXPECT_EQ(bar.PanelText(2), QStringLiteral("D:0012"));
    // After the run the text panel is empty, the tray hint is back to the title, and both busy and
    // run flags are cleared.
    EXPECT_EQ(bar.PanelText(TStatusBar::TextPanel), QString());
    EXPECT_EQ(TrayHint(), cAppTitle);
    EXPECT_FALSE(ProcessBusy);
    EXPECT_FALSE(ProcessRun);
    // The HD clear art, the series' own season banners, no request for season 0.
    EXPECT_TRUE(Requested(QStringLiteral("/pictures")).contains(QStringLiteral("/pictures/75682-hdclearart.png")));
    // The default season list "1|2" leaves out season 0, so its listed banner is never fetched.
    EXPECT_FALSE(Requested(QStringLiteral("/pictures")).contains(QStringLiteral("/pictures/75682-s0.png")));
    // The saved season banner is byte for byte the server's PNG, so nothing is converted or
    // re-encoded on the way to disk.
    EXPECT_EQ(ReadFile(SeasonBFolder + QStringLiteral("75682_s1.png")), server.Picture(QStringLiteral("png")));

    // One fanart.tv request per series, both carrying the built-in key and no client_key, since no
    // personal key is set.
    const QList<TRecordedRequest> fanart = server.RequestsTo(QStringLiteral("/fanart"));
    ASSERT_EQ(fanart.size(), 2);
    EXPECT_EQ(fanart.at(0).Param(QStringLiteral("api_key")), FanartAPIKey);
    EXPECT_FALSE(fanart.at(0).query.contains(QStringLiteral("client_key")));

    // Headings and per-item lines must appear in this order, with other lines allowed between
    // them. "Metod" is the job's own spelling in the log.
    EXPECT_TRUE(InOrder(LogFrom(QStringLiteral("Series mode:[V3]:")),
                        {QStringLiteral("Series mode:[V3]:"), QStringLiteral("- Fake CD: False P: False"),
                         QStringLiteral("- PersonalAPIKey: False"), QStringLiteral("- Random flag: False"),
                         QStringLiteral("- HD flag: True"), QStringLiteral("- Metod: All"),
                         QStringLiteral("# Bones [75682] (2005)"),
                         QStringLiteral("- Get fanart.tv URLs for 75682 Bones (2005)"),
                         QStringLiteral("  Fanart.tv ClearArt picture saved."),
                         QStringLiteral("  Fanart.tv Banner.Season [1/2] picture saved."),
                         QStringLiteral("  Fanart.tv CharacterArt picture saved."),
                         QStringLiteral("# Lodge 49 [355730] (2005)"),
                         QStringLiteral("Download complete. Missing: 0 Download: 12")}))
        << qPrintable(LogTexts().join(QLatin1Char('\n')));
}

// For each kind with its switch off, the run returns false and sends no request. CountDownloaded
// is reset to 0, while CountMissing keeps the 7 set before the run.
TEST_F(DownloadArtTest, AKindSwitchedOffDoesNothingAndReturnsFalse)
{
    // onOff points at the global switch for the kind; albums share the Music switch with artists.
    struct TCase {
        TGetDB kind;
        bool *onOff;
    };
    for (const TCase &c : {TCase{gdbSeries, &Series}, TCase{gdbMovies, &Movies},
                           TCase{gdbMoviesCollections, &MoviesCollections}, TCase{gdbMusic, &Music},
                           TCase{gdbMusicAlbums, &Music}}) {
        *c.onOff = false;
        // The list grows by one item per case; with the switch off it does not matter that items
        // of one kind are reused for another.
        list.Append(TDBData{.ID = QStringLiteral("75682"), .Name = QStringLiteral("Bones")});
        CountMissing = 7;
        CountDownloaded = 3;
        // Streaming the enum value names the failing kind in the test output.
        EXPECT_FALSE(Run(c.kind, dmAll)) << c.kind;
        EXPECT_EQ(CountMissing, 7);
        EXPECT_EQ(CountDownloaded, 0);
    }
    // No request at all and no "mode:[V3]:" heading for any switched-off kind, so the job returns
    // before its first log heading.
    EXPECT_TRUE(server.Requests().isEmpty());
    EXPECT_TRUE(LogTexts().filter(QStringLiteral("mode:[V3]:")).isEmpty());
}

// dmSingle works on the focused row only. The other rows keep their states and get neither a
// request nor a log heading.
TEST_F(SeriesDownloadTest, SingleMethodProcessesExactlyTheFocusedItem)
{
    ServeSeries(QStringLiteral("355730"));
    AddSeries(QStringLiteral("75682"), QStringLiteral("Bones"));
    AddSeries(QStringLiteral("355730"), QStringLiteral("Lodge 49"));
    AddSeries(QStringLiteral("81189"), QStringLiteral("Breaking Bad"));
    // Row 1 is the only series with a served reply, so a request for any other row would show up
    // in the exact request list.
    list.SetFocusedRow(1);

    EXPECT_TRUE(Run(gdbSeries, dmSingle));

    EXPECT_EQ(Requested(QStringLiteral("/fanart")), QStringList{QStringLiteral("/fanart/v3/tv/355730")});
    EXPECT_EQ(LogTexts().filter(QRegularExpression(QStringLiteral("^# "))),
              QStringList{QStringLiteral("# Lodge 49 [355730] (2005)")});
    EXPECT_TRUE(LogTexts().contains(QStringLiteral("- Metod: Single")));
    EXPECT_EQ(list.Item(1).HCA, cStateOK);
    EXPECT_EQ(list.Item(0).HCA, cStateMissing);
}

// With all four states OK and no seasons wanted, dmUpdate skips the series without asking
// fanart.tv.
TEST_F(SeriesDownloadTest, UpdatePassesOverAnItemWhoseStatesAreAllOK)
{
    AddSeries(QStringLiteral("75682"), QStringLiteral("Bones"), QString());
    for (QString TDBData::*state : {&TDBData::HCA, &TDBData::HCL, &TDBData::HBP, &TDBData::HAC})
        list.SetField(0, state, cStateOK);

    EXPECT_TRUE(Run(gdbSeries, dmUpdate));

    EXPECT_TRUE(server.Requests().isEmpty());
    // The log from the heading on is exactly three lines. The skip line's flags show each kind
    // that is already there, and FCD is False because no fake disc is set up.
    EXPECT_EQ(LogFrom(QStringLiteral("# Bones")),
              (QStringList{QStringLiteral("# Bones [75682] (2005)"),
                           QStringLiteral("- Skip: True CA: True BP: True CD: True Ch: True FCD: False"),
                           QStringLiteral("Download complete. Missing: 0 Download: 0")}));
}

// An update with all four states OK still visits the series, because one season banner file is
// missing. It fetches only that banner and leaves every file already on disk as it was.
TEST_F(SeriesDownloadTest, UpdateFetchesOnlyTheMissingSeasonBannerAndKeepsTheFilesThere)
{
    ServeSeries(QStringLiteral("75682"));
    // The season list has blanks, a trailing separator and season 0. The run must still find
    // seasons 0 and 1 on disk and only season 2 missing.
    AddSeries(QStringLiteral("75682"), QStringLiteral("Bones"), QStringLiteral("0| 1 |2|"));
    for (QString TDBData::*state : {&TDBData::HCA, &TDBData::HCL, &TDBData::HBP, &TDBData::HAC})
        list.SetField(0, state, cStateOK);
    // A 5000-byte PNG, distinct from the server's default picture, so any overwrite would show in
    // the byte comparisons.
    const QByteArray mine = server.Picture(QStringLiteral("png"), 5000);
    for (const QString &file : {SeriesBFolder + QStringLiteral("75682.png"), SeasonBFolder + QStringLiteral("75682_s0.png"),
                                SeasonBFolder + QStringLiteral("75682_s1.png")})
        WriteFile(file, mine);

    EXPECT_TRUE(Run(gdbSeries, dmUpdate));

    // BP is False here because a season banner is missing, even though the series banner file
    // exists.
    EXPECT_TRUE(LogTexts().contains(QStringLiteral("- Skip: False CA: True BP: False CD: True Ch: True FCD: False")));
    // Only the missing season 2 banner is fetched. The series banner and seasons 0 and 1 are on
    // disk and are not requested again.
    EXPECT_EQ(Requested(QStringLiteral("/pictures")), QStringList{QStringLiteral("/pictures/75682-s2.png")});
    EXPECT_TRUE(QFileInfo::exists(SeasonBFolder + QStringLiteral("75682_s2.png")));
    // What the user had stays as it was.
    EXPECT_EQ(ReadFile(SeriesBFolder + QStringLiteral("75682.png")), mine);
    EXPECT_EQ(ReadFile(SeasonBFolder + QStringLiteral("75682_s1.png")), mine);
    // HBP ends OK once the missing season banner has been saved.
    EXPECT_EQ(list.Item(0).HBP, cStateOK);
    // The skip line names season 0 with its full file path, using the native folder returned by
    // Dir.
    EXPECT_TRUE(LogTexts().contains(QStringLiteral("  - Skip: Bones - Banner.Season [0/0] exists ") + SeasonBFolder
                                    + QStringLiteral("75682_s0.png")));
}

// The HD switch decides which key is tried first; the other one is the fall-back.
TEST_F(SeriesDownloadTest, HDSwitchPicksTheFirstKeyAndFallsBackToTheOther)
{
    // hd picks the switch. onlyKey is the single clear art key served, always the one the switch
    // does not prefer, so the picture can only be found through the fall-back.
    struct TCase {
        bool hd;
        const char *onlyKey;
    };
    for (const TCase &c : {TCase{true, "clearart"}, TCase{false, "hdclearart"}}) {
        // SeriesHD on: "hdclearart" is tried first and "clearart" is the fall-back; off: the other
        // way round.
        SeriesHD = c.hd;
        const QString key = QLatin1String(c.onlyKey);
        // The path is served again for each case with a reply holding only that key.
        ServeFanart(QStringLiteral("tv/75682"), Reply({{key, {{Pic(key + QStringLiteral(".png"))}}}}));
        // List and request log are reset per case, so each case checks its own single request.
        list.Clear();
        AddSeries(QStringLiteral("75682"), QStringLiteral("Bones"), QString());
        server.ClearRequests();
        EXPECT_TRUE(Run(gdbSeries, dmAll));
        // Exactly one picture request, for the fall-back key's file: the preferred key is absent
        // from the reply and yields no request.
        EXPECT_EQ(Requested(QStringLiteral("/pictures")), QStringList{QStringLiteral("/pictures/") + key + QStringLiteral(".png")})
            << c.onlyKey;
        EXPECT_EQ(list.Item(0).HCA, cStateOK);
        // Logo, banner and character art are missing from this reply.
        EXPECT_EQ(list.Item(0).HCL, cStateMissing);
        // 3 = logo, banner and character art. With no seasons wanted, no season banner counts as
        // missing.
        EXPECT_EQ(CountMissing, 3);
    }
}

// With a personal key set, both fanart.tv requests carry it as client_key after the built-in
// api_key, including the unserved second series that gets a 404. Neither key value may appear in
// any log line.
TEST_F(SeriesDownloadTest, APersonalKeyGoesWithEveryRequestAndNeverIntoTheLog)
{
    PersonalAPIKey = QStringLiteral("a1f21ceeaab95adb242958711c60b9f0");
    ServeSeries(QStringLiteral("75682"));
    AddSeries(QStringLiteral("75682"), QStringLiteral("Bones"));
    AddSeries(QStringLiteral("404404"), QStringLiteral("Unknown"));

    EXPECT_TRUE(Run(gdbSeries, dmAll));

    const QList<TRecordedRequest> fanart = server.RequestsTo(QStringLiteral("/fanart"));
    // Two requests, even though the second series has no reply: a 404 does not stop the job from
    // asking for each item.
    ASSERT_EQ(fanart.size(), 2);
    for (const TRecordedRequest &request : fanart)
        EXPECT_TRUE(request.query.endsWith(QStringLiteral("api_key=") + FanartAPIKey + QStringLiteral("&client_key=")
                                           + PersonalAPIKey))
            << qPrintable(request.query);
    EXPECT_TRUE(LogTexts().contains(QStringLiteral("- PersonalAPIKey: True")));
    for (const QString &line : LogTexts())
        EXPECT_FALSE(line.contains(PersonalAPIKey) || line.contains(FanartAPIKey)) << qPrintable(line);
}

// ---------------------------------------------------------------------------
// Bad replies, refused keys, Stop

TEST_F(SeriesDownloadTest, ABadReplyForOneItemIsLoggedAndTheNextItemIsDone)
{
    // A bad reply for the first item leaves it not OK and the job goes on to the second. Only the
    // 500 status writes the "HTTP Exception" error line.
    struct TCase {
        const char *name;
        int status;
        QByteArray body;
        QByteArray type;
        bool errorLine;
    };
    // A 500 with HTML, a 200 HTML page, and a 200 JSON text that ends inside a string value.
    const TCase cases[] = {
        {"server error", 500, "<html><body>Internal error</body></html>", "text/html", true},
        {"HTML page", 200, "<html><head><title>Maintenance</title></head></html>", "text/html", false},
        {"cut-off JSON", 200, R"({"name": "Bones", "hdclearart": [{"id": "1", "url": "http://x)", "application/json", false},
    };
    for (const TCase &c : cases) {
        list.Clear();
        server.ClearRequests();
        // The bad reply for "tv/1" is served per case; the good series' reply is served again
        // alongside it.
        ServeFanart(QStringLiteral("tv/1"), c.body, c.status, c.type);
        ServeSeries(QStringLiteral("75682"));
        AddSeries(QStringLiteral("1"), QStringLiteral("Broken"), QString());
        AddSeries(QStringLiteral("75682"), QStringLiteral("Bones"), QString());

        // The run still returns true for every bad reply.
        EXPECT_TRUE(Run(gdbSeries, dmAll)) << c.name;

        EXPECT_EQ(list.Item(1).HCA, cStateOK) << c.name;
        EXPECT_NE(list.Item(0).HCA, cStateOK) << c.name;
        // errorLine is true only for the 500 case; a 200 reply that cannot be read leaves no such
        // error line.
        EXPECT_EQ(LogLinesOfType('E').filter(QStringLiteral("- HTTP Exception for 1 Broken")).size(), c.errorLine ? 1 : 0)
            << c.name;
        EXPECT_EQ(LogTexts().filter(QStringLiteral("Download complete.")).size(), 1) << c.name;
        // A fresh log per case, so the error and closing-line counts stay per case.
        RestartLog();
    }
}

TEST_F(SeriesDownloadTest, AReplyCutOffInTransferFailsTheItemAndLeavesItsPictures)
{
    // Item 1's reply is whole JSON naming four pictures, padded with blanks;
    // the connection closes in the padding, short of the length the headers
    // announced.  Only the transfer shows that the reply is not complete.
    const QByteArray json =
        Reply({{QStringLiteral("hdclearart"), {{Pic(QStringLiteral("1-hdclearart.png"))}}},
               {QStringLiteral("clearlogo"), {{Pic(QStringLiteral("1-clearlogo.png"))}}},
               {QStringLiteral("tvbanner"), {{Pic(QStringLiteral("1-banner.png"))}}},
               {QStringLiteral("characterart"), {{Pic(QStringLiteral("1-char.png"))}}}});
    // Headers announce the JSON plus 4096 blanks. With a 400-byte JSON, the length is 4496 and the
    // server stops after 416 bytes, so what arrived parses as whole JSON.
    TCannedReply cut{200, json + QByteArray(4096, ' '), QByteArrayLiteral("application/json"), {}};
    // The cut falls 16 bytes into the blank padding, after the whole JSON and short of the
    // announced length.
    cut.cutAfter = json.size() + 16;
    server.Serve(QStringLiteral("/fanart/v3/tv/1"), {}, cut);
    ServeSeries(QStringLiteral("75682"));
    AddSeries(QStringLiteral("1"), QStringLiteral("Broken"), QString());
    AddSeries(QStringLiteral("75682"), QStringLiteral("Bones"), QString());
    // The user's own clear art of item 1 is there already.
    const QString own = SeriesFolder + QStringLiteral("1.png");
    // The first item's clear art file exists before the run, so a failed item must leave it
    // untouched rather than remove or overwrite it.
    WriteFile(own, "the user's own picture");

    EXPECT_TRUE(Run(gdbSeries, dmAll));

    EXPECT_NE(list.Item(0).HCA, cStateOK);
    EXPECT_EQ(list.Item(1).HCA, cStateOK) << "the job goes on with the next item";
    EXPECT_EQ(LogLinesOfType('E').filter(QStringLiteral("- HTTP Exception for 1 Broken")).size(), 1)
        << qPrintable(LogTexts().join('\n'));
    // No picture of the cut reply is requested, so the job treats the whole reply as failed rather
    // than using the JSON it did receive.
    EXPECT_TRUE(Requested(QStringLiteral("/pictures")).filter(QStringLiteral("/1-")).isEmpty())
        << "no picture of a cut reply is fetched";
    EXPECT_EQ(ReadFile(own), QByteArray("the user's own picture"));
    // Only the pre-existing clear art file matches "1.*"; logo, banner and character art folders
    // hold no file for item 1.
    for (const QString &folder : {SeriesFolder, SeriesLFolder, SeriesBFolder, SeriesCharFolder})
        EXPECT_EQ(QDir(folder).entryList({QStringLiteral("1.*")}, QDir::Files),
                  folder == SeriesFolder ? QStringList{QStringLiteral("1.png")} : QStringList())
            << qPrintable(folder);
    EXPECT_EQ(LogTexts().filter(QStringLiteral("Download complete.")).size(), 1);
}

// A 401 or 403 from fanart.tv is logged once as a refused key naming the setting "FanartAPIKey".
// The run ends without asking for the second series, and the closing line is still written.
TEST_F(SeriesDownloadTest, ARefusedKeyIsReportedOnceAndEndsTheRun)
{
    for (const int status : {401, 403}) {
        list.Clear();
        server.ClearRequests();
        // The status comes from the loop; the body is a JSON error message.
        ServeFanart(QStringLiteral("tv/75682"), R"({"status":"error","error message":"Invalid API key"})", status);
        AddSeries(QStringLiteral("75682"), QStringLiteral("Bones"));
        AddSeries(QStringLiteral("355730"), QStringLiteral("Lodge 49"));

        EXPECT_TRUE(Run(gdbSeries, dmAll));

        // Only the first series was requested; the second never got a fanart request.
        EXPECT_EQ(Requested(QStringLiteral("/fanart")), QStringList{QStringLiteral("/fanart/v3/tv/75682")});
        const QStringList said = LogLinesOfType('E').filter(QStringLiteral("refused the key"));
        ASSERT_EQ(said.size(), 1) << status;
        EXPECT_TRUE(said.first().contains(QStringLiteral("FanartAPIKey"))) << qPrintable(said.first());
        EXPECT_EQ(LogTexts().filter(QStringLiteral("Download complete.")).size(), 1);
        // Restart so the second status is counted against an empty log.
        RestartLog();
    }
}

// Stop pressed during the first item lets that item finish and starts no other: a single fanart
// request, no heading for the second series, and the closing line still written once.
TEST_F(SeriesDownloadTest, StopEndsTheRunAfterTheCurrentItemAndStillWritesTheClosingLine)
{
    ServeSeries(QStringLiteral("75682"));
    ServeSeries(QStringLiteral("355730"));
    AddSeries(QStringLiteral("75682"), QStringLiteral("Bones"), QString());
    AddSeries(QStringLiteral("355730"), QStringLiteral("Lodge 49"), QString());
    // Stop is pressed while the first picture of the first item is on its way.
    QObject::connect(&list, &QAbstractItemModel::dataChanged, [this](const QModelIndex &index) {
        // Stop is triggered by the logo field showing "Get ", while the first item is still being
        // worked on.
        if (list.Item(index.row()).HCL.startsWith(QStringLiteral("Get ")))
            QTimer::singleShot(0, [] { ProcessRun = false; });
    });

    EXPECT_TRUE(Run(gdbSeries, dmAll));

    EXPECT_EQ(Requested(QStringLiteral("/fanart")), QStringList{QStringLiteral("/fanart/v3/tv/75682")});
    EXPECT_TRUE(LogTexts().filter(QStringLiteral("# Lodge 49")).isEmpty());
    // The first item still completes its clear art despite Stop.
    EXPECT_EQ(list.Item(0).HCA, cStateOK);
    EXPECT_EQ(list.FocusedRow(), 0) << "the focus stays on the last item worked on";
    // The pattern accepts a Download count of 1 or 2, so the test does not depend on whether a
    // picture in flight when Stop came is counted.
    EXPECT_EQ(LogTexts().filter(QRegularExpression(QStringLiteral("^Download complete\\. Missing: \\d+ Download: [12]$"))).size(), 1)
        << qPrintable(LogTexts().join(QLatin1Char('\n')));
    // Busy is cleared even on a stopped run.
    EXPECT_FALSE(ProcessBusy);
}

// Stopped during the only listed picture, the series gets no fake disc, logs no "Fake:" line and
// counts nothing missing or downloaded.
TEST_F(SeriesDownloadTest, AfterStopNoSeriesFakeCDIsMadeAndNothingIsCounted)
{
    // The series fake switch and its source and mask are set, so without Stop a disc would be
    // made.
    UseFakeMaker(FakeCDSeries, FakeCDSeriesSource, FakeCDSeriesMask);
    SeriesCFolder = Dir(QStringLiteral("CDArt/Series"));
    // Only the clear art is listed: every later art kind would count missing.
    ServeFanart(QStringLiteral("tv/75682"), Reply({{QStringLiteral("hdclearart"), {{Trouble(QStringLiteral("stall.png"))}}}}));
    AddSeries(QStringLiteral("75682"), QStringLiteral("Bones"), QString());
    // A local pointer to the watched field; StopWhenFetching reads it at each data change during
    // the run.
    QString TDBData::*stopOn = &TDBData::HCA;
    StopWhenFetching(&stopOn);

    EXPECT_TRUE(Run(gdbSeries, dmAll));

    // No disc file and no "Fake:" line: Stop also prevents the fake disc from being made.
    EXPECT_FALSE(QFileInfo::exists(SeriesCFolder + QStringLiteral("75682.png")));
    EXPECT_TRUE(LogTexts().filter(QStringLiteral("Fake:")).isEmpty()) << qPrintable(LogTexts().join('\n'));
    // Both counters stay 0, although logo, banner and character art are absent from the reply.
    EXPECT_TRUE(LogTexts().contains(QStringLiteral("Download complete. Missing: 0 Download: 0")))
        << qPrintable(LogTexts().join('\n'));
}

// A dmAll run makes the series disc and one disc per wanted season as copies of the source JPEG. A
// later update completes HCD, and the update after that sends no request.
TEST_F(SeriesDownloadTest, TheSeriesFakeCDAndItsSeasonsAreMadeByTheDownload)
{
    UseFakeMaker(FakeCDSeries, FakeCDSeriesSource, FakeCDSeriesMask);
    // Season discs need this switch on top of the series fake switch.
    FakeCDSeasons = true;
    SeriesCFolder = Dir(QStringLiteral("CDArt/Series"));
    SeasonCFolder = Dir(QStringLiteral("CDArt/Series/Seasons"));
    ServeSeries(QStringLiteral("75682"));
    AddSeries(QStringLiteral("75682"), QStringLiteral("Bones"), QStringLiteral("1|2"));

    EXPECT_TRUE(Run(gdbSeries, dmAll));

    // Each disc is the maker's copy of source.jpg: the server's JPEG bytes, though the file has a
    // .png name.
    for (const QString &disc : {SeriesCFolder + QStringLiteral("75682.png"), SeasonCFolder + QStringLiteral("75682_s1.png"),
                                SeasonCFolder + QStringLiteral("75682_s2.png")})
        EXPECT_EQ(ReadFile(disc), server.Picture(QStringLiteral("jpg"))) << qPrintable(disc);
    // HCD ends OK after the fake discs are made.
    EXPECT_EQ(list.Item(0).HCD, cStateOK);

    // Everything there: the next update makes nothing and the one after
    // passes the series over.
    for (QString TDBData::*state : {&TDBData::HCA, &TDBData::HCL, &TDBData::HBP, &TDBData::HAC})
        list.SetField(0, state, cStateOK);
    // HCD is marked missing although the disc files exist, so the next update has a reason to
    // visit.
    list.SetField(0, &TDBData::HCD, cStateMissing);
    // The discs on disk are found, so HCD is set back to OK.
    EXPECT_TRUE(Run(gdbSeries, dmUpdate));
    EXPECT_EQ(list.Item(0).HCD, cStateOK);
    server.ClearRequests();
    // With every state OK and every file present, the second update sends no request at all.
    EXPECT_TRUE(Run(gdbSeries, dmUpdate));
    EXPECT_TRUE(server.Requests().isEmpty());
}

// Season discs are made, never downloaded: missing ones are worth a request
// only when the plan would make them.
TEST_F(SeriesDownloadTest, UpdateVisitsASeriesForItsSeasonDiscsOnlyWhenTheyCanBeMade)
{
    // seasons and program set the season fake switch and whether a maker program is set. visited
    // is whether an update should then request fanart.tv and make the season 2 disc.
    struct TCase {
        const char *situation;
        bool seasons;
        bool program;
        bool visited;
    };
    // Only the last case can make season discs. Because it runs last, the season 2 disc it writes
    // cannot affect the earlier cases, which expect it absent.
    const TCase cases[] = {
        {"season fakes off", false, true, false},
        {"no fake program", true, false, false},
        {"season fakes can be made", true, true, true},
    };
    ServeSeries(QStringLiteral("75682"));
    UseFakeMaker(FakeCDSeries, FakeCDSeriesSource, FakeCDSeriesMask);
    // The maker path is kept so each case can set it back or clear it.
    const QString program = FakeProgram;
    SeriesCFolder = Dir(QStringLiteral("CDArt/Series"));
    SeasonCFolder = Dir(QStringLiteral("CDArt/Series/Seasons"));
    // The series disc is on disk, so only the season discs are missing.
    WriteFile(SeriesCFolder + QStringLiteral("75682.png"), server.Picture(QStringLiteral("png")));
    for (const TCase &c : cases) {
        FakeCDSeasons = c.seasons;
        // An empty FakeProgram counts as no maker program.
        FakeProgram = c.program ? program : QString();
        list.Clear();
        server.ClearRequests();
        AddSeries(QStringLiteral("75682"), QStringLiteral("Bones"), QStringLiteral("1|2"));
        // All five states OK, so only the missing season discs could make the update visit.
        for (QString TDBData::*state : {&TDBData::HCA, &TDBData::HCL, &TDBData::HBP, &TDBData::HAC, &TDBData::HCD})
            list.SetField(0, state, cStateOK);
        // The season banners are there; the season discs are not.
        WriteFile(SeasonBFolder + QStringLiteral("75682_s1.png"), server.Picture(QStringLiteral("png")));
        WriteFile(SeasonBFolder + QStringLiteral("75682_s2.png"), server.Picture(QStringLiteral("png")));

        EXPECT_TRUE(Run(gdbSeries, dmUpdate)) << c.situation;

        // One fanart.tv request when visited, none otherwise.
        EXPECT_EQ(server.RequestsTo(QStringLiteral("/fanart")).size(), c.visited ? 1 : 0) << c.situation;
        // The season 2 disc exists exactly when the update visited the series.
        EXPECT_EQ(QFileInfo::exists(SeasonCFolder + QStringLiteral("75682_s2.png")), c.visited) << c.situation;
    }
}

// ---------------------------------------------------------------------------
// Movies and collections

class MovieDownloadTest : public DownloadArtTest
{
protected:
    // Movies switched on with clear art and disc folders, and one movie with both states missing,
    // which every movie test starts from.
    void SetUp() override
    {
        DownloadArtTest::SetUp();
        Movies = true;
        MoviesFolder = Dir(QStringLiteral("ClearArt/Movies"));
        MoviesCFolder = Dir(QStringLiteral("CDArt/Movies"));
        list.Append(TDBData{.ID = QStringLiteral("tt0120737"), .Name = QStringLiteral("The Fellowship of the Ring"),
                            .HCA = cStateMissing, .HCD = cStateMissing});
    }
};

// Without a listed disc, dmAll makes and records a fake disc. A later update that finds a real
// disc at fanart.tv writes it over the fake and removes the record.
TEST_F(MovieDownloadTest, MovieWithoutADiscGetsARecordedFakeCDAndARealDiscRemovesTheRecord)
{
    UseFakeMaker(FakeCDMovies, FakeCDMoviesSource, FakeCDMoviesMask);
    // The first reply lists only movie art, no disc.
    ServeFanart(QStringLiteral("movies/tt0120737"),
                Reply({{QStringLiteral("movieart"), {{Pic(QStringLiteral("lotr-art.png"))}}}}));

    EXPECT_TRUE(Run(gdbMovies, dmAll));
    EXPECT_TRUE(QFileInfo::exists(MoviesCFolder + QStringLiteral("tt0120737.png")));
    EXPECT_EQ(list.Item(0).HCD, cStateOK);
    // The fake disc is recorded for this movie id and kind.
    EXPECT_TRUE(HasFakeCD(QStringLiteral("tt0120737"), gdbMovies));

    // The update method tries fanart.tv again for a recorded fake, and a real
    // disc replaces it.
    ServeFanart(QStringLiteral("movies/tt0120737"),
                Reply({{QStringLiteral("movieart"), {{Pic(QStringLiteral("lotr-art.png"))}}},
                       {QStringLiteral("moviedisc"), {{Pic(QStringLiteral("lotr-disc.png"))}}}}));
    // Clear art is marked OK, so the update visits the movie only because of its recorded fake
    // disc.
    list.SetField(0, &TDBData::HCA, cStateOK);
    EXPECT_TRUE(Run(gdbMovies, dmUpdate));
    // The disc now holds the server's PNG bytes instead of the JPEG copy.
    EXPECT_EQ(ReadFile(MoviesCFolder + QStringLiteral("tt0120737.png")), server.Picture(QStringLiteral("png")));
    // The record is gone once a real disc is saved.
    EXPECT_FALSE(HasFakeCD(QStringLiteral("tt0120737"), gdbMovies));
}

// With nothing served for the movie, the 404 is logged as an HTTP error. The job then logs that it
// tries a fake disc, makes it and records it.
TEST_F(MovieDownloadTest, NotFoundAtFanartMakesTheMoviesFakeCD)
{
    UseFakeMaker(FakeCDMovies, FakeCDMoviesSource, FakeCDMoviesMask);
    // No recorded reply: the double answers 404 as fanart.tv does.
    EXPECT_TRUE(Run(gdbMovies, dmAll));

    EXPECT_EQ(LogLinesOfType('E').filter(QStringLiteral("- HTTP Exception for tt0120737 The Fellowship of the Ring")).size(), 1);
    EXPECT_EQ(LogTexts().filter(QStringLiteral("] Try to create FakeCD ...")).size(), 1);
    EXPECT_TRUE(QFileInfo::exists(MoviesCFolder + QStringLiteral("tt0120737.png")));
    EXPECT_TRUE(HasFakeCD(QStringLiteral("tt0120737"), gdbMovies));
}

// A disc picture on disk is replaced by a fake only when it is a recorded
// fake itself, and never once Stop was pressed: a failed fetch does not say
// that the service has no disc.
struct TDiscCase {
    // Label streamed with each failure to name the case.
    const char *situation;
    const char *disc;  // the listed disc's address below /trouble/; "": no disc listed
    bool stopFirst;    // Stop while the picture before the disc is on its way (movies)
    bool stopAtDisc;   // Stop while the disc is on its way
    bool recordedFake; // the disc on disk is a recorded fake
};

// A real disc file survives any failed or missing fetch. The only exception is a recorded fake
// when the run was not stopped, which is replaced by a new fake. Both movies and albums are
// checked, with counters and states traced per case.
TEST_F(DownloadArtTest, ARealDiscIsNeverReplacedByAFake)
{
    // Six situations per kind; only the last may write over the disc, and only when no Stop is
    // involved.
    const TDiscCase cases[] = {
        {"a server error", "status/500", false, false, false},
        {"a picture failing its check", "html.png", false, false, false},
        {"a reply without the disc this time", "", false, false, false},
        {"Stop during the disc fetch", "stall.png", false, true, false},
        {"Stop during the clear art fetch", "status/500", true, false, false},
        {"a recorded fake makes way for a new one", "status/500", false, false, true},
    };
    const QString movieID = QStringLiteral("tt0120737");
    const QString albumID = QStringLiteral("2187d248-1a3b-35d0-a4ec-bead586ff547");
    // Movie and music both on; albums reuse the movie maker's source and mask below.
    Movies = Music = true;
    MoviesFolder = Dir(QStringLiteral("ClearArt/Movies"));
    MoviesCFolder = Dir(QStringLiteral("CDArt/Movies"));
    MusicFolderAlbums = Dir(QStringLiteral("CDArt/Music"));
    UseFakeMaker(FakeCDMovies, FakeCDMoviesSource, FakeCDMoviesMask);
    FakeCDMusic = true;
    FakeCDMusicSource = FakeCDMoviesSource;
    FakeCDMusicMask = FakeCDMoviesMask;
    // Starts unwatched; set per case before the run and cleared right after it, so nothing else
    // triggers Stop.
    QString TDBData::*stopOn = nullptr;
    StopWhenFetching(&stopOn);
    // real is a 5000-byte PNG, fake is the JPEG the copy maker writes, so a comparison tells which
    // one is on disk.
    const QByteArray real = server.Picture(QStringLiteral("png"), 5000);
    const QByteArray fake = server.Picture(QStringLiteral("jpg"));

    for (const TGetDB kind : {gdbMovies, gdbMusicAlbums}) {
        const bool movie = kind == gdbMovies;
        // Movies are recorded by id, albums by name, matching FakeCDRecorded calls elsewhere.
        const QString key = movie ? movieID : QStringLiteral("Fallen");
        const QString disc = movie ? MoviesCFolder + movieID + QStringLiteral(".png") : MusicFolderAlbums + QStringLiteral("Fallen.png");
        for (const TDiscCase &c : cases) {
            // Albums list nothing before the disc, so there is no earlier fetch to stop during.
            if (c.stopFirst && !movie)
                continue;
            const std::string situation = std::string(movie ? "movie: " : "album: ") + c.situation;
            list.Clear();
            // Each case starts with no record and a fresh real disc, so a fake from an earlier
            // case cannot carry over.
            ForgetFakeCD(key, kind);
            WriteFile(disc, real);
            // Recorded only in the last case: the real file is on disk, but the store calls it a
            // fake.
            if (c.recordedFake)
                RecordFakeCD(key, kind);
            QList<QPair<QString, QList<TEntry>>> arrays;
            // Albums are served with a null language, so their entries carry no "lang" member.
            const QString lang = movie ? QStringLiteral("en") : QString();
            if (movie)
                arrays.append({QStringLiteral("movieart"),
                               {{c.stopFirst ? Trouble(QStringLiteral("stall.png")) : Pic(QStringLiteral("art.png"))}}});
            // Tests the first character: "" means no disc array is served at all.
            if (*c.disc)
                arrays.append({movie ? QStringLiteral("moviedisc") : QStringLiteral("cdart"),
                               {{Trouble(QLatin1String(c.disc)), lang}}});
            ServeFanart(movie ? QStringLiteral("movies/") + movieID : QStringLiteral("music/albums/") + albumID, Reply(arrays));
            if (movie)
                list.Append(TDBData{.ID = movieID, .Name = QStringLiteral("The Fellowship of the Ring"),
                                    .HCA = cStateMissing, .HCD = cStateMissing});
            else
                list.Append(TDBData{.ID = albumID, .Name = QStringLiteral("Fallen"), .HCD = cStateMissing,
                                    .HFA = QStringLiteral("1"), .Add = QStringLiteral("Evanescence|Fallen")});
            // Picks the field whose "Get " text triggers Stop: the clear art for stopFirst, the
            // disc for stopAtDisc, otherwise none.
            stopOn = c.stopFirst ? &TDBData::HCA : c.stopAtDisc ? &TDBData::HCD : nullptr;

            EXPECT_TRUE(Run(kind, dmAll)) << situation;
            stopOn = nullptr;

            // A server error on a movie gives downloaded 1 (the clear art) and missing 1 (the
            // disc), with the disc left real. A recorded fake without Stop gives downloaded 2 and
            // the fake disc. Stop at an album's disc gives 0 and 0.
            const bool stopped = c.stopFirst || c.stopAtDisc;
            const bool fakeMade = c.recordedFake && !stopped;
            EXPECT_EQ(ReadFile(disc), fakeMade ? fake : real) << situation;
            // The record stays exactly as the case set it: kept for a recorded fake, never added
            // otherwise.
            EXPECT_EQ(FakeCDRecorded(key, kind), c.recordedFake) << situation;
            const int before = movie && !c.stopFirst ? 1 : 0; // the clear art
            EXPECT_EQ(CountDownloaded, before + (fakeMade ? 1 : 0)) << situation;
            // A stopped run counts nothing missing; otherwise the failed or absent disc counts
            // once.
            EXPECT_EQ(CountMissing, stopped ? 0 : 1) << situation;
            if (stopped) {
                EXPECT_TRUE(LogTexts().filter(QStringLiteral("Fake:")).isEmpty()) << situation;
                // Stopped runs leave HCD as it was. Otherwise HCD becomes OK, because a disc file,
                // real or fake, is there.
                EXPECT_EQ(list.Item(0).HCD, cStateMissing) << situation << ": the state as it was";
            } else {
                EXPECT_EQ(list.Item(0).HCD, cStateOK) << situation << ": the disc there";
            }
            // A fresh log per case, so the "Fake:" check sees only this case's lines.
            RestartLog();
        }
    }
}

// A 404 from fanart.tv may lead to a fake disc: the line saying so is
// written under the general conditions, then the kind decides.
struct TNotFoundCase {
    // Names the case in the failure output.
    const char *situation;
    TGetDB kind;
    bool kindSwitch;  // FakeCDSeries, FakeCDMovies, FakeCDMusic
    bool discThere;
    // Whether the "Try to create FakeCD" line should be written.
    bool tryLine;
    // Whether the maker should run and leave a disc.
    bool fakeMade;
};

TEST_F(DownloadArtTest, NotFoundTriesAFakeCDUnderTheGeneralConditions)
{
    // The try line follows the general conditions: a missing disc on a kind that takes fake discs,
    // whatever the kind's own switch. Collections never get it, and an existing disc prevents it.
    // The maker runs only when the kind's switch is on as well.
    const TNotFoundCase cases[] = {
        {"series", gdbSeries, true, false, true, true},
        {"series with its disc there", gdbSeries, true, true, false, false},
        {"album", gdbMusicAlbums, true, false, true, true},
        {"movie with its fake switch off", gdbMovies, false, false, true, false},
        {"collection", gdbMoviesCollections, true, false, false, false},
    };
    // Every kind on, each with a disc folder, and one source and mask shared by all three fake
    // switches.
    Series = Movies = MoviesCollections = Music = true;
    SeriesCFolder = Dir(QStringLiteral("CDArt/Series"));
    MoviesCFolder = Dir(QStringLiteral("CDArt/Movies"));
    MusicFolderAlbums = Dir(QStringLiteral("CDArt/Music"));
    MoviesCollectionsCFolder = Dir(QStringLiteral("CDArt/Collections"));
    UseFakeMaker(FakeCDSeries, FakeCDSeriesSource, FakeCDSeriesMask);
    FakeCDMoviesSource = FakeCDMusicSource = FakeCDSeriesSource;
    FakeCDMoviesMask = FakeCDMusicMask = FakeCDSeriesMask;
    for (const TNotFoundCase &c : cases) {
        // One value drives the series, movie and music switches; collections have no switch among
        // them.
        FakeCDSeries = FakeCDMovies = FakeCDMusic = c.kindSwitch;
        list.Clear();
        // Nothing recorded: the double answers 404 as fanart.tv does.
        switch (c.kind) {
        case gdbSeries:
            list.Append(TDBData{.ID = QStringLiteral("404001"), .Name = QStringLiteral("Unknown"), .HCD = cStateMissing});
            break;
        case gdbMovies:
            list.Append(TDBData{.ID = QStringLiteral("tt0404002"), .Name = QStringLiteral("Unknown"), .HCD = cStateMissing});
            break;
        case gdbMoviesCollections:
            // A collection's ID is "-" and its number sits in Add, as in the collection tests.
            list.Append(TDBData{.ID = QStringLiteral("-"), .Name = QStringLiteral("Unknown Collection"),
                                .HCD = cStateMissing, .Add = QStringLiteral("404003")});
            break;
        default:
            list.Append(TDBData{.ID = QStringLiteral("00000000-0000-0000-0000-000000404004"), .Name = QStringLiteral("Unknown"),
                                .HCD = cStateMissing, .HFA = QStringLiteral("1"), .Add = QStringLiteral("Nobody|Unknown")});
            break;
        }
        // The disc path comes from the same naming helper the job uses, with the "CDArt" kind of
        // the case's kind.
        const TPictureKind &discKind = *FindPictureKind(c.kind, QLatin1String("CDArt"));
        const QString disc = PicturePath(discKind, list.Item(0));
        if (c.discThere)
            WriteFile(disc, server.Picture(QStringLiteral("png"), 5000));

        EXPECT_TRUE(Run(c.kind, dmAll)) << c.situation;

        // Exactly one try line, or none.
        EXPECT_EQ(LogTexts().filter(QStringLiteral("Try to create FakeCD")),
                  c.tryLine ? QStringList{QStringLiteral("- HTTP [Not Found] Try to create FakeCD ...")} : QStringList())
            << c.situation;
        // "Fake: Execute" is logged once per maker run.
        EXPECT_EQ(LogTexts().filter(QStringLiteral("  Fake: Execute ")).size(), c.fakeMade ? 1 : 0) << c.situation;
        // The disc is there if it was made or was there before.
        EXPECT_EQ(QFileInfo::exists(disc), c.fakeMade || c.discThere) << c.situation;
        if (c.kind == gdbMusicAlbums) {
            // Albums are recorded by name, so the record is checked under the item's name.
            EXPECT_EQ(FakeCDRecorded(list.Item(0).Name, c.kind), c.fakeMade) << c.situation;
        }
        // A fresh log per case, so each filter sees only this case.
        RestartLog();
    }
}

class CollectionDownloadTest : public DownloadArtTest
{
protected:
    // Collections switched on with clear art and poster folders; items are added by each test.
    void SetUp() override
    {
        DownloadArtTest::SetUp();
        MoviesCollections = true;
        MoviesCollectionsFolder = Dir(QStringLiteral("ClearArt/Collections"));
        MoviesCollectionsPFolder = Dir(QStringLiteral("Posters/Collections"));
    }
};

// fanart.tv lists only clear art. The poster comes from the stored TMDB poster path, fetched at
// two sizes into two files under the collection's file-safe name.
TEST_F(CollectionDownloadTest, CollectionWithoutAFanartPosterGetsTheStoredTMDBPosterAndItsThumbnail)
{
    ServeFanart(QStringLiteral("movies/86311"),
                Reply({{QStringLiteral("hdmovieclearart"), {{Pic(QStringLiteral("avengers-art.png"))}}}}));
    // Both store entries are keyed by the collection's name as shown in the list.
    SetTMDBID(QStringLiteral("The Avengers: Collection"), QStringLiteral("86311"));
    SetPoster(QStringLiteral("The Avengers: Collection"), QStringLiteral("/yFSIUVTCvgYrpalUktulvk3Gi5Y.jpg"));
    // ID "-" with the TMDB collection number in Add, which becomes the fanart.tv movies path.
    list.Append(TDBData{.ID = QStringLiteral("-"), .Name = QStringLiteral("The Avengers: Collection"),
                        .Add = QStringLiteral("86311")});

    EXPECT_TRUE(Run(gdbMoviesCollections, dmAll));

    // Collections are named after their safe name.
    EXPECT_TRUE(QFileInfo::exists(MoviesCollectionsFolder + QStringLiteral("The Avengers_ Collection.png")));
    EXPECT_TRUE(QFileInfo::exists(MoviesCollectionsPFolder + QStringLiteral("The Avengers_ CollectionL.jpg")));
    EXPECT_TRUE(QFileInfo::exists(MoviesCollectionsPFolder + QStringLiteral("The Avengers_ Collection.jpg")));
    // The stored path is requested at w780 first, then at w342.
    EXPECT_EQ(Requested(QStringLiteral("/tmdbimage")),
              (QStringList{QStringLiteral("/tmdbimage/t/p/w780/yFSIUVTCvgYrpalUktulvk3Gi5Y.jpg"),
                           QStringLiteral("/tmdbimage/t/p/w342/yFSIUVTCvgYrpalUktulvk3Gi5Y.jpg")}));
    // HFC ends OK once the poster files are written.
    EXPECT_EQ(list.Item(0).HFC, cStateOK);
    EXPECT_EQ(Requested(QStringLiteral("/fanart")), QStringList{QStringLiteral("/fanart/v3/movies/86311")});
}

// Collections without a number make the job search TMDB first. A 401 there is logged once as a
// refused key naming "TMDBAPIKey", and no later request of either service follows.
TEST_F(CollectionDownloadTest, ARefusedTMDBKeyEndsTheRunWithOneWord)
{
    server.Serve(QStringLiteral("/tmdb/3/search/collection"), {},
                 TCannedReply{401, R"({"status_code":7,"status_message":"Invalid API key"})", "application/json", {}});
    // Neither item carries a number in Add.
    for (const char *name : {"Alien Collection", "Star Wars Collection"})
        list.Append(TDBData{.ID = QStringLiteral("-"), .Name = QLatin1String(name)});

    EXPECT_TRUE(Run(gdbMoviesCollections, dmAll));

    // One TMDB request only: the second collection is never searched.
    EXPECT_EQ(server.RequestsTo(QStringLiteral("/tmdb/")).size(), 1);
    const QStringList said = LogLinesOfType('E').filter(QStringLiteral("refused the key"));
    ASSERT_EQ(said.size(), 1);
    EXPECT_TRUE(said.first().contains(QStringLiteral("TMDBAPIKey")));
    // With no number found, no fanart.tv request is made.
    EXPECT_TRUE(server.RequestsTo(QStringLiteral("/fanart")).isEmpty());
}

// ---------------------------------------------------------------------------
// Music

class ArtistDownloadTest : public DownloadArtTest
{
protected:
    // Music switched on with clear art, thumbs and background folders, and one artist with clear
    // art missing.
    void SetUp() override
    {
        DownloadArtTest::SetUp();
        Music = true;
        MusicFolder = Dir(QStringLiteral("ClearArt/Music"));
        ThumbsFolder = Dir(QStringLiteral("Thumbs"));
        MusicFolderBackground = Dir(QStringLiteral("Thumbs/Skin FanArt/Scraper/Music"));
        list.Append(TDBData{.ID = kID, .Name = QStringLiteral("Kasabian"), .HCA = cStateMissing});
    }
    // Backgrounds are named after the artist's name with the picture id in brackets.
    QString Background(int id) const
    {
        return MusicFolderBackground + QStringLiteral("Kasabian (%1).jpg").arg(id);
    }
    // A logo, a thumbnail and five backgrounds with the picture ids 1 to 5.
    void ServeArtist()
    {
        // Ids 1 to 5 are set explicitly, so file names do not depend on Reply's counter.
        QList<TEntry> backgrounds;
        for (int i = 1; i <= 5; ++i)
            backgrounds.append({Pic(QStringLiteral("bg%1.jpg").arg(i)), QString(), QString(), QString::number(i)});
        // Logo, thumbnail and five backgrounds, served at the artist's id.
        ServeFanart(QStringLiteral("music/") + kID,
                    Reply({{QStringLiteral("musiclogo"), {{Pic(QStringLiteral("logo.png")), QString()}}},
                           {QStringLiteral("artistthumb"), {{Pic(QStringLiteral("thumb.jpg")), QString()}}},
                           {QStringLiteral("artistbackground"), backgrounds}}));
    }
    // Used both as the fanart.tv path and as the item's ID.
    const QString kID = QStringLiteral("f4a31f0a-51dd-4fa7-986d-3095c40c5ed9");
};

// With a count of 3, background 1 is on disk and is logged as already there. Background 2 is
// recorded and not fetched again, though its file is gone. Only background 3 is fetched, and 4 and
// 5 are never asked for.
TEST_F(ArtistDownloadTest, BackgroundsUpToTheCountSkippingPresentAndRecordedOnes)
{
    ServeArtist();
    MusicBackCount = 3;
    // Turns on the artist thumbnail as well.
    MusicArtist = true;
    // Background 1 is on disk; 2 was saved once and deleted by the user.
    WriteFile(Background(1), server.Picture(QStringLiteral("jpg")));
    // Recorded relative to the thumbs folder.
    AddBackground(QStringLiteral("Kasabian"), QDir::toNativeSeparators(QStringLiteral("Skin FanArt/Scraper/Music/Kasabian (2).jpg")),
                  gdbMusic);

    // dmAll run over the single artist item.
    EXPECT_TRUE(Run(gdbMusic, dmAll));

    const QStringList pictures = Requested(QStringLiteral("/pictures"));
    EXPECT_TRUE(pictures.contains(QStringLiteral("/pictures/bg3.jpg")));
    for (const char *never : {"/pictures/bg1.jpg", "/pictures/bg2.jpg", "/pictures/bg4.jpg", "/pictures/bg5.jpg"})
        EXPECT_FALSE(pictures.contains(QLatin1String(never))) << never;
    // The fetched background is written; the recorded one is not brought back.
    EXPECT_TRUE(QFileInfo::exists(Background(3)));
    EXPECT_FALSE(QFileInfo::exists(Background(2)));
    // HFA reads "2" after this run.
    EXPECT_EQ(list.Item(0).HFA, QStringLiteral("2"));
    // Set because a new background was saved.
    EXPECT_TRUE(NewArtistBackdrops);
    EXPECT_TRUE(LogTexts().contains(QStringLiteral("  [SE]: ") + Background(1) + QStringLiteral(" already have/downloaded.")));
    // Logo and thumbnail (with its small copy from "/preview").
    EXPECT_TRUE(QFileInfo::exists(MusicFolder + QStringLiteral("Kasabian.png")));
    // Thumbnails live in "Music/Artists" below the thumbs folder.
    const QString thumbs = ThumbsFolder + QDir::toNativeSeparators(QStringLiteral("Music/Artists/"));
    EXPECT_TRUE(QFileInfo::exists(thumbs + QStringLiteral("KasabianL.jpg")));
    // The small copy is fetched from the thumbnail's address plus "/preview".
    EXPECT_TRUE(pictures.contains(QStringLiteral("/pictures/thumb.jpg/preview")));
    // fanart.tv requests for music carry this Referer.
    EXPECT_EQ(server.RequestsTo(QStringLiteral("/fanart")).first().Header(QStringLiteral("Referer")), cRefererMusicBrainz);
}

// A picture id becomes part of a file name and of a stored path: only the
// forms the service gives are taken.
TEST_F(ArtistDownloadTest, BackgroundIDsThatAreNoIDsNeverBecomeFileNames)
{
    // (Three levels up is still inside the test's folder.)
    const QStringList refused = {QStringLiteral("x/../../../OUTSIDE"), QStringLiteral("..\\..\\OUTSIDE"),
                                 QStringLiteral("C:OUTSIDE"), QStringLiteral("a b"), QString(65, QLatin1Char('a'))};
    // Each bad id gets its own picture address, so a request for it would show up.
    QList<TEntry> backgrounds;
    for (int i = 0; i < refused.size(); ++i)
        backgrounds.append({Pic(QStringLiteral("bad%1.jpg").arg(i)), QString(), QString(), refused.at(i)});
    backgrounds.append({Pic(QStringLiteral("digits.jpg")), QString(), QString(), QStringLiteral("12345")});
    backgrounds.append({Pic(QStringLiteral("token.jpg")), QString(), QString(), QStringLiteral("aB3_x-9")});
    ServeFanart(QStringLiteral("music/") + kID, Reply({{QStringLiteral("artistbackground"), backgrounds}}));
    // Clear art and thumbnail are off, so only the background handling is under test.
    MusicBackCount = -1;
    MusicFolder.clear();
    MusicArtist = false;

    // dmAll run over the served backgrounds.
    EXPECT_TRUE(Run(gdbMusic, dmAll));

    // The background folder holds exactly the two accepted files, in name order.
    EXPECT_EQ(QDir(MusicFolderBackground).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name),
              (QStringList{QStringLiteral("Kasabian (12345).jpg"), QStringLiteral("Kasabian (aB3_x-9).jpg")}));
    QStringList everything;
    // The walk covers the whole test folder with hidden files and subfolders, so a file that
    // escaped the background folder would still be found here.
    QDirIterator it(Folder(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        everything.append(it.next());
    EXPECT_TRUE(everything.filter(QStringLiteral("OUTSIDE")).isEmpty()) << qPrintable(everything.join('\n'));
    // Bad ids are not requested at all; only the two accepted pictures are.
    EXPECT_EQ(Requested(QStringLiteral("/pictures")),
              (QStringList{QStringLiteral("/pictures/digits.jpg"), QStringLiteral("/pictures/token.jpg")}));
    // One "Wrong picture id" line per refused id: five.
    EXPECT_EQ(LogTexts().filter(QStringLiteral("  Background: Wrong picture id [")).size(), refused.size());
    // Refused ids are not counted as missing.
    EXPECT_EQ(CountMissing, 0);
    EXPECT_EQ(list.Item(0).HFA, QStringLiteral("2"));
}

// A MusicBrainz look-up leaves HCA "-": the update method keeps the logo and
// banner on disk all the same.
TEST_F(ArtistDownloadTest, UpdateKeepsTheLogoAndBannerOnDisk)
{
    // Banner on, backgrounds and thumbnail off, so logo and banner are the only pictures.
    MusicFolderBanner = Dir(QStringLiteral("Banner/Music"));
    MusicFolderBackground.clear();
    MusicArtist = false;
    ServeFanart(QStringLiteral("music/") + kID,
                Reply({{QStringLiteral("musiclogo"), {{Pic(QStringLiteral("logo.png")), QString()}}},
                       {QStringLiteral("musicbanner"), {{Pic(QStringLiteral("banner.png")), QString()}}}}));
    // The user's own 5000-byte PNG for both files.
    const QByteArray mine = server.Picture(QStringLiteral("png"), 5000);
    WriteFile(MusicFolder + QStringLiteral("Kasabian.png"), mine);
    WriteFile(MusicFolderBanner + QStringLiteral("Kasabian.png"), mine);
    // HBP marked missing so the update has a reason to visit.
    list.SetField(0, &TDBData::HBP, cStateMissing);

    // Update run with both files already on disk.
    EXPECT_TRUE(Run(gdbMusic, dmUpdate));

    EXPECT_EQ(ReadFile(MusicFolder + QStringLiteral("Kasabian.png")), mine);
    EXPECT_EQ(ReadFile(MusicFolderBanner + QStringLiteral("Kasabian.png")), mine);
    // No picture is fetched; both states become OK from the files on disk, and nothing is counted.
    EXPECT_TRUE(Requested(QStringLiteral("/pictures")).isEmpty());
    EXPECT_EQ(list.Item(0).HCA, cStateOK);
    EXPECT_EQ(list.Item(0).HBP, cStateOK);
    EXPECT_EQ(CountMissing + CountDownloaded, 0);

    // The other methods download over them, as for every kind.
    EXPECT_TRUE(Run(gdbMusic, dmAll));
    EXPECT_EQ(ReadFile(MusicFolder + QStringLiteral("Kasabian.png")), server.Picture(QStringLiteral("png")));
}

// An existing artist thumbnail survives all three methods, and its full-size picture is never
// requested.
TEST_F(ArtistDownloadTest, AnArtistThumbnailThatExistsIsNeverReplaced)
{
    ServeArtist();
    MusicArtist = true;
    MusicFolderBackground.clear();
    const QString thumb = ThumbsFolder + QDir::toNativeSeparators(QStringLiteral("Music/Artists/KasabianL.jpg"));
    // The thumbnail file exists with non-picture content before any run.
    WriteFile(thumb, "mine");
    for (const int method : {dmAll, dmSingle, dmUpdate}) {
        // Focus on row 0 for dmSingle, and clear art marked missing so dmUpdate visits too.
        list.SetFocusedRow(0);
        list.SetField(0, &TDBData::HCA, cStateMissing);
        EXPECT_TRUE(Run(gdbMusic, method));
        // The method number names the failing run.
        EXPECT_EQ(ReadFile(thumb), QByteArray("mine")) << method;
    }
    // Checked across all three runs: the full thumbnail address was never requested.
    EXPECT_FALSE(Requested(QStringLiteral("/pictures")).contains(QStringLiteral("/pictures/thumb.jpg")));
}

class AlbumDownloadTest : public DownloadArtTest
{
protected:
    // Music switched on with the album disc folder, and one album with HCD missing, HFA "2" and
    // the artist and album name in Add.
    void SetUp() override
    {
        DownloadArtTest::SetUp();
        Music = true;
        MusicFolderAlbums = Dir(QStringLiteral("CDArt/Music"));
        list.Append(TDBData{.ID = kID, .Name = QStringLiteral("Fallen"), .HCD = cStateMissing, .HFA = QStringLiteral("2"),
                            .Add = QStringLiteral("Evanescence|Fallen")});
    }
    // Two disc entries listed disc 2 first, then disc 1, each with a "disc" member and no
    // language.
    void ServeDiscs()
    {
        ServeFanart(QStringLiteral("music/albums/") + kID,
                    Reply({{QStringLiteral("cdart"),
                            {{Pic(QStringLiteral("disc-b.png")), QString(), QStringLiteral("\"disc\": \"2\"")},
                             {Pic(QStringLiteral("disc-a.png")), QString(), QStringLiteral("\"disc\": \"1\"")}}}}));
    }
    // Files in the album folder named after the album with the given suffix, e.g. ".CD1.png".
    QString Disc(const QString &suffix) const { return MusicFolderAlbums + QStringLiteral("Fallen") + suffix; }
    // Used both as the fanart.tv path and as the item's ID.
    const QString kID = QStringLiteral("2187d248-1a3b-35d0-a4ec-bead586ff547");
};

// With HFA "2", the main disc is taken from the first listed entry (disc-b), then one picture per
// disc is matched by the "disc" member, making 3 downloads.
TEST_F(AlbumDownloadTest, TwoDiscAlbumGetsTheMainDiscAndOnePicturePerDisc)
{
    ServeDiscs();
    EXPECT_TRUE(Run(gdbMusicAlbums, dmAll));

    // disc-b serves both the main disc and disc 2, so it is requested twice.
    EXPECT_EQ(Requested(QStringLiteral("/pictures")),
              (QStringList{QStringLiteral("/pictures/disc-b.png"), QStringLiteral("/pictures/disc-a.png"),
                           QStringLiteral("/pictures/disc-b.png")}));
    for (const char *suffix : {".png", ".CD1.png", ".CD2.png"})
        EXPECT_TRUE(QFileInfo::exists(Disc(QLatin1String(suffix)))) << suffix;
    EXPECT_EQ(list.Item(0).HCD, cStateOK);
    EXPECT_EQ(CountDownloaded, 3);
}

// The update fetches only the disc 2 picture that is missing and leaves the user's main and disc 1
// files as they are, although HCD is already OK.
TEST_F(AlbumDownloadTest, UpdateWithTheFirstDiscPresentFetchesOnlyTheSecond)
{
    ServeDiscs();
    const QByteArray mine = server.Picture(QStringLiteral("png"), 4000);
    WriteFile(Disc(QStringLiteral(".png")), mine);
    WriteFile(Disc(QStringLiteral(".CD1.png")), mine);
    // HCD is OK, yet the update still fetches the missing disc 2 picture.
    list.SetField(0, &TDBData::HCD, cStateOK);

    EXPECT_TRUE(Run(gdbMusicAlbums, dmUpdate));

    EXPECT_EQ(Requested(QStringLiteral("/pictures")), QStringList{QStringLiteral("/pictures/disc-b.png")});
    EXPECT_TRUE(QFileInfo::exists(Disc(QStringLiteral(".CD2.png"))));
    EXPECT_EQ(ReadFile(Disc(QStringLiteral(".png"))), mine);
    EXPECT_EQ(ReadFile(Disc(QStringLiteral(".CD1.png"))), mine);
}

// An album reply with only a cover and HFA "1" gives one fake main disc, recorded under the
// album's name.
TEST_F(AlbumDownloadTest, AlbumWithoutCDArtGetsARecordedFakeCD)
{
    UseFakeMaker(FakeCDMusic, FakeCDMusicSource, FakeCDMusicMask);
    // HFA "1", so only the main disc is wanted.
    list.SetField(0, &TDBData::HFA, QStringLiteral("1"));
    ServeFanart(QStringLiteral("music/albums/") + kID,
                Reply({{QStringLiteral("albumcover"), {{Pic(QStringLiteral("cover.jpg")), QString()}}}}));

    EXPECT_TRUE(Run(gdbMusicAlbums, dmAll));

    EXPECT_TRUE(QFileInfo::exists(Disc(QStringLiteral(".png"))));
    EXPECT_EQ(list.Item(0).HCD, cStateOK);
    EXPECT_TRUE(HasFakeCD(QStringLiteral("Fallen"), gdbMusicAlbums));
}

// ---------------------------------------------------------------------------

TEST_F(SeriesDownloadTest, APictureThatFailsTheStructuralCheckIsNotSaved)
{
    // One bit changed inside the image data: the picture still has every
    // chunk, but its checksum no longer matches.
    QByteArray broken = server.Picture(QStringLiteral("png"));
    // indexOf returns the start of the "IDAT" type tag. The chunk data begins 4 bytes later, so +6
    // is the third data byte; if the tag is at 37, the flipped byte is 43.
    const qsizetype at = broken.indexOf("IDAT") + 6;
    // A missing tag gives indexOf -1 and `at` = 5; this check stops the test before it writes at a
    // wrong index.
    ASSERT_GT(at, 6);
    // Flipping one bit keeps every chunk in place but no longer matches the stored checksum.
    broken[at] = char(broken.at(at) ^ 0x10);
    // Served at the address that Pic("broken.png") points to.
    server.Serve(QStringLiteral("/pictures/broken.png"), {}, TCannedReply{200, broken, "image/png", {}});
    ServeFanart(QStringLiteral("tv/75682"),
                Reply({{QStringLiteral("hdclearart"), {{Pic(QStringLiteral("broken.png"))}}}}));
    AddSeries(QStringLiteral("75682"), QStringLiteral("Bones"), QString());

    // dmAll run whose only listed picture is the broken one.
    EXPECT_TRUE(Run(gdbSeries, dmAll));

    EXPECT_FALSE(QFileInfo::exists(SeriesFolder + QStringLiteral("75682.png")));
    // Not even a partial or temporary file is left in the clear art folder.
    EXPECT_EQ(QDir(SeriesFolder).entryList(QDir::Files), QStringList());
    // The state stays missing and nothing is counted as downloaded.
    EXPECT_EQ(list.Item(0).HCA, cStateMissing);
    EXPECT_EQ(CountDownloaded, 0);
}

} // namespace
