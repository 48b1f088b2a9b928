#include "pane/uPanePictures.h"

#include "common/uConst.h"
#include "common/uPicturePaths.h"

namespace {

// The art names the pane shows, by the picture kinds' art kind.
struct TArtCaption {
    const char *artKind;
    const char *caption;       // the item's own picture
    const char *seasonCaption; // a season's picture ("%1" the season), or nullptr
};

const TArtCaption cArtCaptions[] = {
    {"ClearArt", "ClearArt", nullptr},
    {"ClearLogo", "ClearLogo", nullptr},
    {"CDArt", "Disc", "Season %1 disc"},
    {"Banner", "Banner", "Season %1 banner"},
    {"CharacterArt", "Character", nullptr},
    {"Poster", "Poster", nullptr},
    {"AlbumCover", "Cover", nullptr},
    {"Background", "Background", nullptr},
};

const TArtCaption *captionOf(const TPictureKind &kind)
{
    for (const TArtCaption &row : cArtCaptions)
        if (QLatin1String(row.artKind) == QLatin1String(kind.artKind))
            return &row;
    return nullptr; // a kind no state names (the artist's thumbnail)
}

// The state that names a kind's pictures for an item of `mediaKind`: the
// kind's own field; for the seasons the series' field of the same art; for
// the backgrounds their count.  Null when no state names the kind.
QString TDBData::*stateOf(const TPictureKind &kind, TGetDB mediaKind)
{
    if (kind.mediaKind == gdbSeasons && mediaKind == gdbSeries) {
        const TPictureKind *series = FindPictureKind(gdbSeries, QLatin1String(kind.artKind));
        return series ? series->state : nullptr;
    }
    if (kind.mediaKind != mediaKind)
        return nullptr;
    if (kind.mediaKind == gdbMusic && QLatin1String(kind.artKind) == QLatin1String("Background"))
        return &TDBData::HFA;
    return kind.state;
}

} // namespace

std::vector<TPanePicture> PanePictures(TListTree tree, const TDBData &item)
{
    std::vector<TPanePicture> pictures;
    if (tree < ltSeries || tree >= cMediaTreeCount)
        return pictures;
    const auto mediaKind = TGetDB(tree); // the media lists' tabs are in media kind order
    for (const TPictureKind &kind : PictureKinds()) {
        QString TDBData::*state = stateOf(kind, mediaKind);
        const TArtCaption *caption = captionOf(kind);
        if (!state || !caption || (item.*state).isEmpty())
            continue;
        // The states are shown whatever a fixed folder's switch says (as the
        // reader takes them), so the pictures are looked for there too.
        const QString folder = PictureFolderNow(kind, TPictureSwitch::Ignored);
        if (folder.isEmpty())
            continue;
        const QString text = QString::fromLatin1(caption->caption);
        if (kind.mediaKind == gdbSeasons) {
            for (const QString &season : SeasonsOf(item))
                if (const QString name = SeasonPictureName(kind, item, season); !name.isEmpty())
                    pictures.push_back({QString::fromLatin1(caption->seasonCaption).arg(season), folder + name, {}});
            continue;
        }
        if (state == &TDBData::HFA && mediaKind == gdbMusic) {
            if (const QString key = PictureFileKey(mediaKind, item); !key.isEmpty())
                pictures.push_back({text, folder, key});
            continue;
        }
        const QString name = PictureFileName(kind, item);
        if (name.isEmpty())
            continue;
        pictures.push_back({text, folder + name, {}});
        // An album of several discs has a picture per disc besides its own.
        const int discs = mediaKind == gdbMusicAlbums && state == &TDBData::HCD ? DiscCountOf(item) : 0;
        for (int disc = 1; discs > 1 && disc <= discs; ++disc)
            if (const QString discName = DiscPictureName(kind, item, disc); !discName.isEmpty())
                pictures.push_back({text + QLatin1Char(' ') + QString::number(disc), folder + discName, {}});
    }
    return pictures;
}
