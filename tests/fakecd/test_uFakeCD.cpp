// The fake disc maker with a stand-in image program: masks and picks, the
// parameter line, outcomes and counters, the album searches, seasons.
#include "fakecd/uFakeCDTest.h"

#include "common/uConst.h"
#include "config/uSettings.h"
#include "fakecd/uFakeCD.h"
#include "platform/uCommandLine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QThread>
#include <QTimer>

using namespace QuorTest;

namespace {

// Exercises MakeFakeCD and MakeSeasonFakeCDs end to end through the TFakeCDTest fixture. Each test
// places pictures below the fixture's folder with Place, adds one item with AddItem, changes the
// settings it is about and makes the disc picture. It then checks what the run left behind: log
// lines through LogTexts and LogCount, the program's arguments through Arguments, each start
// through Runs, the item's HCD or HFC state and the counters CountMissing and CountDownloaded. The
// parameterised suites all follow one pattern: a case struct, a PrintTo that names the case by its
// situation, and a fixture that adds WithParamInterface to TFakeCDTest. The three items below are
// shared by most tests, and the Add "1|2|3" here is the series' season list.
const TDBData kSeries{.ID = QStringLiteral("12345"), .Name = QStringLiteral("Lost"), .Add = QStringLiteral("1|2|3"),
                      .Year = QStringLiteral("2004")};
// The part of Add before the bar is what %mi puts into a mask, so 12 is the folder in Fan
// Art/Movies/12 below. The quoted words after the bar reach the program after MVM as six separate
// arguments.
const TDBData kMovie{.ID = QStringLiteral("tt0078748"), .Name = QStringLiteral("Alien"),
                     .Add = QStringLiteral("12|\"R\" \"1080p\" \"AVC\" \"DTS\" \"5.1\" \"20th Century Fox\""),
                     .Year = QStringLiteral("1979")};
// Add holds artist and album split at the bar; the album searches build "Air-Moon SafariL.jpg" and
// "Air (*).jpg" from it, and the extra arguments "Air" and "Moon Safari (1998)".
const TDBData kAlbum{.ID = QStringLiteral("1"), .Name = QStringLiteral("Air - Moon Safari"),
                     .Add = QStringLiteral("Air|Moon Safari"), .Year = QStringLiteral("1998")};

// A plain subclass of the fixture, so the single tests below are reported under the name
// FakeCDTest.
class FakeCDTest : public TFakeCDTest
{
};

// ---------------------------------------------------------------------------
// Which source picture is taken

struct TPickCase {
    const char *situation;
    const char *season;
    // Copied into FakeCDSeasonsRand before the item is added; when true, the season in the field
    // above does not choose the picture.
    bool seasonsRandom;
    std::vector<const char *> acceptable; // source names any of which may be taken
    const char *logLine;                  // a line the run must write; "" none
};

// GoogleTest prints a parameter through this, so a failing case is named by its situation instead
// of a dump of the struct's bytes.
void PrintTo(const TPickCase &c, std::ostream *os)
{
    *os << c.situation;
}

class FakeCDPickTest : public TFakeCDTest, public ::testing::WithParamInterface<TPickCase>
{
};

// Of the nine files placed, only the five 12345-N.jpg match 12345-*.jpg; 123456-1.jpg has another
// id, x12345-1.jpg a prefix, 12345-1.png another extension and 12345.jpg no dash. With seasons not
// random, season 3 takes index 3 of the five in name order (12345-4.jpg), and season 7 takes index
// 2 (12345-3.jpg), which 7 modulo 5 gives.
TEST_P(FakeCDPickTest, TakesASourceTheMaskAndSeasonAllow)
{
    const TPickCase &c = GetParam();
    for (const char *name : {"12345-1.jpg", "12345-2.jpg", "12345-3.jpg", "12345-4.jpg", "12345-5.jpg",
                             "123456-1.jpg", "x12345-1.jpg", "12345-1.png", "12345.jpg"})
        Place(QStringLiteral("Fan Art/Series/") + QLatin1String(name));
    FakeCDSeasonsRand = c.seasonsRandom;
    const int row = AddItem(kSeries);
    QSet<QString> acceptable;
    for (const char *name : c.acceptable)
        acceptable.insert(Native(QStringLiteral("Fan Art/Series/") + QLatin1String(name)));

    // a random pick is taken a few times, so a wrong candidate would show
    for (int run = 0; run < 6; ++run) {
        ASSERT_TRUE(MakeFakeCD(gdbSeries, list, row, State(row, &TDBData::HCD), QString::fromUtf8(c.season)));
        EXPECT_TRUE(acceptable.contains(Arguments().value(0))) << qPrintable(Arguments().value(0));
    }
    // The mask line shows the setting as stored (%id-*.jpg), then the search it became with the
    // item's id put in (12345-*.jpg).
    EXPECT_EQ(LogCount(QStringLiteral("  Fake: Mask - %id-*.jpg - 12345-*.jpg")), 6);
    // An empty logLine means the case has no line to check; testing the first character is enough.
    if (*c.logLine) {
        EXPECT_GT(LogCount(QString::fromUtf8(c.logLine)), 0) << qPrintable(LogTexts().join('\n'));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FakeCDPickTest,
    ::testing::Values(
        TPickCase{"DefaultMaskFindsOnlyTheSeriesPictures", "", true,
                  {"12345-1.jpg", "12345-2.jpg", "12345-3.jpg", "12345-4.jpg", "12345-5.jpg"},
                  "  Random file found [5] "},
        TPickCase{"SeasonThreeTakesIndexThree", "3", false, {"12345-4.jpg"}, "  File found 12345-4.jpg"},
        TPickCase{"SeasonSevenTakesIndexTwo", "7", false, {"12345-3.jpg"}, "  File found 12345-3.jpg"},
        TPickCase{"SeasonsRandomIgnoresTheSeason", "3", true,
                  {"12345-1.jpg", "12345-2.jpg", "12345-3.jpg", "12345-4.jpg", "12345-5.jpg"}, ""},
        TPickCase{"SeasonThatIsNoNumberPicksAtRandom", "Specials", false,
                  {"12345-1.jpg", "12345-2.jpg", "12345-3.jpg", "12345-4.jpg", "12345-5.jpg"},
                  "  Fake: Season to number failed [Specials]"}));

// ---------------------------------------------------------------------------
// The mask as searched

struct TMaskCase {
    const char *situation;
    TGetDB kind;
    TDBData item;
    const char *mask;
    const char *moviesDB;
    const char *searched; // what the log shows after the mask
};

void PrintTo(const TMaskCase &c, std::ostream *os)
{
    *os << c.situation;
}

class FakeCDMaskTest : public TFakeCDTest, public ::testing::WithParamInterface<TMaskCase>
{
};

// No picture is placed, so the making fails; only the mask line is checked. Kinds other than
// series and movies set the music mask. The log repeats the setting in its stored case, followed
// by the expanded search, which is lower-cased while the item's texts keep their case.
TEST_P(FakeCDMaskTest, LowerCasesTheMaskAndKeepsTheItemsTexts)
{
    const TMaskCase &c = GetParam();
    // The blank handling depends on MoviesDB. With a MovingPictures database the name's blanks and
    // the mask's own blank become stars, while the blank inside the %mi value stays. With a
    // MyFilms one they become dots, and with none they stay.
    MoviesDB = QString::fromUtf8(c.moviesDB);
    QString *setting = c.kind == gdbSeries ? &FakeCDSeriesMask : c.kind == gdbMovies ? &FakeCDMoviesMask : &FakeCDMusicMask;
    *setting = QString::fromUtf8(c.mask);
    const int row = AddItem(c.item);
    EXPECT_FALSE(MakeFakeCD(c.kind, list, row, State(row, &TDBData::HFC), QString()));
    EXPECT_TRUE(LogTexts().contains(QStringLiteral("  Fake: Mask - ") + *setting + QStringLiteral(" - ")
                                    + QString::fromUtf8(c.searched)))
        << qPrintable(LogTexts().join('\n'));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FakeCDMaskTest,
    ::testing::Values(
        TMaskCase{"SeriesNameAndMissingYear", gdbSeries,
                  TDBData{.ID = QStringLiteral("76107"), .Name = QStringLiteral("Doctor Who: Specials")},
                  "%NM (%YO)*.JPG", "", "Doctor Who_ Specials (*)*.jpg"},
        TMaskCase{"MovingPicturesBlanksBecomeStars", gdbMovies,
                  TDBData{.ID = QStringLiteral("tt0133093"), .Name = QStringLiteral("The Matrix"),
                          .Add = QStringLiteral("7 8|x"), .Year = QStringLiteral("1999")},
                  "%nm%ys %mi.jpg", "D:\\DB\\MovingPictures.db3", "The*Matrix-1999*7 8.jpg"},
        TMaskCase{"CatalogBlanksBecomeDots", gdbMovies,
                  TDBData{.ID = QStringLiteral("tt0133093"), .Name = QStringLiteral("The Matrix"),
                          .Year = QStringLiteral("1999")},
                  "%nm (%yo).jpg", "D:\\DB\\MyFilms.XML", "The.Matrix.(1999).jpg"},
        TMaskCase{"MovieWithoutYear", gdbMovies, TDBData{.ID = QStringLiteral("tt1"), .Name = QStringLiteral("Heat")},
                  "%id%ys.jpg", "", "tt1*.jpg"},
        TMaskCase{"AlbumArtistAndAlbumAreSafeNames", gdbMusicAlbums,
                  TDBData{.Name = QStringLiteral("AC/DC - Back in Black"), .Add = QStringLiteral("AC/DC|Back in Black")},
                  "%an-%alL.jpg", "", "AC_DC-Back in Blackl.jpg"},
        // A replaced text is not read again for placeholders.
        TMaskCase{"NameHoldingAPlaceholder", gdbSeries,
                  TDBData{.ID = QStringLiteral("1"), .Name = QStringLiteral("100%yo"), .Year = QStringLiteral("2010")},
                  "%nm-%yo.jpg", "", "100%yo-2010.jpg"},
        // An id is a file name part, never a way out of the folder.
        TMaskCase{"IdCannotLeaveTheFolder", gdbSeries, TDBData{.ID = QStringLiteral("../../etc/x")}, "%id-*.jpg", "",
                  ".._.._etc_x-*.jpg"}));

// The backslashes of the mask act as folder separators here. %mi gives 12, so the picture is
// searched in the subfolder 12/backdrops of the movies source.
TEST_F(FakeCDTest, MovieMaskWithAFolderTakesThePictureFromIt)
{
    FakeCDMoviesMask = QStringLiteral("%mi\\backdrops\\*.jpg");
    Place(QStringLiteral("Fan Art/Movies/12/backdrops/one.jpg"));
    const int row = AddItem(kMovie);
    ASSERT_TRUE(MakeFakeCD(gdbMovies, list, row, State(row, &TDBData::HFC), QString()));
    EXPECT_EQ(Arguments().value(0), Native(QStringLiteral("Fan Art/Movies/12/backdrops/one.jpg")));
}

// ---------------------------------------------------------------------------
// Several masks

struct TMultiMaskCase {
    const char *situation;
    const char *masks;
    int tries;   // "  Fake: Mask - " lines
    int missing; // CountMissing afterwards
    int multiLines;
};

void PrintTo(const TMultiMaskCase &c, std::ostream *os)
{
    *os << c.situation;
}

class FakeCDMultiMaskTest : public TFakeCDTest, public ::testing::WithParamInterface<TMultiMaskCase>
{
};

// The setting is split at each bar and the masks are tried in order until one finds 12345-a.jpg.
// Each failed mask adds one to CountMissing, and the one success adds one to CountDownloaded with
// a single program start. With two masks the multi-mask line is written once; with three masks and
// the third succeeding it is written twice.
TEST_P(FakeCDMultiMaskTest, LaterMasksRunOnlyAfterAFailure)
{
    const TMultiMaskCase &c = GetParam();
    Place(QStringLiteral("Fan Art/Series/12345-a.jpg"));
    FakeCDSeriesMask = QString::fromUtf8(c.masks);
    const int row = AddItem(kSeries);

    EXPECT_TRUE(MakeFakeCD(gdbSeries, list, row, State(row, &TDBData::HCD), QString()));
    EXPECT_EQ(LogCount(QStringLiteral("  Fake: Mask - ")), c.tries);
    EXPECT_EQ(LogCount(QStringLiteral("- Fake: Series: Multi mask detected... ")), c.multiLines);
    // The multi-mask line ends with the whole setting, bars included, not with the mask that
    // worked.
    EXPECT_TRUE(LogTexts().contains(QStringLiteral("- Fake: Series: Multi mask detected... ") + FakeCDSeriesMask));
    EXPECT_EQ(Runs().size(), 1);
    EXPECT_EQ(CountMissing, c.missing);
    EXPECT_EQ(CountDownloaded, 1);
    EXPECT_EQ(list.Item(row).HCD, cStateOK);
    EXPECT_EQ(FakeCDSeriesMask, QString::fromUtf8(c.masks)); // the setting stays as it is
}

INSTANTIATE_TEST_SUITE_P(Cases, FakeCDMultiMaskTest,
                         ::testing::Values(TMultiMaskCase{"FirstMaskMakesIt", "%id-*.jpg|%nm.jpg", 1, 0, 1},
                                           TMultiMaskCase{"SecondAfterAFailedFirst", "%nm.jpg|%id-*.jpg", 2, 1, 1},
                                           TMultiMaskCase{"ThirdOfThree", "a*.png|b*.png|%id-*.jpg", 3, 2, 2}));

// ---------------------------------------------------------------------------
// The parameter line

struct TParameterCase {
    const char *situation;
    const char *parameter;
    bool addMovie;
    const char *line; // <P> source, <T> target, <MF> program folder (bin), <PF> image program's folder
};

void PrintTo(const TParameterCase &c, std::ostream *os)
{
    *os << c.situation;
}

class FakeCDParameterTest : public TFakeCDTest, public ::testing::WithParamInterface<TParameterCase>
{
};

// The placeholders in the case's expected line are swapped for real paths: the movie's target is
// named by its ID. The line must then appear in the Execute log after the program path. The
// program's arguments must equal that same line split by Platform::SplitCommandLine, so what the
// log shows is what the program received.
TEST_P(FakeCDParameterTest, BuildsTheLineAndTheProgramGetsItsArguments)
{
    const TParameterCase &c = GetParam();
    FakeParameter = QString::fromUtf8(c.parameter);
    FakeAddMovie = c.addMovie;
    Place(QStringLiteral("Fan Art/Movies/12{Backdrop}.jpg"));
    const int row = AddItem(kMovie);
    ASSERT_TRUE(MakeFakeCD(gdbMovies, list, row, State(row, &TDBData::HFC), QString()));

    const QString line = QString::fromUtf8(c.line)
                             .replace(QStringLiteral("<P>"), Native(QStringLiteral("Fan Art/Movies/12{Backdrop}.jpg")))
                             .replace(QStringLiteral("<T>"), Native(QStringLiteral("CD Art/Movies/tt0078748.png")))
                             .replace(QStringLiteral("<MF>"), Native(QStringLiteral("bin")) + QDir::separator())
                             .replace(QStringLiteral("<PF>"), QDir::toNativeSeparators(QFileInfo(FakeProgram).absolutePath())
                                                                  + QDir::separator());
    EXPECT_TRUE(LogTexts().contains(QStringLiteral("  Fake: Execute ") + FakeProgram + QLatin1Char(' ') + line))
        << qPrintable(LogTexts().join('\n'));
    EXPECT_EQ(Arguments(), Platform::SplitCommandLine(line));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FakeCDParameterTest,
    ::testing::Values(
        TParameterCase{"Default", "\"%s\" \"%t\" %rm %ns", true,
                       "\"<P>\" \"<T>\" MVM \"Alien 1979\" \"R\" \"1080p\" \"AVC\" \"DTS\" \"5.1\" \"20th Century Fox\""},
        TParameterCase{"WithoutTheTitle", "\"%s\" \"%t\" %rm %ns", false,
                       "\"<P>\" \"<T>\" MVM \"R\" \"1080p\" \"AVC\" \"DTS\" \"5.1\" \"20th Century Fox\""},
        // The setting is lower-cased, the paths put in keep their case.
        TParameterCase{"CapitalsAreLowerCased", "\"%S\" \"%T\" %RM --Quality=HIGH", true,
                       "\"<P>\" \"<T>\" MVM --quality=high"},
        TParameterCase{"EmptyParameterGivesTheFixedForm", "", true,
                       "\"<P>\" \"<T>\" MVM \"Alien 1979\" \"R\" \"1080p\" \"AVC\" \"DTS\" \"5.1\" \"20th Century Fox\""},
        TParameterCase{"ProgramFolders", "\"%s\" \"%t\" \"%mf\" \"%pf\"", true, "\"<P>\" \"<T>\" \"<MF>\" \"<PF>\""}));

// With an empty parameter the fixed form puts the season after MTV. Without a season the line ends
// in a blank, and splitting it gives three arguments, not four.
TEST_F(FakeCDTest, EmptyParameterForASeriesWithoutSeasonEndsInABlank)
{
    FakeParameter.clear();
    Place(QStringLiteral("Fan Art/Series/12345-a.jpg"));
    const int row = AddItem(kSeries);
    ASSERT_TRUE(MakeFakeCD(gdbSeries, list, row, State(row, &TDBData::HCD), QString()));
    EXPECT_TRUE(LogTexts().contains(QStringLiteral("  Fake: Execute %1 \"%2\" \"%3\" MTV ")
                                        .arg(FakeProgram, Native(QStringLiteral("Fan Art/Series/12345-a.jpg")),
                                             Native(QStringLiteral("CD Art/Series/12345.png")))));
    EXPECT_EQ(Arguments().size(), 3);
}

// Titles come from the media centre's database: whatever they hold, it
// reaches the program as text inside one argument, and nothing runs.
TEST_F(FakeCDTest, TitleCanNeverRunACommand)
{
    // (without a year the title's last character comes right before the
    // closing quote: a backslash there must not swallow it, nor one before
    // a quote inside)
    const QString title = QStringLiteral("Bad \"Movie\"; touch pwned1 & $(touch pwned2) `touch pwned3` | touch pwned4 > pwned5 'x' a\\\"b \\");
    Place(QStringLiteral("Fan Art/Movies/12{a}.jpg"));
    TDBData movie = kMovie;
    movie.Name = title;
    movie.Year.clear();
    const int row = AddItem(movie);
    const QString before = QDir::currentPath();
    // The current folder is the test folder during the run, so a file a shell would make from a
    // relative name would land where the checks look.
    QDir::setCurrent(Folder());

    EXPECT_TRUE(MakeFakeCD(gdbMovies, list, row, State(row, &TDBData::HFC), QString())) << qPrintable(LogTexts().join('\n'));
    QDir::setCurrent(before);
    // Argument 3 follows source, target and MVM. Without a year, %ns gives the title alone, which
    // must arrive unchanged, quotes and backslashes included.
    EXPECT_EQ(Arguments().value(3), title);
    // 10 is source, target, MVM and the title, plus the six quoted words in kMovie's Add.
    EXPECT_EQ(Arguments().size(), 10);
    for (const QString &folder : {Folder(), Path(QStringLiteral("bin")), Path(QStringLiteral("Fan Art/Movies"))})
        EXPECT_TRUE(QDir(folder).entryList({QStringLiteral("pwned*")}).isEmpty()) << qPrintable(folder);
}

// ---------------------------------------------------------------------------
// Outcomes, states and counters

struct TOutcomeCase {
    const char *situation;
    int exitCode;
    bool makeTarget;
    bool programExists;
    bool result;
    const char *state; // HFC afterwards; HCD too unless the program is missing
    int missing;
    int downloaded;
    const char *logLine; // <PROG> the FakeProgram setting
};

void PrintTo(const TOutcomeCase &c, std::ostream *os)
{
    *os << c.situation;
}

class FakeCDOutcomeTest : public TFakeCDTest, public ::testing::WithParamInterface<TOutcomeCase>
{
};

// The recorder program exits with the case's code, may make the target and writes "oops" as error
// output; the other choice is a path where no program is. HCD starts as "before" so it is seen
// whether the run rewrites it. The dataChanged slot records HFC at each change, and the first one
// recorded must be the progress text.
TEST_P(FakeCDOutcomeTest, SetsStatesAndCounters)
{
    const TOutcomeCase &c = GetParam();
    FakeProgram = c.programExists ? Recorder(c.exitCode, c.makeTarget, QStringLiteral("oops"))
                                  : Path(QStringLiteral("bin/no such maker"));
    Place(QStringLiteral("Fan Art/Movies/12{a}.jpg"));
    TDBData movie = kMovie;
    movie.HCD = QStringLiteral("before");
    const int row = AddItem(movie);
    QStringList shown;
    QObject::connect(&list, &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex &from) { shown.append(list.Item(from.row()).HFC); });

    EXPECT_EQ(MakeFakeCD(gdbMovies, list, row, State(row, &TDBData::HFC), QString()), c.result);
    EXPECT_EQ(shown.value(0), QStringLiteral("Fake: make CD picture..."));
    EXPECT_EQ(list.Item(row).HFC, QString::fromUtf8(c.state));
    // When the program exists HCD takes the same state as HFC, even though the state handed in is
    // HFC's. A missing program leaves HCD untouched.
    EXPECT_EQ(list.Item(row).HCD, c.programExists ? QString::fromUtf8(c.state) : QStringLiteral("before"));
    EXPECT_EQ(CountMissing, c.missing);
    EXPECT_EQ(CountDownloaded, c.downloaded);
    const QString logLine = QString::fromUtf8(c.logLine).replace(QStringLiteral("<PROG>"), FakeProgram);
    EXPECT_EQ(LogCount(logLine), 1) << qPrintable(LogTexts().join('\n'));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FakeCDOutcomeTest,
    ::testing::Values(
        TOutcomeCase{"Made", 0, true, true, true, "OK", 0, 1, "  Fake: Execution completed successfully. ["},
        TOutcomeCase{"NoTargetAfterExitCodeZero", 0, false, true, false, "-", 1, 0, "  Fake: Target file not found :("},
        TOutcomeCase{"ExitCodeNotZero", 4, true, true, false, "-", 1, 0, "  Fake: Execution completed with error: 4"},
        TOutcomeCase{"ErrorOutputIsLogged", 4, true, true, false, "-", 1, 0, "  Fake: Program error output: oops"},
        TOutcomeCase{"ProgramMissingKeepsTheProgressText", 0, true, false, false, "Fake: make CD picture...", 1, 0,
                     "  Fake: <PROG> not found."}));

TEST_F(FakeCDTest, ProgramThatCannotStartGivesTheSystemsMessage)
{
    // The script is there but cannot be started, so the start itself fails. The log line must
    // carry a message after its prefix, which the size comparison checks.
    FakeProgram = Place(QStringLiteral("bin/not-executable.sh")); // no execute permission
    Place(QStringLiteral("Fan Art/Series/12345-a.jpg"));
    const int row = AddItem(kSeries);
    EXPECT_FALSE(MakeFakeCD(gdbSeries, list, row, State(row, &TDBData::HCD), QString()));
    const QStringList failed = LogTexts().filter(QStringLiteral("  Fake: Execution failed: "));
    ASSERT_EQ(failed.size(), 1);
    EXPECT_GT(failed.first().size(), QStringLiteral("  Fake: Execution failed: ").size());
    EXPECT_EQ(list.Item(row).HCD, cStateMissing);
    EXPECT_EQ(CountMissing, 1);
}

struct TCheckCase {
    const char *situation;
    bool sourceSet;
    bool discFolderSet;
    const char *lengths; // <S> length of the source folder, <D> of the disc folder
};

void PrintTo(const TCheckCase &c, std::ostream *os)
{
    *os << c.situation;
}

class FakeCDCheckTest : public TFakeCDTest, public ::testing::WithParamInterface<TCheckCase>
{
};

// With the source folder or the disc folder setting empty, nothing is searched or started, the
// item is marked missing and counted once. The log lists four figures, with <S> and <D> standing
// for the setting's length plus one.
TEST_P(FakeCDCheckTest, NothingToWorkWithCountsMissingWithoutRunning)
{
    const TCheckCase &c = GetParam();
    Place(QStringLiteral("Fan Art/Series/12345-a.jpg"));
    if (!c.sourceSet)
        FakeCDSeriesSource.clear();
    if (!c.discFolderSet)
        SeriesCFolder.clear();
    // The series picture lies in this folder, so an empty source setting that searched the current
    // folder would find it and start the program.
    QDir::setCurrent(Path(QStringLiteral("Fan Art/Series"))); // an empty folder setting must not search here
    const int row = AddItem(kSeries);

    EXPECT_FALSE(MakeFakeCD(gdbSeries, list, row, State(row, &TDBData::HCD), QString()));
    const QString lengths = QString::fromUtf8(c.lengths)
                                .replace(QStringLiteral("<S>"), QString::number(FakeCDSeriesSource.size() + 1))
                                .replace(QStringLiteral("<D>"), QString::number(SeriesCFolder.size() + 1));
    EXPECT_TRUE(LogTexts().contains(
        QStringLiteral("  Fake: fanart path, search mask, target path or fanart file not found. [") + lengths + QLatin1Char(']')))
        << qPrintable(LogTexts().join('\n'));
    EXPECT_TRUE(Runs().isEmpty());
    EXPECT_EQ(list.Item(row).HCD, cStateMissing);
    EXPECT_EQ(CountMissing, 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, FakeCDCheckTest,
                         ::testing::Values(TCheckCase{"NoSourceFolder", false, true, "0/11/<D>/0"},
                                           TCheckCase{"NoDiscFolder", true, false, "<S>/11/0/11"}));

// ---------------------------------------------------------------------------
// Albums: the other places a cover may be

struct TAlbumCase {
    const char *situation;
    const char *source;                 // FakeCDMusicSource below Folder()
    bool alternate;                     // FakeCDMusicAlt
    std::vector<const char *> pictures; // below Folder()
    std::vector<const char *> searches; // "  Fake: Music (Album) alternate search " lines, below Folder()
    const char *taken;                  // source given to the program, below Folder(); "" none
    bool extra;                         // artist and album passed
};

void PrintTo(const TAlbumCase &c, std::ostream *os)
{
    *os << c.situation;
}

class FakeCDAlbumTest : public TFakeCDTest, public ::testing::WithParamInterface<TAlbumCase>
{
};

// ThumbsFolder is relative and in native form, while FakeCDMusicSource is an absolute folder below
// the fixture's. Each case's searches are expected in order: the folder before the bar in native
// form, a separator, then the pattern after it. The result is true only when a source is taken.
TEST_P(FakeCDAlbumTest, SearchesTheThumbnailFoldersInOrder)
{
    const TAlbumCase &c = GetParam();
    ThumbsFolder = Native(QStringLiteral("Thumbs")); // a folder as the user types it on this system
    FakeCDMusicSource = Path(QString::fromUtf8(c.source));
    FakeCDMusicAlt = c.alternate;
    QDir().mkpath(FakeCDMusicSource);
    for (const char *picture : c.pictures)
        Place(QString::fromUtf8(picture));
    const int row = AddItem(kAlbum);

    EXPECT_EQ(MakeFakeCD(gdbMusicAlbums, list, row, State(row, &TDBData::HFC), QString()), *c.taken != 0);
    QStringList searches;
    for (const char *search : c.searches)
        searches.append(QStringLiteral("  Fake: Music (Album) alternate search ")
                        + Native(QString::fromUtf8(search).section(QLatin1Char('|'), 0, 0)) + QDir::separator()
                        + QString::fromUtf8(search).section(QLatin1Char('|'), 1));
    EXPECT_EQ(LogTexts().filter(QStringLiteral("  Fake: Music (Album) alternate search ")), searches);
    if (!*c.taken)
        return;
    QStringList expected = {Native(QString::fromUtf8(c.taken)), Native(QStringLiteral("CD Art/Albums/Air - Moon Safari.png")),
                            QStringLiteral("MAM")};
    // Artist and album with year are passed only when the picture came from the backdrops, named
    // by the artist.
    if (c.extra)
        expected += {QStringLiteral("Air"), QStringLiteral("Moon Safari (1998)")};
    EXPECT_EQ(Arguments(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FakeCDAlbumTest,
    ::testing::Values(
        TAlbumCase{"FoundInTheSourceFolder", "Covers", true, {"Covers/Air-Moon SafariL.jpg"}, {},
                   "Covers/Air-Moon SafariL.jpg", false},
        TAlbumCase{"AlbumThumbsSourceTriesTheBackdrops", "Thumbs/Music/Albums", true,
                   {"Thumbs/Skin FanArt/Scraper/Music/Air (2).jpg", "Thumbs/Music/Albums/Air-Moon SafariL.jpg.bak"},
                   {"Thumbs/Skin FanArt/Scraper/Music|Air (*).jpg"},
                   "Thumbs/Skin FanArt/Scraper/Music/Air (2).jpg", true},
        TAlbumCase{"BackdropSourceTriesTheAlbumThumbs", "Thumbs/Skin FanArt/Scraper/Music", true,
                   {"Thumbs/Music/Albums/Air-Moon SafariL.jpg"},
                   {"Thumbs/Music/Albums|Air-Moon SafariL.jpg"},
                   "Thumbs/Music/Albums/Air-Moon SafariL.jpg", false},
        TAlbumCase{"OtherSourceTriesAlbumThumbsThenBackdrops", "Covers", true,
                   {"Thumbs/Skin FanArt/Scraper/Music/Air (1).jpg"},
                   {"Thumbs/Music/Albums|Air-Moon SafariL.jpg", "Thumbs/Skin FanArt/Scraper/Music|Air (*).jpg"},
                   "Thumbs/Skin FanArt/Scraper/Music/Air (1).jpg", true},
        TAlbumCase{"OtherSourceStopsAtTheAlbumThumb", "Covers", true,
                   {"Thumbs/Music/Albums/Air-Moon SafariL.jpg", "Thumbs/Skin FanArt/Scraper/Music/Air (1).jpg"},
                   {"Thumbs/Music/Albums|Air-Moon SafariL.jpg"},
                   "Thumbs/Music/Albums/Air-Moon SafariL.jpg", false},
        TAlbumCase{"NoAlternateSearchWhenSwitchedOff", "Covers", false,
                   {"Thumbs/Music/Albums/Air-Moon SafariL.jpg"}, {}, "", false}));

// ---------------------------------------------------------------------------
// Seasons

struct TSeasonsCase {
    const char *situation;
    TDownloadMethod method;
    std::vector<const char *> made;    // seasons the program ran for
    std::vector<const char *> skipped; // seasons passed over
    std::vector<const char *> present = {"2"}; // season pictures there before
    bool seriesDisc = false;                   // the series' own disc is there
    const char *state = "OK";                  // the state afterwards
};

void PrintTo(const TSeasonsCase &c, std::ostream *os)
{
    *os << c.situation;
}

class FakeCDSeasonsTest : public TFakeCDTest, public ::testing::WithParamInterface<TSeasonsCase>
{
};

// Add "1|2| |3|" has a blank entry and an empty last one, and the log counts 3 seasons from it.
// dmUpdate passes over each season whose 12345_sN.png already exists and logs a Skip line for it,
// while dmAll makes every season again. Runs() gives one entry per start, matched here against the
// season targets in order.
TEST_P(FakeCDSeasonsTest, UpdatePassesOverSeasonsThatHaveTheirPicture)
{
    const TSeasonsCase &c = GetParam();
    Place(QStringLiteral("Fan Art/Series/12345-a.jpg"));
    for (const char *season : c.present)
        Place(QStringLiteral("CD Art/Seasons/12345_s%1.png").arg(QLatin1String(season)));
    if (c.seriesDisc)
        Place(QStringLiteral("CD Art/Series/12345.png"));
    TDBData series = kSeries;
    series.Add = QStringLiteral("1|2| |3|");
    const int row = AddItem(series);

    MakeSeasonFakeCDs(list, row, State(row, &TDBData::HCD), c.method);

    QStringList made;
    for (const char *season : c.made)
        made.append(Native(QStringLiteral("CD Art/Seasons/12345_s%1.png").arg(QLatin1String(season))));
    EXPECT_EQ(Runs(), made);
    QStringList skips;
    for (const char *season : c.skipped)
        skips.append(QStringLiteral("  - Skip: Lost - CD.Season [%1] exists %2")
                         .arg(QLatin1String(season), Native(QStringLiteral("CD Art/Seasons/12345_s%1.png").arg(QLatin1String(season)))));
    EXPECT_EQ(LogTexts().filter(QStringLiteral("  - Skip: ")), skips);
    EXPECT_TRUE(LogTexts().contains(QStringLiteral("  Fake: Series: 12345 - Lost seasons 3 - 1|2| |3|")));
    // Each made season writes one series-mode line and adds one to CountDownloaded; skipped
    // seasons add to neither.
    EXPECT_EQ(LogCount(QStringLiteral("- Fake: Series mode. 12345 Season: ")), int(c.made.size()));
    EXPECT_EQ(CountDownloaded, int(c.made.size()));
    EXPECT_EQ(list.Item(row).HCD, QLatin1String(c.state));
}

// With nothing made, the state tells of the series' own disc, not of a
// making that never ran.
INSTANTIATE_TEST_SUITE_P(
    Cases, FakeCDSeasonsTest,
    ::testing::Values(TSeasonsCase{"Update", dmUpdate, {"1", "3"}, {"2"}},
                      TSeasonsCase{"All", dmAll, {"1", "2", "3"}, {}},
                      TSeasonsCase{"UpdateWithEverySeasonThere", dmUpdate, {}, {"1", "2", "3"}, {"1", "2", "3"}, true, "OK"},
                      TSeasonsCase{"UpdateWithEverySeasonButNoSeriesDisc", dmUpdate, {}, {"1", "2", "3"}, {"1", "2", "3"},
                                   false, "-"}));

// Closing the window ends the wait for the program, which runs on; no
// further season or mask may start one (each would start at once, all
// together, and none would be waited for).
struct TClosingCase {
    const char *situation;
    const char *seasons; // Add of the series; empty: the series' own disc
    const char *mask;
};

void PrintTo(const TClosingCase &c, std::ostream *os)
{
    *os << c.situation;
}

class FakeCDClosingTest : public TFakeCDTest, public ::testing::WithParamInterface<TClosingCase>
{
};

// The work starts from a zero timer inside the event loop, and a second timer quits that loop as
// closing the window does. Afterwards only one program start may have happened, whether the
// remaining work is more seasons or more masks.
TEST_P(FakeCDClosingTest, ClosingTheApplicationStartsNoFurtherProgram)
{
    const TClosingCase &c = GetParam();
    FakeProgram = Recorder(0, true, QString(), 1000);
    FakeCDSeriesMask = QLatin1String(c.mask);
    Place(QStringLiteral("Fan Art/Series/12345-a.jpg"));
    TDBData series = kSeries;
    series.Add = QLatin1String(c.seasons);
    const int row = AddItem(series);

    QTimer::singleShot(0, [&] {
        // An empty season list runs the series' own disc through its three masks; otherwise all
        // six seasons are made with dmAll.
        if (series.Add.isEmpty())
            MakeFakeCD(gdbSeries, list, row, State(row, &TDBData::HCD), QString());
        else
            MakeSeasonFakeCDs(list, row, State(row, &TDBData::HCD), dmAll);
    });
    QTimer::singleShot(300, [] { QCoreApplication::quit(); }); // what closing the window does
    QCoreApplication::exec();
    // Programs started and left running write their line at once; give any
    // that were wrongly started the time to show.
    QThread::msleep(1500);

    EXPECT_EQ(Runs().size(), 1) << qPrintable(Runs().join(QLatin1Char('\n')));
}

// The name generator makes each situation the test's name; the situations hold no blanks, as
// GoogleTest names require.
INSTANTIATE_TEST_SUITE_P(Cases, FakeCDClosingTest,
                         ::testing::Values(TClosingCase{"SixSeasons", "1|2|3|4|5|6", "%id-*.jpg"},
                                           TClosingCase{"SeveralMasks", "", "%id-*.jpg|%id-a*.jpg|*.jpg"}),
                         [](const ::testing::TestParamInfo<TClosingCase> &info) {
                             return std::string(info.param.situation);
                         });

// A movie collection has no fake disc: the call returns false, starts no program and leaves both
// counters at zero.
TEST_F(FakeCDTest, KindsWithoutFakeDiscsAreRefused)
{
    const int row = AddItem(TDBData{.ID = QStringLiteral("-"), .Name = QStringLiteral("Alien Collection")});
    EXPECT_FALSE(MakeFakeCD(gdbMoviesCollections, list, row, State(row, &TDBData::HFC), QString()));
    EXPECT_TRUE(Runs().isEmpty());
    EXPECT_EQ(CountMissing + CountDownloaded, 0);
}

} // namespace
