// The video file names, the downloader runner with the stand-in downloader,
// and the cover pictures.
#include "videos/uVideoTestEnv.h"

#include "common/uConst.h"
#include "common/uTools.h"
#include "config/uSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <QThread>
#include <QTimer>

using namespace QuorTest;

namespace {

// Fixture for the downloader runner: both helpers call RunDownloader with gdbMusic and compare its
// result with TDownloadResult::Downloaded, so every other outcome (refused, failed, stopped,
// updated) reads as false in the tests below.
class RunnerTest : public TVideoTest
{
protected:
    // Whether a video was downloaded.
    bool Run(const QString &reference, const QString &artist = QStringLiteral("Muse"),
             const QString &track = QStringLiteral("Uprising"))
    {
        return RunDownloader(gdbMusic, reference, artist, track, TDownloaderRun::Video) == TDownloadResult::Downloaded;
    }
    // Passes an empty reference, artist and track with TDownloaderRun::SelfUpdate;
    // TheSelfUpdateCountsNothing shows this records a run of just "-U" and returns false even when
    // the program succeeds, because that result is not Downloaded.
    bool SelfUpdate()
    {
        return RunDownloader(gdbMusic, QString(), QString(), QString(), TDownloaderRun::SelfUpdate)
               == TDownloadResult::Downloaded;
    }
};

// VideoTarget builds the target from YoutubeMask: an empty mask gives "artist - track.avi", a "/"
// inside a name becomes "_", and %ext% turns into "%(ext)s" so the program picks the extension;
// videoName is the file name without folder and last extension.
TEST_F(RunnerTest, VideoTargetFollowsTheMask)
{
    struct Case {
        const char *mask;
        const char *artist;
        const char *track;
        const char *target; // below the video folder
        const char *videoName;
    };
    // Traced: "AC/DC" becomes "AC_DC", and "T.N.T." plus ".avi" gives "T.N.T..avi", whose
    // videoName drops only the final ".avi" and keeps "T.N.T."; the last case shows substitution
    // runs once, so an artist named "%track%" stays literal.
    const Case cases[] = {
        {"", "Muse", "Uprising", "Muse - Uprising.avi", "Muse - Uprising"}, // no mask: the default one
        {"%artist% - %track%.avi", "AC/DC", "T.N.T.", "AC_DC - T.N.T..avi", "AC_DC - T.N.T."},
        {"%artist%/%track%.%ext%", "Muse", "Uprising", "Muse/Uprising.%(ext)s", "Uprising"},
        // a name holding a placeholder's text is not expanded again
        {"%artist% - %track%.%ext%", "%track%", "x", "%track% - x.%(ext)s", "%track% - x"},
    };
    // The mask is a global setting read by VideoTarget, so it is set before each call; present
    // stays empty because no file with these names was written in this test.
    for (const Case &c : cases) {
        YoutubeMask = QString::fromUtf8(c.mask);
        const TVideoTarget target = VideoTarget(QString::fromUtf8(c.artist), QString::fromUtf8(c.track));
        EXPECT_EQ(target.target, VideoFile(QString::fromUtf8(c.target))) << c.mask;
        EXPECT_EQ(target.videoName, QString::fromUtf8(c.videoName)) << c.mask;
        EXPECT_TRUE(target.present.isEmpty()) << c.mask;
    }
}

// With %ext% in the mask, present is an existing file named exactly "Muse - Uprising" plus one
// extension; "Muse - Uprising Live.mkv" shares the start and is written to show it is not taken.
TEST_F(RunnerTest, PresentFileTakesAnyExtensionWhereTheDownloaderChoosesIt)
{
    YoutubeMask = QStringLiteral("%artist% - %track%.%ext%");
    WriteFile(VideoFile(QStringLiteral("Muse - Uprising.mkv")), "video");
    WriteFile(VideoFile(QStringLiteral("Muse - Uprising Live.mkv")), "another video");
    EXPECT_EQ(VideoTarget(QStringLiteral("Muse"), QStringLiteral("Uprising")).present,
              VideoFile(QStringLiteral("Muse - Uprising.mkv")));
    // CoverPath swaps the video's extension for ".jpg", so the cover sits beside the video under
    // the same base name.
    EXPECT_EQ(CoverPath(VideoFile(QStringLiteral("Muse - Uprising.mkv"))), VideoFile(QStringLiteral("Muse - Uprising.jpg")));
    // The cover beside it is not the video: once the video is deleted, nothing is present.
    WriteFile(VideoFile(QStringLiteral("Muse - Uprising.JPG")), "cover");
    ASSERT_TRUE(QFile::remove(VideoFile(QStringLiteral("Muse - Uprising.mkv"))));
    EXPECT_TRUE(VideoTarget(QStringLiteral("Muse"), QStringLiteral("Uprising")).present.isEmpty());
    WriteFile(VideoFile(QStringLiteral("Muse - Uprising.webm")), "video");
    EXPECT_EQ(VideoTarget(QStringLiteral("Muse"), QStringLiteral("Uprising")).present,
              VideoFile(QStringLiteral("Muse - Uprising.webm")));

    // A mask with a fixed ".avi" looks only for that exact name, so the ".webm" written above no
    // longer counts as present.
    YoutubeMask = QStringLiteral("%artist% - %track%.avi");
    EXPECT_TRUE(VideoTarget(QStringLiteral("Muse"), QStringLiteral("Uprising")).present.isEmpty());
}

// Each name is written on top of those before it, so by the end all eleven side, partial and
// look-alike files sit together and present still finds none of them.
TEST_F(RunnerTest, PartialAndSideFilesAreNotTheVideo)
{
    YoutubeMask = QStringLiteral("%artist% - %track%.%ext%");
    // What the downloader leaves beside or instead of a video, and another
    // track whose name starts like this one's.
    const char *const notTheVideo[] = {"Muse - Uprising.mp4.part", "Muse - Uprising.webm.ytdl", "Muse - Uprising.en.vtt",
                                       "Muse - Uprising.info.json", "Muse - Uprising.Live.mp4", "Muse - Uprising.part",
                                       "Muse - Uprising.f137.mp4",  "Muse - Uprising.jpg",       "Muse - Uprising.webp",
                                       "Muse - Uprising.description", "Muse - Uprising."};
    for (const char *name : notTheVideo) {
        WriteFile(VideoFile(QString::fromUtf8(name)), "not the video");
        EXPECT_TRUE(VideoTarget(QStringLiteral("Muse"), QStringLiteral("Uprising")).present.isEmpty()) << name;
    }
    // so a download cut short is fetched again, and the file then found is the video
    Standin("QUOR_STANDIN_EXT", "mkv");
    // QUOR_STANDIN_EXT makes the downloader write an ".mkv", which present then finds while the
    // ".part" and other leftovers are still beside it.
    EXPECT_TRUE(Run(QStringLiteral("dQw4w9WgXcQ")));
    EXPECT_EQ(Runs().size(), 1);
    EXPECT_EQ(VideoTarget(QStringLiteral("Muse"), QStringLiteral("Uprising")).present,
              VideoFile(QStringLiteral("Muse - Uprising.mkv")));
    EXPECT_EQ(CountDownloaded, 1);
}

// No parameter is set here, so the argument list shows what the runner passes by default: the
// reference, "-o", the target and "-w".
TEST_F(RunnerTest, DownloadsIntoTheTargetWithTheDefaultParameters)
{
    const QString target = VideoFile(QStringLiteral("Muse - Uprising.avi"));
    EXPECT_TRUE(Run(QStringLiteral("dQw4w9WgXcQ")));
    EXPECT_EQ(Runs(), QList<QStringList>{(QStringList{QStringLiteral("dQw4w9WgXcQ"), QStringLiteral("-o"), target,
                                                      QStringLiteral("-w")})});
    EXPECT_TRUE(QFile::exists(target));
    EXPECT_EQ(CountDownloaded, 1);
    EXPECT_EQ(CountMissing, 0);
    // The first log line is skipped; the next three are the mode, the command with the target in
    // quotes, and a success line whose bracketed suffix is not checked.
    const QStringList lines = LogTexts().mid(1);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral("  Youtube: Music mode."));
    EXPECT_EQ(lines[1], QStringLiteral("  Youtube: Execute ") + YoutubeProgram + QStringLiteral(" dQw4w9WgXcQ -o \"") + target
                            + QStringLiteral("\" -w"));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("  Youtube: Execution completed successfully. ["))) << qPrintable(lines[2]);
}

// passed is the first argument the downloader must receive. A bare id starting with "-" is
// rewritten into a full URL so it cannot read as an option, an upper-case "HTTP" scheme is kept as
// given, and options, blanks, quotes, newlines, other schemes, an empty host and an empty
// reference are refused.
TEST_F(RunnerTest, OnlyAddressesAndBareIdsReachTheDownloader)
{
    struct Case {
        QString reference;
        QString passed; // empty: refused
    };
    const QList<Case> cases = {
        {QStringLiteral("dQw4w9WgXcQ"), QStringLiteral("dQw4w9WgXcQ")},
        {QStringLiteral("-dQw4w9WgXc"), QStringLiteral("https://www.youtube.com/v/-dQw4w9WgXc")}, // not an option
        {cYellow, cYellow},
        {QStringLiteral("HTTP://youtu.be/yKNxeF4KMsY"), QStringLiteral("HTTP://youtu.be/yKNxeF4KMsY")},
        {QStringLiteral("--exec"), QString()},
        {QStringLiteral("--exec=touch pwned"), QString()},
        {QStringLiteral("dQw4 w9WgXcQ"), QString()},
        {QStringLiteral("dQw4\"w9WgXcQ"), QString()},
        {QStringLiteral("yKNx'eF4KMsY"), QString()},
        {QStringLiteral("https://www.youtube.com/watch?v=a b"), QString()},
        {QStringLiteral("https://www.youtube.com/watch?v=yKNxeF4KMsY\n--exec"), QString()},
        {QStringLiteral("file:///etc/passwd"), QString()},
        {QStringLiteral("ftp://example.org/video.mp4"), QString()},
        {QStringLiteral("javascript:alert(1)"), QString()},
        {QStringLiteral("https://"), QString()},
        {QString(), QString()},
    };
    // The track number rises per case, giving targets "Muse - 1", "Muse - 2" and so on, so no case
    // shares a target with an earlier one.
    int track = 0;
    for (const Case &c : cases) {
        const int runsBefore = int(Runs().size());
        const int missingBefore = CountMissing;
        const bool downloaded = Run(c.reference, QStringLiteral("Muse"), QString::number(++track));
        // A refused reference starts nothing yet still adds one to CountMissing, and the error
        // line shows the reference with each newline written as "##".
        if (c.passed.isEmpty()) {
            EXPECT_FALSE(downloaded) << qPrintable(c.reference);
            EXPECT_EQ(Runs().size(), runsBefore) << qPrintable(c.reference);
            EXPECT_EQ(CountMissing, missingBefore + 1) << qPrintable(c.reference);
            ASSERT_FALSE(LogLinesOfType('E').isEmpty());
            EXPECT_EQ(LogLinesOfType('E').last(),
                      QStringLiteral("  Youtube: Video reference refused: [") + QString(c.reference).replace(QLatin1Char('\n'), QStringLiteral("##"))
                          + QLatin1Char(']'));
        } else {
            EXPECT_TRUE(downloaded) << qPrintable(c.reference);
            ASSERT_EQ(Runs().size(), runsBefore + 1) << qPrintable(c.reference);
            EXPECT_EQ(Runs().last().first(), c.passed);
        }
    }
    // Passing "--exec=touch pwned" on as an option would create "pwned" in the working directory;
    // its absence shows the refused cases reached no program.
    EXPECT_FALSE(QFile::exists(QStringLiteral("pwned")));
}

// The same program under a name ending in ".cmd" gets a stricter check: references holding &, |,
// %, !, ^, parentheses or angle brackets are refused, while the last case passes the same
// ampersand reference to the program under its plain name.
TEST_F(RunnerTest, ABatchDownloaderGetsNoReferenceHoldingCmdsSpecialCharacters)
{
    // Windows runs a ".cmd" through cmd.exe, which would read "&calc" as a
    // command; here the file runs as itself, so what reaches it shows what
    // was refused.
    const QString batch = Path(QStringLiteral("tools/yt-dlp.cmd"));
    ASSERT_TRUE(QDir().mkpath(Path(QStringLiteral("tools"))));
    // On Unix QFile::link makes a symbolic link, so the ".cmd" name still runs the executable
    // returned by StandinDownloader().
    ASSERT_TRUE(QFile::link(StandinDownloader(), batch));
    const QString withAmpersand = cYellow + QStringLiteral("&calc");
    struct Case {
        QString program;
        QString reference;
        bool passed;
    };
    const QList<Case> cases = {
        {batch, QStringLiteral("dQw4w9WgXcQ"), true},
        {batch, cYellow, true},
        {batch, withAmpersand, false},
        {batch, cYellow + QStringLiteral("&feature=share"), false},
        {batch, cYellow + QStringLiteral("|calc"), false},
        {batch, cYellow + QStringLiteral("%PATH%"), false},
        {batch, cYellow + QStringLiteral("!x!"), false},
        {batch, cYellow + QStringLiteral("^"), false},
        {batch, QStringLiteral("https://example.org/(calc)"), false},
        {batch, QStringLiteral("https://example.org/<x>"), false},
        {StandinDownloader(), withAmpersand, true}, // no cmd.exe between
    };
    int track = 0;
    for (const Case &c : cases) {
        // YoutubeProgram is a global setting, so each case sets it before Run; a refused reference
        // must leave the run count unchanged and log the reference unaltered in the error line.
        YoutubeProgram = c.program;
        const int runsBefore = int(Runs().size());
        const bool downloaded = Run(c.reference, QStringLiteral("Muse"), QString::number(++track));
        EXPECT_EQ(downloaded, c.passed) << qPrintable(c.reference);
        EXPECT_EQ(Runs().size(), runsBefore + (c.passed ? 1 : 0)) << qPrintable(c.reference);
        if (!c.passed) {
            ASSERT_FALSE(LogLinesOfType('E').isEmpty()) << qPrintable(c.reference);
            EXPECT_EQ(LogLinesOfType('E').last(),
                      QStringLiteral("  Youtube: Video reference refused: [") + c.reference + QLatin1Char(']'));
        }
    }
}

// Quotes, "$(...)", backticks, ";", "&&" and "|" in artist and track must reach the downloader
// only inside the "-o" value: in the file name '"' and '|' become "_" while the rest stay, and the
// run holds exactly four arguments.
TEST_F(RunnerTest, ArtistAndTrackReachTheDownloaderInsideOneArgument)
{
    const QString artist = QStringLiteral("Guns \"N\" $(touch pwned); Roses & Co");
    const QString track = QStringLiteral("`touch pwned` && echo 'Paradise' | City");
    const QString target = VideoTarget(artist, track).target;
    EXPECT_EQ(QFileInfo(target).fileName(),
              QStringLiteral("Guns _N_ $(touch pwned); Roses & Co - `touch pwned` && echo 'Paradise' _ City.avi"));
    EXPECT_TRUE(Run(QStringLiteral("dQw4w9WgXcQ"), artist, track));
    ASSERT_EQ(Runs().size(), 1);
    EXPECT_EQ(Runs()[0], (QStringList{QStringLiteral("dQw4w9WgXcQ"), QStringLiteral("-o"), target, QStringLiteral("-w")}));
    EXPECT_TRUE(QFile::exists(target));
    // Both places a shell would write "pwned" are checked, the working directory and the video
    // folder.
    EXPECT_FALSE(QFile::exists(QStringLiteral("pwned")));
    EXPECT_FALSE(QFile::exists(VideoFile(QStringLiteral("pwned"))));
}

// YoutubeParameter is split into arguments before %fn% is put in, so the blanks in the target
// never split it, quotes are dropped by the split, and "%fn%.part" becomes the target followed by
// ".part".
TEST_F(RunnerTest, TheParameterLineIsSplitBeforeTheTargetGoesIn)
{
    const QString target = VideoFile(QStringLiteral("Muse - Uprising.avi"));
    struct Case {
        const char *parameter;
        QStringList arguments; // after the reference and "-o"
    };
    const QList<Case> cases = {
        {R"(%fn% -w)", {target, QStringLiteral("-w")}}, // unquoted: the blanks of the target stay inside
        {R"(-f "best[height<=720]" --no-mtime "%fn%")",
         {QStringLiteral("-f"), QStringLiteral("best[height<=720]"), QStringLiteral("--no-mtime"), target}},
        {R"("%fn%.part" -w)", {target + QStringLiteral(".part"), QStringLiteral("-w")}},
    };
    for (const Case &c : cases) {
        YoutubeParameter = QString::fromUtf8(c.parameter);
        Run(QStringLiteral("dQw4w9WgXcQ"));
        EXPECT_EQ(Runs().last(), QStringList({QStringLiteral("dQw4w9WgXcQ"), QStringLiteral("-o")}) + c.arguments)
            << c.parameter;
    }
    // The log shows the line itself, the target put in.
    EXPECT_TRUE(LogTexts().contains(QStringLiteral("  Youtube: Execute ") + YoutubeProgram
                                    + QStringLiteral(" dQw4w9WgXcQ -o \"") + target + QStringLiteral(".part\" -w")));
}

// Each case clears one of folder, program or parameter; the error line lists their three lengths,
// for example 9 for the parameter "\"%fn%\" -w" (nine characters) and 0 for the cleared one.
TEST_F(RunnerTest, EmptySettingsStartNothingAndCountNothing)
{
    struct Case {
        const char *situation;
        std::function<void()> configure;
        QString sizes;
    };
    // Lengths are taken from the strings the loop assigns, so the expected sizes match whatever
    // folder and program the fixture supplies.
    const QString folder = QString::number(VideoFolder().size());
    const QString program = QString::number(StandinDownloader().size());
    const QList<Case> cases = {
        {"no video folder", [] { YoutubeFolder.clear(); }, QStringLiteral("0/") + program + QStringLiteral("/9")},
        {"no program", [] { YoutubeProgram.clear(); }, folder + QStringLiteral("/0/9")},
        {"no parameters", [] { YoutubeParameter.clear(); }, folder + QLatin1Char('/') + program + QStringLiteral("/0")},
    };
    for (const Case &c : cases) {
        // All three settings are restored before each case, so only the one the case clears is
        // empty.
        YoutubeFolder = VideoFolder();
        YoutubeProgram = StandinDownloader();
        YoutubeParameter = QStringLiteral("\"%fn%\" -w");
        c.configure();
        EXPECT_FALSE(Run(QStringLiteral("dQw4w9WgXcQ"))) << c.situation;
        EXPECT_EQ(LogLinesOfType('E').last(), QStringLiteral("  Youtube: Path, Program, Parameter is empty [") + c.sizes
                                                  + QLatin1Char(']'))
            << c.situation;
    }
    // Unlike a refused reference, empty settings add nothing to CountMissing or CountDownloaded.
    EXPECT_TRUE(Runs().isEmpty());
    EXPECT_EQ(CountMissing, 0);
    EXPECT_EQ(CountDownloaded, 0);
}

// Four ways a download fails, each adding exactly one to CountMissing, leaving no "Muse -
// Uprising.avi" and ending the log with the given line; the unusable program is an ordinary text
// file.
TEST_F(RunnerTest, FailuresCountOneMissingVideo)
{
    const QString notAProgram = Path(QStringLiteral("tools/not-a-program"));
    WriteFile(notAProgram, "just text, and not executable");
    struct Case {
        const char *situation;
        std::function<void()> configure;
        QString line;
    };
    // "Execution failed: " is matched only as a prefix because the reason text follows it;
    // YoutubeProgram is not reset after the third case, and the fourth sets its own.
    const QList<Case> cases = {
        {"the downloader fails", [this] { Standin("QUOR_STANDIN_EXIT", "3"); },
         QStringLiteral("  Youtube: Execution completed with error: 3")},
        {"it ends well without a file", [this] { Standin("QUOR_STANDIN_NOFILE", "1"); },
         QStringLiteral("  Youtube: Target file not found :(")},
        {"no such program", [this] { YoutubeProgram = Path(QStringLiteral("tools/yt-dlp")); },
         QStringLiteral("  Youtube: ") + Path(QStringLiteral("tools/yt-dlp")) + QStringLiteral(" not found.")},
        {"a file that cannot run", [notAProgram] { YoutubeProgram = notAProgram; },
         QStringLiteral("  Youtube: Execution failed: ")},
    };
    for (const Case &c : cases) {
        c.configure();
        const int missingBefore = CountMissing;
        EXPECT_FALSE(Run(QStringLiteral("dQw4w9WgXcQ"))) << c.situation;
        EXPECT_EQ(CountMissing, missingBefore + 1) << c.situation;
        EXPECT_TRUE(LogTexts().last().startsWith(c.line)) << c.situation << ": " << qPrintable(LogTexts().last());
        EXPECT_FALSE(QFile::exists(VideoFile(QStringLiteral("Muse - Uprising.avi")))) << c.situation;
        // Both environment switches are cleared so the next case starts from a downloader that
        // exits well and writes its file.
        qunsetenv("QUOR_STANDIN_EXIT");
        qunsetenv("QUOR_STANDIN_NOFILE");
    }
    EXPECT_EQ(CountDownloaded, 0);
}

// YoutubeSmallSize is 25 (Mb): 20 * 1048576 = 20971520 bytes is below it and is deleted when
// YoutubeSmallDelete is on, 30 Mb is kept, and with deletion off 20 Mb is kept; Run returns true
// in every case.
TEST_F(RunnerTest, SmallVideosAreDeletedButStillReportedAsDownloaded)
{
    struct Case {
        bool smallDelete;
        int megabytes;
        bool kept;
    };
    const Case cases[] = {{true, 20, false}, {true, 30, true}, {false, 20, true}};
    YoutubeSmallSize = 25;
    int track = 0;
    for (const Case &c : cases) {
        YoutubeSmallDelete = c.smallDelete;
        Standin("QUOR_STANDIN_SIZE", QByteArray::number(qint64(c.megabytes) * 1048576));
        // Counters are reset per case so a deleted file shows as one missing and no downloaded
        // video.
        CountMissing = CountDownloaded = 0;
        const QString name = QString::number(++track);
        const QString file = VideoTarget(QStringLiteral("Muse"), name).target;
        EXPECT_TRUE(Run(QStringLiteral("dQw4w9WgXcQ"), QStringLiteral("Muse"), name)) << c.megabytes;
        EXPECT_EQ(QFile::exists(file), c.kept) << c.megabytes;
        EXPECT_EQ(CountDownloaded, c.kept ? 1 : 0) << c.megabytes;
        EXPECT_EQ(CountMissing, c.kept ? 0 : 1) << c.megabytes;
        if (!c.kept) {
            EXPECT_EQ(LogTexts().mid(LogTexts().size() - 2),
                      (QStringList{QStringLiteral("  Youtube: Target file size less then 25Mb. Delete!"),
                                   QStringLiteral("  -- Youtube.Less: Delete ") + file + QStringLiteral(" with result 0.")}));
        }
    }
}

// A mask climbing out with "../" is refused before any run, counted as missing and logged as an
// error; an artist named ".." only names a folder, and the test shows it becomes "__" inside the
// video folder.
TEST_F(RunnerTest, ATargetOutsideTheVideoFolderIsRefused)
{
    YoutubeMask = QStringLiteral("../%artist%/%track%.avi");
    EXPECT_FALSE(Run(QStringLiteral("dQw4w9WgXcQ"), QStringLiteral("Muse"), QStringLiteral("Uprising")));
    EXPECT_TRUE(Runs().isEmpty());
    EXPECT_EQ(CountMissing, 1);
    EXPECT_TRUE(LogLinesOfType('E').last().startsWith(QStringLiteral("  Youtube: Target file outside ")));

    // a folder per artist is fine, even for an artist named ".."
    YoutubeMask = QStringLiteral("%artist%/%track%.avi");
    EXPECT_TRUE(Run(QStringLiteral("dQw4w9WgXcQ"), QStringLiteral("Muse"), QStringLiteral("Uprising")));
    EXPECT_TRUE(QFile::exists(VideoFile(QStringLiteral("Muse/Uprising.avi"))));
    EXPECT_TRUE(Run(QStringLiteral("dQw4w9WgXcQ"), QStringLiteral(".."), QStringLiteral("Uprising")));
    EXPECT_TRUE(QFile::exists(VideoFile(QStringLiteral("__/Uprising.avi"))));
}

// PATH is narrowed to the tools folder plus /usr/bin and /bin; each bare name resolves there,
// while the Execute line logs the name as given, and the track is the program name so the two
// targets differ.
TEST_F(RunnerTest, ABareProgramNameIsSearchedOnThePath)
{
    const QString tools = Path(QStringLiteral("tools"));
    ASSERT_TRUE(QDir().mkpath(tools));
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(tools) + ":/usr/bin:/bin");
    for (const char *name : {"yt-dlp", "youtube-dl"}) {
        ASSERT_TRUE(QFile::link(StandinDownloader(), tools + QLatin1Char('/') + QLatin1String(name)));
        YoutubeProgram = QString::fromLatin1(name);
        EXPECT_TRUE(Run(QStringLiteral("dQw4w9WgXcQ"), QStringLiteral("Muse"), YoutubeProgram)) << name;
        EXPECT_TRUE(LogTexts().contains(QStringLiteral("  Youtube: Execute ") + YoutubeProgram + QStringLiteral(" dQw4w9WgXcQ -o \"")
                                        + VideoFile(QStringLiteral("Muse - ")) + YoutubeProgram + QStringLiteral(".avi\" -w")))
            << name;
    }
    EXPECT_EQ(Runs().size(), 2);
    // A bare name found nowhere on PATH fails with the "not found" line and starts nothing,
    // leaving two runs.
    YoutubeProgram = QStringLiteral("yt-dlp-nowhere");
    EXPECT_FALSE(Run(QStringLiteral("dQw4w9WgXcQ")));
    EXPECT_EQ(LogTexts().last(), QStringLiteral("  Youtube: yt-dlp-nowhere not found."));
    qputenv("PATH", path);
}

// A self-update needs no video folder; the first two cases start the program with "-U" alone, the
// missing program starts nothing, and no case touches either counter.
TEST_F(RunnerTest, TheSelfUpdateCountsNothing)
{
    struct Case {
        const char *situation;
        std::function<void()> configure;
        QString line;
    };
    const QList<Case> cases = {
        {"it updates", [] {}, QStringLiteral("  Youtube: Execution completed successfully. [")},
        {"it fails", [this] { Standin("QUOR_STANDIN_EXIT", "1"); }, QStringLiteral("  Youtube: Execution completed with error: 1")},
        {"no program", [] { YoutubeProgram = QStringLiteral("/nowhere/yt-dlp"); },
         QStringLiteral("  Youtube: /nowhere/yt-dlp not found.")},
    };
    YoutubeFolder.clear(); // the update needs no folder
    for (const Case &c : cases) {
        // Case settings persist: QUOR_STANDIN_EXIT stays at 1 and YoutubeProgram stays changed
        // after the loop.
        c.configure();
        EXPECT_FALSE(SelfUpdate()) << c.situation;
        EXPECT_TRUE(LogTexts().last().startsWith(c.line)) << c.situation << ": " << qPrintable(LogTexts().last());
    }
    EXPECT_EQ(Runs(), (QList<QStringList>{{QStringLiteral("-U")}, {QStringLiteral("-U")}}));
    EXPECT_EQ(CountMissing, 0);
    EXPECT_EQ(CountDownloaded, 0);
}

// ProcessRun is cleared by a timer after 200 ms while the downloader sleeps 3000 ms; the timer can
// only fire if Run processes events while it waits, and Run must return within 2500 ms.
TEST_F(RunnerTest, StopEndsTheWaitAndLeavesTheDownloaderRunning)
{
    Standin("QUOR_STANDIN_SLEEP_MS", "3000");
    const QString target = VideoFile(QStringLiteral("Muse - Uprising.avi"));
    ProcessRun = true; // a job runs
    QTimer::singleShot(200, [] { ProcessRun = false; });
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(Run(QStringLiteral("dQw4w9WgXcQ")));
    EXPECT_LT(timer.elapsed(), 2500);
    EXPECT_EQ(LogTexts().last(), QStringLiteral("  Youtube: Execution completed with error: 259"));
    EXPECT_EQ(CountMissing, 1);
    // Run has returned but the process keeps going, so the target appears later; the wait allows
    // up to 15 s.
    EXPECT_FALSE(QFile::exists(target));
    // the downloader was not ended: it finishes its file
    EXPECT_TRUE(QTest::qWaitFor([&target] { return QFile::exists(target); }, 15000));
}

// A stopped download still owns its target: a second Run on that target starts nothing and logs
// why, another target runs normally, and once the first process ends the target can be downloaded
// again.
TEST_F(RunnerTest, NoSecondDownloaderStartsOnATargetTheStoppedOneStillWrites)
{
    Standin("QUOR_STANDIN_SLEEP_MS", "2000");
    const QString target = VideoFile(QStringLiteral("Muse - Uprising.avi"));
    ProcessRun = true;
    QTimer::singleShot(200, [] { ProcessRun = false; });
    EXPECT_FALSE(Run(QStringLiteral("dQw4w9WgXcQ")));
    ASSERT_FALSE(QFile::exists(target)) << "the stand-in ended before Stop";
    EXPECT_EQ(CountMissing, 1);

    // The next run (Stop pressed, the job started again) for the same
    // target starts nothing while the first downloader still writes it.
    ProcessRun = true;
    Standin("QUOR_STANDIN_SLEEP_MS", "0");
    const int linesBefore = int(LogTexts().size());
    EXPECT_FALSE(Run(QStringLiteral("dQw4w9WgXcQ")));
    EXPECT_EQ(LogTexts().mid(linesBefore),
              (QStringList{QStringLiteral("  Youtube: Music mode."),
                           QStringLiteral("  Youtube: A download stopped earlier still writes ") + target
                               + QStringLiteral(", not started again.")}));
    EXPECT_EQ(Runs().size(), 1);
    // The held-up second attempt leaves CountMissing at 1, so only the stopped run counted.
    EXPECT_EQ(CountMissing, 1);
    // another target is not held up
    EXPECT_TRUE(Run(QStringLiteral("dQw4w9WgXcQ"), QStringLiteral("Muse"), QStringLiteral("Hysteria")));

    // Once the first has ended, the target is free again.
    EXPECT_TRUE(QTest::qWaitFor([&target] { return QFile::exists(target); }, 15000));
    // The file exists before the runner hears the process ended; the wait lets that end event
    // arrive so the target is free.
    QTest::qWait(200); // its end is delivered as an event
    EXPECT_TRUE(Run(QStringLiteral("dQw4w9WgXcQ")));
    EXPECT_EQ(Runs().size(), 3);
}

// Run starts from a zero-delay timer inside QCoreApplication::exec, and quitting the loop after
// 300 ms must end its wait within 2500 ms; took starts at -1 so the check also shows the callback
// ran.
TEST_F(RunnerTest, ClosingTheApplicationEndsTheWaitAndLeavesTheDownloaderRunning)
{
    Standin("QUOR_STANDIN_SLEEP_MS", "3000");
    const QString target = VideoFile(QStringLiteral("Muse - Uprising.avi"));
    ProcessRun = true;
    bool downloaded = true;
    qint64 took = -1;
    QTimer::singleShot(0, [&] {
        QElapsedTimer timer;
        timer.start();
        downloaded = Run(QStringLiteral("dQw4w9WgXcQ"));
        took = timer.elapsed();
    });
    QTimer::singleShot(300, [] { QCoreApplication::quit(); }); // what closing the window does
    QCoreApplication::exec();
    EXPECT_FALSE(downloaded);
    EXPECT_GE(took, 0);
    EXPECT_LT(took, 2500);
    EXPECT_EQ(LogTexts().last(), QStringLiteral("  Youtube: Execution completed with error: 259"));
    // No event loop runs any more; the downloader still ends its work.
    QElapsedTimer waited;
    waited.start();
    while (!QFile::exists(target) && waited.elapsed() < 15000)
        QThread::msleep(50);
    EXPECT_TRUE(QFile::exists(target));
}

// FetchCover saves a cover only when a picture arrives: an empty address logs nothing, a 404 logs
// "Not Found", an HTML page served under a ".png" name fails although its status is "OK", and only
// the real picture is saved to the cover path.
TEST_F(RunnerTest, ACoverIsWrittenOnlyWhenAPictureArrived)
{
    auto client = Client(cRefererFanart);
    const QString cover = VideoFile(QStringLiteral("Muse - Uprising.jpg"));
    struct Case {
        const char *situation;
        QString address;
        bool saved;
        QString line; // the last log line
    };
    const QList<Case> cases = {
        {"no address", QString(), false, QString()},
        {"not found", server.BaseURL() + QStringLiteral("/trouble/status/404"), false,
         QStringLiteral("  AudioDB Cover for Muse - Uprising download error. [Not Found]")},
        {"a page instead of a picture", server.BaseURL() + QStringLiteral("/trouble/html.png"), false,
         QStringLiteral("  AudioDB Cover for Muse - Uprising download error. [OK]")},
        {"a picture", server.PictureURL(QStringLiteral("thumb.jpg")), true,
         QStringLiteral("  AudioDB Cover for Muse - Uprising saved to ") + cover},
    };
    for (const Case &c : cases) {
        const int linesBefore = int(LogTexts().size());
        EXPECT_EQ(FetchCover(QStringLiteral("Muse - Uprising"), *client, c.address, cover), c.saved) << c.situation;
        EXPECT_EQ(QFile::exists(cover), c.saved) << c.situation;
        if (c.line.isEmpty()) {
            EXPECT_EQ(LogTexts().size(), linesBefore) << c.situation;
        } else {
            // Every attempt with an address first logs the "download..." line before its result.
            EXPECT_EQ(LogTexts().mid(linesBefore).first(), QStringLiteral("  AudioDB Cover for Muse - Uprising download..."));
            EXPECT_EQ(LogTexts().last(), c.line) << c.situation;
        }
        // entryList with QDir::Files sees only files in the video folder, so a failed fetch must
        // leave neither the cover nor any temporary file there.
        if (!c.saved) { // nothing left behind, not even a temporary file
            EXPECT_TRUE(QDir(VideoFolder()).entryList(QDir::Files).isEmpty()) << c.situation;
        }
    }
    // The saved file is checked to be a picture, not only to exist.
    EXPECT_TRUE(CheckPicture(cover));
}

} // namespace
