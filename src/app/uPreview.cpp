#include "app/uPreview.h"

#include "common/uConst.h"
#include "common/uTools.h"
#include "config/uSettings.h"

#include <QFileInfo>
#include <QSet>

namespace {

// Collects the files of one item; a name on an unset folder would be
// relative to the working folder, not a picture of the item, and is dropped.
class TFiles
{
public:
    void Add(const QString &folder, const QString &name)
    {
        if (!folder.isEmpty())
            m_files.append(IncludeTrailingPathDelimiter(folder) + name);
    }
    QStringList Files() const { return m_files; }

private:
    QStringList m_files;
};

QString safe(const QString &text)
{
    return SafeFileName(text, TSafeMode::FileName);
}

bool ok(const QString &state)
{
    return state == cStateOK;
}

// The season numbers of a series: Add split at "|", trimmed, empty ones dropped.
QStringList seasonsOf(const TDBData &item)
{
    QStringList seasons;
    const QStringList parts = item.Add.split(QLatin1Char('|'));
    for (const QString &part : parts)
        if (!part.trimmed().isEmpty())
            seasons.append(part.trimmed());
    return seasons;
}

void addSeasons(TFiles &files, const QString &seasonFolder, const TDBData &item)
{
    for (const QString &season : seasonsOf(item))
        files.Add(seasonFolder, item.ID + QStringLiteral("_s") + season + QStringLiteral(".png"));
}

} // namespace

QStringList PreviewFiles(TListTree tree, const TDBData &item)
{
    TFiles files;
    const QString png = QStringLiteral(".png");
    switch (tree) {
    case ltSeries:
        if (ok(item.HCA))
            files.Add(SeriesFolder, item.ID + png);
        if (ok(item.HCL))
            files.Add(SeriesLFolder, item.ID + png);
        if (ok(item.HCD)) {
            files.Add(SeriesCFolder, item.ID + png);
            addSeasons(files, SeasonCFolder, item);
        }
        if (ok(item.HBP)) {
            files.Add(SeriesBFolder, item.ID + png);
            addSeasons(files, SeasonBFolder, item);
        }
        if (ok(item.HAC))
            files.Add(SeriesCharFolder, item.ID + png);
        break;
    case ltMovies:
        if (ok(item.HCA))
            files.Add(MoviesFolder, item.ID + png);
        if (ok(item.HCL))
            files.Add(MoviesLFolder, item.ID + png);
        if (ok(item.HCD))
            files.Add(MoviesCFolder, item.ID + png);
        if (ok(item.HBP))
            files.Add(MoviesBFolder, item.ID + png);
        break;
    case ltCollections:
        if (ok(item.HCA))
            files.Add(MoviesCollectionsFolder, safe(item.Name) + png);
        if (ok(item.HCL))
            files.Add(MoviesCollectionsLFolder, safe(item.Name) + png);
        if (ok(item.HCD))
            files.Add(MoviesCollectionsCFolder, safe(item.Name) + png);
        if (ok(item.HFC))
            files.Add(MoviesCollectionsPFolder, safe(item.Name) + QStringLiteral("L.jpg"));
        if (ok(item.HBP))
            files.Add(MoviesCollectionsBFolder, safe(item.Name) + png);
        break;
    case ltArtists:
        if (ok(item.HCA))
            files.Add(MusicFolder, safe(item.Name) + png);
        if (ok(item.HBP))
            files.Add(MusicFolderBanner, safe(item.Name) + png);
        break;
    case ltAlbums: {
        if (ok(item.HCD)) {
            files.Add(MusicFolderAlbums, safe(item.Name) + png);
            bool isNumber = false;
            const int discs = item.HFA.toInt(&isNumber);
            for (int disc = 1; isNumber && disc <= discs && discs > 1; ++disc) {
                const QString name = safe(item.Name) + QStringLiteral(".CD") + QString::number(disc) + png;
                if (!MusicFolderAlbums.isEmpty()
                    && QFileInfo::exists(IncludeTrailingPathDelimiter(MusicFolderAlbums) + name))
                    files.Add(MusicFolderAlbums, name);
            }
        }
        if (ok(item.HAC)) {
            const qsizetype bar = item.Add.indexOf(QLatin1Char('|'));
            const QString artist = bar < 0 ? item.Add : item.Add.left(bar);
            const QString album = bar < 0 ? QString() : item.Add.mid(bar + 1);
            // The cover's state is shown whatever MusicAlbumCover says, so its
            // folder is the fixed one, as the reader takes it.
            if (const TPictureKind *covers = FindPictureKind(gdbMusicAlbums, QLatin1String("AlbumCover")))
                files.Add(FixedPictureFolder(*covers),
                          safe(artist) + QLatin1Char('-') + safe(album) + QStringLiteral("L.jpg"));
        }
        break;
    }
    case ltClean:
    case ltDBs:
    case ltEditor:
        break;
    }
    return files.Files();
}

QStringList ExistingFilesOnce(const QStringList &files)
{
    QStringList existing;
    QSet<QString> seen;
    for (const QString &file : files) {
        const QString canonical = QFileInfo(file).canonicalFilePath(); // empty when missing
        if (!canonical.isEmpty() && QFileInfo(canonical).isFile() && !seen.contains(canonical)) {
            seen.insert(canonical);
            existing.append(file);
        }
    }
    return existing;
}
