/*
 * Keeps each name's video id, provider and download attempts, plus the last scan date, in the
 * local database. Each value is carried over from the old ".video" file when the database has no
 * row for it. Every getter reads the database first and turns to the old file only when
 * LastDBResult shows that no row was read. A value found there is written back through the
 * matching setter, so later reads come from the database alone. Attempts are stored per video hash
 * against the name's Videos row id in VideosAttempts, and are read back by hash from vVideos.
 */
#include "store/uVideos.h"

#include "store/uIniFile.h"
#include "store/uQuorDB.h"

#include <QCryptographicHash>

namespace {

const QString cVideos = QStringLiteral("Videos");
const QString cName = QStringLiteral("Name");
const QString cScanDate = QStringLiteral("ScanDate");

TIniFile oldFile()
{
    return TIniFile(OldDataFile(QStringLiteral(".video")));
}

int toInteger(const QString &text, int fallback)
{
    bool ok = false;
    // Surrounding blanks are ignored: " 3 " gives 3, while "" or "x" gives the fallback.
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : fallback;
}

QString videoRowId(const QString &key)
{
    // The result is empty when the name has no Videos row.
    return DBSelect(cVideos, cName, key, QStringLiteral("ID"), QString());
}

} // namespace

QDate GetScanDate()
{
    const QDate yesterday = QDate::currentDate().addDays(-1);
    const QDate stored = ShortDateValue(DBSelect(QStringLiteral("Internal"), cName, cScanDate,
                                                 QStringLiteral("Value"), ShortDateText(yesterday)));
    if (LastDBResult)
        return stored.isValid() ? stored : yesterday;
    const TIniFile old = oldFile();
    if (!old.Exists())
        return yesterday;
    QDate date = ShortDateValue(old.ReadString(QStringLiteral("QuorTools"), cScanDate, QString()));
    if (!date.isValid())
        date = yesterday;
    // The date is stored even when it fell back to yesterday, so the old file is not read for it
    // again.
    SetScanDate(date);
    return date;
}

void SetScanDate(const QDate &Date)
{
    DBInsert(QStringLiteral("Internal"), {cName, QStringLiteral("Value")}, {cScanDate, Date}, TSQL());
}

QString GetVideoID(const QString &Name)
{
    const QString key = StoreKey(Name);
    const QString result = DBSelect(cVideos, cName, key, QStringLiteral("VideoID"), QString());
    if (LastDBResult)
        return result;
    const TIniFile old = oldFile();
    if (old.ValueExists(key, QStringLiteral("Youtube"))) {
        const QString video = old.ReadString(key, QStringLiteral("Youtube"), QString());
        SetVideoID(Name, video);
        // The provider comes along: the video job reads it right after the
        // id, when the row exists already and its own migration never runs.
        const int provider = old.ReadInteger(key, QStringLiteral("Provider"), 0);
        if (provider > 0)
            SetProvider(Name, provider);
        return video;
    }
    return result;
}

void SetVideoID(const QString &Name, const QString &VideoID)
{
    const QString key = StoreKey(Name);
    // This is an upsert keyed on the name: a new name gets a row, and an existing row only has its
    // VideoID replaced.
    DBInsertWhere(cVideos, {cName, QStringLiteral("VideoID")}, {key, VideoID}, {cName}, {key});
}

int GetProvider(const QString &Name, int Default)
{
    const QString key = StoreKey(Name);
    const int result =
        toInteger(DBSelect(cVideos, cName, key, QStringLiteral("Provider"), QString::number(Default)), Default);
    if (LastDBResult)
        return result;
    const TIniFile old = oldFile();
    if (old.ValueExists(key, QStringLiteral("Provider"))) {
        const int provider = old.ReadInteger(key, QStringLiteral("Provider"), 0);
        if (provider > 0) {
            SetProvider(Name, provider);
            return provider;
        }
    }
    return result;
}

void SetProvider(const QString &Name, int Provider)
{
    // This is an update only: a name without a Videos row stores no provider. The provider is
    // stored as its decimal text.
    DBUpdateWhere(cVideos, {QStringLiteral("Provider")}, {QString::number(Provider)}, {cName}, {StoreKey(Name)});
}

int GetAttempt(const QString &Name, const QString &Video, int Default)
{
    // By the hash alone: the same clip under another name shares its attempts.
    const QString hash = VideoHash(Video).trimmed();
    const int result =
        toInteger(DBSelect(QStringLiteral("vVideos"), QStringLiteral("Video"), hash, QStringLiteral("Attempt"),
                           QString::number(Default)),
                  Default);
    if (LastDBResult)
        return result;
    // Only a count the old file holds is carried over: the default is no
    // count, and storing it would make one up.
    const TIniFile old = oldFile();
    const QString key = StoreKey(Name);
    const QString value = QStringLiteral("Attempt-") + hash;
    if (!old.ValueExists(key, value))
        return result;
    // Only a positive count is carried over; zero or less returns the database's answer.
    const int attempt = old.ReadInteger(key, value, Default);
    if (attempt > 0) {
        SetAttempt(Name, Video, attempt);
        return attempt;
    }
    return result;
}

void SetAttempt(const QString &Name, const QString &Video, int Attempt)
{
    const QString key = StoreKey(Name);
    QString id = videoRowId(key);
    if (id.isEmpty()) {
        // Attempts hang on a Videos row; a name without one gets it, once.
        SetVideoID(Name, QString(""));
        id = videoRowId(key);
        // The attempt is dropped when the row still cannot be read back, for example after a
        // failed write.
        if (id.isEmpty())
            return;
    }
    const QString hash = VideoHash(Video);
    // Keyed by the pair of row id and hash: the first attempt inserts the pair, and later ones
    // update its Attempt.
    DBInsertWhere(QStringLiteral("VideosAttempts"), {QStringLiteral("Id"), QStringLiteral("Video"), QStringLiteral("Attempt")},
                  {id, hash, Attempt}, {QStringLiteral("Id"), QStringLiteral("Video")}, {id, hash});
}

QString VideoHash(const QString &Video)
{
    // This is the SHA-1 of the text in the local 8-bit encoding, as 40 lower-case hex digits; the
    // same text always gives the same hash.
    return QString::fromLatin1(QCryptographicHash::hash(Video.toLocal8Bit(), QCryptographicHash::Sha1).toHex());
}
