/*
 * Builds fixture databases for five media-centre plugins on top of TFixtureDB. Each plugin has a
 * class whose Add methods insert a row into the main table together with its linked rows, with
 * fixed values in the columns not taken as parameters. The Generate functions fill one database
 * with numbered items inside one transaction, and BuildSampleLibrary runs all five below one root.
 * Media paths are Windows paths; PathMapFor and CreateMappedFile put matching files on the local
 * disk, and PlacePicture writes a small PNG at a given path.
 */
#include "fixturelib/uFixtureLibrary.h"

#include "platform/uPlatform.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <stdexcept>

namespace QuorFixture {

namespace {

QVariant Text(const QString &text)
{
    // Wrapping the string makes the list element a QString variant, which Insert binds as text.
    return QVariant(text);
}

// A value written into a statement: NULL or a quoted text.
QString SqlLiteral(const QVariant &value)
{
    // A null variant writes SQL NULL; any other value is quoted with inner quotes doubled, so
    // O'Brien becomes 'O''Brien'.
    if (value.isNull())
        return QStringLiteral("NULL");
    return QLatin1Char('\'') + value.toString().replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

void WriteBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // Folders are created first; the write throws if the file cannot be opened or if fewer bytes
    // are written than given.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        throw std::runtime_error("fixture file not written: " + path.toStdString());
}

} // namespace

QString PathMapFor(const QString &localRoot)
{
    // The root is made absolute, and the map holds two ';'-separated entries, each a Windows
    // prefix, '=' and a folder below the root: root /tmp/x gives
    // "D:\=/tmp/x/D/;\\NAS\=/tmp/x/NAS/".
    const QString root = QDir(localRoot).absolutePath();
    return QStringLiteral("D:\\=%1/D/;\\\\NAS\\=%1/NAS/").arg(root);
}

void CreateMappedFile(const QString &windowsPath, const QString &pathMap)
{
    // Platform::MapLocalPath turns the Windows path into a local one with the given map, and the
    // file gets a short fixed text.
    WriteBytes(Platform::MapLocalPath(windowsPath, pathMap), QByteArray("fixture media file"));
}

void PlacePicture(const QString &path)
{
    // Encoded once, on the first call, and reused by every later call: a 16x16 PNG filled with
    // dark cyan.
    static const QByteArray png = [] {
        QImage image(16, 16, QImage::Format_ARGB32);
        image.fill(Qt::darkCyan);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }();
    WriteBytes(path, png);
}

// ---------------------------------------------------------------------------

TTVSeriesDB::TTVSeriesDB(const QString &path)
    : TFixtureDB(path, QStringLiteral("tvseries.sql"))
{
}

void TTVSeriesDB::AddImportPath(const QString &windowsPath)
{
    // The counter is raised before the insert, so each call writes the next ID, and each path is
    // stored as enabled.
    ++m_importPaths;
    Insert(QStringLiteral("ImportPathes"), {QStringLiteral("ID"), QStringLiteral("enabled"), QStringLiteral("Path")},
           {m_importPaths, 1, Text(windowsPath)});
}

void TTVSeriesDB::AddSeries(int id, const QVariant &name, const QVariant &firstAired)
{
    // `name` fills both Pretty_Name and SortName, and the IMDB ID is "tt" plus the ID padded to
    // seven digits, so 70001 gives "tt0070001".
    Insert(QStringLiteral("online_series"),
           {QStringLiteral("ID"), QStringLiteral("Pretty_Name"), QStringLiteral("SortName"), QStringLiteral("Status"),
            QStringLiteral("Genre"), QStringLiteral("OnlineDataImported"), QStringLiteral("HasLocalFiles"),
            QStringLiteral("FirstAired"), QStringLiteral("IMDB_ID"), QStringLiteral("Network")},
           {id, name, name, Text(QStringLiteral("Continuing")), Text(QStringLiteral("|Drama|")), 1, 1, firstAired,
            Text(QStringLiteral("tt%1").arg(id, 7, 10, QLatin1Char('0'))), Text(QStringLiteral("FOX"))});
    // The parsed local name is the key of local_series; a series without a
    // usable name still needs a unique one.
    const QString parsed = name.isNull() ? QStringLiteral("series %1").arg(id) : name.toString().toLower();
    // The " #ID" suffix keeps Parsed_Name distinct even when two series share a name: "Series
    // 00001" with ID 70001 becomes "series 00001 #70001".
    Insert(QStringLiteral("local_series"), {QStringLiteral("Parsed_Name"), QStringLiteral("ID"), QStringLiteral("Hidden")},
           {Text(parsed + QStringLiteral(" #%1").arg(id)), id, 0});
}

void TTVSeriesDB::AddEpisode(int seriesId, int season, int episode, const QString &windowsFile)
{
    // m_episodes counts episodes across all series of this database, so EpisodeID is 100000 plus
    // that running count.
    ++m_episodes;
    // Series 70001, season 1, episode 2 gives the composite "70001_1x2".
    const QString composite = QStringLiteral("%1_%2x%3").arg(seriesId).arg(season).arg(episode);
    Insert(QStringLiteral("online_episodes"),
           {QStringLiteral("CompositeID"), QStringLiteral("EpisodeID"), QStringLiteral("SeriesID"),
            QStringLiteral("EpisodeIndex"), QStringLiteral("SeasonIndex"), QStringLiteral("EpisodeName"),
            QStringLiteral("Watched"), QStringLiteral("FirstAired")},
           {Text(composite), 100000 + m_episodes, seriesId, episode, season,
            Text(QStringLiteral("Episode %1").arg(episode)), 0, Text(QStringLiteral("2010-01-01"))});
    // The season row gets an ID such as "70001_s1"; when that row conflicts with one already
    // there, OR IGNORE skips it, so HasLocalFiles keeps the value from the first episode added to
    // the season.
    Exec(QStringLiteral("INSERT OR IGNORE INTO season (ID, SeriesID, SeasonIndex, HasLocalFiles) VALUES ('%1_s%2', %1, %2, %3)")
             .arg(seriesId)
             .arg(season)
             .arg(windowsFile.isEmpty() ? 0 : 1));
    // Without a file the episode exists only as an online_episodes row, with no local_episodes
    // row.
    if (windowsFile.isEmpty())
        return;
    Insert(QStringLiteral("local_episodes"),
           {QStringLiteral("EpisodeFilename"), QStringLiteral("OriginalComposite"), QStringLiteral("CompositeID"),
            QStringLiteral("SeriesID"), QStringLiteral("SeasonIndex"), QStringLiteral("EpisodeIndex"),
            QStringLiteral("LocalImportProcessed"), QStringLiteral("IsAvailable"), QStringLiteral("FileDateAdded")},
           {Text(windowsFile), Text(composite), Text(composite), seriesId, season, episode, 1, 1,
            Text(QStringLiteral("2012-05-06 20:15:00"))});
}

void TTVSeriesDB::SetPoster(int seriesId, const QVariant &file)
{
    // The value is written as a literal through Exec rather than through Insert, so a null
    // QVariant sets the column to NULL; a series ID with no row changes nothing.
    Exec(QStringLiteral("UPDATE online_series SET PosterBannerFileName = %1 WHERE ID = %2")
             .arg(SqlLiteral(file))
             .arg(seriesId));
}

void TTVSeriesDB::SetSeasonBanner(int seriesId, int season, const QVariant &file)
{
    // Only season rows already written by AddEpisode can be updated; otherwise no row matches.
    Exec(QStringLiteral("UPDATE season SET CurrentBannerFileName = %1 WHERE SeriesID = %2 AND SeasonIndex = %3")
             .arg(SqlLiteral(file))
             .arg(seriesId)
             .arg(season));
}

// ---------------------------------------------------------------------------

TMovingPicturesDB::TMovingPicturesDB(const QString &path)
    : TFixtureDB(path, QStringLiteral("movingpictures.sql"))
{
}

qint64 TMovingPicturesDB::AddMovie(const TMPMovie &movie)
{
    // collectionsRaw, when set, is stored exactly as given instead of the CornerstoneList text, so
    // a value that formatter would not produce can be written.
    const QVariant collections = movie.collectionsRaw ? *movie.collectionsRaw : Text(CornerstoneList(movie.collections));
    const qint64 id = Insert(QStringLiteral("movie_info"),
                             {QStringLiteral("title"), QStringLiteral("sortby"), QStringLiteral("year"),
                              QStringLiteral("genres"), QStringLiteral("certification"), QStringLiteral("language"),
                              QStringLiteral("studios"), QStringLiteral("collections"), QStringLiteral("imdb_id"),
                              QStringLiteral("date_added"), QStringLiteral("alternate_titles")},
                             {movie.title, movie.title, movie.year, Text(QStringLiteral("|Drama|")),
                              movie.certification, Text(QStringLiteral("en")), Text(CornerstoneList(movie.studios)),
                              collections, movie.imdb, Text(QStringLiteral("2012-03-04 21:15:00Z")),
                              Text(QStringLiteral(" "))});
    // Each media entry gets a local_media row and a local_media__movie_info row linking it to the
    // movie's rowid.
    for (const TMediaInfo &media : movie.media) {
        const qint64 mediaId =
            Insert(QStringLiteral("local_media"),
                   {QStringLiteral("media_label"), QStringLiteral("fullpath"), QStringLiteral("volume_serial"),
                    QStringLiteral("part"), QStringLiteral("ignored"), QStringLiteral("videoresolution"),
                    QStringLiteral("videocodec"), QStringLiteral("audiocodec"), QStringLiteral("audiochannels"),
                    QStringLiteral("videoformat")},
                   {Text(QStringLiteral("Media")), Text(media.file), Text(QStringLiteral("1A2B-3C4D")), 1, 0,
                    media.resolution, media.videoCodec, media.audioCodec, media.audioChannels,
                    Text(QStringLiteral("File"))});
        Insert(QStringLiteral("local_media__movie_info"), {QStringLiteral("movie_info_id"), QStringLiteral("local_media_id")},
               {id, mediaId});
    }
    return id;
}

// ---------------------------------------------------------------------------

TMyVideoDB::TMyVideoDB(const QString &path)
    : TFixtureDB(path, QStringLiteral("videodatabase.sql"))
{
}

qint64 TMyVideoDB::PathId(const QString &strPath)
{
    // Each distinct strPath is inserted once per object; later calls return the cached rowid.
    auto found = m_paths.constFind(strPath);
    if (found != m_paths.constEnd())
        return *found;
    const qint64 id = Insert(QStringLiteral("path"), {QStringLiteral("strPath"), QStringLiteral("cdlabel")},
                             {Text(strPath), Text(QString())});
    m_paths.insert(strPath, id);
    return id;
}

qint64 TMyVideoDB::AddCollection(const QVariant &name)
{
    return Insert(QStringLiteral("moviecollection"), {QStringLiteral("strCollection"), QStringLiteral("strCollectionDescription")},
                  {name, Text(QStringLiteral("unknown"))});
}

qint64 TMyVideoDB::AddMovie(const TMVMovie &movie)
{
    // idMovie comes from this object's counter, not from SQLite, and the same value keys the
    // movie, movieinfo, files and collection link rows.
    const qint64 idMovie = m_nextMovie++;
    // MediaPortal splits before the last backslash: the folder keeps no
    // trailing delimiter, the file name keeps the leading one.
    const qsizetype cut = movie.file.lastIndexOf(QLatin1Char('\\'));
    // "\\NAS\Movies\Movie 00001\Movie 00001.mkv" is cut at its last backslash into the folder
    // "\\NAS\Movies\Movie 00001" and the name "\Movie 00001.mkv"; an empty file gives idPath -1
    // and no files row.
    const qint64 idPath = movie.file.isEmpty() ? -1 : PathId(movie.file.left(cut));
    Insert(QStringLiteral("movie"),
           {QStringLiteral("idMovie"), QStringLiteral("idPath"), QStringLiteral("hasSubtitles"), QStringLiteral("discid"),
            QStringLiteral("watched"), QStringLiteral("timeswatched"), QStringLiteral("iduration")},
           {idMovie, idPath, 0, Text(QString()), 0, 0, 0});
    Insert(QStringLiteral("movieinfo"),
           {QStringLiteral("idMovie"), QStringLiteral("idDirector"), QStringLiteral("strDirector"),
            QStringLiteral("strPlot"), QStringLiteral("iYear"), QStringLiteral("strGenre"), QStringLiteral("strTitle"),
            QStringLiteral("IMDBID"), QStringLiteral("mpaa"), QStringLiteral("studios"), QStringLiteral("dateAdded"),
            QStringLiteral("strSortTitle")},
           {idMovie, -1, Text(QStringLiteral("unknown")), Text(QStringLiteral("unknown")), movie.year,
            Text(QStringLiteral(" /Drama/")), movie.title, movie.imdb, movie.mpaa, movie.studios,
            Text(QStringLiteral("2013-02-03 10:00:00")), movie.title});
    if (!movie.file.isEmpty()) {
        const qint64 idFile =
            Insert(QStringLiteral("files"), {QStringLiteral("idPath"), QStringLiteral("idMovie"), QStringLiteral("strFilename")},
                   {idPath, idMovie, Text(movie.file.mid(cut))});
        // The filesmediainfo row is added only when movie.media holds a value.
        if (movie.media)
            Insert(QStringLiteral("filesmediainfo"),
                   {QStringLiteral("idFile"), QStringLiteral("videoCodec"), QStringLiteral("videoResolution"),
                    QStringLiteral("aspectRatio"), QStringLiteral("hasSubtitles"), QStringLiteral("audioCodec"),
                    QStringLiteral("audioChannels")},
                   {idFile, movie.media->videoCodec, movie.media->resolution, Text(QStringLiteral("widescreen")), 0,
                    movie.media->audioCodec, movie.media->audioChannels});
    }
    for (const QString &collection : movie.collections) {
        // A new name's map entry starts at 0, and SQLite rowids start at 1, so 0 means the
        // collection has no row yet; each name is inserted once and reused afterwards.
        qint64 &idCollection = m_collections[collection];
        if (idCollection == 0)
            idCollection = AddCollection(collection);
        Insert(QStringLiteral("moviecollectionlinkmovie"), {QStringLiteral("idCollection"), QStringLiteral("idMovie")},
               {idCollection, idMovie});
    }
    return idMovie;
}

// ---------------------------------------------------------------------------

TMusicDB::TMusicDB(const QString &path)
    : TFixtureDB(path, QStringLiteral("musicdatabase.sql"))
{
}

void TMusicDB::AddArtist(const QVariant &name)
{
    Insert(QStringLiteral("artist"), {QStringLiteral("strArtist")}, {name});
}

void TMusicDB::AddAlbumArtist(const QVariant &name)
{
    Insert(QStringLiteral("albumartist"), {QStringLiteral("strAlbumArtist")}, {name});
}

void TMusicDB::AddTrack(const TTrack &track)
{
    // The artist lists take the "| A |" form; every track is track 1 of 215 seconds with a fixed
    // genre, composer and file type, and iDisc and iNumDisc both take track.disc.
    Insert(QStringLiteral("tracks"),
           {QStringLiteral("strPath"), QStringLiteral("strArtist"), QStringLiteral("strAlbumArtist"),
            QStringLiteral("strAlbum"), QStringLiteral("strGenre"), QStringLiteral("strComposer"),
            QStringLiteral("strTitle"), QStringLiteral("iTrack"), QStringLiteral("iYear"), QStringLiteral("iDisc"),
            QStringLiteral("iNumDisc"), QStringLiteral("iDuration"), QStringLiteral("strFileType"),
            QStringLiteral("dateLastPlayed"), QStringLiteral("dateAdded")},
           {Text(track.path), Text(MusicMultiValue(track.artists)), Text(MusicMultiValue(track.albumArtists)),
            track.album, Text(QStringLiteral("| Rock |")), Text(QStringLiteral("| |")), track.title, 1, track.year,
            track.disc, track.disc, 215, Text(QStringLiteral("flac")), Text(QStringLiteral("0001-01-01 00:00:00")),
            Text(QStringLiteral("2015-06-07 08:09:10"))});
}

void TMusicDB::AddAlbumInfo(const QVariant &album, const QVariant &artist, const QVariant &albumArtist,
                            const QVariant &year)
{
    Insert(QStringLiteral("albuminfo"),
           {QStringLiteral("strAlbum"), QStringLiteral("strArtist"), QStringLiteral("strAlbumArtist"),
            QStringLiteral("iYear"), QStringLiteral("idGenre"), QStringLiteral("iRating")},
           {album, artist, albumArtist, year, 1, 0});
}

// ---------------------------------------------------------------------------

TMvCentralDB::TMvCentralDB(const QString &path)
    : TFixtureDB(path, QStringLiteral("mvcentral.sql"))
{
}

qint64 TMvCentralDB::AddArtist(const QVariant &name, const QVariant &mdId)
{
    return Insert(QStringLiteral("artist_info"),
                  {QStringLiteral("artist"), QStringLiteral("sortby"), QStringLiteral("md_id"),
                   QStringLiteral("date_added"), QStringLiteral("alternatearts")},
                  {name, name, mdId, Text(QStringLiteral("2014-01-02 03:04:05Z")), Text(QStringLiteral(" "))});
}

qint64 TMvCentralDB::AddAlbum(const QVariant &name, const QVariant &year, const QVariant &mdId)
{
    return Insert(QStringLiteral("album_info"),
                  {QStringLiteral("album"), QStringLiteral("yearreleased"), QStringLiteral("md_id"),
                   QStringLiteral("sortby"), QStringLiteral("date_added")},
                  {name, year, mdId, name, Text(QStringLiteral("2014-01-02 03:04:05Z"))});
}

qint64 TMvCentralDB::AddTrack(const QString &title, qint64 artistId, qint64 albumId)
{
    const qint64 track = Insert(QStringLiteral("track_info"), {QStringLiteral("track"), QStringLiteral("sortby")},
                                {Text(title), Text(title)});
    Insert(QStringLiteral("artist_info__track_info"), {QStringLiteral("track_info_id"), QStringLiteral("artist_info_id")},
           {track, artistId});
    // An albumId of 0 or less adds the track without an album link.
    if (albumId > 0)
        Insert(QStringLiteral("album_info__track_info"), {QStringLiteral("track_info_id"), QStringLiteral("album_info_id")},
               {track, albumId});
    return track;
}

// ---------------------------------------------------------------------------

QString ArtistName(int artist)
{
    // 7 gives "Artist 00007"; AlbumName(7, 3) gives "Album 00007-03".
    return QStringLiteral("Artist %1").arg(artist, 5, 10, QLatin1Char('0'));
}

QString AlbumName(int artist, int album)
{
    return QStringLiteral("Album %1-%2").arg(artist, 5, 10, QLatin1Char('0')).arg(album, 2, 10, QLatin1Char('0'));
}

QString SeriesName(int series)
{
    return QStringLiteral("Series %1").arg(series, 5, 10, QLatin1Char('0'));
}

QList<QPair<QString, QString>> GenerateMusic(TMusicDB &db, const TMusicScale &scale)
{
    QList<QPair<QString, QString>> albums;
    // One entry per album, returned as artist/album pairs in insertion order.
    albums.reserve(qsizetype(scale.artists) * scale.albumsPerArtist);
    // All rows of the run go into one transaction, committed at the end.
    db.Begin();
    for (int a = 1; a <= scale.artists; ++a) {
        const QString artist = ArtistName(a);
        db.AddAlbumArtist(artist);
        db.AddArtist(artist);
        for (int b = 1; b <= scale.albumsPerArtist; ++b) {
            const QString album = AlbumName(a, b);
            // Years cycle through 1960 to 2019: artist 1, album 2 gives 1963.
            const int year = 1960 + (a + b) % 60;
            // Every seventh album of an artist (b = 7, 14, ...) has two discs.
            const int discs = (b % 7 == 0) ? 2 : 1;
            // Artist and album fill %1 and %2 and the two-digit track number fills %3:
            // "\\NAS\Music\Artist 00001\Album 00001-01\01.flac".
            for (int t = 1; t <= scale.tracksPerAlbum; ++t)
                db.AddTrack({{artist},
                             {artist},
                             album,
                             QStringLiteral("Track %1").arg(t),
                             year,
                             discs,
                             QStringLiteral("\\\\NAS\\Music\\%1\\%2\\%3.flac").arg(artist, album).arg(t, 2, 10, QLatin1Char('0'))});
            // One albuminfo row per album, with the artist as both artist and album artist.
            db.AddAlbumInfo(album, artist, artist, year);
            albums.append({artist, album});
        }
    }
    db.Commit();
    return albums;
}

QList<int> GenerateTVSeries(TTVSeriesDB &db, int count, const QString &importPath, int seasons)
{
    QList<int> ids;
    ids.reserve(count);
    db.Begin();
    // A single import path is registered, and every episode file lies below it.
    db.AddImportPath(importPath);
    for (int s = 1; s <= count; ++s) {
        // Series IDs start at 70001, and first-aired years cycle through 1990 to 2019.
        const int id = 70000 + s;
        const QString name = SeriesName(s);
        db.AddSeries(id, name, QStringLiteral("%1-09-22").arg(1990 + s % 30));
        // Two episodes per season; series 1, season 1, episode 2 below "D:\TV" gives "D:\TV\Series
        // 00001\Season 01\Series 00001 S01E02.mkv", with the padded season filling both %3.
        for (int season = 1; season <= seasons; ++season)
            for (int episode = 1; episode <= 2; ++episode)
                db.AddEpisode(id, season, episode,
                              QStringLiteral("%1\\%2\\Season %3\\%2 S%3E%4.mkv")
                                  .arg(importPath, name)
                                  .arg(season, 2, 10, QLatin1Char('0'))
                                  .arg(episode, 2, 10, QLatin1Char('0')));
        ids.append(id);
    }
    db.Commit();
    return ids;
}

namespace {

QStringList CollectionsOf(int movie)
{
    // The tests run in order, so a number divisible by several takes the first: 970 gets
    // "unknown", 890 a single blank, 830 the name starting with », and other multiples of 10 get
    // "Collection n" with n = movie / 100 (20 gives "Collection 0", 150 "Collection 1"); all
    // others get none.
    if (movie % 97 == 0)
        return {QStringLiteral("unknown")};
    if (movie % 89 == 0)
        return {QStringLiteral(" ")};
    if (movie % 83 == 0)
        return {QStringLiteral("\u00BB Hidden")};
    if (movie % 10 == 0)
        return {QStringLiteral("Collection %1").arg(movie / 100)};
    return {};
}

QString MovieTitle(int movie)
{
    return QStringLiteral("Movie %1").arg(movie, 5, 10, QLatin1Char('0'));
}

} // namespace

void GenerateMovingPictures(TMovingPicturesDB &db, int count, const QString &movieRoot)
{
    db.Begin();
    for (int m = 1; m <= count; ++m) {
        const QString title = MovieTitle(m);
        TMPMovie movie;
        // IMDB IDs are "tt" plus 1000000 + m, so movie 1 gets "tt1000001"; years cycle through
        // 1970 to 2019.
        movie.imdb = QStringLiteral("tt%1").arg(1000000 + m);
        movie.title = title;
        movie.year = 1970 + m % 50;
        movie.certification = QStringLiteral("PG-13");
        // Movie 41 gets the studios "Studio 1" and "Pictures 7".
        movie.studios = {QStringLiteral("Studio %1").arg(m % 40), QStringLiteral("Pictures %1").arg(m % 17)};
        movie.collections = CollectionsOf(m);
        movie.media.push_back({QStringLiteral("%1\\%2\\%2.mkv").arg(movieRoot, title), QStringLiteral("1080p"),
                               QStringLiteral("AVC"), QStringLiteral("DTS"), QStringLiteral("5.1")});
        db.AddMovie(movie);
    }
    db.Commit();
}

void GenerateMyVideo(TMyVideoDB &db, int count, const QString &movieRoot)
{
    db.Begin();
    for (int m = 1; m <= count; ++m) {
        const QString title = MovieTitle(m);
        TMVMovie movie;
        movie.imdb = QStringLiteral("tt%1").arg(1000000 + m);
        movie.title = title;
        movie.year = 1970 + m % 50;
        // Every fourth movie gets "unknown" as its rating, and every fifth has no media info.
        movie.mpaa = m % 4 ? QStringLiteral("PG-13") : QStringLiteral("unknown");
        movie.studios = QStringLiteral("Studio %1 / Pictures %2").arg(m % 40).arg(m % 17);
        // Each movie lies in a folder named after its title: "\\NAS\Movies\Movie 00001\Movie
        // 00001.mkv" under the root BuildSampleLibrary passes.
        movie.file = QStringLiteral("%1\\%2\\%2.mkv").arg(movieRoot, title);
        if (m % 5)
            movie.media = TMediaInfo{QString(), QStringLiteral("1080p"), QStringLiteral("h264"), QStringLiteral("ac3"),
                                     QStringLiteral("5.1")};
        movie.collections = CollectionsOf(m);
        db.AddMovie(movie);
    }
    db.Commit();
}

void GenerateMvCentral(TMvCentralDB &db, int artists)
{
    db.Begin();
    for (int a = 1; a <= artists; ++a) {
        // Odd artists get a null md_id; even ones get an ID whose first group is the artist number
        // as eight hex digits, so artist 10 gives "0000000a-1111-4000-8000-000000000000".
        const QVariant mdId = a % 2 ? QVariant() : QVariant(QStringLiteral("%1-1111-4000-8000-000000000000").arg(a, 8, 16, QLatin1Char('0')));
        const qint64 artist = db.AddArtist(ArtistName(a), mdId);
        // Each artist gets one album and one track linked to both, and the album year is passed as
        // text.
        const qint64 album = db.AddAlbum(AlbumName(a, 1), QString::number(1990 + a % 30));
        db.AddTrack(QStringLiteral("Video %1").arg(a), artist, album);
    }
    db.Commit();
}

TSampleLibrary BuildSampleLibrary(const QString &root, int scale)
{
    // The five database files go into root/mc/, and the mapped media files go below root/media.
    const QString folder = root + QStringLiteral("/mc/");
    TSampleLibrary library;
    library.pathMap = PathMapFor(root + QStringLiteral("/media"));

    TTVSeriesDB tv(folder + QStringLiteral("TVSeriesDatabase4.db3"));
    // Sizes grow together: scale TV series, 5 x scale MovingPictures movies, 6 x scale MyVideo
    // movies, 2 x scale music artists and 3 x scale mvCentral artists.
    GenerateTVSeries(tv, scale, QStringLiteral("D:\\TV"));
    library.seriesDB = tv.Path();
    TMovingPicturesDB mp(folder + QStringLiteral("movingpictures.db3"));
    GenerateMovingPictures(mp, scale * 5, QStringLiteral("D:\\Movies"));
    library.movingPicturesDB = mp.Path();
    TMyVideoDB mv(folder + QStringLiteral("VideoDatabaseV5.db3"));
    GenerateMyVideo(mv, scale * 6, QStringLiteral("\\\\NAS\\Movies"));
    library.videoDB = mv.Path();
    TMusicDB music(folder + QStringLiteral("MusicDatabaseV13.db3"));
    GenerateMusic(music, {scale * 2, 3, 2});
    library.musicDB = music.Path();
    TMvCentralDB mvc(folder + QStringLiteral("mvCentral.db3"));
    GenerateMvCentral(mvc, scale * 3);
    // The databases stay open here and are closed by their destructors when this function returns.
    library.mvCentralDB = mvc.Path();

    // The files the rows name, so that jobs walking the disk find them.
    for (const auto &[db, sql] : {std::pair<TFixtureDB *, const char *>{&tv, "SELECT EpisodeFilename FROM local_episodes"},
                                  {&mp, "SELECT fullpath FROM local_media"},
                                  {&mv, "SELECT p.strPath || f.strFilename FROM files f JOIN path p ON p.idPath = f.idPath"}})
        for (const QString &file : db->Column(QString::fromLatin1(sql)))
            CreateMappedFile(file, library.pathMap);
    // The loop above reads back the Windows paths just written, for TV episodes, MovingPictures
    // media and MyVideo folder plus file name, and creates each one locally through the library's
    // path map.
    return library;
}

} // namespace QuorFixture
