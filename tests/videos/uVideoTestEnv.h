#pragma once
// What the video tests share: the service double in the settings, a local
// store, the stand-in downloader as YoutubeProgram with a private video
// folder, and what the stand-in was asked to do.

#include "artwork/uWebTestEnv.h"
#include "common/uStatusBar.h"
#include "library/uItemList.h"
#include "videos/uYouTube.h"

#include <QList>
#include <QStringList>

namespace QuorTest {

// Artists the recorded replies know.
inline const QString cU2 = QStringLiteral("U2");
inline const QString cU2ID = QStringLiteral("a3cb23fc-acd3-4ce0-8f36-1e5aa6a18432");
inline const QString cColdplay = QStringLiteral("Coldplay");
inline const QString cColdplayID = QStringLiteral("cc197bad-dc9c-440d-a5b5-d52ba2e14234");
// Coldplay's first TheAudioDB video and U2's track page video.
inline const QString cYellow = QStringLiteral("https://www.youtube.com/watch?v=yKNxeF4KMsY");
inline const QString cBeautifulDay = QStringLiteral("co6WMzDOh1o");

// The stand-in downloader (tests/videos/standin_downloader.cpp).
QString StandinDownloader();

class TVideoTest : public TWebTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Sets a variable of the stand-in's environment (QUOR_STANDIN_...) for
    // the runs that follow; TearDown clears them.
    void Standin(const char *name, const QByteArray &value);
    // The arguments of each run of the stand-in so far.
    QList<QStringList> Runs() const;

    QString VideoFolder() const { return Path(QStringLiteral("videos")); }
    // A file of the video folder as the program names it.
    QString VideoFile(const QString &name) const;

    int AddArtist(const QString &name, const QString &id, const QString &flag = QStringLiteral("D"));
    bool RunJob(int method) { return DownloadVideos(gdbMusic, list, statusBar, method, FastOptions()); }

    // Log texts of the last run (after its "- Metod: " line) that start with `prefix`.
    QStringList Lines(const QString &prefix) const;

    TItemList list;
    TTextStatusBar statusBar;

private:
    QList<QByteArray> m_variables;
};

} // namespace QuorTest
