#pragma once
// The program's settings: process-wide variables, each named by its stored
// value name (SeriesFolder, MonitorInt, RecycleBin, ...), holding the defaults
// until the settings are loaded at start-up.  The rows live in uSettingsTable.h.

#include <QString>
#include <QVariant>

#include <optional>
#include <span>

// The video downloader: a bare name is searched on the executable path.  On
// Linux it is Debian's yt-dlp (youtube-dl, no longer maintained, takes the
// same options and still works when named here).
#ifdef Q_OS_WIN
#define QUOR_DEFAULT_YOUTUBE_PROGRAM "youtube-dl.exe"
#else
#define QUOR_DEFAULT_YOUTUBE_PROGRAM "yt-dlp"
#endif

#define QUOR_FLAG(name, def) extern bool name;
#define QUOR_INTEGER(name, def) extern int name;
#define QUOR_TEXT(name, def) extern QString name;
#define QUOR_SECRET(name, def) extern QString name;
#include "config/uSettingsTable.h"

enum class TSettingKind { Flag, Integer, Text, Secret };

// One row of the settings table: what is stored under `name`, and where the
// value lives while the program runs.
struct TSettingRow {
    const char *name;
    TSettingKind kind;
    void *variable; // bool*, int* or QString* by kind
    QVariant defaultValue;

    QVariant Value() const;
    void SetValue(const QVariant &value) const;
    void Reset() const { SetValue(defaultValue); }
};

// All rows, in table order.
std::span<const TSettingRow> SettingsTable();

// The row of `name` (exact spelling), or nullptr.
const TSettingRow *FindSetting(const QString &name);

// Puts every variable back to its default (used before a load and by tests).
void ResetSettingsToDefaults();

// Reads every setting from the store (the current user's registry key
// "SOFTWARE\zkw Programs\Quor Tools" on Windows, the file
// $XDG_CONFIG_HOME/zkw Programs/Quor Tools.conf on Linux), after moving a
// store of the former name "Quor Downloader" into place and renaming the old
// "Yotube..." values; writes Version.  A missing value, or one stored with
// another type than its row's, leaves the default.  Runs before the log starts:
// what it has to report waits for LogSettingsProblems().  The personal key
// comes from the credential store (config/uCredentials.h); a scrambled value
// in the settings file is used instead when no store answers, and wins when
// one does (only a save that found no store writes it, so it is the newer),
// moving into the store on the way.
void LoadSettings();

// Writes the lines LoadSettings() kept for the log (skipped values and the
// like), once; start-up calls it right after the banner line.
void LogSettingsProblems();

// A settings store that cannot be read cleanly (a settings file with a line
// that is neither a setting nor a group, random bytes, a file the user may not
// read) is never written to: QSettings would rewrite it without what it did
// not understand, and the user's settings would be gone for good.  LoadSettings
// then keeps a copy of the file aside (Platform::KeepBrokenSettingsCopy),
// leaves every setting at its default and holds the store: SaveSettings()
// refuses, and the log does not store its options, until the user confirms
// the settings dialog, which saves through SaveUserConfirmedSettings().
bool SettingsStoreUnreadable();
// What to tell the user about a held store (which file, which line when
// known, where the copy is); empty while the store is the program's.
QString SettingsStoreProblem();

// Writes Version and every setting in table order (flags as 1 / 0; the personal
// key to the credential store, or scrambled into the settings file when no
// store answers), then writes or removes the autostart entry.  False when the
// store could not be opened or written, and while the store is held
// (SettingsStoreUnreadable(); nothing is written then).
bool SaveSettings();

// The save of the settings dialog's OK: the user has seen and confirmed every
// setting, so this one also writes over a store that could not be read at
// start (its copy stays aside) and ends the hold.  Otherwise as SaveSettings().
bool SaveUserConfirmedSettings();

// The main window's size and place as the window saved them (an opaque
// QWidget::saveGeometry() block), kept in the settings store beside the
// settings; empty when none was saved.  Saving writes nothing while the
// store is held (SettingsStoreUnreadable()).
QByteArray LoadWindowPlacement();
bool SaveWindowPlacement(const QByteArray &placement);

// Whether the picture pane beside the lists was shown when the main window
// last closed, kept beside the window's placement; nullopt when it was never
// saved.  Held like the placement.
std::optional<bool> LoadPicturePaneVisible();
bool SavePicturePaneVisible(bool visible);

// What the main window keeps of how the user left it (the tab, each list's
// sort and focused item), by name below "Window/"; an invalid value when none
// was saved.  Saving writes nothing while the store is held.
QVariant LoadWindowValue(const QString &name);
bool SaveWindowValues(const QVariantMap &values);

// A folder below the program's own folder without that folder in front, so
// that it stays relative (the folder as it is otherwise); the program's
// folder itself gives "." and a delimiter (never an empty field).  Only the start is
// taken off: the same text in the middle of a path is part of another folder.
QString WithoutProgramFolder(const QString &folder);

// The program's own folder, with a trailing delimiter.  Relative folder and
// file settings are relative to it.
QString ProgramOwnFolder();

// A folder setting as an absolute folder with a trailing delimiter: a
// relative one below the program's folder.  Empty for an empty setting.
QString AbsoluteFolder(const QString &folder);

// Whether two folder settings name one folder (letter case as the system
// compares paths); never for an empty one.
bool SameFolder(const QString &one, const QString &other);

// Makes the program's folder the working folder, so that every relative
// folder setting is found there whatever folder the program was started
// from (a menu launcher or the autostart entry starts it in the home
// folder).  False when the folder cannot be entered.
bool UseProgramFolderAsWorkingFolder();

// The "Seasons" sibling of a series folder, absolute and with a trailing
// delimiter, relative when it lies below the program's folder
// (D:\Thumbs\CDArt\Series\ gives D:\Thumbs\CDArt\Seasons\).  Season discs and
// season banners have the same file names, so the result is never
// `otherSeasonFolder` (the other season kind's folder): then the "Seasons"
// folder inside the series folder is taken, or a sibling "Seasons <art>".
QString SeasonFolderOf(const QString &seriesFolder, const QString &otherSeasonFolder = QString(),
                       const QString &art = QString());

// The Version value: the version text + " " + the build tag.
QString SettingsVersion();
