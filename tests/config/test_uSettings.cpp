/*
 * Tests loading and saving settings against the store that SettingsFixture prepares. The cases
 * cover defaults from an empty store, writing each table row, and round trips with values that
 * need escaping. They also cover moving a store kept under a former name, renaming old Yotube
 * keys, values of the wrong type or out of range, season folders derived from series folders, and
 * keeping the personal key without a credential store. Most cases write a raw store with
 * WriteStore, call LoadSettings or SaveSettings, and check the result through ReadStore or the
 * global setting variables. The last case runs a copy of the real program.
 */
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
        // Flags are inverted and integers raised by 7, so the value differs from its default
        // whatever that default is.
        return !row.defaultValue.toBool();
    case TSettingKind::Integer:
        return row.defaultValue.toInt() + 7;
    case TSettingKind::Text:
        // The row's name is part of the text, so no two rows get the same value, and a value read
        // back under the wrong name would not match.
        return QStringLiteral(" \"%1\" ; a=b, c\\d #x [s]\nzwei \u00e9\u20ac ").arg(name);
    case TSettingKind::Secret:
        return QStringLiteral(" key \"%1\" ;=, \u00e9 ").arg(name);
    }
    return QVariant();
}

QStringList logLines()
{
    // The log file is the program's file path with the .log ending.
    return LogLines(Platform::ProgramFilePath(QStringLiteral(".log")));
}

TEST_F(SettingsTest, EmptyStoreGivesDefaultsAndWritesOnlyVersion)
{
    LoadSettings();

    for (const TSettingRow &row : SettingsTable())
        EXPECT_EQ(row.Value(), row.defaultValue) << row.name;
    const auto store = ReadStore();
    // A load alone writes back only the version stamp, which is VersionText followed by " M-O". No
    // setting reaches the store until a save.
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
    // The counts match because one key is added and one left out: Version is written and the
    // Secret row is not.
    EXPECT_EQ(keys.size(), qsizetype(SettingsTable().size()));
}

TEST_F(SettingsTest, FlagsAreSavedAsOneAndZero)
{
    // The two flags get opposite values, so one save checks both the "1" and the "0" spelling.
    Series = true;
    SeriesRandom = false;
    ASSERT_TRUE(SaveSettings());

    const auto store = ReadStore();
    EXPECT_EQ(store->value(QStringLiteral("Series")).toString(), QStringLiteral("1"));
    EXPECT_EQ(store->value(QStringLiteral("SeriesRandom")).toString(), QStringLiteral("0"));
}

TEST_F(SettingsTest, SaveThenLoadRoundTripsEveryValue)
{
    std::vector<QVariant> expected;
    for (const TSettingRow &row : SettingsTable()) {
        expected.push_back(nonDefaultValue(row));
        row.SetValue(expected.back());
        // Guards the test itself: a value equal to its default would survive a round trip even if
        // save and load ignored it.
        ASSERT_NE(row.Value(), row.defaultValue) << row.name;
    }
    ASSERT_TRUE(SaveSettings());

    // The variables are reset before the load, so the values checked below can only come from the
    // file.
    ResetSettingsToDefaults();
    LoadSettings();

    // The expected values were stored in table order, so a running index over the same table pairs
    // each row with its value.
    size_t i = 0;
    for (const TSettingRow &row : SettingsTable())
        EXPECT_EQ(row.Value(), expected[i++]) << row.name;
}

// Describes one case for the store kept under the former name "Quor Downloader". It says whether
// the main store exists too, which series folder the load must end with, and whether the former
// store is still there afterwards.
struct TFormerCase {
    const char *situation;
    bool mainExists;
    const char *seriesFolder; // after the load
    bool formerRemains;
};

// Lets gtest name a parameter by its situation instead of printing the struct's bytes.
void PrintTo(const TFormerCase &c, std::ostream *out)
{
    *out << c.situation;
}

class FormerStoreTest : public SettingsFixture, public ::testing::WithParamInterface<TFormerCase> {};

TEST_P(FormerStoreTest, MovedOnlyWhenTheMainStoreIsMissing)
{
    const TFormerCase &c = GetParam();
    // The former store holds a value in General and one in the log group, so the move can be
    // checked for both.
    WriteStore(QStringLiteral("[General]\nSeriesFolder=/former/series/\nMonitorInt=9\n[log]\nDebug=3\n"),
               QStringLiteral("Quor Downloader"));
    if (c.mainExists)
        WriteStore(QStringLiteral("[General]\nSeriesFolder=/main/series/\n"));

    LoadSettings();

    EXPECT_EQ(SeriesFolder, QLatin1String(c.seriesFolder));
    EXPECT_EQ(Platform::SettingsStoreExists(QStringLiteral("Quor Downloader")), c.formerRemains);
    const auto store = ReadStore();
    if (c.mainExists) {
        // With a main store present, nothing is taken from the former store: MonitorInt keeps its
        // default 5 and the log group does not appear.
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

// stored is the text of the General section, youtubeMax is the value the load must give, and
// oldRemains tells whether the old YotubeMax key is still in the store.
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
    // With both names present, the new one wins (9 over 7) and the old key is left alone. With
    // only the old name present, its value is moved to the new name and the old key is removed.
    EXPECT_EQ(store->contains(QStringLiteral("YotubeMax")), c.oldRemains);
    EXPECT_TRUE(store->contains(QStringLiteral("YoutubeMax")));
    if (!c.oldRemains) {
        // After a move, the store holds the old value 7 under the new name.
        EXPECT_EQ(store->value(QStringLiteral("YoutubeMax")).toInt(), 7);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RenameTest,
                         ::testing::Values(TRenameCase{"old_only", "YotubeMax=7\n", 7, false},
                                           TRenameCase{"both", "YotubeMax=7\nYoutubeMax=9\n", 9, true}),
                         [](const auto &info) { return std::string(info.param.situation); });

TEST_F(SettingsTest, EveryOldYotubeNameReachesItsSetting)
{
    // Each old key gets a value other than its default, so each rename shows in the loaded
    // variable.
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

// Each pair holds the value stored for FanartLang and the value the load must give.
class FanartLangTest : public SettingsFixture, public ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(FanartLangTest, OutOfRangeLoadsAsAll)
{
    WriteStore(QStringLiteral("[General]\nFanartLang=%1\n").arg(GetParam().first));
    LoadSettings();
    EXPECT_EQ(FanartLang, GetParam().second);
}

// 0, 25 and -3 load as 1, while 1, 2 and 24 are kept, so the accepted values run from 1 to 24.
INSTANTIATE_TEST_SUITE_P(Values, FanartLangTest,
                         ::testing::Values(std::pair{0, 1}, std::pair{25, 1}, std::pair{-3, 1}, std::pair{24, 24},
                                           std::pair{1, 1}, std::pair{2, 2}),
                         [](const auto &info) {
                             const int stored = info.param.first;
                             // Parameter names may hold only letters, digits and underscores, so
                             // -3 is named minus3 and 25 is named stored25.
                             return (stored < 0 ? std::string("minus") : std::string("stored")) + std::to_string(std::abs(stored));
                         });

struct TSeasonCase {
    const char *situation;
    // "<bin>" stands for the program's folder, "<root>" for its parent, "<top>"
    // for the top of the file system ("/", "C:/"), "<binrel>" for the
    // program's folder below it; all given with the system's delimiters.
    const char *series;   // stored series folder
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
        // <binrel> drops the root's length from the program folder: for a folder like /tmp/x/bin
        // it becomes tmp/x/bin.
        return QDir::toNativeSeparators(QString::fromUtf8(text)
                                            .replace(QStringLiteral("<binrel>"), bin.mid(QDir::rootPath().size()))
                                            .replace(QStringLiteral("<bin>"), bin)
                                            .replace(QStringLiteral("<root>"), Folder())
                                            .replace(QStringLiteral("<top>"), QDir::rootPath()));
    };
    // Relative folders resolve against the current folder; the program's
    // folder is the usual one.
    const QString previous = QDir::currentPath();
    // The current folder is set to the program's folder because the load resolves relative series
    // folders against it.
    ASSERT_TRUE(QDir::setCurrent(bin));
    // Both pairs, discs (C) and banners (B), go through the same derivation with the same cases.
    for (const auto &[seriesName, seasonName] :
         {std::pair{"SeriesCFolder", "SeasonCFolder"}, std::pair{"SeriesBFolder", "SeasonBFolder"}}) {
        ResetSettingsToDefaults();
        const auto store = ReadStore();
        // The store is cleared for each pair, so the other pair's folders play no part in the
        // derivation.
        store->clear();
        store->setValue(QLatin1String(seriesName), expand(c.series));
        store->setValue(QLatin1String(seasonName), expand(c.season));
        // The store is written out before the load reads it.
        ASSERT_TRUE(Platform::CommitSettings(*store));

        LoadSettings();

        EXPECT_EQ(FindSetting(QLatin1String(seasonName))->Value().toString(), expand(c.expected)) << seasonName;
    }
    QDir::setCurrent(previous);
}

// With no season folder stored, "Series" at the end is replaced by "Seasons":
// <top>thumbs/CDArt/Series/ gives <top>thumbs/CDArt/Seasons/. A series folder below the program
// comes back relative (Art/Banner/Seasons/), and one above it comes back absolute. A stored season
// folder, or an empty series folder, is kept as it is.
INSTANTIATE_TEST_SUITE_P(
    Cases, SeasonFolderTest,
    ::testing::Values(
        TSeasonCase{"absolute", "<top>thumbs/CDArt/Series/", "", "<top>thumbs/CDArt/Seasons/"},
        TSeasonCase{"absolute_without_delimiter", "<top>thumbs/CDArt/Series", "", "<top>thumbs/CDArt/Seasons/"},
        TSeasonCase{"relative_below_program", "Art/CDArt/Series/", "", "Art/CDArt/Seasons/"},
        TSeasonCase{"absolute_below_program", "<bin>/Art/Banner/Series/", "", "Art/Banner/Seasons/"},
        TSeasonCase{"relative_above_program", "../Thumbs/Series/", "", "<root>/Thumbs/Seasons/"},
        TSeasonCase{"program_folder_inside_a_path", "<top>mnt/<binrel>/Series/", "", "<top>mnt/<binrel>/Seasons/"},
        TSeasonCase{"season_stored", "<top>thumbs/CDArt/Series/", "<top>own/seasons/", "<top>own/seasons/"},
        TSeasonCase{"series_empty", "", "", ""}),
    [](const auto &info) { return std::string(info.param.situation); });

// Season discs and season banners are both named "<id>_s<n>.png": the
// folders derived for them are never one folder.
TEST_F(SettingsFixture, SeasonFoldersDerivedFromSeriesFoldersAreNeverOneFolder)
{
    // Each case gives the two series folders, a stored season banner folder, and the two season
    // folders the load must derive.
    struct Case {
        const char *situation;
        QString seriesDiscs, seriesBanners, storedSeasonBanners;
        QString seasonDiscs, seasonBanners;
    };
    // Absolute folders at the top of the file system ("/", "C:/").
    const auto n = [](const char *path) {
        // n puts the file system's root in place of the leading "/" and uses native delimiters, so
        // "/tv/" stays "/tv/" on Linux and begins with a drive root on Windows.
        return QDir::toNativeSeparators(QDir::rootPath() + QString::fromLatin1(path).mid(1));
    };
    // A season folder is normally Seasons beside the series folder. Where that place is already
    // the other season folder, Seasons below the series folder is used instead. With siblings
    // /tv/CDArt/ and /tv/Banner/, the discs get /tv/Seasons/ and the banners get
    // /tv/Banner/Seasons/.
    const Case cases[] = {
        {"the standard layout", n("/th/CDArt/Series/"), n("/th/Banner/Series/"), QString(), n("/th/CDArt/Seasons/"),
         n("/th/Banner/Seasons/")},
        {"sibling series folders", n("/tv/CDArt/"), n("/tv/Banner/"), QString(), n("/tv/Seasons/"), n("/tv/Banner/Seasons/")},
        {"one series folder for both", n("/tv/"), n("/tv/"), QString(), n("/Seasons/"), n("/tv/Seasons/")},
        {"the banners' season folder stored", n("/tv/CDArt/"), QString(), n("/tv/Seasons/"), n("/tv/CDArt/Seasons/"),
         n("/tv/Seasons/")},
    };
    for (const Case &c : cases) {
        // One test runs all four cases, so each failure is tagged with its situation.
        SCOPED_TRACE(c.situation);
        ResetSettingsToDefaults();
        const auto store = ReadStore();
        store->clear();
        store->setValue(QStringLiteral("SeriesCFolder"), c.seriesDiscs);
        store->setValue(QStringLiteral("SeriesBFolder"), c.seriesBanners);
        store->setValue(QStringLiteral("SeasonBFolder"), c.storedSeasonBanners);
        ASSERT_TRUE(Platform::CommitSettings(*store));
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
    // A real file below the program folder lets the relative path be checked on disk, not only as
    // text.
    WriteFile(ProgramFolder() + QStringLiteral("/Art/ClearArt/tt0111161.png"), "picture");
    // Starting in the program folder's parent stands in for a start from elsewhere.
    // UseProgramFolderAsWorkingFolder must then make the program's folder current again.
    ASSERT_TRUE(QDir::setCurrent(Folder()));
    ASSERT_TRUE(UseProgramFolderAsWorkingFolder());
    const QString relative = QDir::toNativeSeparators(QStringLiteral("Art/ClearArt/"));
    // QFileInfo resolves the relative path against the current folder, so this holds only if the
    // working folder was changed.
    EXPECT_TRUE(QFileInfo::exists(relative + QStringLiteral("tt0111161.png")));
    EXPECT_EQ(AbsoluteFolder(relative), QDir::toNativeSeparators(ProgramFolder() + QStringLiteral("/Art/ClearArt/")));
    EXPECT_TRUE(SameFolder(relative, ProgramFolder() + QStringLiteral("/Art/ClearArt")));
    // the program's folder itself is no empty field
    EXPECT_EQ(WithoutProgramFolder(QDir::toNativeSeparators(ProgramFolder() + QLatin1Char('/'))),
              QStringLiteral(".") + QDir::separator());
    // The reverse also holds: "./" expands to the program's folder with a trailing delimiter.
    EXPECT_EQ(AbsoluteFolder(QStringLiteral(".") + QDir::separator()),
              QDir::toNativeSeparators(ProgramFolder() + QLatin1Char('/')));
    QDir::setCurrent(previous);
}

// The first value of each pair is MoviesHD and the second is MoviesCollectionsHD.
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

// In two pairs the values differ and in the third both are off, so one setting copied into the
// other on save or load would show.
INSTANTIATE_TEST_SUITE_P(Pairs, CollectionsHDTest,
                         ::testing::Values(std::pair{true, false}, std::pair{false, true}, std::pair{false, false}),
                         [](const auto &info) {
                             return std::string(info.param.first ? "movies_on" : "movies_off")
                                    + (info.param.second ? "_collections_on" : "_collections_off");
                         });

// A setting's name and the raw text stored for it, which the load cannot read as that setting's
// type.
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
    // MusicBackCount=-1 also shows that a negative integer is read as it stands.
    WriteStore(QStringLiteral("[General]\nMusicBackCount=-1\n%1=%2\nYoutubeSmallSize=40\n")
                   .arg(QLatin1String(c.name), QLatin1String(c.stored)));
    const TSettingRow *row = FindSetting(QLatin1String(c.name));
    ASSERT_NE(row, nullptr);

    LoadSettings();

    EXPECT_EQ(row->Value(), row->defaultValue);
    // the values around it are read
    EXPECT_EQ(MusicBackCount, -1);
    EXPECT_EQ(YoutubeSmallSize, 40);

    // The problems found during the load are kept until LogSettingsProblems writes them, so the
    // log can start after the load.
    ASSERT_TRUE(StartLog());
    LogSettingsProblems();
    LogSettingsProblems(); // reported once only
    const QString quoted = QLatin1Char('"') + QLatin1String(c.name) + QLatin1Char('"');
    int mentions = 0;
    for (const QString &line : logLines())
        mentions += line.contains(quoted) ? 1 : 0;
    // After two calls, the setting's name in quotes must appear in exactly one log line.
    EXPECT_EQ(mentions, 1);
}

// OldAge gets an empty text and ProxyPort digits followed by a letter; no value here reads as its
// row's type.
INSTANTIATE_TEST_SUITE_P(Cases, WrongTypeTest,
                         ::testing::Values(TWrongTypeCase{"SeriesRandom", "abc"}, TWrongTypeCase{"MonitorInt", "abc"},
                                           TWrongTypeCase{"ProxyPort", "80x"}, TWrongTypeCase{"OldAge", ""},
                                           // an unquoted list is not a text
                                           TWrongTypeCase{"SeriesFolder", "/a, /b"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(SettingsTest, LoadWithoutProblemsLogsNothingOfItsOwn)
{
    WriteStore(QStringLiteral("[General]\nMonitorInt=7\n"));
    LoadSettings();
    ASSERT_TRUE(StartLog());
    // Lines written when the log started are counted first, so only what LogSettingsProblems adds
    // is compared.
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
    const auto store = ReadStore();
    // No credential store is set up here, so the key goes to the file as the result of
    // ScrambleKey.
    EXPECT_EQ(store->value(QStringLiteral("PersonalAPIKey")).toString(), ScrambleKey(key));
    for (const QString &name : store->allKeys())
        EXPECT_FALSE(store->value(name).toString().contains(key)) << qPrintable(name);

    ResetSettingsToDefaults();
    LoadSettings();
    LogSettingsProblems();
    EXPECT_EQ(PersonalAPIKey, key);

    // The detailed log began before the key was set, and it must not show the key anywhere.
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
    // A null saved means the entry must be absent, not present and empty. An empty entry is
    // written only when a key read from the file was cleared.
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
    const QString program = ProgramFolder() + QLatin1Char('/') + QFileInfo(ProgramPath()).fileName();
    // The copy runs from the case's program folder, where the checks below look for its store and
    // its logs.
    ASSERT_TRUE(QFile::copy(ProgramPath(), program));
    // Each line has a role in the checks below. SharedLog=1 picks the shared log name, YotubeMax=7
    // needs the rename done by the load, and MonitorInt=abc gives one problem to log.
    WriteStore(QStringLiteral("[General]\nSharedLog=1\nYotubeMax=7\nMonitorInt=abc\n"));
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The copy finds the libraries and plugins of the build where the system
    // looks for them beside a program (Windows: the search path).
    const QString built = QFileInfo(ProgramPath()).absolutePath();
    env.insert(QStringLiteral("PATH"), QDir::toNativeSeparators(built) + QDir::listSeparator() + env.value(QStringLiteral("PATH")));
    env.insert(QStringLiteral("QT_PLUGIN_PATH"), built);
    process.setProcessEnvironment(env);
    process.start(program, {QStringLiteral("/auto")});
    ASSERT_TRUE(process.waitForFinished(60000));

    // The shared log's name holds the computer's name in lower case, with blanks trimmed: a
    // computer named Desk-1 gives QuorTools.desk-1.log.
    const QString sharedLog = ProgramFolder() + QStringLiteral("/QuorTools.")
                              + Platform::ComputerName().toLower().trimmed() + QStringLiteral(".log");
    const QStringList lines = LogLines(sharedLog);
    ASSERT_GE(lines.size(), 3);
    EXPECT_TRUE(lines.first().endsWith(QStringLiteral("Log started...[S]"))) << qPrintable(lines.first());
    // the banner right after it; what the load found follows
    EXPECT_TRUE(lines[1].contains(QStringLiteral("Quor Tools :: "))) << qPrintable(lines[1]);
    // The plain log must not exist, since a log opened before the load would have taken that name.
    EXPECT_FALSE(QFileInfo::exists(ProgramFolder() + QStringLiteral("/QuorTools.log")));
    // The wrong-typed MonitorInt is reported exactly once in the shared log.
    EXPECT_EQ(lines.filter(QStringLiteral("\"MonitorInt\"")).size(), 1);
    const auto store = ReadStore();
    // the program's own version (this test program has no build stamp)
    QProcess version;
    version.setProcessEnvironment(env);
    version.start(program, {QStringLiteral("--version")});
    ASSERT_TRUE(version.waitForFinished(30000));
    // The printed line begins with "Quor Tools ". The rest is the version the store must carry,
    // followed by " M-O".
    const QString versionText = QString::fromUtf8(version.readAllStandardOutput()).trimmed().mid(QStringLiteral("Quor Tools ").size());
    EXPECT_EQ(store->value(QStringLiteral("Version")).toString(), versionText + QStringLiteral(" M-O"));
    // The value under the new name shows that the run's load also saved its renames.
    EXPECT_EQ(store->value(QStringLiteral("YoutubeMax")).toInt(), 7);
}

} // namespace
