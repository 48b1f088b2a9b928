/*
 * Builds picture file names and folders from a picture-kind record and an item record, and checks
 * for or deletes those files. A key comes from PictureFileKey or PictureKey, and the name builders
 * add the kind's suffixes to it. PictureFolderNow supplies the folder, and PicturePath joins the
 * two. An empty key or folder carries through as an empty result rather than a bare name.
 * PictureState and TPictureStates report cStateOK or cStateMissing. DeleteItemPictures walks every
 * kind of a media kind and removes the files these names point to.
 */
#include "common/uPicturePaths.h"

#include "common/uTools.h"

#include <QDir>
#include <QFileInfo>

namespace {

bool IsArt(const TPictureKind &kind, TGetDB mediaKind, QLatin1String artKind)
{
    // The art kind is compared as exact text with the kind's Latin-1 string.
    return kind.mediaKind == mediaKind && artKind == QLatin1String(kind.artKind);
}

// The background setting is the start of the file names, not a folder.
bool IsNamePrefix(const TPictureKind &kind)
{
    return IsArt(kind, gdbMusic, QLatin1String("Background"));
}

// Season pictures and backgrounds have no one file per item: their names
// carry a season or a picture id.
bool HasMainPicture(const TPictureKind &kind)
{
    // A season kind, or the music background kind, has no file named after the key alone.
    return kind.mediaKind != gdbSeasons && !IsNamePrefix(kind);
}

bool HasDiscs(const TPictureKind &kind)
{
    // Only the music album kind with art kind "CDArt" has disc pictures.
    return IsArt(kind, gdbMusicAlbums, QLatin1String("CDArt"));
}

QString Safe(const QString &text)
{
    return SafeFileName(text, TSafeMode::FileName);
}

} // namespace

QString PictureFileKey(TGetDB mediaKind, const TDBData &item)
{
    switch (mediaKind) {
    case gdbSeries:
    case gdbSeasons:
    case gdbMovies:
        return Safe(item.ID);
    case gdbMoviesCollections:
    case gdbMusic:
    case gdbMusicAlbums:
        break;
    }
    // Collections, artists and albums fall through to the name.
    return Safe(item.Name);
}

QString PictureKey(const TPictureKind &kind, const TDBData &item)
{
    // The other key kind takes the album's Add.
    if (kind.key == TPictureKey::Item)
        return PictureFileKey(kind.mediaKind, item);
    // An album's Add is "artist|album" (a "|" inside the artist's name was
    // made "_" by the reader).
    const qsizetype bar = item.Add.indexOf(QLatin1Char('|'));
    // Add "Queen|Innuendo" gives "Queen-Innuendo"; with no bar, "Queen" gives "Queen-"; "|X" gives
    // "-X". These examples assume names that Safe leaves unchanged.
    const QString artist = Safe(bar < 0 ? item.Add : item.Add.left(bar));
    const QString album = Safe(bar < 0 ? QString() : item.Add.mid(bar + 1));
    if (artist.isEmpty() && album.isEmpty())
        return QString();
    return artist + QLatin1Char('-') + album;
}

QString PictureFolderNow(const TPictureKind &kind, TPictureSwitch rule)
{
    // Ignored has effect only for a kind without a folder setting, which then reads its fixed
    // folder.
    const QString setting =
        rule == TPictureSwitch::Ignored && !kind.folderSetting ? FixedPictureFolder(kind) : PictureFolder(kind);
    // A blank or whitespace-only setting means the kind is off.
    if (setting.trimmed().isEmpty())
        return QString();
    // Background settings use the file mask kind, so no delimiter is added after the prefix.
    return ReplacePathPlaceholders(setting, IsNamePrefix(kind) ? TMaskKind::File : TMaskKind::Folder);
}

QString PictureFileName(const TPictureKind &kind, const QString &key)
{
    if (key.isEmpty() || !HasMainPicture(kind))
        return QString();
    return key + QLatin1String(kind.fileSuffix);
}

QString PictureFileName(const TPictureKind &kind, const TDBData &item)
{
    return PictureFileName(kind, PictureKey(kind, item));
}

QString PictureThumbName(const TPictureKind &kind, const TDBData &item)
{
    const QString key = PictureKey(kind, item);
    // A null thumbSuffix means the kind keeps no small copy.
    if (key.isEmpty() || !kind.thumbSuffix)
        return QString();
    return key + QLatin1String(kind.thumbSuffix);
}

QString SeasonPictureName(const TPictureKind &kind, const TDBData &series, const QString &season)
{
    const QString key = PictureFileKey(gdbSeasons, series);
    // Season texts come from the media centre's database like names do.
    const QString safeSeason = Safe(season);
    if (key.isEmpty() || safeSeason.isEmpty())
        return QString();
    // Key "75682" with season "1" and suffix ".png" gives "75682_s1.png".
    return key + QStringLiteral("_s") + safeSeason + QLatin1String(kind.fileSuffix);
}

QString DiscPictureName(const TPictureKind &kind, const TDBData &album, int disc)
{
    const QString key = PictureKey(kind, album);
    if (key.isEmpty())
        return QString();
    // Disc 2 gives key + ".CD2" + suffix.
    return key + QStringLiteral(".CD") + QString::number(disc) + QLatin1String(kind.fileSuffix);
}

QString BackgroundPictureName(const TDBData &artist, const QString &pictureID)
{
    const QString key = PictureFileKey(gdbMusic, artist);
    if (key.isEmpty())
        return QString();
    // Picture id "123" gives "Queen (123).jpg"; an empty id gives "Queen.jpg".
    return key + (pictureID.isEmpty() ? QString() : QStringLiteral(" (") + pictureID + QLatin1Char(')'))
           + QStringLiteral(".jpg");
}

QStringList SeasonsOf(const TDBData &series)
{
    QStringList seasons;
    // An Add of "1| 2||3 " gives "1", "2" and "3".
    for (const QString &part : series.Add.split(QLatin1Char('|'))) {
        const QString season = part.trimmed();
        if (!season.isEmpty())
            seasons.append(season);
    }
    return seasons;
}

int DiscCountOf(const TDBData &album)
{
    bool isNumber = false;
    // HFA " 3 " gives 3, and "two" gives 0.
    const int count = album.HFA.trimmed().toInt(&isNumber);
    return isNumber ? count : 0;
}

QStringList ItemPictureNames(const TPictureKind &kind, const TDBData &item)
{
    QStringList names;
    for (const QString &name : {PictureFileName(kind, item), PictureThumbName(kind, item)})
        if (!name.isEmpty())
            names.append(name);
    if (kind.mediaKind == gdbSeasons) {
        for (const QString &season : SeasonsOf(item))
            if (const QString name = SeasonPictureName(kind, item, season); !name.isEmpty())
                names.append(name);
    } else if (HasDiscs(kind)) {
        const int discs = DiscCountOf(item);
        // Only albums with two or more discs get disc names, numbered from 1: a count of 3 gives
        // ".CD1" through ".CD3".
        for (int disc = 1; discs > 1 && disc <= discs; ++disc)
            if (const QString name = DiscPictureName(kind, item, disc); !name.isEmpty())
                names.append(name);
    }
    return names;
}

QString PicturePath(const TPictureKind &kind, const TDBData &item, TPictureSwitch rule)
{
    const QString name = PictureFileName(kind, item);
    // The folder is only worked out when a name exists.
    const QString folder = name.isEmpty() ? QString() : PictureFolderNow(kind, rule);
    return folder.isEmpty() ? QString() : folder + name;
}

QString PicturePath(TGetDB mediaKind, QLatin1String artKind, const TDBData &item, TPictureSwitch rule)
{
    // An unknown media or art kind gives an empty path.
    const TPictureKind *kind = FindPictureKind(mediaKind, artKind);
    return kind ? PicturePath(*kind, item, rule) : QString();
}

QString PictureState(const QString &folder, const QString &fileName)
{
    if (folder.isEmpty())
        return QString();
    if (fileName.isEmpty())
        return cStateMissing;
    return QFileInfo::exists(folder + fileName) ? cStateOK : cStateMissing;
}

// The probe is given the folder once, so each later check needs only a key and a suffix.
TPictureStates::TPictureStates(const QString &folder)
    : m_folder(folder)
    , m_probe(folder)
{
}

QString TPictureStates::State(const TPictureKind &kind, const QString &key) const
{
    // PictureState(m_folder, PictureFileName(kind, key)), without making the
    // name: the reader asks this for every picture of every item.
    if (m_folder.isEmpty())
        return QString();
    if (key.isEmpty() || !HasMainPicture(kind))
        return cStateMissing;
    // Key and suffix go to the probe separately, so no joined name is built per call.
    return m_probe.Exists(key, QLatin1String(kind.fileSuffix)) ? cStateOK : cStateMissing;
}

QStringList BackgroundPicturePaths(const QString &prefix, const QString &key)
{
    QStringList paths;
    if (prefix.isEmpty() || key.isEmpty())
        return paths;
    // The setting is a plain prefix: what follows its last delimiter starts
    // the file names.
    const QFileInfo start(QDir::current().absoluteFilePath(prefix + QLatin1Char('x')));
    const QString namePrefix = start.fileName().chopped(1);
    // Hidden files count too, and entries come sorted by name.
    const QStringList entries = QDir(start.absolutePath()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString &entry : entries) {
        // The name prefix matches case-insensitively. The path is rebuilt from the prefix as
        // given, not from the absolute folder.
        if (entry.startsWith(namePrefix, Qt::CaseInsensitive) && IsBackgroundFileOf(entry.mid(namePrefix.size()), key))
            paths.append(prefix + entry.mid(namePrefix.size()));
    }
    return paths;
}

void DeleteItemPictures(TGetDB mediaKind, const TDBData &item, const QString &label)
{
    for (const TPictureKind &kind : PictureKinds()) {
        if (kind.mediaKind != mediaKind)
            continue;
        // The default rule applies, so kinds whose switch is off are skipped.
        const QString folder = PictureFolderNow(kind);
        if (folder.isEmpty())
            continue;
        if (IsNamePrefix(kind)) {
            for (const QString &path : BackgroundPicturePaths(folder, PictureFileKey(mediaKind, item)))
                DeletePath(path, label);
            continue;
        }
        // Only names that exist as regular files are deleted.
        for (const QString &name : ItemPictureNames(kind, item))
            if (QFileInfo(folder + name).isFile())
                DeletePath(folder + name, label);
    }
}
