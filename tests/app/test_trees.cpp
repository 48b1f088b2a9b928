// What the list columns show, how items compare, the counters of the status
// bar and the settings-column table.
#include "app/uTrees.h"
#include "common/uLogging.h"
#include "config/uSettings.h"
#include "library/uItemList.h"
#include "platform/uPlatform.h"
#include "support/uTestEnv.h"
#include "uAppTest.h"

#include <QFile>

using namespace QuorTest;

namespace {

// Builds a record from pairs of member pointer and UTF-8 text. Fields not named keep their TDBData
// defaults, so each case sets only what its column reads.
TDBData item(std::initializer_list<std::pair<QString TDBData::*, const char *>> fields)
{
    TDBData data;
    for (const auto &[field, value] : fields)
        data.*field = QString::fromUtf8(value);
    return data;
}

// One check of TreeGetText: the record, the column shown, and the text expected, with the
// situation printed when the check fails.
struct TextCase {
    const char *situation;
    TDBData data;
    int column;
    const char *expected;
};

// Rules the table pins down: column 0 falls back to Add only when ID is "-". Column 5 shows "Yes"
// only when HFC and HCD are both "OK", and otherwise shows HFC. Column 7 turns a count of "0" into
// "-" and passes any other text through, including "" and "x". Column 10 shows HFC.
TEST(TreeGetText, ShowsEachColumnByItsRule)
{
    const std::vector<TextCase> cases = {
        {"missing id without Add shows the no-value text", item({{&TDBData::ID, "-"}}), 0, "-"},
        {"missing id shows the collection's TMDB id", item({{&TDBData::ID, "-"}, {&TDBData::Add, "86311"}}), 0, "86311"},
        {"a real id hides Add", item({{&TDBData::ID, "121361"}, {&TDBData::Add, "0|1|2"}}), 0, "121361"},
        {"name with year", item({{&TDBData::Name, "Alien"}, {&TDBData::Year, "1979"}}), 1, "Alien (1979)"},
        {"name without year", item({{&TDBData::Name, "Alien"}}), 1, "Alien"},
        {"fake and disc both there", item({{&TDBData::HFC, "OK"}, {&TDBData::HCD, "OK"}}), 5, "Yes"},
        {"fake there, disc missing", item({{&TDBData::HFC, "OK"}, {&TDBData::HCD, "-"}}), 5, "OK"},
        {"fake missing, disc there", item({{&TDBData::HFC, "-"}, {&TDBData::HCD, "OK"}}), 5, "-"},
        {"no backgrounds", item({{&TDBData::HFA, "0"}}), 7, "-"},
        {"three backgrounds", item({{&TDBData::HFA, "3"}}), 7, "3"},
        {"backgrounds not configured", item({{&TDBData::HFA, ""}}), 7, ""},
        {"a count that is not a number stays", item({{&TDBData::HFA, "x"}}), 7, "x"},
        {"ClearArt", item({{&TDBData::HCA, "OK"}}), 2, "OK"},
        {"ClearLogo", item({{&TDBData::HCL, "-"}}), 3, "-"},
        {"Disc", item({{&TDBData::HCD, "OK"}}), 4, "OK"},
        {"Youtube flag", item({{&TDBData::HYT, "D"}}), 6, "D"},
        {"Banner", item({{&TDBData::HBP, "OK"}}), 8, "OK"},
        {"Character / Cover", item({{&TDBData::HAC, "-"}}), 9, "-"},
        {"Poster is the collection's HFC", item({{&TDBData::HFC, "OK"}, {&TDBData::Add, "10"}}), 10, "OK"},
    };
    for (const TextCase &c : cases)
        EXPECT_EQ(TreeGetText(c.data, c.column), QString::fromUtf8(c.expected)) << c.situation;
}

// One comparison: which tree and column, the two records, and the sign the result must have (-1, 0
// or 1).
struct CompareCase {
    const char *situation;
    TListTree tree;
    int column;
    TDBData first;
    TDBData second;
    int expectedSign;
};

// Reduces any comparison result to its sign. For example, -37 gives 0 - 1 = -1, so the tests
// depend only on the sign TreeCompareNodes returns, not on its size.
int sign(int value)
{
    return (value > 0) - (value < 0);
}

// Numeric columns (series and clean ids, extra-entry ids, backgrounds) compare inverted, so 812
// before 97 gives a negative result, and a non-number counts as 0. Text compares with a-z taken as
// A-Z and then by code value. '_' (0x5F) and '[' (0x5B) come after 'Z' (0x5A), and 'É' (0xC9) and
// 'é' (0xE9) come after every ASCII letter and stay distinct. When one text is a prefix of the
// other, the shorter comes first.
TEST(TreeCompareNodes, TextIgnoresCaseAndNumbersCompareInverted)
{
    const std::vector<CompareCase> cases = {
        {"series ids: the larger number first", ltSeries, 0, item({{&TDBData::ID, "812"}}), item({{&TDBData::ID, "97"}}), -1},
        {"series ids, the other way", ltSeries, 0, item({{&TDBData::ID, "97"}}), item({{&TDBData::ID, "812"}}), 1},
        {"a non-number counts as 0", ltSeries, 0, item({{&TDBData::ID, "abc"}}), item({{&TDBData::ID, "0"}}), 0},
        {"clean ids are numeric too", ltClean, 0, item({{&TDBData::ID, "10"}}), item({{&TDBData::ID, "9"}}), -1},
        {"movie ids are text", ltMovies, 0, item({{&TDBData::ID, "tt10"}}), item({{&TDBData::ID, "tt9"}}), -1},
        {"text ignores case", ltMovies, 0, item({{&TDBData::ID, "TT1"}}), item({{&TDBData::ID, "tt1"}}), 0},
        {"collections sort on the TMDB id", ltCollections, 0,
         item({{&TDBData::ID, "-"}, {&TDBData::Add, "b"}}), item({{&TDBData::ID, "-"}, {&TDBData::Add, "a"}}), 1},
        {"names", ltArtists, 1, item({{&TDBData::Name, "abba"}}), item({{&TDBData::Name, "ABBA"}}), 0},
        {"names in order", ltAlbums, 1, item({{&TDBData::Name, "Air"}}), item({{&TDBData::Name, "blur"}}), -1},
        // a-z are taken as A-Z, then code values decide
        {"an underscore after the letters", ltArtists, 1, item({{&TDBData::Name, "_Remixes"}}), item({{&TDBData::Name, "zed"}}), 1},
        {"a bracket after the letters", ltAlbums, 1, item({{&TDBData::Name, "[Unknown]"}}), item({{&TDBData::Name, "ABBA"}}), 1},
        {"letters beyond ASCII keep their case", ltArtists, 1, item({{&TDBData::Name, "\u00c9mile"}}),
         item({{&TDBData::Name, "\u00e9mile"}}), -1},
        {"and come after the ASCII letters", ltArtists, 1, item({{&TDBData::Name, "\u00e9a"}}), item({{&TDBData::Name, "zz"}}), 1},
        {"a shorter text first", ltMovies, 0, item({{&TDBData::ID, "tt1"}}), item({{&TDBData::ID, "TT10"}}), -1},
        {"extra-entry ids are numeric", ltDBs, 2, item({{&TDBData::HCA, "100"}}), item({{&TDBData::HCA, "20"}}), -1},
        {"ClearArt of other lists is text", ltSeries, 2, item({{&TDBData::HCA, "-"}}), item({{&TDBData::HCA, "OK"}}), -1},
        {"backgrounds are numeric", ltArtists, 7, item({{&TDBData::HFA, "12"}}), item({{&TDBData::HFA, "3"}}), -1},
        {"the poster column sorts on Add, not on the state", ltCollections, 10,
         item({{&TDBData::HFC, "-"}, {&TDBData::Add, "2"}}), item({{&TDBData::HFC, "OK"}, {&TDBData::Add, "1"}}), 1},
    };
    for (const CompareCase &c : cases)
        EXPECT_EQ(sign(TreeCompareNodes(c.tree, c.first, c.second, c.column)), c.expectedSign) << c.situation;
}

// The match is case-insensitive over the length of the shorter text. "Aliens" against "Alien"
// compares five characters and matches, while "alp" differs at its third character.
TEST(TreeIncrementalMatch, ComparesOverTheShorterLength)
{
    const QString alien = QStringLiteral("Alien");
    EXPECT_TRUE(TreeIncrementalMatch(QStringLiteral("al"), alien));
    EXPECT_TRUE(TreeIncrementalMatch(QStringLiteral("ALIEN"), alien));
    EXPECT_TRUE(TreeIncrementalMatch(QStringLiteral("Aliens"), alien)); // the shorter of the two
    EXPECT_FALSE(TreeIncrementalMatch(QStringLiteral("alp"), alien));
}

// Bold needs the album list, column 1 or 4, and an HFA text of "2". "1" is not bold, and the same
// HFA in the artists list is not bold either.
TEST(TreeTextBold, AlbumNameAndDiscOfMultiDiscAlbums)
{
    const QString twoDiscs = QStringLiteral("2");
    EXPECT_TRUE(TreeTextBold(ltAlbums, twoDiscs, 1));
    EXPECT_TRUE(TreeTextBold(ltAlbums, twoDiscs, 4));
    EXPECT_FALSE(TreeTextBold(ltAlbums, twoDiscs, 0));
    EXPECT_FALSE(TreeTextBold(ltAlbums, QStringLiteral("1"), 1));
    EXPECT_FALSE(TreeTextBold(ltArtists, twoDiscs, 1)); // an artist's HFA counts backgrounds
}

// The number is padded with zeros to four digits but never cut. 12345 keeps all five digits after
// the prefix.
TEST(FormatCounter, FourPlacesFilledWithZeros)
{
    EXPECT_EQ(FormatCounter(QStringLiteral("A:"), 0), QStringLiteral("A:0000"));
    EXPECT_EQ(FormatCounter(QStringLiteral("A:"), 42), QStringLiteral("A:0042"));
    EXPECT_EQ(FormatCounter(QStringLiteral("M:"), 9999), QStringLiteral("M:9999"));
    EXPECT_EQ(FormatCounter(QStringLiteral("A:"), 12345), QStringLiteral("A:12345"));
}

// CountItems adds to the counts it is given instead of setting them: all starts at 1, and four
// items make 5. For the series list, the two states that are not "OK", "-" and the empty one, are
// both counted as missing.
TEST(CountItems, CountsItemsAndThoseWithoutMainPicture)
{
    TItemList list;
    for (const char *state : {"OK", "-", "", "OK"})
        list.Append(item({{&TDBData::HCA, state}}));
    int all = 1; // adds to what is there
    int missing = 0;
    CountItems(ltSeries, list, all, missing);
    EXPECT_EQ(all, 5);
    EXPECT_EQ(missing, 2);
}

// Albums are judged by disc (HCD) and cover (HAC). A "-" in either makes the album missing. An
// empty state stands for a folder that is not configured and never counts, even next to "OK".
TEST(CountItems, AlbumsCountByTheirDiscAndCover)
{
    struct Row {
        const char *disc;
        const char *cover;
        bool missing;
    };
    const Row rows[] = {
        {"OK", "OK", false}, // albums have no clear art: HCA stays empty
        {"-", "OK", true},   {"OK", "-", true}, {"-", "-", true},
        {"", "OK", false},   // no disc folder configured
        {"OK", "", false},   {"", "", false},
    };
    TItemList list;
    int expected = 0;
    for (const Row &row : rows) {
        list.Append(item({{&TDBData::HCD, row.disc}, {&TDBData::HAC, row.cover}}));
        // Sums the table's own flags; with these seven rows that is 3 missing.
        expected += row.missing ? 1 : 0;
    }
    int all = 0;
    int missing = 0;
    CountItems(ltAlbums, list, all, missing);
    EXPECT_EQ(all, int(std::size(rows)));
    EXPECT_EQ(missing, expected);
}

// Uses the logged fixture so that FileLines reads what the code under test wrote to the log.
class SettingColumnsTest : public TLoggedTest
{
};

// Rows with the same column number form one group. When the setter refuses ltMovies column 3, the
// rest of group 3 is dropped, one ALARM line naming Header[3] is logged, and group 4 is still
// applied. Rows already applied before the refusal (group 2 and the series row of group 3) stay
// applied.
TEST_F(SettingColumnsTest, AFailingColumnGroupIsLoggedAndTheNextGroupStillApplied)
{
    const TSettingColumn rows[] = {
        {2, ltSeries, [] { return true; }},  {3, ltSeries, [] { return true; }},
        {3, ltMovies, [] { return true; }},  {3, ltArtists, [] { return true; }},
        {4, ltAlbums, [] { return false; }},
    };
    std::vector<std::tuple<TListTree, int, bool>> applied;
    ApplySettingColumns(rows, [&applied](TListTree tree, int column, bool visible) {
        // Returning false is how the setter reports a column it cannot change; this is what
        // triggers the alarm path.
        if (tree == ltMovies && column == 3)
            return false; // this column cannot be changed
        applied.emplace_back(tree, column, visible);
        return true;
    });
    const std::vector<std::tuple<TListTree, int, bool>> expected = {
        {ltSeries, 2, true}, {ltSeries, 3, true}, {ltAlbums, 4, false}, // the artists row of group 3 is abandoned
    };
    EXPECT_EQ(applied, expected);
    // Exactly one alarm is expected for the whole call, not one per dropped row.
    const QStringList alarms = FileLines().filter(QStringLiteral("ALARM"));
    ASSERT_EQ(alarms.size(), 1);
    EXPECT_TRUE(alarms.first().endsWith(QStringLiteral("- ### ALARM ### Exception in Header[3] visible Block!... =8'o(")));
}

// The settings are globals, so each case resets them to defaults first, checks that the column is
// hidden, then configures it and checks that it is visible. The case list names the one setting
// each column depends on.
TEST_F(SettingColumnsTest, EachSettingColumnFollowsItsCondition)
{
    struct Case {
        const char *situation;
        std::function<void()> configure;
        TListTree tree;
        int column;
    };
    const std::vector<Case> cases = {
        {"series clear art", [] { SeriesFolder = QStringLiteral("/p"); }, ltSeries, 2},
        {"collection logos", [] { MoviesCollectionsLFolder = QStringLiteral("/p"); }, ltCollections, 3},
        {"album discs", [] { MusicFolderAlbums = QStringLiteral("/p"); }, ltAlbums, 4},
        {"movie fakes", [] { FakeCD = FakeCDMovies = true; FakeProgram = QStringLiteral("convert"); }, ltMovies, 5},
        {"artist videos", [] { Youtube = true; }, ltArtists, 6}, // program and parameter have defaults
        {"artist backgrounds", [] { MusicFolderBackground = QStringLiteral("/p/"); }, ltArtists, 7},
        {"artist banners", [] { MusicFolderBanner = QStringLiteral("/p"); }, ltArtists, 8},
        {"album covers", [] { ThumbsFolder = QStringLiteral("/t"); MusicAlbumCover = true; }, ltAlbums, 9},
        {"series characters", [] { SeriesCharFolder = QStringLiteral("/p"); }, ltSeries, 9},
        {"collection posters", [] { MoviesCollectionsPFolder = QStringLiteral("/p"); }, ltCollections, 10},
    };
    // Looks up the row for the tree and column in SettingColumns() and calls its predicate at that
    // moment, so the result reflects the settings as they are now. If no row exists the test fails
    // and the answer counts as hidden.
    const auto visibleNow = [](TListTree tree, int column) {
        for (const TSettingColumn &row : SettingColumns())
            if (row.tree == tree && row.column == column)
                return row.visible();
        ADD_FAILURE() << "no row for " << int(tree) << "/" << column;
        return false;
    };
    for (const Case &c : cases) {
        ResetSettingsToDefaults();
        EXPECT_FALSE(visibleNow(c.tree, c.column)) << c.situation << " (defaults)";
        c.configure();
        EXPECT_TRUE(visibleNow(c.tree, c.column)) << c.situation;
    }
    // A fake disc needs the program as well as both switches.
    ResetSettingsToDefaults();
    // Both fake-disc switches without FakeProgram still leave the column hidden.
    FakeCD = FakeCDSeries = true;
    EXPECT_FALSE(visibleNow(ltSeries, 5));
    // Album covers need the switch as well as the folder.
    ResetSettingsToDefaults();
    // ThumbsFolder without MusicAlbumCover still leaves the cover column hidden.
    ThumbsFolder = QStringLiteral("/t");
    EXPECT_FALSE(visibleNow(ltAlbums, 9));
}

} // namespace
