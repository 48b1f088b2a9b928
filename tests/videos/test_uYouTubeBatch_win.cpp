// Windows: a batch-file downloader runs through cmd.exe.  Nothing that
// reaches it from a reply or from the library may become a command.
#include "videos/uVideoTestEnv.h"

#include "common/uConst.h"
#include "config/uSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace QuorTest;

namespace {

class BatchDownloaderTest : public TVideoTest
{
protected:
    void SetUp() override
    {
        TVideoTest::SetUp();
        // A real batch file that hands its arguments on, as wrappers of
        // yt-dlp do.
        ASSERT_TRUE(QDir().mkpath(Tools()));
        WriteFile(Tools() + QStringLiteral("/yt-dlp.cmd"),
                  (QStringLiteral("@\"") + QDir::toNativeSeparators(StandinDownloader()) + QStringLiteral("\" %*\r\n"))
                      .toLocal8Bit());
        YoutubeProgram = Tools() + QStringLiteral("/yt-dlp.cmd");
        m_current = QDir::currentPath();
        // A command that escaped would make its folder here.
        QDir::setCurrent(Tools());
    }
    void TearDown() override
    {
        QDir::setCurrent(m_current);
        TVideoTest::TearDown();
    }

    QString Tools() const { return Path(QStringLiteral("tools")); }
    bool Run(const QString &reference, const QString &artist, const QString &track)
    {
        return RunDownloader(gdbMusic, reference, artist, track, TDownloaderRun::Video) == TDownloadResult::Downloaded;
    }

private:
    QString m_current;
};

TEST_F(BatchDownloaderTest, AReferenceHoldingAnAmpersandIsRefused)
{
    const QString reference = cYellow + QStringLiteral("&mkdir&pwned");
    EXPECT_FALSE(Run(reference, QStringLiteral("Coldplay"), QStringLiteral("Yellow")));
    EXPECT_TRUE(Runs().isEmpty());
    EXPECT_EQ(LogLinesOfType('E').last(), QStringLiteral("  Youtube: Video reference refused: [") + reference + QLatin1Char(']'));
    EXPECT_FALSE(QFileInfo::exists(Tools() + QStringLiteral("/pwned")));
}

TEST_F(BatchDownloaderTest, TheTargetReachesTheDownloaderAsOneArgumentWhateverItHolds)
{
    const QString artist = QStringLiteral("Simon & mkdir pwned & rem");
    const QString track = QStringLiteral("100% %PATH% (live) ^ ! | x");
    const QString target = VideoTarget(artist, track).target;
    EXPECT_TRUE(Run(cYellow, artist, track));
    ASSERT_EQ(Runs().size(), 1);
    EXPECT_EQ(Runs()[0], (QStringList{cYellow, QStringLiteral("-o"), target, QStringLiteral("-w")}));
    EXPECT_TRUE(QFile::exists(target));
    EXPECT_FALSE(QFileInfo::exists(Tools() + QStringLiteral("/pwned")));
}

} // namespace
