// "QuorTools /auto" as a scheduler starts it: a private copy of the program in
// its own process, without a display, on a generated media-centre library,
// its web requests answered by the service double.
#include "config/uSettings.h"
#include "fixturelib/uFixtureLibrary.h"
#include "servicedouble/uServiceDouble.h"
#include "store/uSQLite3.h"
#include "support/uTestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <map>

using namespace QuorTest;
using namespace QuorFixture;

namespace {

class AutomationRunTest : public TIsolatedTest
{
protected:
    // Starts the private copy with "/auto" and waits for its end; the exit code.
    int RunAutomation()
    {
        const QString program = ProgramFolder() + QStringLiteral("/QuorTools");
        if (!QFile::exists(program))
            EXPECT_TRUE(QFile::copy(ProgramPath(), program));
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment(); // the private folders of this test
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        process.setProcessEnvironment(env);
        process.start(program, {QStringLiteral("/auto")});
        EXPECT_TRUE(process.waitForFinished(90000));
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    QStringList Log() const
    {
        QStringList texts;
        for (const QString &line : LogLines(ProgramFolder() + QStringLiteral("/QuorTools.log")))
            texts.append(line.mid(26));
        return texts;
    }

    static QStringList Rows(const QString &file, const QString &sql)
    {
        TSQLite3Database db(file, TSQLiteOpen::ReadOnly);
        TSQLite3Statement query = db.Prepare(sql);
        QStringList rows;
        while (query.Step())
            rows.append(query.ColumnText(0));
        return rows;
    }

    // Every row of `table`, all columns joined, in row id order.
    static QStringList AllRows(const QString &file, const QString &table)
    {
        TSQLite3Database db(file, TSQLiteOpen::ReadOnly);
        TSQLite3Statement query = db.Prepare(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" ORDER BY rowid"));
        QStringList rows;
        while (query.Step()) {
            QStringList columns;
            for (int column = 0; column < query.ColumnCount(); ++column)
                columns.append(query.ColumnIsNull(column) ? QStringLiteral("<null>") : query.ColumnText(column));
            rows.append(columns.join(QLatin1Char('|')));
        }
        return rows;
    }

    TServiceDouble server;
};

TEST_F(AutomationRunTest, TheConfiguredSequenceRunsWithoutADisplayAndEnds)
{
    ASSERT_TRUE(server.IsRunning());
    const TSampleLibrary library = BuildSampleLibrary(Path(QStringLiteral("library")), 1);
    // The My Videos rows the library holds: the extra entries step must keep
    // every one of them.
    const QStringList tables = {QStringLiteral("files"), QStringLiteral("movie"), QStringLiteral("movieinfo"),
                                QStringLiteral("path")};
    std::map<QString, QStringList> kept;
    for (const QString &table : tables) {
        kept[table] = AllRows(library.videoDB, table);
        EXPECT_FALSE(kept[table].isEmpty()) << qPrintable(table) << ": the fixture holds rows to keep";
    }
    // A file row of My Videos whose file is gone: the extra entries step deletes it.
    {
        TSQLite3Database db(library.videoDB, TSQLiteOpen::ReadWrite);
        db.Prepare(QStringLiteral("INSERT INTO files (idPath, idMovie, strFilename) "
                                  "SELECT idPath, 999, '\\gone.mkv' FROM path LIMIT 1"))
            .Execute();
    }
    const QString seriesArt = Path(QStringLiteral("art/series/"));
    QDir().mkpath(seriesArt);
    server.UseInSettings();
    server.Serve(QStringLiteral("/fanart/v3/tv/70001"), {},
                 TCannedReply{200,
                              QStringLiteral(R"({"name": "x", "hdclearart": [{"id": "1", "url": "%1", "lang": "en", "likes": "3"}]})")
                                  .arg(server.PictureURL(QStringLiteral("70001-clearart.png")))
                                  .toUtf8(),
                              "application/json",
                              {}});
    Series = Movies = true;
    SeriesDB = library.seriesDB;
    MoviesDB = library.movingPicturesDB;
    PathMap = library.pathMap;
    SeriesFolder = seriesArt;
    SAuto = true;
    SProcess = 1;
    MAuto = true;
    MProcess = 2;
    ExtraData = ExtraAuto = true;
    DBsFolder = QFileInfo(library.videoDB).absolutePath() + QLatin1Char('/');
    ASSERT_TRUE(SaveSettings());

    EXPECT_EQ(RunAutomation(), 0);

    // files
    EXPECT_TRUE(QFileInfo(seriesArt + QStringLiteral("70001.png")).size() > 0)
        << qPrintable(QDir(seriesArt).entryList().join(' '));
    EXPECT_TRUE(QFile::exists(library.videoDB + QStringLiteral(".bak")));
    // rows
    // rows: exactly the one that was gone has gone
    EXPECT_TRUE(Rows(library.videoDB, QStringLiteral("SELECT idFile FROM files WHERE strFilename = '\\gone.mkv'")).isEmpty());
    for (const QString &table : tables)
        EXPECT_EQ(AllRows(library.videoDB, table), kept[table]) << qPrintable(table);
    // log: each configured step, in order, and the end
    const QStringList log = Log();
    const QStringList steps = {QStringLiteral("Series mode:[V3]:"),
                               QStringLiteral("- Metod: All"),
                               QStringLiteral("Download complete. Missing: 0 Download: 1"),
                               QStringLiteral("Movies mode:[V3]:"),
                               QStringLiteral("- Metod: Update"),
                               QStringLiteral("Extra entrys deleted: 1"),
                               QStringLiteral("# Automatic mode complete...")};
    qsizetype at = -1;
    for (const QString &step : steps) {
        const qsizetype next = log.indexOf(step, at + 1);
        EXPECT_GT(next, at) << qPrintable(step) << "\n" << qPrintable(log.join(QLatin1Char('\n')));
        at = std::max(at, next);
    }
    EXPECT_TRUE(server.RequestsTo(QStringLiteral("/fanart/v3/tv/70001")).size() == 1);
}

} // namespace
