/*
 * Serves a made-up library through the service double, with replies in the shapes of fanart.tv, a
 * TMDb collection search and TheAudioDB. `Load` fills the catalog from a tab-separated list, and
 * `ServeDemo` installs a responder that passes each request to `Answer`. The JSON replies point at
 * picture addresses built by `PictureAddress`, of the form "/demo/<position>/<art>/<n>.<ext>".
 * When such an address is requested, `Answer` draws the picture with `DrawPicture`. Because
 * addresses and ids come from an item's position in `m_items`, the catalog must not be reloaded or
 * destroyed while the server still answers from it. `DrawLibraryPictures` and `WriteBackgrounds`
 * put the same kind of drawn pictures on disk.
 */
#include "servicedouble/uDemoService.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QTextStream>
#include <QUrl>

#include <functional>

namespace QuorTest {

namespace {

// `Once` gives one entry, `PerNumber` gives one per entry of the item's `numbers` (seasons or
// discs), and `Four` gives four.
enum class TRepeat { Once, PerNumber, Four };

// The art kinds fanart.tv answers for each kind of item, in the order of the
// recorded replies, with the file type the service gives them; banners come
// as PNG here (fanart.tv's are JPEG): the program keeps them under ".png"
// names, and the demo's pictures are what their names say.
struct TDemoArt {
    // Matched exactly against `TDemoItem::kind`.
    const char *kind;
    const char *art;
    // Decides the extension in the address; `Answer` then encodes the picture by that extension.
    const char *extension;
    TRepeat repeat;
};

// The order here is the order of the arrays in each fanart reply and of the ids their entries get.
const TDemoArt kDemoArts[] = {
    {"series", "clearlogo", "png", TRepeat::Once},
    {"series", "hdtvlogo", "png", TRepeat::Once},
    {"series", "clearart", "png", TRepeat::Once},
    {"series", "hdclearart", "png", TRepeat::Once},
    {"series", "showbackground", "jpg", TRepeat::Once},
    {"series", "tvthumb", "jpg", TRepeat::Once},
    {"series", "tvbanner", "png", TRepeat::Once},
    {"series", "characterart", "png", TRepeat::Once},
    {"series", "tvposter", "jpg", TRepeat::Once},
    {"series", "seasonbanner", "png", TRepeat::PerNumber},
    {"movie", "hdmovielogo", "png", TRepeat::Once},
    {"movie", "movielogo", "png", TRepeat::Once},
    {"movie", "hdmovieclearart", "png", TRepeat::Once},
    {"movie", "movieart", "png", TRepeat::Once},
    {"movie", "moviedisc", "png", TRepeat::Once},
    {"movie", "movieposter", "jpg", TRepeat::Once},
    {"movie", "moviebackground", "jpg", TRepeat::Once},
    {"movie", "moviebanner", "png", TRepeat::Once},
    {"movie", "moviethumb", "jpg", TRepeat::Once},
    {"collection", "hdmovielogo", "png", TRepeat::Once},
    {"collection", "hdmovieclearart", "png", TRepeat::Once},
    {"collection", "movieposter", "jpg", TRepeat::Once},
    {"collection", "moviebackground", "jpg", TRepeat::Once},
    {"collection", "moviebanner", "png", TRepeat::Once},
    {"collection", "moviethumb", "jpg", TRepeat::Once},
    {"artist", "artistbackground", "jpg", TRepeat::Four},
    {"artist", "artistthumb", "jpg", TRepeat::Once},
    {"artist", "musiclogo", "png", TRepeat::Once},
    {"artist", "hdmusiclogo", "png", TRepeat::Once},
    {"artist", "musicbanner", "png", TRepeat::Once},
    {"album", "albumcover", "jpg", TRepeat::Once},
    {"album", "cdart", "png", TRepeat::PerNumber},
};

const char *const kJson = "application/json; charset=utf-8";

// A JSON string literal, quotes included.
QByteArray Quote(const QString &text)
{
    // Wraps the text in a one-element array and strips the brackets: the text a"b becomes
    // ["a\"b"], which yields "a\"b" with the quotes and escapes included.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

QByteArray Encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Quality 85; for PNG, Qt uses the quality value to choose the compression level.
    image.save(&buffer, format, 85);
    return bytes;
}

// One colour per item, so that neighbouring items look different.
QColor ItemColour(const TDemoItem &item)
{
    // The hue comes from a hash of kind and key, taken modulo 360, so the same item always gets
    // the same colour while saturation and value stay fixed.
    const uint hash = qHash(item.kind + item.key);
    return QColor::fromHsv(int(hash % 360), 150, 190);
}

bool Transparent(const QString &art)
{
    // The art kinds drawn with an alpha channel; `DrawPicture` gives them a shape on a clear
    // ground instead of a full-frame fill.
    return art.contains(QLatin1String("logo")) || art.contains(QLatin1String("clearart"))
           || art == QLatin1String("movieart") || art == QLatin1String("characterart")
           || art.contains(QLatin1String("disc")) || art == QLatin1String("cdart");
}

QSize PictureSize(const QString &art)
{
    // The order of the tests matters: "hdmovielogo" is caught by "logo", "moviedisc" by "disc" and
    // "artistbackground" by "background" before any later rule.
    if (art.contains(QLatin1String("logo")))
        return {800, 310};
    if (art.contains(QLatin1String("disc")) || art == QLatin1String("cdart") || art == QLatin1String("albumcover")
        || art == QLatin1String("artistthumb"))
        return {500, 500};
    if (art.contains(QLatin1String("banner")))
        return {1000, 185};
    if (art.contains(QLatin1String("background")))
        return {1280, 720};
    if (art.contains(QLatin1String("poster")))
        return {500, 740};
    if (art == QLatin1String("characterart"))
        return {512, 512};
    return {1000, 562}; // clear art, thumbs
}

// Fields are not trimmed, so a trailing tab yields an empty last field that counts toward the
// field count.
QStringList Fields(const QString &line)
{
    return line.split(QLatin1Char('\t'));
}

// Hands `take` the tab-separated fields of every line of a UTF-8 list file that
// is not blank, with the line and its number; stops at the first false.
bool ForEachListLine(const QString &fileName, QString *error,
                     const std::function<bool(const QStringList &fields, const QString &line, int number)> &take)
{
    // `error` must point to a string, since every failure writes its message there.
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = QStringLiteral("cannot read ") + fileName + QStringLiteral(": ") + file.errorString();
        return false;
    }
    QTextStream in(&file);
    in.setEncoding(QStringConverter::Utf8);
    int number = 0;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        ++number;
        // Blank or whitespace-only lines are skipped but still counted, so `number` stays the
        // line's number in the file.
        if (!line.trimmed().isEmpty() && !take(Fields(line), line, number))
            return false;
    }
    return true;
}

} // namespace

bool TDemoCatalog::Load(const QString &fileName, QString *error)
{
    // Items read before a bad line stay in `m_items` when `Load` fails.
    m_items.clear();
    return ForEachListLine(fileName, error, [this, &fileName, error](const QStringList &fields, const QString &line,
                                                                     int number) {
        TDemoItem item;
        item.kind = fields.value(0);
        item.key = fields.value(1);
        item.name = fields.value(2);
        const bool known = item.kind == QLatin1String("series") || item.kind == QLatin1String("movie")
                           || item.kind == QLatin1String("collection") || item.kind == QLatin1String("artist")
                           || item.kind == QLatin1String("album");
        // Fields per kind: album has kind, key, name, album title and disc count (5); series has
        // kind, key, name and season numbers (4); the others have kind, key and name (3).
        const int wanted = item.kind == QLatin1String("album") ? 5 : item.kind == QLatin1String("series") ? 4 : 3;
        // Films and albums may end with "no-disc": the service has no disc picture for them.
        const bool mayLackDisc = item.kind == QLatin1String("movie") || item.kind == QLatin1String("album");
        // `disc` is false only for a film or album with exactly one extra field reading "no-disc";
        // any other extra field leaves `disc` true, and the count check below then rejects the
        // line.
        item.disc = !(mayLackDisc && fields.size() == wanted + 1 && fields.last() == QLatin1String("no-disc"));
        if (!known || fields.size() != wanted + (item.disc ? 0 : 1) || item.key.isEmpty() || item.name.isEmpty()) {
            *error = QStringLiteral("%1 line %2 is no demo item: %3").arg(fileName).arg(number).arg(line);
            return false;
        }
        if (item.kind == QLatin1String("series"))
            item.numbers = fields[3].split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (item.kind == QLatin1String("album")) {
            item.album = fields[3];
            // A disc count of "2" gives the numbers "1" and "2". A count that is not a number
            // reads as 0, so the album gets no cdart entries and, from the check in `FanartReply`,
            // no cdart array.
            for (int disc = 1; disc <= fields[4].toInt(); ++disc)
                item.numbers.append(QString::number(disc));
        }
        m_items.append(item);
        return true;
    });
}

const TDemoItem *TDemoCatalog::Find(const QString &kind, const QString &key) const
{
    // The kind must match exactly, the key in any case; the first matching item wins.
    for (const TDemoItem &item : m_items)
        if (item.kind == kind && item.key.compare(key, Qt::CaseInsensitive) == 0)
            return &item;
    return nullptr;
}

// `item` must be an element of `m_items`, since its position comes from pointer arithmetic. For
// example, the third item with tvposter, number 1 and "jpg" gives "<base>/demo/3/tvposter/1.jpg",
// which the pattern in `Answer` matches.
QString TDemoCatalog::PictureAddress(const QString &base, const TDemoItem &item, const QString &art, int number,
                                     const char *extension) const
{
    // Items count from 1 in the addresses: the program skips fanart.tv
    // addresses with "/0/" in them, the mark of the service's broken entries.
    const qsizetype index = &item - m_items.constData() + 1;
    return QStringLiteral("%1/demo/%2/%3/%4.%5").arg(base).arg(index).arg(art).arg(number).arg(QLatin1String(extension));
}

// The reply in the shape fanart.tv gives (and the recorded replies show):
// "name", the item's ids, then one array per art kind whose entries carry
// "id", "url", "lang" (films and series) and "likes" in that order, with
// "season" or "disc" where the kind has them.
QByteArray TDemoCatalog::FanartReply(const TDemoItem &item, const QString &base) const
{
    const bool music = item.kind == QLatin1String("artist") || item.kind == QLatin1String("album");
    const bool album = item.kind == QLatin1String("album");
    const QString assets = base + QStringLiteral("/assets");
    QByteArray arrays;
    // Ids start at 1000 times the item's position and are incremented before use, so the first
    // entry of the first item gets 1001.
    int id = 1000 * int(&item - m_items.constData());
    for (const TDemoArt &art : kDemoArts) {
        if (item.kind != QLatin1String(art.kind))
            continue;
        const QString name = QLatin1String(art.art);
        // An item marked "no-disc" gets neither disc array.
        if (!item.disc && (name == QLatin1String("moviedisc") || name == QLatin1String("cdart")))
            continue;
        // A `Once` art gets one entry with an empty number, so its entry carries no season or disc
        // value.
        QStringList numbers{QString()};
        if (art.repeat == TRepeat::PerNumber)
            numbers = item.numbers;
        else if (art.repeat == TRepeat::Four)
            numbers = {QString(), QString(), QString(), QString()};
        QByteArray entries;
        int count = 0;
        for (const QString &number : numbers) {
            // `count` numbers the addresses 1, 2, …, while `number` is the season or disc value
            // written into the entry.
            ++count;
            QByteArray entry = "{\"id\": \"" + QByteArray::number(++id) + "\", \"url\": "
                               + Quote(PictureAddress(assets, item, name, count, art.extension));
            if (!music)
                entry += ", \"lang\": \"en\"";
            entry += ", \"likes\": \"1\"";
            if (name == QLatin1String("seasonbanner"))
                entry += ", \"season\": " + Quote(number);
            if (name == QLatin1String("cdart"))
                entry += ", \"disc\": " + Quote(number) + ", \"size\": \"1000\"";
            if (name == QLatin1String("moviedisc"))
                entry += ", \"disc\": \"1\", \"disc_type\": \"bluray\"";
            // Joins the entries with ", ", with no separator before the first.
            entries += (entries.isEmpty() ? "" : ", ") + entry + "}";
        }
        if (!entries.isEmpty())
            arrays += ",\n  \"" + QByteArray(art.art) + "\": [" + entries + "]";
    }
    if (album) {
        const TDemoItem *artist = nullptr;
        // The album's artist is the artist item of the same name, with the last one winning. With
        // no such artist, "mbid_id" is an empty string.
        for (const TDemoItem &other : m_items)
            if (other.kind == QLatin1String("artist") && other.name == item.name)
                artist = &other;
        return "{\n  \"name\": " + Quote(item.name) + ",\n  \"mbid_id\": " + Quote(artist ? artist->key : QString())
               + ",\n  \"albums\": {" + Quote(item.key) + ": {" + arrays.mid(1) + "}}\n}\n";
    }
    QByteArray ids;
    if (item.kind == QLatin1String("series"))
        ids = ",\n  \"thetvdb_id\": " + Quote(item.key);
    else if (item.kind == QLatin1String("movie"))
        ids = ",\n  \"tmdb_id\": \"\",\n  \"imdb_id\": " + Quote(item.key);
    else if (item.kind == QLatin1String("collection"))
        ids = ",\n  \"tmdb_id\": " + Quote(item.key) + ",\n  \"imdb_id\": \"\"";
    else
        ids = ",\n  \"mbid_id\": " + Quote(item.key);
    return "{\n  \"name\": " + Quote(item.name) + ids + arrays + "\n}\n";
}

QString TDemoCatalog::FirstRequest(const TDemoItem &item) const
{
    if (item.kind == QLatin1String("series"))
        return QStringLiteral("/fanart/v3/tv/") + item.key;
    if (item.kind == QLatin1String("movie") || item.kind == QLatin1String("collection"))
        return QStringLiteral("/fanart/v3/movies/") + item.key;
    // Artists and albums start at TheAudioDB's searches, with their names percent-encoded into the
    // query.
    if (item.kind == QLatin1String("artist"))
        return QStringLiteral("/audiodb/api/v1/json/871906/search.php?s=") + QUrl::toPercentEncoding(item.name);
    return QStringLiteral("/audiodb/api/v1/json/871906/searchalbum.php?s=") + QUrl::toPercentEncoding(item.name)
           + QStringLiteral("&a=") + QUrl::toPercentEncoding(item.album);
}

QImage TDemoCatalog::DrawPicture(const TDemoItem &item, const QString &art, bool preview)
{
    QSize size = PictureSize(art);
    // A preview is a quarter of the size in each direction, for example a 500×740 poster becomes
    // 125×185.
    if (preview)
        size /= 4;
    const bool transparent = Transparent(art);
    QImage image(size, transparent ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour = ItemColour(item);
    const QRectF all(QPointF(0, 0), QSizeF(size));
    const bool disc = art.contains(QLatin1String("disc")) || art == QLatin1String("cdart");
    if (disc) {
        // A disc: the coloured face, a lighter ring, the hole.
        QPainterPath disc;
        disc.addEllipse(all.adjusted(2, 2, -2, -2));
        QPainterPath hole;
        hole.addEllipse(all.center(), size.width() * 0.07, size.height() * 0.07);
        QRadialGradient face(all.center(), size.width() / 2.0);
        face.setColorAt(0, colour.lighter(160));
        face.setColorAt(1, colour.darker(140));
        // Subtracting the hole leaves the disc's centre clear, which is why the image has an alpha
        // channel.
        painter.fillPath(disc.subtracted(hole), face);
        painter.setPen(QPen(QColor(255, 255, 255, 160), size.width() / 100.0 + 1));
        painter.drawEllipse(all.center(), size.width() * 0.2, size.height() * 0.2);
    } else if (transparent) {
        // Clear art and logos: a rounded shape on a transparent ground.
        QPainterPath shape;
        shape.addRoundedRect(all.adjusted(size.width() * 0.06, size.height() * 0.12, -size.width() * 0.06,
                                          -size.height() * 0.12),
                             size.height() * 0.2, size.height() * 0.2);
        QLinearGradient fill(all.topLeft(), all.bottomRight());
        fill.setColorAt(0, colour.lighter(130));
        fill.setColorAt(1, colour.darker(150));
        painter.fillPath(shape, fill);
    } else {
        QLinearGradient fill(all.topLeft(), all.bottomRight());
        fill.setColorAt(0, colour.darker(200));
        fill.setColorAt(1, colour);
        painter.fillRect(all, fill);
        painter.setPen(QPen(QColor(255, 255, 255, 90), 2));
        painter.drawRect(all.adjusted(6, 6, -7, -7));
    }
    QFont font;
    font.setBold(true);
    // The type scales with the picture and has a floor of 6 pixels: a 1000×185 banner gets min(37,
    // 83) = 37, and its 250×46 preview gets 9.
    font.setPixelSize(std::max(6, std::min(size.height() / 5, size.width() / 12)));
    painter.setFont(font);
    painter.setPen(Qt::white);
    // An album's title takes two lines, the artist's name above the album title.
    const QString title = item.album.isEmpty() ? item.name : item.name + QLatin1Char('\n') + item.album;
    // On a disc the title sits above the hole.
    const QRectF titleArea = disc ? all.adjusted(size.width() * 0.15, size.height() * 0.08, -size.width() * 0.15,
                                                 -size.height() * 0.68)
                                  : all.adjusted(size.width() * 0.1, 0, -size.width() * 0.1, -size.height() * 0.12);
    painter.drawText(titleArea, Qt::AlignCenter | Qt::TextWordWrap, title);
    // The art name below is set at half the title's size, never under 5 pixels.
    font.setPixelSize(std::max(5, font.pixelSize() / 2));
    font.setBold(false);
    painter.setFont(font);
    painter.setPen(QColor(255, 255, 255, 200));
    painter.drawText(all.adjusted(0, 0, 0, -size.height() * 0.14), Qt::AlignHCenter | Qt::AlignBottom, art);
    return image;
}

bool TDemoCatalog::DrawLibraryPictures(const QString &listFile, QString *error)
{
    // Each line gives a target file, an art kind and a name. The name serves as key and title, and
    // the "library" kind matches no catalog item, so these pictures never collide with the demo's
    // items.
    return ForEachListLine(listFile, error, [&listFile, error](const QStringList &fields, const QString &line,
                                                              int number) {
        const QString target = fields.value(0);
        const QString suffix = QFileInfo(target).suffix().toLower();
        if (fields.size() != 3 || (suffix != QLatin1String("jpg") && suffix != QLatin1String("png"))) {
            *error = QStringLiteral("%1 line %2 is no picture to draw: %3").arg(listFile).arg(number).arg(line);
            return false;
        }
        TDemoItem item;
        item.kind = QStringLiteral("library");
        item.key = fields[2];
        item.name = fields[2];
        const QImage picture = DrawPicture(item, fields[1], false);
        // A JPEG has no transparency: the clear shapes go on white.
        QImage saved = picture;
        // PNG targets and opaque art are saved as drawn.
        if (suffix == QLatin1String("jpg") && picture.hasAlphaChannel()) {
            saved = QImage(picture.size(), QImage::Format_RGB32);
            saved.fill(Qt::white);
            QPainter(&saved).drawImage(0, 0, picture);
        }
        // The target's folder is created first; failing to create it or to save gives the same
        // error.
        if (!QDir().mkpath(QFileInfo(target).path())
            || !saved.save(target, suffix == QLatin1String("jpg") ? "JPEG" : "PNG", 85)) {
            *error = QStringLiteral("cannot write ") + target;
            return false;
        }
        return true;
    });
}

bool TDemoCatalog::WriteBackgrounds(const QString &folder) const
{
    // Every picture is tried even after a failure, since each save comes before `&& ok`; the
    // result is false if any step failed.
    bool ok = QDir().mkpath(folder);
    for (const TDemoItem &item : m_items) {
        // Series get "<key>-1.jpg" and films "<key>.jpg"; other kinds get nothing.
        if (item.kind == QLatin1String("series"))
            ok = DrawPicture(item, QStringLiteral("showbackground"), false)
                     .save(folder + QLatin1Char('/') + item.key + QStringLiteral("-1.jpg"), "JPEG", 85)
                 && ok;
        else if (item.kind == QLatin1String("movie"))
            ok = DrawPicture(item, QStringLiteral("moviebackground"), false)
                     .save(folder + QLatin1Char('/') + item.key + QStringLiteral(".jpg"), "JPEG", 85)
                 && ok;
    }
    return ok;
}

bool TDemoCatalog::Answer(const TRecordedRequest &request, const QString &base, TCannedReply &reply) const
{
    const QString &path = request.path;
    // The pattern is not anchored at the start, so any prefix such as "/assets" or
    // "/audiodb/images" is accepted. Its groups are the 1-based position, the art kind, the
    // extension and an optional "/preview". The number in the file name is not used.
    static const QRegularExpression picture(QStringLiteral("/demo/(\\d+)/([a-z]+)/\\d+\\.(png|jpg)(/preview)?$"));
    const QRegularExpressionMatch match = picture.match(path);
    if (match.hasMatch()) {
        // Turns the 1-based position back into a 0-based index, so "0" gives -1 and a 404.
        const qsizetype index = match.captured(1).toLongLong() - 1;
        if (index < 0 || index >= m_items.size()) {
            // No item of the library: not found, as at the service.
            reply.status = 404;
            reply.body = "<html><body>Not found</body></html>";
            reply.contentType = "text/html";
            return true;
        }
        const bool png = match.captured(3) == QLatin1String("png");
        reply.body = Encoded(DrawPicture(m_items[index], match.captured(2), !match.captured(4).isEmpty()),
                             png ? "PNG" : "JPEG");
        reply.contentType = png ? "image/png" : "image/jpeg";
        return true;
    }

    // Sets a JSON body and returns true, which ends the matching.
    const auto json = [&reply](const QByteArray &body) {
        reply.body = body;
        reply.contentType = kJson;
        return true;
    };
    // The item's id for fanart paths, the script name for TheAudioDB paths.
    const QString last = path.section(QLatin1Char('/'), -1);
    const TDemoItem *item = nullptr;
    if (path.startsWith(QLatin1String("/fanart/v3/tv/")))
        item = Find(QStringLiteral("series"), last);
    else if (path.startsWith(QLatin1String("/fanart/v3/movies/")))
        item = Find(QStringLiteral("movie"), last) ? Find(QStringLiteral("movie"), last)
                                                   : Find(QStringLiteral("collection"), last);
    else if (path.startsWith(QLatin1String("/fanart/v3/music/albums/")))
        item = Find(QStringLiteral("album"), last);
    else if (path.startsWith(QLatin1String("/fanart/v3/music/")))
        item = Find(QStringLiteral("artist"), last);
    // A fanart path with an unknown id falls through and, not being a TMDb or TheAudioDB path,
    // ends at a false return.
    if (item)
        return json(FanartReply(*item, base));

    // Names as a search matches them: the program leaves out characters such
    // as ":" from the names it searches for, and the case does not matter.
    const auto searchable = [](const QString &name) {
        QString letters;
        for (const QChar c : name)
            if (c.isLetterOrNumber())
                letters += c.toLower();
        return letters;
    };
    // For kinds other than album, both album titles are empty and compare equal.
    const auto byName = [this, &searchable](const QString &kind, const QString &name, const QString &album = QString()) {
        for (const TDemoItem &candidate : m_items)
            if (candidate.kind == kind && searchable(candidate.name) == searchable(name)
                && searchable(candidate.album) == searchable(album))
                return &candidate;
        // The cast gives both returns the same type, so the lambda's return type deduces.
        return static_cast<const TDemoItem *>(nullptr);
    };
    if (path == QLatin1String("/tmdb/3/search/collection")) {
        item = byName(QStringLiteral("collection"), request.Param(QStringLiteral("query")));
        if (!item)
            return false;
        // The key goes in as a bare JSON number. The poster path has no base, so it is the
        // "/demo/…" path alone.
        return json("{\"page\":1,\"results\":[{\"adult\":false,\"backdrop_path\":null,\"id\":" + item->key.toUtf8()
                    + ",\"name\":" + Quote(item->name) + ",\"original_language\":\"en\",\"original_name\":"
                    + Quote(item->name) + ",\"overview\":\"\",\"poster_path\":"
                    + Quote(PictureAddress(QString(), *item, QStringLiteral("movieposter"), 1, "jpg"))
                    + "}],\"total_pages\":1,\"total_results\":1}");
    }
    if (!path.startsWith(QLatin1String("/audiodb/api/v1/json/")))
        return false;
    const QString audioDB = base + QStringLiteral("/audiodb/images");
    if (last == QLatin1String("search.php")) {
        item = byName(QStringLiteral("artist"), request.Param(QStringLiteral("s")));
        if (!item)
            return false;
        // "idArtist" here is the 0-based position of the item.
        return json("{\"artists\":[{\"idArtist\":\"" + QByteArray::number(int(item - m_items.constData()))
                    + "\",\"strArtist\":" + Quote(item->name) + ",\"strMusicBrainzID\":" + Quote(item->key)
                    + ",\"strArtistThumb\":"
                    + Quote(PictureAddress(audioDB, *item, QStringLiteral("artistthumb"), 1, "jpg")) + "}]}");
    }
    if (last == QLatin1String("searchalbum.php")) {
        item = byName(QStringLiteral("album"), request.Param(QStringLiteral("s")), request.Param(QStringLiteral("a")));
        if (!item)
            return false;
        return json("{\"album\":[{\"idAlbum\":\"" + QByteArray::number(int(item - m_items.constData()))
                    + "\",\"strAlbum\":" + Quote(item->album) + ",\"strArtist\":" + Quote(item->name)
                    + ",\"strMusicBrainzID\":" + Quote(item->key) + "}]}");
    }
    // The remaining TheAudioDB calls look the artist up by the key passed as "i".
    item = Find(QStringLiteral("artist"), request.Param(QStringLiteral("i")));
    if (!item)
        return false;
    if (last == QLatin1String("artist-mb.php"))
        return json("{\"artists\":[{\"idArtist\":\"" + QByteArray::number(int(item - m_items.constData()))
                    + "\",\"strArtist\":" + Quote(item->name) + ",\"strMusicBrainzID\":" + Quote(item->key)
                    + ",\"strArtistThumb\":"
                    + Quote(PictureAddress(audioDB, *item, QStringLiteral("artistthumb"), 1, "jpg")) + "}]}");
    if (last == QLatin1String("mvid-mb.php")) {
        // Two videos an artist, in the shape of the recorded reply (slashes
        // escaped as the service writes them): references only the stand-in
        // downloader reads.
        const QByteArray artistID = QByteArray::number(int(item - m_items.constData()) + 1);
        QByteArray videos;
        for (int n = 1; n <= 2; ++n) {
            QByteArray address =
                Quote(QStringLiteral("https://www.youtube.com/watch?v=demo%1x%2").arg(artistID).arg(n));
            address.replace("/", "\\/");
            videos += (n > 1 ? "," : "") + QByteArray("{\"idArtist\":\"") + artistID + "\",\"idAlbum\":\"" + artistID
                      + "\",\"idTrack\":\"" + artistID + QByteArray::number(n) + "\",\"strTrack\":"
                      + Quote(QStringLiteral("Demo Song %1").arg(n))
                      + ",\"strTrackThumb\":null,\"strMusicVid\":" + address + ",\"strDescriptionEN\":null}";
        }
        return json("{\"mvids\":[" + videos + "]}");
    }
    return false;
}

void ServeDemo(TServiceDouble &server, const TDemoCatalog &catalog)
{
    const QString base = server.BaseURL();
    // `base` is copied when the responder is installed, while `catalog` is held by reference and
    // must outlive the server's use of it.
    server.SetResponder([&catalog, base](const TRecordedRequest &request, TCannedReply &reply) {
        return catalog.Answer(request, base, reply);
    });
}

} // namespace QuorTest
