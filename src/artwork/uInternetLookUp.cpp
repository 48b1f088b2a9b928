// Identifier look-ups: TMDB collection ids, MusicBrainz ids of artists and albums.
#include "artwork/uInternet.h"

#include "common/uConst.h"
#include "common/uLogging.h"
#include "common/uTools.h"
#include "config/uSettings.h"
#include "library/uItemList.h"
#include "store/uMusic.h"
#include "store/uTMDB.h"

#include <QUuid>

namespace {

// Values that a look-up writes into a record are at most this long when they
// are the media centre's own ids rather than MusicBrainz ids.
constexpr int kShortIDLength = 9;

// A name made fit for a query value: the query-mode sanitiser, then the encoding.
QString Enc(const QString &text)
{
    return EncodeQueryValue(SafeFileName(text, TSafeMode::Query));
}

// Fetches `url` and hands a non-empty reply to `extract`; a request error is
// logged with `errorPrefix`, shows "-" in the item's HCA and gives no value.
// A stop of the job (TWebStopped) is no request error: it goes to the caller.
// Neither is a key the service refused (`keySetting` names it; empty for a
// service without a key): after the error line it goes to the caller as
// TKeyRefused, since every later look-up would be refused the same way.
struct TLookUpService {
    const char *name;
    const char *keySetting; // nullptr: the service takes no key
};
const TLookUpService kTMDB{"TMDB", "TMDBAPIKey"};
const TLookUpService kAudioDB{"TheAudioDB", "AudioDBAPIKey"};
const TLookUpService kMusicBrainz{"MusicBrainz", nullptr};

template <typename Extract>
QString FetchValue(TWebClient &client, const QString &url, const TStateField &progress, const QString &errorPrefix,
                   const TLookUpService &service, Extract extract)
{
    try {
        FetchReply(client, url);
        if (!client.Body().isEmpty())
            return extract(client.Text());
    } catch (const TWebStopped &) {
        throw;
    } catch (const TWebError &error) {
        const TDBData &item = progress.Item();
        WriteLog(3, errorPrefix + item.ID + QLatin1Char(' ') + item.Name + QStringLiteral(" [")
                        + StatusTextForLog(client) + QLatin1Char(']'));
        progress.Set(cStateMissing);
        if (service.keySetting && IsKeyRefusal(error.StatusCode()))
            throw TKeyRefused(QLatin1String(service.name), QLatin1String(service.keySetting), error.StatusCode(),
                              error.StatusText());
    }
    return QString();
}

void ShowProgress(const TStateField &progress, const QString &text)
{
    progress.Set(text);
    ProcessMessages();
}

// A look-up cut by Stop ends quietly: the state it showed before, one detail
// line, no id.
bool LookUpStopped(const TStateField &progress, const QString &before, const QString &what)
{
    progress.Set(before);
    WriteLog(4, what + QStringLiteral(" not searched further: stopped."));
    return false;
}

} // namespace

QString AcceptedMusicBrainzID(const QString &value, const QString &name)
{
    if (value.isEmpty() || (value.size() == 36 && !QUuid::fromString(value).isNull()))
        return value;
    WriteLog(4, QStringLiteral("- Musicbrainz ID for ") + name + QStringLiteral(" rejected: ") + value);
    return QString();
}

bool LookUpCollectionID(TWebClient &client, TItemList &list, int row)
{
    const QString name = list.Item(row).Name;
    if (!list.Item(row).Add.isEmpty()) {
        WriteLog(4, QStringLiteral("- TMDB ID for ") + name + QStringLiteral(" - ") + list.Item(row).Add);
        return true;
    }
    WriteLog(4, QStringLiteral("- TMDB ID for ") + name + QStringLiteral(" unknown, try to search..."));
    const QString url = ServiceAddress(TMDBURL, QStringLiteral("/3/search/collection?query=") + Enc(name)
                                                    + QStringLiteral("&api_key=") + TMDBAPIKey);
    const TStateField progress(list, row, &TDBData::HCA);
    const QString before = progress.Value();
    ShowProgress(progress, QStringLiteral("Get TMDB ID..."));

    QString reply;
    QString id;
    try {
        id = FetchValue(client, url, progress, QStringLiteral("- HTTP Exception for TMDB "), kTMDB,
                        [&reply](const QString &text) {
                            reply = text;
                            return FirstTMDBID(text);
                        });
    } catch (const TWebStopped &) {
        return LookUpStopped(progress, before, QStringLiteral("- TMDB ID for ") + name);
    }
    progress.Set(cStateMissing);
    if (id.isEmpty()) {
        WriteLog(4, QStringLiteral("- TMDB ID for ") + name + QStringLiteral(" not found..."));
        return false;
    }
    list.SetField(row, &TDBData::Add, id);
    WriteLog(4, QStringLiteral("- TMDB ID found ") + name + QStringLiteral(" - ") + id);
    SetTMDBID(name, id);
    SetPoster(name, FirstTMDBPoster(reply));
    return true;
}

bool LookUpMusicBrainzID(TWebClient &client, TItemList &list, int row, TGetDB mediaKind)
{
    const TDBData item = list.Item(row);
    if (item.ID.size() > kShortIDLength) {
        WriteLog(4, QStringLiteral("- Musicbrainz ID for ") + item.Name + QStringLiteral(" - ") + item.ID);
        return true;
    }
    WriteLog(4, QStringLiteral("- Musicbrainz ID for ") + item.Name + QStringLiteral(" unknown, try to search..."));
    const TStateField progress(list, row, &TDBData::HCA);
    const QString before = progress.Value();
    ShowProgress(progress, QStringLiteral("Get Musicbrainz ID... [A]"));

    const bool album = mediaKind == gdbMusicAlbums;
    const QString artist = album ? item.Add.section(QLatin1Char('|'), 0, 0) : item.Name;
    const QString albumName = album ? item.Add.section(QLatin1Char('|'), 1) : QString();

    const QString audioDB =
        album ? ServiceAddress(AudioDBURL, QStringLiteral("/api/v1/json/") + AudioDBAPIKey
                                               + QStringLiteral("/searchalbum.php?s=") + Enc(artist)
                                               + QStringLiteral("&a=") + Enc(albumName))
              : ServiceAddress(AudioDBURL, QStringLiteral("/api/v1/json/") + AudioDBAPIKey
                                               + QStringLiteral("/search.php?s=") + Enc(item.Name));
    QString id;
    try {
        id = FetchValue(client, audioDB, progress, QStringLiteral("- HTTP Exception for AudioDB MBID "), kAudioDB,
                        [&item](const QString &text) {
                            return AcceptedMusicBrainzID(FirstMusicBrainzID(text, TMBIDSource::AudioDB), item.Name);
                        });

        if (id.isEmpty()) {
            ShowProgress(progress, QStringLiteral("Get Musicbrainz ID... [M]"));
            // The quotes and blanks belong to the query text; QUrl sends them
            // percent-encoded and the service reads them back as they are here.
            const QString query =
                album ? QStringLiteral("/ws/2/release-group/?query=artist:\"") + Enc(artist)
                            + QStringLiteral("\" AND release:\"") + Enc(albumName) + QLatin1Char('"')
                      : QStringLiteral("/ws/2/artist/?query=artist:\"") + Enc(item.Name) + QLatin1Char('"');
            id = FetchValue(client, ServiceAddress(MusicBrainzURL, query), progress,
                            QStringLiteral("- HTTP Exception for Musicbrainz MBID "), kMusicBrainz,
                            [&item](const QString &text) {
                                return AcceptedMusicBrainzID(FirstMusicBrainzID(text, TMBIDSource::MusicBrainz),
                                                             item.Name);
                            });
        }
    } catch (const TWebStopped &) {
        return LookUpStopped(progress, before, QStringLiteral("- Musicbrainz ID for ") + item.Name);
    }
    progress.Set(cStateMissing);
    if (id.isEmpty()) {
        WriteLog(4, QStringLiteral("- Musicbrainz ID for ") + item.Name + QStringLiteral(" not found..."));
        return false;
    }
    list.SetField(row, &TDBData::ID, id);
    WriteLog(4, QStringLiteral("- Musicbrainz ID found ") + item.Name + QStringLiteral(" - ") + id);
    SetMID(item.Name, id, mediaKind);
    return true;
}
