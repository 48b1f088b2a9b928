#include "app/uPreview.h"

#include "common/uConst.h"
#include "common/uPicturePaths.h"

#include <QFileInfo>
#include <QSet>

namespace {

// Which pictures Preview opens, in order: the picture kind and the state
// field that says whether it is there.  A kind's state is its own field,
// except the seasons', which follow the series picture of the same field.
struct TPreviewStep {
    TGetDB mediaKind;
    const char *artKind;
    QString TDBData::*state;
};

const TPreviewStep cPreviewSteps[] = {
    {gdbSeries, "ClearArt", &TDBData::HCA},
    {gdbSeries, "ClearLogo", &TDBData::HCL},
    {gdbSeries, "CDArt", &TDBData::HCD},
    {gdbSeasons, "CDArt", &TDBData::HCD},
    {gdbSeries, "Banner", &TDBData::HBP},
    {gdbSeasons, "Banner", &TDBData::HBP},
    {gdbSeries, "CharacterArt", &TDBData::HAC},
    {gdbMovies, "ClearArt", &TDBData::HCA},
    {gdbMovies, "ClearLogo", &TDBData::HCL},
    {gdbMovies, "CDArt", &TDBData::HCD},
    {gdbMovies, "Banner", &TDBData::HBP},
    {gdbMoviesCollections, "ClearArt", &TDBData::HCA},
    {gdbMoviesCollections, "ClearLogo", &TDBData::HCL},
    {gdbMoviesCollections, "CDArt", &TDBData::HCD},
    {gdbMoviesCollections, "Poster", &TDBData::HFC},
    {gdbMoviesCollections, "Banner", &TDBData::HBP},
    {gdbMusic, "ClearArt", &TDBData::HCA},
    {gdbMusic, "Banner", &TDBData::HBP},
    {gdbMusicAlbums, "CDArt", &TDBData::HCD},
    {gdbMusicAlbums, "AlbumCover", &TDBData::HAC},
};

TGetDB MediaKindOf(TListTree tree)
{
    switch (tree) {
    case ltSeries:
        return gdbSeries;
    case ltMovies:
        return gdbMovies;
    case ltCollections:
        return gdbMoviesCollections;
    case ltArtists:
        return gdbMusic;
    case ltAlbums:
        return gdbMusicAlbums;
    case ltClean:
    case ltDBs:
    case ltEditor:
        break;
    }
    return gdbSeasons; // no list of its own: nothing to preview
}

} // namespace

QStringList PreviewFiles(TListTree tree, const TDBData &item)
{
    const TGetDB mediaKind = MediaKindOf(tree);
    QStringList files;
    for (const TPreviewStep &step : cPreviewSteps) {
        const bool seasons = step.mediaKind == gdbSeasons;
        if ((seasons ? mediaKind != gdbSeries : step.mediaKind != mediaKind) || item.*step.state != cStateOK)
            continue;
        const TPictureKind *kind = FindPictureKind(step.mediaKind, QLatin1String(step.artKind));
        // The states are shown whatever a fixed folder's switch says (as the
        // reader takes them), so their files are looked for there too.  A
        // kind that is not configured has no folder and opens nothing.
        const QString folder = kind ? PictureFolderNow(*kind, TPictureSwitch::Ignored) : QString();
        if (folder.isEmpty())
            continue;
        if (seasons) {
            for (const QString &season : SeasonsOf(item))
                if (const QString name = SeasonPictureName(*kind, item, season); !name.isEmpty())
                    files.append(folder + name);
            continue;
        }
        if (const QString name = PictureFileName(*kind, item); !name.isEmpty())
            files.append(folder + name);
        // The further discs of an album, those that are there.
        const int discs = step.mediaKind == gdbMusicAlbums && step.state == &TDBData::HCD ? DiscCountOf(item) : 0;
        for (int disc = 1; discs > 1 && disc <= discs; ++disc) {
            const QString name = DiscPictureName(*kind, item, disc);
            if (!name.isEmpty() && QFileInfo::exists(folder + name))
                files.append(folder + name);
        }
    }
    return files;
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
