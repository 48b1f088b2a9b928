#pragma once
// The web services as they would answer for the items of a demo library: the
// list of items comes from the file scripts/demo-library writes beside the
// library ("demo-items.tsv", one item a line, fields separated by tabs):
//
//   series      <TheTVDB id>     <name>     <season numbers, blank-separated>
//   movie       <IMDb id>        <title>    [no-disc]
//   collection  <TMDB id>        <name>
//   artist      <MusicBrainz id> <name>
//   album       <MusicBrainz id> <artist>   <album>   <disc count>   [no-disc]
//
// For those items, and only those, it answers fanart.tv (in the shape of the
// recorded replies: every art kind the program asks for, one season banner per
// season, one disc per album disc, four artist backgrounds), the TMDB
// collection search, TheAudioDB's artist and album searches, artist pages and
// music videos.  Every picture address in those replies leads to a picture
// drawn for the item and the art kind: its name on a ground of the kind's
// shape (transparent clear art, logos and discs; opaque banners, posters and
// backgrounds).  Anything else is left to the service double's usual replies.

#include "servicedouble/uServiceDouble.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

namespace QuorTest {

struct TDemoItem {
    QString kind;       // series, movie, collection, artist, album
    QString key;        // the id the services know the item by
    QString name;       // series, movie, collection or artist name; the artist for an album
    QString album;      // albums only
    QStringList numbers; // a series' seasons; an album's discs ("1", "2", ...)
    bool disc = true;    // films and albums: whether the service has a disc picture
};

class TDemoCatalog
{
public:
    // Reads the item file; false with `error` set when it cannot be read or
    // holds a line that is no item.
    bool Load(const QString &fileName, QString *error);
    const QList<TDemoItem> &Items() const { return m_items; }

    // The answer to `request` when it asks about a demo item or one of its
    // pictures; false otherwise.  `base` is the double's address.
    bool Answer(const TRecordedRequest &request, const QString &base, TCannedReply &reply) const;

    // The address (below `base`) at which the services are asked about the
    // item first: fanart.tv for series, movies and collections, TheAudioDB's
    // search for artists and albums.
    QString FirstRequest(const TDemoItem &item) const;

    // Writes a background for every series ("<id>-1.jpg") and film
    // ("<IMDb id>.jpg") into `folder`: what a fake disc is made from.
    bool WriteBackgrounds(const QString &folder) const;

    // The picture drawn for art kind `art` of `item`.
    static QImage DrawPicture(const TDemoItem &item, const QString &art, bool preview);

    // Draws the pictures a demo library keeps itself (its thumbs and some of
    // its artwork), listed in `listFile` one a line: file, art kind, title,
    // separated by tabs.  Each is saved in the format its name says (".jpg"
    // JPEG, ".png" PNG).  False with `error` set when one cannot be written.
    static bool DrawLibraryPictures(const QString &listFile, QString *error);

private:
    const TDemoItem *Find(const QString &kind, const QString &key) const;
    QByteArray FanartReply(const TDemoItem &item, const QString &base) const;
    QString PictureAddress(const QString &base, const TDemoItem &item, const QString &art, int number,
                           const char *extension) const;
    QList<TDemoItem> m_items;
};

// Lets `server` answer for the catalog's items.  The catalog must outlive it.
void ServeDemo(TServiceDouble &server, const TDemoCatalog &catalog);

} // namespace QuorTest
