// The environment report's facts on Windows: the version calls, the system
// metrics and the values of HKEY_LOCAL_MACHINE (read-only, 64-bit view).
#include "platform/uSystemInfo.h"

#include "common/InsDate.h"
#include "common/UpTime.h"
#include "common/uEnvReport.h"

#include <QtEndian>

#include <windows.h>

namespace Platform {

namespace {

// The registry type of a value and its raw bytes as stored; registryText and registryInteger
// decide how to read them by that type.
struct TRegistryValue {
    DWORD type = 0;
    QByteArray data;
};

// A value below HKEY_LOCAL_MACHINE; nothing when the key or the value is missing.
std::optional<TRegistryValue> readMachineValue(const wchar_t *key, const wchar_t *name)
{
    HKEY handle = nullptr;
    // KEY_WOW64_64KEY makes a 32-bit build read the 64-bit view too, so both builds see the same
    // values.
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, key, 0, KEY_READ | KEY_WOW64_64KEY, &handle) != ERROR_SUCCESS)
        return std::nullopt;
    TRegistryValue value;
    DWORD size = 0;
    // This first query passes no buffer and only learns the type and the size in bytes; the second
    // query fills a buffer of that size.
    LSTATUS status = ::RegQueryValueExW(handle, name, nullptr, &value.type, nullptr, &size);
    if (status == ERROR_SUCCESS) {
        value.data.resize(qsizetype(size));
        status = ::RegQueryValueExW(handle, name, nullptr, &value.type,
                                    reinterpret_cast<LPBYTE>(value.data.data()), &size);
        // The second query writes back the size it really used, so the array is cut to that; if
        // the value grew between the two queries the second fails and nothing is returned.
        value.data.resize(qsizetype(size));
    }
    ::RegCloseKey(handle);
    // The key is closed before this check so that every path releases the handle.
    if (status != ERROR_SUCCESS)
        return std::nullopt;
    return value;
}

QString registryText(const std::optional<TRegistryValue> &value)
{
    if (!value || (value->type != REG_SZ && value->type != REG_EXPAND_SZ))
        return QString();
    // The byte count divided by two gives the UTF-16 characters; an odd last byte is dropped.
    QString text = QString::fromWCharArray(reinterpret_cast<const wchar_t *>(value->data.constData()),
                                           value->data.size() / int(sizeof(wchar_t)));
    // Stored strings usually keep their closing zero (often one, sometimes more), and all of them
    // are removed so the text compares and prints as plain text.
    while (text.endsWith(QChar(0)))
        text.chop(1);
    return text;
}

// A REG_QWORD of eight bytes is read as a signed 64-bit number; any other value uses its first
// four bytes as unsigned 32-bit; fewer than four bytes give 0.
qint64 registryInteger(const TRegistryValue &value)
{
    if (value.type == REG_QWORD && value.data.size() >= 8)
        return qFromLittleEndian<qint64>(value.data.constData());
    if (value.data.size() >= 4)
        return qFromLittleEndian<quint32>(value.data.constData());
    return 0;
}

const wchar_t *currentVersionKey(bool ntFamily)
{
    // The NT family keeps its version values under "Windows NT", the older family under "Windows".
    return ntFamily ? L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion" : L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
}

bool ntFamily(const TWinVerInput &input)
{
    return IsNTClass(WindowsClass(input.platformId, input.major, input.minor));
}

using RtlGetVersionCall = LONG(WINAPI *)(OSVERSIONINFOEXW *);

} // namespace

TWinVerInput ReadWindowsVersion()
{
    TWinVerInput input;
    // The kernel's own call: the ordinary version call reports 6.2 to a
    // program without a compatibility manifest.
    const auto rtlGetVersion = reinterpret_cast<RtlGetVersionCall>(
        reinterpret_cast<void *>(::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion")));
    OSVERSIONINFOEXW info {};
    // Without RtlGetVersion, input.read stays false and the record goes back unread.
    if (rtlGetVersion) {
        info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOEXW);
        if (rtlGetVersion(&info) == 0) {
            input.read = true;
            input.extended = true;
        } else {
            // A kernel that refuses the extended record is asked again for the short one;
            // input.extended then stays false, so the service pack, suite and product type fields
            // keep their defaults.
            info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOW);
            input.read = rtlGetVersion(&info) == 0;
        }
    }
    if (!input.read)
        return input;
    input.platformId = info.dwPlatformId;
    input.major = info.dwMajorVersion;
    input.minor = info.dwMinorVersion;
    input.build = info.dwBuildNumber;
    input.csdVersion = QString::fromWCharArray(info.szCSDVersion);
    if (input.extended) {
        input.servicePackMajor = info.wServicePackMajor;
        input.suiteMask = info.wSuiteMask;
        input.productType = info.wProductType;
    }

    SYSTEM_INFO system {};
    ::GetNativeSystemInfo(&system);
    const WORD architecture = system.wProcessorArchitecture;
    input.is64BitProcessor = architecture == PROCESSOR_ARCHITECTURE_AMD64 || architecture == PROCESSOR_ARCHITECTURE_IA64
                             || architecture == 12 /* PROCESSOR_ARCHITECTURE_ARM64 */;

    if (input.major >= 6) {
        DWORD product = 0;
        // When the short record was read, the service pack numbers passed here are the zeros of
        // the empty-initialised record.
        if (::GetProductInfo(input.major, input.minor, info.wServicePackMajor, info.wServicePackMinor, &product))
            input.productInfo = product;
    }
    input.starter = ::GetSystemMetrics(SM_STARTER) != 0;
    input.serverR2 = ::GetSystemMetrics(SM_SERVERR2) != 0;
    input.mediaCenter = ::GetSystemMetrics(SM_MEDIACENTER) != 0;
    input.tabletPC = ::GetSystemMetrics(SM_TABLETPC) != 0;
    if (input.mediaCenter)
        input.mediaCenterRelease = MediaCenterRelease(
            registryText(readMachineValue(L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Media Center", L"Ident")));
    input.registryProductType =
        registryText(readMachineValue(L"SYSTEM\\CurrentControlSet\\Control\\ProductOptions", L"ProductType"));
    input.citrix = IsCitrix();
    return input;
}

TOSDescription OSDescription()
{
    const TWinVer ver = GetWinVer();
    TOSDescription os = WindowsOSDescription(ver);
    const wchar_t *key = currentVersionKey(ver.NT);
    os.buildLab = registryText(readMachineValue(key, L"BuildLab"));
    os.buildType = registryText(readMachineValue(key, L"CurrentType"));
    return os;
}

QDateTime SystemInstallDate()
{
    // The version is read again here only to pick the family, which decides both the key and how
    // FirstInstallDateTime is read.
    const bool nt = ntFamily(ReadWindowsVersion());
    const wchar_t *key = currentVersionKey(nt);
    TInstallDateValue value;
    if (const auto first = readMachineValue(key, L"FirstInstallDateTime")) {
        if (nt) {
            value.form = TInstallDateValue::TForm::Seconds;
            value.seconds = registryInteger(*first);
        } else if (first->data.size() >= 4) {
            value.form = TInstallDateValue::TForm::DosStamp;
            value.dosStamp = qFromLittleEndian<quint32>(first->data.constData());
            TIME_ZONE_INFORMATION zone {};
            const DWORD state = ::GetTimeZoneInformation(&zone);
            // The bias in minutes adds the part for the zone's current season, for example Bias
            // -60 with DaylightBias -60 in summer gives -120; an unknown state adds nothing.
            value.biasMinutes = zone.Bias + (state == TIME_ZONE_ID_DAYLIGHT ? zone.DaylightBias
                                             : state == TIME_ZONE_ID_STANDARD ? zone.StandardBias
                                                                               : 0);
        }
    } else if (const auto installed = readMachineValue(key, L"InstallDate")) {
        value.form = TInstallDateValue::TForm::Seconds;
        value.seconds = registryInteger(*installed);
    }
    // When neither value exists, the default record goes through, which by the registry's rule
    // gives 30 December 1899.
    return InstallDateFromValue(value);
}

std::optional<qint64> SystemUpTimeSeconds(bool ntFamily)
{
    if (!ntFamily)
        return qint64(::GetTickCount64() / 1000);
    LARGE_INTEGER frequency {};
    LARGE_INTEGER counter {};
    const bool hasCounter = ::QueryPerformanceFrequency(&frequency) && ::QueryPerformanceCounter(&counter);
    // Both counter calls must succeed; otherwise no counter and a frequency of 0 are passed on.
    return UpTimeFromCounter(hasCounter ? std::optional<qint64>(counter.QuadPart) : std::nullopt,
                             hasCounter ? frequency.QuadPart : 0);
}

QDateTime SystemBootTime()
{
    return QDateTime(); // now minus the uptime
}

QString SystemBootMode()
{
    return BootModeText(::GetSystemMetrics(SM_CLEANBOOT));
}

bool IsCitrix()
{
    // Any non-empty string under ProductVersion counts; a missing key or a value that is not a
    // string gives false.
    return !registryText(readMachineValue(L"System\\CurrentControlSet\\Control\\Citrix", L"ProductVersion")).isEmpty();
}

} // namespace Platform
