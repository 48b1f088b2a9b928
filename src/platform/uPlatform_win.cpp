// Windows implementation of the platform layer: the registry, the shell's
// recycle bin and open verb, version resources and the NetBIOS name.
#include "platform/uPlatform.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <vector>

namespace Platform {

namespace detail {
QString NativeExecutablePath()
{
    wchar_t buffer[512] = {};
    const DWORD length = ::GetModuleFileNameW(nullptr, buffer, 512);
    return QString::fromWCharArray(buffer, int(length));
}
} // namespace detail

namespace {
const QString kRunKey = QStringLiteral("HKEY_CURRENT_USER\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run");
const QString kRunValue = QStringLiteral("Quor Tools");
} // namespace

namespace {
// HKEY_CURRENT_USER\SOFTWARE, where every program keeps its settings; the
// tests point QUORTOOLS_REGISTRY_ROOT at a key of their own below
// HKEY_CURRENT_USER (inherited by the programs they start), as they point
// the XDG folders elsewhere on Linux.
QString settingsRoot()
{
    const QString root = qEnvironmentVariable("QUORTOOLS_REGISTRY_ROOT");
    if (root.startsWith(QLatin1String("HKEY_CURRENT_USER\\")) && !root.endsWith(QLatin1Char('\\')))
        return root;
    return QStringLiteral("HKEY_CURRENT_USER\\SOFTWARE");
}

QString vendorKey()
{
    return settingsRoot() + QLatin1Char('\\') + QLatin1String(kOrganisation);
}

QString applicationKey(const QString &application)
{
    return vendorKey() + QLatin1Char('\\') + application;
}
} // namespace

std::unique_ptr<QSettings> OpenSettings(const QString &application)
{
    return std::make_unique<QSettings>(applicationKey(application), QSettings::NativeFormat);
}

bool CommitSettings(QSettings &settings)
{
    settings.sync();
    return settings.status() == QSettings::NoError;
}

TSettingsCheck CheckSettingsStore(const QString &application)
{
    // A registry key holds typed values: it can be out of reach, but never
    // half understood.
    TSettingsCheck check;
    check.location = applicationKey(application);
    QSettings store(check.location, QSettings::NativeFormat);
    (void)store.allKeys();
    if (store.status() != QSettings::NoError) {
        check.state = TSettingsCheck::TState::Unreadable;
        check.error = QStringLiteral("the key cannot be opened");
    }
    return check;
}

QString KeepBrokenSettingsCopy(const QString &)
{
    return QString();
}

std::unique_ptr<QSettings> ReadableSettingsPart(QStringList &, const QString &)
{
    return nullptr;
}

bool SettingsStoreExists(const QString &application)
{
    QSettings vendor(vendorKey(), QSettings::NativeFormat);
    return vendor.childGroups().contains(application, Qt::CaseInsensitive);
}

bool RemoveSettingsStore(const QString &application)
{
    QSettings store(applicationKey(application), QSettings::NativeFormat);
    store.clear();
    store.sync();
    QSettings vendor(vendorKey(), QSettings::NativeFormat);
    vendor.remove(application);
    vendor.sync();
    return vendor.status() == QSettings::NoError;
}

bool WriteAutostart(const QString &commandLine)
{
    QSettings run(kRunKey, QSettings::NativeFormat);
    run.setValue(kRunValue, commandLine);
    run.sync();
    return run.status() == QSettings::NoError;
}

bool RemoveAutostart()
{
    QSettings run(kRunKey, QSettings::NativeFormat);
    run.remove(kRunValue);
    run.sync();
    return run.status() == QSettings::NoError;
}

QString ReadAutostart()
{
    QSettings run(kRunKey, QSettings::NativeFormat);
    return run.value(kRunValue).toString();
}

QString AutostartLocation()
{
    return kRunKey + QLatin1Char('\\') + kRunValue;
}

QString AutostartCommand(const QString &executable, const QString &switchText)
{
    // Quoted when it holds a blank: unquoted, the system would try to start
    // "C:\Program" (a program anyone may put there) before the real path.
    QString native = QDir::toNativeSeparators(executable);
    if (native.contains(QLatin1Char(' ')))
        native = QLatin1Char('"') + native + QLatin1Char('"');
    return switchText.isEmpty() ? native : native + QLatin1Char(' ') + switchText;
}

int DeleteFileOrFolder(const QString &path, TDeleteMode mode)
{
    // The shell wants a list of paths ending with two zero characters.
    std::wstring from = QDir::toNativeSeparators(path).toStdWString();
    from.push_back(L'\0');
    from.push_back(L'\0');
    SHFILEOPSTRUCTW operation = {};
    operation.wFunc = FO_DELETE;
    operation.pFrom = from.c_str();
    operation.fFlags = FOF_SILENT | FOF_NOERRORUI | FOF_NOCONFIRMATION;
    if (mode == TDeleteMode::RecycleBin)
        operation.fFlags |= FOF_ALLOWUNDO;
    return ::SHFileOperationW(&operation);
}

bool OpenWithShell(const QString &path)
{
    // The viewer opens the way the user sees it (SW_SHOWNORMAL; a hidden
    // viewer, show-command 0, would be of no use), without an owner window
    // (this layer has none; an owner would only parent the shell's error
    // boxes), and without those boxes: a file that has no program simply
    // does not open.
    const std::wstring file = QDir::toNativeSeparators(path).toStdWString();
    SHELLEXECUTEINFOW info = {};
    info.cbSize = sizeof(info);
    info.fMask = SEE_MASK_FLAG_NO_UI;
    info.hwnd = nullptr;
    info.lpVerb = L"open";
    info.lpFile = file.c_str();
    info.nShow = SW_SHOWNORMAL;
    return ::ShellExecuteExW(&info) != FALSE;
}

QStringList FileNamesIn(const QString &folder)
{
    QStringList names;
    const QString pattern = QDir::toNativeSeparators(QDir(folder).absolutePath()) + QStringLiteral("\\*");
    WIN32_FIND_DATAW data;
    const HANDLE find = ::FindFirstFileExW(reinterpret_cast<const wchar_t *>(pattern.utf16()), FindExInfoBasic, &data,
                                           FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (find == INVALID_HANDLE_VALUE)
        return names;
    do {
        // "." and ".." are folders too.
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            names.append(QString::fromWCharArray(data.cFileName));
    } while (::FindNextFileW(find, &data));
    ::FindClose(find);
    return names;
}

QString AnsiBytesAsUtf8(const QString &text)
{
    const auto *wide = reinterpret_cast<const wchar_t *>(text.utf16());
    const int size = ::WideCharToMultiByte(CP_ACP, 0, wide, int(text.size()), nullptr, 0, nullptr, nullptr);
    if (size <= 0)
        return text;
    QByteArray bytes(size, Qt::Uninitialized);
    ::WideCharToMultiByte(CP_ACP, 0, wide, int(text.size()), bytes.data(), size, nullptr, nullptr);
    return QString::fromUtf8(bytes);
}

TFileProbe::TFileProbe(const QString &folder)
    : m_folder(QDir::toNativeSeparators(folder))
{
}

bool TFileProbe::Exists(QStringView name, QLatin1String suffix) const
{
    const QString path = m_folder + QDir::toNativeSeparators(name.toString()) + suffix;
    // A path beyond MAX_PATH needs the long form, which Qt builds.
    if (path.size() >= MAX_PATH)
        return QFileInfo::exists(path);
    return ::GetFileAttributesW(reinterpret_cast<const wchar_t *>(path.utf16())) != INVALID_FILE_ATTRIBUTES;
}

int ErrorAlreadyExists()
{
    return ERROR_ALREADY_EXISTS;
}

int RenameFile(const QString &from, const QString &to)
{
    const std::wstring source = QDir::toNativeSeparators(from).toStdWString();
    const std::wstring target = QDir::toNativeSeparators(to).toStdWString();
    return ::MoveFileW(source.c_str(), target.c_str()) ? 0 : int(::GetLastError());
}

QString ComputerName()
{
    wchar_t buffer[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
    if (!::GetComputerNameW(buffer, &size))
        return QString();
    return QString::fromWCharArray(buffer, int(size));
}

TVersionInfo ReadVersionInfo(const QString &file)
{
    TVersionInfo info;
    const std::wstring name = QDir::toNativeSeparators(file).toStdWString();
    DWORD handle = 0;
    const DWORD size = ::GetFileVersionInfoSizeW(name.c_str(), &handle);
    if (size == 0)
        return info;
    std::vector<BYTE> data(size);
    if (!::GetFileVersionInfoW(name.c_str(), 0, size, data.data()))
        return info;
    VS_FIXEDFILEINFO *fixed = nullptr;
    UINT length = 0;
    if (::VerQueryValueW(data.data(), L"\\", reinterpret_cast<void **>(&fixed), &length) && fixed) {
        info.major = HIWORD(fixed->dwFileVersionMS);
        info.minor = LOWORD(fixed->dwFileVersionMS);
        info.release = HIWORD(fixed->dwFileVersionLS);
        info.build = LOWORD(fixed->dwFileVersionLS);
    }
    struct Translation {
        WORD language;
        WORD codePage;
    } *translation = nullptr;
    if (!::VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void **>(&translation),
                          &length)
        || length < sizeof(Translation))
        return info;
    const QString prefix = QStringLiteral("\\StringFileInfo\\%1%2\\")
                               .arg(translation->language, 4, 16, QLatin1Char('0'))
                               .arg(translation->codePage, 4, 16, QLatin1Char('0'));
    for (size_t i = 0; i < info.texts.size(); ++i) {
        const std::wstring key = (prefix + QLatin1String(VersionTextNames()[i])).toStdWString();
        wchar_t *text = nullptr;
        if (::VerQueryValueW(data.data(), key.c_str(), reinterpret_cast<void **>(&text), &length) && text)
            info.texts[i] = QString::fromWCharArray(text);
    }
    return info;
}

bool LowerCurrentThreadPriority()
{
    return SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL) != 0;
}

void UseParentConsole()
{
    // A handle counts when it leads somewhere: a pipe or a file from the
    // caller, or a console this process already has.
    const auto connected = [](DWORD which) {
        const HANDLE handle = ::GetStdHandle(which);
        return handle != nullptr && handle != INVALID_HANDLE_VALUE && ::GetFileType(handle) != FILE_TYPE_UNKNOWN;
    };
    const bool out = connected(STD_OUTPUT_HANDLE);
    const bool err = connected(STD_ERROR_HANDLE);
    if ((out && err) || !::AttachConsole(ATTACH_PARENT_PROCESS))
        return;
    if (!out && std::freopen("CONOUT$", "w", stdout))
        std::setvbuf(stdout, nullptr, _IONBF, 0);
    if (!err && std::freopen("CONOUT$", "w", stderr))
        std::setvbuf(stderr, nullptr, _IONBF, 0);
}

void InstallTerminationHandler(std::function<void()>)
{
}

} // namespace Platform
