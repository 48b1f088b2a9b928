/*
 * Reads the old identifier file of a mode into the editor's list and deletes the old files,
 * logging each deletion. FillEditorItems takes only the section names from the file. The ids and
 * video flags come from a TMusicLookup for the same mode, so each listed item shows what the
 * program holds for it.
 */
#include "editor/uEditorItems.h"

#include "common/uConst.h"
#include "common/uLogging.h"
#include "common/uTools.h"
#include "config/uSettings.h"
#include "library/uItemList.h"
#include "store/uIniFile.h"
#include "store/uMusic.h"

#include <QDir>
#include <QFileInfo>

namespace {

// ERROR_FILE_NOT_FOUND on Windows and ENOENT elsewhere: the number the
// system gives for a file that is not there.
constexpr int cFileNotFound = 2;

void eraseFile(const QString &path)
{
    // A missing file is not passed to DeletePathResult; it is logged with cFileNotFound. A code of
    // 0 counts as success.
    const int code = QFileInfo::exists(path) ? DeletePathResult(path) : cFileNotFound;
    WriteLog(7, QStringLiteral("Erase: ") + path + QStringLiteral(" - ")
                    + (code == 0 ? QStringLiteral("successfully.")
                                 : QStringLiteral("with error ") + QString::number(code)));
}

} // namespace

void FillEditorItems(TGetDB Mode, TItemList &list)
{
    // The list is cleared before the existence check, so a missing file leaves it empty.
    list.Clear();
    const TIniFile old(OldMIDFile(Mode));
    if (!old.Exists())
        return;
    const TMusicLookup stored(Mode);
    // All appends happen between BeginUpdate and EndUpdate.
    list.BeginUpdate();
    for (const QString &section : old.Sections()) {
        TDBData item;
        item.Name = section;
        item.ID = stored.MID(section, QString());
        // Where nothing is stored, the YoutubeDefDownload setting decides the flag.
        item.HCA = stored.Download(section, YoutubeDefDownload) ? cVideoDownload : cVideoSkip;
        list.Append(item);
    }
    list.EndUpdate();
}

void EraseOldMusicFiles(TGetDB Mode)
{
    eraseFile(OldMIDFile(Mode));
    eraseFile(OldBackgroundFile(Mode));
}

QString EditorListText(TGetDB Mode, int count)
{
    const QString file = QDir::toNativeSeparators(OldMIDFile(Mode));
    const QString what = Mode == gdbMusic ? QStringLiteral("artists") : QStringLiteral("albums");
    // A missing file gets the explanation whatever the count.
    if (!QFileInfo::exists(file))
        return QStringLiteral("This list shows the ") + what
               + QStringLiteral(" recorded by an earlier version of the program in its identifier file, and there is "
                                "none (") + file + QStringLiteral("). IDs set in the lists of the main window are "
                                "stored in the program's database and are not listed here.");
    // Example: 12 items end the line with ": 12.".
    return QStringLiteral("The ") + what + QStringLiteral(" of the identifier file of an earlier version (") + file
           + QStringLiteral("): ") + QString::number(count) + QStringLiteral(".");
}
