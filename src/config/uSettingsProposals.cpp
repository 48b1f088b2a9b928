/*
 * Builds the settings dialog's proposals and preview texts as plain strings, without any window.
 * The platform constants pick the fake-CD program name, the program filter and whether paths
 * compare with case. Two helpers do the shared work: expand lower-cases a mask or parameter text
 * and then substitutes placeholders in list order, and belowThumbs joins the thumbs folder to a
 * native sub-folder and mask. Most functions work only from their arguments, so they can be called
 * in any order. The exceptions are the executable's location, the picture-kind table and the saved
 * FakeProgram setting that FakeCommandPreview reads.
 */
#include "config/uSettingsProposals.h"

#include "common/uConst.h"
#include "common/uTools.h"
#include "config/uSettings.h"
#include "platform/uPlatform.h"

#include <QDir>
#include <QFileInfo>

#include <utility>

namespace {

#ifdef Q_OS_WIN
// Used only when FakeSourcePreview finds the thumbs folder inside a source folder, so on Windows a
// folder typed with different case still matches.
constexpr Qt::CaseSensitivity kPathCase = Qt::CaseInsensitive;
const QString cFakeCDProgramName = QStringLiteral("QuorFakeCD.exe");
const QString cProgramFilter = QStringLiteral("Executable files (*.exe *.cmd)");
#else
constexpr Qt::CaseSensitivity kPathCase = Qt::CaseSensitive;
const QString cFakeCDProgramName = QStringLiteral("QuorFakeCD");
const QString cProgramFilter = QStringLiteral("Programs (*)");
#endif

// A path written with "/" in the native form.
QString native(const char *path)
{
    // On Windows "Fan Art/FanArt/" becomes "Fan Art\FanArt\"; elsewhere the text is unchanged.
    return QDir::toNativeSeparators(QLatin1String(path));
}

QString programFolder()
{
    // The executable's folder in native form, with the delimiter added so a file name can be
    // appended directly, as BundledFakeCDProgram and the %mf placeholder do.
    return IncludeTrailingPathDelimiter(QDir::toNativeSeparators(QFileInfo(Platform::ExecutablePath()).absolutePath()));
}

using TPlaceholders = std::initializer_list<std::pair<const char *, QString>>;

// `text` lower-cased, then every placeholder replaced in the given order.
QString expand(const QString &text, TPlaceholders placeholders)
{
    // Lower-casing comes first, so placeholders match whatever case the user typed while the
    // inserted texts keep theirs: "-i %S" becomes "-i FullPath/Source.jpg". The rest of the user's
    // text is lower-cased as well.
    QString expanded = text.toLower();
    // Each replacement runs on the text already expanded, so a placeholder that appears inside an
    // earlier inserted text is replaced too; the list order therefore matters.
    for (const auto &[placeholder, shown] : placeholders)
        expanded.replace(QLatin1String(placeholder), shown);
    return expanded;
}

TFakeSourceProposal belowThumbs(const QString &thumbsFolder, const char *source, const char *mask)
{
    return {IncludeTrailingPathDelimiter(thumbsFolder) + native(source), native(mask)};
}

} // namespace

QString FillChoice(TFillMode mode, const QString &current, const QString &proposal)
{
    switch (mode) {
    case TFillMode::All:
        return proposal;
    case TFillMode::Empty:
        return current.isEmpty() ? proposal : current;
    case TFillMode::NotEmpty:
        // Fields with no text stay empty; filled fields take the proposal.
        return current.isEmpty() ? current : proposal;
    }
    // Reached only by a mode value outside the three named ones, which leaves the field as it is.
    return current;
}

QString DatabaseFileIn(const QString &folder, const QString &mask)
{
    // No search is made for an unset folder, which gives an empty result.
    if (folder.isEmpty())
        return QString();
    return FindFileByMask(IncludeTrailingPathDelimiter(folder) + mask);
}

QString NoDatabasesNote(const QString &folder)
{
    // A folder made only of blanks counts as unset and gets no note.
    if (folder.trimmed().isEmpty())
        return QString();
    // The first mask with a match ends the search; the note appears only when none of the five
    // masks finds a file.
    for (const QString &mask : {cSeriesDatabaseMask, cMovingPicturesMask, cVideoDatabaseMask, cMusicDatabaseMask,
                                cMvCentralMask})
        if (!DatabaseFileIn(folder, mask).isEmpty())
            return QString();
    // The folder appears as passed, not trimmed.
    return QStringLiteral("No media-centre databases found in ") + folder;
}

std::vector<TFolderProposal> ThumbsFolderProposals(const QString &thumbsFolder)
{
    std::vector<TFolderProposal> proposals;
    const QString thumbs = IncludeTrailingPathDelimiter(thumbsFolder);
    // Only kinds that have both a folder setting and a default sub-folder give a proposal; the
    // others are skipped, and the result keeps the table's order.
    for (const TPictureKind &kind : PictureKinds())
        if (kind.folderSetting && kind.defaultSubFolder)
            proposals.push_back({kind.folderSetting, thumbs + native(kind.defaultSubFolder)});
    return proposals;
}

QString FixedThumbsFolder(const QString &thumbsFolder, const char *artKind)
{
    for (const TPictureKind &kind : PictureKinds())
        if (kind.fixedFolder && QLatin1String(kind.artKind) == QLatin1String(artKind))
            return FixedPictureFolder(kind, thumbsFolder);
    return QString();
}

TFakeSourceProposal SeriesFakeSource(const QString &thumbsFolder)
{
    return belowThumbs(thumbsFolder, "Fan Art/FanArt/Original/", "%id-*.jpg");
}

TFakeSourceProposal MoviesFakeSource(const QString &thumbsFolder, TMovieDatabase database)
{
    switch (database) {
    case TMovieDatabase::MyFilms:
        return belowThumbs(thumbsFolder, "MyFilms/Fanart/", "{%nm}/*.jpg");
    case TMovieDatabase::MovingPictures:
        return belowThumbs(thumbsFolder, "MovingPictures/Backdrops/FullSize/", "{%nm-%yo}*.jpg");
    case TMovieDatabase::MyVideo:
        break;
    }
    // MyVideo, and any value not named in the switch, take the Skin FanArt proposal.
    return belowThumbs(thumbsFolder, "Skin FanArt/Scraper/Movies/", "%mi{*}.jpg");
}

TFakeSourceProposal MusicFakeSource(const QString &thumbsFolder)
{
    return belowThumbs(thumbsFolder, "Music/Albums/", "%an-%alL.jpg");
}

QString BundledFakeCDProgram()
{
    const QFileInfo program(programFolder() + cFakeCDProgramName);
    // Both checks must hold, so a folder, or a file without execute permission, gives an empty
    // result.
    return program.isFile() && program.isExecutable() ? QDir::toNativeSeparators(program.absoluteFilePath()) : QString();
}

QString ProgramFileFilter()
{
    return cProgramFilter;
}

QString FolderForField(const QString &chosen)
{
    // The trailing delimiter is added before WithoutProgramFolder sees the path.
    return WithoutProgramFolder(IncludeTrailingPathDelimiter(QDir::toNativeSeparators(chosen)));
}

QString FakeCommandPreview(const QString &program, const QString &parameters)
{
    const QString source = native("FullPath/Source.jpg");
    const QString target = native("FullPath/Target.png");
    QString preview;
    // With no parameters the preview shows the quoted source and target, followed by [RunMode] and
    // [Season].
    if (parameters.isEmpty()) {
        preview = QLatin1Char('"') + source + QStringLiteral("\" \"") + target + QStringLiteral("\" [RunMode] [Season]");
    } else {
        // %pf shows the folder of the saved FakeProgram setting, not of the program argument, and
        // shows nothing while that setting is empty.
        const QString savedProgramFolder =
            FakeProgram.isEmpty()
                ? QString()
                : IncludeTrailingPathDelimiter(QDir::toNativeSeparators(QFileInfo(FakeProgram).path()));
        // Example: the parameters "%S %T %RM" become "FullPath/Source.jpg FullPath/Target.png
        // [RunMode]", with native separators.
        preview = expand(parameters, {{"%s", source},
                                      {"%t", target},
                                      {"%mf", programFolder()},
                                      {"%pf", savedProgramFolder},
                                      {"%rm", QStringLiteral("[RunMode]")},
                                      {"%ns", QStringLiteral("[AddInfo]")}});
    }
    return program + QLatin1Char(' ') + preview;
}

QString FakeSourcePreview(TFakeSourceKind kind, const QString &source, const QString &mask, const QString &thumbsFolder)
{
    QString expandedMask;
    // A kind outside the three named ones leaves the mask empty, so the preview is just the
    // folder.
    switch (kind) {
    case TFakeSourceKind::Series:
        expandedMask = expand(mask, {{"%id", QStringLiteral("[SeriesID]")},
                                     {"%nm", QStringLiteral("[SeriesTitle]")},
                                     {"%yo", QStringLiteral("[Year|*]")}});
        break;
    case TFakeSourceKind::Movies:
        expandedMask = expand(mask, {{"%id", QStringLiteral("[IMDBID]")},
                                     {"%nm", QStringLiteral("[MoviesTitle]")},
                                     {"%yo", QStringLiteral("[Year|*]")},
                                     {"%ys", QStringLiteral("[-Year|*]")},
                                     {"%mi", QStringLiteral("[MoviesID]")}});
        break;
    case TFakeSourceKind::Music:
        expandedMask = expand(mask, {{"%id", QStringLiteral("[MID]")},
                                     {"%nm", QStringLiteral("[Artist - Album]")},
                                     {"%yo", QStringLiteral("[Year|*]")},
                                     {"%an", QStringLiteral("[Artist]")},
                                     {"%al", QStringLiteral("[Album]")}});
        break;
    }
    // This runs after the expansion, so "[Year|*]" reads "[Year or *]"; any bar the user typed
    // also becomes " or ".
    expandedMask.replace(QLatin1Char('|'), QStringLiteral(" or "));
    QString folder = IncludeTrailingPathDelimiter(source);
    if (!thumbsFolder.isEmpty())
        folder.replace(IncludeTrailingPathDelimiter(thumbsFolder), native("../"), kPathCase);
    return folder + expandedMask;
}

QString YoutubeFilePreview(const QString &mask)
{
    // An empty mask shows "[FILE.EXT]", and "%ext%" is shown as the literal "%(ext)s".
    const QString file = mask.isEmpty() ? QStringLiteral("[FILE.EXT]")
                                        : expand(mask, {{"%artist%", QStringLiteral("[ARTIST]")},
                                                        {"%track%", QStringLiteral("[TRACK]")},
                                                        {"%ext%", QStringLiteral("%(ext)s")}});
    return QStringLiteral("[FOLDER]") + QDir::separator() + file;
}

QString YoutubeCommandPreview(const QString &program, const QString &parameters, const QString &mask)
{
    // Only the program's file name is shown, with [FULLPATH] standing for its folder. The
    // parameters are lower-cased and "%fn%" becomes the file preview, whose bracketed names keep
    // their upper case.
    return QStringLiteral("[FULLPATH]") + QDir::separator() + QFileInfo(program).fileName() + QStringLiteral(" [URL] -o ")
           + expand(parameters, {{"%fn%", YoutubeFilePreview(mask)}});
}
