#include "fakecd/uFakeCD.h"

#include "app/uMainLog.h"
#include "artwork/uInternet.h"
#include "common/uLogging.h"
#include "common/uPicturePaths.h"
#include "common/uRunProgram.h"
#include "common/uTools.h"
#include "config/uSettings.h"
#include "library/uItemList.h"
#include "platform/uCommandLine.h"
#include "platform/uPlatform.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QTime>

#include <algorithm>
#include <span>
#include <vector>

namespace {

const QString cMakeState = QStringLiteral("Fake: make CD picture...");
const QString cSeasonsState = QStringLiteral("Fake: make Seasons CD picture...");

// What differs between the three kinds that get fake disc pictures.
struct TFakeKind {
    TGetDB mediaKind;
    const QString *mask;       // the mask setting
    const QString *source;     // the source folder setting
    const QString *discFolder; // the disc folder setting (series: without a season)
    const char *multiMaskLine; // followed by the mask setting
    const char *modeLine;
    const char *modeText;      // "%rm"
};

const TFakeKind *FindFakeKind(TGetDB mediaKind)
{
    static const TFakeKind kinds[] = {
        {gdbSeries, &FakeCDSeriesMask, &FakeCDSeriesSource, &SeriesCFolder,
         "- Fake: Series: Multi mask detected... ", "- Fake: Series mode.", "MTV"},
        {gdbMovies, &FakeCDMoviesMask, &FakeCDMoviesSource, &MoviesCFolder,
         "- Fake: Movies: Multi mask detected... ", "- Fake: Movies mode.", "MVM"},
        {gdbMusicAlbums, &FakeCDMusicMask, &FakeCDMusicSource, &MusicFolderAlbums,
         "- Fake: Music (Albums): Multi mask detected... ", "- Fake: Music (Album) mode.", "MAM"},
    };
    for (const TFakeKind &kind : kinds)
        if (kind.mediaKind == mediaKind)
            return &kind;
    return nullptr;
}

QString Safe(const QString &text)
{
    return SafeFileName(text, TSafeMode::FileName);
}

QString FullPath(const QString &path)
{
    return QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
}

// Whether a folder path holds `part` ("music/albums"), letter case ignored and
// either delimiter accepted: settings written on Windows use "\".
bool PathContains(const QString &path, QLatin1String part)
{
    return QString(path).replace(QLatin1Char('\\'), QLatin1Char('/')).toLower().contains(part);
}

// Album items keep artist and album in Add, split at the first "|".
QString ArtistOf(const TDBData &album)
{
    return album.Add.section(QLatin1Char('|'), 0, 0);
}
QString AlbumOf(const TDBData &album)
{
    return album.Add.section(QLatin1Char('|'), 1);
}

// `text` as the inside of one double-quoted argument of a parameter line:
// each double quote escaped with a backslash, and a run of backslashes before
// a double quote or at the end doubled, so that the argument is exactly
// `text`, whatever a title holds.  A doubled quote ("") would not do: the C
// runtime reads it as one quote inside the argument, but CommandLineToArgvW
// (Qt programs, the bundled maker) ends the quoted part there and splits the
// title at its next blank.
QString QuotedInside(const QString &text)
{
    QString result;
    result.reserve(text.size() + 8);
    qsizetype backslashes = 0;
    for (const QChar c : text) {
        if (c == QLatin1Char('\\')) {
            ++backslashes;
            continue;
        }
        const bool quote = c == QLatin1Char('"');
        result += QString(quote ? 2 * backslashes + 1 : backslashes, QLatin1Char('\\'));
        result += c;
        backslashes = 0;
    }
    return result + QString(2 * backslashes, QLatin1Char('\\'));
}

struct TPlaceholder {
    QLatin1String name;
    QString value;
};

// Replaces the placeholders in one pass over `text`: a replaced value is never
// read again, so a title or file name holding "%t" or "%yo" stays as it is.
QString Substitute(const QString &text, std::span<const TPlaceholder> placeholders)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        const TPlaceholder *found = nullptr;
        for (const TPlaceholder &placeholder : placeholders)
            if (QStringView(text).sliced(i).startsWith(placeholder.name)) {
                found = &placeholder;
                break;
            }
        if (found) {
            result += found->value;
            i += found->name.size();
        } else {
            result += text.at(i++);
        }
    }
    return result;
}

// The file mask of `item` from one mask of the kind's setting: lower-cased by
// the user's locale, then the placeholders replaced by the item's texts
// (which keep their case).
QString SearchMask(TGetDB mediaKind, const TDBData &item, const QString &mask)
{
    QString text = QLocale().toLower(mask);
    const QString anyYear = QStringLiteral("*");
    std::vector<TPlaceholder> placeholders = {
        {QLatin1String("%id"), Safe(item.ID)},
        {QLatin1String("%nm"), Safe(item.Name)},
        {QLatin1String("%yo"), item.Year.isEmpty() ? anyYear : item.Year},
    };
    if (mediaKind == gdbMovies) {
        placeholders.push_back({QLatin1String("%ys"), item.Year.isEmpty() ? anyYear : QLatin1Char('-') + item.Year});
        // The media managers write blanks of titles differently; everything
        // so far (not the internal id below) follows their rule.
        const QString database = MoviesDB.toLower();
        QChar blank;
        if (database.contains(QLatin1String("movingpictures")))
            blank = QLatin1Char('*');
        else if (database.contains(QLatin1String(".xml")))
            blank = QLatin1Char('.');
        if (!blank.isNull()) {
            text.replace(QLatin1Char(' '), blank);
            for (TPlaceholder &placeholder : placeholders)
                placeholder.value.replace(QLatin1Char(' '), blank);
        }
        placeholders.push_back({QLatin1String("%mi"), Safe(item.Add.section(QLatin1Char('|'), 0, 0))});
    } else if (mediaKind == gdbMusicAlbums) {
        placeholders.push_back({QLatin1String("%an"), Safe(ArtistOf(item))});
        placeholders.push_back({QLatin1String("%al"), Safe(AlbumOf(item))});
    }
    return Substitute(text, placeholders);
}

// The text for "%ns".  `source` is the source folder the picture came from.
QString ExtraText(TGetDB mediaKind, const TDBData &item, const QString &season, const QString &source)
{
    switch (mediaKind) {
    case gdbSeries:
        return season;
    case gdbMovies: {
        QString text;
        if (FakeAddMovie) {
            QString title = item.Name;
            if (!item.Year.isEmpty())
                title += QLatin1Char(' ') + item.Year;
            text = QLatin1Char('"') + QuotedInside(title.trimmed()) + QStringLiteral("\" ");
        }
        return text + item.Add.section(QLatin1Char('|'), 1).trimmed();
    }
    case gdbMusicAlbums: {
        if (!PathContains(source, QLatin1String("scraper/music")))
            return QString();
        QString album = AlbumOf(item).trimmed();
        if (!item.Year.isEmpty())
            album += QStringLiteral(" (") + item.Year + QLatin1Char(')');
        return QLatin1Char('"') + QuotedInside(ArtistOf(item).trimmed()) + QStringLiteral("\" \"") + QuotedInside(album)
               + QLatin1Char('"');
    }
    default:
        return QString();
    }
}

const TPictureKind &SeasonDiscKind()
{
    static const TPictureKind &kind = *FindPictureKind(gdbSeasons, QLatin1String("CDArt"));
    return kind;
}

// The file name of an item's disc picture; a season's is named where every
// other part of the program names it.
QString DiscFileName(TGetDB mediaKind, const TDBData &item, const QString &season)
{
    switch (mediaKind) {
    case gdbSeries:
        if (!season.isEmpty())
            return SeasonPictureName(SeasonDiscKind(), item, season);
        return Safe(item.ID) + QStringLiteral(".png");
    case gdbMovies:
        return Safe(item.ID) + QStringLiteral(".png");
    default:
        return Safe(item.Name) + QStringLiteral(".png");
    }
}

// The disc picture of a season, or empty when SeasonCFolder is empty or
// cannot be made.
QString SeasonTarget(const TDBData &series, const QString &season)
{
    const QString folder = ExpandPathMask(SeasonCFolder, TMaskKind::Folder).trimmed();
    return folder.isEmpty() ? QString() : FullPath(folder + DiscFileName(gdbSeries, series, season));
}

// Another place for an album's source picture when the source folder has none.
struct TAlternateSearch {
    QString folder;
    QString mask;
};

// Picks the source picture; `source` may change to the folder it came from.
QString PickSource(const TFakeKind &kind, const TDBData &item, const QString &season, const QString &mask,
                   QString &source)
{
    QString picked;
    // An empty source folder would search the working folder.
    if (!source.isEmpty()) {
        const QString search = source + QString(mask).replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (kind.mediaKind == gdbSeries && !season.isEmpty()) {
            bool isNumber = false;
            const int number = season.trimmed().toInt(&isNumber);
            if (isNumber) {
                picked = PickFile(search, FakeCDSeasonsRand ? TPickMode::Random : TPickMode::ByIndex, number);
            } else {
                WriteLog(4, QStringLiteral("  Fake: Season to number failed [") + season + QLatin1Char(']'));
                picked = PickFile(search, TPickMode::Random);
            }
        } else {
            picked = PickFile(search, TPickMode::Random);
        }
    }

    // A movie mask may name a sub-folder ("%mi\*.jpg"); the picker gives the
    // bare file name.
    if (kind.mediaKind == gdbMovies && !picked.isEmpty()) {
        const qsizetype delimiter = std::max(mask.lastIndexOf(QLatin1Char('\\')), mask.lastIndexOf(QLatin1Char('/')));
        if (delimiter >= 0)
            picked = QDir::toNativeSeparators(mask.left(delimiter + 1).replace(QLatin1Char('\\'), QLatin1Char('/')))
                     + picked;
    }

    if (kind.mediaKind == gdbMusicAlbums && FakeCDMusicAlt && picked.isEmpty() && !ThumbsFolder.isEmpty()) {
        const QString thumbs = IncludeTrailingPathDelimiter(ThumbsFolder);
        const TAlternateSearch covers{thumbs + QDir::toNativeSeparators(QStringLiteral("Music/Albums/")),
                                      Safe(ArtistOf(item)) + QLatin1Char('-') + Safe(AlbumOf(item))
                                          + QStringLiteral("L.jpg")};
        const TAlternateSearch backdrops{thumbs + QDir::toNativeSeparators(QStringLiteral("Skin FanArt/Scraper/Music/")),
                                         Safe(ArtistOf(item)) + QStringLiteral(" (*).jpg")};
        std::vector<TAlternateSearch> order;
        if (PathContains(source, QLatin1String("music/albums")))
            order = {backdrops};
        else if (PathContains(source, QLatin1String("scraper/music")))
            order = {covers};
        else
            order = {covers, backdrops};
        for (const TAlternateSearch &alternate : order) {
            WriteLog(4, QStringLiteral("  Fake: Music (Album) alternate search ") + alternate.folder + alternate.mask);
            source = alternate.folder;
            picked = PickFile(alternate.folder + alternate.mask, TPickMode::Random);
            if (!picked.isEmpty())
                break;
        }
    }
    return picked;
}

// How one try of the maker ended.
enum class TMakeEnd {
    Made,
    Failed,
    // The application is closing: the program was left running and no
    // further program may start, for this item or any other.
    Abandoned,
};

void SetFailed(TItemList &list, int row, const TStateField &state)
{
    state.Set(cStateMissing);
    list.SetField(row, &TDBData::HCD, cStateMissing);
    ++CountMissing;
}

// One try with one mask (no "|").
TMakeEnd MakeWithOneMask(const TFakeKind &kind, TItemList &list, int row, const TStateField &state,
                     const QString &season, const QString &mask)
{
    state.Set(cMakeState);
    const TDBData item = list.Item(row);
    const bool forSeason = kind.mediaKind == gdbSeries && !season.isEmpty();

    QString modeLine = QLatin1String(kind.modeLine);
    if (forSeason)
        modeLine += QLatin1Char(' ') + item.ID + QStringLiteral(" Season: ") + season;
    WriteLog(4, modeLine);
    QString source = IncludeTrailingPathDelimiter(*kind.source);
    const QString discFolder = ExpandPathMask(forSeason ? SeasonCFolder : *kind.discFolder, TMaskKind::Folder).trimmed();

    const QString searchMask = SearchMask(kind.mediaKind, item, mask);
    WriteLog(4, QStringLiteral("  Fake: Mask - ") + mask + QStringLiteral(" - ") + searchMask);
    const QString picked = PickSource(kind, item, season, searchMask, source);

    if (picked.isEmpty() || source.isEmpty() || discFolder.isEmpty() || searchMask.isEmpty()) {
        WriteLog(4, QStringLiteral("  Fake: fanart path, search mask, target path or fanart file not found. [%1/%2/%3/%4]")
                        .arg(source.size())
                        .arg(searchMask.size())
                        .arg(discFolder.size())
                        .arg(picked.size()));
        state.Set(cStateMissing);
        ++CountMissing;
        return TMakeEnd::Failed;
    }
    const QString target = FullPath(discFolder + DiscFileName(kind.mediaKind, item, season));
    const QString sourceFile = FullPath(source + picked);
    const QString modeText = QLatin1String(kind.modeText);
    const QString extra = ExtraText(kind.mediaKind, item, season, source);

    // A bare name is looked for on the search path, as for the video downloader.
    const QString program = Platform::FindProgram(FakeProgram);
    QString parameters;
    if (!FakeParameter.isEmpty()) {
        const TPlaceholder placeholders[] = {
            {QLatin1String("%s"), sourceFile},
            {QLatin1String("%t"), target},
            {QLatin1String("%mf"), IncludeTrailingPathDelimiter(QDir::toNativeSeparators(QFileInfo(Platform::ExecutablePath()).absolutePath()))},
            {QLatin1String("%pf"), IncludeTrailingPathDelimiter(QDir::toNativeSeparators(
                                       QFileInfo(program.isEmpty() ? FakeProgram : program).absolutePath()))},
            {QLatin1String("%rm"), modeText},
            {QLatin1String("%ns"), extra},
        };
        parameters = Substitute(QLocale().toLower(FakeParameter), placeholders);
    } else {
        parameters = QLatin1Char('"') + sourceFile + QStringLiteral("\" \"") + target + QStringLiteral("\" ") + modeText
                     + QLatin1Char(' ') + extra;
    }

    if (program.isEmpty()) {
        WriteLog(4, QStringLiteral("  Fake: ") + FakeProgram + QStringLiteral(" not found."));
        ++CountMissing;
        return TMakeEnd::Failed;
    }
    WriteLog(4, QStringLiteral("  Fake: Execute ") + FakeProgram + QLatin1Char(' ') + parameters);
    const TProgramRun run = RunProgram(program, parameters, TStopRule::KeepWaiting);

    QString failure;
    if (run.end == TProgramRun::TEnd::Exited && run.exitCode == 0) {
        constexpr qint64 day = 24 * 3600 * 1000;
        WriteLog(4, QStringLiteral("  Fake: Execution completed successfully. [")
                        + LongTimeText(QTime::fromMSecsSinceStartOfDay(int(run.elapsedMs % day))) + QLatin1Char(']'));
        if (QFileInfo(target).isFile()) {
            state.Set(cStateOK);
            list.SetField(row, &TDBData::HCD, cStateOK);
            ++CountDownloaded;
            return TMakeEnd::Made;
        }
        failure = QStringLiteral("  Fake: Target file not found :(");
    } else if (run.end == TProgramRun::TEnd::Exited) {
        failure = QStringLiteral("  Fake: Execution completed with error: ") + QString::number(run.exitCode);
    } else {
        failure = QStringLiteral("  Fake: Execution failed: ") + run.errorText;
    }
    WriteLog(4, failure);
    if (!run.errorOutput.isEmpty())
        WriteLog(4, QStringLiteral("  Fake: Program error output: ") + run.errorOutput);
    SetFailed(list, row, state);
    return run.end == TProgramRun::TEnd::Abandoned ? TMakeEnd::Abandoned : TMakeEnd::Failed;
}

// Several masks joined by "|" are tried in turn until one makes the picture.
TMakeEnd MakeWithMasks(const TFakeKind &kind, TItemList &list, int row, const TStateField &state,
                       const QString &season, const QString &masks)
{
    const qsizetype bar = masks.indexOf(QLatin1Char('|'));
    if (bar < 0)
        return MakeWithOneMask(kind, list, row, state, season, masks);
    WriteLog(4, QLatin1String(kind.multiMaskLine) + masks);
    const TMakeEnd first = MakeWithOneMask(kind, list, row, state, season, masks.left(bar));
    if (first != TMakeEnd::Failed)
        return first;
    return MakeWithMasks(kind, list, row, state, season, masks.mid(bar + 1));
}

TMakeEnd Make(TGetDB mediaKind, TItemList &list, int row, const TStateField &state, const QString &season)
{
    const TFakeKind *kind = FindFakeKind(mediaKind);
    if (!kind) {
        WriteLog(3, QStringLiteral("  Fake: no fake disc pictures for media kind ") + QString::number(int(mediaKind)));
        return TMakeEnd::Failed;
    }
    return MakeWithMasks(*kind, list, row, state, season, *kind->mask);
}

} // namespace

bool MakeFakeCD(TGetDB mediaKind, TItemList &list, int row, const TStateField &state, const QString &season)
{
    return Make(mediaKind, list, row, state, season) == TMakeEnd::Made;
}

void MakeSeasonFakeCDs(TItemList &list, int row, const TStateField &state, TDownloadMethod method)
{
    state.Set(cSeasonsState);
    WriteLog(4, QStringLiteral("- Fake: Seasons mode."));
    const TDBData item = list.Item(row);
    QStringList seasons;
    for (const QString &part : item.Add.split(QLatin1Char('|')))
        if (!part.trimmed().isEmpty())
            seasons.append(part.trimmed());
    WriteLog(4, QStringLiteral("  Fake: Series: ") + item.ID + QStringLiteral(" - ") + item.Name + QStringLiteral(" seasons ")
                    + QString::number(seasons.size()) + QStringLiteral(" - ") + item.Add);
    bool madeAny = false;
    for (const QString &season : seasons) {
        // A stopped job starts no further program.
        if (JobStopped())
            break;
        if (method == dmUpdate) {
            const QString existing = SeasonTarget(item, season);
            if (!existing.isEmpty() && QFileInfo(existing).isFile()) {
                WriteLog(4, QStringLiteral("  - Skip: ") + item.Name + QStringLiteral(" - CD.Season [") + season
                                + QStringLiteral("] exists ") + existing);
                continue;
            }
        }
        madeAny = true;
        if (Make(gdbSeries, list, row, state, season) == TMakeEnd::Abandoned)
            break;
    }
    // With every season's picture there, the state tells of the series' own disc.
    if (!madeAny) {
        const TPictureKind &seriesDisc = *FindPictureKind(gdbSeries, QLatin1String("CDArt"));
        state.Set(PictureState(PictureFolderNow(seriesDisc), PictureFileName(seriesDisc, item)));
    }
    state.Refresh();
}
