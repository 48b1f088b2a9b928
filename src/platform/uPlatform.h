#pragma once
// The operating-system services the program needs, behind one small interface.
// Windows is the program's home; every function here has a Windows
// implementation (uPlatform_win.cpp) and a Linux one (uPlatform_linux.cpp)
// that does what a Linux user expects of the same feature.

#include <QDateTime>
#include <QSettings>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>

namespace Platform {

// ---------------------------------------------------------------------------
// Program files

// Full path of the running program (QuorTools.exe on Windows, QuorTools on Linux).
QString ExecutablePath();

// Tests run the program's functions from a test binary; they point the
// "executable" at a file in a temporary folder so that program files (log,
// local database, old data files) are created there and nowhere else.
void SetExecutablePathForTesting(const QString &path);

// Whether the running program is an installed copy (cmake --install, the
// Debian package): its desktop entry lies at ../share/applications/QuorTools.desktop
// from its folder.  Such a copy never writes beside itself, even where it
// could (run by root, or installed below the user's home).  Always false on
// Windows, where the program lives in a folder of its own.
bool IsInstalledCopy();

// Folder of the program files that live beside the executable.  That is the
// executable's folder when it is writable and not an installed copy (portable
// use, as on Windows); otherwise the user's data folder
// ($XDG_DATA_HOME/zkw Programs/Quor Tools/).  Ends with a separator.
QString ProgramFilesFolder();

// ProgramFilesFolder() + the executable's base name + extension, for example
// ProgramFilePath(".log") == ".../QuorTools.log".  The extension includes its dot.
QString ProgramFilePath(const QString &extension);

// The executable's file name without folder and extension ("QuorTools").
QString ExecutableBaseName();

// ---------------------------------------------------------------------------
// Settings backend

inline constexpr auto kOrganisation = "zkw Programs";
inline constexpr auto kApplication = "Quor Tools";

// The settings store of the named application under the vendor "zkw Programs":
// HKEY_CURRENT_USER\SOFTWARE\zkw Programs\<application> on Windows,
// $XDG_CONFIG_HOME/zkw Programs/<application>.conf on Linux.  On Windows the
// environment variable QUORTOOLS_REGISTRY_ROOT, a key below HKEY_CURRENT_USER,
// takes the place of HKEY_CURRENT_USER\SOFTWARE (the tests' private settings).
std::unique_ptr<QSettings> OpenSettings(const QString &application = QString::fromLatin1(kApplication));

// Writes pending changes and, on Linux, keeps the file readable by its owner
// only.  True when the changes reached the store; a store that held lines it
// could not parse still counts as written when what was set is on the disk.
bool CommitSettings(QSettings &settings);

// What a look at the stored settings of an application found.  QSettings
// reads lazily and tells of a fault only to the first reader in a process,
// and it rewrites a file it could not parse (dropping or regrouping what it
// did not understand); so the store is checked before it is used.
struct TSettingsCheck {
    enum class TState {
        Readable,   // there and clean, or there is nothing yet
        Unreadable, // cannot be opened or read (error says why)
        Unparsable, // read, but not every line is a setting or a group
    };
    TState state = TState::Readable;
    QString location; // the file, or the registry key on Windows
    int line = 0;     // first line that is neither a setting nor a group; 0 when unknown
    QString error;    // the system's text for an unreadable store
};
TSettingsCheck CheckSettingsStore(const QString &application = QString::fromLatin1(kApplication));

// Keeps a copy of an unparsable settings file beside it, named after it with
// ".broken-" and the date and time ("Quor Tools.conf.broken-20240131-142233"),
// owner-only.  A copy of the same content made earlier is not made again.
// Returns the copy's path; empty when none could be made (and always on
// Windows, where the registry cannot hold such a store).
QString KeepBrokenSettingsCopy(const QString &application = QString::fromLatin1(kApplication));

// What can still be read from a settings file that is not all settings: the
// file's text without the lines that are neither a setting nor a group, parsed
// on a private copy (the file itself stays as it is).  `dropped` gets one
// entry per line left out ("line 89: junk").  Null when even the rest cannot
// be parsed, and always on Windows, where the registry cannot hold such a store.
std::unique_ptr<QSettings> ReadableSettingsPart(QStringList &dropped,
                                                const QString &application = QString::fromLatin1(kApplication));

// Whether a store of that application exists / its removal (used for migrating
// the former product name).
bool SettingsStoreExists(const QString &application);
bool RemoveSettingsStore(const QString &application);

// ---------------------------------------------------------------------------
// Autostart ("Run on Startup")

// Writes the entry that starts `commandLine` when the user logs in: the Run key
// value "Quor Tools" on Windows, the XDG autostart file QuorTools.desktop on Linux.
bool WriteAutostart(const QString &commandLine);
// The command line for the entry: the executable's full path followed by a
// blank and `switchText` when that is not empty.  On Linux it is the Exec
// value of the desktop-entry format, which reads back exactly these two
// arguments whatever the path holds (blanks, "%", quotes, backslashes, line
// breaks); on Windows the path is quoted when it holds a blank.
QString AutostartCommand(const QString &executable, const QString &switchText);
bool RemoveAutostart();
// The command line of the current entry, empty when there is none.
QString ReadAutostart();
// Where the entry lives (the .desktop file on Linux, the registry value's path on Windows).
QString AutostartLocation();

// ---------------------------------------------------------------------------
// Files

enum class TDeleteMode { RecycleBin, Permanently };

// Deletes a file or a folder with everything in it.  Returns 0 on success,
// otherwise the platform's error number (errno on Linux, the shell's result on
// Windows).  RecycleBin uses the freedesktop trash on Linux.
int DeleteFileOrFolder(const QString &path, TDeleteMode mode);

// Opens a document with the program the desktop associates with it.
bool OpenWithShell(const QString &path);

// Windows error number "the file already exists" reported when a rename
// target exists; errno EEXIST on Linux.
int ErrorAlreadyExists();

// Renames a file; returns 0 or the platform's error number.  Never replaces
// an existing target.
int RenameFile(const QString &from, const QString &to);

// The names of the files (not folders) in `folder`, in the order the system
// lists them: one plain read of the directory, no sorting, no look-up per
// entry except where the listing does not tell an entry's type (a symbolic
// link, some file systems).  Hidden and system files are included.  Empty
// when the folder cannot be read.
QStringList FileNamesIn(const QString &folder);

// Whether names exist in one folder, for callers that ask for thousands of
// names in a few folders (a reader's picture states): the folder's system
// form is made once, and each question costs one system call.  A folder, a
// file or anything else of the name counts, as QFileInfo::exists says.
class TFileProbe
{
public:
    // `folder` ends with a delimiter (or is empty for names that are paths).
    explicit TFileProbe(const QString &folder);
    // Whether folder + name + suffix exists.
    bool Exists(QStringView name, QLatin1String suffix = QLatin1String()) const;

private:
    QString m_folder;
    QByteArray m_nativeFolder;
    mutable QByteArray m_path; // reused: a question allocates nothing
};

// A name that found nothing may have gone through the system's 8-bit code
// page on its way here although its bytes were UTF-8 (Windows, where other
// programs write such names): `text` as bytes of that code page, read as
// UTF-8.  Elsewhere names are Unicode already and `text` comes back as it is.
QString AnsiBytesAsUtf8(const QString &text);

// ---------------------------------------------------------------------------
// Paths from the media centre's databases

// Paths read from the media centre's databases are Windows paths
// (D:\Media\TV\Show, \\NAS\share\...).  `map` holds semicolon-separated
// from=to pairs; the first pair whose `from` is a prefix of `path` (letter case
// ignored) replaces that prefix.  On Linux the remaining backslashes become
// slashes.  On Windows, without a matching pair, the path is returned unchanged.
QString MapLocalPath(const QString &path, const QString &map);

// MapLocalPath with the PathMap setting.
QString LocalPath(const QString &path);

// A local path as the disk spells it.  The media centre's paths are Windows
// paths, where letter case does not matter ("d:\movies\Film" names the
// folder "Movies"); on a case-sensitive file system each component that does
// not exist as written is looked up in its folder without regard to case (an
// exact spelling wins; among several others the first in name order).  From
// the first component found in no spelling on, the rest stays as written.
// On Windows the path comes back unchanged.
QString ResolvePathCase(const QString &path);

// LocalPath, then ResolvePathCase: where a media-centre path lies on this disk.
QString ExistingLocalPath(const QString &path);

// The volume a media-centre path lies on: the `from` part of the PathMap pair
// that maps it, or else its drive ("D:\") or share ("\\server\share\"); and
// that root as a local path (MapLocalPath).  Both empty when the path has no
// root (a relative path, "\\server" alone).  When the local root is missing,
// every path below it is unreachable rather than gone: a disconnected share,
// an unplugged disk, a PathMap entry that was never made.
struct TPathRoot {
    QString windows;
    QString local;
};
TPathRoot MapPathRoot(const QString &path, const QString &map);
// MapPathRoot with the PathMap setting.
TPathRoot PathRoot(const QString &path);

// ---------------------------------------------------------------------------
// System information

// The computer's name (the NetBIOS name on Windows, the host name on Linux).
QString ComputerName();

// The version resource of a file: four numbers and the ten standard texts.
struct TVersionInfo {
    quint16 major = 0;
    quint16 minor = 0;
    quint16 release = 0;
    quint16 build = 0;
    // CompanyName, FileDescription, FileVersion, InternalName, LegalCopyright,
    // LegalTradeMarks, OriginalFilename, ProductName, ProductVersion, Comments
    std::array<QString, 10> texts;
};

// The names of TVersionInfo::texts, in their order.
const std::array<const char *, 10> &VersionTextNames();

// This program's own version, compiled in from the build (the build number
// from the executable's build stamp, see platform/uBuildInfo.h).
TVersionInfo OwnVersionInfo();

// The version resource of `file`: the program's own data for the running
// executable; on Windows the real resource of any other file; elsewhere zeros
// and empty texts.
TVersionInfo ReadVersionInfo(const QString &file);

// The moment the running program was built, in UTC; invalid when the build
// stamp is unknown (a test or a tool, not the program).
QDateTime EmbeddedBuildTime();

// ---------------------------------------------------------------------------
// Threads

// Makes the calling thread give way to the process's other threads, so a
// background worker never takes a core the window's thread is waiting for.
// Linux keeps a nice value per thread: this one's goes up by 10, at most to
// 19 (raising it needs no privilege); QThread's priorities do nothing there
// for normal threads.
// Windows sets THREAD_PRIORITY_BELOW_NORMAL.  False when the system refused.
bool LowerCurrentThreadPriority();

// Process signals

// On Linux, SIGTERM, SIGINT and SIGHUP run `onTerminate` on the main thread
// (from the event loop), so the program can stop its job and close the normal
// way, with its log ended like on any exit.  Does nothing on Windows, where
// the session's end reaches the window as a close.
void InstallTerminationHandler(std::function<void()> onTerminate);

// Console output

// Lets what the program prints (--help, --version, a wrong switch) reach the
// console it was started from.  The Windows program has no console of its
// own (it is a window program), so it takes its parent's, as cmd.exe has
// one; standard handles the caller set up (a pipe, a file) stay as they are.
// Nothing to do on Linux.
void UseParentConsole();

} // namespace Platform
