/*
 * Turns a raw Windows version reading into display texts: product name, code name, release
 * version, and long and short edition texts. ClassifyWinVer copies the numbers, then hands NT
 * platforms to classifyNT and the others to classifyOther. Both look things up in constant tables:
 * NT rows by major.minor, build ranges for 10.0, edition rows by product-type number, suite-mask
 * rows, registry product strings and CE code names. Afterwards the x64 suffix is added and both
 * edition texts are trimmed, which removes the leading space the table texts carry. GetWinVer
 * feeds it the platform's reading, while WindowsClass, IsNTClass and MediaCenterRelease are
 * separate number helpers.
 */
#include "common/WinVer.h"

#include "platform/uSystemInfo.h"

#include <QStringList>

#include <array>
#include <span>

namespace {

// ---------------------------------------------------------------------------
// The NT family by major.minor.  A minor of -1 matches any minor; the first
// matching row wins.  Code names may differ by service pack (index: the
// service pack, the last entry for all later ones; empty: the first entry).

struct TNTRow {
    qint64 major;
    qint64 minor;
    const char *workstation;
    const char *server;
    // Indexed by service pack. Unused trailing slots stay nullptr, and classifyNT steps back from
    // a null slot to the nearest earlier one that is set.
    std::array<const char *, 4> workstationCodes;
    // An empty string, unlike nullptr, gives servers an empty code name.
    const char *serverCode; // nullptr: as the workstation
};

constexpr std::array<TNTRow, 15> cNTRows = {{
    {3, 50, "NT 3.50", "NT 3.50", {"Daytona"}, nullptr},
    {3, 51, "NT 3.51", "NT 3.51", {"Daytona"}, nullptr},
    {4, 0, "NT", "NT", {"Cairo"}, nullptr},
    {5, 0, "2000", "2000", {"Asteroid", "Neptune", "Asteroid"}, nullptr},
    {5, 1, "XP", "XP", {"Whistler", "Whistler", "Springboard", "Trainyard"}, nullptr},
    {5, 2, "XP", "Server 2003", {"Whistler .NET"}, nullptr},
    {6, 0, "Vista", "Server 2008", {"Longhorn"}, nullptr},
    {6, 1, "7", "Server 2008 R2", {"Vienna"}, "Blackcomb"},
    {6, 2, "8", "Server 2012", {"Chidori"}, ""},
    {6, 3, "8.1", "Server 2012 R2", {"Blue"}, nullptr},
    {6, -1, "Windows NT family", "Windows NT family", {"Unknown"}, nullptr},
    {7, -1, "Windows NT family", "Windows NT family", {"Unknown"}, nullptr},
    {8, -1, "Windows NT family", "Windows NT family", {"Unknown"}, nullptr},
    {9, -1, "Windows NT family", "Windows NT family", {"Unknown"}, nullptr},
    // 10 has tables of its own; 3.x and older, and everything above 10, below
}};

// ---------------------------------------------------------------------------
// Windows 10 and 11 (version 10.0) by build, workstations and servers.
// Releases after the table's last row are insider builds.

struct TBuildRow {
    quint32 from;
    quint32 to; // inclusive
    const char *name;
    const char *codename;
    const char *version;
};

// Ascending ranges scanned in order, and a build in no range falls to cWorkstationFuture. Example:
// 19045 gives "10 2022 Update", Vibranium, 22H2.
constexpr std::array<TBuildRow, 20> cWorkstationBuilds = {{
    {0, 10585, "10", "Threshold", "1507"},
    {10586, 14392, "10 November Update", "Threshold 2", "1511"},
    {14393, 15062, "10 Anniversary Update", "Redstone 1", "1607"},
    {15063, 16298, "10 Creators Update", "Redstone 2", "1703"},
    {16299, 17133, "10 Fall Creators Update", "Redstone 3", "1709"},
    {17134, 17762, "10 April 2018 Update", "Redstone 4", "1803"},
    {17763, 18361, "10 October 2018 Update", "Redstone 5", "1809"},
    {18362, 18362, "10 May 2019 Update", "19H1", "1903"},
    {18363, 19040, "10 November 2019 Update", "Vanadium", "1909"},
    {19041, 19041, "10 May 2020 Update", "Vibranium", "2004"},
    // Later releases of Windows 10 carry the build of 2004 plus one each.
    {19042, 19042, "10 October 2020 Update", "Vibranium", "20H2"},
    {19043, 19043, "10 May 2021 Update", "Vibranium", "21H1"},
    {19044, 19044, "10 November 2021 Update", "Vibranium", "21H2"},
    {19045, 19045, "10 2022 Update", "Vibranium", "22H2"},
    {19046, 19618, "10 May 2020 Update", "Vibranium", "2004"},
    {19619, 21999, "10 Fast Ring", "FR", ""},
    // Windows 11 still reports version 10.0.
    {22000, 22620, "11", "Sun Valley", "21H2"},
    {22621, 22630, "11 2022 Update", "Sun Valley 2", "22H2"},
    {22631, 26099, "11 2023 Update", "Sun Valley 3", "23H2"},
    {26100, 26199, "11 2024 Update", "Hudson Valley", "24H2"},
}};
// Only its texts are used: buildRow returns it for any unmatched build without looking at its
// range.
constexpr TBuildRow cWorkstationFuture = {26200, 0xFFFF, "11 Fast Ring", "FR", ""};

// The server ranges have gaps: builds such as 19000 or 20000 match no row and come out as
// cServerFuture, with the code name "Future Server".
constexpr std::array<TBuildRow, 7> cServerBuilds = {{
    {0, 14392, "Server 2016", "Technical Preview", ""},
    {14393, 17676, "Server 2016", "Redstone Server", "1607"},
    {17677, 18361, "Server 2019", "Redstone 5", "1809"},
    {18362, 18362, "Server 19H1", "19H1", "1903"},
    {18363, 18363, "Server 19H2", "19H2", "1909"},
    {20348, 20348, "Server 2022", "Iron", "21H2"},
    {26100, 26100, "Server 2025", "Germanium", "24H2"},
}};
constexpr TBuildRow cServerFuture = {18364, 0xFFFF, "Server", "Future Server", ""};

// The row of `build`; `other` for the builds no row names.
const TBuildRow &buildRow(std::span<const TBuildRow> rows, const TBuildRow &other, quint32 build)
{
    // The first row whose inclusive range holds the build wins.
    for (const TBuildRow &row : rows)
        if (build >= row.from && build <= row.to)
            return row;
    return other;
}

// ---------------------------------------------------------------------------
// Editions of 6.0 and later by the published product-type numbers.

struct TEditionRow {
    quint32 first;
    quint32 last; // inclusive
    const char *text;
    const char *shortText;
    const char *codename; // nullptr: the version's own
};

// Texts begin with a space so that later suffixes join them; ClassifyWinVer trims the result.
// Numbers missing from the ranges, such as 0x3A, have no row.
constexpr TEditionRow cEditions[] = {
    {0x01, 0x01, " Ultimate", "Ult", nullptr},
    {0x02, 0x02, " Home Basic", "HB", nullptr},
    {0x03, 0x03, " Home Premium", "HP", nullptr},
    {0x04, 0x04, " Enterprise", "Ent", nullptr},
    {0x05, 0x05, " Home Basic", "HB", nullptr},
    {0x06, 0x06, " Business", "Bus", nullptr},
    {0x07, 0x07, " Standard Server", "SS", nullptr},
    {0x08, 0x08, " Server Datacenter", "DS", nullptr},
    {0x09, 0x09, " Small Business Server", "SBS", "Cougar"},
    {0x0A, 0x0A, " Server Enterprise", "ES", nullptr},
    {0x0B, 0x0B, " Starter", "St", nullptr},
    {0x0C, 0x0C, " Server Datacenter (core installation)", "DS", nullptr},
    {0x0D, 0x0D, " Standard Server (core installation)", "SS", nullptr},
    {0x0E, 0x0E, " Server Enterprise (core installation)", "ES", nullptr},
    {0x0F, 0x0F, " Server Enterprise for Itanium-based Systems", "ES", nullptr},
    {0x10, 0x10, " Business", "Bus", nullptr},
    {0x11, 0x11, " Web Server", "Web", nullptr},
    {0x12, 0x12, " HPC Edition", "HPC", nullptr},
    {0x13, 0x13, " Storage Server Essentials", "SSE", "Breckenridge"},
    {0x14, 0x14, " Storage Server Express", "SSX", nullptr},
    {0x15, 0x15, " Storage Server Standard", "SSS", nullptr},
    {0x16, 0x16, " Storage Server Workgroup", "SSW", nullptr},
    {0x17, 0x17, " Storage Server Enterprise", "SSEn", nullptr},
    {0x18, 0x18, " Server for Essential Server Solutions", "ESS", nullptr},
    {0x19, 0x19, " Small Business Server Premium", "SBS", "Cougar"},
    {0x1A, 0x1A, " Home Premium", "HP", nullptr},
    {0x1B, 0x1B, " Enterprise", "Ent", nullptr},
    {0x1C, 0x1C, " Ultimate", "Ult", nullptr},
    {0x1D, 0x1D, " Web Server (core installation)", "Web", nullptr},
    {0x1E, 0x1E, " Essential Business Server Management Server", "EBS", "Centro"},
    {0x1F, 0x1F, " Essential Business Server Security Server", "EBS", "Centro"},
    {0x20, 0x20, " Essential Business Server Messaging Server", "EBS", "Centro"},
    {0x21, 0x21, " Server Foundation", "SF", nullptr},
    {0x22, 0x22, " Home Server", "HS", "Vail"},
    {0x23, 0x23, " Server for Essential Server Solutions without Hyper-V", "ESS", nullptr},
    {0x24, 0x24, " Standard Server without Hyper-V", "SS", nullptr},
    {0x25, 0x25, " Server Datacenter without Hyper-V", "DS", nullptr},
    {0x26, 0x26, " Server Enterprise without Hyper-V", "ES", nullptr},
    {0x27, 0x27, " Server Datacenter without Hyper-V (core installation)", "DS", nullptr},
    {0x28, 0x28, " Standard Server without Hyper-V (core installation)", "SS", nullptr},
    {0x29, 0x29, " Server Enterprise without Hyper-V (core installation)", "ES", nullptr},
    {0x2A, 0x2A, " Hyper-V Server", "HV", "Viridian"},
    {0x2B, 0x2B, " Storage Server Express (core installation)", "SSX", nullptr},
    {0x2C, 0x2C, " Storage Server Standard (core installation)", "SSS", nullptr},
    {0x2D, 0x2D, " Storage Server Workgroup (core installation)", "SSW", nullptr},
    {0x2E, 0x2E, " Storage Server Enterprise (core installation)", "SSEn", nullptr},
    {0x2F, 0x2F, " Starter", "St", nullptr},
    {0x30, 0x31, " Professional", "Pro", nullptr},
    {0x32, 0x32, " Small Business Server Essentials", "SBS", "Aurora"},
    {0x33, 0x33, " Server for Small Business Solutions", "SBS", nullptr},
    {0x34, 0x35, " Server Solutions Premium", "SSP", nullptr},
    {0x36, 0x36, " Small Business Server Essentials", "SBS", "Aurora"},
    {0x37, 0x37, " Server for Small Business Solutions", "SBS", nullptr},
    {0x38, 0x39, " Embedded Server", "Emb", nullptr},
    {0x3B, 0x3E, " Essential Server Solution", "ESS", nullptr},
    {0x3F, 0x3F, " Small Business Server Premium (core installation)", "SBS", "Cougar"},
    {0x40, 0x40, " HPC Edition without Hyper-V", "HPC", nullptr},
    {0x41, 0x41, " Embedded", "Emb", nullptr},
    {0x42, 0x42, " Starter", "St", nullptr},
    {0x43, 0x43, " Home Basic", "HB", nullptr},
    {0x44, 0x44, " Home Premium", "HP", nullptr},
    {0x45, 0x45, " Professional", "Pro", nullptr},
    {0x46, 0x46, " Enterprise", "Ent", nullptr},
    {0x47, 0x47, " Ultimate", "Ult", nullptr},
    {0x48, 0x48, " Enterprise", "Ent", nullptr},
    {0x4C, 0x4C, " MultiPoint Server Standard", "MPS", nullptr},
    {0x4D, 0x4D, " MultiPoint Server Premium", "MPS", nullptr},
    {0x4F, 0x4F, " Standard Server", "SS", nullptr},
    {0x50, 0x50, " Server Datacenter", "DS", nullptr},
    {0x54, 0x54, " Enterprise", "Ent", nullptr},
    {0x55, 0x5C, " Embedded", "Emb", nullptr},
    {0x5F, 0x5F, " Storage Server Workgroup", "SSW", nullptr},
    {0x60, 0x60, " Storage Server Standard", "SSS", nullptr},
    {0x61, 0x61, " RT", "RT", nullptr},
    {0x62, 0x65, " Home", "Home", nullptr},
    {0x67, 0x67, " Professional with Media Center", "Pro", nullptr},
    {0x69, 0x6C, " Embedded", "Emb", nullptr},
    {0x6D, 0x6D, " Nano Server", "Nano", nullptr},
    {0x6E, 0x6E, " Cloud Storage Server", "CSS", nullptr},
    {0x6F, 0x6F, " Home Connected", "Home", nullptr},
    {0x70, 0x70, " Professional Student", "Pro", nullptr},
    {0x71, 0x74, " Home Connected", "Home", nullptr},
    {0x77, 0x77, " Team", "Team", nullptr},
    {0x79, 0x7A, " Education", "Edu", nullptr},
    {0x7B, 0x7B, " IoT Core", "IoT", nullptr},
    {0x7D, 0x7E, " Enterprise", "Ent", nullptr},
    {0x81, 0x82, " Enterprise", "Ent", nullptr},
    {0x83, 0x83, " IoT Core", "IoT", nullptr},
    {0x85, 0x85, " Mobile Enterprise", "Mob", nullptr},
    {0x87, 0x87, " Holographic", "Holo", nullptr},
    {0x8A, 0x8B, " Professional", "Pro", nullptr},
    {0x8C, 0x8D, " Enterprise", "Ent", nullptr},
    {0x8F, 0x90, " Nano Server", "Nano", nullptr},
    {0x91, 0x94, " Server (core installation)", "SC", nullptr},
    {0x9F, 0xA0, " Server (core installation)", "SC", nullptr},
    {0xA1, 0xA2, " Pro for Workstations", "ProW", nullptr},
    {0xA4, 0xA5, " Pro Education", "ProE", nullptr},
    {0xAB, 0xAC, " Enterprise G", "Ent", nullptr},
    {0xAF, 0xAF, " Enterprise multi-session", "Ent", nullptr},
    {0xB2, 0xB3, " S", "S", nullptr},
    {0xBF, 0xBF, " IoT Enterprise", "IoT", nullptr},
    {0xC4, 0xC4, " IoT Enterprise LTSC", "IoT", nullptr},
};

// Linear scan over inclusive ranges. It returns nullptr when no range holds the number, and
// classifyNT then leaves the edition texts as they were.
const TEditionRow *editionRow(quint32 productInfo)
{
    for (const TEditionRow &row : cEditions)
        if (productInfo >= row.first && productInfo <= row.last)
            return &row;
    return nullptr;
}

// ---------------------------------------------------------------------------
// Editions before the product-type numbers: the suite mask, first bit that
// is set wins; a workstation and a server each have their fall-back.

struct TSuiteRow {
    // A row matches when any of these bits is set in the suite mask.
    quint16 bits;
    bool server;
    const char *text;
    const char *shortText;
};

// Example: a server whose mask holds both the Datacenter and the Enterprise bits gets " Datacenter
// Server", because that row comes first.
constexpr TSuiteRow cSuites[] = {
    {cSuitePersonal, false, " Home Edition", "Home"},
    {cSuiteEmbeddedNT, false, " Embedded", "Emb"},
    {cSuiteDatacenter, true, " Datacenter Server", "DS"},
    {cSuiteEnterprise, true, " Advanced Server", "AS"},
    {cSuiteBlade, true, " Web Edition", "Web"},
    {cSuiteStorageServer, true, " Storage Server", "SSS"},
    {cSuiteComputeServer, true, " Compute Cluster Edition", "CCE"},
    {cSuiteHomeServer, true, " Home Server", "HS"},
    {cSuiteSmallBusiness | cSuiteSmallBusinessRestricted, true, " Small Business Server", "SBS"},
};

struct TRegistryProductRow {
    const char *value;
    const char *text;
    const char *shortText;
};

// Compared case-insensitively with the registry's product-type string, only when the input has no
// extended data.
constexpr TRegistryProductRow cRegistryProducts[] = {
    {"WINNT", " Professional", "WS"},
    {"SERVERNT", " Advanced Server", "AS"},
    {"LANMANNT", " Server", "SRV"},
};

// ---------------------------------------------------------------------------
// Windows CE by major version.

constexpr std::array<const char *, 8> cCECodes = {"",         "Pegasus", "Birch",     "Cedar",
                                                  "Talisker", "Macallan", "Yamazaki", "Chelan"};

QString text(const char *value)
{
    return QString::fromLatin1(value);
}

// Sets Name and Codename from the version tables. It then takes the edition texts from the first
// source available: the product-type number (6.0 and later), then the suite mask (extended data),
// then the registry string. Extras such as Media Center, Tablet PC, Terminal Services and domain
// controller come last and may overwrite or extend those texts.
void classifyNT(const TWinVerInput &input, TWinVer &ver)
{
    // Without extended data every system counts as a workstation. A domain controller's product
    // type differs from the workstation one, so it counts as a server.
    const bool server = input.extended && input.productType != cNTWorkstation;
    const quint32 major = input.major;
    const quint32 minor = input.minor;
    // Only the low 16 bits of the build are used, as in ClassifyWinVer.
    const quint32 build = input.build & 0xFFFF;

    // Majors 0–3 other than 3.50 and 3.51 all read "NT 3" and get no code name here.
    if (major <= 3 && !(major == 3 && (minor == 50 || minor == 51))) {
        ver.Name = QStringLiteral("NT 3");
    } else if (major == 10) {
        const TBuildRow &row = server ? buildRow(cServerBuilds, cServerFuture, build)
                                      : buildRow(cWorkstationBuilds, cWorkstationFuture, build);
        ver.Name = text(row.name);
        ver.Codename = text(row.codename);
        ver.Version = text(row.version);
    } else if (major > 10) {
        ver.Name = QStringLiteral("Windows NT family");
        ver.Codename = QStringLiteral("Future");
    } else {
        for (const TNTRow &row : cNTRows) {
            if (row.major != qint64(major) || (row.minor != -1 && row.minor != qint64(minor)))
                continue;
            ver.Name = text(server ? row.server : row.workstation);
            // Example: service pack 5 on 5.1 clamps to slot 3, Trainyard. Service pack 2 on 3.51
            // finds slots 2 and 1 empty and steps back to Daytona.
            size_t pack = std::min<size_t>(input.servicePackMajor, row.workstationCodes.size() - 1);
            while (pack > 0 && row.workstationCodes[pack] == nullptr)
                --pack;
            // A server uses serverCode whenever it is not nullptr, even when it is empty, as for
            // 6.2.
            ver.Codename = text(server && row.serverCode ? row.serverCode : row.workstationCodes[pack]);
            break;
        }
    }

    if (major == 5 && minor == 1 && input.starter)
        ver.Name += QStringLiteral(" Started Edition");
    if (major == 5 && minor == 2 && server && input.serverR2)
        ver.Name += QStringLiteral(" \"R2\"");

    // The edition.
    if (major >= 6 && input.productInfo) {
        // An edition row's code name replaces the version's; for example, 0x22 gives Vail.
        if (const TEditionRow *row = editionRow(*input.productInfo)) {
            ver.AddInfo = text(row->text);
            ver.SAddInfo = text(row->shortText);
            if (row->codename)
                ver.Codename = text(row->codename);
        }
    } else if (input.extended) {
        // Suite rows are tried in array order, and only those whose server flag equals this
        // system's count.
        bool found = false;
        for (const TSuiteRow &row : cSuites) {
            if (row.server == server && (input.suiteMask & row.bits)) {
                ver.AddInfo = text(row.text);
                ver.SAddInfo = text(row.shortText);
                found = true;
                break;
            }
        }
        // Fall-backs: a server on 5.0 reads " Server", other servers read " Standard Edition" and
        // workstations read " Professional".
        if (!found && server) {
            ver.AddInfo = major == 5 && minor == 0 ? QStringLiteral(" Server") : QStringLiteral(" Standard Edition");
            ver.SAddInfo = QStringLiteral("SS");
        } else if (!found) {
            ver.AddInfo = QStringLiteral(" Professional");
            ver.SAddInfo = QStringLiteral("Pro");
        }
    } else {
        // Without a matching string the edition texts stay as they were.
        for (const TRegistryProductRow &row : cRegistryProducts) {
            if (input.registryProductType.compare(text(row.value), Qt::CaseInsensitive) == 0) {
                ver.AddInfo = text(row.text);
                ver.SAddInfo = text(row.shortText);
                break;
            }
        }
    }

    // Extras.
    if ((major == 5 || (major == 6 && minor == 0)) && input.mediaCenter) {
        // Media Center on 5.x or 6.0 replaces the edition rather than extending it. Release 2005
        // gives "Media Center 2005" and release 0 gives plain "Media Center". Tablet PC applies
        // only on 5.x, and only without Media Center.
        ver.AddInfo = QStringLiteral("Media Center");
        if (input.mediaCenterRelease != 0)
            ver.AddInfo += QLatin1Char(' ') + QString::number(input.mediaCenterRelease);
        ver.SAddInfo = QStringLiteral("MCE");
    } else if (major == 5 && input.tabletPC) {
        ver.AddInfo = QStringLiteral("Tablet PC Edition");
        ver.SAddInfo = QStringLiteral("TPC");
    }
    // Terminal Services counts only when the single-user bit is absent and extended data is
    // present, but a Citrix flag adds the suffix regardless.
    const bool terminal = (input.suiteMask & cSuiteTerminal) && !(input.suiteMask & cSuiteSingleUserTS);
    if ((input.extended && terminal) || input.citrix)
        ver.AddInfo += QStringLiteral(", Terminal Services");
    // Appended after any Terminal Services suffix, to both texts.
    if (input.extended && input.productType == cNTDomainController) {
        ver.AddInfo += QStringLiteral(" Domen Controller");
        ver.SAddInfo += QStringLiteral(" DC");
    }
}

// Names the non-NT platforms. pack is the first non-blank character of the CSD version,
// upper-cased, so " b" counts as B. On the 9x platform the minor alone picks 95 (below 10), 98
// (below 90) or Me; the major is not checked.
void classifyOther(const TWinVerInput &input, TWinVer &ver)
{
    const QString pack = input.csdVersion.trimmed().left(1).toUpper();
    switch (input.platformId) {
    case cPlatformWindows:
        if (input.minor < 10) {
            ver.Name = QStringLiteral("95");
            ver.Codename = QStringLiteral("Chicago");
            if (pack == QLatin1String("A")) {
                ver.AddInfo = QStringLiteral("OSR1");
            } else if (pack == QLatin1String("B") || pack == QLatin1String("C")) {
                ver.AddInfo = QStringLiteral("OSR2");
                ver.Codename = QStringLiteral("Detroit");
            }
        } else if (input.minor < 90) {
            ver.Name = QStringLiteral("98");
            ver.Codename = QStringLiteral("Memphis");
            if (pack == QLatin1String("A")) {
                ver.AddInfo = QStringLiteral("Second Edition");
                ver.SAddInfo = QStringLiteral("SE");
            }
        } else {
            ver.Name = QStringLiteral("Me");
            ver.Codename = QStringLiteral("Georgia");
        }
        break;
    case cPlatformWin32s:
        ver.Name = QStringLiteral("3.1x");
        ver.AddInfo = QStringLiteral("(Win32s)");
        ver.Codename = QStringLiteral("Janus/SnowBall");
        break;
    case cPlatformCE:
        ver.Name = QStringLiteral("CE");
        // Majors past the table clamp to its last entry, Chelan; major 0 gives an empty code name.
        ver.Codename = text(cCECodes[std::min<size_t>(input.major, cCECodes.size() - 1)]);
        break;
    // Any other platform id lands here.
    default:
        ver.Name = QStringLiteral("Linux may be.");
        ver.Codename = QStringLiteral("Tux Family");
        break;
    }
}

} // namespace

// An unread input returns a default-constructed TWinVer. Otherwise the numbers and the CSD text
// are copied and Full is set before classification.
TWinVer ClassifyWinVer(const TWinVerInput &input)
{
    TWinVer ver;
    if (!input.read)
        return ver;
    ver.Full = true;
    ver.NT = input.platformId == cPlatformNT;
    ver.MajorVersion = qint32(input.major);
    ver.MinorVersion = qint32(input.minor);
    ver.BuildNumber = qint32(input.build & 0xFFFF);
    ver.CSDVersion = input.csdVersion;

    if (ver.NT)
        classifyNT(input, ver);
    else
        classifyOther(input, ver);

    // The suffix goes on both texts before trimming, so an empty edition ends as "x64" and "
    // Professional" as "Professional x64".
    if (input.is64BitProcessor) {
        ver.AddInfo += QStringLiteral(" x64");
        ver.SAddInfo += QStringLiteral(" x64");
    }
    ver.AddInfo = ver.AddInfo.trimmed();
    ver.SAddInfo = ver.SAddInfo.trimmed();
    return ver;
}

TWinVer GetWinVer()
{
    return ClassifyWinVer(Platform::ReadWindowsVersion());
}

// Maps platform and version to a class code. The 9x platform with major 4 gives 0, 1 or 3 by the
// same minor limits as classifyOther, and every other non-NT input gives 255. NT majors up to 4
// give 2, 5.0 gives 4, other 5.x give 5 and all later majors give 6. Example: NT 5.1 gives 5.
int WindowsClass(quint32 platformId, quint32 major, quint32 minor)
{
    if (platformId == cPlatformWindows && major == 4)
        return minor < 10 ? 0 : minor < 90 ? 1 : 3;
    if (platformId != cPlatformNT)
        return 255;
    if (major <= 4)
        return 2;
    if (major == 5)
        return minor == 0 ? 4 : 5;
    return 6;
}

// True for 2, 4, 5, 6 and 255. False for 0, 1 and 3, the codes WindowsClass gives only to the 9x
// platform with major 4.
bool IsNTClass(int windowsClass)
{
    return windowsClass == 2 || windowsClass == 4 || windowsClass == 5 || windowsClass == 6 || windowsClass == 255;
}

// Compares the trimmed text with each prefix in row order and returns the first match's release.
// "5.0" and "5.1" are told apart, while "5.2", "10.0" or empty text give 0; for example, " 3.0 "
// gives 2005.
int MediaCenterRelease(const QString &ident)
{
    struct TIdentRow {
        const char *prefix;
        int release;
    };
    static constexpr TIdentRow rows[] = {
        {"1.", 2002}, {"2.", 2004}, {"3.", 2005}, {"4.", 2005}, {"5.0", 2007}, {"5.1", 2008},
    };
    const QString value = ident.trimmed();
    for (const TIdentRow &row : rows)
        if (value.startsWith(QLatin1String(row.prefix)))
            return row.release;
    return 0;
}
