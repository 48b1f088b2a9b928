// Clearing unused pictures of a main-window list.
#include "maintenance/uClear.h"

#include "app/uTrees.h"
#include "common/uConst.h"
#include "common/uLogging.h"
#include "common/uPicturePaths.h"
#include "common/uStatusBar.h"
#include "common/uTools.h"
#include "config/uSettings.h"
#include "library/uItemList.h"
#include "store/uFakeCDRecords.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <iterator>

namespace {

// The series target's folders, in the order ClearUnusedPictures walks them; each picture kind is
// found by its media kind and art kind through KindOf, and the mask limits which files of that
// folder are compared.
constexpr TClearFolder cSeriesFolders[] = {
    {gdbSeries, "ClearArt", "*.png"}, {gdbSeries, "ClearLogo", "*.png"},    {gdbSeries, "CDArt", "*.png"},
    {gdbSeries, "Banner", "*.png"},   {gdbSeries, "CharacterArt", "*.png"},
};
// The season kinds use gdbSeasons, but their names are taken from the series list:
// PicturesTheListsExpect maps gdbSeasons to gdbSeries, and both series targets are cleared against
// the series list.
constexpr TClearFolder cSeasonFolders[] = {
    {gdbSeasons, "CDArt", "*.png"},
    {gdbSeasons, "Banner", "*.png"},
};
constexpr TClearFolder cMovieFolders[] = {
    {gdbMovies, "ClearArt", "*.png"},
    {gdbMovies, "ClearLogo", "*.png"},
    {gdbMovies, "CDArt", "*.png"},
    {gdbMovies, "Banner", "*.png"},
};
constexpr TClearFolder cCollectionFolders[] = {
    {gdbMoviesCollections, "ClearArt", "*.png"}, {gdbMoviesCollections, "ClearLogo", "*.png"},
    {gdbMoviesCollections, "Banner", "*.png"},   {gdbMoviesCollections, "CDArt", "*.png"},
    {gdbMoviesCollections, "Poster", "*.jpg"},
};
// The background setting is never cleared: its pictures are named after
// picture ids the list does not hold.
constexpr TClearFolder cArtistFolders[] = {
    {gdbMusic, "ClearArt", "*.png"},
    {gdbMusic, "Banner", "*.png"},
    {gdbMusic, "ArtistThumb", "*.jpg"},
};
constexpr TClearFolder cAlbumFolders[] = {
    {gdbMusicAlbums, "CDArt", "*.png"},
    {gdbMusicAlbums, "AlbumCover", "*.jpg"},
};

// Indexed directly by code in UnusedPictures and ClearUnusedPictures, so each row's position must
// equal its TClearCode value: ccMovies is 2, so it is the third row. Only the album target has a
// name that is always kept.
const TClearTarget cTargets[] = {
    {ccSeries, "Series", "Series: ", cSeriesFolders, nullptr, TClearItemLog::None},
    {ccSeriesSeasons, "Series", "Series (Seasons): ", cSeasonFolders, nullptr, TClearItemLog::Seasons},
    {ccMovies, "Movies", "Movies: ", cMovieFolders, nullptr, TClearItemLog::None},
    {ccMoviesCollections, "MoviesCollections", "Movies (Collections): ", cCollectionFolders, nullptr,
     TClearItemLog::None},
    {ccMusicArtists, "Music", "Music (Artists): ", cArtistFolders, nullptr, TClearItemLog::None},
    // The disc picture the fake CD maker starts from.
    {ccMusicAlbums, "Music", "Music (Albums): ", cAlbumFolders, "cd.png", TClearItemLog::Discs},
};

// Every folder in these tables must name a registered picture kind; the assertion checks this in
// debug builds. A reference is returned so that SharedWithOtherKind can compare kinds by address.
const TPictureKind &KindOf(const TClearFolder &folder)
{
    const TPictureKind *kind = FindPictureKind(TGetDB(folder.mediaKind), QLatin1String(folder.artKind));
    Q_ASSERT(kind);
    return *kind;
}

// False both for an unknown setting and for one whose value does not convert to true, so an
// unknown switch clears nothing.
bool SwitchedOn(const char *setting)
{
    const TSettingRow *row = FindSetting(QLatin1String(setting));
    return row && row->Value().toBool();
}

// A folder as a key for comparing: absolute, clean, without letter case.  A
// name-prefix setting (the backgrounds) stands for the folder it lies in.
QString FolderKey(const QString &folderOrPrefix)
{
    // The appended 'x' turns the text into a file inside the folder, so "pics/Banner/" and
    // "pics/Banner" both give the absolute ".../pics/banner", and a prefix "art/bg_" gives the
    // folder "art". Relative texts resolve against the current directory.
    return QFileInfo(folderOrPrefix + QLatin1Char('x')).absolutePath().toLower();
}

// Whether `folder` is also the folder of a picture kind outside `target`,
// whose pictures the target's items do not name.
bool SharedWithOtherKind(const TClearTarget &target, const QString &folder)
{
    // Every registered kind is checked except the target's own, which are recognised by address. A
    // kind whose folder is empty now never counts as sharing.
    const QString key = FolderKey(folder);
    for (const TPictureKind &kind : PictureKinds()) {
        bool inTarget = false;
        for (const TClearFolder &own : target.folders)
            inTarget = inTarget || &KindOf(own) == &kind;
        if (inTarget)
            continue;
        const QString other = PictureFolderNow(kind);
        if (!other.isEmpty() && FolderKey(other) == key)
            return true;
    }
    return false;
}

// An empty result means the item adds no log line (see the caller). For Discs, only items with
// more than one disc are logged.
QString ItemLogLine(const TClearTarget &target, const TDBData &item)
{
    const QString prefix = QLatin1String(target.prefix);
    switch (target.itemLog) {
    case TClearItemLog::Seasons:
        return prefix + QStringLiteral("Series: ") + item.ID + QStringLiteral(" - ") + item.Name
               + QStringLiteral(" seasons ") + QString::number(SeasonsOf(item).size()) + QStringLiteral(" - ")
               + item.Add;
    case TClearItemLog::Discs:
        if (DiscCountOf(item) > 1)
            return prefix + QStringLiteral("Albums: ") + item.Name + QStringLiteral(" Discs: ") + item.HFA;
        break;
    case TClearItemLog::None:
        break;
    }
    return QString();
}

} // namespace

std::span<const TClearTarget> ClearTargets()
{
    return cTargets;
}

QString KeptPictureKey(const QString &path)
{
    // The lower case makes set lookups ignore letter case, and cleanPath drops "." and ".." parts,
    // so two spellings of one file give one key.
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath()).toLower();
}

QSet<QString> PicturesTheListsExpect(const std::function<const TItemList &(TGetDB)> &listOf)
{
    QSet<QString> kept;
    for (const TPictureKind &kind : PictureKinds()) {
        // A fixed folder whose switch is off now may still hold what this
        // program saved there before.
        const QString folder = PictureFolderNow(kind, TPictureSwitch::Ignored);
        // A kind with no folder, even when its switch is ignored, holds nothing to keep.
        if (folder.isEmpty())
            continue;
        // Season pictures are named from the series items.
        const TItemList &list = listOf(kind.mediaKind == gdbSeasons ? gdbSeries : kind.mediaKind);
        if (QLatin1String(kind.artKind) != QLatin1String("Background")) {
            for (int row = 0; row < list.Count(); ++row)
                for (const QString &name : ItemPictureNames(kind, list.Item(row)))
                    kept.insert(KeptPictureKey(IncludeTrailingPathDelimiter(folder) + name));
            continue;
        }
        // Backgrounds carry picture ids the list does not hold: the folder is
        // read once and each file is matched with the artists' keys.  The
        // setting is a name prefix: what follows its last delimiter starts
        // the file names.
        QSet<QString> artists;
        for (int row = 0; row < list.Count(); ++row)
            artists.insert(PictureFileKey(kind.mediaKind, list.Item(row)).toLower());
        // The 'x' makes fileName the prefix's last part plus 'x', and chopped(1) removes it again:
        // "art/bg_" gives "bg_x", so namePrefix is "bg_". A setting that ends with a delimiter
        // gives an empty prefix, so every .jpg file in the folder is tested.
        const QFileInfo start(QDir::current().absoluteFilePath(folder + QLatin1Char('x')));
        const QString namePrefix = start.fileName().chopped(1);
        // The lazy group stops before an optional " (n)" counter: after "bg_" is cut, "Abba
        // (2).jpg" and "Abba.jpg" both capture "Abba". It is static, so it is compiled once.
        static const QRegularExpression background(QStringLiteral(R"(^(.*?)(?: \(\d+\))?\.jpg$)"),
                                                   QRegularExpression::CaseInsensitiveOption);
        for (const QString &entry : QDir(start.absolutePath()).entryList(QDir::Files | QDir::Hidden)) {
            if (!entry.startsWith(namePrefix, Qt::CaseInsensitive))
                continue;
            const QRegularExpressionMatch match = background.match(entry.mid(namePrefix.size()));
            // Only files of a listed artist are kept; other files of the folder add nothing, and
            // the set holds keys of files that exist on disk.
            if (match.hasMatch() && artists.contains(match.captured(1).toLower()))
                kept.insert(KeptPictureKey(start.absolutePath() + QLatin1Char('/') + entry));
        }
    }
    return kept;
}

// This follows the same steps as ClearUnusedPictures, but without the generation check, the status
// bar or ProcessRun, so it runs to its end.
QStringList UnusedPictures(int code, const TItemList &list)
{
    QStringList unused;
    if (code < 0 || code >= int(std::size(cTargets)))
        return unused;
    const TClearTarget &target = cTargets[code];
    if (!SwitchedOn(target.requiredSetting) || !list.ReadError().isEmpty())
        return unused;
    QSet<QString> expected;
    for (int row = 0; row < list.Count(); ++row) {
        const TDBData item = list.Item(row);
        for (const TClearFolder &folder : target.folders)
            for (const QString &name : ItemPictureNames(KindOf(folder), item))
                expected.insert(name.toLower());
    }
    // An empty expected set returns before any folder is listed. The always-kept name is added
    // only after this check, so it alone never allows deleting.
    if (expected.isEmpty())
        return unused;
    if (target.alwaysKept)
        expected.insert(QLatin1String(target.alwaysKept));
    for (const TClearFolder &entry : target.folders) {
        const QString folder = PictureFolderNow(KindOf(entry));
        if (folder.isEmpty() || SharedWithOtherKind(target, folder))
            continue;
        const QString prefix = IncludeTrailingPathDelimiter(folder);
        // FindFilesByMask returns names without their folder; the folder is joined back on only
        // for the result path.
        for (const QString &name : FindFilesByMask(prefix + QLatin1String(entry.mask)))
            if (!expected.contains(name.toLower()))
                unused.append(QFileInfo(prefix + name).absoluteFilePath());
    }
    return unused;
}

// ProcessRun is checked before each name is appended, so Stop leaves a partial list.
// ProcessMessages runs between names to keep the window responsive.
void ListFiles(const QString &folder, QStringList &list, const QString &mask)
{
    const QStringList names = FindFilesByMask(IncludeTrailingPathDelimiter(folder) + mask);
    for (const QString &name : names) {
        if (!ProcessRun)
            return;
        list.append(name);
        ProcessMessages();
    }
}

bool DeleteUnlisted(const QString &folder, const QStringList &found, const QSet<QString> &expected,
                    const std::function<bool()> &stillValid)
{
    // An expected list read from an empty or unreadable library never empties
    // a picture folder.
    if (expected.isEmpty())
        return true;
    const QString prefix = IncludeTrailingPathDelimiter(folder);
    for (const QString &name : found) {
        // Events are handled first, so a Stop or a new reading of the list that they cause is seen
        // before this file is touched.
        ProcessMessages();
        if (!ProcessRun || (stillValid && !stillValid()))
            break;
        if (expected.contains(name.toLower()))
            continue;
        const QString path = QFileInfo(prefix + name).absoluteFilePath();
        // A file removed since it was listed is skipped and not counted.
        if (!QFileInfo::exists(path))
            continue;
        // Only a successful delete adds to CountCleared.
        if (DeletePath(path, QStringLiteral("Clear.Files:")))
            ++CountCleared;
        // This runs whether or not DeletePath succeeded. The records use the name without its last
        // extension: "Abba - Gold.png" gives "Abba - Gold".
        if (FakeCD)
            ForgetFakeCDAll(QFileInfo(name).completeBaseName());
    }
    // True on every path, including a stop or a changed list, so the caller's result only says
    // that a folder was reached.
    return true;
}

bool ClearUnusedPictures(int code, TItemList &list, TStatusBar &statusBar)
{
    statusBar.SetPanelText(TStatusBar::TextPanel, QString());
    // The counter is reset before the checks that can reject the call.
    CountCleared = 0;
    if (code < 0 || code >= int(std::size(cTargets)))
        return false;
    const TClearTarget &target = cTargets[code];
    if (!SwitchedOn(target.requiredSetting))
        return false;
    const QString prefix = QLatin1String(target.prefix);
    if (!list.ReadError().isEmpty()) {
        WriteLog(3, prefix + QStringLiteral("The list was not read completely (") + list.ReadError()
                        + QStringLiteral("), so no picture is cleared."));
        return false;
    }

    const TJobRun job;
    // The list as the walk begins: read anew (or cleared, or failed) while
    // the names are gathered or the files deleted, it decides nothing.
    const quint64 generation = list.Generation();
    // The generation is captured by value, so the lambda keeps comparing against the value at the
    // start even after the list is read anew.
    const auto unchanged = [&list, generation] { return list.Generation() == generation; };
    QSet<QString> expected;
    WriteLog(1, prefix + QStringLiteral("Clear folder for fanart.tv pictures..."));
    const QString loading = prefix + QStringLiteral("Load actual picture list...");
    WriteLog(4, loading);
    // A break here leaves expected incomplete. The folder loop below then refuses to delete,
    // through its ProcessRun and unchanged() checks.
    for (int row = 0; row < list.Count() && ProcessRun; ++row) {
        statusBar.SetPanelText(TStatusBar::TextPanel, loading);
        ProcessMessages();
        if (!unchanged())
            break;
        const TDBData item = list.Item(row);
        if (const QString line = ItemLogLine(target, item); !line.isEmpty())
            WriteLog(4, line);
        for (const TClearFolder &folder : target.folders)
            for (const QString &name : ItemPictureNames(KindOf(folder), item))
                expected.insert(name.toLower());
        statusBar.SetPanelText(TStatusBar::TextPanel,
                               loading + QStringLiteral(" [") + QString::number(expected.size()) + QLatin1Char(']'));
    }
    // Kept besides the items' names, but only where items name something: a
    // list without items deletes nothing at all.
    if (target.alwaysKept && !expected.isEmpty())
        expected.insert(QLatin1String(target.alwaysKept));
    WriteLog(4, prefix + QStringLiteral("Find ") + QString::number(expected.size()) + QStringLiteral(" actual pictures ..."));

    // This stays false when every folder is skipped (empty or shared), or when the walk stops
    // before the first folder.
    bool result = false;
    // Stopped while the names were collected: the list is incomplete.
    for (const TClearFolder &entry : target.folders) {
        if (!ProcessRun)
            break;
        if (!unchanged()) {
            WriteLog(2, prefix + QStringLiteral("The list was read anew while it was walked, so no picture is cleared."));
            break;
        }
        // Unlike PicturesTheListsExpect, the folder is asked for with the default switch handling.
        const QString folder = PictureFolderNow(KindOf(entry));
        if (folder.isEmpty())
            continue;
        if (SharedWithOtherKind(target, folder)) {
            WriteLog(2, prefix + QStringLiteral("Skip ") + folder
                            + QStringLiteral(": another kind of picture is kept in this folder too."));
            continue;
        }
        const QString finding = prefix + QStringLiteral("Find pictures ... ") + folder;
        statusBar.SetPanelText(TStatusBar::TextPanel, finding);
        WriteLog(4, finding);
        ProcessMessages();
        QStringList found;
        ListFiles(folder, found, QLatin1String(entry.mask));
        WriteLog(4, prefix + QStringLiteral("Find ") + QString::number(found.size()) + QStringLiteral(" pictures ..."));
        const QString deleting = prefix + QStringLiteral("Delete pictures ... ") + folder;
        statusBar.SetPanelText(TStatusBar::TextPanel, deleting);
        WriteLog(4, deleting);
        // Each folder overwrites the result, so the last folder reached decides the return value.
        result = DeleteUnlisted(folder, found, expected, unchanged);
    }

    // Panel 3 shows the number of files deleted in this run.
    statusBar.SetPanelText(3, FormatCounter(QStringLiteral("C:"), CountCleared));
    WriteLog(1, prefix + QStringLiteral("Clear folder for fanart.tv pictures complete. Cleared: ")
                    + QString::number(CountCleared));
    statusBar.SetPanelText(TStatusBar::TextPanel, QString());
    return result;
}
