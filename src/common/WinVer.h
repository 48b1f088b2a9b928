#pragma once
// Which Windows is this?  The classification is a pure function over the
// numbers the system reports (ClassifyWinVer), so its tables are checked on
// any machine; GetWinVer feeds it with the running system's numbers.

#include <QString>

#include <optional>

// The description of the running Windows, as the log's environment report shows it.
struct TWinVer {
    bool NT = false;   // the platform is the NT family
    bool Full = false; // the version could be read
    QString Name;      // after "Microsoft Windows ": "XP", "7", "10 April 2018 Update", "Server 2016"
    QString AddInfo;   // edition and extras, " x64" on a 64-bit processor
    QString SAddInfo;  // short edition form ("WS", "Pro", "AS", "DC", "SE"), " x64" on a 64-bit processor
    qint32 MajorVersion = 0;
    qint32 MinorVersion = 0;
    qint32 BuildNumber = 0; // low 16 bits of the reported build
    QString CSDVersion;     // service-pack text as reported
    QString Codename;       // "Vienna", "Redstone 4"
    QString Version;        // the release number of Windows 10 and 11 ("1803")
};

// The platform identifiers of the version call.
enum : quint32 { cPlatformWin32s = 0, cPlatformWindows = 1, cPlatformNT = 2, cPlatformCE = 3 };

// The product types of the extended version call.
enum : quint8 { cNTWorkstation = 1, cNTDomainController = 2, cNTServer = 3 };

// Suite-mask bits of the extended version call.
enum : quint16 {
    cSuiteSmallBusiness = 0x0001,
    cSuiteEnterprise = 0x0002,
    cSuiteTerminal = 0x0010,
    cSuiteSmallBusinessRestricted = 0x0020,
    cSuiteEmbeddedNT = 0x0040,
    cSuiteDatacenter = 0x0080,
    cSuiteSingleUserTS = 0x0100,
    cSuitePersonal = 0x0200,
    cSuiteBlade = 0x0400,
    cSuiteStorageServer = 0x2000,
    cSuiteComputeServer = 0x4000,
    cSuiteHomeServer = 0x8000,
};

// Everything the classification reads, as the system reported it.
struct TWinVerInput {
    bool read = false; // the version call answered
    quint32 platformId = cPlatformNT;
    quint32 major = 0;
    quint32 minor = 0;
    quint32 build = 0; // as reported; only the low 16 bits count
    QString csdVersion;
    quint16 servicePackMajor = 0;
    bool extended = false; // suiteMask and productType hold values
    quint16 suiteMask = 0;
    quint8 productType = 0;
    std::optional<quint32> productInfo; // the product-type number (6.0 and later)
    bool is64BitProcessor = false;
    bool starter = false;         // the system says: Starter edition
    bool serverR2 = false;        // the system says: Server 2003 R2
    bool mediaCenter = false;     // the system says: Media Center edition
    int mediaCenterRelease = 0;   // 2002 .. 2008, 0 when unknown
    bool tabletPC = false;        // the system says: Tablet PC edition
    QString registryProductType;  // ProductOptions\ProductType: "WINNT", "SERVERNT", "LANMANNT"
    bool citrix = false;          // a Citrix product is installed
};

TWinVer ClassifyWinVer(const TWinVerInput &input);

// The running system's description; on other systems than Windows a record
// with Full false.
TWinVer GetWinVer();

// The Windows class of the basic version numbers: 0 Windows 95, 1 Windows 98,
// 2 NT 4.0 or older NT, 3 Windows Me, 4 Windows 2000, 5 XP or Server 2003,
// 6 Vista or later, 255 unknown.
int WindowsClass(quint32 platformId, quint32 major, quint32 minor);

// Classes 2, 4, 5, 6 and 255 count as the NT family.
bool IsNTClass(int windowsClass);

// The Media Center release (2002 .. 2008) of its registry value "Ident"
// ("2.7", "3.0", "5.1"); 0 when the text is not known.
int MediaCenterRelease(const QString &ident);
