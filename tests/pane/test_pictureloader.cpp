// Decoding for the pane: scaled reads, the picture check's verdicts, the
// cache by modification time, and batches whose late results never arrive.
#include "pane/uPictureLoader.h"
#include "support/uTestEnv.h"
#include "uPaneTest.h"

#include <QFile>
#include <QTemporaryFile>
#include <QSignalSpy>
#include <QTest>

#include <cstdio>
#include <functional>
#include <map>

#include <unistd.h>

using namespace QuorTest;

namespace {

class PictureLoaderTest : public TIsolatedTest
{
};

TEST_F(PictureLoaderTest, ReadsScaledToTheBoxNeverEnlargedAndJudgesBrokenFiles)
{
    WritePicture(Path(QStringLiteral("wide.png")), QSize(1920, 1080), "PNG", true);
    WritePicture(Path(QStringLiteral("poster.jpg")), QSize(1000, 1426), "JPEG");
    WritePicture(Path(QStringLiteral("small.png")), QSize(120, 60));
    WritePicture(Path(QStringLiteral("jpeg-named.png")), QSize(400, 200), "JPEG"); // the picture check accepts it
    WriteFile(Path(QStringLiteral("text.png")), "this is not a picture at all");
    WriteFile(Path(QStringLiteral("tiny.jpg")), "\xFF\xD8\xFF\xE0");
    QByteArray cut = ReadFile(Path(QStringLiteral("wide.png")));
    WriteFile(Path(QStringLiteral("header-only.png")), cut.left(40));

    struct TCase {
        const char *file;
        TPictureState state;
        QSize size;     // of the decoded picture (0 x 0: none)
        QSize fullSize; // the picture's own
    };
    const QSize box(320, 480);
    const TCase cases[] = {
        {"wide.png", TPictureState::Shown, QSize(320, 180), QSize(1920, 1080)},
        {"poster.jpg", TPictureState::Shown, QSize(320, 456), QSize(1000, 1426)},
        {"small.png", TPictureState::Shown, QSize(120, 60), QSize(120, 60)},
        {"jpeg-named.png", TPictureState::Shown, QSize(320, 160), QSize(400, 200)},
        {"text.png", TPictureState::Unreadable, QSize(0, 0), QSize()},
        {"tiny.jpg", TPictureState::Unreadable, QSize(0, 0), QSize()},
        {"header-only.png", TPictureState::Unreadable, QSize(0, 0), QSize()},
        {"absent.png", TPictureState::Missing, QSize(0, 0), QSize()},
    };
    for (const TCase &c : cases) {
        const TDecodedPicture picture = DecodePicture(Path(QString::fromLatin1(c.file)), box);
        EXPECT_EQ(int(picture.state), int(c.state)) << c.file;
        EXPECT_EQ(picture.image.size(), c.size) << c.file;
        if (c.state == TPictureState::Shown) {
            EXPECT_EQ(picture.fullSize, c.fullSize) << c.file;
        }
    }
    EXPECT_TRUE(DecodePicture(Path(QStringLiteral("wide.png")), box).image.hasAlphaChannel());
    // A read no longer wanted stops and decides nothing.
    const TDecodedPicture cancelled = DecodePicture(Path(QStringLiteral("wide.png")), box, [] { return true; });
    EXPECT_EQ(int(cancelled.state), int(TPictureState::Loading));
    EXPECT_TRUE(cancelled.image.isNull());
}

// What the process writes to its standard error (where libpng's own
// complaints go) and to Qt's message handler while `run` runs.
QString ComplaintsDuring(const std::function<void()> &run)
{
    static QStringList messages;
    messages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &message) { messages.append(message); });
    std::fflush(stderr);
    QTemporaryFile captured;
    EXPECT_TRUE(captured.open());
    const int saved = ::dup(2);
    ::dup2(captured.handle(), 2);
    run();
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    qInstallMessageHandler(previous);
    captured.seek(0);
    return QString::fromLocal8Bit(captured.readAll()) + messages.join(QLatin1Char('\n'));
}

TEST_F(PictureLoaderTest, TheContentDecidesTheDecoderAndDecodersNeverTalkOnTheTerminal)
{
    // A banner of JPEG bytes under a ".png" name, and a JPEG cut off by a
    // download still writing it.
    WritePicture(Path(QStringLiteral("banner.png")), QSize(758, 140), "JPEG");
    WritePicture(Path(QStringLiteral("whole.jpg")), QSize(600, 400), "JPEG");
    const QByteArray whole = ReadFile(Path(QStringLiteral("whole.jpg")));
    WriteFile(Path(QStringLiteral("half.jpg")), whole.left(whole.size() / 2));

    TDecodedPicture banner;
    TDecodedPicture half;
    const QString said = ComplaintsDuring([&] {
        banner = DecodePicture(Path(QStringLiteral("banner.png")), QSize(320, 480));
        half = DecodePicture(Path(QStringLiteral("half.jpg")), QSize(320, 480));
    });
    EXPECT_EQ(int(banner.state), int(TPictureState::Shown));
    EXPECT_EQ(banner.fullSize, QSize(758, 140));
    EXPECT_NE(int(half.state), int(TPictureState::Missing));
    EXPECT_EQ(said, QString()) << qPrintable(said);

    // Outside the decoding, the program's own messages still pass.
    const QString own = ComplaintsDuring([] { qWarning("the program's own warning"); });
    EXPECT_TRUE(own.contains(QStringLiteral("the program's own warning"))) << qPrintable(own);
}

// Collects what a loader delivers, by slot.
struct TDelivered {
    explicit TDelivered(TPictureLoader &loader)
    {
        QObject::connect(&loader, &TPictureLoader::Loaded, &loader,
                         [this](int slot, const TDecodedPicture &picture) { pictures[slot] = picture; });
    }
    bool WaitFor(int slot)
    {
        return QTest::qWaitFor([&] { return pictures.count(slot) > 0; }, 10000);
    }
    std::map<int, TDecodedPicture> pictures;
};

TEST_F(PictureLoaderTest, AnEarlierBatchNeverDeliversAfterANewOneStarted)
{
    for (int i = 0; i < 6; ++i)
        WritePicture(Path(QStringLiteral("big%1.png").arg(i)), QSize(1920, 1080));
    WritePicture(Path(QStringLiteral("last.png")), QSize(200, 100));
    TPictureLoader loader;
    TDelivered delivered(loader);
    loader.StartBatch();
    for (int i = 0; i < 6; ++i)
        loader.Load(i, Path(QStringLiteral("big%1.png").arg(i)), QSize(640, 960));
    loader.StartBatch();
    loader.Load(100, Path(QStringLiteral("last.png")), QSize(640, 960));
    ASSERT_TRUE(delivered.WaitFor(100));
    QTest::qWait(300); // time for any late result of the first batch to arrive
    EXPECT_EQ(delivered.pictures.size(), size_t(1));
    EXPECT_EQ(delivered.pictures[100].image.size(), QSize(200, 100));
    // What had not started when the batch changed was never decoded.
    EXPECT_LT(loader.DecodeCount(), 7);
}

TEST_F(PictureLoaderTest, TheCacheAnswersUntilTheFileChanges)
{
    const QString path = Path(QStringLiteral("clearart.png"));
    WritePicture(path, QSize(800, 400));
    TPictureLoader loader;
    TDelivered delivered(loader);
    const QSize box(320, 480);
    loader.Load(1, path, box);
    ASSERT_TRUE(delivered.WaitFor(1));
    loader.Load(2, path, box);
    ASSERT_TRUE(delivered.WaitFor(2));
    EXPECT_EQ(loader.DecodeCount(), 1);
    EXPECT_EQ(delivered.pictures[2].image.size(), QSize(320, 160));

    // Another box is another picture.
    loader.Load(3, path, QSize(640, 960));
    ASSERT_TRUE(delivered.WaitFor(3));
    EXPECT_EQ(loader.DecodeCount(), 2);

    // A job saves a new picture under the same name: it is read anew.
    WritePicture(path, QSize(800, 800));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime));
    file.close();
    loader.Load(4, path, box);
    ASSERT_TRUE(delivered.WaitFor(4));
    EXPECT_EQ(loader.DecodeCount(), 3);
    EXPECT_EQ(delivered.pictures[4].image.size(), QSize(320, 320));

    // And when it is deleted, it is missing, not the cached picture.
    ASSERT_TRUE(QFile::remove(path));
    loader.Load(5, path, box);
    ASSERT_TRUE(delivered.WaitFor(5));
    EXPECT_EQ(int(delivered.pictures[5].state), int(TPictureState::Missing));
}

TEST_F(PictureLoaderTest, ALoaderDestroyedWhileDecodingWaitsAndDeliversNothing)
{
    for (int i = 0; i < 4; ++i)
        WritePicture(Path(QStringLiteral("big%1.png").arg(i)), QSize(1920, 1080));
    int delivered = 0;
    {
        TPictureLoader loader;
        QObject::connect(&loader, &TPictureLoader::Loaded, [&delivered] { ++delivered; });
        for (int i = 0; i < 4; ++i)
            loader.Load(i, Path(QStringLiteral("big%1.png").arg(i)), QSize(640, 960));
    }
    QTest::qWait(100);
    EXPECT_EQ(delivered, 0);
}

} // namespace
