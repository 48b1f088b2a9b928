// Values out of replies: picture addresses from fanart.tv replies, ids from the
// look-up services, the JSON and query text helpers.
#include "artwork/uWebTestEnv.h"

#include "common/uTools.h"
#include "config/uSettings.h"
#include "fixturelib/uFixturePicks.h"
#include "fixturelib/uHostileReplies.h"

#include <QRandomGenerator>
#include <QHash>
#include <QSet>

#include <functional>

using namespace QuorTest;
using namespace QuorFixture;

namespace {

// The fixture reply with one art array cut out (text surgery, so the order of
// keys within the entries stays as fanart.tv sends it).
QString Without(const QString &reply, const char *key)
{
    // The key is looked for with its quotes, so "hdmovielogo" does not match inside
    // "hdmovielogos"; the first ']' after it is taken as the end of that art array, which holds
    // only while the entries carry no ']' of their own.
    const qsizetype start = reply.indexOf(QLatin1Char('"') + QLatin1String(key) + QLatin1Char('"'));
    const qsizetype close = reply.indexOf(QLatin1Char(']'), start);
    // A key that is not in the reply, or has no ']' after it, leaves the reply as it was, so the
    // case then runs on the full fixture.
    if (start < 0 || close < 0)
        return reply;
    // Commas and blanks after the array are dropped too, so the key that followed starts right
    // where the cut key stood: in `"a":[..], "b":[..]`, cutting "a" leaves `"b":[..]`.
    qsizetype end = close + 1;
    while (end < reply.size() && (reply.at(end) == QLatin1Char(',') || reply.at(end).isSpace()))
        ++end;
    // left(start) keeps everything before the opening quote of the cut key.
    return reply.left(start) + reply.mid(end);
}

// A reply of one art key whose entries are given as JSON texts.
QString Entries(const char *key, std::initializer_list<const char *> entries)
{
    // Entries are pasted in as given, without parsing, so a case can hand the picker text that is
    // not valid JSON.
    QStringList parts;
    for (const char *entry : entries)
        parts.append(QString::fromUtf8(entry));
    // For "clearart" with two entries this gives {"name":"Test","clearart":[e1,e2]}.
    return QStringLiteral("{\"name\":\"Test\",\"%1\":[%2]}").arg(QLatin1String(key), parts.join(QLatin1Char(',')));
}

// One row of the parametrised pick test: the reply comes either from a fixture file, with one key
// optionally cut out, or from the `reply` text itself.
struct TPickCase {
    const char *situation;
    const char *fixture;    // a reply file, or nullptr for `reply`
    const char *withoutKey; // an art key taken out of the fixture, or nullptr
    QString reply;
    TArtQuery query;
    // Copied into the global LanguageAny setting just before the pick.
    bool languageAny;
    const char *expectedEnd; // the picked address ends with this; "": nothing picked
    const char *expectedLog; // the choice line before the address; "": none
};

// Builds the query the picker reads; the season stays unset unless a value other than -1 is
// passed.
TArtQuery Query(const char *key, const char *fallbackKey, const char *language,
                TLanguageRule rule = TLanguageRule::Preferred, int season = -1)
{
    TArtQuery query;
    query.key = QString::fromUtf8(key);
    query.fallbackKey = QString::fromUtf8(fallbackKey);
    query.language = QString::fromUtf8(language);
    query.languageRule = rule;
    // -1 marks "no season" because 0 is a real season: one row below asks for season zero.
    if (season != -1) {
        query.number = season;
        query.numberKey = QStringLiteral("season");
    }
    return query;
}

// Short alias that keeps the season rows readable.
constexpr TLanguageRule kPreferred = TLanguageRule::Preferred;

// Each row's situation becomes the test name. An expected end, not a whole address, is compared,
// so the host part of fixture addresses does not matter. The "[asked/taken]" bracket of the log
// shows the fall-back: [fr/en] means French was asked and English taken, [en/Any] means the
// any-language pass was used. The Entries rows pin the season match: season 1 takes "01" but not
// "2", season 12 takes "112" but not "13" or "2".
const TPickCase kPickCases[] = {
    {"HdKeyMissingFallsBackToThePlainKey", "fanarttv-movie-120.json", "hdmovielogo", {},
     Query("hdmovielogo", "movielogo", "fr"), false,
     "/movielogo/the-lord-of-the-rings-the-fellowship-of-the-ring-50366fc502e6d.png", "- Lang: [fr/fr] Most popular url: "},
    {"PlainKeyMissingFallsBackToTheHdKey", "fanarttv-tv-355730.json", nullptr, {}, Query("clearart", "hdclearart", "en"),
     false, "/hdclearart/the-wheel-of-time-63c81871c982c.png", "- Lang: [en/en] Most popular url: "},
    {"FrenchWithOnlyEnglishEntriesFallsBackToEnglish", "fanarttv-tv-75682.json", nullptr, {},
     Query("clearart", "", "fr"), false, "/clearart/bones-4eab178bc58f5.png", "- Lang: [fr/en] Most popular url: "},
    {"EnglishWithoutEnglishEntriesHasNoFallBack", "fanarttv-tv-75682.json", nullptr, {}, Query("clearlogo", "", "en"),
     false, "", ""},
    {"EnglishWithoutEnglishEntriesTakesAnyLanguageWithLanguageAny", "fanarttv-tv-75682.json", nullptr, {},
     Query("clearlogo", "", "en"), true, "/clearlogo/bones-4e764b27c454d.png", "- Lang: [en/Any] Most popular url: "},
    {"EnglishFallBackComesBeforeTheAnyLanguagePass", "fanarttv-tv-75682.json", nullptr, {}, Query("clearart", "", "fr"),
     true, "/clearart/bones-4eab178bc58f5.png", "- Lang: [fr/en] Most popular url: "},
    {"AllTakesTheFirstEntryOfAnyLanguage", "fanarttv-tv-355730.json", nullptr, {}, Query("tvposter", "", ""), false,
     "/tvposter/the-wheel-of-time-64b009de9548d.jpg", "- Lang: [All] Most popular url: "},
    {"LanguageFreeMusicPickHasNoLanguagePart", "fanarttv-music-artist-f4a31f0a-51dd-4fa7-986d-3095c40c5ed9.json",
     nullptr, {}, Query("hdmusiclogo", "musiclogo", "de", TLanguageRule::Free), false,
     "/hdmusiclogo/evanescence-539db9a415d69.png", "- Most popular url: "},
    {"SeasonOneOfTheRecordedSeasonBanners", "fanarttv-tv-355730.json", nullptr, {},
     Query("seasonbanner", "", "en", kPreferred, 1), false, "/seasonbanner/the-wheel-of-time-64dd80e7dbd9f.jpg",
     "- Lang: [en/en] Most popular url: "},
    {"SeasonZeroOfTheRecordedSeasonBanners", "fanarttv-tv-355730.json", nullptr, {},
     Query("seasonbanner", "", "en", kPreferred, 0), false, "/seasonbanner/the-wheel-of-time-64dd85fb4f1b1.jpg",
     "- Lang: [en/en] Most popular url: "},
    {"SeasonOneAcceptsTwoCharacterValuesEndingInOne", nullptr, nullptr,
     Entries("seasonbanner", {R"({"id":"1","url":"http://h/s2.jpg","lang":"en","likes":"0","season":"2"})",
                              R"({"id":"2","url":"http://h/s01.jpg","lang":"en","likes":"0","season":"01"})"}),
     Query("seasonbanner", "", "en", kPreferred, 1), false, "http://h/s01.jpg", "- Lang: [en/en] Most popular url: "},
    {"SeasonTwelveAcceptsThreeCharacterValuesEndingInTwelve", nullptr, nullptr,
     Entries("seasonbanner", {R"({"id":"1","url":"http://h/s2.jpg","lang":"en","likes":"0","season":"2"})",
                              R"({"id":"2","url":"http://h/s13.jpg","lang":"en","likes":"0","season":"13"})",
                              R"({"id":"3","url":"http://h/s112.jpg","lang":"en","likes":"0","season":"112"})"}),
     Query("seasonbanner", "", "en", kPreferred, 12), false, "http://h/s112.jpg", "- Lang: [en/en] Most popular url: "},
    {"SeasonTwelveDoesNotTakeSeasonTwo", nullptr, nullptr,
     Entries("seasonbanner", {R"({"id":"1","url":"http://h/s2.jpg","lang":"en","likes":"0","season":"2"})"}),
     Query("seasonbanner", "", "en", kPreferred, 12), false, "", ""},
    {"AnAddressWithZeroFolderIsNeverACandidate", nullptr, nullptr,
     Entries("clearart", {R"({"id":"1","url":"http://h/fanart/tv/0/clearart/x.png","lang":"en","likes":"9"})"}),
     Query("clearart", "", "en"), true, "", ""},
    {"NullReplyGivesNothing", nullptr, nullptr, QStringLiteral("null"), Query("clearart", "hdclearart", ""), true, "",
     ""},
};

// Googletest prints parameters through this overload; printing only the situation keeps failure
// output to the case name instead of a byte dump of the struct.
void PrintTo(const TPickCase &c, std::ostream *os)
{
    *os << c.situation;
}

class PickArtURLTest : public TWebTest, public ::testing::WithParamInterface<TPickCase>
{
protected:
    // Gives the reply text a case runs on.
    QString CaseReply(const TPickCase &c) const
    {
        // A row without a fixture carries its reply inline.
        if (!c.fixture)
            return c.reply;
        // Fixture files sit below a "replies/" folder and are read as UTF-8.
        const QString reply = QString::fromUtf8(ReadFile(FixturePath(QStringLiteral("replies/") + QLatin1String(c.fixture))));
        return c.withoutKey ? Without(reply, c.withoutKey) : reply;
    }
};

TEST_P(PickArtURLTest, PicksByKeyLanguageAndNumber)
{
    const TPickCase &c = GetParam();
    // The setting is global, so each case sets it instead of relying on the previous case's value.
    LanguageAny = c.languageAny;
    const QString reply = CaseReply(c);
    // An empty reply would let every "nothing picked" row pass without testing the picker at all.
    ASSERT_FALSE(reply.isEmpty());

    const QString picked = PickArtURL(c.query, reply);

    // An empty expected end means the pick must come back empty.
    if (*c.expectedEnd == 0)
        EXPECT_TRUE(picked.isEmpty()) << qPrintable(picked);
    else
        EXPECT_TRUE(picked.endsWith(QLatin1String(c.expectedEnd))) << qPrintable(picked);
    // Only the choice line contains " url: ", so other log lines do not disturb the count.
    const QStringList choices = LogTexts().filter(QStringLiteral(" url: "));
    if (*c.expectedLog == 0) {
        EXPECT_TRUE(choices.isEmpty()) << qPrintable(choices.join(QLatin1Char('\n')));
    } else {
        // Exactly one choice line must be written; on failure the whole log is printed to show
        // what the picker did.
        ASSERT_EQ(choices.size(), 1) << qPrintable(LogTexts().join(QLatin1Char('\n')));
        // The choice line is its prefix followed by the picked address, e.g. "- Lang: [en/en] Most
        // popular url: " plus the address.
        EXPECT_EQ(choices[0], QLatin1String(c.expectedLog) + picked);
    }
}

// Googletest names may hold only letters, digits and underscores, which is why the situations are
// written as CamelCase words.
INSTANTIATE_TEST_SUITE_P(Cases, PickArtURLTest, ::testing::ValuesIn(kPickCases),
                         [](const ::testing::TestParamInfo<TPickCase> &info) { return std::string(info.param.situation); });

class RepliesTest : public TWebTest
{
protected:
    // Reads a reply fixture below "replies/" as UTF-8.
    static QString Fixture(const char *name)
    {
        return QString::fromUtf8(ReadFile(FixturePath(QStringLiteral("replies/") + QLatin1String(name))));
    }
};

TEST_F(RepliesTest, ZeroFolderAddressIsLoggedAndTheNextEntryTaken)
{
    // The first entry has more likes (9 against 1) and would win on popularity, but its address
    // has a "/0/" folder.
    const QString reply =
        Entries("hdclearart", {R"({"id":"1","url":"http://h/fanart/tv/0/hdclearart/a.png","lang":"de","likes":"9"})",
                               R"({"id":"2","url":"http://h/fanart/tv/75682/hdclearart/b.png","lang":"de","likes":"1"})"});
    // The entry with fewer likes is taken because the better-liked one is no candidate.
    EXPECT_EQ(PickArtURL(Query("hdclearart", "clearart", "de"), reply), QStringLiteral("http://h/fanart/tv/75682/hdclearart/b.png"));
    // The skipped address is logged with its language in brackets.
    EXPECT_TRUE(LogTexts().contains(QStringLiteral("Wrong URL: [de] http://h/fanart/tv/0/hdclearart/a.png skipped.")));
}

TEST_F(RepliesTest, AllMatchesEveryLanguageAndTheSeededGeneratorChooses)
{
    // The Wheel of Time has seven posters in en, 00, cz and pl.
    TArtQuery query = Query("tvposter", "", "");
    // With Random the picker draws from query.random instead of taking the most popular entry.
    query.choice = TArtChoice::Random;
    // A fixed seed makes the draw the same on every run.
    QRandomGenerator jobRandom(2024);
    query.random = &jobRandom;
    const QString picked = PickArtURL(query, Fixture("fanarttv-tv-355730.json"));

    // A second generator with the same seed repeats the draw, so the expected index holds only if
    // the pick's first draw is bounded(7) over the seven candidates.
    QRandomGenerator same(2024);
    const int index = same.bounded(7);
    const QStringList choices = LogTexts().filter(QStringLiteral(" url: "));
    ASSERT_EQ(choices.size(), 1);
    // The log counts from one: index 0 is logged as "[1/7]".
    EXPECT_EQ(choices[0], QStringLiteral("- Lang: [All] Random [%1/7] url: ").arg(index + 1) + picked);
}

TEST_F(RepliesTest, RandomPicksSpreadOverAllCandidates)
{
    // English clear logos of The Wheel of Time: three of eleven entries.
    TArtQuery query = Query("hdtvlogo", "", "en");
    // Random choice over the three English hdtvlogo entries.
    query.choice = TArtChoice::Random;
    // The generator is shared across all 60 picks, so each pick draws on from where the previous
    // one stopped.
    QRandomGenerator jobRandom(1);
    query.random = &jobRandom;
    const QString reply = Fixture("fanarttv-tv-355730.json");
    QSet<QString> seen;
    // A uniform draw misses a given one of three candidates in all 60 picks with chance (2/3)^60,
    // about 3e-11; with the fixed seed the result is also the same on every run.
    for (int i = 0; i < 60; ++i)
        seen.insert(PickArtURL(query, reply));
    // Three distinct results also show that no empty pick and none of the eight non-English
    // entries was returned.
    EXPECT_EQ(seen.size(), 3);
}

// One row of the list test; `expected` holds "address end=id" texts, and an empty id after '='
// checks only that some id is present.
struct TListCase {
    const char *situation;
    const char *fixture;
    TArtQuery query;
    // -1 lists every match; the log then shows it as "[-1/n]".
    int maxCount;
    QStringList expected; // "address end=id"
    const char *expectedLog;
};

// The count line reads "[max/found] listed": "[2/3] 2" means at most two asked, three found, two
// listed in reply order. The last row shows that the any-language pass, switched on for all rows
// by the test, is not used for lists.
const TListCase kListCases[] = {
    {"ArtistBackgroundsWithTheirIds", "fanarttv-music-artist-f4a31f0a-51dd-4fa7-986d-3095c40c5ed9.json",
     Query("artistbackground", "", "de", TLanguageRule::Free), -1,
     {QStringLiteral("/artistbackground/evanescence-53c3e2009deda.jpg=130063")},
     "- artistbackground url count: [-1/1] 1"},
    {"MaxCountTakesTheFirstInReplyOrder", "fanarttv-tv-355730.json",
     Query("showbackground", "", "", TLanguageRule::Free), 2,
     {QStringLiteral("/showbackground/the-wheel-of-time-64eda1833ccb1.jpg=") , QStringLiteral("/showbackground/the-wheel-of-time-61c6d08f7c7e2.jpg=")},
     "- showbackground url count: [2/3] 2"},
    {"EnglishFallBackForBackgrounds", "fanarttv-tv-75682.json", Query("showbackground", "moviebackground", "fr"), -1,
     {QStringLiteral("/showbackground/bones-5009b50a325c0.jpg=19406")},
     "- Lang: [fr/en] showbackground/moviebackground url count: [-1/1] 1"},
    {"NoAnyLanguagePassForBackgrounds", "fanarttv-tv-355730.json", Query("showbackground", "", "de"), -1, {}, ""},
};

void PrintTo(const TListCase &c, std::ostream *os)
{
    *os << c.situation;
}

class ListArtURLsTest : public RepliesTest, public ::testing::WithParamInterface<TListCase>
{
};

TEST_P(ListArtURLsTest, ListsAddressesWithIds)
{
    const TListCase &c = GetParam();
    // Set for every row so that the row expecting nothing shows that lists skip the any-language
    // pass.
    LanguageAny = true;
    const QStringList listed = ListArtURLs(c.query, Fixture(c.fixture), c.maxCount);
    ASSERT_EQ(listed.size(), c.expected.size()) << qPrintable(listed.join(QLatin1Char('\n')));
    for (qsizetype i = 0; i < listed.size(); ++i) {
        // section() splits at the first '=': the address end before it, the id after it, empty
        // when nothing follows.
        const QString expectedURL = c.expected[i].section(QLatin1Char('='), 0, 0);
        const QString expectedID = c.expected[i].section(QLatin1Char('='), 1);
        // A listed entry holds address and id together, as "address=id" (see the zero-folder list
        // test below); ArtEntryURL and ArtEntryID take it apart.
        EXPECT_TRUE(ArtEntryURL(listed[i]).endsWith(expectedURL)) << qPrintable(listed[i]);
        if (!expectedID.isEmpty()) {
            EXPECT_EQ(ArtEntryID(listed[i]), expectedID);
        }
        // Every listed entry must carry an id, also in rows that do not name one.
        EXPECT_FALSE(ArtEntryID(listed[i]).isEmpty());
    }
    // Only the count line contains " url count: "; a row with no expected log must write none.
    const QStringList counts = LogTexts().filter(QStringLiteral(" url count: "));
    if (*c.expectedLog == 0)
        EXPECT_TRUE(counts.isEmpty());
    else
        EXPECT_EQ(counts, QStringList{QString::fromUtf8(c.expectedLog)});
}

INSTANTIATE_TEST_SUITE_P(Cases, ListArtURLsTest, ::testing::ValuesIn(kListCases),
                         [](const ::testing::TestParamInfo<TListCase> &info) { return std::string(info.param.situation); });

TEST_F(RepliesTest, EveryRecordedPickFromTheRealRepliesStaysTheSame)
{
    // Each recorded pick names its reply file, the query to replay and the address it gave.
    const QList<QuorFixture::TRecordedPick> picks = QuorFixture::RecordedPicks();
    // More than 1000 records guards against an empty or cut record list passing without checking
    // anything.
    ASSERT_GT(picks.size(), 1000);
    // Replies are cached per file, so a file shared by many picks is read once.
    QHash<QString, QString> replies;
    for (const QuorFixture::TRecordedPick &pick : picks) {
        if (!replies.contains(pick.replyFile))
            replies.insert(pick.replyFile, QuorFixture::RecordedReply(pick.replyFile));
        // The record's line and description identify which pick changed.
        EXPECT_EQ(QuorFixture::ReplayPick(pick, replies.value(pick.replyFile)), pick.expected)
            << "line " << pick.line << ": " << qPrintable(pick.what);
    }
}

TEST_F(RepliesTest, ListSkipsZeroFolderAddresses)
{
    // The first background's address has a "/0/" folder, the second a real one.
    const QString reply = Entries("artistbackground", {R"({"id":"7","url":"http://h/music/0/bg/a.jpg","likes":"0"})",
                                                       R"({"id":"8","url":"http://h/music/m/bg/b.jpg","likes":"0"})"});
    EXPECT_EQ(ListArtURLs(Query("artistbackground", "", "", TLanguageRule::Free), reply, -1),
              QStringList{QStringLiteral("http://h/music/m/bg/b.jpg=8")});
    // These entries carry no language, so the skip line shows empty brackets.
    EXPECT_TRUE(LogTexts().contains(QStringLiteral("Wrong URL: [] http://h/music/0/bg/a.jpg skipped.")));
}

TEST(UnescapeJSON, ReplacesCodeUnitEscapes)
{
    const struct {
        QString text;
        QString expected;
    } cases[] = {
        {QStringLiteral("Beyonc\\u00E9"), QStringLiteral("Beyonc") + QChar(0xE9)},
        {QStringLiteral("plain text \\/ stays"), QStringLiteral("plain text \\/ stays")},
        {QStringLiteral("\\uD83C\\uDFB8 guitar"), QString::fromUtf8("\xF0\x9F\x8E\xB8 guitar")},
        {QStringLiteral("not hex \\u00G1"), QStringLiteral("not hex \\u00G1")},
        {QStringLiteral("cut short \\u12"), QStringLiteral("cut short \\u12")},
        {QString(), QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(UnescapeJSON(c.text), c.expected) << qPrintable(c.text);
}

TEST(UnescapeJSON, TurnsTheEscapedServiceReplyIntoThePlainOne)
{
    // The same TheAudioDB replies, once as PHP escapes them and once plain.
    for (const char *name : {"theaudiodb-search-coldplay", "theaudiodb-search-madonna",
                             "theaudiodb-searchalbum-david-bowie-one-entry"}) {
        const QString base = QStringLiteral("replies/compact/") + QLatin1String(name);
        const QString escaped = QString::fromUtf8(ReadFile(FixturePath(base + QStringLiteral(".escaped.json"))));
        const QString plain = QString::fromUtf8(ReadFile(FixturePath(base + QStringLiteral(".json"))));
        // Guards against a missing escaped file, which would make both sides empty and the check
        // pass.
        ASSERT_FALSE(escaped.isEmpty());
        // UnescapeJSON leaves "\/" alone, so the test turns it into "/" itself before comparing
        // with the plain file.
        EXPECT_EQ(UnescapeJSON(escaped).replace(QStringLiteral("\\/"), QStringLiteral("/")), plain) << name;
    }
}

TEST(EncodeQueryValue, EncodesForAQueryString)
{
    // The Query rows show sanitiser and encoder together: "/" becomes "_", "&" becomes "and",
    // brackets become parentheses and blanks "+". The other rows show the encoder alone:
    // "!$'()*-.@_" stay as they are, "+=&#~" and quotes are percent-encoded, and non-ASCII text is
    // encoded as its UTF-8 bytes.
    const struct {
        QString text;
        TSafeMode sanitise; // FileName here means: not sanitised
        const char *expected;
    } cases[] = {
        {QStringLiteral("AC/DC & Co"), TSafeMode::Query, "AC_DC+and+Co"},
        {QStringLiteral("Fast & Furious [Collection]"), TSafeMode::Query, "Fast+and+Furious+(Collection)"},
        {QStringLiteral("!$'()*-.@_"), TSafeMode::FileName, "!$'()*-.@_"},
        {QStringLiteral("a+b=c&d#e~"), TSafeMode::FileName, "a%2Bb%3Dc%26d%23e%7E"},
        {QString::fromUtf8("Bj\xC3\xB6rk"), TSafeMode::FileName, "Bj%C3%B6rk"},
        {QString::fromUtf8("\xF0\x9F\x8E\xB8"), TSafeMode::FileName, "%F0%9F%8E%B8"},
        {QStringLiteral("\"quoted\""), TSafeMode::FileName, "%22quoted%22"},
    };
    for (const auto &c : cases) {
        // Only Query rows go through SafeFileName first.
        const QString input = c.sanitise == TSafeMode::Query ? SafeFileName(c.text, TSafeMode::Query) : c.text;
        EXPECT_EQ(EncodeQueryValue(input), QLatin1String(c.expected)) << qPrintable(c.text);
    }
}

// `extract` is a plain function pointer, so an extractor that takes more arguments needs a
// one-argument wrapper such as the two below.
struct TExtractCase {
    const char *situation;
    const char *fixture;
    QString (*extract)(const QString &);
    const char *expected;
};

// Wraps the AudioDB source so it fits TExtractCase::extract.
QString AudioDBID(const QString &reply)
{
    return FirstMusicBrainzID(reply, TMBIDSource::AudioDB);
}
QString MusicBrainzID(const QString &reply)
{
    return FirstMusicBrainzID(reply, TMBIDSource::MusicBrainz);
}

// TMDB values come only out of the compact reply, while MusicBrainz XML gives its id in both
// compact and pretty form; the album row checks that the album id is taken and not the artist id
// before it.
const TExtractCase kExtractCases[] = {
    {"TmdbCollectionId", "compact/tmdb-search-collection-avengers.json", FirstTMDBID, "86311"},
    {"TmdbPosterPath", "compact/tmdb-search-collection-avengers.json", FirstTMDBPoster, "/yFSIUVTCvgYrpalUktulvk3Gi5Y.jpg"},
    // The patterns expect the compact form the service sends.
    {"PrettyPrintedTmdbReplyGivesNoId", "tmdb-search-collection-avengers.json", FirstTMDBID, ""},
    {"AudioDBArtist", "compact/theaudiodb-search-coldplay.escaped.json", AudioDBID, "cc197bad-dc9c-440d-a5b5-d52ba2e14234"},
    {"AudioDBAlbumTakesTheAlbumIdNotTheArtistId", "compact/theaudiodb-searchalbum-david-bowie-one-entry.escaped.json",
     AudioDBID, "0dc4835d-b21a-3612-bac6-ab1e782a1396"},
    {"MusicBrainzArtistCompact", "musicbrainz-artist-search-nofx.xml", MusicBrainzID, "dcaa4f81-bfb7-44eb-8594-4e74f004b6e4"},
    {"MusicBrainzArtistPretty", "musicbrainz-artist-search-kasabian.xml", MusicBrainzID,
     "69b39eab-6577-46a4-a9f5-817839092033"},
    {"MusicBrainzReleaseGroup", "musicbrainz-release-group-search-kasabian-empire.xml", MusicBrainzID,
     "6f33e0f0-cde2-38f9-9aee-2c60af8d1a61"},
};

void PrintTo(const TExtractCase &c, std::ostream *os)
{
    *os << c.situation;
}

class ExtractTest : public RepliesTest, public ::testing::WithParamInterface<TExtractCase>
{
};

TEST_P(ExtractTest, TakesTheFirstValue)
{
    const TExtractCase &c = GetParam();
    const QString value = c.extract(Fixture(c.fixture));
    EXPECT_EQ(value, QLatin1String(c.expected));
    // A value found writes one "- First " line; an empty result writes none.
    const QStringList log = LogTexts().filter(QStringLiteral("- First "));
    if (*c.expected == 0)
        EXPECT_TRUE(log.isEmpty());
    else
        ASSERT_EQ(log.size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, ExtractTest, ::testing::ValuesIn(kExtractCases),
                         [](const ::testing::TestParamInfo<TExtractCase> &info) { return std::string(info.param.situation); });

TEST_F(RepliesTest, ExtractionLogLinesAndEmptyReplies)
{
    // Called only for their log lines; the return values are checked in ExtractTest.
    FirstTMDBID(Fixture("compact/tmdb-search-collection-avengers.json"));
    FirstTMDBPoster(Fixture("compact/tmdb-search-collection-avengers.json"));
    FirstMusicBrainzID(Fixture("musicbrainz-artist-search-nofx.xml"), TMBIDSource::MusicBrainz);
    // The poster line carries the label "TMDB ID" as well; the test pins the text exactly as it is
    // written.
    EXPECT_EQ(LogTexts().filter(QStringLiteral("- First ")),
              (QStringList{QStringLiteral("- First TMDB ID: 86311"),
                           QStringLiteral("- First TMDB ID: /yFSIUVTCvgYrpalUktulvk3Gi5Y.jpg"),
                           QStringLiteral("- First MID url: dcaa4f81-bfb7-44eb-8594-4e74f004b6e4")}));

    // Turns the artist's MusicBrainz id into a JSON null.
    const QString nullMBID = Fixture("compact/theaudiodb-search-madonna.json")
                                 .replace(QStringLiteral("\"79239441-bfd5-4981-a70c-55c3f15c1287\""), QStringLiteral("null"));
    // Makes sure the replacement hit, so the empty result below comes from the null and not from a
    // missing id.
    ASSERT_TRUE(nullMBID.contains(QStringLiteral("\"strMusicBrainzID\":null")));
    EXPECT_TRUE(FirstMusicBrainzID(nullMBID, TMBIDSource::AudioDB).isEmpty());
    // A JSON "null" reply and an empty one both give empty values without a crash.
    for (const QString &reply : {QStringLiteral("null"), QString()}) {
        EXPECT_TRUE(FirstTMDBID(reply).isEmpty());
        EXPECT_TRUE(FirstMusicBrainzID(reply, TMBIDSource::MusicBrainz).isEmpty());
    }
}

// Replies built to make the patterns backtrack, or larger than anything real.
// Each row is an input that once froze the extraction, lost a good entry, or
// marks a bound.  The large ones are built here, never stored.

// The good disc entry with a field "x" in front that brings it to exactly
// `length` characters and `quotes` double quotes.
QString PaddedDisc(qsizetype length, qsizetype quotes)
{
    // The head adds three quotes and the tail one, which is the 4 taken off below.
    const QString head = QStringLiteral("{\"x\":\"");
    const QString tail = QStringLiteral("\",");
    // All quotes of cGoodDisc stay in `rest`; if it had 10 and 32 were asked, 18 quotes are added.
    const qsizetype extraQuotes = quotes - cGoodDisc.count(QLatin1Char('"')) - 4;
    // Dropping the "{" lets the "x" field become the first field of the good entry.
    const QString rest = cGoodDisc.mid(1); // without its "{"
    // The letters fill the rest, so head, quotes, letters, tail and rest add up to exactly
    // `length`; both counts must come out non-negative and cGoodDisc must start with "{".
    const qsizetype letters = length - head.size() - extraQuotes - tail.size() - rest.size();
    return head + QString(extraQuotes, QLatin1Char('"')) + QString(letters, QLatin1Char('p')) + tail + rest;
}

QString Background(const QString &reply)
{
    TArtQuery query = Query("showbackground", "", "de");
    return ListArtURLs(query, reply, -1).join(QLatin1Char(' '));
}

QString Disc1(const QString &reply)
{
    TArtQuery query = Query("cdart", "", "", TLanguageRule::Free);
    query.number = 1;
    query.numberKey = QStringLiteral("disc");
    return PickArtURL(query, reply);
}

QString Disc1WithoutTime(const QString &reply)
{
    TArtQuery query = Query("cdart", "", "", TLanguageRule::Free);
    query.number = 1;
    query.numberKey = QStringLiteral("disc");
    // A budget of 0 ms makes the search run out at once, so even a reply holding only the good
    // disc gives nothing.
    query.searchBudgetMs = 0;
    return PickArtURL(query, reply);
}

struct THostileCase {
    const char *situation;
    // Held as a function so the large replies are built only when their case runs.
    std::function<QString()> reply;
    QString (*extract)(const QString &);
    const char *expected;
    const char *expectedLog; // an error line that must be written; "": none
};

// 1 << 20 is 1048576 characters of quote-filled entries before the good one; 4194304 in the log is
// 4 × 1024 × 1024. Repeating "{}" cMaxReplyLength times makes the reply at least twice the bound.
// The bound rows show that an entry at exactly cMaxArtEntryLength characters and
// cMaxArtEntryQuotes quotes is still searched, and one character or one quote more gets it
// skipped.
const THostileCase kHostileCases[] = {
    {"AMegabyteOfQuoteFilledBackgroundsBeforeAGoodOne",
     [] { return ArtReply("showbackground", QuoteFilledEntries(365, 1 << 20) + cGoodBackground); }, Background,
     "http://good/bg.jpg=9", "showbackground entries skipped: longer than 2048 characters or more than 32 quotes."},
    {"AMegabyteOfQuoteFilledDiscsBeforeAGoodOne",
     [] { return ArtReply("cdart", QuoteFilledEntries(365, 1 << 20) + cGoodDisc); }, Disc1, "http://good/cd1.png",
     "cdart entries skipped"},
    {"OneBackgroundWith391QuotesNoLongerHidesTheNext",
     [] { return ArtReply("showbackground", QuoteFilledEntries(391, 1) + cGoodBackground); }, Background,
     "http://good/bg.jpg=9", "- 1 showbackground entries skipped"},
    {"OneDiscWith4457QuotesNoLongerHidesTheNext",
     [] { return ArtReply("cdart", QuoteFilledEntries(4457, 1) + cGoodDisc); }, Disc1, "http://good/cd1.png",
     "- 1 cdart entries skipped"},
    {"AnEntryAtBothBoundsIsSearched", [] { return ArtReply("cdart", PaddedDisc(cMaxArtEntryLength, cMaxArtEntryQuotes)); },
     Disc1, "http://good/cd1.png", ""},
    {"AnEntryOneCharacterLongerIsSkipped",
     [] { return ArtReply("cdart", PaddedDisc(cMaxArtEntryLength + 1, cMaxArtEntryQuotes)); }, Disc1, "",
     "- 1 cdart entries skipped"},
    {"AnEntryWithOneQuoteMoreIsSkipped",
     [] { return ArtReply("cdart", PaddedDisc(cMaxArtEntryLength, cMaxArtEntryQuotes + 1)); }, Disc1, "",
     "- 1 cdart entries skipped"},
    {"AReplyLongerThanTheBoundIsNotSearched",
     [] { return ArtReply("cdart", cGoodDisc + QLatin1Char(',') + Repeated(QStringLiteral("{}"), cMaxReplyLength)); },
     Disc1, "", "characters not searched: longer than 4194304."},
    {"ALookUpReplyLongerThanTheBoundIsNotSearched",
     [] { return QStringLiteral("{\"id\":86311,") + Repeated(QStringLiteral(" "), cMaxReplyLength) + QLatin1Char('}'); },
     FirstTMDBID, "", "characters not searched: longer than 4194304."},
    {"ASearchOutOfTimeStopsAndSaysSo", [] { return ArtReply("cdart", cGoodDisc); }, Disc1WithoutTime, "",
     "- Search of cdart stopped after "},
};

void PrintTo(const THostileCase &c, std::ostream *os)
{
    *os << c.situation;
}

class HostileReplyTest : public TWebTest, public ::testing::WithParamInterface<THostileCase>
{
};

TEST_P(HostileReplyTest, FindsTheGoodEntriesAndLogsWhatItLeftOut)
{
    const THostileCase &c = GetParam();
    EXPECT_EQ(c.extract(c.reply()), QLatin1String(c.expected));
    // Only lines of type 'E' count, so info lines such as choice lines do not disturb the check.
    const QStringList errors = LogLinesOfType('E');
    if (*c.expectedLog == 0) {
        EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join(QLatin1Char('\n')));
    } else {
        // A case that expects an error must write exactly one.
        ASSERT_EQ(errors.size(), 1) << qPrintable(errors.join(QLatin1Char('\n')));
        // A substring match, so the rows give only the stable part of the line and not the counts
        // that vary.
        EXPECT_TRUE(errors[0].contains(QLatin1String(c.expectedLog))) << qPrintable(errors[0]);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileReplyTest, ::testing::ValuesIn(kHostileCases),
                         [](const ::testing::TestParamInfo<THostileCase> &info) { return std::string(info.param.situation); });

} // namespace
