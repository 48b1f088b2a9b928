#include "app/uStartup.h"
#include "common/uConst.h"
#include "common/uLogging.h"
#include "common/uSecure.h"
#include "config/uSettings.h"
#include "platform/uPlatform.h"
#include "uSettingsFixture.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

using namespace QuorTest;

namespace {

class SettingsTest : public SettingsFixture {};

// A value of the row's type that differs from its default.  Texts carry what
// a settings file must escape: quotes, separators, brackets, a line break,
// blanks at both ends, characters beyond ASCII.  The personal key is
// scrambled through Latin-1, so it stays within that.
QVariant nonDefaultValue(const TSettingRow &row)
{
    const QString name = QLatin1String(row.name);
    switch (row.kind) {
    case TSettingKind::Flag:
        return !row.defaultValue.toBool();
    case TSettingKind::Integer:
        return row.defaultValue.toInt() + 7;
    case TSettingKind::Text:
        return QStringLiteral(" \"%1\" ; a=b, c\\d #x [s]\nzwei \u00e9\u20ac ").arg(name);
    case TSettingKind::Secret:
        return QStringLiteral(" key \"%1\" ;=, \u00e9 ").arg(name);
    }
    return QVariant();
}

QStringList logLines()
{
    return LogLines(Platform::ProgramFilePath(QStringLiteral(".log")));
}

TEST_F(SettingsTest, EmptyStoreGivesDefaultsAndWritesOnlyVersion)
{
    LoadSettings();

    for (const TSettingRow &row : SettingsTable())
        EXPECT_EQ(row.Value(), row.defaultValue) << row.name;
    const auto store = ReadStore();
    EXPECT_EQ(store->allKeys(), QStringList{QStringLiteral("Version")});
    EXPECT_EQ(store->value(QStringLiteral("Version")).toString(), VersionText() + QStringLiteral(" M-O"));
}

TEST_F(SettingsTest, FirstSaveWritesEveryValueOfTheTable)
{
    LoadSettings();
    ASSERT_TRUE(SaveSettings());

    // Except the personal key: without a credential store and without a
    // value in the file the load did not learn it, so there is nothing to save.
    const auto store = ReadStore();
    const QStringList keys = store->allKeys();
    for (const TSettingRow &row : SettingsTable())
        EXPECT_EQ(keys.contains(QLatin1String(row.name)), row.kind != TSettingKind::Secret) << row.name;
    EXPECT_EQ(store->value(QStringLiteral("Version")).toString(), SettingsVersion());
    EXPECT_EQ(keys.size(), qsizetype(SettingsTable().size()));
}

TEST_F(SettingsTest, FlagsAreSavedAsOneAndZero)
{
    Series = true;
    SeriesRandom = false;
    ASSERT_TRUE(SaveSettings());

    const QString text = QString::fromUtf8(ReadFile(StorePath()));
    EXPECT_TRUE(text.contains(QStringLiteral("\nSeries=1\n"))) << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("\nSeriesRandom=0\n"))) << qPrintable(text);
}

TEST_F(SettingsTest, SaveThenLoadRoundTripsEveryValue)
{
    std::vector<QVariant> expected;
    for (const TSettingRow &row : SettingsTable()) {
        expected.push_back(nonDefaultValue(row));
        row.SetValue(expected.back());
        ASSERT_NE(row.Value(), row.defaultValue) << row.name;
    }
    ASSERT_TRUE(SaveSettings());

    ResetSettingsToDefaults();
    LoadSettings();

    size_t i = 0;
    for (const TSettingRow &row : SettingsTable())
        EXPECT_EQ(row.Value(), expected[i++]) << row.name;
}

struct TFormerCase {
    const char *situation;
    bool mainExists;
    const char *seriesFolder; // after the load
    bool formerRemains;
};

void PrintTo(const TFormerCase &c, std::ostream *out)
{
    *out << c.situation;
}

class FormerStoreTest : public SettingsFixture, public ::testing::WithParamInterface<TFormerCase> {};

TEST_P(FormerStoreTest, MovedOnlyWhenTheMainStoreIsMissing)
{
    const TFormerCase &c = GetParam();
    WriteStore(QStringLiteral("[General]\nSeriesFolder=/former/series/\nMonitorInt=9\n[log]\nDebug=3\n"),
               QStringLiteral("Quor Downloader"));
    if (c.mainExists)
        WriteStore(QStringLiteral("[General]\nSeriesFolder=/main/series/\n"));

    LoadSettings();

    EXPECT_EQ(SeriesFolder, QLatin1String(c.seriesFolder));
    EXPECT_EQ(QFileInfo::exists(StorePath(QStringLiteral("Quor Downloader"))), c.formerRemains);
    const auto store = ReadStore();
    if (c.mainExists) {
        EXPECT_EQ(MonitorInt, 5);
        EXPECT_FALSE(store->contains(QStringLiteral("log/Debug")));
    } else {
        // every value and the groups came along, the log's options too
        EXPECT_EQ(MonitorInt, 9);
        EXPECT_EQ(store->value(QStringLiteral("log/Debug")).toInt(), 3);
        EXPECT_EQ(store->value(QStringLiteral("SeriesFolder")).toString(), QStringLiteral("/former/series/"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FormerStoreTest,
    ::testing::Values(TFormerCase{"only_former", false, "/former/series/", false},
                      TFormerCase{"both", true, "/main/series/", true}),
    [](const auto &info) { return std::string(info.param.situation); });

struct TRenameCase {
    const char *situation;
    const char *stored;
    int youtubeMax;
    bool oldRemains;
};

void PrintTo(const TRenameCase &c, std::ostream *out)
{
    *out << c.situation;
}

class RenameTest : public SettingsFixture, public ::testing::WithParamInterface<TRenameCase> {};

TEST_P(RenameTest, OldNameRenamedUnlessTheNewOneExists)
{
    const TRenameCase &c = GetParam();
    WriteStore(QStringLiteral("[General]\n") + QLatin1String(c.stored));

    LoadSettings();

    EXPECT_EQ(YoutubeMax, c.youtubeMax);
    const auto store = ReadStore();
    EXPECT_EQ(store->contains(QStringLiteral("YotubeMax")), c.oldRemains);
    EXPECT_TRUE(store->contains(QStringLiteral("YoutubeMax")));
    if (!c.oldRemains) {
        EXPECT_EQ(store->value(QStringLiteral("YoutubeMax")).toInt(), 7);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RenameTest,
                         ::testing::Values(TRenameCase{"old_only", "YotubeMax=7\n", 7, false},
                                           TRenameCase{"both", "YotubeMax=7\nYoutubeMax=9\n", 9, true}),
                         [](const auto &info) { return std::string(info.param.situation); });

TEST_F(SettingsTest, EveryOldYotubeNameReachesItsSetting)
{
    WriteStore(QStringLiteral("[General]\nYotube=1\nYotubeMiss=1\nYotubeProgram=yt-dlp\nYotubeParameter=-x\n"
                              "YotubeFolder=/videos/\nYotubeMask=%track%.mkv\nYotubeTopTracks=1\nYotubeMax=7\n"
                              "YotubePlayCount=12\nYotubeListeners=34\n"));

    LoadSettings();

    EXPECT_TRUE(Youtube);
    EXPECT_TRUE(YoutubeMiss);
    EXPECT_EQ(YoutubeProgram, QStringLiteral("yt-dlp"));
    EXPECT_EQ(YoutubeParameter, QStringLiteral("-x"));
    EXPECT_EQ(YoutubeFolder, QStringLiteral("/videos/"));
    EXPECT_EQ(YoutubeMask, QStringLiteral("%track%.mkv"));
    EXPECT_TRUE(YoutubeTopTracks);
    EXPECT_EQ(YoutubeMax, 7);
    EXPECT_EQ(YoutubePlayCount, 12);
    EXPECT_EQ(YoutubeListeners, 34);
    for (const QString &key : ReadStore()->allKeys())
        EXPECT_FALSE(key.startsWith(QStringLiteral("Yotube"))) << qPrintable(key);
}

class FanartLangTest : public SettingsFixture, public ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(FanartLangTest, OutOfRangeLoadsAsAll)
{
    WriteStore(QStringLiteral("[General]\nFanartLang=%1\n").arg(GetParam().first));
    LoadSettings();
    EXPECT_EQ(FanartLang, GetParam().second);
}

INSTANTIATE_TEST_SUITE_P(Values, FanartLangTest,
                         ::testing::Values(std::pair{0, 1}, std::pair{25, 1}, std::pair{-3, 1}, std::pair{24, 24},
                                           std::pair{1, 1}, std::pair{2, 2}),
                         [](const auto &info) {
                             const int stored = info.param.first;
                             return (stored < 0 ? std::string("minus") : std::string("stored")) + std::to_string(std::abs(stored));
                         });

struct TSeasonCase {
    const char *situation;
    const char *series;   // stored series folder; "<bin>" stands for the program's folder, "<root>" for its parent
    const char *season;   // stored season folder
    const char *expected; // season folder after the load
};

void PrintTo(const TSeasonCase &c, std::ostream *out)
{
    *out << c.situation;
}

class SeasonFolderTest : public SettingsFixture, public ::testing::WithParamInterface<TSeasonCase> {};

TEST_P(SeasonFolderTest, DerivedOnlyWhenEmpty)
{
    const TSeasonCase &c = GetParam();
    const QString bin = ProgramFolder();
    const auto expand = [&](const char *text) {
        return QString::fromUtf8(text).replace(QStringLiteral("<bin>"), bin).replace(QStringLiteral("<root>"), Folder());
    };
    // Relative folders resolve against the current folder; the program's
    // folder is the usual one.
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(bin));
    for (const auto &[seriesName, seasonName] :
         {std::pair{"SeriesCFolder", "SeasonCFolder"}, std::pair{"SeriesBFolder", "SeasonBFolder"}}) {
        ResetSettingsToDefaults();
        QSettings store(StorePath(), QSettings::IniFormat);
        store.clear();
        store.setValue(QLatin1String(seriesName), expand(c.series));
        store.setValue(QLatin1String(seasonName), expand(c.season));
        store.sync();

        LoadSettings();

        EXPECT_EQ(FindSetting(QLatin1String(seasonName))->Value().toString(), expand(c.expected)) << seasonName;
    }
    QDir::setCurrent(previous);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SeasonFolderTest,
    ::testing::Values(
        TSeasonCase{"absolute", "/thumbs/CDArt/Series/", "", "/thumbs/CDArt/Seasons/"},
        TSeasonCase{"absolute_without_delimiter", "/thumbs/CDArt/Series", "", "/thumbs/CDArt/Seasons/"},
        TSeasonCase{"relative_below_program", "Art/CDArt/Series/", "", "Art/CDArt/Seasons/"},
        TSeasonCase{"absolute_below_program", "<bin>/Art/Banner/Series/", "", "Art/Banner/Seasons/"},
        TSeasonCase{"relative_above_program", "../Thumbs/Series/", "", "<root>/Thumbs/Seasons/"},
        TSeasonCase{"program_folder_inside_a_path", "/mnt<bin>/Series/", "", "/mnt<bin>/Seasons/"},
        TSeasonCase{"season_stored", "/thumbs/CDArt/Series/", "/own/seasons/", "/own/seasons/"},
        TSeasonCase{"series_empty", "", "", ""}),
    [](const auto &info) { return std::string(info.param.situation); });

// Season discs and season banners are both named "<id>_s<n>.png": the
// folders derived for them are never one folder.
TEST_F(SettingsFixture, SeasonFoldersDerivedFromSeriesFoldersAreNeverOneFolder)
{
    struct Case {
        const char *situation;
        QString seriesDiscs, seriesBanners, storedSeasonBanners;
        QString seasonDiscs, seasonBanners;
    };
    const auto n = [](const char *path) { return QDir::toNativeSeparators(QString::fromLatin1(path)); };
    const Case cases[] = {
        {"the standard layout", n("/th/CDArt/Series/"), n("/th/Banner/Series/"), QString(), n("/th/CDArt/Seasons/"),
         n("/th/Banner/Seasons/")},
        {"sibling series folders", n("/tv/CDArt/"), n("/tv/Banner/"), QString(), n("/tv/Seasons/"), n("/tv/Banner/Seasons/")},
        {"one series folder for both", n("/tv/"), n("/tv/"), QString(), n("/Seasons/"), n("/tv/Seasons/")},
        {"the banners' season folder stored", n("/tv/CDArt/"), QString(), n("/tv/Seasons/"), n("/tv/CDArt/Seasons/"),
         n("/tv/Seasons/")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.situation);
        ResetSettingsToDefaults();
        QSettings store(StorePath(), QSettings::IniFormat);
        store.clear();
        store.setValue(QStringLiteral("SeriesCFolder"), c.seriesDiscs);
        store.setValue(QStringLiteral("SeriesBFolder"), c.seriesBanners);
        store.setValue(QStringLiteral("SeasonBFolder"), c.storedSeasonBanners);
        store.sync();
        LoadSettings();
        EXPECT_EQ(SeasonCFolder, c.seasonDiscs);
        EXPECT_EQ(SeasonBFolder, c.seasonBanners);
    }
}

// A menu launcher or the autostart entry starts the program in the home
// folder: relative folder settings still name folders below the program.
TEST_F(SettingsFixture, RelativeFoldersAreThoseBelowTheProgramWhereverItStarts)
{
    const QString previous = QDir::currentPath();
    WriteFile(ProgramFolder() + QStringLiteral("/Art/ClearArt/tt0111161.png"), "picture");
    ASSERT_TRUE(QDir::setCurrent(Folder()));
    ASSERT_TRUE(UseProgramFolderAsWorkingFolder());
    const QString relative = QDir::toNativeSeparators(QStringLiteral("Art/ClearArt/"));
    EXPECT_TRUE(QFileInfo::exists(relative + QStringLiteral("tt0111161.png")));
    EXPECT_EQ(AbsoluteFolder(relative), QDir::toNativeSeparators(ProgramFolder() + QStringLiteral("/Art/ClearArt/")));
    EXPECT_TRUE(SameFolder(relative, ProgramFolder() + QStringLiteral("/Art/ClearArt")));
    // the program's folder itself is no empty field
    EXPECT_EQ(WithoutProgramFolder(QDir::toNativeSeparators(ProgramFolder() + QLatin1Char('/'))),
              QStringLiteral(".") + QDir::separator());
    EXPECT_EQ(AbsoluteFolder(QStringLiteral(".") + QDir::separator()),
              QDir::toNativeSeparators(ProgramFolder() + QLatin1Char('/')));
    QDir::setCurrent(previous);
}

struct TAutostartCase {
    int mode;
    const char *suffix;
};

void PrintTo(const TAutostartCase &c, std::ostream *out)
{
    *out << "mode " << c.mode;
}

class AutostartTest : public SettingsFixture, public ::testing::WithParamInterface<TAutostartCase> {};

TEST_P(AutostartTest, EntryCarriesTheModeSwitchAndGoesWhenSwitchedOff)
{
    const QString executable = Platform::ExecutablePath();
    // Keeps the expected command line plain: such a path needs no quoting.
    ASSERT_FALSE(executable.contains(QLatin1Char(' ')));
    const QString file = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/autostart/QuorTools.desktop");
    ASSERT_FALSE(QFileInfo::exists(QFileInfo(file).path())); // the save makes the folder

    AutoStart = true;
    AutoStartMode = GetParam().mode;
    ASSERT_TRUE(SaveSettings());
    EXPECT_EQ(Platform::ReadAutostart(), executable + QLatin1String(GetParam().suffix));
    EXPECT_TRUE(QString::fromUtf8(ReadFile(file)).contains(QStringLiteral("\nExec=") + executable));

    AutoStart = false;
    ASSERT_TRUE(SaveSettings());
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_EQ(Platform::ReadAutostart(), QString());
}

INSTANTIATE_TEST_SUITE_P(Modes, AutostartTest,
                         ::testing::Values(TAutostartCase{0, ""}, TAutostartCase{1, " /auto"},
                                           TAutostartCase{2, " /moni"}, TAutostartCase{5, " /moni"}),
                         [](const auto &info) { return "mode" + std::to_string(info.param.mode); });

TEST_F(SettingsTest, AnInstalledCopyIsStartedFromWhereItIsInstalled)
{
    // bin/QuorTools with its desktop entry in share/applications: installed,
    // so its own files live in the data folder, but the entry starts the
    // program itself
    WriteFile(Path(QStringLiteral("share/applications/QuorTools.desktop")), "[Desktop Entry]\n");
    ASSERT_TRUE(Platform::IsInstalledCopy());
    AutoStart = true;
    AutoStartMode = 1;
    ASSERT_TRUE(SaveSettings());
    EXPECT_EQ(Platform::ReadAutostart(), ProgramFolder() + QStringLiteral("/QuorTools /auto"));
    EXPECT_EQ(Platform::ProgramFilesFolder(), Path(QStringLiteral("data/zkw Programs/Quor Tools/")));
}

TEST_F(SettingsTest, AutostartOffWithoutAnEntryStaysWithout)
{
    AutoStart = false;
    ASSERT_TRUE(SaveSettings());
    EXPECT_FALSE(QFileInfo::exists(Platform::AutostartLocation()));
}

class CollectionsHDTest : public SettingsFixture, public ::testing::WithParamInterface<std::pair<bool, bool>> {};

TEST_P(CollectionsHDTest, KeepsItsOwnValueApartFromMoviesHD)
{
    const auto [movies, collections] = GetParam();
    MoviesHD = movies;
    MoviesCollectionsHD = collections;
    ASSERT_TRUE(SaveSettings());
    ResetSettingsToDefaults();
    LoadSettings();
    EXPECT_EQ(MoviesHD, movies);
    EXPECT_EQ(MoviesCollectionsHD, collections);
}

INSTANTIATE_TEST_SUITE_P(Pairs, CollectionsHDTest,
                         ::testing::Values(std::pair{true, false}, std::pair{false, true}, std::pair{false, false}),
                         [](const auto &info) {
                             return std::string(info.param.first ? "movies_on" : "movies_off")
                                    + (info.param.second ? "_collections_on" : "_collections_off");
                         });

struct TWrongTypeCase {
    const char *name;
    const char *stored;
};

void PrintTo(const TWrongTypeCase &c, std::ostream *out)
{
    *out << c.name << "=" << c.stored;
}

class WrongTypeTest : public SettingsFixture, public ::testing::WithParamInterface<TWrongTypeCase> {};

TEST_P(WrongTypeTest, SkippedWithTheDefaultKeptAndOneLogLine)
{
    const TWrongTypeCase &c = GetParam();
    WriteStore(QStringLiteral("[General]\nMusicBackCount=-1\n%1=%2\nYoutubeSmallSize=40\n")
                   .arg(QLatin1String(c.name), QLatin1String(c.stored)));
    const TSettingRow *row = FindSetting(QLatin1String(c.name));
    ASSERT_NE(row, nullptr);

    LoadSettings();

    EXPECT_EQ(row->Value(), row->defaultValue);
    // the values around it are read
    EXPECT_EQ(MusicBackCount, -1);
    EXPECT_EQ(YoutubeSmallSize, 40);

    ASSERT_TRUE(StartLog());
    LogSettingsProblems();
    LogSettingsProblems(); // reported once only
    const QString quoted = QLatin1Char('"') + QLatin1String(c.name) + QLatin1Char('"');
    int mentions = 0;
    for (const QString &line : logLines())
        mentions += line.contains(quoted) ? 1 : 0;
    EXPECT_EQ(mentions, 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, WrongTypeTest,
                         ::testing::Values(TWrongTypeCase{"SeriesRandom", "abc"}, TWrongTypeCase{"MonitorInt", "abc"},
                                           TWrongTypeCase{"ProxyPort", "80x"}, TWrongTypeCase{"OldAge", ""},
                                           // an unquoted list is not a text
                                           TWrongTypeCase{"SeriesFolder", "/a, /b"}),
                         [](const auto &info) { return std::string(info.param.name); });

struct TBrokenStoreCase {
    const char *situation;
    QByteArray text;
    const char *line; // how the problem names the line
    // The settings that are still read from the file, by name; all others keep their defaults.
    std::vector<std::pair<const char *, QVariant>> read;
};

void PrintTo(const TBrokenStoreCase &c, std::ostream *out)
{
    *out << c.situation;
}

class BrokenStoreTest : public SettingsFixture, public ::testing::WithParamInterface<TBrokenStoreCase>
{
protected:
    static QStringList Copies(const QString &application = QStringLiteral("Quor Tools"))
    {
        const QFileInfo store(StorePath(application));
        QStringList copies;
        const QStringList names = store.dir().entryList({store.fileName() + QStringLiteral(".broken-*")}, QDir::Files);
        for (const QString &name : names)
            copies.append(store.dir().filePath(name));
        return copies;
    }
};

TEST_P(BrokenStoreTest, IsNeverRewrittenAndTheProgramRunsOnWhatItCouldReadUntilTheUserSaves)
{
    const TBrokenStoreCase &c = GetParam();
    WriteFile(StorePath(), c.text);

    LoadSettings();
    EXPECT_TRUE(SettingsStoreUnreadable());
    for (const TSettingRow &row : SettingsTable()) {
        const auto read = std::find_if(c.read.begin(), c.read.end(),
                                       [&row](const auto &value) { return qstrcmp(value.first, row.name) == 0; });
        EXPECT_EQ(row.Value(), read == c.read.end() ? row.defaultValue : read->second) << row.name;
    }
    const QStringList copies = Copies();
    ASSERT_EQ(copies.size(), 1);
    EXPECT_EQ(ReadFile(copies.first()), c.text);
    // what the user is told: the file, the line, where the copy is
    const QString problem = SettingsStoreProblem();
    EXPECT_TRUE(problem.contains(StorePath())) << qPrintable(problem);
    EXPECT_TRUE(problem.contains(QLatin1String(c.line))) << qPrintable(problem);
    EXPECT_TRUE(problem.contains(copies.first())) << qPrintable(problem);

    // The log runs on its defaults and gets the problem as an error line.
    ASSERT_TRUE(StartLog());
    LogSettingsProblems();
    EXPECT_EQ(logLines().filter(QRegularExpression(QStringLiteral("^E .*Settings: .*") + QRegularExpression::escape(c.line))).size(), 1);

    // Nothing writes to the file: a save, the log storing its options, the
    // next start (which keeps no second copy of the same text).
    Series = true;
    EXPECT_FALSE(SaveSettings());
    StopLog();
    LoadSettings();
    EXPECT_EQ(ReadFile(StorePath()), c.text);
    EXPECT_EQ(Copies(), copies);

    // The settings dialog's OK writes the settings the user confirmed (what
    // was read, and the changes); the hold ends, the copy stays.
    Series = true;
    MonitorInt = 12;
    ASSERT_TRUE(SaveUserConfirmedSettings());
    EXPECT_FALSE(SettingsStoreUnreadable());
    EXPECT_EQ(SettingsStoreProblem(), QString());
    const auto store = ReadStore();
    EXPECT_EQ(store->value(QStringLiteral("Series")).toInt(), 1);
    EXPECT_EQ(store->value(QStringLiteral("MonitorInt")).toInt(), 12);
    for (const auto &[name, value] : c.read) {
        if (qstrcmp(name, "MonitorInt") == 0)
            continue; // changed above
        const QString stored = value.typeId() == QMetaType::Bool ? QStringLiteral("1") : value.toString();
        EXPECT_EQ(store->value(QLatin1String(name)).toString(), stored) << name;
    }
    EXPECT_EQ(Copies(), copies);
    EXPECT_TRUE(SaveSettings());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenStoreTest,
    ::testing::Values(
        TBrokenStoreCase{"one_junk_line",
                         "[General]\nSeries=1\nMonitorInt=9\nSeriesFolder=/thumbs/ClearArt/Series/\njunk here\nMusic=1\n"
                         "[log]\nDebug=4\n",
                         "line 5: \"junk here\"",
                         {{"Series", true},
                          {"MonitorInt", 9},
                          {"SeriesFolder", QStringLiteral("/thumbs/ClearArt/Series/")},
                          {"Music", true}}},
        TBrokenStoreCase{"junk_at_the_end", "[General]\nMovies=1\nMoviesDB=/db/movies.db3\nsome junk",
                         "line 4: \"some junk\"",
                         {{"Movies", true}, {"MoviesDB", QStringLiteral("/db/movies.db3")}}},
        TBrokenStoreCase{"random_bytes", QByteArray("\x8f\x01\xfe\x93zq\x00\x7f\n\xc3(Series=1\n", 20), "line 1", {}}),
    [](const auto &info) { return std::string(info.param.situation); });

TEST_F(SettingsTest, AStoreThatCannotBeOpenedIsHeldWithItsReason)
{
    ASSERT_TRUE(QDir().mkpath(StorePath())); // a folder where the file belongs
    LoadSettings();
    EXPECT_TRUE(SettingsStoreUnreadable());
    EXPECT_TRUE(SettingsStoreProblem().contains(StorePath() + QStringLiteral(" cannot be read: "))) << qPrintable(SettingsStoreProblem());
    EXPECT_FALSE(SaveSettings());
    EXPECT_TRUE(QFileInfo(StorePath()).isDir());
}

TEST_F(BrokenStoreTest, AFormerStoreWithLinesThatAreNoSettingsIsStillMoved)
{
    const QByteArray former = "[General]\nSeriesFolder=/former/series/\njunk line\nMonitorInt=9\n";
    WriteFile(StorePath(QStringLiteral("Quor Downloader")), former);

    LoadSettings();
    ASSERT_TRUE(StartLog());
    LogSettingsProblems();

    EXPECT_EQ(SeriesFolder, QStringLiteral("/former/series/"));
    EXPECT_EQ(MonitorInt, 9);
    EXPECT_FALSE(SettingsStoreUnreadable());
    EXPECT_FALSE(QFileInfo::exists(StorePath(QStringLiteral("Quor Downloader"))));
    const QStringList copies = Copies(QStringLiteral("Quor Downloader"));
    ASSERT_EQ(copies.size(), 1);
    EXPECT_EQ(ReadFile(copies.first()), former);
    const QStringList lines = logLines();
    EXPECT_EQ(lines.filter(QStringLiteral("Settings: moved from \"Quor Downloader\" (2 values).")).size(), 1);
    EXPECT_EQ(lines.filter(QStringLiteral("(line 3) held lines that are no settings")).size(), 1);
    EXPECT_TRUE(lines.filter(QStringLiteral("failed")).isEmpty());
}

TEST_F(SettingsTest, LoadWithoutProblemsLogsNothingOfItsOwn)
{
    WriteStore(QStringLiteral("[General]\nMonitorInt=7\n"));
    LoadSettings();
    ASSERT_TRUE(StartLog());
    const qsizetype before = logLines().size();
    LogSettingsProblems();
    EXPECT_EQ(logLines().size(), before);
}

TEST_F(SettingsTest, PersonalKeyIsStoredScrambledWithoutACredentialStore)
{
    const QString key = QStringLiteral("9c2b7e41d0a35f86c1e4b7290d6a3f58");
    StartDetailedLog();
    PersonalAPIKey = key;

    ASSERT_TRUE(SaveSettings());
    EXPECT_EQ(ReadStore()->value(QStringLiteral("PersonalAPIKey")).toString(), ScrambleKey(key));
    EXPECT_FALSE(ReadFile(StorePath()).contains(key.toLatin1()));
    EXPECT_FALSE(QFileInfo(StorePath()).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther));

    ResetSettingsToDefaults();
    LoadSettings();
    LogSettingsProblems();
    EXPECT_EQ(PersonalAPIKey, key);

    ExpectLogWithout(key);
}

struct TKeySaveCase {
    const char *situation;
    const char *inFile;  // the scrambled value's plain text in the file at the load; nullptr: none
    const char *typed;   // what the user enters before the save; nullptr: nothing
    const char *saved;   // the plain text the file holds after the save; nullptr: none
};

void PrintTo(const TKeySaveCase &c, std::ostream *out)
{
    *out << c.situation;
}

class KeySaveTest : public SettingsFixture, public ::testing::WithParamInterface<TKeySaveCase> {};

// Without a credential store the file is the only place the program can read
// the key from; where it held none, the key may still sit in a store that
// answers at another time, and an empty value written now would win over it.
TEST_P(KeySaveTest, WithoutAStoreOnlyAKnownOrTypedKeyIsSaved)
{
    const TKeySaveCase &c = GetParam();
    if (c.inFile)
        WriteStore(QStringLiteral("[General]\nPersonalAPIKey=") + ScrambleKey(QString::fromUtf8(c.inFile))
                   + QLatin1Char('\n'));
    LoadSettings();
    if (c.typed)
        PersonalAPIKey = QString::fromUtf8(c.typed);
    ASSERT_TRUE(SaveSettings());

    const auto store = ReadStore();
    ASSERT_EQ(store->contains(QStringLiteral("PersonalAPIKey")), c.saved != nullptr);
    if (c.saved) {
        EXPECT_EQ(UnscrambleKey(store->value(QStringLiteral("PersonalAPIKey")).toString()), QString::fromUtf8(c.saved));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeySaveTest,
    ::testing::Values(TKeySaveCase{"never learnt, left alone", nullptr, nullptr, nullptr},
                      TKeySaveCase{"never learnt, typed", nullptr, "typed-key", "typed-key"},
                      TKeySaveCase{"read from the file, cleared", "file-key", "", ""},
                      TKeySaveCase{"read from the file, kept", "file-key", nullptr, "file-key"}));

TEST_F(SettingsTest, StartupLoadsTheSettingsBeforeTheLogStarts)
{
    // SharedLog decides the log's file name, so it must be known when the log
    // opens.  The real program, copied to this case's program folder, runs its
    // start in automation mode.
    const QString program = ProgramFolder() + QStringLiteral("/QuorTools");
    ASSERT_TRUE(QFile::copy(ProgramPath(), program));
    WriteStore(QStringLiteral("[General]\nSharedLog=1\nYotubeMax=7\nMonitorInt=abc\n"));
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    process.start(program, {QStringLiteral("/auto")});
    ASSERT_TRUE(process.waitForFinished(60000));

    const QString sharedLog = ProgramFolder() + QStringLiteral("/QuorTools.")
                              + Platform::ComputerName().toLower().trimmed() + QStringLiteral(".log");
    const QStringList lines = LogLines(sharedLog);
    ASSERT_GE(lines.size(), 3);
    EXPECT_TRUE(lines.first().endsWith(QStringLiteral("Log started...[S]"))) << qPrintable(lines.first());
    // the banner right after it; what the load found follows
    EXPECT_TRUE(lines[1].contains(QStringLiteral("Quor Tools :: "))) << qPrintable(lines[1]);
    EXPECT_FALSE(QFileInfo::exists(ProgramFolder() + QStringLiteral("/QuorTools.log")));
    EXPECT_EQ(lines.filter(QStringLiteral("\"MonitorInt\"")).size(), 1);
    const auto store = ReadStore();
    // the program's own version (this test program has no build stamp)
    QProcess version;
    version.start(program, {QStringLiteral("--version")});
    ASSERT_TRUE(version.waitForFinished(30000));
    const QString versionText = QString::fromUtf8(version.readAllStandardOutput()).trimmed().mid(QStringLiteral("Quor Tools ").size());
    EXPECT_EQ(store->value(QStringLiteral("Version")).toString(), versionText + QStringLiteral(" M-O"));
    EXPECT_EQ(store->value(QStringLiteral("YoutubeMax")).toInt(), 7);
}

} // namespace
