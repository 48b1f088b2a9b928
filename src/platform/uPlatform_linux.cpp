// Linux implementation of the platform layer: XDG folders, the freedesktop
// trash and autostart, POSIX error numbers.
#include "platform/uPlatform.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QDateTime>
#include <QStringEncoder>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTextStream>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace Platform {

namespace detail {
QString NativeExecutablePath()
{
    const QString path = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    if (!path.isEmpty())
        return path;
    return QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
}
} // namespace detail

namespace {

// $XDG_CONFIG_HOME, read at every call so that tests can give each case a
// folder of its own (QSettings' own default path is fixed at first use).
QString configHome()
{
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
        return xdg;
    return QDir::homePath() + QStringLiteral("/.config");
}

QString settingsFile(const QString &application)
{
    return configHome() + QLatin1Char('/') + QLatin1String(kOrganisation) + QLatin1Char('/') + application
           + QStringLiteral(".conf");
}

// Creates the file empty and owner-only when it does not exist yet; QSettings
// keeps the permissions of an existing file when it rewrites it.
void prepareOwnerOnlyFile(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0)
        ::close(fd);
}

struct TFileRead {
    QByteArray data;
    QString error; // empty when the whole file was read
};

TFileRead readWhole(const QString &path)
{
    TFileRead result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = file.errorString();
        return result;
    }
    result.data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        result.error = file.errorString();
    return result;
}

// Creates `path` (never replacing a file) with `data`, readable by its owner only.
bool writeOwnerOnly(const QString &path, const QByteArray &data)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    QFile file;
    if (!file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return file.write(data) == data.size() && file.flush();
}

// `data` as QSettings reads it, from a private copy: QSettings reads a file
// once per process and reports a fault only to the first reader, so the file
// itself might already be parsed and its fault hidden.
std::unique_ptr<QSettings> parsedCopy(const QByteArray &data)
{
    static QTemporaryDir folder; // owner-only; gone with the process
    static int copies = 0;
    if (!folder.isValid())
        return nullptr;
    const QString path = folder.filePath(QStringLiteral("check-%1.conf").arg(++copies));
    if (!writeOwnerOnly(path, data))
        return nullptr;
    auto settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
    (void)settings->allKeys(); // reads and parses now, while the copy exists
    QFile::remove(path);
    return settings;
}

// Whether a line of an INI text is blank, a comment (";"), a group ("[name]")
// or a setting ("key=value").
bool isIniLine(const QByteArray &raw)
{
    const QByteArray line = raw.trimmed();
    if (line.isEmpty() || line.startsWith(';'))
        return true;
    return line.startsWith('[') ? line.contains(']') : line.contains('=');
}

// The first line of an INI text that is no INI line, counted from 1; 0 when
// there is none (the parser found a fault this look does not see).
int firstUnparsableLine(const QByteArray &data)
{
    int number = 0;
    for (const QByteArray &raw : data.split('\n')) {
        ++number;
        if (!isIniLine(raw))
            return number;
    }
    return 0;
}

QString autostartFile()
{
    return configHome() + QStringLiteral("/autostart/QuorTools.desktop");
}

// One argument of a desktop entry's Exec key, written so that the format reads
// back exactly that argument: "%" doubled (it would start a field code),
// quoted when it holds a reserved character, with ", `, $ and \ escaped
// inside the quotes.
QString execArgument(const QString &argument)
{
    static const QString reserved = QStringLiteral(" \t\n\r\"'\\><~|&;$*?#()`");
    QString text = argument;
    text.replace(QLatin1Char('%'), QStringLiteral("%%"));
    bool needsQuotes = text.isEmpty();
    for (const QChar c : std::as_const(text))
        needsQuotes = needsQuotes || reserved.contains(c);
    if (!needsQuotes)
        return text;
    QString quoted;
    for (const QChar c : std::as_const(text)) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// The Exec key's value as a string value of the format: backslashes doubled,
// control characters as their escapes, so a line break in a path can never
// end the line.
QString execValue(const QString &command)
{
    QString value;
    for (const QChar c : command) {
        switch (c.unicode()) {
        case '\\':
            value += QStringLiteral("\\\\");
            break;
        case '\n':
            value += QStringLiteral("\\n");
            break;
        case '\t':
            value += QStringLiteral("\\t");
            break;
        case '\r':
            value += QStringLiteral("\\r");
            break;
        default:
            value += c;
        }
    }
    return value;
}

int lastErrorOr(int fallback)
{
    return errno != 0 ? errno : fallback;
}

int removeTree(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0)
        return errno;
    if (!S_ISDIR(st.st_mode))
        return ::unlink(native.constData()) == 0 ? 0 : errno;
    // Symbolic links inside are removed as links, never followed.
    QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const int error = removeTree(it.next());
        if (error != 0)
            return error;
    }
    return ::rmdir(native.constData()) == 0 ? 0 : errno;
}

int terminationPipe[2] = {-1, -1};

void onTerminationSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(terminationPipe[1], &byte, 1);
}

} // namespace

std::unique_ptr<QSettings> OpenSettings(const QString &application)
{
    const QString path = settingsFile(application);
    prepareOwnerOnlyFile(path);
    return std::make_unique<QSettings>(path, QSettings::IniFormat);
}

bool CommitSettings(QSettings &settings)
{
    settings.sync();
    QFile::setPermissions(settings.fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    switch (settings.status()) {
    case QSettings::NoError:
        return true;
    case QSettings::AccessError:
        return false;
    case QSettings::FormatError:
        break;
    }
    // The sync read back a file it could not parse fully, and a fault it
    // reports first hides a later write error; what is on the disk decides.
    const std::unique_ptr<QSettings> written = parsedCopy(readWhole(settings.fileName()).data);
    if (!written)
        return false;
    const QStringList keys = settings.allKeys();
    for (const QString &key : keys)
        if (written->value(key).toString() != settings.value(key).toString())
            return false;
    return true;
}

TSettingsCheck CheckSettingsStore(const QString &application)
{
    TSettingsCheck check;
    check.location = settingsFile(application);
    if (!QFileInfo::exists(check.location))
        return check;
    const TFileRead file = readWhole(check.location);
    if (!file.error.isEmpty()) {
        check.state = TSettingsCheck::TState::Unreadable;
        check.error = file.error;
        return check;
    }
    const std::unique_ptr<QSettings> parsed = parsedCopy(file.data);
    if (!parsed) {
        check.state = TSettingsCheck::TState::Unreadable;
        check.error = QStringLiteral("no temporary copy could be made to check it");
        return check;
    }
    if (parsed->status() != QSettings::NoError) {
        check.state = TSettingsCheck::TState::Unparsable;
        check.line = firstUnparsableLine(file.data);
    }
    return check;
}

QString KeepBrokenSettingsCopy(const QString &application)
{
    const QString path = settingsFile(application);
    const TFileRead file = readWhole(path);
    if (!file.error.isEmpty())
        return QString();
    const QFileInfo info(path);
    const QDir folder = info.absoluteDir();
    const QStringList earlier =
        folder.entryList({info.fileName() + QStringLiteral(".broken-*")}, QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString &name : earlier) {
        const TFileRead copy = readWhole(folder.filePath(name));
        if (copy.error.isEmpty() && copy.data == file.data)
            return folder.filePath(name);
    }
    const QString copy =
        path + QStringLiteral(".broken-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    return writeOwnerOnly(copy, file.data) ? copy : QString();
}

std::unique_ptr<QSettings> ReadableSettingsPart(QStringList &dropped, const QString &application)
{
    dropped.clear();
    const TFileRead file = readWhole(settingsFile(application));
    if (!file.error.isEmpty())
        return nullptr;
    QByteArray kept;
    int number = 0;
    for (const QByteArray &raw : file.data.split('\n')) {
        ++number;
        if (isIniLine(raw)) {
            kept += raw + '\n';
            continue;
        }
        // Shown as text the user can recognise; bytes that are no UTF-8 come out as replacement marks.
        QString shown = QString::fromUtf8(raw.trimmed()).left(60);
        for (QChar &c : shown)
            if (!c.isPrint())
                c = QChar::ReplacementCharacter;
        dropped.append(QStringLiteral("line ") + QString::number(number) + QStringLiteral(": \"") + shown
                       + QLatin1Char('"'));
    }
    std::unique_ptr<QSettings> parsed = parsedCopy(kept);
    if (!parsed || parsed->status() != QSettings::NoError)
        return nullptr;
    return parsed;
}

bool SettingsStoreExists(const QString &application)
{
    return QFileInfo(settingsFile(application)).isFile();
}

bool RemoveSettingsStore(const QString &application)
{
    return QFile::remove(settingsFile(application));
}

bool WriteAutostart(const QString &commandLine)
{
    const QString path = autostartFile();
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;
    QTextStream out(&file);
    out << "[Desktop Entry]\n"
        << "Type=Application\n"
        << "Name=Quor Tools\n"
        << "Comment=Keeps the artwork of the MediaPortal libraries complete\n"
        << "Exec=" << commandLine << "\n"
        << "Terminal=false\n"
        << "X-GNOME-Autostart-enabled=true\n";
    out.flush();
    return file.error() == QFileDevice::NoError;
}

bool RemoveAutostart()
{
    const QString path = autostartFile();
    return !QFileInfo::exists(path) || QFile::remove(path);
}

QString ReadAutostart()
{
    QFile file(autostartFile());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(QStringLiteral("Exec=")))
            return line.mid(5);
    }
    return QString();
}

QString AutostartLocation()
{
    return autostartFile();
}

QString AutostartCommand(const QString &executable, const QString &switchText)
{
    QString command = execArgument(executable);
    if (!switchText.isEmpty())
        command += QLatin1Char(' ') + execArgument(switchText);
    return execValue(command);
}

int DeleteFileOrFolder(const QString &path, TDeleteMode mode)
{
    errno = 0;
    if (!QFileInfo(path).exists() && !QFileInfo(path).isSymLink())
        return ENOENT;
    if (mode == TDeleteMode::RecycleBin)
        return QFile::moveToTrash(path) ? 0 : lastErrorOr(EIO);
    return removeTree(path);
}

bool OpenWithShell(const QString &path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

QStringList FileNamesIn(const QString &folder)
{
    QStringList names;
    DIR *dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return names;
    const int fd = ::dirfd(dir);
    while (const dirent *entry = ::readdir(dir)) {
        const char *name = entry->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
            continue;
        bool file = entry->d_type == DT_REG;
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            struct stat info;
            file = ::fstatat(fd, name, &info, 0) == 0 && S_ISREG(info.st_mode);
        }
        if (!file)
            continue;
        // Most names are plain ASCII, which reads the same in every encoding
        // and needs no decoder (a background folder holds tens of thousands).
        const size_t length = std::strlen(name);
        if (std::all_of(name, name + length, [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
            names.append(QString::fromLatin1(name, qsizetype(length)));
        else
            names.append(QFile::decodeName(name));
    }
    ::closedir(dir);
    return names;
}

QString AnsiBytesAsUtf8(const QString &text)
{
    return text;
}

TFileProbe::TFileProbe(const QString &folder)
    : m_folder(folder)
    , m_nativeFolder(QFile::encodeName(folder))
    , m_path(m_nativeFolder)
{
}

bool TFileProbe::Exists(QStringView name, QLatin1String suffix) const
{
    // File names are UTF-8 here (QFile::encodeName), written straight into
    // the reused buffer behind the folder, which stays in place; most names
    // are plain ASCII, copied as they are.
    const bool ascii = std::all_of(name.begin(), name.end(), [](QChar c) { return c.unicode() < 0x80; });
    const qsizetype room = ascii ? name.size() : name.size() * 3;
    const qsizetype folder = m_nativeFolder.size();
    if (m_path.size() < folder + room + suffix.size() + 1)
        m_path.resize(folder + room + suffix.size() + 1);
    char *out = m_path.data() + folder;
    if (ascii) {
        out = std::transform(name.begin(), name.end(), out, [](QChar c) { return char(c.unicode()); });
    } else {
        QStringEncoder utf8(QStringConverter::Utf8);
        out = utf8.appendToBuffer(out, name);
    }
    out = std::copy(suffix.begin(), suffix.end(), out);
    *out = '\0';
    return ::access(m_path.constData(), F_OK) == 0;
}

int ErrorAlreadyExists()
{
    return EEXIST;
}

int RenameFile(const QString &from, const QString &to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
#ifdef SYS_renameat2
    if (::syscall(SYS_renameat2, AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), 1u /* RENAME_NOREPLACE */) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
#endif
    // File systems without RENAME_NOREPLACE: a hard link fails on an existing target.
    if (::link(source.constData(), target.constData()) == 0)
        return ::unlink(source.constData()) == 0 ? 0 : errno;
    if (errno == EEXIST)
        return EEXIST;
    if (QFileInfo::exists(to))
        return EEXIST;
    return ::rename(source.constData(), target.constData()) == 0 ? 0 : errno;
}

QString ComputerName()
{
    return QSysInfo::machineHostName();
}

TVersionInfo ReadVersionInfo(const QString &file)
{
    const QString canonical = QFileInfo(file).canonicalFilePath();
    if (!canonical.isEmpty() && canonical == QFileInfo(ExecutablePath()).canonicalFilePath())
        return OwnVersionInfo();
    return TVersionInfo{};
}

bool LowerCurrentThreadPriority()
{
    // With PRIO_PROCESS and a thread id, Linux sets that thread's nice value
    // alone.  Ten steps above where the thread started, so a program started
    // with nice keeps the same order among its threads (19 is the end).
    const auto thread = static_cast<id_t>(::syscall(SYS_gettid));
    errno = 0;
    const int now = ::getpriority(PRIO_PROCESS, thread);
    if (now == -1 && errno != 0)
        return false;
    return ::setpriority(PRIO_PROCESS, thread, std::min(now + 10, 19)) == 0;
}

void UseParentConsole()
{
}

void InstallTerminationHandler(std::function<void()> onTerminate)
{
    if (terminationPipe[0] >= 0)
        return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, terminationPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(terminationPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [onTerminate = std::move(onTerminate)] {
        char byte = 0;
        [[maybe_unused]] const ssize_t got = ::read(terminationPipe[0], &byte, 1);
        onTerminate();
    });
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signal, &action, nullptr);
}

} // namespace Platform
