#pragma once
// What the settings dialog proposes and shows without needing a window: the
// fill command's proposals below the media centre's folders, the previews of
// the fake-CD and music-video masks and command lines, and the rule that
// keeps folders below the program's own folder relative.

#include <QString>

#include <vector>

// The fill command's modes; the value is the tag of the command that asks for it.
enum class TFillMode {
    All = 900,      // the FILL button and "Fill all": every proposal is taken
    Empty = 901,    // "Fill empty": only empty fields take their proposal
    NotEmpty = 902, // "Fill not empty": only fields with a text take it
};

// The text a field gets from a fill: the proposal or its current text.
QString FillChoice(TFillMode mode, const QString &current, const QString &proposal);

// The media centre's database files, searched in its databases folder.
inline const QString cSeriesDatabaseMask = QStringLiteral("TVSeriesDatabase*.db3");
inline const QString cMovingPicturesMask = QStringLiteral("MovingPictures*.db3");
inline const QString cVideoDatabaseMask = QStringLiteral("VideoDatabase*.db3");
inline const QString cMusicDatabaseMask = QStringLiteral("MusicDatabase*.db3");
inline const QString cMvCentralMask = QStringLiteral("mvCentral*.db3");

// What the movie database field proposes while the MyFilms switch is on.
inline const QString cSelectMyFilms = QStringLiteral("Select MyFilms XML database");

// The name (without folder) of the last file matching `mask` in `folder`;
// empty when there is none or the folder is empty.
QString DatabaseFileIn(const QString &folder, const QString &mask);

// "No media-centre databases found in <folder>" when `folder` is set but holds
// none of the media centre's databases (TVSeries, movies, music, mvCentral);
// empty when it holds one, or is not set.
QString NoDatabasesNote(const QString &folder);

// A folder setting and the folder the fill proposes for it.
struct TFolderProposal {
    const char *setting;
    QString folder;
};

// The folders the picture-kind table proposes below `thumbsFolder`, one per
// folder setting that has a proposal, in the table's order.
std::vector<TFolderProposal> ThumbsFolderProposals(const QString &thumbsFolder);

// The picture folder of a fixed picture kind ("ArtistThumb", "AlbumCover")
// below `thumbsFolder`; empty when that is empty.
QString FixedThumbsFolder(const QString &thumbsFolder, const char *artKind);

// Which database the movies come from, as the dialog's switches say.
enum class TMovieDatabase { MyVideo, MovingPictures, MyFilms };

struct TFakeSourceProposal {
    QString source; // folder of the source pictures
    QString mask;   // their file mask
};

// The fake-CD sources proposed below `thumbsFolder`.
TFakeSourceProposal SeriesFakeSource(const QString &thumbsFolder);
TFakeSourceProposal MoviesFakeSource(const QString &thumbsFolder, TMovieDatabase database);
TFakeSourceProposal MusicFakeSource(const QString &thumbsFolder);

// The disc maker that comes with the program (QuorFakeCD, QuorFakeCD.exe on
// Windows), when it is installed beside the executable: its full path, else
// empty.
QString BundledFakeCDProgram();

// The file chooser's filter for programs: "*.exe" and "*.cmd" on Windows;
// elsewhere every file, as programs carry no extension there.
QString ProgramFileFilter();

// The folder the folder button stores for the folder the user chose: with a
// trailing delimiter, and relative when it lies below the program's folder.
QString FolderForField(const QString &chosen);

// Previews.  Placeholders are replaced in the lower-cased mask or parameters.

// The fake-CD program's command line: the program, a blank and its
// parameters with the placeholders shown by what they stand for.
QString FakeCommandPreview(const QString &program, const QString &parameters);

enum class TFakeSourceKind { Series, Movies, Music };

// Where the fake-CD maker looks for its source pictures: the source folder
// (the thumbs folder shown as "..") and the mask with its placeholders named.
QString FakeSourcePreview(TFakeSourceKind kind, const QString &source, const QString &mask, const QString &thumbsFolder);

// The music-video file name and the downloader's command line.
QString YoutubeFilePreview(const QString &mask);
QString YoutubeCommandPreview(const QString &program, const QString &parameters, const QString &mask);
