// The offline demo's two promises: the web services answer for every item of
// the demo library (and for nothing else), and the demo's settings send every
// request to the loopback double, never to the real services.
#include "servicedouble/uDemoService.h"
#include "servicedouble/uServiceDouble.h"
#include "support/uTestEnv.h"

#include "app/uReadLists.h"
#include "artwork/uInternet.h"
#include "config/uSettings.h"
#include "library/uItemList.h"
#include "videos/uYouTube.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QEventLoop>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using QuorTest::TDemoCatalog;
using QuorTest::TDemoItem;

// The folder of the helper scripts, fixed at build time. RunScript runs scripts from it with bash.
const QString kScripts = QStringLiteral(QUOR_SCRIPTS_DIR);

struct TScriptRun {
    // The exit code when the process exited normally, otherwise -1.
    int code = -1;
    QByteArray out;
    QByteArray err;
};

const QString kBin = QStringLiteral(QUOR_BIN_DIR);
// Passed to the demo-library script as its second argument. The server's --draw mode draws the
// pictures a demo library keeps.
const QString kDrawer = kBin + QStringLiteral("/quor_service_double_server");

// Waits up to timeoutMs, then reads both output channels at once, so out and err hold everything
// the script wrote until then.
TScriptRun RunScript(const QString &script, const QStringList &arguments, int timeoutMs = 60000)
{
    QProcess process;
    process.start(QStringLiteral("bash"), QStringList{kScripts + QLatin1Char('/') + script} + arguments);
    process.waitForFinished(timeoutMs);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput(),
            process.readAllStandardError()};
}

struct TGot {
    int status = 0;
    QByteArray body;
};

// Blocks in a local event loop until the reply finishes or ten seconds pass, whichever comes
// first. If no HTTP status arrived, status is 0, which no test accepts as 200 or 404.
TGot Get(QNetworkAccessManager &network, const QString &url)
{
    QNetworkReply *reply = network.get(QNetworkRequest(QUrl(url)));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    TGot got{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
    reply->deleteLater();
    return got;
}

QString First(const QByteArray &reply, const QString &pattern)
{
    // Returns the first capture group of the first match, or an empty string when nothing matches.
    // Callers check isEmpty or compare with the expected text.
    return QRegularExpression(pattern).match(QString::fromUtf8(reply)).captured(1);
}

QStringList Urls(const QByteArray &reply)
{
    QStringList urls;
    // Requires exactly one blank after the colon, so a url written without that blank is not
    // collected.
    static const QRegularExpression url(QStringLiteral(R"re("url": "([^"]+)")re"));
    for (auto it = url.globalMatch(QString::fromUtf8(reply)); it.hasNext();)
        urls.append(it.next().captured(1));
    return urls;
}

class DemoLibraryTest : public QuorTest::TIsolatedTest
{
protected:
    void SetUp() override
    {
        TIsolatedTest::SetUp();
        // Each test of this fixture builds a fresh demo library in its isolated folder. A failing
        // script stops the test and shows its error output.
        const TScriptRun run = RunScript(QStringLiteral("demo-library"), {Path(QStringLiteral("library")), kDrawer});
        ASSERT_EQ(run.code, 0) << run.err.toStdString();
    }
    QString Library() const { return Path(QStringLiteral("library")); }
};

// What the program asks fanart.tv about each kind of item, and the keys of
// the reply its art plans read (the first key of each pair is the HD one).
struct TKindCase {
    // kind selects what ReadMediaList reads and which fanart.tv path is built. catalogKind is the
    // matching kind word in demo-items.tsv.
    TGetDB kind;
    const char *catalogKind;
    QStringList artKeys;
};

TEST_F(DemoLibraryTest, TheServicesAnswerForEveryItemOfTheLibraryAndNoOther)
{
    TDemoCatalog catalog;
    QString error;
    // The catalog is the same item list the double serves from, so its items of each kind must
    // match what the program reads from the library.
    ASSERT_TRUE(catalog.Load(Library() + QStringLiteral("/demo-items.tsv"), &error)) << error.toStdString();
    QDir().mkpath(Folder() + QStringLiteral("/config/zkw Programs"));
    ASSERT_TRUE(QFile::copy(Library() + QStringLiteral("/config/zkw Programs/Quor Tools.conf"),
                            Folder() + QStringLiteral("/config/zkw Programs/Quor Tools.conf")));
    // The settings are loaded from the copy of the demo library's own configuration, so
    // ReadMediaList reads that library.
    LoadSettings();

    QuorTest::TServiceDouble server;
    ASSERT_TRUE(server.IsRunning());
    QuorTest::ServeDemo(server, catalog);
    server.UseInSettings();
    const QString base = server.BaseURL();
    QNetworkAccessManager network;
    const std::unique_ptr<TWebClient> client = NewWebClient(QString());

    const TKindCase cases[] = {
        {gdbSeries, "series", {"hdtvlogo", "clearlogo", "hdclearart", "clearart", "tvbanner", "characterart",
                               "seasonbanner"}},
        {gdbMovies, "movie", {"hdmovielogo", "hdmovieclearart", "moviebanner"}},
        {gdbMoviesCollections, "collection", {"hdmovielogo", "hdmovieclearart", "moviebanner", "movieposter"}},
        {gdbMusic, "artist", {"artistthumb", "artistbackground", "hdmusiclogo", "musicbanner"}},
        {gdbMusicAlbums, "album", {"albumcover"}},
    };
    for (const TKindCase &kindCase : cases) {
        SCOPED_TRACE(kindCase.catalogKind);
        TItemList list;
        ASSERT_TRUE(ReadMediaList(kindCase.kind, list));
        QList<const TDemoItem *> items;
        for (const TDemoItem &item : catalog.Items())
            if (item.kind == QLatin1String(kindCase.catalogKind))
                items.append(&item);
        // Each kind must have at least one item, and exactly as many as the catalog lists for that
        // kind.
        ASSERT_GT(list.Count(), 0);
        EXPECT_EQ(items.size(), list.Count());

        // Pictures are fetched and decoded only for the first row of each kind. Later rows check
        // the reply's addresses only.
        bool picturesChecked = false;
        for (int row = 0; row < list.Count(); ++row) {
            const TDBData entry = list.Item(row);
            SCOPED_TRACE(entry.Name.toStdString());
            // The way to the item's fanart.tv reply, as the program goes it.
            QString fanart;
            // Series and movies are reached directly by their ID. Collections and music need a
            // look-up first, which writes its result into the list's row.
            if (kindCase.kind == gdbSeries) {
                fanart = QStringLiteral("/fanart/v3/tv/") + entry.ID;
            } else if (kindCase.kind == gdbMovies) {
                fanart = QStringLiteral("/fanart/v3/movies/") + entry.ID;
            } else if (kindCase.kind == gdbMoviesCollections) {
                // The look-ups are the program's own, through its web layer.
                ASSERT_TRUE(LookUpCollectionID(*client, list, row));
                // The look-up leaves the collection's ID in the row's Add field, and fanart.tv's
                // movies path is then asked for that ID.
                fanart = QStringLiteral("/fanart/v3/movies/") + list.Item(row).Add;
                const TGot search = Get(network, base + QStringLiteral("/tmdb/3/search/collection?query=")
                                                     + QUrl::toPercentEncoding(entry.Name));
                // This reply has no blank after the colon, unlike the fanart.tv replies. Its first
                // poster must be fetchable under TMDBImageURL.
                const QString poster = First(search.body, QStringLiteral(R"re("poster_path":"([^"]+)")re"));
                ASSERT_FALSE(poster.isEmpty());
                EXPECT_EQ(Get(network, TMDBImageURL + poster).status, 200);
            } else {
                ASSERT_TRUE(LookUpMusicBrainzID(*client, list, row, kindCase.kind));
                const QString mbid = list.Item(row).ID;
                // A MusicBrainz ID is UUID text: 32 hex digits plus four hyphens gives 36
                // characters.
                ASSERT_EQ(mbid.size(), 36);
                if (kindCase.kind == gdbMusic) { // the artist's music videos, read as the video job reads them
                    TCandidateList videos;
                    // Every artist must yield two music videos when parsed by the same function
                    // the video job uses.
                    EXPECT_EQ(ParseAudioDBVideos(videos, QString::fromUtf8(
                                                             Get(network, AudioDBURL + QStringLiteral("/api/v1/json/")
                                                                              + AudioDBAPIKey
                                                                              + QStringLiteral("/mvid-mb.php?i=") + mbid)
                                                                 .body)),
                              2);
                }
                // Albums and artists have separate fanart.tv paths, both keyed by the MusicBrainz
                // ID.
                fanart = (kindCase.kind == gdbMusicAlbums ? QStringLiteral("/fanart/v3/music/albums/")
                                                          : QStringLiteral("/fanart/v3/music/"))
                         + mbid;
            }
            const TGot reply = Get(network, base + fanart + QStringLiteral("?api_key=") + FanartAPIKey);
            // An item of the library must be known to the double, which answers 200.
            ASSERT_EQ(reply.status, 200);
            // The program's own choice finds a picture of every art kind it asks for.
            const QString text = QString::fromUtf8(reply.body);
            const bool music = kindCase.kind == gdbMusic || kindCase.kind == gdbMusicAlbums;
            // Builds the query the art plans make. Video kinds prefer English, while music art
            // accepts any language. numberKey and number narrow the pick to one disc or season; by
            // default no number is asked for.
            const auto pick = [&](const QString &key, const QString &numberKey = QString(), int number = -1) {
                TArtQuery query;
                query.key = key;
                query.language = QStringLiteral("en");
                query.languageRule = music ? TLanguageRule::Free : TLanguageRule::Preferred;
                query.numberKey = numberKey;
                query.number = number;
                return PickArtURL(query, text);
            };
            // Each art key of the kind must resolve to an address below the double's
            // /assets/demo/. An empty pick or an outside address fails.
            for (const QString &key : kindCase.artKeys)
                EXPECT_TRUE(pick(key).startsWith(base + QStringLiteral("/assets/demo/"))) << key.toStdString();
            // Two-disc albums get a disc picture per disc; the items marked
            // "no-disc" get none, so that their fake discs are made.
            const TDemoItem *item = nullptr;
            // The item is the one whose key appears quoted in the reply body. If several match,
            // the last one wins; if none matches, the test stops.
            for (const TDemoItem *candidate : items)
                if (reply.body.contains("\"" + candidate->key.toUtf8() + "\""))
                    item = candidate;
            ASSERT_NE(item, nullptr);
            if (kindCase.kind == gdbMusicAlbums) {
                // An album gets one disc entry per disc, counted in the row's HFA field, so a
                // two-disc album expects 2. A no-disc item expects 0, and the loop below then runs
                // no round because item->disc is false.
                EXPECT_EQ(reply.body.count("\"disc\": "), item->disc ? entry.HFA.toInt() : 0);
                for (int disc = 1; item->disc && disc <= entry.HFA.toInt(); ++disc)
                    EXPECT_FALSE(pick(QStringLiteral("cdart"), QStringLiteral("disc"), disc).isEmpty()) << disc;
            } else if (kindCase.kind == gdbMovies) {
                // A movie has a disc picture exactly when its catalog item is not marked no-disc.
                EXPECT_EQ(pick(QStringLiteral("moviedisc")).isEmpty(), !item->disc);
            } else if (kindCase.kind == gdbSeries) { // one season banner per season of the library
                // Each listed season number gives one season entry, so "1 2" expects two, and each
                // must be found by its number.
                EXPECT_EQ(reply.body.count("\"season\": "), item->numbers.size());
                for (const QString &season : item->numbers)
                    EXPECT_FALSE(pick(QStringLiteral("seasonbanner"), QStringLiteral("season"), season.toInt()).isEmpty())
                        << season.toStdString();
            }

            // Every url in the reply must point into the double's demo assets, not only the ones
            // the picks chose.
            const QStringList urls = Urls(reply.body);
            ASSERT_FALSE(urls.isEmpty());
            for (const QString &url : urls)
                EXPECT_TRUE(url.startsWith(base + QStringLiteral("/assets/demo/"))) << url.toStdString();
            // Every picture of the first item of the kind decodes, as does its preview.
            if (!picturesChecked) {
                picturesChecked = true;
                for (const QString &url : urls) {
                    // Each picture is fetched twice, plain and with /preview appended, and both
                    // must decode as an image.
                    for (const QString &address : {url, url + QStringLiteral("/preview")}) {
                        const TGot picture = Get(network, address);
                        EXPECT_EQ(picture.status, 200) << address.toStdString();
                        EXPECT_FALSE(QImage::fromData(picture.body).isNull()) << address.toStdString();
                    }
                }
            }
        }
    }

    // Items the library does not have are unknown, as at the real services.
    const QString unknown[] = {
        QStringLiteral("/fanart/v3/tv/70327"),
        QStringLiteral("/fanart/v3/movies/tt0062622"),
        QStringLiteral("/fanart/v3/music/00000000-0000-0000-0000-000000000000"),
        QStringLiteral("/assets/demo/9999/clearart/1.png"),
        QStringLiteral("/assets/demo/0/clearart/1.png"),
    };
    // IDs outside the library and asset paths with numbers the catalog does not hold must all
    // answer 404.
    for (const QString &path : unknown)
        EXPECT_EQ(Get(network, base + path).status, 404) << path.toStdString();
    // First captures the whole group, so a match returns exactly this text and a miss returns an
    // empty string.
    EXPECT_EQ(First(Get(network, base + QStringLiteral("/audiodb/api/v1/json/871906/search.php?s=Nobody")).body,
                    QStringLiteral(R"re(("artists":null))re")),
              QStringLiteral("\"artists\":null"));
}

// Every setting that names a web service, from the settings table.
QStringList ServiceAddressSettings()
{
    QStringList names;
// The settings table expands once per entry through these macros. Flags, integers and secrets
// expand to nothing, and text settings are kept only when their name ends in URL.
#define QUOR_FLAG(name, value)
#define QUOR_INTEGER(name, value)
#define QUOR_SECRET(name, value)
#define QUOR_TEXT(name, value)                                                                                         \
    if (QStringLiteral(#name).endsWith(QLatin1String("URL")))                                                          \
        names.append(QStringLiteral(#name));
#include "config/uSettingsTable.h"
    return names;
}

TEST_F(DemoLibraryTest, TheDemoSettingsSendEveryRequestToTheLoopbackDoubleAndSwitchOnEveryStep)
{
    const QString demo = Path(QStringLiteral("demo"));
    const TScriptRun run =
        RunScript(QStringLiteral("demo-settings"), {Library(), QStringLiteral("http://127.0.0.1:4242"), demo});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    // The script writes the settings file to stdout, and that text becomes the configuration the
    // program loads.
    QuorTest::WriteFile(Folder() + QStringLiteral("/config/zkw Programs/Quor Tools.conf"), run.out);
    LoadSettings();

    const QStringList services = ServiceAddressSettings();
    // At least nine address settings must exist, so a table that stops yielding them fails here
    // instead of the loop passing with nothing to check.
    ASSERT_GE(services.size(), 9);
    for (const QString &name : services) {
        // Each setting's value is taken from its name=value line in the generated text and must
        // start with the loopback address and port given to the script.
        const QString line = First(run.out, QStringLiteral("(?m)^") + name + QStringLiteral("=(.*)$"));
        EXPECT_TRUE(line.startsWith(QStringLiteral("http://127.0.0.1:4242/"))) << name.toStdString() << "=" << line.toStdString();
    }
    EXPECT_EQ(FanartURL, QStringLiteral("http://127.0.0.1:4242/fanart"));
    EXPECT_EQ(YouTubeURL, QStringLiteral("http://127.0.0.1:4242/youtube"));

    // Every step switch and media kind must be on; the name is kept only for the failure message.
    const std::pair<const char *, bool> switches[] = {
        {"SAuto", SAuto}, {"SClear", SClear}, {"MAuto", MAuto}, {"MClear", MClear}, {"MCAuto", MCAuto},
        {"MCClear", MCClear}, {"MAAuto", MAAuto}, {"MAClear", MAClear}, {"MAAClear", MAAClear},
        {"ExtraAuto", ExtraAuto}, {"ThumbClear", ThumbClear}, {"FolderAuto", FolderAuto}, {"FolderNFO", FolderNFO},
        {"YoutubeAuto", YoutubeAuto}, {"Youtube", Youtube}, {"FakeCD", FakeCD}, {"FakeCDSeries", FakeCDSeries},
        {"FakeCDMovies", FakeCDMovies}, {"FakeCDMusic", FakeCDMusic}, {"Series", Series}, {"Movies", Movies},
        {"MoviesCollections", MoviesCollections}, {"Music", Music},
    };
    for (const auto &[name, on] : switches)
        EXPECT_TRUE(on) << name;
    for (const int process : {SProcess, MProcess, MCProcess, MAProcess, MAAProcess})
        EXPECT_EQ(process, 1); // Download
    // The fake-disc program must lie in the bin folder below the demo folder.
    EXPECT_EQ(FakeProgram, demo + QStringLiteral("/bin/QuorFakeCD"));

    // Every path the run may write below lies in the demo or library folder.
    static const QRegularExpression pathLine(QStringLiteral("(?m)^(\\w+)=(/.*)$"));
    int paths = 0;
    // Any line whose value starts with a slash counts as a path. The loop's increment counts one
    // per match.
    for (auto it = pathLine.globalMatch(QString::fromUtf8(run.out)); it.hasNext(); ++paths) {
        const QRegularExpressionMatch match = it.next();
        EXPECT_TRUE(match.captured(2).startsWith(Library() + QLatin1Char('/'))
                    || match.captured(2).startsWith(demo + QLatin1Char('/')))
            << match.captured(0).toStdString();
    }
    // Requiring more than twenty paths keeps the check above from passing with few or no paths.
    EXPECT_GT(paths, 20);

    // Only the loopback double is ever named.
    for (const QString &address : {QStringLiteral("https://webservice.fanart.tv"), QStringLiteral("http://localhost:1"),
                                   QStringLiteral("http://127.0.0.2:4242")}) {
        // The script must refuse each of these with exit code 2: the real service, localhost by
        // name, and another loopback address.
        EXPECT_EQ(RunScript(QStringLiteral("demo-settings"), {Library(), address, demo}).code, 2)
            << address.toStdString();
    }
}

// What a file's first bytes say it is: "jpg", "png" or "other".
QString PictureFormat(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("unreadable");
    // Reads at most eight bytes. PNG is recognised by its eight-byte signature and JPEG by its
    // three-byte start. A file that cannot be opened gives "unreadable", which matches no suffix.
    const QByteArray head = file.read(8);
    if (head.startsWith("\x89PNG\r\n\x1a\n"))
        return QStringLiteral("png");
    if (head.startsWith("\xff\xd8\xff"))
        return QStringLiteral("jpg");
    return QStringLiteral("other");
}

// The whole demo run (scripts/demo-run, as scripts/run --demo does it): every
// automation step does visible work, and every picture the library holds
// afterwards is what its name says.
TEST(DemoRunTest, EveryStepDoesVisibleWorkAndEveryPictureIsWhatItsNameSays)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString demo = dir.filePath(QStringLiteral("demo"));
    // The whole run gets up to 500 seconds.
    const TScriptRun run = RunScript(QStringLiteral("demo-run"), {kBin, demo}, 500000);
    const QString out = QString::fromUtf8(run.out);
    ASSERT_EQ(run.code, 0) << out.toStdString() << run.err.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("/auto ended with exit code 0"))) << out.toStdString();

    // "  pictures:      331 new in ..., 24 in ...": each number of the summary.
    const auto counts = [&out](const QString &label) {
        QList<int> numbers;
        const QRegularExpression line(QStringLiteral("(?m)^  ") + QRegularExpression::escape(label)
                                      + QStringLiteral(":(.*)$"));
        static const QRegularExpression number(QStringLiteral("(?:^|[ ,])(\\d+)(?=[ ,]|$)"));
        for (auto it = number.globalMatch(line.match(out).captured(1)); it.hasNext();)
            numbers.append(it.next().captured(1).toInt());
        return numbers;
    };
    const struct {
        const char *label;
        int numbers; // how many counts the line holds
    } steps[] = {
        {"pictures", 2},      // downloads: artwork, and the thumbs the music jobs keep
        {"fake discs", 1},    // fake disc pictures
        {"videos", 1},        // music videos
        {"cleared files", 1}, // unused pictures cleared
        {"thumbs clean", 1},  // old, unused and corrupted thumbs
        {"extra entries", 1}, // rows of removed items deleted from the databases
        {"folder.jpg", 2},    // folder pictures and NFO files
    };
    for (const auto &step : steps) {
        const QList<int> numbers = counts(QLatin1String(step.label));
        // Each step's line must hold exactly the listed number of counts, each above zero, so a
        // step that did nothing fails.
        ASSERT_EQ(numbers.size(), step.numbers) << step.label << "\n" << out.toStdString();
        for (const int number : numbers)
            EXPECT_GT(number, 0) << step.label << "\n" << out.toStdString();
    }

    // Every job names the local files it works on in this system's form.
    QFile log(demo + QStringLiteral("/bin/QuorTools.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly | QIODevice::Text));
    int named = 0;
    for (const QByteArray &line : log.readAll().split('\n')) {
        if (!line.contains(demo.toUtf8()))
            continue;
        ++named;
        // A line that names the demo folder talks about local files, and none of these lines may
        // hold a backslash.
        EXPECT_FALSE(line.contains('\\')) << line.toStdString();
    }
    // More than a hundred such lines are required, so the check above cannot pass with too few
    // lines.
    EXPECT_GT(named, 100);

    int pictures = 0;
    QDirIterator it(demo + QStringLiteral("/library"), {QStringLiteral("*.jpg"), QStringLiteral("*.png")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        ++pictures;
        // The first bytes must agree with the lower-cased suffix, so a .jpg holding PNG data
        // fails. Files ending in .jpeg are not collected at all.
        EXPECT_EQ(PictureFormat(path), QFileInfo(path).suffix().toLower()) << path.toStdString();
    }
    EXPECT_GT(pictures, 300);
    // Every series folder got its folder picture, a real JPEG of a sensible size.
    for (const QString &series : QDir(demo + QStringLiteral("/library/media/TV")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        // A folder.jpg that is missing or unreadable gives a null image of width and height 0,
        // which fails both checks.
        const QImage picture(demo + QStringLiteral("/library/media/TV/") + series + QStringLiteral("/folder.jpg"));
        EXPECT_GE(picture.width(), 300) << series.toStdString();
        EXPECT_GE(picture.height(), 300) << series.toStdString();
    }
}

TEST(DemoCatalogTest, RefusesLinesThatAreNoItems)
{
    const QString lines[] = {
        QStringLiteral("series\t81189\tBreaking Bad"),           // no seasons field
        QStringLiteral("movie\ttt0078748"),                      // no title
        QStringLiteral("film\ttt0078748\tAlien"),                // no such kind
        QStringLiteral("album\tid\tPink Floyd\tThe Wall"),       // no disc count
        QStringLiteral("movie\ttt0078748\tAlien\tsomething"),    // an unknown last field
        QStringLiteral("artist\t\tPink Floyd"),                  // no id
    };
    QTemporaryDir dir;
    for (const QString &line : lines) {
        SCOPED_TRACE(line.toStdString());
        const QString file = dir.filePath(QStringLiteral("items.tsv"));
        // The first line is valid: a kind, an ID, a title and a seasons field.
        QuorTest::WriteFile(file, "series\t97\tThe Simpsons\t1 2\n" + line.toUtf8() + "\n");
        TDemoCatalog catalog;
        QString error;
        EXPECT_FALSE(catalog.Load(file, &error));
        EXPECT_TRUE(error.contains(QStringLiteral("line 2"))) << error.toStdString();
    }
}

} // namespace
