// The Windows classification, checked from the numbers the system reports.
#include "common/WinVer.h"
#include "common/uEnvReport.h"
#include "support/uTestEnv.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Builds an input as the extended NT version call would fill it: read and extended set, NT
// platform, and the product type defaulting to a workstation; every other field keeps
// TWinVerInput's defaults.
TWinVerInput NT(quint32 major, quint32 minor, quint32 build, quint8 productType = cNTWorkstation)
{
    TWinVerInput input;
    input.read = true;
    input.extended = true;
    input.platformId = cPlatformNT;
    input.major = major;
    input.minor = minor;
    input.build = build;
    input.productType = productType;
    return input;
}

// One expected classification of a Windows 10 or 11 build; an empty version means the build is
// expected to report none.
struct TBuildCase {
    quint32 build;
    quint8 productType;
    const char *name;
    const char *codename;
    const char *version;
};

TEST(WinVerTest, Windows10And11ByBuild)
{
    // Most releases appear twice, at their first build and at the last build before the next one,
    // so each boundary is checked from both sides: 10585 still gives 1507, and 10586 already gives
    // 1511. Build 19045 expects 22H2 while 19041 and 19618 on either side expect 2004, so that
    // single build is matched on its own. Builds past the last known release, 19619 and 26200,
    // expect the Fast Ring names with no version.
    const std::vector<TBuildCase> cases = {
        {10240, cNTWorkstation, "10", "Threshold", "1507"},
        {10585, cNTWorkstation, "10", "Threshold", "1507"},
        {10586, cNTWorkstation, "10 November Update", "Threshold 2", "1511"},
        {14392, cNTWorkstation, "10 November Update", "Threshold 2", "1511"},
        {14393, cNTWorkstation, "10 Anniversary Update", "Redstone 1", "1607"},
        {15062, cNTWorkstation, "10 Anniversary Update", "Redstone 1", "1607"},
        {15063, cNTWorkstation, "10 Creators Update", "Redstone 2", "1703"},
        {16298, cNTWorkstation, "10 Creators Update", "Redstone 2", "1703"},
        {16299, cNTWorkstation, "10 Fall Creators Update", "Redstone 3", "1709"},
        {17133, cNTWorkstation, "10 Fall Creators Update", "Redstone 3", "1709"},
        {17134, cNTWorkstation, "10 April 2018 Update", "Redstone 4", "1803"},
        {17762, cNTWorkstation, "10 April 2018 Update", "Redstone 4", "1803"},
        {17763, cNTWorkstation, "10 October 2018 Update", "Redstone 5", "1809"},
        {18361, cNTWorkstation, "10 October 2018 Update", "Redstone 5", "1809"},
        {18362, cNTWorkstation, "10 May 2019 Update", "19H1", "1903"},
        {18363, cNTWorkstation, "10 November 2019 Update", "Vanadium", "1909"},
        {19040, cNTWorkstation, "10 November 2019 Update", "Vanadium", "1909"},
        {19041, cNTWorkstation, "10 May 2020 Update", "Vibranium", "2004"},
        {19045, cNTWorkstation, "10 2022 Update", "Vibranium", "22H2"},
        {19618, cNTWorkstation, "10 May 2020 Update", "Vibranium", "2004"},
        {19619, cNTWorkstation, "10 Fast Ring", "FR", ""},
        {22000, cNTWorkstation, "11", "Sun Valley", "21H2"},
        {22631, cNTWorkstation, "11 2023 Update", "Sun Valley 3", "23H2"},
        {26100, cNTWorkstation, "11 2024 Update", "Hudson Valley", "24H2"},
        {26200, cNTWorkstation, "11 Fast Ring", "FR", ""},
        // servers, a domain controller counting as one
        {14300, cNTServer, "Server 2016", "Technical Preview", ""},
        {14393, cNTServer, "Server 2016", "Redstone Server", "1607"},
        {17676, cNTDomainController, "Server 2016", "Redstone Server", "1607"},
        {17677, cNTServer, "Server 2019", "Redstone 5", "1809"},
        {17763, cNTServer, "Server 2019", "Redstone 5", "1809"},
        {18362, cNTServer, "Server 19H1", "19H1", "1903"},
        {18363, cNTServer, "Server 19H2", "19H2", "1909"},
        {18364, cNTServer, "Server", "Future Server", ""},
        {20348, cNTServer, "Server 2022", "Iron", "21H2"},
    };
    // Every case runs as NT 10.0, so only the build and the product type vary; the build is
    // streamed into each failure message to tell the cases apart.
    for (const TBuildCase &c : cases) {
        const TWinVer ver = ClassifyWinVer(NT(10, 0, c.build, c.productType));
        EXPECT_EQ(ver.Name, QString::fromLatin1(c.name)) << c.build;
        EXPECT_EQ(ver.Codename, QString::fromLatin1(c.codename)) << c.build;
        EXPECT_EQ(ver.Version, QString::fromLatin1(c.version)) << c.build;
        // The build number comes back as given, converted to a signed 32-bit value.
        EXPECT_EQ(ver.BuildNumber, qint32(c.build));
    }
}

// The build field can carry more than the build in its upper bits, so the classification is
// expected to mask it down to 16 bits.
TEST(WinVerTest, OnlyTheLowSixteenBitsOfTheBuildCount)
{
    // 0x0F000000 plus 17134 masked to its low 16 bits leaves 17134, which is below 65536, so the
    // result is Redstone 4 exactly as for the plain build.
    const TWinVer ver = ClassifyWinVer(NT(10, 0, 0x0F000000u | 17134u));
    EXPECT_EQ(ver.BuildNumber, 17134);
    EXPECT_EQ(ver.Codename, QStringLiteral("Redstone 4"));
}

// An older NT input with the name and codename it is expected to produce.
struct TNTCase {
    TWinVerInput input;
    const char *name;
    const char *codename;
};

// Before Windows 10, the release follows from major and minor version, refined by product type,
// the service-pack major number and the starter and R2 flags.
TEST(WinVerTest, OlderNTReleasesByVersionProductTypeAndServicePack)
{
    // Takes the input by value and returns the changed copy, so a case can be written inline from
    // an NT() result.
    auto withPack = [](TWinVerInput input, quint16 pack) {
        input.servicePackMajor = pack;
        return input;
    };
    // The starter flag on XP changes the name but keeps XP's codename.
    TWinVerInput starter = NT(5, 1, 2600);
    starter.starter = true;
    // The R2 flag on 5.2 server changes the name but keeps the codename.
    TWinVerInput r2 = NT(5, 2, 3790, cNTServer);
    r2.serverR2 = true;
    // The service pack only matters for some releases: 2000 with SP1 expects Neptune while SP0 and
    // SP4 expect Asteroid, and XP with SP2 and SP3 expects Springboard and Trainyard. Unlisted
    // versions 6.4 and 8.0 expect Unknown, and 11.0 expects Future.
    const std::vector<TNTCase> cases = {
        {NT(3, 10, 528), "NT 3", ""},
        {NT(3, 50, 807), "NT 3.50", "Daytona"},
        {NT(3, 51, 1057), "NT 3.51", "Daytona"},
        {NT(4, 0, 1381), "NT", "Cairo"},
        {NT(5, 0, 2195), "2000", "Asteroid"},
        {withPack(NT(5, 0, 2195), 1), "2000", "Neptune"},
        {withPack(NT(5, 0, 2195), 4), "2000", "Asteroid"},
        {NT(5, 1, 2600), "XP", "Whistler"},
        {withPack(NT(5, 1, 2600), 2), "XP", "Springboard"},
        {withPack(NT(5, 1, 2600), 3), "XP", "Trainyard"},
        {starter, "XP Started Edition", "Whistler"},
        {NT(5, 2, 3790, cNTServer), "Server 2003", "Whistler .NET"},
        {r2, "Server 2003 \"R2\"", "Whistler .NET"},
        {NT(6, 0, 6002), "Vista", "Longhorn"},
        {NT(6, 0, 6002, cNTServer), "Server 2008", "Longhorn"},
        {NT(6, 1, 7601), "7", "Vienna"},
        {NT(6, 1, 7601, cNTServer), "Server 2008 R2", "Blackcomb"},
        {NT(6, 2, 9200), "8", "Chidori"},
        {NT(6, 2, 9200, cNTServer), "Server 2012", ""},
        {NT(6, 3, 9600), "8.1", "Blue"},
        {NT(6, 3, 9600, cNTServer), "Server 2012 R2", "Blue"},
        {NT(6, 4, 9841), "Windows NT family", "Unknown"},
        {NT(8, 0, 1), "Windows NT family", "Unknown"},
        {NT(11, 0, 1), "Windows NT family", "Future"},
    };
    for (const TNTCase &c : cases) {
        const TWinVer ver = ClassifyWinVer(c.input);
        // The label is built from the input's own numbers, for example "6.1 type 3 SP0", so a
        // failure shows which row broke.
        const QString label = QStringLiteral("%1.%2 type %3 SP%4")
                                  .arg(c.input.major)
                                  .arg(c.input.minor)
                                  .arg(c.input.productType)
                                  .arg(c.input.servicePackMajor);
        // Known or not, every NT input is expected to report NT and a full reading.
        EXPECT_TRUE(ver.NT);
        EXPECT_TRUE(ver.Full);
        EXPECT_EQ(ver.Name, QString::fromLatin1(c.name)) << qPrintable(label);
        EXPECT_EQ(ver.Codename, QString::fromLatin1(c.codename)) << qPrintable(label);
    }
}

// Several product-information numbers that share one edition text.
struct TEditionCase {
    std::vector<quint32> productTypes;
    const char *addInfo;
    const char *codename; // nullptr: the version's own
};

// On 6.1 workstations, the product-information number decides the edition text, and some server
// editions also replace the codename.
TEST(WinVerTest, EditionsByThePublishedProductTypeNumbers)
{
    // The listed numbers are spread through the table, so a gap between them would show here; 0
    // and a number outside the table are expected to add no edition text at all.
    const std::vector<TEditionCase> cases = {
        {{1, 28, 71}, "Ultimate", nullptr},
        {{2, 5, 67}, "Home Basic", nullptr},
        {{3, 26, 68}, "Home Premium", nullptr},
        {{4, 27, 70, 72, 125, 126, 129, 130}, "Enterprise", nullptr},
        {{48, 49, 69}, "Professional", nullptr},
        {{98, 99, 100, 101}, "Home", nullptr},
        {{121, 122}, "Education", nullptr},
        {{123, 131}, "IoT Core", nullptr},
        {{7}, "Standard Server", nullptr},
        {{8}, "Server Datacenter", nullptr},
        {{21}, "Storage Server Standard", nullptr},
        {{30}, "Essential Business Server Management Server", "Centro"},
        {{9}, "Small Business Server", "Cougar"},
        {{25}, "Small Business Server Premium", "Cougar"},
        {{42}, "Hyper-V Server", "Viridian"},
        {{50}, "Small Business Server Essentials", "Aurora"},
        {{34}, "Home Server", "Vail"},
        {{19}, "Storage Server Essentials", "Breckenridge"},
        {{0, 0xABCDABCD}, "", nullptr},
    };
    for (const TEditionCase &c : cases) {
        for (const quint32 productType : c.productTypes) {
            // Every number is tried on the same 6.1.7601 workstation, so productInfo is the only
            // input that changes.
            TWinVerInput input = NT(6, 1, 7601);
            input.productInfo = productType;
            const TWinVer ver = ClassifyWinVer(input);
            EXPECT_EQ(ver.AddInfo, QString::fromLatin1(c.addInfo).trimmed()) << productType;
            // A null codename in the table means 6.1's own, Vienna, is expected.
            EXPECT_EQ(ver.Codename, QString::fromLatin1(c.codename ? c.codename : "Vienna")) << productType;
        }
    }
}

// One input with its expected long and short extra information; situation only labels failures.
struct TExtrasCase {
    const char *situation;
    TWinVerInput input;
    const char *addInfo;
    const char *shortInfo;
};

// Covers edition text from suite masks, the Media Center and Tablet PC flags, the NT 4 registry
// string and the suffixes added for terminal services, domain controllers and 64-bit processors.
TEST(WinVerTest, ExtrasAndEditionsWithoutProductInformation)
{
    // Copies the input, lets the generic lambda edit that copy through a reference and returns it,
    // so each case changes one base input in place.
    auto change = [](TWinVerInput input, auto edit) {
        edit(input);
        return input;
    };
    // With extended unset, the NT 4 edition can only come from the registry product-type string.
    TWinVerInput nt4 = NT(4, 0, 1381);
    nt4.extended = false; // before the extended call existed
    // Inside the edit lambdas, the comma operator runs both assignments left to right. Each case
    // changes one thing: the Media Center flag on 6.1 leaves Professional as set by productInfo
    // 48, a Citrix flag adds the terminal-services suffix without any suite bit, and a 64-bit
    // processor appends x64 to both forms, or stands alone when there is no edition.
    const std::vector<TExtrasCase> cases = {
        {"XP Professional", NT(5, 1, 2600), "Professional", "Pro"},
        {"XP Home", change(NT(5, 1, 2600), [](auto &i) { i.suiteMask = cSuitePersonal; }), "Home Edition", "Home"},
        {"Media Center with its release",
         change(NT(5, 1, 2600), [](auto &i) { i.mediaCenter = true, i.mediaCenterRelease = 2005; }),
         "Media Center 2005", "MCE"},
        {"Media Center of unknown release", change(NT(6, 0, 6002), [](auto &i) { i.mediaCenter = true; }),
         "Media Center", "MCE"},
        {"Media Center flag on 7 ignored",
         change(NT(6, 1, 7601), [](auto &i) { i.mediaCenter = true, i.productInfo = 48; }), "Professional", "Pro"},
        {"Tablet PC", change(NT(5, 1, 2600), [](auto &i) { i.tabletPC = true; }), "Tablet PC Edition", "TPC"},
        {"2000 Advanced Server",
         change(NT(5, 0, 2195, cNTServer), [](auto &i) { i.suiteMask = cSuiteEnterprise; }), "Advanced Server", "AS"},
        {"2003 Standard", NT(5, 2, 3790, cNTServer), "Standard Edition", "SS"},
        {"NT 4 workstation from the registry", change(nt4, [](auto &i) { i.registryProductType = "WinNT"; }),
         "Professional", "WS"},
        {"NT 4 server from the registry", change(nt4, [](auto &i) { i.registryProductType = "SERVERNT"; }),
         "Advanced Server", "AS"},
        {"NT 4 LAN manager", change(nt4, [](auto &i) { i.registryProductType = "LANMANNT"; }), "Server", "SRV"},
        {"terminal services",
         change(NT(6, 1, 7601, cNTServer), [](auto &i) { i.productInfo = 7, i.suiteMask = cSuiteTerminal; }),
         "Standard Server, Terminal Services", "SS"},
        {"remote desktop for one user is no terminal server",
         change(NT(10, 0, 19045), [](auto &i) {
             // The terminal-services bit alone would add the suffix, as in the case above; with
             // the single-user bit also set, the text is expected to stay plain Professional.
             i.productInfo = 48, i.suiteMask = cSuiteTerminal | cSuiteSingleUserTS;
         }),
         "Professional", "Pro"},
        {"Citrix", change(NT(6, 1, 7601), [](auto &i) { i.productInfo = 48, i.citrix = true; }),
         "Professional, Terminal Services", "Pro"},
        {"domain controller",
         change(NT(6, 3, 9600, cNTDomainController), [](auto &i) { i.productInfo = 8; }),
         "Server Datacenter Domen Controller", "DS DC"},
        {"64-bit processor",
         change(NT(10, 0, 17134), [](auto &i) { i.productInfo = 48, i.is64BitProcessor = true; }),
         "Professional x64", "Pro x64"},
        {"64-bit processor without an edition",
         change(NT(10, 0, 17134), [](auto &i) { i.productInfo = 0, i.is64BitProcessor = true; }), "x64", "x64"},
    };
    // Each case checks only the two extra-information forms; name and codename are covered by the
    // tests above.
    for (const TExtrasCase &c : cases) {
        const TWinVer ver = ClassifyWinVer(c.input);
        EXPECT_EQ(ver.AddInfo, QString::fromLatin1(c.addInfo)) << c.situation;
        EXPECT_EQ(ver.SAddInfo, QString::fromLatin1(c.shortInfo)) << c.situation;
    }
}

// For Windows 95, 98, Me, Win32s and CE, the version numbers and the CSD text decide the result,
// and none of them counts as NT.
TEST(WinVerTest, PlatformsOutsideTheNTFamily)
{
    // Fills only what these platforms report: no extended data and no product type, with the CSD
    // text carrying the release letter.
    auto other = [](quint32 platform, quint32 major, quint32 minor, const char *pack) {
        TWinVerInput input;
        input.read = true;
        input.platformId = platform;
        input.major = major;
        input.minor = minor;
        input.csdVersion = QString::fromLatin1(pack);
        return input;
    };
    struct TCase {
        TWinVerInput input;
        const char *name;
        const char *addInfo;
        const char *shortInfo;
        const char *codename;
    };
    // The CSD letter picks the sub-release: " A" on 95 is OSR1, " B" is OSR2 and moves the
    // codename to Detroit, and " A " on 98 is Second Edition, short SE. CE is told apart by major
    // version, and unknown platform 9 gets its own fixed text.
    const std::vector<TCase> cases = {
        {other(cPlatformWindows, 4, 0, ""), "95", "", "", "Chicago"},
        {other(cPlatformWindows, 4, 0, " A"), "95", "OSR1", "", "Chicago"},
        {other(cPlatformWindows, 4, 0, " B"), "95", "OSR2", "", "Detroit"},
        {other(cPlatformWindows, 4, 10, ""), "98", "", "", "Memphis"},
        {other(cPlatformWindows, 4, 10, " A "), "98", "Second Edition", "SE", "Memphis"},
        {other(cPlatformWindows, 4, 90, ""), "Me", "", "", "Georgia"},
        {other(cPlatformWin32s, 3, 10, ""), "3.1x", "(Win32s)", "", "Janus/SnowBall"},
        {other(cPlatformCE, 5, 0, ""), "CE", "", "", "Macallan"},
        {other(cPlatformCE, 6, 0, ""), "CE", "", "", "Yamazaki"},
        {other(9, 1, 0, ""), "Linux may be.", "", "", "Tux Family"},
    };
    // NT is expected false for every one of these platforms, including the unknown one.
    for (const TCase &c : cases) {
        const TWinVer ver = ClassifyWinVer(c.input);
        EXPECT_FALSE(ver.NT);
        EXPECT_EQ(ver.Name, QString::fromLatin1(c.name)) << c.name << c.codename;
        EXPECT_EQ(ver.AddInfo, QString::fromLatin1(c.addInfo)) << c.name << c.codename;
        EXPECT_EQ(ver.SAddInfo, QString::fromLatin1(c.shortInfo)) << c.name << c.codename;
        EXPECT_EQ(ver.Codename, QString::fromLatin1(c.codename)) << c.name;
    }
}

// Even with valid version numbers filled in, an input not marked as read gives an empty result
// that is not full.
TEST(WinVerTest, AnUnreadVersionIsMarkedAndEmpty)
{
    TWinVerInput input = NT(10, 0, 19045);
    input.read = false;
    const TWinVer ver = ClassifyWinVer(input);
    EXPECT_FALSE(ver.Full);
    EXPECT_TRUE(ver.Name.isEmpty());
    EXPECT_TRUE(ver.Codename.isEmpty());
}

// The description joins "Microsoft Windows", the name and the extra information into one name. The
// version is major.minor.build, a space and the CSD text.
TEST(WinVerTest, ReportLinesOfAWindowsDescription)
{
    TWinVerInput input = NT(10, 0, 17134);
    input.productInfo = 48;
    input.is64BitProcessor = true;
    const Platform::TOSDescription os = WindowsOSDescription(ClassifyWinVer(input));
    EXPECT_EQ(os.name, QStringLiteral("Microsoft Windows 10 April 2018 Update Professional x64"));
    // With an empty CSD text, the version keeps its trailing space.
    EXPECT_EQ(os.version, QStringLiteral("10.0.17134 "));
    EXPECT_EQ(os.codename, QStringLiteral("Redstone 4"));
    EXPECT_TRUE(os.windows);

    TWinVerInput xp = NT(5, 1, 2600);
    xp.csdVersion = QStringLiteral("Service Pack 3");
    xp.servicePackMajor = 3;
    // On XP, the CSD text fills the part after the space.
    EXPECT_EQ(WindowsOSDescription(ClassifyWinVer(xp)).version, QStringLiteral("5.1.2600 Service Pack 3"));
}

// Checks the numeric class of each platform and version and whether that class counts as NT.
TEST(WinVerTest, WindowsClassAndTheNTFamily)
{
    struct TCase {
        quint32 platform, major, minor;
        int windowsClass;
        bool nt;
    };
    // The expected classes: 95 is 0, 98 is 1, NT 3.51 and 4 are 2, Me is 3, 2000 is 4, XP and 5.2
    // are 5, 6.1 and 10 are 6, and Win32s is 255; the class 255 is expected to count as NT as
    // well.
    const std::vector<TCase> cases = {
        {cPlatformWindows, 4, 0, 0, false},  {cPlatformWindows, 4, 10, 1, false}, {cPlatformWindows, 4, 90, 3, false},
        {cPlatformNT, 3, 51, 2, true},       {cPlatformNT, 4, 0, 2, true},        {cPlatformNT, 5, 0, 4, true},
        {cPlatformNT, 5, 1, 5, true},        {cPlatformNT, 5, 2, 5, true},        {cPlatformNT, 6, 1, 6, true},
        {cPlatformNT, 10, 0, 6, true},       {cPlatformWin32s, 3, 10, 255, true},
    };
    for (const TCase &c : cases) {
        EXPECT_EQ(WindowsClass(c.platform, c.major, c.minor), c.windowsClass) << c.major << "." << c.minor;
        // IsNTClass is given only the class number, so the NT answer depends on nothing but that
        // number.
        EXPECT_EQ(IsNTClass(WindowsClass(c.platform, c.major, c.minor)), c.nt) << c.major << "." << c.minor;
    }
}

// Maps a Media Center version string to its release year, and 0 when it is not known.
TEST(WinVerTest, MediaCenterReleaseFromItsIdent)
{
    EXPECT_EQ(MediaCenterRelease(QStringLiteral("1.0")), 2002);
    EXPECT_EQ(MediaCenterRelease(QStringLiteral("2.7")), 2004);
    EXPECT_EQ(MediaCenterRelease(QStringLiteral("3.1")), 2005);
    EXPECT_EQ(MediaCenterRelease(QStringLiteral("5.0")), 2007);
    // The surrounding spaces do not stop " 5.1 " from giving 2008, while an empty string and the
    // unlisted "6.0" both give 0.
    EXPECT_EQ(MediaCenterRelease(QStringLiteral(" 5.1 ")), 2008);
    EXPECT_EQ(MediaCenterRelease(QString()), 0);
    EXPECT_EQ(MediaCenterRelease(QStringLiteral("6.0")), 0);
}

} // namespace
