// The art plans of music artists and albums: logos, banners, thumbnails,
// backgrounds, covers and disc pictures.
#include "artwork/uInternet.h"

#include "common/uConst.h"
#include "common/uLogging.h"
#include "common/uPicturePaths.h"
#include "common/uTools.h"
#include "config/uSettings.h"
#include "fakecd/uFakeCD.h"
#include "library/uItemList.h"
#include "store/uFakeCDRecords.h"
#include "store/uMusic.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace {

const TPictureKind &MusicKind(TGetDB mediaKind, const char *pictureKind)
{
    const TPictureKind *kind = FindPictureKind(mediaKind, QLatin1String(pictureKind));
    Q_ASSERT(kind);
    return *kind;
}

// One picture of a music plan: picked by `query` from the reply and saved as
// the main picture (and small copy) of `kind`.
TSaveOutcome SaveMusicPicture(TArtJob &job, int row, const TPictureKind &kind, const QString &artName,
                              const TArtQuery &query, const QString &reply, const TStateField &state)
{
    const TDBData &item = job.list.Item(row);
    TArtPicture picture;
    picture.mediaKind = job.mediaKind;
    picture.artName = artName;
    picture.url = PickArtURL(query, reply);
    picture.folder = PictureFolderNow(kind);
    picture.target = PicturePath(kind, item);
    if (const QString thumb = PictureThumbName(kind, item); !thumb.isEmpty())
        picture.thumbTarget = picture.folder + thumb;
    return SaveArtPicture(job.client, picture, state);
}

// The background record's key: the picture's full path without the thumbs
// folder, so that the records survive a move of the thumbs folder.
QString BackgroundRecordKey(const QString &target)
{
    QString key = QDir::toNativeSeparators(QFileInfo(target).absoluteFilePath());
    const QString thumbs = ReplacePathPlaceholders(ThumbsFolder, TMaskKind::Folder);
    if (!thumbs.trimmed().isEmpty())
        key.remove(IncludeTrailingPathDelimiter(QDir::toNativeSeparators(QFileInfo(thumbs).absoluteFilePath())),
                   Qt::CaseInsensitive);
    return key;
}

// Whether a reply's picture id has the form fanart.tv gives its ids: digits,
// or a short token of letters, digits, "_" and "-".  The id becomes part of a
// file name and of a stored path, so anything else (a delimiter, "..", a
// drive or stream colon) is refused.
bool UsablePictureID(const QString &id)
{
    static const QRegularExpression form(QStringLiteral("\\A(?:[0-9]+|[A-Za-z0-9_-]{1,64})\\z"));
    return form.match(id).hasMatch();
}

// The folder part of the background setting (a name prefix): up to and with
// its last delimiter.  Taken from the setting alone, so no reply text can
// choose the folder a picture is saved in.
QString BackgroundFolderSetting()
{
    const qsizetype last =
        std::max(MusicFolderBackground.lastIndexOf(QLatin1Char('/')), MusicFolderBackground.lastIndexOf(QLatin1Char('\\')));
    return last < 0 ? QString() : MusicFolderBackground.left(last + 1);
}

void Backgrounds(TArtJob &job, int row, const QString &reply)
{
    const TPictureKind &kind = MusicKind(gdbMusic, "Background");
    const QString prefix = PictureFolderNow(kind);
    if (prefix.isEmpty())
        return;
    const TDBData item = job.list.Item(row);
    bool listed = false;
    try {
        const QStringList entries =
            ListArtURLs(job.Query(QStringLiteral("artistbackground"), QString(), TLanguageRule::Free), reply,
                        MusicBackCount);
        listed = true;
        if (entries.isEmpty()) {
            WriteLog(4, QStringLiteral("  Background: Empty URLs list for ") + item.ID + QLatin1Char(' ') + item.Name);
            return;
        }
        const TStateField state(job.list, row, &TDBData::HFA);
        const QString countMask = prefix + PictureFileKey(gdbMusic, item) + QStringLiteral("*.jpg");
        for (const QString &entry : entries) {
            if (JobStopped())
                break;
            const QString id = ArtEntryID(entry);
            if (!UsablePictureID(id)) {
                WriteLog(4, QStringLiteral("  Background: Wrong picture id [") + id + QStringLiteral("] ")
                                + ArtEntryURL(entry) + QStringLiteral(" skipped."));
                continue;
            }
            const QString target = prefix + BackgroundPictureName(item, id);
            const QString record = BackgroundRecordKey(target);
            if (QFileInfo::exists(target) || HasBackground(item.Name, record, gdbMusic)) {
                WriteLog(4, QStringLiteral("  [SE]: ") + target + QStringLiteral(" already have/downloaded."));
            } else {
                TArtPicture picture;
                picture.mediaKind = gdbMusic;
                picture.artName = QStringLiteral("Background");
                picture.url = ArtEntryURL(entry);
                picture.folder = BackgroundFolderSetting();
                picture.target = target;
                if (SaveArtPicture(job.client, picture, state) == TSaveOutcome::Saved) {
                    NewArtistBackdrops = true;
                    AddBackground(item.Name, record, gdbMusic);
                }
            }
            state.Set(QString::number(CountFiles(countMask)));
        }
    } catch (const TWebStopped &) {
        throw;
    } catch (const std::exception &) {
        WriteLog(4, QStringLiteral("  Background: Problem with URLs list for ") + item.ID + QLatin1Char(' ') + item.Name
                        + QLatin1Char(' ') + (listed ? QStringLiteral("True False") : QStringLiteral("False True")));
    }
}

void Discs(TArtJob &job, int row, const QString &reply)
{
    const TPictureKind &kind = MusicKind(gdbMusicAlbums, "CDArt");
    const TStateField state(job.list, row, &TDBData::HCD);
    if (!job.Wanted(PictureFolder(kind), state.Value()))
        return;
    const bool fakeHooks = FakeCD && FakeCDMusic && !FakeProgram.isEmpty();
    const bool fakeRecorded = FakeCD && FakeCDMusic && HasFakeCD(job.list.Item(row).Name, gdbMusicAlbums);
    if (KeptInUpdate(job, row, QStringLiteral("CD"), PicturePath(kind, job.list.Item(row)), fakeRecorded)) {
        state.Set(cStateOK);
    } else {
        const TSaveOutcome outcome =
            SaveMusicPicture(job, row, kind, QStringLiteral("CD"),
                             job.Query(QStringLiteral("cdart"), QString(), TLanguageRule::Free), reply, state);
        if (outcome == TSaveOutcome::Stopped)
            return;
        if (fakeHooks && outcome == TSaveOutcome::Saved)
            ForgetFakeCD(job.list.Item(row).Name, gdbMusicAlbums);
        else if (fakeHooks)
            MakeRecordedFakeCD(job, row);
    }

    const TDBData item = job.list.Item(row);
    const int discs = DiscCountOf(item);
    const QString folder = PictureFolderNow(kind);
    for (int disc = 1; discs > 1 && disc <= discs; ++disc) {
        const QString name = DiscPictureName(kind, item, disc);
        if (name.isEmpty())
            break;
        const QString target = folder + name;
        const QString artName = QStringLiteral("CD.[%1]").arg(disc);
        if (KeptInUpdate(job, row, artName, target, false))
            continue;
        TArtQuery query = job.Query(QStringLiteral("cdart"), QString(), TLanguageRule::Free);
        query.number = disc;
        query.numberKey = QStringLiteral("disc");
        if (SaveExtraPicture(job, row, artName, query, reply, folder, target) == TSaveOutcome::Stopped)
            return;
    }
}

} // namespace

void RunArtistPlan(TArtJob &job, int row, const QString &reply)
{
    // The update method keeps a logo or banner on disk whatever its state
    // says (a MusicBrainz look-up leaves HCA "-" behind it), as it keeps the
    // pictures of every other kind.
    const TPictureKind &logo = MusicKind(gdbMusic, "ClearArt");
    if (const TStateField state(job.list, row, &TDBData::HCA); job.Wanted(PictureFolder(logo), state.Value())) {
        if (KeptInUpdate(job, row, QStringLiteral("ClearArt"), PicturePath(logo, job.list.Item(row)), false)) {
            state.Set(cStateOK);
        } else {
            const TArtQuery query =
                job.hd ? job.Query(QStringLiteral("hdmusiclogo"), QStringLiteral("musiclogo"), TLanguageRule::Free)
                       : job.Query(QStringLiteral("musiclogo"), QStringLiteral("hdmusiclogo"), TLanguageRule::Free);
            SaveMusicPicture(job, row, logo, QStringLiteral("ClearArt"), query, reply, state);
        }
    }

    const TPictureKind &banner = MusicKind(gdbMusic, "Banner");
    if (const TStateField state(job.list, row, &TDBData::HBP); job.Wanted(PictureFolder(banner), state.Value())) {
        if (KeptInUpdate(job, row, QStringLiteral("Banner"), PicturePath(banner, job.list.Item(row)), false))
            state.Set(cStateOK);
        else
            SaveMusicPicture(job, row, banner, QStringLiteral("Banner"),
                             job.Query(QStringLiteral("musicbanner"), QString(), TLanguageRule::Free), reply, state);
    }

    // An artist's thumbnail the user has is never replaced, in any method.
    const TPictureKind &thumb = MusicKind(gdbMusic, "ArtistThumb");
    const QString thumbPath = PicturePath(thumb, job.list.Item(row));
    if (!thumbPath.isEmpty() && !QFileInfo::exists(thumbPath)) {
        QString own;
        SaveMusicPicture(job, row, thumb, QStringLiteral("Artist"),
                         job.Query(QStringLiteral("artistthumb"), QString(), TLanguageRule::Free), reply,
                         TStateField(job.list, row, own));
    }

    Backgrounds(job, row, reply);
}

void RunAlbumPlan(TArtJob &job, int row, const QString &reply)
{
    const TPictureKind &cover = MusicKind(gdbMusicAlbums, "AlbumCover");
    if (!PictureFolderNow(cover).isEmpty() && (job.method != dmUpdate || job.list.Item(row).HAC != cStateOK))
        SaveMusicPicture(job, row, cover, QStringLiteral("AlbumCover"),
                         job.Query(QStringLiteral("albumcover"), QString(), TLanguageRule::Free), reply,
                         TStateField(job.list, row, &TDBData::HAC));
    Discs(job, row, reply);
}
