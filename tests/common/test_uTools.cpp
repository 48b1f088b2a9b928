/*
 * Checks the shared file and text helpers: making names safe for files or queries, picking and
 * counting files by mask, expanding dated path masks, judging downloaded pictures, deleting with a
 * log line, reading version data and converting Windows-1252 text. ToolsTest gives each test an
 * empty pics folder under its test path. Tests that read the log set LogConf.DebugLevel to 4 so
 * that every line is written. One picture test starts this same test program again as a child
 * process with no image plugins and reads its verdicts back from standard output.
 */
#include "common/uLogging.h"
#include "common/uTools.h"
#include "config/uSettings.h"
#include "platform/uPlatform.h"
#include "support/uTestEnv.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QRandomGenerator>

#include <cstdio>

using namespace QuorTest;

namespace {

// An input, the mode, and the exact text SafeFileName must return.
struct SafeNameCase {
    const char *input;
    TSafeMode mode;
    const char *expected;
};

class SafeFileNameTest : public ::testing::TestWithParam<SafeNameCase> {};

TEST_P(SafeFileNameTest, MakesTheNameSafe)
{
    const SafeNameCase &c = GetParam();
    // In these rows a name made only of dots after trimming gives one _ per dot, so ' .. ' gives
    // __. In Query mode, ..! first loses the ! and is then dots only. In FileName mode, ..! and
    // a.. stay as they are.
    EXPECT_EQ(SafeFileName(QString::fromUtf8(c.input), c.mode), QString::fromUtf8(c.expected));
}

// FileName mode turns / : ? < > | " *, the backslashes and control characters into _ and trims
// blanks. Query mode writes & as and, turns [ ] into ( ), drops ! and keeps control characters. In
// both modes / becomes _.
INSTANTIATE_TEST_SUITE_P(
    Cases, SafeFileNameTest,
    ::testing::Values(
        SafeNameCase{"AC/DC: Live?", TSafeMode::FileName, "AC_DC_ Live_"},
        SafeNameCase{"Rock & Roll [Live]!", TSafeMode::Query, "Rock and Roll (Live)"},
        SafeNameCase{"  padded  ", TSafeMode::FileName, "padded"},
        // a doubled backslash becomes one "_", a single one "_" as well
        SafeNameCase{"a\\\\b\\c", TSafeMode::FileName, "a_b_c"},
        SafeNameCase{"a\\\\\\b", TSafeMode::FileName, "a__b"},
        SafeNameCase{"<a>|\"b\"*", TSafeMode::FileName, "_a___b__"},
        // control characters only in the plain mode
        SafeNameCase{"tab\there", TSafeMode::FileName, "tab_here"},
        SafeNameCase{"tab\there", TSafeMode::Query, "tab\there"},
        SafeNameCase{"AC/DC & Co", TSafeMode::Query, "AC_DC and Co"},
        SafeNameCase{"Björk", TSafeMode::FileName, "Björk"},
        // never the folder itself or its parent, in either mode
        SafeNameCase{".", TSafeMode::FileName, "_"},
        SafeNameCase{".", TSafeMode::Query, "_"},
        SafeNameCase{" .. ", TSafeMode::FileName, "__"},
        SafeNameCase{"..!", TSafeMode::Query, "__"},
        SafeNameCase{"...", TSafeMode::FileName, "___"},
        SafeNameCase{"..!", TSafeMode::FileName, "..!"},
        SafeNameCase{"a..", TSafeMode::FileName, "a.."},
        SafeNameCase{"!", TSafeMode::Query, ""}));

class ToolsTest : public TIsolatedTest
{
protected:
    // Every ToolsTest case first gets an empty pics folder under its test path.
    void SetUp() override
    {
        TIsolatedTest::SetUp();
        QDir().mkpath(Path(QStringLiteral("pics")));
    }
    QString Pic(const QString &name) const { return Path(QStringLiteral("pics/") + name); }

    // Encodes the image into memory in the given format; a quality of -1 leaves the encoder's
    // default.
    static QByteArray Encoded(const QImage &image, const char *format, int quality = -1)
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, format, quality);
        return bytes;
    }

    // The fixed seed gives the same pixels on every run.
    static QImage Noise(int width, int height)
    {
        QImage image(width, height, QImage::Format_RGB32);
        QRandomGenerator random(7);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.setPixel(x, y, random.generate());
        return image;
    }
};

TEST_F(ToolsTest, PickFileTakesTheIndexModuloTheCount)
{
    for (const char *name : {"a-1.jpg", "a-2.jpg", "a-3.jpg", "b-1.jpg"})
        WriteFile(Pic(QString::fromLatin1(name)), "x");
    // 7 mod 3 = 1: the second of the three matches
    EXPECT_EQ(PickFile(Pic(QStringLiteral("a-*.jpg")), TPickMode::ByIndex, 7), QStringLiteral("a-2.jpg"));
    // Masks match case-insensitively, so A-?.JPG finds a-1.jpg.
    EXPECT_EQ(PickFile(Pic(QStringLiteral("A-?.JPG")), TPickMode::ByIndex, 0), QStringLiteral("a-1.jpg"));
    // With a ? present, the mask is a pattern and [b] is a set of one character.
    EXPECT_EQ(PickFile(Pic(QStringLiteral("[b]-?.jpg")), TPickMode::ByIndex, 1), QStringLiteral("b-1.jpg"));
    // without "?" the folder search itself takes brackets literally
    EXPECT_EQ(PickFile(Pic(QStringLiteral("[b]-1.jpg")), TPickMode::ByIndex, 0), QString());
    // No match gives an empty name.
    EXPECT_EQ(PickFile(Pic(QStringLiteral("c-*.jpg")), TPickMode::ByIndex, 0), QString());
    // Random mode may pick any of the matches, so only the prefix can be checked.
    const QString random = PickFile(Pic(QStringLiteral("a-*.jpg")), TPickMode::Random);
    EXPECT_TRUE(random.startsWith(QStringLiteral("a-"))) << qPrintable(random);
}

TEST_F(ToolsTest, PickFileLogsTheSearchAndTheChoice)
{
    LogConf.DebugLevel = 4;
    ASSERT_TRUE(StartLog());
    // Set again after StartLog, which takes the level from the settings, so that every line below
    // is written.
    LogConf.DebugLevel = 4;
    WriteFile(Pic(QStringLiteral("x1.jpg")), "x");
    WriteFile(Pic(QStringLiteral("x2.jpg")), "x");
    PickFile(Pic(QStringLiteral("x?.jpg")), TPickMode::Random);
    PickFile(Pic(QStringLiteral("y*.jpg")), TPickMode::ByIndex);
    const QStringList lines = LogLines(LogConf.LogName);
    const QString folder = QDir::toNativeSeparators(Path(QStringLiteral("pics"))) + QDir::separator();
    ASSERT_GE(lines.size(), 5);
    // Random mode lists the folder with *.* and applies the mask itself, then reports the number
    // of matches, [2]. Index mode passes the mask to the folder search and logs File not found.
    // when nothing matches.
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("  Random files find: ") + folder + QStringLiteral("*.* Mask:x?.jpg")))
        << qPrintable(lines[1]);
    EXPECT_TRUE(lines[2].contains(QStringLiteral("  Random file found [2] x"))) << qPrintable(lines[2]);
    EXPECT_TRUE(lines[3].endsWith(QStringLiteral("  Files find: ") + folder + QStringLiteral("y*.jpg")));
    EXPECT_TRUE(lines[4].endsWith(QStringLiteral("  File not found."))) << qPrintable(lines[4]);
}

TEST_F(ToolsTest, ExpandPathMaskReplacesDateAndComputerAndCreatesTheFolder)
{
    // A fixed date makes %YYYY, %mm and %dd predictable: 2021, 03 and 07.
    const QDate march7(2021, 3, 7);
    const QString mask = Path(QStringLiteral("Logs/%YYYY-%mm/%dd-%COMP/app.log"));
    // For a file mask, the folders above the file must exist afterwards.
    const QString expanded = ExpandPathMask(mask, TMaskKind::File, march7);
    EXPECT_EQ(expanded, Path(QStringLiteral("Logs/2021-03/07-") + ComputerName() + QStringLiteral("/app.log")));
    EXPECT_TRUE(QDir(Path(QStringLiteral("Logs/2021-03/07-") + ComputerName())).exists());

    // A folder ends in the system's delimiter.
    const QString folder =
        ExpandPathMask(QDir::toNativeSeparators(Path(QStringLiteral("Art/%YYYY"))), TMaskKind::Folder, march7);
    // The folder kind adds the trailing delimiter and makes the folder itself.
    EXPECT_EQ(folder, QDir::toNativeSeparators(Path(QStringLiteral("Art/2021/"))));
    EXPECT_TRUE(QDir(folder).exists());

    // A blank mask comes back unchanged.
    EXPECT_EQ(ExpandPathMask(QStringLiteral("   "), TMaskKind::Folder, march7), QStringLiteral("   "));
}

TEST_F(ToolsTest, ExpandPathMaskIsEmptyWhenTheFolderCannotBeMade)
{
    WriteFile(Path(QStringLiteral("blocker")), "a file where a folder should be");
    // blocker is a file, so no folder can be made below it and the result is empty.
    EXPECT_EQ(ExpandPathMask(Path(QStringLiteral("blocker/sub/app.log")), TMaskKind::File), QString());
}

// One file to write and check: the options for CheckPicture, its expected result and whether the
// file must remain.
struct PictureCase {
    const char *name;
    const char *fileName;
    std::function<QByteArray()> content;
    TCheckOptions options;
    bool expectedOk;
    bool expectedKept;
};

TEST_F(ToolsTest, CheckPictureTable)
{
    // Encoded once and shared by the JPEG rows; the truncated row keeps the first two thirds of
    // its bytes.
    const QByteArray jpeg = Encoded(Noise(200, 200), "JPG", 90);
    // A picture 8 pixels wide passes unless deleteIfTiny is set, and a 5x5 picture then fails. A
    // 50x50 picture never counts as tiny in these rows.
    const std::vector<PictureCase> cases = {
        {"5 bytes", "five.png", [] { return QByteArray("12345"); }, {.deleteIfBad = true}, false, false},
        {"5 bytes kept without delete option", "five2.png", [] { return QByteArray("12345"); }, {}, false, true},
        {"8x200 picture", "tall.png", [] { return Encoded(Noise(8, 200), "PNG"); }, {.deleteIfBad = true}, true, true},
        {"8x200 picture rejected as tiny", "tall2.png", [] { return Encoded(Noise(8, 200), "PNG"); },
         {.deleteIfBad = true, .deleteIfTiny = true}, false, false},
        {"5x5 picture rejected as tiny", "small.png", [] { return Encoded(Noise(5, 5), "PNG"); },
         {.deleteIfTiny = true}, false, false},
        {"truncated JPEG decodes with warnings", "cut.jpg", [jpeg] { return jpeg.left(jpeg.size() * 2 / 3); },
         {.deleteIfBad = true}, true, true},
        {"JPEG stored under .png", "jpeg.png", [jpeg] { return jpeg; }, {.deleteIfBad = true}, true, true},
        {"HTML stored under .png", "page.png",
         [] { return QByteArray("<html><body>404 Not Found</body></html>"); }, {.deleteIfBad = true}, false, false},
        // Thumbs folders hold such files, and the download saves PNG bytes
        // for a ".jpg" target: the content decides, not the name.
        {"PNG stored under .jpg", "png.jpg", [] { return Encoded(Noise(50, 50), "PNG"); }, {.deleteIfBad = true},
         true, true},
        {"BMP stored under .jpg", "bmp.jpg", [] { return Encoded(Noise(50, 50), "BMP"); },
         {.deleteIfBad = true, .deleteIfTiny = true}, true, true},
        {"tiny PNG stored under .jpg", "tinypng.jpg", [] { return Encoded(Noise(5, 5), "PNG"); },
         {.deleteIfBad = true, .deleteIfTiny = true}, false, false},
        {"HTML stored under .jpg", "page.jpg",
         [] { return QByteArray("<html><body>404 Not Found</body></html>"); }, {.deleteIfBad = true}, false, false},
        {"garbage JPEG", "junk.jpg", [] { return QByteArray(500, 'x'); }, {.deleteIfBad = true}, false, false},
    };
    // The content decides the format, not the name: a JPEG named .png and a PNG or BMP named .jpg
    // pass, while HTML and 500 x bytes fail.
    for (const PictureCase &c : cases) {
        const QString path = Pic(QString::fromLatin1(c.fileName));
        WriteFile(path, c.content());
        // The result and the file's survival are checked separately: a bad file is reported but
        // stays unless deleteIfBad is set.
        EXPECT_EQ(CheckPicture(path, c.options), c.expectedOk) << c.name;
        EXPECT_EQ(QFile::exists(path), c.expectedKept) << c.name;
    }
    // A missing file gives false.
    EXPECT_FALSE(CheckPicture(Pic(QStringLiteral("missing.png")), {.deleteIfBad = true}));
}

// Without the JPEG decoder (a plugin that failed to load) nothing can tell a
// good JPEG from a broken one: every JPEG is kept, none is "corrupt".  The
// pictures are written here; a child process of this program, whose image
// plugins are looked for only where none lies, judges them.
TEST_F(ToolsTest, CheckPictureKeepsWhatNoDecoderHereCanRead)
{
    // Each file and the verdict the child must print for it. JPEG content, whatever its name or
    // state, is Unknown without the decoder.
    const struct {
        const char *fileName;
        QByteArray content;
        TPictureVerdict verdict;
    } cases[] = {
        {"good.jpg", Encoded(Noise(60, 60), "JPG", 90), TPictureVerdict::Unknown},
        {"jpeg.png", Encoded(Noise(60, 60), "JPG", 90), TPictureVerdict::Unknown},
        {"junk.jpg", QByteArray(500, 'x'), TPictureVerdict::Unknown},
        // PNG is built in: still judged
        {"png.jpg", Encoded(Noise(60, 60), "PNG"), TPictureVerdict::Usable},
        {"tiny.png", Encoded(Noise(5, 5), "PNG"), TPictureVerdict::Tiny},
        {"five.jpg", QByteArray("12345"), TPictureVerdict::Bad},
    };
    for (const auto &c : cases)
        WriteFile(Pic(QString::fromLatin1(c.fileName)), c.content);

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // QUOR_PICTURE_DIR tells the child where the pictures are. The filter runs only the disabled
    // test, so the other tests are not repeated in the child.
    env.insert(QStringLiteral("QUOR_PICTURE_DIR"), Pic(QString()));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_also_run_disabled_tests"),
                 QStringLiteral("--gtest_filter=DISABLED_NoImagePlugins.JudgesThePicturesOfTheFolder")});
    // The child must finish within a minute and pass.
    ASSERT_TRUE(child.waitForFinished(60000));
    // Text-mode output: lines end in "\r\n" on Windows.
    const QString output = QString::fromLocal8Bit(child.readAllStandardOutput()).remove(QLatin1Char('\r'));
    ASSERT_EQ(child.exitCode(), 0) << qPrintable(output);
    for (const auto &c : cases) {
        const QString name = QString::fromLatin1(c.fileName);
        // Each verdict line holds the word verdict, the file name and the verdict's number, as the
        // child prints them.
        EXPECT_TRUE(output.contains(QStringLiteral("verdict %1 %2\n").arg(name).arg(int(c.verdict))))
            << c.fileName << "\n" << qPrintable(output);
        // Only Usable and Unknown files survive the child's CheckPicture with both delete options
        // on.
        const bool kept = c.verdict == TPictureVerdict::Usable || c.verdict == TPictureVerdict::Unknown;
        EXPECT_EQ(QFile::exists(Pic(name)), kept) << c.fileName;
    }
}

// Run by the test above in a process of its own (QUOR_PICTURE_DIR).
TEST(DISABLED_NoImagePlugins, JudgesThePicturesOfTheFolder)
{
    // Run on its own, the variable is missing and the test fails at once.
    const QString folder = qEnvironmentVariable("QUOR_PICTURE_DIR");
    ASSERT_FALSE(folder.isEmpty());
    // Points the plugin search at a folder with no plugins, so only the image formats built into
    // the library remain.
    QCoreApplication::setLibraryPaths({folder + QStringLiteral("/no-plugins")});
    ASSERT_FALSE(QImageReader::supportedImageFormats().contains("jpeg")) << "the JPEG decoder is loaded";
    // Judges each file first, then lets CheckPicture delete what it rejects, and prints one line
    // per file.
    for (const QString &name : QDir(folder).entryList(QDir::Files)) {
        const QString path = folder + QLatin1Char('/') + name;
        const TPictureVerdict verdict = JudgePicture(path);
        CheckPicture(path, {.deleteIfBad = true, .deleteIfTiny = true});
        std::printf("verdict %s %d\n", qPrintable(name), int(verdict));
    }
    // Standard output is buffered when it goes to a pipe; flushing puts every verdict line out
    // before the test ends.
    std::fflush(stdout);
}

TEST_F(ToolsTest, DeletePathLogsOneLineAndUsesTheTrashWhenAsked)
{
    LogConf.DebugLevel = 4;
    ASSERT_TRUE(StartLog());
    LogConf.DebugLevel = 4;
    const QString bin = Pic(QStringLiteral("to-trash.png"));
    const QString gone = Pic(QStringLiteral("for-good.png"));
    WriteFile(bin, "x");
    WriteFile(gone, "x");

    // RecycleBin chooses the trash for the next delete, and the Clear.Files: label is put into the
    // log line.
    RecycleBin = true;
    EXPECT_TRUE(DeletePath(bin, QStringLiteral("Clear.Files:")));
    RecycleBin = false;
    EXPECT_TRUE(DeletePath(gone));
    // Deleting again fails: it is logged as an error with result 2 and returns false.
    EXPECT_FALSE(DeletePath(gone, QStringLiteral("Clean.Files:")));

    EXPECT_FALSE(QFile::exists(bin));
    EXPECT_FALSE(QFile::exists(gone));
    // The trashed file can be brought back from the (private) trash.
    const QDir trash(QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")) + QStringLiteral("/Trash/files"));
    EXPECT_TRUE(trash.exists(QStringLiteral("to-trash.png")));

    const QStringList lines = LogLines(LogConf.LogName);
    // The start line plus one line per DeletePath call. The log is still open, so there is no end
    // line.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("  -- Clear.Files: Delete ") + bin
                                  + QStringLiteral(" to recycle bin with result 0.")))
        << qPrintable(lines[1]);
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral("  -- Delete ") + gone + QStringLiteral(" with result 0.")));
    EXPECT_TRUE(lines[3].endsWith(QStringLiteral("  -- Clean.Files: Error delete ") + gone
                                  + QStringLiteral(" with result 2.")))
        << qPrintable(lines[3]);
}

TEST_F(ToolsTest, DeletePathRemovesAFolderWithItsFiles)
{
    RecycleBin = false;
    WriteFile(Pic(QStringLiteral("sub/deeper/a.png")), "x");
    // A folder is removed with everything below it.
    EXPECT_TRUE(DeletePath(Pic(QStringLiteral("sub"))));
    EXPECT_FALSE(QDir(Pic(QStringLiteral("sub"))).exists());
}

TEST_F(ToolsTest, FileSearches)
{
    // Files of 4, 6 and 2 bytes, plus a folder whose name also matches the masks.
    WriteFile(Pic(QStringLiteral("Artist one_1.jpg")), "1234");
    WriteFile(Pic(QStringLiteral("artist one_2.JPG")), "123456");
    WriteFile(Pic(QStringLiteral("Artist [one]_3.jpg")), "12");
    QDir().mkpath(Pic(QStringLiteral("Artist one_dir.jpg")));

    // Matching ignores case, so artist one_2.JPG is one of the two.
    EXPECT_EQ(CountFiles(Pic(QStringLiteral("Artist one*.jpg"))), 2); // the folder does not count
    EXPECT_EQ(CountFiles(Pic(QStringLiteral("Artist [one]*.jpg"))), 1); // brackets are plain characters
    EXPECT_EQ(CountFiles(Pic(QStringLiteral("nothing*.jpg"))), 0);
    EXPECT_EQ(CountFiles(Path(QStringLiteral("no-such-folder/*.*"))), 0);

    // withPath returns the full path with native separators instead of the bare name.
    EXPECT_EQ(FindFileByMask(Pic(QStringLiteral("artist one_*.jpg"))), QStringLiteral("artist one_2.JPG"));
    EXPECT_EQ(FindFileByMask(Pic(QStringLiteral("artist one_*.jpg")), {.withPath = true}),
              QDir::toNativeSeparators(Pic(QStringLiteral("artist one_2.JPG"))));
    EXPECT_EQ(FindFileByMask(Pic(QStringLiteral("x*.jpg"))), QString());

    EXPECT_EQ(FileSizeOf(Pic(QStringLiteral("Artist one_1.jpg"))), 4);
    // -1 marks a missing file. A mask gives the size of its match, here the 4 bytes of Artist
    // one_1.jpg.
    EXPECT_EQ(FileSizeOf(Pic(QStringLiteral("missing.jpg"))), -1);
    EXPECT_EQ(FileSizeOf(Pic(QStringLiteral("Artist one_?.jpg"))), 4);
}

TEST_F(ToolsTest, LastPathPartIsTheLastFolderWithOneDelimiter)
{
    // Whether the path ends with a delimiter or uses native ones, the result is the last folder
    // with one leading delimiter.
    const QString folder = Path(QStringLiteral("a/b"));
    const QString last = QDir::toNativeSeparators(QStringLiteral("/b"));
    EXPECT_EQ(LastPathPart(folder), last);
    EXPECT_EQ(LastPathPart(folder + QLatin1Char('/')), last);
    EXPECT_EQ(LastPathPart(QDir::toNativeSeparators(folder)), last);
}

TEST(FormatFileVersion, ReplacesTheFirstOccurrenceOfEachPlaceholder)
{
    // The executable path is saved here and restored at the end, because the test points it at the
    // real program.
    const Platform::TVersionInfo own = Platform::OwnVersionInfo();
    const QString exe = Platform::ExecutablePath();
    // The real program, built beside the tests: on Windows its version
    // resource is read, elsewhere it is the running program's own data.
    const QString program = ProgramPath();
    Platform::SetExecutablePathForTesting(program);
    // The build number is the built program's; the rest is the project's.
    const Platform::TVersionInfo read = Platform::ReadVersionInfo(program);
    // Major and minor come from this program's own data; the build comes from the file that was
    // read.
    const QString expected = QString::number(own.major) + QLatin1Char('.') + QString::number(own.minor)
                             + QStringLiteral(" build ") + QString::number(read.build);
    EXPECT_EQ(FormatFileVersion(program, QStringLiteral("#vma.#vmi build #vbd")), expected);
    // Only the first occurrence of each placeholder is replaced, so the second #vepn stays.
    EXPECT_EQ(FormatFileVersion(program, QStringLiteral("#vepn #vepn")), QStringLiteral("Quor Tools #vepn"));
    EXPECT_EQ(FormatFileVersion(program, QStringLiteral("#vein|#veof|#vecn")),
              QStringLiteral("QuorTools|") + QFileInfo(program).fileName() + QStringLiteral("|zkw Programs"));
    // Any other file has no version data here: zeros and empty texts.
    EXPECT_EQ(FormatFileVersion(QStringLiteral("/etc/hostname"), QString()), QStringLiteral("0.0.0.0"));
    // An empty format gives the dotted version, here 0.0.0.0. A text placeholder with no data
    // becomes empty.
    EXPECT_EQ(FormatFileVersion(QStringLiteral("/etc/hostname"), QStringLiteral("[#vecn]")), QStringLiteral("[]"));
    Platform::SetExecutablePathForTesting(exe);
}

TEST(IsBackgroundFileOf, OnlyTheNamesTheProgramGivesAnArtistsBackgrounds)
{
    // A file name, the safe artist name, and whether the file is one of that artist's backgrounds.
    const struct {
        const char *file;
        const char *safe;
        bool matches;
    } cases[] = {
        {"Air.jpg", "Air", true},
        {"AIR (123).JPG", "Air", true},
        {"air (0042).jpg", "AIR", true},
        {"Air Supply (1).jpg", "Air", false},  // another artist whose name starts alike
        {"Airbourne.jpg", "Air", false},
        {"Air (Band) (2).jpg", "Air", false},  // ... and one with brackets of its own
        {"Air (Band) (2).jpg", "Air (Band)", true},
        {"Air (x).jpg", "Air", false},         // the id is digits only
        {"Air ().jpg", "Air", false},
        {"Air (1)x.jpg", "Air", false},
        {"Air(1).jpg", "Air", false},
        {"Air (1).png", "Air", false},
        {"Air (1).jpg.part", "Air", false},
        {"A.jpg", "A.jpg", false},             // the extension cannot be part of the name
        {".jpg", "", false},                   // an empty name has no backgrounds at all
        {"Air.jpg", "", false},
        {"Air (1).jpg", "", false},
    };
    // The accepted forms are name.jpg and name (digits).jpg with one blank, compared without
    // regard to case. Other extensions, names that merely start alike and an empty name are
    // refused.
    for (const auto &c : cases)
        EXPECT_EQ(IsBackgroundFileOf(QString::fromUtf8(c.file), QString::fromUtf8(c.safe)), c.matches)
            << c.file << " of \"" << c.safe << '"';
}

TEST(MatchesMask, SetsRangesAndNegation)
{
    EXPECT_TRUE(MatchesMask(QStringLiteral("Movie1.JPG"), QStringLiteral("movie[0-9].jpg")));
    EXPECT_FALSE(MatchesMask(QStringLiteral("MovieX.jpg"), QStringLiteral("movie[0-9].jpg")));
    EXPECT_TRUE(MatchesMask(QStringLiteral("MovieX.jpg"), QStringLiteral("movie[!0-9].jpg")));
    EXPECT_TRUE(MatchesMask(QStringLiteral("a.b.c"), QStringLiteral("*.c")));
    EXPECT_FALSE(MatchesMask(QStringLiteral("abc"), QStringLiteral("??")));
}

// The bytes where Windows-1252 and Latin-1 part ways, every one of them; the
// five the code page leaves undefined keep their Latin-1 meaning.
TEST(FromWindows1252, TheHighControlRangeAndEveryOtherByte)
{
    const char16_t expected[32] = {
        u'\u20AC', u'\u0081' /* undefined */, u'\u201A', u'\u0192', u'\u201E', u'\u2026', u'\u2020', u'\u2021',
        u'\u02C6', u'\u2030', u'\u0160', u'\u2039', u'\u0152', u'\u008D' /* undefined */, u'\u017D',
        u'\u008F' /* undefined */, u'\u0090' /* undefined */, u'\u2018', u'\u2019', u'\u201C', u'\u201D',
        u'\u2022', u'\u2013', u'\u2014', u'\u02DC', u'\u2122', u'\u0161', u'\u203A', u'\u0153',
        u'\u009D' /* undefined */, u'\u017E', u'\u0178',
    };
    // Each byte from 0x80 to 0x9F is checked alone against the table, so a wrong entry names its
    // byte.
    for (int byte = 0x80; byte < 0xA0; ++byte) {
        const char c = char(byte);
        EXPECT_EQ(FromWindows1252(QByteArrayView(&c, 1)), QString(QChar(expected[byte - 0x80])))
            << "byte 0x" << std::hex << byte;
    }
    QByteArray others;
    QString latin1;
    // Every other byte must map to the character with the same number, as in Latin-1.
    for (int byte = 0; byte < 0x100; ++byte) {
        if (byte < 0x80 || byte >= 0xA0) {
            others.append(char(byte));
            latin1.append(QChar(char16_t(byte)));
        }
    }
    EXPECT_EQ(FromWindows1252(others), latin1);
    // Both ranges mixed in one text, with bytes from the table beside plain ASCII.
    EXPECT_EQ(FromWindows1252(QByteArrayView("Caf\xE9 \x93Zo\xEB\x94 \x80\x39")), QStringLiteral("Caf\u00E9 \u201CZo\u00EB\u201D \u20AC9"));
}

} // namespace
