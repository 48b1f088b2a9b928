#pragma once
// Where an item's pictures lie.  Every part of the program that saves, looks
// for, shows, counts or deletes a picture of a library item builds its name
// and folder here, so that the file one part writes is the file every other
// part finds.
//
// Contract:
// - A folder is the folder setting as it is now: the placeholders of a path
//   mask (%YYYY, %MM, %DD, %COMP) replaced with today's values, with a
//   trailing delimiter.  Nothing here creates a folder; whoever writes a
//   picture creates its folder with ExpandPathMask, which gives the same path.
//   Only DeleteItemPictures changes anything on disk.
// - An empty folder means the picture kind is switched off, and every path
//   built on it is empty too: never a bare name that would resolve against
//   the working folder.
// - File keys are the item's ID or name made safe for a file name, exactly
//   as saving names the file (an ID "tt0078748 " is saved and found as
//   "tt0078748.png").
// - An item without a key (blank ID or name) owns no file: its names and
//   paths are empty.
//
// The picture kinds themselves (which folder setting, which state field,
// which suffixes) are the table PictureKinds() of common/uConst.h.

#include "common/uConst.h"
#include "platform/uPlatform.h"

#include <QString>
#include <QStringList>

// The file key of an item of a media kind: the ID for series, seasons (the
// series item) and movies, the name for collections, artists and albums; made
// safe as a file name (plain mode).
QString PictureFileKey(TGetDB mediaKind, const TDBData &item);

// The key a picture kind names its files after (PictureFileKey, or an album
// cover's "<safe artist>-<safe album>" taken from the album's Add).
QString PictureKey(const TPictureKind &kind, const TDBData &item);

// Whether a fixed folder's switch (MusicArtist, MusicAlbumCover) counts.
enum class TPictureSwitch {
    Honoured, // a fixed folder whose switch is off is no folder: the pictures are not kept
    Ignored,  // the fixed folder whatever its switch says: the readers show those states anyway
};

// The folder of a picture kind now; empty when the kind is switched off.  The
// background kind's setting is a name prefix, not a folder: it comes back
// with its placeholders replaced but without an added delimiter.
QString PictureFolderNow(const TPictureKind &kind, TPictureSwitch rule = TPictureSwitch::Honoured);

// File names, without folder; empty when the key is empty.
//   main picture:  key + suffix ("75682.png", "Alien CollectionL.jpg"); empty
//                  for season kinds and backgrounds (see below)
//   small copy:    key + ".jpg" for the kinds that keep one, else empty
//   season:        ID + "_s" + season + ".png" (season kinds; the season
//                  text made safe like a name)
//   further disc:  key + ".CD" + disc + ".png" (the album disc kind)
//   background:    key + " (" + picture id + ").jpg", or key + ".jpg" without
//                  an id (IsBackgroundFileOf recognises both)
QString PictureFileName(const TPictureKind &kind, const QString &key);
QString PictureFileName(const TPictureKind &kind, const TDBData &item);
QString PictureThumbName(const TPictureKind &kind, const TDBData &item);
QString SeasonPictureName(const TPictureKind &kind, const TDBData &series, const QString &season);
QString DiscPictureName(const TPictureKind &kind, const TDBData &album, int disc);
QString BackgroundPictureName(const TDBData &artist, const QString &pictureID);

// The seasons of a series: Add split at "|", trimmed, empty ones dropped.
QStringList SeasonsOf(const TDBData &series);
// The disc count of an album: HFA as an integer, 0 when it is not one.
int DiscCountOf(const TDBData &album);

// Every file the item owns in the folder of `kind`, without folder, in this
// order: the main picture, its small copy, then one per season (season kinds)
// or, for an album with more than one disc, one per further disc.
// Backgrounds are not listed (their names carry picture ids).
QStringList ItemPictureNames(const TPictureKind &kind, const TDBData &item);

// The full path of the item's main picture of a kind now; empty when the
// kind is off (or unknown) or the item has no key.
QString PicturePath(const TPictureKind &kind, const TDBData &item,
                    TPictureSwitch rule = TPictureSwitch::Honoured);
QString PicturePath(TGetDB mediaKind, QLatin1String artKind, const TDBData &item,
                    TPictureSwitch rule = TPictureSwitch::Honoured);

// The state of a picture file: empty when `folder` is empty (the picture kind
// is not configured), "OK" when folder + fileName exists, "-" otherwise (also
// for an empty file name).
QString PictureState(const QString &folder, const QString &fileName);

// The background pictures of an artist whose file key is `key`
// (PictureFileKey), below the background name prefix `prefix` (the kind's
// PictureFolderNow): the full paths of the files that are there, sorted by
// name.  Reads the folder and nothing else (no setting), so it may run on any
// thread; empty when the prefix or the key is empty.
QStringList BackgroundPicturePaths(const QString &prefix, const QString &key);

// PictureState of the main pictures of one folder, as a reader asks for a
// whole list: the folder is prepared once and each state costs one system
// call.  `folder` is PictureFolderNow of the kinds asked about.
class TPictureStates
{
public:
    explicit TPictureStates(const QString &folder = QString());
    // PictureState(folder, PictureFileName(kind, key)); `key` is PictureKey.
    QString State(const TPictureKind &kind, const QString &key) const;

private:
    QString m_folder;
    Platform::TFileProbe m_probe;
};

// Deletes every picture file of an item of a media kind (every picture kind
// of it, switched on, with ItemPictureNames, and for an artist the
// backgrounds: IsBackgroundFileOf) that exists in the folders as they are
// now, through DeletePath with `label`.  Used when an item's identity changed
// and its pictures no longer belong to it.
void DeleteItemPictures(TGetDB mediaKind, const TDBData &item, const QString &label);
