/*
 * Pairs each settings-dialog control with the setting it shows and converts values between a
 * setting's QVariant and the text a control holds. The lookups are linear searches on exact,
 * case-sensitive names. ControlText renders a TSettingRow's current value as control text.
 * ValueFromText turns text back into a value, or declines so that the setting keeps its value.
 * NumberRangeProblem finds the typed number the dialog must refuse at OK. Every control name here
 * must match an object name the dialog builds, and every setting name must match a row of the
 * settings table.
 */
#include "config/uSettingsControls.h"

#include "common/uConst.h"
#include "config/uSettings.h"

#include <QUrl>

namespace {

// Short aliases for the TControlKind enumerators, so that each table row fits on one line.
constexpr TControlKind Check = TControlKind::Check;
constexpr TControlKind Text = TControlKind::Text;
constexpr TControlKind Trimmed = TControlKind::Trimmed;
constexpr TControlKind Number = TControlKind::Number;
constexpr TControlKind Spin = TControlKind::Spin;
constexpr TControlKind Choice = TControlKind::Choice;
constexpr TControlKind Address = TControlKind::Address;
constexpr TControlKind Service = TControlKind::Service;

// A number field takes at most nine digits, so every text it accepts fits
// an integer.
constexpr int cNumberMax = 999999999;
// The language list's last position is this count minus one, so every entry of the list has a
// position inside the row's range.
constexpr int cLanguageCount = int(FanartLanguages.size());

// A row holds the control name, the setting name and the kind, then the minimum, maximum, offset
// and invalidValue where given. The language row stores position + 1, so its first entry is stored
// as 1. MusicBackCount accepts -1 up to cNumberMax and turns an empty or non-numeric field into 3.
// OldAge accepts only 5 to 1000. The dialog dereferences the widgets and setting rows it finds
// through these names, so each name must exist on both sides.
const TSettingControl cControls[] = {
    // Program and connection
    {"cbSharedLog", "SharedLog", Check},
    {"cbProxy", "ProxyUse", Check},
    {"edtProxyName", "ProxyName", Trimmed},
    {"edtProxyPort", "ProxyPort", Number, 0, 65535},
    {"cbLang", "FanartLang", Choice, 0, cLanguageCount - 1, 1},
    {"edtSeparator", "Separator", Text},
    {"edtGlobalThumbsFolder", "ThumbsFolder", Text},
    {"edtGlobalDBsFolder", "DBsFolder", Text},
    {"cbGlobalLocalGet", "LocalGet", Check},
    {"cbGlobalLocalPut", "LocalPut", Check},
    // TV series
    {"cbSeries", "Series", Check},
    {"cbSeriesRandom", "SeriesRandom", Check},
    {"edtSeriesDB", "SeriesDB", Text},
    {"edtSeriesFolder", "SeriesFolder", Text},
    {"edtSeriesLogoFolder", "SeriesLFolder", Text},
    {"edtSeriesCDFolder", "SeriesCFolder", Text},
    {"edtSeriesBFolder", "SeriesBFolder", Text},
    {"edtSeriesCharFolder", "SeriesCharFolder", Text},
    {"cbSeriesHD", "SeriesHD", Check},
    {"edtSeasonCDFolder", "SeasonCFolder", Text},
    {"edtSeasonBFolder", "SeasonBFolder", Text},
    // Movies
    {"cbMovies", "Movies", Check},
    {"cbMoviesRandom", "MoviesRandom", Check},
    {"edtMoviesDB", "MoviesDB", Text},
    {"edtMoviesFolder", "MoviesFolder", Text},
    {"edtMoviesCDFolder", "MoviesCFolder", Text},
    {"edtMoviesBFolder", "MoviesBFolder", Text},
    {"edtMoviesLogoFolder", "MoviesLFolder", Text},
    {"cbMoviesHD", "MoviesHD", Check},
    {"cbMoviesMP", "MovingMP", Check},
    {"cbAddMyVideo", "MoviesAddMV", Check},
    // Movie collections
    {"cbMovieCollection", "MoviesCollections", Check},
    {"cbMovieCollectionRandom", "MoviesCollectionsRandom", Check},
    {"edtMovieColFolder", "MoviesCollectionsFolder", Text},
    {"edtMovieColLFolder", "MoviesCollectionsLFolder", Text},
    {"edtMovieColPFolder", "MoviesCollectionsPFolder", Text},
    {"edtMovieColCFolder", "MoviesCollectionsCFolder", Text},
    {"edtMovieColBFolder", "MoviesCollectionsBFolder", Text},
    {"cbMovieCollectionHD", "MoviesCollectionsHD", Check},
    // Music
    {"cbMusic", "Music", Check},
    {"cbMusicRandom", "MusicRandom", Check},
    {"edtMusicDB", "MusicDB", Text},
    {"edtMusicArtistFolder", "MusicFolder", Text},
    {"edtMusicBannerFolder", "MusicFolderBanner", Text},
    {"edtMusicFolderF", "MusicFolderBackground", Text},
    {"edtMusicAlbumFolder", "MusicFolderAlbums", Text},
    {"cbMusicHD", "MusicHD", Check},
    {"cbAlbumsFromTracks", "MusicAfromT", Check},
    {"edtMusicFACount", "MusicBackCount", Number, -1, cNumberMax, 0, 3},
    {"cbMusicMVC", "MusicMVC", Check},
    {"cbMusicArtist", "MusicArtist", Check},
    {"cbAudioDBThumb", "AudioDBThumb", Check},
    {"cbMusicAlbumCover", "MusicAlbumCover", Check},
    {"cbMusicAddArtist", "MusicAddArtist", Check},
    // Automation
    {"cbaSeries", "SAuto", Check},
    {"rgaSeries", "SProcess", Choice, 0, 2},
    {"cbaSeriesClear", "SClear", Check},
    {"cbaMovies", "MAuto", Check},
    {"rgaMovies", "MProcess", Choice, 0, 2},
    {"cbaMoviesClear", "MClear", Check},
    {"cbaMoviesCollections", "MCAuto", Check},
    {"rgaMoviesCollections", "MCProcess", Choice, 0, 2},
    {"cbaMoviesCollectionsClear", "MCClear", Check},
    {"cbaMusic", "MAAuto", Check},
    {"rgaMusicArtist", "MAProcess", Choice, 0, 2},
    {"cbaMusicArtistClear", "MAClear", Check},
    {"rgaMusicAlbums", "MAAProcess", Choice, 0, 2},
    {"cbaMusicAlbumsClear", "MAAClear", Check},
    {"cbExtraData", "ExtraData", Check},
    {"cbExtraAuto", "ExtraAuto", Check},
    {"cbThumbClear", "ThumbClear", Check},
    // Clean thumbs and general
    {"edtDBFolder", "DBFolder", Text},
    {"edtThumbFolder", "ThFolder", Text},
    {"cbDeleteOld", "OldDelete", Check},
    {"edtFileAge", "OldAge", Number, 5, 1000},
    {"cbCorrupt", "CorruptDelete", Check},
    {"cbCleanSupport", "CleanSupport", Check},
    {"cbRecycleBin", "RecycleBin", Check},
    {"cbRunOnStartup", "AutoStart", Check},
    {"rgStartup", "AutoStartMode", Choice, 0, 2},
    {"sedtInterval", "MonitorInt", Spin, 1, 30},
    // Fake CD art
    {"cbFakeCD", "FakeCD", Check},
    {"cbFakeCDIgnore", "FakeCDIgnore", Check},
    {"cbFakeCDSeries", "FakeCDSeries", Check},
    {"cbFakeCDSeasons", "FakeCDSeasons", Check},
    {"cbFakeCDSeasonsRand", "FakeCDSeasonsRand", Check},
    {"edtFakeCDSeriesSource", "FakeCDSeriesSource", Text},
    {"edtFakeCDSeriesMask", "FakeCDSeriesMask", Text},
    {"cbFakeCDMovies", "FakeCDMovies", Check},
    {"edtFakeCDMoviesSource", "FakeCDMoviesSource", Text},
    {"edtFakeCDMoviesMask", "FakeCDMoviesMask", Text},
    {"cbFakeCDMusic", "FakeCDMusic", Check},
    {"edtFakeCDMusicSource", "FakeCDMusicSource", Text},
    {"cbFakeCDMusicAlt", "FakeCDMusicAlt", Check},
    {"edtFakeCDMusicMask", "FakeCDMusicMask", Text},
    {"edtFakeCDProgram", "FakeProgram", Text},
    {"edtFakeParameter", "FakeParameter", Text},
    {"cbFakeAddMovie", "FakeAddMovie", Check},
    // Music videos
    {"cbYoutube", "Youtube", Check},
    {"cbYoutubeCorrect", "YoutubeCorrect", Check},
    {"cbYoutubeUpdate", "YoutubeUpdate", Check},
    {"cbaYoutube", "YoutubeAuto", Check},
    {"edtYoutubeProgram", "YoutubeProgram", Text},
    {"edtYoutubeParameter", "YoutubeParameter", Text},
    {"cbYoutubeDefDownload", "YoutubeDefDownload", Check},
    {"edtYoutubeFolder", "YoutubeFolder", Text},
    {"edtYoutubeMask", "YoutubeMask", Text},
    {"cbYoutubeADB", "YoutubeADB", Check},
    {"edtYoutubeADBMax", "YoutubeADBMax", Number, 0, cNumberMax},
    {"cbYoutubeADBCover", "YoutubeADBCover", Check},
    {"cbYouTubeADBUAlready", "YouTubeADBUAlready", Check},
    {"cbYoutubeSimilar", "YoutubeSimilar", Check},
    {"edtYoutubeSimilarMax", "YoutubeSimilarMax", Number, 0, cNumberMax},
    {"edtYoutubeSimilarPerc", "YoutubeSimilarPerc", Number, 0, 100},
    {"cbYoutubeTopTracks", "YoutubeTopTracks", Check},
    {"edtYoutubeMax", "YoutubeMax", Number, 0, cNumberMax},
    {"edtYoutubePlayCount", "YoutubePlayCount", Number, 0, cNumberMax},
    {"edtYoutubeListeners", "YoutubeListeners", Number, 0, cNumberMax},
    {"cbYouTubeUAlready", "YouTubeUAlready", Check},
    {"edtYouTubeMaxAttempts", "YouTubeMaxAttempts", Number, 1, 99},
    {"cbYouTubeSmallDelete", "YoutubeSmallDelete", Check},
    {"edtYouTubeSmallSize", "YoutubeSmallSize", Spin, 1, 500},
    // Pretty folders and the rest
    {"cbFolderAuto", "FolderAuto", Check},
    {"cbFolderSeries", "FolderSeries", Check},
    {"cbFolderMusic", "FolderMusic", Check},
    {"cbFolderMusicFanArt", "FolderMusicFanArt", Check},
    {"cbFolderNFO", "FolderNFO", Check},
    {"cbLanguageAny", "LanguageAny", Check},
    {"edtPersonalAPIKey", "PersonalAPIKey", Trimmed},
    // Web services
    {"edtFanartURL", "FanartURL", Address},
    {"edtTMDBURL", "TMDBURL", Address},
    {"edtTMDBImageURL", "TMDBImageURL", Address},
    {"edtAudioDBURL", "AudioDBURL", Address},
    {"edtMusicBrainzURL", "MusicBrainzURL", Address},
    {"edtLastFMURL", "LastFMURL", Address},
    {"edtLastFMSiteURL", "LastFMSiteURL", Address},
    {"edtTheTVDBURL", "TheTVDBURL", Address},
    {"edtYouTubeURL", "YouTubeURL", Address},
    {"edtFanartAPIKey", "FanartAPIKey", Service},
    {"edtTMDBAPIKey", "TMDBAPIKey", Service},
    {"edtAudioDBAPIKey", "AudioDBAPIKey", Service},
    {"edtLastFMAPIKey", "LastFMAPIKey", Service},
    {"edtPathMap", "PathMap", Service},
};

// The setting names that no row above covers; SettingsWithoutControl hands them out.
constexpr const char *cWithoutControl[] = {"YoutubeMiss", "MusicMVCDB"};

} // namespace

std::span<const TSettingControl> SettingControls()
{
    // The span views a static array, so it stays valid for the whole run.
    return cControls;
}

const TSettingControl *FindSettingControl(const QString &control)
{
    // The first row whose control name equals `control` exactly; nullptr when none matches.
    for (const TSettingControl &row : cControls)
        if (control == QLatin1String(row.control))
            return &row;
    return nullptr;
}

const TSettingControl *FindControlOf(const QString &setting)
{
    // The same search by setting name; the first match wins.
    for (const TSettingControl &row : cControls)
        if (setting == QLatin1String(row.setting))
            return &row;
    return nullptr;
}

std::span<const char *const> SettingsWithoutControl()
{
    return cWithoutControl;
}

QString ControlText(const TSettingControl &control, const TSettingRow &row)
{
    // Reads the live variable through the row, so the control shows the current value rather than
    // the default.
    const QVariant value = row.Value();
    switch (control.kind) {
    case Number:
    case Spin:
        return QString::number(value.toInt());
    case Choice:
        // A list position is the stored value minus the offset: a stored language value of 1 with
        // offset 1 gives "0", the first entry.
        return QString::number(value.toInt() - control.offset);
    case Check:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case Text:
    case Trimmed:
        break;
    case Address:
    case Service:
        // A value equal to its default is shown as an empty field, which lets the placeholder show
        // the default. ValueFromText maps an empty field back to the default, so a round trip
        // keeps the value.
        if (value == row.defaultValue)
            return QString();
        break;
    }
    return value.toString();
}

std::optional<QVariant> ValueFromText(const TSettingControl &control, const TSettingRow &row, const QString &text)
{
    switch (control.kind) {
    case Number:
    case Spin:
    case Choice: {
        bool ok = false;
        // Blanks around the digits are ignored. toInt fails on an empty field, on "-" and on any
        // other text, which leaves ok false.
        const int number = text.trimmed().toInt(&ok);
        // Inside the range the setting becomes number + offset; for the language row, position 2
        // gives 3.
        if (ok && number >= control.minimum && number <= control.maximum)
            return QVariant(number + control.offset);
        // A number outside the range is the stored one left as it was (the
        // dialog refuses a typed one): it stays.
        if (!ok && control.invalidValue)
            return QVariant(*control.invalidValue);
        // Outside the range, or unreadable with no invalidValue, the setting keeps its value:
        // OldAge "3" against 5..1000, or an empty proxy port.
        return std::nullopt;
    }
    case Check:
        // Only the exact text "1" gives true; every other text, the empty one included, gives
        // false.
        return QVariant(text == QStringLiteral("1"));
    case Text:
        return QVariant(text);
    case Trimmed:
        return QVariant(text.trimmed());
    case Address: {
        const QString address = text.trimmed();
        // An empty field means the row's default, not an empty address.
        if (address.isEmpty())
            return row.defaultValue;
        // Text that is no web address keeps the old value; accept() runs the same test and warns
        // before the dialog closes.
        if (!IsWebAddress(address))
            return std::nullopt;
        return QVariant(address);
    }
    case Service: {
        const QString value = text.trimmed();
        // An empty key or path map means the default; any other text is stored trimmed.
        return value.isEmpty() ? row.defaultValue : QVariant(value);
    }
    }
    // Reached only for a value outside the enumerators.
    return std::nullopt;
}

std::optional<QString> NumberRangeProblem(const TSettingControl &control, const TSettingRow &row, const QString &text)
{
    // Only Number fields can be out of range; a spin box clamps and a list offers only its own
    // positions.
    if (control.kind != Number)
        return std::nullopt;
    const QString typed = text.trimmed();
    bool ok = false;
    const int number = typed.toInt(&ok);
    // No problem is reported for text that is not a number (ValueFromText's case), for a number
    // inside the range, or for the stored value's own text. A stored OldAge of 2000, shown as
    // "2000", therefore passes OK unchanged, while a typed "2" is refused.
    if (!ok || (number >= control.minimum && number <= control.maximum) || typed == ControlText(control, row))
        return std::nullopt;
    // A range ending at cNumberMax is worded as a lower bound only, because its upper end is what
    // nine digits already limit.
    if (control.maximum == cNumberMax)
        return QStringLiteral("a whole number of %1 or more").arg(control.minimum);
    // OldAge with "2" gives "a whole number from 5 to 1000".
    return QStringLiteral("a whole number from %1 to %2").arg(control.minimum).arg(control.maximum);
}

bool IsWebAddress(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QStringLiteral("http") || scheme == QStringLiteral("https"))
           && !url.host().isEmpty();
}
