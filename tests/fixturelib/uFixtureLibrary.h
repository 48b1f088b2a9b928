#pragma once
// The media centre's plugin databases as fixtures: one builder per plugin that
// writes rows the way that plugin stores them (see schemas/SOURCES.md), and
// generators of large libraries for the benchmarks.
//
// Paths are Windows paths, as in real files ("D:\TV\...", "\\NAS\..."); the
// program maps them with its PathMap setting.  PathMapFor() gives a map that
// sends both roots below a local folder, and CreateMappedFile() makes the
// file a database row names, so jobs that walk the disk find it.

#include "fixturelib/uFixtureDB.h"

#include <QList>
#include <QHash>
#include <QPair>

#include <optional>
#include <vector>

namespace QuorFixture {

// PathMap text sending "D:\" to <localRoot>/D/ and "\\NAS\" to <localRoot>/NAS/.
QString PathMapFor(const QString &localRoot);
// Creates the local file (and its folders) that `windowsPath` maps to with `pathMap`.
void CreateMappedFile(const QString &windowsPath, const QString &pathMap);
// Writes a small valid PNG at `path`, creating its folder.
void PlacePicture(const QString &path);

// ---------------------------------------------------------------------------
// MP-TVSeries (TVSeriesDatabase4.db3).  "String" columns have numeric
// affinity: names and dates are bound as text and SQLite keeps what looks like
// a number as a number.

class TTVSeriesDB : public TFixtureDB
{
public:
    explicit TTVSeriesDB(const QString &path);

    void AddImportPath(const QString &windowsPath);
    // online_series + local_series; `firstAired` "yyyy-MM-dd" (or anything, or NULL).
    void AddSeries(int id, const QVariant &name, const QVariant &firstAired);
    // An online episode (its season then appears in the season list); with a
    // file, also the local episode row that joins the import paths.
    void AddEpisode(int seriesId, int season, int episode, const QString &windowsFile = QString());
    // The series' current poster (online_series.PosterBannerFileName) and a
    // season's current banner (season.CurrentBannerFileName), paths relative
    // to Thumbs\MPTVSeriesBanners as the plugin stores them.
    void SetPoster(int seriesId, const QVariant &file);
    void SetSeasonBanner(int seriesId, int season, const QVariant &file);

private:
    int m_importPaths = 0;
    int m_episodes = 0;
};

// ---------------------------------------------------------------------------
// MovingPictures (movingpictures.db3): Cornerstone lists "|a|b|", an empty
// text stored as a single blank.

struct TMediaInfo {
    QString file; // Windows path of the movie file
    QVariant resolution;
    QVariant videoCodec;
    QVariant audioCodec;
    QVariant audioChannels;
};

struct TMPMovie {
    QVariant imdb;
    QVariant title;
    QVariant year;
    QVariant certification;
    QStringList studios;
    QStringList collections;
    // When set, written to movie_info.collections unchanged (NULL, blank, odd texts).
    std::optional<QVariant> collectionsRaw;
    // Several entries: a movie in several files; none: not yet scanned.
    std::vector<TMediaInfo> media;
};

class TMovingPicturesDB : public TFixtureDB
{
public:
    explicit TMovingPicturesDB(const QString &path);
    // Returns movie_info.id.
    qint64 AddMovie(const TMPMovie &movie);
};

// ---------------------------------------------------------------------------
// MediaPortal My Videos (VideoDatabaseV5.db3): a file's path is split into
// path.strPath without and files.strFilename with the leading backslash.

struct TMVMovie {
    QVariant imdb;
    QVariant title;
    QVariant year;
    QVariant mpaa;
    QVariant studios; // as the grabber wrote it, e.g. "Fox / Warner"
    QString file;     // Windows path; empty: no file row
    // Media info of the file (filesmediainfo); none: not scanned.
    std::optional<TMediaInfo> media;
    QStringList collections;
};

class TMyVideoDB : public TFixtureDB
{
public:
    explicit TMyVideoDB(const QString &path);
    // Returns idMovie.
    qint64 AddMovie(const TMVMovie &movie);
    // A collection row with any text (and no movie); returns idCollection.
    qint64 AddCollection(const QVariant &name);

private:
    qint64 PathId(const QString &strPath);
    QHash<QString, qint64> m_paths;
    QHash<QString, qint64> m_collections;
    qint64 m_nextMovie = 1;
};

// ---------------------------------------------------------------------------
// MediaPortal music (MusicDatabaseV13.db3): tracks hold multi-values as
// "| A | B |"; artist and albumartist hold single names.

struct TTrack {
    QStringList artists;
    QStringList albumArtists;
    QVariant album;
    QVariant title;
    QVariant year;
    QVariant disc;
    QString path; // Windows path of the audio file
};

class TMusicDB : public TFixtureDB
{
public:
    explicit TMusicDB(const QString &path);
    void AddArtist(const QVariant &name);
    void AddAlbumArtist(const QVariant &name);
    void AddTrack(const TTrack &track);
    // albuminfo: the album as the music info grabber stored it.
    void AddAlbumInfo(const QVariant &album, const QVariant &artist, const QVariant &albumArtist, const QVariant &year);
};

// ---------------------------------------------------------------------------
// mvCentral (mvCentral.db3).

class TMvCentralDB : public TFixtureDB
{
public:
    explicit TMvCentralDB(const QString &path);
    qint64 AddArtist(const QVariant &name, const QVariant &mdId = QVariant());
    qint64 AddAlbum(const QVariant &name, const QVariant &year, const QVariant &mdId = QVariant());
    // A music video of `artistId` on `albumId` (0: no album).
    qint64 AddTrack(const QString &title, qint64 artistId, qint64 albumId);
};

// ---------------------------------------------------------------------------
// Generators of large libraries (deterministic names, one transaction each).

QString ArtistName(int artist);
QString AlbumName(int artist, int album);
QString SeriesName(int series);

struct TMusicScale {
    int artists = 0;
    int albumsPerArtist = 0;
    int tracksPerAlbum = 1;
};

// Artists 1..N with M albums each: album artists, artists, tracks and album
// info rows.  Returns the (artist, album) pairs in creation order.
QList<QPair<QString, QString>> GenerateMusic(TMusicDB &db, const TMusicScale &scale);

// Series 1..N (TheTVDB ids 70001..) under `importPath`, each with `seasons`
// seasons of two episodes on disk.  Returns the series ids.
QList<int> GenerateTVSeries(TTVSeriesDB &db, int count, const QString &importPath, int seasons = 2);

// Movies 1..N with media info, studios and a collection for every tenth;
// now and then a collection the readers must leave out ("unknown", blank,
// beginning with character 187 and a blank).
void GenerateMovingPictures(TMovingPicturesDB &db, int count, const QString &movieRoot);

// Movies 1..N as My Videos keeps them (every fifth not scanned for media
// info), with collections like GenerateMovingPictures.
void GenerateMyVideo(TMyVideoDB &db, int count, const QString &movieRoot);

// Music videos of artists 1..N, one album each, every other artist with a
// MusicBrainz id.
void GenerateMvCentral(TMvCentralDB &db, int artists);

// A whole database folder of a media centre, every plugin database small and
// generated, for demos and end-to-end runs.  The media files the rows name
// exist below <root>/media, where `pathMap` sends the Windows paths.
struct TSampleLibrary {
    QString pathMap;
    QString seriesDB;
    QString movingPicturesDB;
    QString videoDB;
    QString musicDB;
    QString mvCentralDB;
};
TSampleLibrary BuildSampleLibrary(const QString &root, int scale = 20);

} // namespace QuorFixture
