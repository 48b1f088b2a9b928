// Saving pictures from the service double, and local artwork files.
#include "artwork/uWebTestEnv.h"

#include "common/uConst.h"
#include "common/uTools.h"
#include "config/uSettings.h"
#include "library/uItemList.h"
#include "platform/uPlatform.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>

using namespace QuorTest;

namespace {

// Fixture with one Bones row whose HCA field receives the save state, a picture folder and one
// client; each repaint of the row is recorded so tests can see the states it passed through.
class SaveArtPictureTest : public TWebTest
{
protected:
    void SetUp() override
    {
        TWebTest::SetUp();
        list.Append(TDBData{.ID = QStringLiteral("75682"), .Name = QStringLiteral("Bones"), .Year = QStringLiteral("2005")});
        // Each dataChanged appends the row's current HCA, so shown lists the texts displayed
        // during a save in order.
        QObject::connect(&list, &QAbstractItemModel::dataChanged,
                         [this](const QModelIndex &from) { shown.append(list.Item(from.row()).HCA); });
        folder = Path(QStringLiteral("pics/"));
        client = Client();
    }

    // A ClearArt picture for the given address, saved into the fixture folder under the default
    // name.
    TArtPicture Picture(const QString &url) const
    {
        TArtPicture picture;
        picture.artName = QStringLiteral("ClearArt");
        picture.url = url;
        picture.folder = folder;
        return picture;
    }
    // The state goes into row 0's HCA field through TStateField, which repaints the row.
    TSaveOutcome Save(const TArtPicture &picture) { return SaveArtPicture(*client, picture, TStateField(list, 0, &TDBData::HCA)); }
    QString Trouble(const QString &rest) const { return server.BaseURL() + QStringLiteral("/trouble/") + rest; }
    // Without a target, the picture is saved under the item ID with .png, as the tests below
    // expect.
    QString Target() const { return folder + QStringLiteral("75682.png"); }
    QStringList FolderFiles() const { return QDir(folder).entryList(QDir::Files, QDir::Name); }

    TItemList list;
    QStringList shown; // HCA each time the row was repainted
    QString folder;
    std::unique_ptr<TWebClient> client;
};

// A good picture is saved, checked and counted once, the row shows the progress text then OK, and
// each step is logged.
TEST_F(SaveArtPictureTest, SavesCheckedPictureAndLogsEveryStep)
{
    const QString url = server.PictureURL(QStringLiteral("bones-clearart.png"));
    EXPECT_EQ(Save(Picture(url)), TSaveOutcome::Saved);

    EXPECT_EQ(list.Item(0).HCA, cStateOK);
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Get ClearArt picture..."), cStateOK}));
    EXPECT_EQ(CountDownloaded, 1);
    EXPECT_EQ(CountMissing, 0);
    EXPECT_EQ(ReadFile(Target()), server.Picture(QStringLiteral("png")));
    EXPECT_EQ(FolderFiles(), QStringList{QStringLiteral("75682.png")});
    // mid(1) skips the first log line; the rest must be exactly these four lines in order.
    EXPECT_EQ(LogTexts().mid(1), (QStringList{
                                      QStringLiteral("  Fanart.tv [: ClearArt :] picture for 75682 Bones (2005)"),
                                      QStringLiteral("  Try save fanart.tv ClearArt picture to: ") + Target(),
                                      QStringLiteral("  Check saved fanart.tv ClearArt picture"),
                                      QStringLiteral("  Fanart.tv ClearArt picture saved."),
                                  }));
}

// An empty address gives NoPicture, sets Missing and counts one missing picture without any
// request.
TEST_F(SaveArtPictureTest, EmptyAddressCountsOneMissingWithoutARequest)
{
    // Clearing the year makes the log line end at the name, without the "(2005)" seen in the first
    // test.
    list.SetField(0, &TDBData::Year, QString());
    EXPECT_EQ(Save(Picture(QString())), TSaveOutcome::NoPicture);
    EXPECT_EQ(list.Item(0).HCA, cStateMissing);
    EXPECT_EQ(CountMissing, 1);
    EXPECT_EQ(CountDownloaded, 0);
    EXPECT_TRUE(server.Requests().isEmpty());
    EXPECT_TRUE(LogTexts().contains(QStringLiteral("  no Fanart.tv ClearArt picture for 75682 Bones")));
}

// A file standing where a folder must go makes the folder impossible; nothing is counted or
// requested and the row keeps its earlier state.
TEST_F(SaveArtPictureTest, FolderThatCannotBeMadeCountsNothing)
{
    WriteFile(Path(QStringLiteral("plain-file")), "x");
    TArtPicture picture = Picture(server.PictureURL(QStringLiteral("a.png")));
    picture.folder = Path(QStringLiteral("plain-file/pics/"));
    list.SetField(0, &TDBData::HCA, QStringLiteral("before"));

    EXPECT_EQ(Save(picture), TSaveOutcome::NoFolder);
    EXPECT_EQ(list.Item(0).HCA, QStringLiteral("before"));
    EXPECT_EQ(CountMissing + CountDownloaded, 0);
    EXPECT_TRUE(server.Requests().isEmpty());
    EXPECT_TRUE(LogTexts().contains(QStringLiteral("- Folder: ") + picture.folder + QStringLiteral(" not found.")));
}

// %YYYY in the folder becomes the current year before the folder is made.
TEST_F(SaveArtPictureTest, ExpandsThePathMaskOfTheFolder)
{
    TArtPicture picture = Picture(server.PictureURL(QStringLiteral("a.png")));
    picture.folder = Path(QStringLiteral("pics/%YYYY/"));
    EXPECT_EQ(Save(picture), TSaveOutcome::Saved);
    EXPECT_TRUE(QFileInfo::exists(Path(QStringLiteral("pics/%1/75682.png")).arg(QDate::currentDate().year())));
}

struct TBadDownload {
    const char *situation;
    const char *trouble; // below /trouble/
};

void PrintTo(const TBadDownload &c, std::ostream *os)
{
    *os << c.situation;
}

class BadDownloadTest : public SaveArtPictureTest, public ::testing::WithParamInterface<TBadDownload>
{
};

// Each row is a download that must not leave a picture: an HTML page under a .png name, a 404, a
// cut-off PNG, a cut-off JPEG, a stall and a redirect to a file.
const TBadDownload kBadDownloads[] = {
    {"HtmlSavedAsPngIsRejectedByThePictureCheck", "html.png"},
    {"NotFound", "status/404"},
    {"CutOffBody", "cutoff.png"},
    // Half a JPEG still decodes, and would pass the picture check.
    {"CutOffJpegThatStillDecodes", "cutoff.jpg"},
    {"NoProgress", "stall.png"},
    {"RedirectToAFile", "redirect/1?to=file:///etc/hostname"},
};

// A bad download gives Failed, sets Missing, counts one missing and leaves no file in the folder,
// not even a partial one.
TEST_P(BadDownloadTest, CountsMissingAndNeverLeavesAPicture)
{
    EXPECT_EQ(Save(Picture(Trouble(QString::fromUtf8(GetParam().trouble)))), TSaveOutcome::Failed);
    EXPECT_EQ(list.Item(0).HCA, cStateMissing);
    EXPECT_EQ(CountMissing, 1);
    EXPECT_EQ(CountDownloaded, 0);
    EXPECT_TRUE(FolderFiles().isEmpty()) << qPrintable(FolderFiles().join(QLatin1Char(' ')));
    EXPECT_TRUE(LogTexts().contains(QStringLiteral("  Fanart.tv ClearArt picture saved with errors.")));
}

// The same bad downloads leave an existing picture byte for byte as it was.
TEST_P(BadDownloadTest, KeepsThePictureThatWasThere)
{
    const QByteArray earlier = server.Picture(QStringLiteral("jpg"));
    WriteFile(Target(), earlier);
    EXPECT_EQ(Save(Picture(Trouble(QString::fromUtf8(GetParam().trouble)))), TSaveOutcome::Failed);
    EXPECT_EQ(ReadFile(Target()), earlier);
    EXPECT_EQ(FolderFiles(), QStringList{QStringLiteral("75682.png")});
}

INSTANTIATE_TEST_SUITE_P(Cases, BadDownloadTest, ::testing::ValuesIn(kBadDownloads),
                         [](const ::testing::TestParamInfo<TBadDownload> &info) { return std::string(info.param.situation); });

// A Stop during the download gives Stopped and changes nothing: no state, no counts, no file, no
// thumbnail request and no error line.
TEST_F(SaveArtPictureTest, StopDuringTheDownloadEndsThePictureQuietly)
{
    const QByteArray earlier = server.Picture(QStringLiteral("jpg"));
    WriteFile(Target(), earlier);
    list.SetField(0, &TDBData::HCA, cStateOK);
    TArtPicture picture = Picture(Trouble(QStringLiteral("stall.png")));
    // With a thumbnail target set, the single recorded request proves that no thumbnail request
    // follows the stop.
    picture.thumbTarget = folder + QStringLiteral("thumb.jpg");
    ProcessBusy = ProcessRun = true; // a job runs
    QTimer::singleShot(200, [] { ProcessRun = false; }); // the Stop command

    EXPECT_EQ(Save(picture), TSaveOutcome::Stopped);
    EXPECT_EQ(list.Item(0).HCA, cStateOK);
    EXPECT_EQ(CountMissing + CountDownloaded, 0);
    EXPECT_EQ(ReadFile(Target()), earlier);
    EXPECT_EQ(FolderFiles(), QStringList{QStringLiteral("75682.png")});
    EXPECT_EQ(server.Requests().size(), 1) << "no thumbnail request after the stop";
    EXPECT_TRUE(LogLinesOfType('E').isEmpty());
    EXPECT_TRUE(LogTexts().filter(QStringLiteral("saved with errors")).isEmpty());
}

// A good download replaces an earlier file at the target.
TEST_F(SaveArtPictureTest, ReplacesAnEarlierPicture)
{
    WriteFile(Target(), server.Picture(QStringLiteral("jpg")));
    EXPECT_EQ(Save(Picture(server.PictureURL(QStringLiteral("new.png")))), TSaveOutcome::Saved);
    EXPECT_EQ(ReadFile(Target()), server.Picture(QStringLiteral("png")));
}

// JPEG bytes saved under the .png target pass the picture check and are stored unchanged.
TEST_F(SaveArtPictureTest, JpegUnderAPngNameIsAUsablePicture)
{
    EXPECT_EQ(Save(Picture(server.PictureURL(QStringLiteral("poster.jpg")))), TSaveOutcome::Saved);
    EXPECT_EQ(ReadFile(Target()), server.Picture(QStringLiteral("jpg")));
}

// For music the file name comes from the safe form of the name: "AC/DC" becomes "AC_DC.png".
TEST_F(SaveArtPictureTest, MusicPicturesAreNamedAfterTheSafeName)
{
    list.SetField(0, &TDBData::Name, QStringLiteral("AC/DC"));
    TArtPicture picture = Picture(server.PictureURL(QStringLiteral("logo.png")));
    picture.mediaKind = gdbMusic;
    EXPECT_EQ(Save(picture), TSaveOutcome::Saved);
    EXPECT_EQ(FolderFiles(), QStringList{QStringLiteral("AC_DC.png")});
}

// A target inside a folder that does not exist fails the write; it counts as missing and logs one
// error line naming the exception class.
TEST_F(SaveArtPictureTest, WriteErrorIsLoggedWithItsClass)
{
    TArtPicture picture = Picture(server.PictureURL(QStringLiteral("a.png")));
    picture.target = Path(QStringLiteral("missing-folder/75682.png"));
    EXPECT_EQ(Save(picture), TSaveOutcome::Failed);
    EXPECT_EQ(CountMissing, 1);
    const QStringList errors = LogLinesOfType('E');
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("  Exception for ClearArt - ") + picture.target
                                     + QStringLiteral(" [TFileError Cannot create file")))
        << qPrintable(errors[0]);
}

// A TStateField bound to a separate string receives the state, leaving the item's HBP and HCA
// fields unchanged.
TEST_F(SaveArtPictureTest, OwnStateLeavesTheItemAlone)
{
    QString seasonState;
    TArtPicture picture = Picture(server.PictureURL(QStringLiteral("season.jpg")));
    picture.artName = QStringLiteral("Banner.Season [0/1]");
    picture.target = folder + QStringLiteral("75682_s1.png");
    list.SetField(0, &TDBData::HBP, cStateOK);
    EXPECT_EQ(SaveArtPicture(*client, picture, TStateField(list, 0, seasonState)), TSaveOutcome::Saved);
    EXPECT_EQ(seasonState, cStateOK);
    EXPECT_EQ(list.Item(0).HBP, cStateOK);
    EXPECT_TRUE(list.Item(0).HCA.isEmpty());
}

// One thumbnail rule: the picture's source name, its path on the double and the thumbnail path the
// server must be asked for.
struct TThumbCase {
    const char *situation;
    const char *source;
    const char *picturePath;   // below the base address
    const char *requestedThumb; // the thumbnail path the server must see
};

void PrintTo(const TThumbCase &c, std::ostream *os)
{
    *os << c.situation;
}

class ThumbnailTest : public SaveArtPictureTest, public ::testing::WithParamInterface<TThumbCase>
{
};

// For Fanart, compared without case, the thumbnail is the picture address plus /preview; for
// TheMovieDB, the w780 size becomes w342.
const TThumbCase kThumbCases[] = {
    {"FanartThumbnailIsThePreview", "Fanart.tv", "/assets/fanart/movies/86311/movieposter/a.jpg",
     "/assets/fanart/movies/86311/movieposter/a.jpg/preview"},
    {"FanartNameComparedWithoutCase", "fanart.TV", "/assets/fanart/movies/86311/movieposter/b.jpg",
     "/assets/fanart/movies/86311/movieposter/b.jpg/preview"},
    {"TmdbThumbnailIsTheSmallerSize", "TheMovieDB", "/tmdbimage/t/p/w780/yFSIUVTCvgYrpalUktulvk3Gi5Y.jpg",
     "/tmdbimage/t/p/w342/yFSIUVTCvgYrpalUktulvk3Gi5Y.jpg"},
};

// A picture with a thumbnail target makes two requests, picture then thumbnail, and both saves are
// logged with the source name.
TEST_P(ThumbnailTest, SavesTheThumbnailBesideThePicture)
{
    const TThumbCase &c = GetParam();
    TArtPicture picture = Picture(server.BaseURL() + QLatin1String(c.picturePath));
    picture.artName = QStringLiteral("Poster");
    picture.sourceName = QString::fromUtf8(c.source);
    picture.target = folder + QStringLiteral("The Avengers CollectionL.jpg");
    picture.thumbTarget = folder + QStringLiteral("The Avengers Collection.jpg");
    EXPECT_EQ(Save(picture), TSaveOutcome::Saved);
    const QList<TRecordedRequest> sent = server.Requests();
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[1].path, QLatin1String(c.requestedThumb));
    EXPECT_TRUE(CheckPicture(picture.thumbTarget));
    // The thumbnail adds nothing to the download count.
    EXPECT_EQ(CountDownloaded, 1); // the thumbnail is not counted
    const QStringList log = LogTexts();
    EXPECT_TRUE(log.contains(QStringLiteral("  Try save ") + picture.sourceName
                             + QStringLiteral(" Poster thumb picture to: ") + picture.thumbTarget));
    EXPECT_TRUE(log.contains(QStringLiteral("  ") + picture.sourceName + QStringLiteral(" Poster thumb picture saved.")));
}

INSTANTIATE_TEST_SUITE_P(Cases, ThumbnailTest, ::testing::ValuesIn(kThumbCases),
                         [](const ::testing::TestParamInfo<TThumbCase> &info) { return std::string(info.param.situation); });

// A failed thumbnail leaves the picture's Saved outcome, OK state and counts as they were, and is
// only logged as saved with errors.
TEST_F(SaveArtPictureTest, ThumbnailFailureLeavesTheResult)
{
    const QString url = server.PictureURL(QStringLiteral("poster.jpg"));
    // Only the preview address answers 404; the picture itself is served normally.
    server.ServeOnce(QStringLiteral("/pictures/poster.jpg/preview"), {404, "gone", "text/plain", {}});
    TArtPicture picture = Picture(url);
    picture.thumbTarget = folder + QStringLiteral("thumb.jpg");
    EXPECT_EQ(Save(picture), TSaveOutcome::Saved);
    EXPECT_EQ(list.Item(0).HCA, cStateOK);
    EXPECT_EQ(CountDownloaded, 1);
    EXPECT_EQ(CountMissing, 0);
    EXPECT_FALSE(QFileInfo::exists(picture.thumbTarget));
    EXPECT_TRUE(LogTexts().contains(QStringLiteral("  Fanart.tv ClearArt thumb picture saved with errors.")));
}

// ---------------------------------------------------------------------------

class LocalArtTest : public TWebTest
{
protected:
    // Two rows: a series whose media path is a folder padded with blanks, and a movie whose media
    // path is a file, so its folder is the one holding the file.
    void SetUp() override
    {
        TWebTest::SetUp();
        pictures = Path(QStringLiteral("pics/"));
        QDir().mkpath(pictures);
        list.Append(TDBData{.ID = QStringLiteral("75682"), .Name = QStringLiteral("Bones"),
                            .FName = QStringLiteral("  ") + Path(QStringLiteral("media/Bones")) + QStringLiteral("  ")});
        list.Append(TDBData{.ID = QStringLiteral("tt0120737"), .Name = QStringLiteral("The Fellowship"),
                            .Year = QStringLiteral("2001"), .FName = Path(QStringLiteral("media/Ring/ring.mkv"))});
    }
    // Row 0 is read as a series and row 1 as a movie; the state goes into the row's HCA field.
    bool Local(int row, const char *name, TLocalStep step)
    {
        return LocalArt(row == 0 ? gdbSeries : gdbMovies, QString::fromUtf8(name), pictures,
                        TStateField(list, row, &TDBData::HCA), step);
    }

    TItemList list;
    QString pictures;
};

// Get finds the named file in the series folder, whatever its extension, copies it unconverted
// under the ID name and logs the search and the copy.
TEST_F(LocalArtTest, GetCopiesTheLocalFileUnderTheIdName)
{
    LocalGet = true;
    const QByteArray art = server.Picture(QStringLiteral("jpg"));
    WriteFile(Path(QStringLiteral("media/Bones/clearart.jpg")), art);

    EXPECT_TRUE(Local(0, "clearart", TLocalStep::Get));
    EXPECT_EQ(ReadFile(pictures + QStringLiteral("75682.png")), art); // copied as it is, not converted
    EXPECT_EQ(list.Item(0).HCA, cStateOK);
    // The file found in the media folder is named in the system's own form.
    const QString source = QDir::toNativeSeparators(Path(QStringLiteral("media/Bones/clearart.jpg")));
    const QString destination = pictures + QStringLiteral("75682.png");
    EXPECT_EQ(LogTexts().mid(1), (QStringList{
                                      QStringLiteral("- Local file: [clearart] for 75682 Bones"),
                                      QStringLiteral("- Local file: [clearart] found ") + source,
                                      QStringLiteral("- Local file: [clearart] copy ") + source + QStringLiteral(" to ")
                                          + destination + QStringLiteral(" -> successfully."),
                                  }));
    EXPECT_TRUE(server.Requests().isEmpty());
}

// Get keeps an existing picture at the destination, logs the skip and still sets OK.
TEST_F(LocalArtTest, GetNeverOverwritesThePicture)
{
    LocalGet = true;
    WriteFile(Path(QStringLiteral("media/Bones/clearart.png")), "local");
    WriteFile(pictures + QStringLiteral("75682.png"), "there");
    EXPECT_TRUE(Local(0, "clearart", TLocalStep::Get));
    EXPECT_EQ(ReadFile(pictures + QStringLiteral("75682.png")), QByteArray("there"));
    EXPECT_EQ(list.Item(0).HCA, cStateOK);
    EXPECT_TRUE(LogTexts().contains(QStringLiteral("- Local file: [clearart] skip due destination exists ") + pictures
                                    + QStringLiteral("75682.png")));
}

// Get with no local file returns false and sets Missing even over an earlier OK.
TEST_F(LocalArtTest, GetWithoutLocalFileLeavesMissing)
{
    LocalGet = true;
    QDir().mkpath(Path(QStringLiteral("media/Bones")));
    list.SetField(0, &TDBData::HCA, cStateOK);
    EXPECT_FALSE(Local(0, "clearlogo", TLocalStep::Get));
    EXPECT_EQ(list.Item(0).HCA, cStateMissing);
}

// Put copies the downloaded picture into the movie's folder under the art name, leaves the row's
// state alone, and keeps a file already there.
TEST_F(LocalArtTest, PutCopiesIntoTheMovieFolderUnlessTheFileIsThere)
{
    LocalPut = true;
    WriteFile(Path(QStringLiteral("media/Ring/ring.mkv")), "movie");
    WriteFile(pictures + QStringLiteral("tt0120737.png"), "downloaded");
    list.SetField(1, &TDBData::HCA, QStringLiteral("kept"));

    EXPECT_TRUE(Local(1, "clearlogo", TLocalStep::Put));
    EXPECT_EQ(ReadFile(Path(QStringLiteral("media/Ring/clearlogo.png"))), QByteArray("downloaded"));
    EXPECT_EQ(list.Item(1).HCA, QStringLiteral("kept"));
    EXPECT_TRUE(LogTexts().contains(QStringLiteral("- Local file: [clearlogo] for tt0120737 The Fellowship (2001)")));

    WriteFile(pictures + QStringLiteral("tt0120737.png"), "newer");
    // The second Put still returns true, but the "newer" picture does not replace the copy already
    // in the movie folder.
    EXPECT_TRUE(Local(1, "clearlogo", TLocalStep::Put));
    EXPECT_EQ(ReadFile(Path(QStringLiteral("media/Ring/clearlogo.png"))), QByteArray("downloaded"));
}

// With LocalGet and LocalPut off, a blank media path or an empty art name, nothing is copied and
// nothing about local files is logged.
TEST_F(LocalArtTest, TakesNoPartWhenOffOrWithoutMediaPath)
{
    WriteFile(Path(QStringLiteral("media/Bones/clearart.png")), "local");
    WriteFile(pictures + QStringLiteral("tt0120737.png"), "downloaded");
    EXPECT_FALSE(Local(0, "clearart", TLocalStep::Get)); // LocalGet off
    EXPECT_FALSE(Local(1, "clearlogo", TLocalStep::Put)); // LocalPut off

    LocalGet = LocalPut = true;
    list.SetField(1, &TDBData::FName, QStringLiteral("   "));
    EXPECT_FALSE(Local(1, "clearlogo", TLocalStep::Put));
    EXPECT_FALSE(Local(0, "", TLocalStep::Get));
    // Only the downloaded picture written above remains in the folder.
    EXPECT_TRUE(QDir(pictures).entryList(QDir::Files) == QStringList{QStringLiteral("tt0120737.png")});
    EXPECT_TRUE(LogTexts().filter(QStringLiteral("Local file")).isEmpty());
}

TEST_F(LocalArtTest, MediaPathIsTheOneTheReaderMapped)
{
    // A map whose target lies below its source, as "D:\Movies\=D:\Movies\HD\"
    // on Windows: mapping the reader's path again would point into HD/HD.
    LocalGet = true;
    // The map is written as source=target.
    PathMap = Path(QStringLiteral("Movies/")) + QLatin1Char('=') + Path(QStringLiteral("Movies/HD/"));
    // LocalPath applies the map once, as the reader does; the assertion checks that the stored
    // path already points into HD.
    list.SetField(1, &TDBData::FName, Platform::LocalPath(Path(QStringLiteral("Movies/ring.mkv")))); // as the reader left it
    ASSERT_EQ(list.Item(1).FName, Path(QStringLiteral("Movies/HD/ring.mkv")));
    WriteFile(Path(QStringLiteral("Movies/HD/clearart.png")), "local");
    EXPECT_TRUE(Local(1, "clearart", TLocalStep::Get));
    EXPECT_EQ(ReadFile(pictures + QStringLiteral("tt0120737.png")), QByteArray("local"));
}

} // namespace
