// QuorFakeCD, the disc-picture maker, run as the separate program it is.
#include "fakecd/uFakeCDTest.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>

using namespace QuorTest;

namespace {

// Outcome of one maker run. exitCode stays -1 when the process does not finish within the time
// limit or does not exit normally, so such a run matches none of the expected exit codes, which
// are all 0 or more.
struct TMakerRun {
    int exitCode = -1;
    QByteArray output;
    QByteArray errors;
};

// Waits up to 30000 ms. Output and errors are read only after a normal exit.
TMakerRun RunMaker(const QStringList &arguments)
{
    QProcess process;
    process.start(FakeCDMakerPath(), arguments);
    TMakerRun run;
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    run.output = process.readAllStandardOutput();
    run.errors = process.readAllStandardError();
    return run;
}

class QuorFakeCDTest : public TIsolatedTest
{
protected:
    // Writes the data to a file inside the test folder and returns its full path.
    QString Source(const QString &name, const QByteArray &data)
    {
        WriteFile(Path(name), data);
        return Path(name);
    }
    QString Target() const { return Path(QStringLiteral("out/disc.png")); }
    // Hidden files are listed too, so a leftover hidden file of the maker would also be seen.
    QStringList OutFiles() const { return QDir(Path(QStringLiteral("out"))).entryList(QDir::Files | QDir::Hidden); }
    // "out" exists in every test, so a missing target folder only occurs when a case asks for a
    // subfolder of it.
    void SetUp() override
    {
        TIsolatedTest::SetUp();
        QDir().mkpath(Path(QStringLiteral("out")));
    }
};

struct TShapeCase {
    const char *situation;
    QSize size;
    const char *format;
};

// Lets gtest print a case by its situation instead of its raw bytes.
void PrintTo(const TShapeCase &c, std::ostream *os)
{
    *os << c.situation;
}

class QuorFakeCDShapeTest : public QuorFakeCDTest, public ::testing::WithParamInterface<TShapeCase>
{
};

// Expects exit code 0, nothing on either output, a disc shape, green at the disc's left and right
// edges, and only disc.png in the output folder.
TEST_P(QuorFakeCDShapeTest, MakesADiscOfTheCentredSquare)
{
    const TShapeCase &c = GetParam();
    // Green square, blue elsewhere: a disc printed from anything but the
    // centred square shows blue at its edge.
    const QString source = Source(QStringLiteral("source.") + QLatin1String(c.format),
                                  SquareInside(c.size, Qt::green, Qt::blue, c.format));
    const TMakerRun run = RunMaker({source, Target(), QStringLiteral("MVM")});
    ASSERT_EQ(run.exitCode, 0) << run.errors.constData();
    EXPECT_TRUE(run.output.isEmpty());
    EXPECT_TRUE(run.errors.isEmpty()) << run.errors.constData();

    QImage disc;
    ASSERT_TRUE(disc.load(Target(), "png"));
    const TDiscCheck check = CheckDisc(disc);
    ASSERT_TRUE(check.isDisc) << qPrintable(check.problem);
    // Green above 120 and blue below 90 at both edges means the edge pixels come from the green
    // square, not the blue surround.
    for (const QColor &edge : {check.left, check.right}) {
        EXPECT_GT(edge.green(), 120) << qPrintable(edge.name());
        EXPECT_LT(edge.blue(), 90) << qPrintable(edge.name());
    }
    EXPECT_EQ(OutFiles(), QStringList{QStringLiteral("disc.png")});
}

// Wide, tall, smaller than the disc, and already square: each needs a different crop or scale to
// reach the centred square.
INSTANTIATE_TEST_SUITE_P(Cases, QuorFakeCDShapeTest,
                         ::testing::Values(TShapeCase{"WideJpeg", QSize(1920, 1080), "jpg"},
                                           TShapeCase{"TallPng", QSize(600, 1000), "png"},
                                           TShapeCase{"SmallPictureIsScaledUp", QSize(48, 40), "png"},
                                           TShapeCase{"SquareJpeg", QSize(1000, 1000), "jpg"}));

// What in/source.jpg holds for a case; None leaves it absent.
enum class TSource { None, NotAPicture, CutOffJpeg, CutOffPng, Good };

struct TBadCase {
    const char *situation;
    TSource source;                      // in/source.jpg
    std::vector<const char *> arguments; // <S> source, <T> target
    bool readOnlyTarget;
    // The exit code the maker must end with.
    int exitCode;
};

void PrintTo(const TBadCase &c, std::ostream *os)
{
    *os << c.situation;
}

class QuorFakeCDBadInputTest : public QuorFakeCDTest, public ::testing::WithParamInterface<TBadCase>
{
};

TEST_P(QuorFakeCDBadInputTest, FailsWithItsExitCodeAndLeavesNoTarget)
{
    const TBadCase &c = GetParam();
    const QString source = Path(QStringLiteral("in/source.jpg"));
    const QByteArray whole = SquareInside(QSize(800, 600), Qt::green, Qt::blue, "jpg");
    const QByteArray png = SquareInside(QSize(800, 600), Qt::green, Qt::blue, "png");
    if (c.source == TSource::NotAPicture)
        WriteFile(source, "<html>not a picture</html>");
    else if (c.source == TSource::CutOffJpeg)
        WriteFile(source, whole.left(whole.size() / 2));
    else if (c.source == TSource::CutOffPng)
        WriteFile(source, png.left(png.size() / 2));
    else if (c.source == TSource::Good)
        WriteFile(source, whole);
    // With readOnlyTarget, "out" keeps only its read and execute rights, so the target cannot be
    // created in it.
    if (c.readOnlyTarget) {
        ASSERT_TRUE(DropFilePermissionOverride());
        QFile::setPermissions(Path(QStringLiteral("out")), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    }
    QStringList arguments;
    for (const char *argument : c.arguments)
        arguments.append(QString::fromUtf8(argument).replace(QStringLiteral("<S>"), source).replace(QStringLiteral("<T>"), Target()));

    const TMakerRun run = RunMaker(arguments);
    // Write permission is restored right after the run, before any check, so the folder stays
    // writable even when a check fails.
    QFile::setPermissions(Path(QStringLiteral("out")), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_TRUE(run.output.isEmpty()) << run.output.constData();
    EXPECT_FALSE(run.errors.isEmpty());
    // A failing run must leave neither a target nor a partial or temporary file.
    EXPECT_TRUE(OutFiles().isEmpty()) << qPrintable(OutFiles().join(' '));
}

// Argument errors end with 2, an unreadable or broken source with 3, and a target that cannot be
// written with 4.
INSTANTIATE_TEST_SUITE_P(
    Cases, QuorFakeCDBadInputTest,
    ::testing::Values(
        TBadCase{"NoArguments", TSource::Good, {}, false, 2},
        TBadCase{"NoMode", TSource::Good, {"<S>", "<T>"}, false, 2},
        TBadCase{"UnknownMode", TSource::Good, {"<S>", "<T>", "DVD"}, false, 2},
        TBadCase{"EmptySource", TSource::Good, {"", "<T>", "MTV"}, false, 2},
        TBadCase{"MissingSource", TSource::None, {"<S>", "<T>", "MTV", "1"}, false, 3},
        TBadCase{"NotAPicture", TSource::NotAPicture, {"<S>", "<T>", "MTV"}, false, 3},
        // A cut-off JPEG still decodes (grey below the cut); it is no source.
        TBadCase{"CutOffJpeg", TSource::CutOffJpeg, {"<S>", "<T>", "MTV"}, false, 3},
        TBadCase{"CutOffPng", TSource::CutOffPng, {"<S>", "<T>", "MTV"}, false, 3},
        TBadCase{"ReadOnlyTargetFolder", TSource::Good, {"<S>", "<T>", "MTV"}, true, 4},
        TBadCase{"TargetFolderMissing", TSource::Good, {"<S>", "<T>/sub/disc.png", "MTV"}, false, 4}),
    [](const ::testing::TestParamInfo<TBadCase> &info) { return std::string(info.param.situation); });

// The mode is given in lower case here, and an older file already sits at the target. The run must
// still succeed and leave only a valid disc under that name.
TEST_F(QuorFakeCDTest, ReplacesAnExistingTarget)
{
    WriteFile(Target(), "an older picture");
    const QString source = Source(QStringLiteral("a.jpg"), SquareInside(QSize(300, 200), Qt::green, Qt::blue, "jpg"));
    ASSERT_EQ(RunMaker({source, Target(), QStringLiteral("mtv"), QStringLiteral("2")}).exitCode, 0);
    QImage disc;
    ASSERT_TRUE(disc.load(Target(), "png"));
    EXPECT_TRUE(CheckDisc(disc).isDisc);
    EXPECT_EQ(OutFiles(), QStringList{QStringLiteral("disc.png")});
}

// Each option must exit with 0 and write only to standard output.
TEST_F(QuorFakeCDTest, HelpAndVersionGoToTheOutput)
{
    for (const char *option : {"--help", "--version"}) {
        const TMakerRun run = RunMaker({QString::fromLatin1(option)});
        EXPECT_EQ(run.exitCode, 0) << option;
        EXPECT_TRUE(run.errors.isEmpty()) << option;
        EXPECT_TRUE(run.output.startsWith(QByteArrayLiteral("QuorFakeCD ")) || run.output.startsWith("Usage: QuorFakeCD"))
            << run.output.constData();
    }
}

struct TCaptionCase {
    const char *situation;
    const char *mode;
    std::vector<const char *> extra;
    // Whether the extra values must put visible text on the disc.
    bool printed;
};

void PrintTo(const TCaptionCase &c, std::ostream *os)
{
    *os << c.situation;
}

class QuorFakeCDCaptionTest : public QuorFakeCDTest, public ::testing::WithParamInterface<TCaptionCase>
{
};

// Makes the disc twice from a single-coloured source, once without and once with the extra values,
// so printed text is the only difference between them. Text must change no sampled pixel in rows
// up to 640 and more than 300 below when printed, or none at all otherwise.
TEST_P(QuorFakeCDCaptionTest, PrintsTheTitleOnTheLowerPart)
{
    const TCaptionCase &c = GetParam();
    const QString source = Source(QStringLiteral("plain.png"), SquareInside(QSize(500, 500), Qt::darkCyan, Qt::darkCyan, "png"));
    const QString plain = Path(QStringLiteral("plain-disc.png"));
    ASSERT_EQ(RunMaker({source, plain, QString::fromLatin1(c.mode)}).exitCode, 0);
    QStringList arguments = {source, Target(), QString::fromLatin1(c.mode)};
    for (const char *extra : c.extra)
        arguments.append(QString::fromUtf8(extra));
    const TMakerRun run = RunMaker(arguments);
    ASSERT_EQ(run.exitCode, 0) << run.errors.constData();
    EXPECT_TRUE(run.output.isEmpty());

    const QImage without(plain);
    const QImage with(Target());
    ASSERT_TRUE(CheckDisc(with).isDisc);
    int lower = 0;
    int upper = 0;
    // Every second pixel in both directions of the 1000x1000 area gives 500 x 500 = 250000
    // samples.
    for (int y = 0; y < 1000; y += 2)
        for (int x = 0; x < 1000; x += 2)
            if (with.pixel(x, y) != without.pixel(x, y))
                ++(y > 640 ? lower : upper);
    EXPECT_EQ(upper, 0);
    if (c.printed) {
        EXPECT_GT(lower, 300);
    } else {
        EXPECT_EQ(lower, 0);
    }
}

// Each kind of disc is tried with text and without it, plus a title that looks like a command-line
// option.
INSTANTIATE_TEST_SUITE_P(
    Cases, QuorFakeCDCaptionTest,
    ::testing::Values(
        TCaptionCase{"MovieTitleAndYear", "MVM", {"Alien 1979", "R", "1080p", "AVC", "DTS", "5.1", "Fox"}, true},
        // without FakeAddMovie the first value is the certification
        TCaptionCase{"MovieWithoutTitle", "MVM", {"R", "1080p", "AVC", "DTS", "5.1", "Fox"}, false},
        TCaptionCase{"Season", "MTV", {"3"}, true},
        TCaptionCase{"SeriesWithoutSeason", "MTV", {}, false},
        TCaptionCase{"AlbumAndArtist", "MAM", {"Air", "Moon Safari (1998)"}, true},
        TCaptionCase{"AlbumWithoutText", "MAM", {""}, false},
        // Qt's own options are text here, not options for the maker
        TCaptionCase{"OptionLikeTitle", "MVM", {"-platform xcb 2001"}, true}));

} // namespace
