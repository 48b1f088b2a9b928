#include "videos/uVideoTestEnv.h"

#include "common/uConst.h"
#include "config/uSettings.h"
#include "platform/uPlatform.h"
#include "store/uQuorDB.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>

namespace QuorTest {

QString StandinDownloader()
{
    return QStringLiteral(QUOR_STANDIN_DOWNLOADER);
}

void TVideoTest::SetUp()
{
    TWebTest::SetUp();
    DBFileName = Platform::ProgramFilePath(QStringLiteral(".db3"));
    ASSERT_TRUE(DBInit());
    Youtube = true;
    YoutubeProgram = StandinDownloader();
    YoutubeFolder = VideoFolder();
    ASSERT_TRUE(QDir().mkpath(VideoFolder()));
    RecycleBin = false;
    Standin("QUOR_STANDIN_LOG", QFile::encodeName(Path(QStringLiteral("standin.log"))));
}

void TVideoTest::TearDown()
{
    for (const QByteArray &name : m_variables)
        qunsetenv(name.constData());
    // These flags are cleared so that the next test does not start with a run marked as going or
    // busy.
    ProcessRun = ProcessBusy = false;
    TWebTest::TearDown();
}

void TVideoTest::Standin(const char *name, const QByteArray &value)
{
    qputenv(name, value);
    m_variables.append(QByteArray(name));
}

QList<QStringList> TVideoTest::Runs() const
{
    QList<QStringList> runs;
    const QByteArray log = ReadFile(Path(QStringLiteral("standin.log")));
    for (const QByteArray &line : log.split('\n')) {
        if (line.isEmpty())
            continue;
        QStringList arguments;
        // A line that is not a JSON array parses to an empty array, so it still counts as a run
        // with no arguments.
        for (const QJsonValue &argument : QJsonDocument::fromJson(line).array())
            arguments.append(argument.toString());
        runs.append(arguments);
    }
    return runs;
}

QString TVideoTest::VideoFile(const QString &name) const
{
    return QDir::toNativeSeparators(VideoFolder() + QLatin1Char('/') + name);
}

int TVideoTest::AddArtist(const QString &name, const QString &id, const QString &flag)
{
    TDBData artist;
    artist.ID = id;
    artist.Name = name;
    artist.HYT = flag;
    list.Append(artist);
    // Returns the new artist's row: the first artist added gets 0.
    return list.Count() - 1;
}

QStringList TVideoTest::Lines(const QString &prefix) const
{
    const QStringList texts = LogTexts();
    qsizetype start = 0;
    // Keeps the index of the last "- Metod: " line; with none, start stays 0 and the whole log is
    // searched.
    for (qsizetype i = 0; i < texts.size(); ++i)
        if (texts[i].startsWith(QStringLiteral("- Metod: ")))
            start = i;
    QStringList lines;
    for (qsizetype i = start; i < texts.size(); ++i)
        if (texts[i].startsWith(prefix))
            lines.append(texts[i]);
    return lines;
}

} // namespace QuorTest
