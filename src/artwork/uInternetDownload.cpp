// The fanart.tv download job: its frame (start, item loop, update test, error
// path, end) and the art plans of series, movies and collections.  The music
// plans are in uInternetMusic.cpp.
#include "artwork/uInternet.h"

#include "app/W7TaskBar.h"
#include "app/uMainLog.h"
#include "app/uTrayHint.h"
#include "app/uTrees.h"
#include "common/uConst.h"
#include "common/uLogging.h"
#include "common/uPicturePaths.h"
#include "common/uStatusBar.h"
#include "common/uTools.h"
#include "config/uSettings.h"
#include "fakecd/uFakeCD.h"
#include "library/uItemList.h"
#include "store/uFakeCDRecords.h"
#include "store/uTMDB.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <QUrl>

#include <tuple>

// The message reads "<service> refused the key (HTTP <code>)", for example "TMDB refused the key
// (HTTP 401)". The status code and text go to TWebError, so StatusCode() still works on it.
// Service and setting are kept for ReportRefusedKey, which names the setting to check.
TKeyRefused::TKeyRefused(const QString &service, const QString &keySetting, int statusCode, const QString &statusText)
    : TWebError(service + QStringLiteral(" refused the key (HTTP ") + QString::number(statusCode) + QLatin1Char(')'),
                statusCode, statusText)
    , m_service(service)
    , m_keySetting(keySetting)
{
}

bool TArtJob::Wanted(const QString &folder, const QString &state) const
{
    // A blank folder setting switches the art kind off. dmAll and dmSingle fetch over whatever is
    // there, while dmUpdate only visits states other than cStateOK. For example, dmUpdate with
    // state "OK" gives false.
    return !folder.trimmed().isEmpty() && (method != dmUpdate || state != cStateOK);
}

TArtQuery TArtJob::Query(const QString &key, const QString &fallbackKey, TLanguageRule rule) const
{
    TArtQuery query;
    query.key = key;
    query.fallbackKey = fallbackKey;
    // The FanartLang setting is turned into the fanart.tv language code. number, numberKey and
    // searchBudgetMs keep their defaults, so callers that need a season or disc number set it
    // themselves.
    query.language = FanartLanguageCode(FanartLang);
    query.choice = randomPick ? TArtChoice::Random : TArtChoice::First;
    query.languageRule = rule;
    query.random = random;
    return query;
}

void TArtJob::Status(const QString &text) const
{
    // Pumping events after the text lets the panel repaint and lets a Stop be delivered before the
    // next request.
    statusBar.SetPanelText(TStatusBar::TextPanel, text);
    ProcessMessages();
}

TSaveOutcome SaveExtraPicture(TArtJob &job, int row, const QString &artName, const TArtQuery &query,
                              const QString &reply, const QString &folder, const QString &target)
{
    // A state of its own, not a field of the record, so the item's state fields keep the main
    // picture's state. It lives until SaveArtPicture returns. No thumbTarget is set, so no
    // thumbnail is fetched.
    QString own;
    TArtPicture picture;
    picture.mediaKind = job.mediaKind;
    picture.artName = artName;
    picture.url = PickArtURL(query, reply);
    picture.folder = folder;
    picture.target = target;
    return SaveArtPicture(job.client, picture, TStateField(job.list, row, own));
}

void MakeRecordedFakeCD(TArtJob &job, int row)
{
    // Checked first, so a stopped job neither makes nor records a fake.
    if (JobStopped())
        return;
    const TDBData item = job.list.Item(row);
    // Fake records are keyed by ID for movies and by Name for albums. The same key is used to test
    // and to record.
    const QString key = job.mediaKind == gdbMovies ? item.ID : item.Name;
    // A failed fetch says nothing about the disc picture there: a time-out, a
    // server error, a picture failing its check or a reply that does not list
    // the disc this time all end the same way.  Only a fake may make way for
    // a fake.
    const QString disc = PicturePath(job.mediaKind, QLatin1String("CDArt"), item);
    // The disc is kept only when a file is there and it is not a recorded fake. With no path, no
    // file, or a recorded fake, a new fake is made.
    if (!disc.isEmpty() && QFileInfo::exists(disc) && !FakeCDRecorded(key, job.mediaKind)) {
        WriteLog(4, QStringLiteral("  Fake: the disc picture there is kept: ") + disc);
        job.list.SetField(row, &TDBData::HCD, cStateOK);
        return;
    }
    job.Status(QStringLiteral("Get Fake CD picture for ") + item.ID + QLatin1Char(' ') + item.Name
               + QStringLiteral("..."));
    // The fake is recorded only when MakeFakeCD succeeded, so a later update sees it as a fake and
    // asks fanart.tv again.
    if (MakeFakeCD(job.mediaKind, job.list, row, TStateField(job.list, row, &TDBData::HFC), QString()))
        RecordFakeCD(key, job.mediaKind);
}

bool KeptInUpdate(const TArtJob &job, int row, const QString &artName, const QString &path, bool fakeRecorded)
{
    // This only applies to dmUpdate. A recorded fake, an empty path or a missing file means the
    // picture is fetched. When it returns true, the caller sets the state to OK itself.
    if (job.method != dmUpdate || fakeRecorded || path.isEmpty() || !QFileInfo::exists(path))
        return false;
    WriteLog(4, QStringLiteral("  - Skip: ") + job.list.Item(row).Name + QStringLiteral(" - ") + artName
                    + QStringLiteral(" exists ") + path);
    return true;
}

namespace {

// ---------------------------------------------------------------------------
// The media kinds

struct TKindRow {
    TGetDB kind;
    // Points at the setting that switches the kind on. DownloadArt returns false when it is
    // cleared.
    bool *onOff;
    bool *randomSetting;
    bool *hdSetting;     // nullptr: HD is off
    bool *fakeSwitch;    // nullptr: no fake CD line
    const char *path;    // "%1" is the kind's value
    // The record field put into "%1" of path. Collections use Add, which holds the TMDB collection
    // id after LookUpCollectionID.
    QString TDBData::*value;
    const char *modeLine;
    const char *trayHint;
    // Music kinds send the MusicBrainz site as Referer, the others the fanart.tv site.
    const QString *referer;
};

// One row per downloadable media kind. gdbSeasons has none, so FindKind returns nullptr for it and
// DownloadArt returns false. Albums share the artists' switches and have no HD setting, and
// collections have no fake CD switch.
const TKindRow kKinds[] = {
    {gdbSeries, &Series, &SeriesRandom, &SeriesHD, &FakeCDSeries, "/v3/tv/%1", &TDBData::ID, "Series mode:[V3]:",
     "Series download ...", &cRefererFanart},
    {gdbMovies, &Movies, &MoviesRandom, &MoviesHD, &FakeCDMovies, "/v3/movies/%1", &TDBData::ID, "Movies mode:[V3]:",
     "Movies download ...", &cRefererFanart},
    {gdbMoviesCollections, &MoviesCollections, &MoviesCollectionsRandom, &MoviesCollectionsHD, nullptr,
     "/v3/movies/%1", &TDBData::Add, "Movies (Collection) mode:[V3]:", "Movies (Collection) download ...",
     &cRefererFanart},
    {gdbMusic, &Music, &MusicRandom, &MusicHD, nullptr, "/v3/music/%1", &TDBData::ID, "Music (Artists) mode:[V3]:",
     "Music (Artists) download ...", &cRefererMusicBrainz},
    {gdbMusicAlbums, &Music, &MusicRandom, nullptr, &FakeCDMusic, "/v3/music/albums/%1", &TDBData::ID,
     "Music (Albums) mode:[V3]:", "Music (Albums) download ...", &cRefererMusicBrainz},
};

// A linear search of kKinds. The first row with a matching kind wins.
const TKindRow *FindKind(TGetDB kind)
{
    for (const TKindRow &row : kKinds)
        if (row.kind == kind)
            return &row;
    return nullptr;
}

QString TrueFalse(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

// Every value other than dmAll and dmUpdate reads "Single". DownloadArt passes the already
// normalised method.
QString MethodName(int method)
{
    switch (method) {
    case dmAll:
        return QStringLiteral("All");
    case dmUpdate:
        return QStringLiteral("Update");
    default:
        return QStringLiteral("Single");
    }
}

// For example, Year "1999" gives " (1999)", and an empty Year gives nothing.
QString YearPart(const TDBData &item)
{
    return item.Year.isEmpty() ? QString() : QStringLiteral(" (") + item.Year + QLatin1Char(')');
}

// A configured fake program is a condition of every fake CD path in this file.
bool FakeProgramSet()
{
    return !FakeProgram.isEmpty();
}

// ---------------------------------------------------------------------------
// The art kinds of series, movies and collections

enum class THook {
    None,
    SeriesFakeCD,   // after the clear logo: the series' fake CD and its seasons
    SeasonBanners,  // after the banner: the season banners
    MovieFakeCD,    // the disc picture's fake CD hooks
    TMDBPoster,     // the poster's fall-back to the stored TMDB poster
};

// One art kind of series, movies or collections. Plan walks the table in order, so a hook runs
// right after its own art kind.
struct TArtRow {
    TGetDB kind;
    const char *artName;
    const char *pictureKind; // the row of PictureKinds(): folder, state and file name
    const char *hdKey;       // first key with HD on; nullptr: one key whatever HD says
    const char *key;         // first key with HD off
    const char *localName;   // local media-manager file; nullptr: none
    THook hook;
};

// The row order is the order of work. For series, the fake CD hook follows the clear logo and the
// season banners follow the banner. Collection rows have no localName, so no local files are
// copied for them.
const TArtRow kArtRows[] = {
    {gdbSeries, "ClearArt", "ClearArt", "hdclearart", "clearart", "clearart", THook::None},
    {gdbSeries, "ClearLogo", "ClearLogo", "hdtvlogo", "clearlogo", "clearlogo", THook::SeriesFakeCD},
    {gdbSeries, "Banner", "Banner", nullptr, "tvbanner", "banner", THook::SeasonBanners},
    {gdbSeries, "CharacterArt", "CharacterArt", nullptr, "characterart", "characterart", THook::None},
    {gdbMovies, "ClearArt", "ClearArt", "hdmovieclearart", "movieart", "clearart", THook::None},
    {gdbMovies, "ClearLogo", "ClearLogo", "hdmovielogo", "movielogo", "clearlogo", THook::None},
    {gdbMovies, "CD", "CDArt", nullptr, "moviedisc", "disc", THook::MovieFakeCD},
    {gdbMovies, "Banner", "Banner", nullptr, "moviebanner", nullptr, THook::None},
    {gdbMoviesCollections, "ClearArt", "ClearArt", "hdmovieclearart", "movieart", nullptr, THook::None},
    {gdbMoviesCollections, "ClearLogo", "ClearLogo", "hdmovielogo", "movielogo", nullptr, THook::None},
    {gdbMoviesCollections, "CD", "CDArt", nullptr, "moviedisc", nullptr, THook::None},
    {gdbMoviesCollections, "Banner", "Banner", nullptr, "moviebanner", nullptr, THook::None},
    {gdbMoviesCollections, "Poster", "Poster", nullptr, "movieposter", nullptr, THook::TMDBPoster},
};

// Q_ASSERT checks, in debug builds, that the media kind has a picture kind of that name.
const TPictureKind &KindOf(TGetDB mediaKind, const char *pictureKind)
{
    const TPictureKind *kind = FindPictureKind(mediaKind, QLatin1String(pictureKind));
    Q_ASSERT(kind);
    return *kind;
}

// ---------------------------------------------------------------------------
// The update test: items with nothing to do

struct TUpdatePart {
    const char *label;
    bool done;
};

// An art kind counts as done when its state is OK or its folder setting is blank (switched off).
bool StateDone(const QString &state, const QString &folder)
{
    return state == cStateOK || folder.trimmed().isEmpty();
}

// Sets `field` of the record to "-" when one of `names` is not in `folder`.
// Each name is looked up on its own: a stray file of another season or disc
// cannot stand in for a missing one, and no folder is listed per item.
void MissingExtras(TDBData &item, QString TDBData::*field, const QString &folder, const QStringList &names)
{
    // This only ever marks a field missing, never OK. The first absent name stops the loop, and an
    // empty names list leaves the field as it was.
    for (const QString &name : names) {
        if (!QFileInfo::exists(folder + name)) {
            item.*field = cStateMissing;
            return;
        }
    }
}

// The folders of the extra pictures the update test looks for, taken once
// per run: a path mask's date does not change under a run.
struct TExtraFolders {
    // The folders are resolved with PictureFolderNow when the struct is built. DownloadArt builds
    // it once before the item loop.
    QString seasonCD = PictureFolderNow(KindOf(gdbSeasons, "CDArt"));
    QString seasonBanner = PictureFolderNow(KindOf(gdbSeasons, "Banner"));
    QString albumDisc = PictureFolderNow(KindOf(gdbMusicAlbums, "CDArt"));
};

// The preparations and the test of the update method.  True when the item at
// `row` has nothing to do; writes the "- Skip: " line.
bool NothingToDo(TGetDB mediaKind, TItemList &list, int row, const TExtraFolders &folders)
{
    // A copy: what the test finds is written back into the list at the end.
    TDBData item = list.Item(row);
    QList<TUpdatePart> parts;
    bool result = true;
    // Each tested art kind is folded into result with &&, so one kind that is not done makes the
    // item worth a visit.
    const auto test = [&result](QString TDBData::*state, const TDBData &record, const QString &folder) {
        const bool done = StateDone(record.*state, folder);
        result = result && done;
        return done;
    };

    switch (mediaKind) {
    case gdbSeries: {
        // The series' disc and its seasons' discs are made, never downloaded:
        // a missing one is worth a visit only when the plan would make it.
        const bool seriesFakes = FakeCD && FakeCDSeries && FakeProgramSet();
        const bool seasonFakes = seriesFakes && FakeCDSeasons;
        const QStringList seasons = SeasonsOf(item);
        for (const auto &[pictureKind, field, folder] :
             {std::tuple{"CDArt", &TDBData::HCD, &folders.seasonCD}, std::tuple{"Banner", &TDBData::HBP, &folders.seasonBanner}}) {
            const TPictureKind &kind = KindOf(gdbSeasons, pictureKind);
            // Extras are skipped when their folder is blank or the series has fewer than two
            // seasons. Season discs are also skipped when season fakes are off. For example,
            // seasons {"1"} checks no season pictures.
            if (folder->isEmpty() || seasons.size() < 2 || (field == &TDBData::HCD && !seasonFakes))
                continue;
            QStringList names;
            for (const QString &season : seasons)
                names.append(SeasonPictureName(kind, item, season));
            MissingExtras(item, field, *folder, names);
        }
        const bool ca = test(&TDBData::HCA, item, SeriesFolder);
        const bool cl = test(&TDBData::HCL, item, SeriesLFolder);
        const bool bp = test(&TDBData::HBP, item, SeriesBFolder);
        const bool ch = test(&TDBData::HAC, item, SeriesCharFolder);
        // With series fakes off, the disc counts as done, whatever its state.
        const bool cd = seriesFakes ? test(&TDBData::HCD, item, SeriesCFolder) : true;
        // The clear logo still counts toward result through test, but it is not shown in the skip
        // line. The FCD part is shown only and does not affect result.
        Q_UNUSED(cl);
        parts = {{" CA: ", ca}, {" BP: ", bp}, {" CD: ", cd}, {" Ch: ", ch}, {" FCD: ", item.HFC == cStateOK}};
        break;
    }
    case gdbMovies: {
        // A recorded fake disc counts as missing, so the item is visited to ask fanart.tv for a
        // real one.
        if (FakeCD && FakeCDMovies && HasFakeCD(item.ID, gdbMovies))
            item.HCD = cStateMissing;
        const bool ca = test(&TDBData::HCA, item, MoviesFolder);
        const bool cl = test(&TDBData::HCL, item, MoviesLFolder);
        const bool bp = test(&TDBData::HBP, item, MoviesBFolder);
        const bool cd = test(&TDBData::HCD, item, MoviesCFolder);
        parts = {{" CA: ", ca}, {" CL: ", cl}, {" BP: ", bp}, {" CD: ", cd}, {" FCD: ", item.HFC == cStateOK}};
        break;
    }
    case gdbMoviesCollections: {
        const bool ca = test(&TDBData::HCA, item, MoviesCollectionsFolder);
        const bool cl = test(&TDBData::HCL, item, MoviesCollectionsLFolder);
        const bool cd = test(&TDBData::HCD, item, MoviesCollectionsCFolder);
        // The collection poster's state is kept in HFC.
        const bool p = test(&TDBData::HFC, item, MoviesCollectionsPFolder);
        const bool bp = test(&TDBData::HBP, item, MoviesCollectionsBFolder);
        parts = {{" CA: ", ca}, {" CL: ", cl}, {" BP: ", bp}, {" CD: ", cd}, {"  P: ", p}};
        break;
    }
    case gdbMusic: {
        const bool ca = test(&TDBData::HCA, item, MusicFolder);
        const bool bp = test(&TDBData::HBP, item, MusicFolderBanner);
        // The backgrounds have no state field. The artist counts as done only when the background
        // folder is blank, so a configured background folder means every artist is visited.
        const bool fa = MusicFolderBackground.trimmed().isEmpty();
        result = result && fa;
        parts = {{" CA: ", ca}, {" BP: ", bp}, {" FA: ", fa}};
        break;
    }
    case gdbMusicAlbums: {
        if (FakeCD && FakeCDMusic && HasFakeCD(item.Name, gdbMusicAlbums))
            item.HCD = cStateMissing;
        // Disc pictures 1 to discs are each looked for when the album has more than one disc. For
        // example, with discs 3, three names are checked.
        const int discs = DiscCountOf(item);
        const TPictureKind &disc = KindOf(gdbMusicAlbums, "CDArt");
        const QString &folder = folders.albumDisc;
        if (discs > 1 && !folder.isEmpty()) {
            QStringList names;
            for (int number = 1; number <= discs; ++number)
                names.append(DiscPictureName(disc, item, number));
            MissingExtras(item, &TDBData::HCD, folder, names);
        }
        const bool cd = test(&TDBData::HCD, item, MusicFolderAlbums);
        const bool ac = item.HAC == cStateOK;
        // The album cover only decides the result when MusicAlbumCover is on. Otherwise it is
        // shown only.
        if (MusicAlbumCover)
            result = result && ac;
        parts = {{" AC: ", ac}, {" CD: ", cd}, {" FCD: ", item.HFC == cStateOK}};
        break;
    }
    case gdbSeasons:
        break;
    }
    // Writes back the copy, including the states set to missing above, so the plans that follow
    // see them.
    list.SetItem(row, item);

    // For example: "- Skip: False CA: True BP: False CD: True Ch: True FCD: False".
    QString line = QStringLiteral("- Skip: ") + TrueFalse(result);
    for (const TUpdatePart &part : parts)
        line += QLatin1String(part.label) + TrueFalse(part.done);
    WriteLog(4, line);
    return result;
}

// ---------------------------------------------------------------------------
// One run

class TDownloadJob
{
public:
    // Holds a reference only, so the TArtJob must outlive this object. DownloadArt keeps both on
    // the same stack frame.
    TDownloadJob(TArtJob &job)
        : m_job(job)
    {
    }

    void Plan(int row, const QString &reply);
    // The error path of an item; `refused` when a key was refused.
    void ErrorPath(int row, const TDBData &item);

private:
    // One art kind of the table; true when the picture is there afterwards.
    bool ArtKind(const TArtRow &art, int row, const QString &reply);
    void SeriesFakeCD(int row);
    // The series' fake CD and, when it is made, its seasons' (state HCD).
    void MakeSeriesFakeCD(int row);
    void SeasonBanners(int row, const QString &reply);
    void MovieFakeCD(int row, TSaveOutcome outcome);
    TSaveOutcome TMDBPoster(int row);

    TArtJob &m_job;
};

bool TDownloadJob::ArtKind(const TArtRow &art, int row, const QString &reply)
{
    const TPictureKind &kind = KindOf(m_job.mediaKind, art.pictureKind);
    const QString setting = PictureFolder(kind);
    const TStateField state(m_job.list, row, kind.state);
    // An art kind that is not wanted reports true only when its picture is already OK.
    if (!m_job.Wanted(setting, state.Value()))
        return state.Value() == cStateOK;

    const QString localName = art.localName ? QLatin1String(art.localName) : QString();
    // A local media-manager file is tried first. When it is copied in, nothing is downloaded and
    // no Put follows.
    if (!localName.isEmpty() && LocalArt(m_job.mediaKind, localName, setting, state, TLocalStep::Get))
        return true;
    // A movie disc that is a recorded fake is not kept in an update, so the real disc is asked for
    // again.
    const bool fakeRecorded = art.hook == THook::MovieFakeCD && FakeCD && FakeCDMovies
                              && HasFakeCD(m_job.list.Item(row).ID, gdbMovies);
    if (KeptInUpdate(m_job, row, QLatin1String(art.artName), PicturePath(kind, m_job.list.Item(row)), fakeRecorded)) {
        state.Set(cStateOK);
        return true;
    }

    const QString key = QLatin1String(art.key);
    const QString hdKey = art.hdKey ? QLatin1String(art.hdKey) : QString();
    // Without an HD key there is one key. With HD on, the HD key is tried first and the plain key
    // is the fall-back; with HD off, the other way round. For example, series ClearArt with HD on
    // tries "hdclearart", then "clearart".
    const TArtQuery query = hdKey.isEmpty()   ? m_job.Query(key, QString(), TLanguageRule::Preferred)
                            : m_job.hd        ? m_job.Query(hdKey, key, TLanguageRule::Preferred)
                                              : m_job.Query(key, hdKey, TLanguageRule::Preferred);
    const TDBData &item = m_job.list.Item(row);
    TArtPicture picture;
    picture.mediaKind = m_job.mediaKind;
    picture.artName = QLatin1String(art.artName);
    // An empty address makes SaveArtPicture end with NoPicture, which still goes through the hooks
    // below.
    picture.url = PickArtURL(query, reply);
    picture.folder = setting;
    picture.target = PicturePath(kind, item);
    // The thumbnail goes into the folder as resolved now, under the kind's thumbnail name. When
    // there is no name, no thumbnail is fetched.
    if (const QString thumb = PictureThumbName(kind, item); !thumb.isEmpty())
        picture.thumbTarget = PictureFolderNow(kind) + thumb;
    TSaveOutcome outcome = SaveArtPicture(m_job.client, picture, state);
    // A stop skips the hooks and the local Put, so nothing is made or copied after it.
    if (outcome == TSaveOutcome::Stopped)
        return false;

    // The disc hook sees every outcome. The TMDB poster replaces the outcome only when the
    // fanart.tv poster was not saved.
    if (art.hook == THook::MovieFakeCD)
        MovieFakeCD(row, outcome);
    else if (art.hook == THook::TMDBPoster && outcome != TSaveOutcome::Saved)
        outcome = TMDBPoster(row);

    // Put copies the picture into the media folder after the download, whatever its outcome.
    if (!localName.isEmpty() && !JobStopped())
        LocalArt(m_job.mediaKind, localName, setting, state, TLocalStep::Put);
    return outcome == TSaveOutcome::Saved;
}

// Music kinds have plans of their own. The other kinds walk their rows of kArtRows.
void TDownloadJob::Plan(int row, const QString &reply)
{
    switch (m_job.mediaKind) {
    case gdbMusic:
        RunArtistPlan(m_job, row, reply);
        return;
    case gdbMusicAlbums:
        RunAlbumPlan(m_job, row, reply);
        return;
    default:
        break;
    }
    for (const TArtRow &art : kArtRows) {
        if (art.kind != m_job.mediaKind)
            continue;
        // Stopped: the item's remaining pictures and fakes wait for the next run.
        if (JobStopped())
            return;
        // Taken before ArtKind, which may set the state to OK. Season banners follow only when the
        // banner was wanted at the start.
        const bool wanted = m_job.Wanted(PictureFolder(KindOf(art.kind, art.pictureKind)),
                                         m_job.list.Item(row).*KindOf(art.kind, art.pictureKind).state);
        ArtKind(art, row, reply);
        // Checked again after ArtKind, because the hooks would send requests or make fakes.
        if (JobStopped())
            return;
        if (art.hook == THook::SeriesFakeCD)
            SeriesFakeCD(row);
        else if (art.hook == THook::SeasonBanners && wanted)
            SeasonBanners(row, reply);
    }
}

void TDownloadJob::SeriesFakeCD(int row)
{
    // Needs fakes on for series, a fake program, and a wanted disc (folder set, and in an update a
    // state that is not OK).
    if (FakeCD && FakeCDSeries && FakeProgramSet() && m_job.Wanted(SeriesCFolder, m_job.list.Item(row).HCD))
        MakeSeriesFakeCD(row);
}

void TDownloadJob::MakeSeriesFakeCD(int row)
{
    if (JobStopped())
        return;
    const TDBData &item = m_job.list.Item(row);
    m_job.Status(QStringLiteral("Get Fake CD picture for ") + item.ID + QLatin1Char(' ') + item.Name
                 + QStringLiteral("..."));
    const TStateField state(m_job.list, row, &TDBData::HCD);
    // In the update method a series disc that is there stays; only its
    // missing seasons are made.
    const bool kept = KeptInUpdate(m_job, row, QStringLiteral("CD"),
                                   PicturePath(KindOf(gdbSeries, "CDArt"), m_job.list.Item(row)), false);
    if (kept)
        state.Set(cStateOK);
    // Season fakes are made only when the series disc was kept or made, FakeCDSeasons is on and
    // the season disc folder is set.
    if ((kept || MakeFakeCD(gdbSeries, m_job.list, row, state, QString())) && FakeCDSeasons && !SeasonCFolder.isEmpty())
        MakeSeasonFakeCDs(m_job.list, row, state, m_job.method);
}

void TDownloadJob::SeasonBanners(int row, const QString &reply)
{
    const TPictureKind &kind = KindOf(gdbSeasons, "Banner");
    const QString folder = PictureFolderNow(kind);
    // With no season banner folder resolved, nothing is fetched.
    if (folder.isEmpty())
        return;
    // A copy, because each save writes to the list while the loop still reads this item.
    const TDBData item = m_job.list.Item(row);
    const QStringList seasons = SeasonsOf(item);
    for (int i = 0; i < seasons.size(); ++i) {
        const QString &season = seasons.at(i);
        const QString name = SeasonPictureName(kind, item, season);
        if (name.isEmpty())
            continue;
        const QString path = folder + name;
        // The index and the season text, for example i=0 with season "1" gives "Banner.Season
        // [0/1]".
        const QString artName = QStringLiteral("Banner.Season [%1/%2]").arg(i).arg(season);
        if (KeptInUpdate(m_job, row, artName, path, false))
            continue;
        TArtQuery query = m_job.Query(QStringLiteral("seasonbanner"), QString(), TLanguageRule::Preferred);
        bool isNumber = false;
        // A season that is not a number, such as "Specials", gets -1, so no season number is asked
        // for.
        query.number = season.toInt(&isNumber);
        if (!isNumber)
            query.number = -1;
        query.numberKey = QStringLiteral("season");
        // Only a stop ends the loop. A failed or missing banner goes on to the next season.
        if (SaveExtraPicture(m_job, row, artName, query, reply, SeasonBFolder, path) == TSaveOutcome::Stopped)
            return;
    }
}

void TDownloadJob::MovieFakeCD(int row, TSaveOutcome outcome)
{
    // Nothing happens unless fakes for movies are on and a fake program is set.
    if (!(FakeCD && FakeCDMovies && FakeProgramSet()))
        return;
    // A real disc that was saved drops the fake record. NoPicture, Failed and NoFolder make a
    // recorded fake, and Stopped does nothing.
    if (outcome == TSaveOutcome::Saved)
        ForgetFakeCD(m_job.list.Item(row).ID, gdbMovies);
    else if (outcome != TSaveOutcome::Stopped)
        MakeRecordedFakeCD(m_job, row);
}

TSaveOutcome TDownloadJob::TMDBPoster(int row)
{
    const TDBData &item = m_job.list.Item(row);
    // The poster is looked up in the TMDB store by the item's Name. An empty value means no
    // poster.
    QString poster = GetPoster(item.Name).trimmed();
    if (poster.isEmpty())
        return TSaveOutcome::NoPicture;
    // The store keeps what the search replied: a path below the image service.
    if (!poster.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        && !poster.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        poster = ServiceAddress(TMDBImageURL, poster.startsWith(QLatin1Char('/')) ? poster : QLatin1Char('/') + poster);
    const TPictureKind &kind = KindOf(gdbMoviesCollections, "Poster");
    TArtPicture picture;
    picture.mediaKind = gdbMoviesCollections;
    picture.artName = QStringLiteral("Poster");
    picture.url = poster;
    picture.folder = PictureFolder(kind);
    picture.target = PicturePath(kind, item);
    if (const QString thumb = PictureThumbName(kind, item); !thumb.isEmpty())
        picture.thumbTarget = PictureFolderNow(kind) + thumb;
    picture.sourceName = cSourceTMDB;
    // The poster's state is written to HFC, the collection poster's state field.
    return SaveArtPicture(m_job.client, picture, TStateField(m_job.list, row, &TDBData::HFC));
}

void TDownloadJob::ErrorPath(int row, const TDBData &item)
{
    // The text of the last response, or why there was none, so the bracket is not empty.
    const QString statusText = StatusTextForLog(m_job.client);
    WriteLog(3, QStringLiteral("- HTTP Exception for ") + item.ID + QLatin1Char(' ') + item.Name + QStringLiteral(" [")
                    + statusText + QLatin1Char(']'));
    m_job.Status(QStringLiteral("- HTTP Exception for ") + item.ID + QLatin1Char(' ') + item.Name);

    // The disc state as the disc folder shows it now.
    const TGetDB kind = m_job.mediaKind;
    // The disc state is reset to what the disc folder holds now, for the kinds that have a disc
    // picture.
    if (kind == gdbSeries || kind == gdbMovies || kind == gdbMusicAlbums) {
        const TPictureKind &disc = KindOf(kind, "CDArt");
        const QString folder = PictureFolderNow(disc);
        m_job.list.SetField(row, &TDBData::HCD, PictureState(folder, PictureFileName(disc, item)));
    }
    // Only a 404 (fanart.tv has no entry for the item) leads on to the fall-backs, and not after a
    // stop.
    if (m_job.client.StatusCode() != 404 || JobStopped())
        return;

    if (kind == gdbMoviesCollections) {
        // Collections fall back to the stored TMDB poster when their poster is not already OK.
        if (m_job.list.Item(row).HFC != cStateOK)
            TMDBPoster(row);
        return;
    }
    // A disc that is OK, fakes switched off, or no fake program leaves nothing to make.
    if (m_job.list.Item(row).HCD == cStateOK || !FakeCD || !FakeProgramSet())
        return;
    WriteLog(4, QStringLiteral("- HTTP [") + statusText + QStringLiteral("] Try to create FakeCD ..."));
    // Series make their fake and its seasons'. Movies and albums make a recorded one, each only
    // when its own switch and disc folder are set.
    if (kind == gdbSeries && FakeCDSeries && !SeriesCFolder.isEmpty())
        MakeSeriesFakeCD(row);
    else if ((kind == gdbMovies && FakeCDMovies && !MoviesCFolder.isEmpty())
             || (kind == gdbMusicAlbums && FakeCDMusic && !MusicFolderAlbums.isEmpty()))
        MakeRecordedFakeCD(m_job, row);
}

void ShowCounters(TStatusBar &statusBar)
{
    // Panel 1 shows the missing count and panel 2 the download count.
    statusBar.SetPanelText(1, FormatCounter(QStringLiteral("M:"), CountMissing));
    statusBar.SetPanelText(2, FormatCounter(QStringLiteral("D:"), CountDownloaded));
}

// The address of the item's fanart.tv reply.  The value is one path segment:
// what a database holds there can never reach the query or another path.
QString FanartRequest(const TKindRow &kind, const TDBData &item)
{
    // The client key is added only when a personal key is set.
    QString query = QStringLiteral("?api_key=") + FanartAPIKey;
    if (!PersonalAPIKey.isEmpty())
        query += QStringLiteral("&client_key=") + PersonalAPIKey;
    // toPercentEncoding also encodes "/", "?" and "&". For example, an ID "a/b c" becomes
    // "a%2Fb%20c" in "/v3/tv/%1".
    const QString value = QString::fromLatin1(QUrl::toPercentEncoding((item.*kind.value).trimmed()));
    return ServiceAddress(FanartURL, QLatin1String(kind.path).arg(value) + query);
}

// Says once, on screen and in the log, which key a service refused.
void ReportRefusedKey(const QString &service, const QString &keySetting, int statusCode, TStatusBar &statusBar)
{
    QString text = service + QStringLiteral(" refused the key of the request (HTTP ") + QString::number(statusCode)
                   + QStringLiteral("): check the setting ") + keySetting;
    // With a personal key set, fanart.tv may have refused either key, so both settings are named.
    if (keySetting == QLatin1String("FanartAPIKey") && !PersonalAPIKey.isEmpty())
        text += QStringLiteral(" and the personal API key (PersonalAPIKey)");
    text += QStringLiteral(". The download was ended.");
    AddLogLine(text, llError);
    statusBar.SetPanelText(TStatusBar::TextPanel, text);
}

} // namespace

bool DownloadArt(TGetDB mediaKind, TItemList &list, TStatusBar &statusBar, int method,
                 const TWebClientOptions &options)
{
    // Reset before the switch test, so a switched-off kind reports 0 downloads.
    CountDownloaded = 0;
    const TKindRow *kind = FindKind(mediaKind);
    if (!kind || !*kind->onOff)
        return false;
    // Any method other than dmUpdate or dmSingle runs as dmAll.
    const auto downloadMethod = TDownloadMethod(method == dmUpdate || method == dmSingle ? method : dmAll);

    WriteLog(1, QLatin1String(kind->modeLine));
    if (kind->fakeSwitch)
        WriteLog(4, QStringLiteral("- Fake CD: ") + TrueFalse(FakeCD && *kind->fakeSwitch) + QStringLiteral(" P: ")
                        + TrueFalse(FakeProgramSet()));
    SetTrayHint(cAppTitle + QLatin1Char('\r') + QLatin1String(kind->trayHint));
    // Cleared at the start of every artist run. RunArtistPlan sets it when a background is saved.
    if (mediaKind == gdbMusic)
        NewArtistBackdrops = false;

    // One generator per run, seeded once from the global one, for the random picks of all items.
    QRandomGenerator random(QRandomGenerator::global()->generate());
    const bool hd = kind->hdSetting && *kind->hdSetting;
    WriteLog(4, QStringLiteral("- PersonalAPIKey: ") + TrueFalse(!PersonalAPIKey.isEmpty()));
    WriteLog(4, QStringLiteral("- Random flag: ") + TrueFalse(*kind->randomSetting));
    WriteLog(4, QStringLiteral("- HD flag: ") + TrueFalse(hd));
    WriteLog(1, QStringLiteral("- Metod: ") + MethodName(downloadMethod));

    statusBar.SetPanelText(TStatusBar::TextPanel, QString());
    // ProcessBusy and ProcessRun set together make JobStopped false until Stop clears ProcessRun.
    // CountMissing is reset only for a run that starts.
    ProcessBusy = true;
    ProcessRun = true;
    CountMissing = 0;

    // The closing steps are shared by the normal end and the exception path. ProcessRun is cleared
    // before ProcessBusy.
    const auto end = [&statusBar] {
        ShowCounters(statusBar);
        WriteLog(1, QStringLiteral("Download complete. Missing: %1 Download: %2").arg(CountMissing).arg(CountDownloaded));
        statusBar.SetPanelText(TStatusBar::TextPanel, QString());
        SetTrayHint(cAppTitle);
        ProcessMessages();
        ProcessRun = false;
        ProcessBusy = false;
    };

    // Whatever escapes the run still goes through end(), then is raised again for the caller.
    try {
        // One client for the whole run, so cookies and the reply buffer live as long as the run.
        const std::unique_ptr<TWebClient> client = NewWebClient(*kind->referer, options);
        TArtJob job{mediaKind, list, statusBar, downloadMethod, *client, &random, *kind->randomSetting, hd};
        TDownloadJob plans(job);
        const TExtraFolders extraFolders;
        const bool single = downloadMethod == dmSingle;
        const int count = list.Count();
        // A single run starts at the focused row. A negative row fails the row >= 0 test, and the
        // loop does nothing.
        const int start = single ? list.FocusedRow() : 0;
        if (!single) {
            SetTaskbarProgress(0, quint64(count));
            SetTaskbarState(tbpsNormal);
        }
        // The bound is read again every pass. count stays the value taken at the start for the
        // taskbar progress.
        for (int row = start; row >= 0 && row < list.Count(); ++row) {
            list.SetFocusedRow(row);
            if (!single)
                SetTaskbarProgress(quint64(row), quint64(count));
            // Events are pumped before each item so a Stop is seen before any request for it.
            ProcessMessages();
            if (!ProcessRun) {
                // This item was never worked on: the focus goes back to the
                // last one that was, where the user sees how far the job got.
                if (row > start)
                    list.SetFocusedRow(row - 1);
                break;
            }
            const TDBData item = list.Item(row);
            WriteLog(4, QStringLiteral("# ") + item.Name + QStringLiteral(" [") + item.ID + QLatin1Char(']')
                            + YearPart(item));
            // In an update, an item with nothing to do is skipped before any request.
            if (downloadMethod == dmUpdate && NothingToDo(mediaKind, list, row, extraFolders))
                continue;

            try {
                bool known = true;
                // Items without an id are looked up first: collections with an empty Add, and
                // music items whose ID has at most 9 characters.
                if (mediaKind == gdbMoviesCollections && item.Add.isEmpty())
                    known = LookUpCollectionID(*client, list, row);
                else if ((mediaKind == gdbMusic || mediaKind == gdbMusicAlbums) && item.ID.size() <= 9)
                    known = LookUpMusicBrainzID(*client, list, row, mediaKind);
                if (!known) {
                    // When no id is found, a single run ends and the other methods go on to the
                    // next item.
                    if (single)
                        break;
                    continue;
                }
            } catch (const TKeyRefused &refused) {
                ReportRefusedKey(refused.Service(), refused.KeySetting(), refused.StatusCode(), statusBar);
                break;
            }

            // Read again, because a look-up may have stored the id in the list.
            const TDBData current = list.Item(row);
            const QString subject = current.ID + QLatin1Char(' ') + current.Name;
            WriteLog(4, QStringLiteral("- Get fanart.tv URLs for ") + subject + YearPart(current));
            job.Status(QStringLiteral("Get fanart.tv URLs for ") + subject + QStringLiteral("..."));
            bool refused = false;
            try {
                FetchReply(*client, FanartRequest(*kind, current));
                // An empty reply body runs no plan and counts nothing.
                if (!client->Body().isEmpty())
                    plans.Plan(row, client->Text());
            } catch (const TWebStopped &) {
                // Stopped during the request: the loop ends at the next item.
            } catch (const TWebError &error) {
                // A refused key ends the run after one report, since every later request would be
                // refused too.
                if (IsKeyRefusal(error.StatusCode())) {
                    ReportRefusedKey(QStringLiteral("fanart.tv"), QStringLiteral("FanartAPIKey"), error.StatusCode(),
                                     statusBar);
                    refused = true;
                } else {
                    plans.ErrorPath(row, current);
                }
            } catch (const std::exception &) {
                // Any other exception during the fetch or the plans takes the item's error path
                // like a web error.
                plans.ErrorPath(row, current);
            }
            ShowCounters(statusBar);
            ProcessMessages();
            // A single run does one item. A refused key ends the run here, after the counters are
            // shown.
            if (refused || single)
                break;
        }
    } catch (...) {
        end();
        throw;
    }
    end();
    return true;
}
