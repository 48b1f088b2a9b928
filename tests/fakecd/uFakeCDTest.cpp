/*
 * Shared fixture for the fake disc tests. After the base set-up, SetUp points the FakeCD source
 * folders and the disc art folders at subfolders of the case's folder and installs the program at
 * StandInMakerPath() through Recorder(). Recorder() passes that program's behaviour on as
 * environment variables, and Arguments() and Runs() later read back the "arguments" and "runs"
 * files it leaves in Folder(). SquareInside() makes source pictures and CheckDisc() judges the
 * maker's output. LogTexts() and LogCount() read the detail log with each line's fixed prefix cut
 * off.
 */
#include "fakecd/uFakeCDTest.h"

#include "common/uLogging.h"
#include "config/uSettings.h"
#include "platform/uPlatform.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QPainter>

#include <cmath>

namespace QuorTest {

namespace {
// "M dd-mm-yyyy hh:nn:ss.zzz " before the text of every log line.
constexpr int kLogPrefixLength = 26;
} // namespace

QString FakeCDMakerPath()
{
    // The path is fixed at build time through the QUOR_FAKECD_MAKER macro.
    return QStringLiteral(QUOR_FAKECD_MAKER);
}

// The absolute path is computed once, on the first call, and kept in a function-local static for
// every later call.
QString StandInMakerPath()
{
    // Absolute with its drive on Windows: a case may change the current folder
    // to one on another drive.
    static const QString path = QFileInfo(QStringLiteral(QUOR_STANDIN_MAKER)).absoluteFilePath();
    return path;
}

QByteArray SquareInside(QSize size, const QColor &square, const QColor &outside, const char *format)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(outside);
    // The square's side is the shorter edge and it is centred along the longer one, so a 400x300
    // picture gets a 300x300 square at (50, 0).
    const int side = qMin(size.width(), size.height());
    QPainter painter(&image);
    painter.fillRect(QRect((size.width() - side) / 2, (size.height() - side) / 2, side, side), square);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // 95 is the quality handed to the encoder for the chosen format.
    image.save(&buffer, format, 95);
    return bytes;
}

TDiscCheck CheckDisc(const QImage &image)
{
    TDiscCheck check;
    // The checks run in order, and the first failure returns with isDisc still false and only
    // `problem` set, so left and right stay invalid colours.
    if (image.size() != QSize(1000, 1000)) {
        check.problem = QStringLiteral("size %1x%2").arg(image.width()).arg(image.height());
        return check;
    }
    if (!image.hasAlphaChannel()) {
        check.problem = QStringLiteral("no alpha channel");
        return check;
    }
    // alphaAt samples at a polar offset from the centre (500, 500), truncated to whole pixels; y
    // grows downwards, so 90 degrees lies below the centre, and radius 470 at 180 degrees reads
    // pixel (30, 500).
    const auto alphaAt = [&image](double radius, double degrees) {
        const double angle = degrees * M_PI / 180;
        return qAlpha(image.pixel(int(500 + radius * std::cos(angle)), int(500 + radius * std::sin(angle))));
    };
    // The four corners and (40, 40) lie more than 500 pixels from the centre (about 650 for (40,
    // 40)), outside a disc that fills the square.
    for (const QPoint corner : {QPoint(0, 0), QPoint(999, 0), QPoint(0, 999), QPoint(999, 999), QPoint(40, 40)})
        if (qAlpha(image.pixel(corner)) != 0) {
            check.problem = QStringLiteral("corner (%1,%2) not transparent").arg(corner.x()).arg(corner.y());
            return check;
        }
    // Eight directions, 0 to 315 in steps of 45, each checked outwards: the hole at radius 55, the
    // band at 160, 300 and 470, and radius 100 between hole and band.
    for (int degrees = 0; degrees < 360; degrees += 45) {
        if (alphaAt(0, 0) != 0 || alphaAt(55, degrees) != 0) {
            check.problem = QStringLiteral("hole not transparent at %1 degrees").arg(degrees);
            return check;
        }
        for (const double radius : {160.0, 300.0, 470.0})
            if (alphaAt(radius, degrees) != 255) {
                check.problem = QStringLiteral("band not opaque at radius %1, %2 degrees").arg(radius).arg(degrees);
                return check;
            }
        // Radius 100 must be partly transparent; an alpha of exactly 0 or 255 there fails.
        const int clear = alphaAt(100, degrees);
        if (clear == 0 || clear == 255) {
            check.problem = QStringLiteral("ring around the hole is not see-through (alpha %1)").arg(clear);
            return check;
        }
    }
    check.isDisc = true;
    // The colours are sampled on the middle row, 440 pixels left and right of the centre, which
    // lies within the band checked at radius 300 to 470.
    check.left = QColor::fromRgba(image.pixel(60, 500));
    check.right = QColor::fromRgba(image.pixel(940, 500));
    return check;
}

void TFakeCDTest::SetUp()
{
    // The base set-up runs first, and the debug level is written and committed before StartLog()
    // is called; ASSERT_TRUE ends SetUp when the log does not start.
    TIsolatedTest::SetUp();
    auto settings = Platform::OpenSettings();
    settings->setValue(QStringLiteral("log/Debug"), 4);
    Platform::CommitSettings(*settings);
    ASSERT_TRUE(StartLog());
    FakeCD = true;
    FakeCDSeriesSource = Path(QStringLiteral("Fan Art/Series"));
    FakeCDMoviesSource = Path(QStringLiteral("Fan Art/Movies"));
    FakeCDMusicSource = Path(QStringLiteral("Fan Art/Albums"));
    SeriesCFolder = Path(QStringLiteral("CD Art/Series"));
    SeasonCFolder = Path(QStringLiteral("CD Art/Seasons"));
    MoviesCFolder = Path(QStringLiteral("CD Art/Movies"));
    MusicFolderAlbums = Path(QStringLiteral("CD Art/Albums"));
    // FakeProgram starts with the default behaviour: exit code 0, target created, no error text,
    // no wait.
    FakeProgram = Recorder();
}

QString TFakeCDTest::Recorder(int exitCode, bool makeTarget, const QString &errorText, int sleepMs)
{
    // The stand-in reads its part from the environment this process hands on.
    qputenv("QUOR_MAKER_RECORD", Folder().toUtf8());
    qputenv("QUOR_MAKER_EXIT", QByteArray::number(exitCode));
    qputenv("QUOR_MAKER_TARGET", makeTarget ? "1" : "0");
    qputenv("QUOR_MAKER_ERROR", errorText.toUtf8());
    qputenv("QUOR_MAKER_SLEEP_MS", QByteArray::number(sleepMs));
    // The values live in this process's environment until the next Recorder() call changes them,
    // and programs started afterwards inherit them; the record folder is this case's Folder().
    return StandInMakerPath();
}

QStringList TFakeCDTest::Arguments() const
{
    // The file holds each argument followed by a NUL, so "a\0b\0" splits into "a", "b" and a
    // trailing empty entry that is dropped; an empty file gives an empty list.
    QStringList arguments = QString::fromUtf8(ReadFile(Path(QStringLiteral("arguments")))).split(QChar(0));
    if (!arguments.isEmpty() && arguments.last().isEmpty())
        arguments.removeLast();
    return arguments;
}

QStringList TFakeCDTest::Runs() const
{
    // One line per run; blank lines, including the one after a final newline, are skipped.
    return QString::fromUtf8(ReadFile(Path(QStringLiteral("runs")))).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QStringList TFakeCDTest::LogTexts() const
{
    QStringList texts;
    // Reads the log named in LogConf.LogName and drops the fixed-length prefix from each line.
    for (const QString &line : LogLines(LogConf.LogName))
        texts.append(line.mid(kLogPrefixLength));
    return texts;
}

int TFakeCDTest::LogCount(const QString &prefix) const
{
    // Counts the texts that start with `prefix`; an empty prefix counts every line.
    int count = 0;
    for (const QString &text : LogTexts())
        count += text.startsWith(prefix) ? 1 : 0;
    return count;
}

QString TFakeCDTest::Place(const QString &relative)
{
    // Writes zero bytes at the path and returns that same Path(relative).
    WriteFile(Path(relative), QByteArray());
    return Path(relative);
}

QString TFakeCDTest::Native(const QString &relative) const
{
    // cleanPath removes "." and ".." parts and doubled separators before the separators are turned
    // into backslashes on Windows.
    return QDir::toNativeSeparators(QDir::cleanPath(Path(relative)));
}

int TFakeCDTest::AddItem(const TDBData &item)
{
    list.Append(item);
    // The returned row is Count() - 1 after the append, the index State() takes as its row.
    return list.Count() - 1;
}

} // namespace QuorTest
