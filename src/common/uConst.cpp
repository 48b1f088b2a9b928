/*
 * Holds the process-wide job flags and counters, the stop-request scope counter and the
 * picture-kind table with its lookups. RequestStop always clears ProcessRun, and it sets
 * StopRequested only while a TStopScope is alive; TJobRun reads that flag when a job starts. A
 * picture kind's folder comes from its table row. A named folder setting wins. Otherwise the kind
 * uses a fixed folder below ThumbsFolder, switched by an optional flag setting.
 */
#include "common/uConst.h"

#include "common/uTools.h"
#include "config/uSettings.h"

#include <QDir>

bool ProcessBusy = false;
bool ProcessRun = false;
int CountAll = 0;
int CountMissing = 0;
int CountDownloaded = 0;
int CountCleared = 0;
bool StopRequested = false;

namespace {
// Counts the live TStopScope objects, so that only the outermost scope's start and end reset
// StopRequested.
int StopScopeDepth = 0;
} // namespace

void RequestStop()
{
    ProcessRun = false;
    // Outside every scope the flag stays false, so a later, unrelated job does not start stopped.
    if (StopScopeDepth > 0)
        StopRequested = true;
}

TStopScope::TStopScope()
{
    // Post-increment: only the first, outermost scope clears the flag on entry, so a command
    // begins without a pending request and inner scopes leave it alone.
    if (StopScopeDepth++ == 0)
        StopRequested = false;
}

TStopScope::~TStopScope()
{
    // Only the last scope to close clears the request, so jobs still to run in an outer command or
    // step keep seeing Stop.
    if (--StopScopeDepth == 0)
        StopRequested = false;
}

QString FanartLanguageCode(int fanartLang)
{
    // fanartLang is 1-based. For example, 2 gives row 1, "en". A value of 1 gives row 0, "All",
    // whose empty code yields an empty string. Values 0 and 25 fall outside the range and also
    // yield empty.
    if (fanartLang < 1 || fanartLang > int(FanartLanguages.size()))
        return QString();
    return QString::fromLatin1(FanartLanguages[size_t(fanartLang - 1)].code);
}

// The table is static, so the span and the pointers FindPictureKind returns stay valid for the
// life of the program.
std::span<const TPictureKind> PictureKinds()
{
    // Season folders have no proposal of their own: they are derived from the
    // series folders when the settings are loaded.
    static constexpr TPictureKind kinds[] = {
        {gdbSeries, "ClearArt", "SeriesFolder", "ClearArt/Series/", nullptr, nullptr, false,
         &TDBData::HCA, TPictureKey::Item, ".png", nullptr},
        {gdbSeries, "ClearLogo", "SeriesLFolder", "ClearLogo/Series/", nullptr, nullptr, false,
         &TDBData::HCL, TPictureKey::Item, ".png", nullptr},
        {gdbSeries, "CDArt", "SeriesCFolder", "CDArt/Series/", nullptr, nullptr, true,
         &TDBData::HCD, TPictureKey::Item, ".png", nullptr},
        {gdbSeries, "Banner", "SeriesBFolder", "Banner/Series/", nullptr, nullptr, false,
         &TDBData::HBP, TPictureKey::Item, ".png", nullptr},
        {gdbSeries, "CharacterArt", "SeriesCharFolder", "CharacterArt/Series/", nullptr, nullptr, false,
         &TDBData::HAC, TPictureKey::Item, ".png", nullptr},
        {gdbSeasons, "CDArt", "SeasonCFolder", nullptr, nullptr, nullptr, true,
         nullptr, TPictureKey::Item, ".png", nullptr},
        {gdbSeasons, "Banner", "SeasonBFolder", nullptr, nullptr, nullptr, false,
         nullptr, TPictureKey::Item, ".png", nullptr},
        {gdbMovies, "ClearArt", "MoviesFolder", "ClearArt/Movies/", nullptr, nullptr, false,
         &TDBData::HCA, TPictureKey::Item, ".png", nullptr},
        {gdbMovies, "ClearLogo", "MoviesLFolder", "ClearLogo/Movies/", nullptr, nullptr, false,
         &TDBData::HCL, TPictureKey::Item, ".png", nullptr},
        {gdbMovies, "CDArt", "MoviesCFolder", "CDArt/Movies/", nullptr, nullptr, false,
         &TDBData::HCD, TPictureKey::Item, ".png", nullptr},
        {gdbMovies, "Banner", "MoviesBFolder", "Banner/Movies/", nullptr, nullptr, false,
         &TDBData::HBP, TPictureKey::Item, ".png", nullptr},
        {gdbMoviesCollections, "ClearArt", "MoviesCollectionsFolder", "ClearArt/MoviesCollections/", nullptr, nullptr, false,
         &TDBData::HCA, TPictureKey::Item, ".png", nullptr},
        {gdbMoviesCollections, "ClearLogo", "MoviesCollectionsLFolder", "ClearLogo/MoviesCollections/", nullptr, nullptr, false,
         &TDBData::HCL, TPictureKey::Item, ".png", nullptr},
        {gdbMoviesCollections, "CDArt", "MoviesCollectionsCFolder", "CDArt/MoviesCollections/", nullptr, nullptr, false,
         &TDBData::HCD, TPictureKey::Item, ".png", nullptr},
        {gdbMoviesCollections, "Banner", "MoviesCollectionsBFolder", "Banner/MoviesCollections/", nullptr, nullptr, false,
         &TDBData::HBP, TPictureKey::Item, ".png", nullptr},
        {gdbMoviesCollections, "Poster", "MoviesCollectionsPFolder", "Videos/Collection/", nullptr, nullptr, false,
         &TDBData::HFC, TPictureKey::Item, "L.jpg", ".jpg"},
        {gdbMusic, "ClearArt", "MusicFolder", "ClearArt/Music/", nullptr, nullptr, false,
         &TDBData::HCA, TPictureKey::Item, ".png", nullptr},
        {gdbMusic, "Banner", "MusicFolderBanner", "Banner/Music/", nullptr, nullptr, false,
         &TDBData::HBP, TPictureKey::Item, ".png", nullptr},
        {gdbMusic, "Background", "MusicFolderBackground", nullptr, nullptr, nullptr, false,
         nullptr, TPictureKey::Item, ".jpg", nullptr},
        {gdbMusic, "ArtistThumb", nullptr, nullptr, "Music/Artists/", "MusicArtist", false,
         nullptr, TPictureKey::Item, "L.jpg", ".jpg"},
        {gdbMusicAlbums, "CDArt", "MusicFolderAlbums", "CDArt/Music/", nullptr, nullptr, false,
         &TDBData::HCD, TPictureKey::Item, ".png", nullptr},
        {gdbMusicAlbums, "AlbumCover", nullptr, nullptr, "Music/Albums/", "MusicAlbumCover", false,
         &TDBData::HAC, TPictureKey::ArtistAlbum, "L.jpg", ".jpg"},
    };
    return kinds;
}

const TPictureKind *FindPictureKind(TGetDB mediaKind, QLatin1String artKind)
{
    // Linear scan where the first match wins. For example, (gdbMusicAlbums, "AlbumCover") returns
    // the last row. The art-kind comparison is case-sensitive.
    for (const TPictureKind &kind : PictureKinds())
        if (kind.mediaKind == mediaKind && artKind == QLatin1String(kind.artKind))
            return &kind;
    return nullptr;
}

QString PictureFolder(const TPictureKind &kind)
{
    // A kind with a folder setting ignores condition and fixedFolder. A setting name that is not
    // found yields an empty folder, which switches the kind off.
    if (kind.folderSetting) {
        const TSettingRow *row = FindSetting(QLatin1String(kind.folderSetting));
        return row ? row->Value().toString() : QString();
    }
    // When there is no condition, or the condition names no known setting, the fixed folder counts
    // as on.
    const TSettingRow *condition = kind.condition ? FindSetting(QLatin1String(kind.condition)) : nullptr;
    if (condition && !condition->Value().toBool())
        return QString();
    return FixedPictureFolder(kind);
}

QString FixedPictureFolder(const TPictureKind &kind)
{
    // Uses the current ThumbsFolder value at each call, so a change to it takes effect at once.
    return FixedPictureFolder(kind, ThumbsFolder);
}

QString FixedPictureFolder(const TPictureKind &kind, const QString &thumbsFolder)
{
    if (!kind.fixedFolder || thumbsFolder.isEmpty())
        return QString();
    // The fixed parts end in "/", which gives the trailing delimiter. For example, "C:\Thumbs" and
    // "Music/Artists/" become "C:\Thumbs\Music\Artists\" on Windows.
    return IncludeTrailingPathDelimiter(thumbsFolder) + QDir::toNativeSeparators(QLatin1String(kind.fixedFolder));
}
