// The Linux readers behind the environment report, on fixture system files
// in a temporary folder that stands for "/".
#include "platform/uLinuxSystem.h"
#include "support/uTestEnv.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>

#include <vector>

using namespace QuorTest;
using namespace Platform::LinuxSystem;

namespace {

// Each test builds a small file tree under Root(), and the readers take that tree in place of "/".
// For example, "/etc/os-release" is written to Root() + "/etc/os-release".
class LinuxSystemTest : public TIsolatedTest
{
protected:
    QString Root() const { return Path(QStringLiteral("root")); }
    void Put(const QString &relative, const QByteArray &data) const { WriteFile(Root() + relative, data); }
    // Sets the modification time of a file or a folder.
    void SetModified(const QString &relative, const QDateTime &moment) const
    {
        // The two entries are the access time and then the modification time, both set to the same
        // whole second with zero nanoseconds. Flags of 0 follow symlinks, and the call works on
        // the installer folder as well as on files.
        const struct timespec times[2] = {{time_t(moment.toSecsSinceEpoch()), 0},
                                          {time_t(moment.toSecsSinceEpoch()), 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(Root() + relative).constData(), times, 0), 0);
    }
};

// One os-release scenario: the contents of each of the two possible files, the architecture passed
// in, and the name and codename expected back.
struct TOsReleaseCase {
    const char *situation;
    const char *etc;    // nullptr: no /etc/os-release
    const char *usrLib; // nullptr: no /usr/lib/os-release
    const char *architecture;
    const char *name;
    const char *codename;
};

// By the rows, /etc/os-release is read first, and /usr/lib/os-release only when the first is
// absent. PRETTY_NAME becomes the name after double or single quotes are removed and backslash
// escapes are undone. Comments, blank lines and surrounding spaces are skipped. Without a
// PRETTY_NAME the name is "Linux". The architecture is appended, with x86_64 shown as x64 and
// others as given. VERSION_CODENAME is the codename, and it is empty when missing or "".
TEST_F(LinuxSystemTest, OsReleaseVariants)
{
    const std::vector<TOsReleaseCase> cases = {
        {"Debian",
         "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\n"
         "VERSION_CODENAME=bookworm\nID=debian\n",
         nullptr, "x86_64", "Debian GNU/Linux 12 (bookworm) x64", "bookworm"},
        {"rolling release without a code name", "NAME=\"Arch Linux\"\nPRETTY_NAME=\"Arch Linux\"\nID=arch\n", nullptr,
         "x86_64", "Arch Linux x64", ""},
        {"only the vendor's copy", nullptr,
         "PRETTY_NAME='Fedora Linux 39 (Workstation Edition)'\nVERSION_CODENAME=\"\"\n", "x86_64",
         "Fedora Linux 39 (Workstation Edition) x64", ""},
        {"/etc wins over the vendor's copy", "PRETTY_NAME=\"Ubuntu 22.04.3 LTS\"\nVERSION_CODENAME=jammy\n",
         "PRETTY_NAME=\"Wrong\"\n", "x86_64", "Ubuntu 22.04.3 LTS x64", "jammy"},
        {"comments, blanks and escapes",
         "# made by hand\n\n  PRETTY_NAME=\"My \\\"own\\\" \\$distro\"  \nVERSION_CODENAME=own\n", nullptr,
         "x86_64", "My \"own\" $distro x64", "own"},
        {"no PRETTY_NAME", "NAME=Gentoo\nID=gentoo\n", nullptr, "x86_64", "Linux x64", ""},
        {"another processor", "PRETTY_NAME=\"Raspbian GNU/Linux 11 (bullseye)\"\nVERSION_CODENAME=bullseye\n", nullptr,
         "arm64", "Raspbian GNU/Linux 11 (bullseye) arm64", "bullseye"},
        {"no os-release at all", nullptr, nullptr, "x86_64", "Linux x64", ""},
    };
    // The root is wiped and made again on each round, so no file from an earlier case leaks into
    // the next.
    for (const TOsReleaseCase &c : cases) {
        QDir(Root()).removeRecursively();
        QDir().mkpath(Root());
        if (c.etc)
            Put(QStringLiteral("/etc/os-release"), c.etc);
        if (c.usrLib)
            Put(QStringLiteral("/usr/lib/os-release"), c.usrLib);
        const Platform::TOSDescription os = ReadOSDescription(Root(), QString::fromLatin1(c.architecture));
        EXPECT_EQ(os.name, QString::fromUtf8(c.name)) << c.situation;
        EXPECT_EQ(os.codename, QString::fromUtf8(c.codename)) << c.situation;
    }
}

// The version comes from /proc/sys/kernel/osrelease and buildLab from /proc/sys/kernel/version,
// each without its trailing newline. With /proc removed, both come back empty rather than the read
// failing.
TEST_F(LinuxSystemTest, KernelReleaseAndBuildString)
{
    Put(QStringLiteral("/proc/sys/kernel/osrelease"), "6.1.0-13-amd64\n");
    Put(QStringLiteral("/proc/sys/kernel/version"), "#1 SMP PREEMPT_DYNAMIC Debian 6.1.55-1 (2023-09-29)\n");
    const Platform::TOSDescription os = ReadOSDescription(Root(), QStringLiteral("x86_64"));
    EXPECT_EQ(os.version, QStringLiteral("6.1.0-13-amd64"));
    EXPECT_EQ(os.buildLab, QStringLiteral("#1 SMP PREEMPT_DYNAMIC Debian 6.1.55-1 (2023-09-29)"));
    EXPECT_TRUE(os.buildType.isEmpty()); // Linux has no build-type line

    QDir(Root() + QStringLiteral("/proc")).removeRecursively();
    const Platform::TOSDescription bare = ReadOSDescription(Root(), QStringLiteral("x86_64"));
    EXPECT_TRUE(bare.version.isEmpty());
    EXPECT_TRUE(bare.buildLab.isEmpty());
}

// Uptime is the first number in /proc/uptime cut to whole seconds, so 350735.97 gives 350735. Boot
// time is the number after "btime" in /proc/stat, read as seconds since the epoch.
TEST_F(LinuxSystemTest, UptimeAndBootTimeFromTheKernel)
{
    Put(QStringLiteral("/proc/uptime"), "350735.97 1234567.89\n");
    Put(QStringLiteral("/proc/stat"), "cpu  1 2 3 4\ncpu0 1 2 3 4\nintr 5\nctxt 9\nbtime 1462212670\nprocesses 77\n");
    EXPECT_EQ(ReadUpTimeSeconds(Root()), std::optional<qint64>(350735));
    EXPECT_EQ(ReadBootTime(Root()), QDateTime::fromSecsSinceEpoch(1462212670));

    // An uptime that does not parse gives no value, and a stat without a btime line gives an
    // invalid time, just as missing files do.
    Put(QStringLiteral("/proc/uptime"), "garbage\n");
    Put(QStringLiteral("/proc/stat"), "cpu  1 2 3 4\n");
    EXPECT_FALSE(ReadUpTimeSeconds(Root()).has_value());
    EXPECT_FALSE(ReadBootTime(Root()).isValid());

    QDir(Root() + QStringLiteral("/proc")).removeRecursively();
    EXPECT_FALSE(ReadUpTimeSeconds(Root()).has_value());
    EXPECT_FALSE(ReadBootTime(Root()).isValid());
}

// By the rows, rescue comes from systemd.unit=rescue.target or the word "single", and emergency
// from systemd.unit=emergency.target or the word "emergency". Emergency wins when "single" and
// "emergency" both appear. Any other unit, any other words, or no file at all mean a normal boot.
TEST_F(LinuxSystemTest, BootModeFromTheKernelCommandLine)
{
    struct TCase {
        const char *commandLine; // nullptr: no /proc/cmdline
        const char *mode;
    };
    const std::vector<TCase> cases = {
        {"BOOT_IMAGE=/boot/vmlinuz-6.1.0-13-amd64 root=UUID=1234 ro quiet\n", "Normal boot"},
        {"BOOT_IMAGE=/boot/vmlinuz root=/dev/sda1 ro systemd.unit=multi-user.target\n", "Normal boot"},
        {"BOOT_IMAGE=/boot/vmlinuz root=/dev/sda1 ro systemd.unit=rescue.target\n", "Rescue boot (rescue.target)"},
        {"BOOT_IMAGE=/boot/vmlinuz root=/dev/sda1 ro single\n", "Rescue boot (rescue.target)"},
        {"BOOT_IMAGE=/boot/vmlinuz root=/dev/sda1 ro systemd.unit=emergency.target\n",
         "Emergency boot (emergency.target)"},
        {"BOOT_IMAGE=/boot/vmlinuz single emergency\n", "Emergency boot (emergency.target)"},
        {"BOOT_IMAGE=/boot/vmlinuz root=/dev/sda1 ro resume=/dev/sda2 splash\n", "Normal boot"},
        {nullptr, "Normal boot"},
    };
    for (const TCase &c : cases) {
        // The file is removed first so the nullptr row really lacks it, since the round before
        // left one behind.
        QFile::remove(Root() + QStringLiteral("/proc/cmdline"));
        if (c.commandLine)
            Put(QStringLiteral("/proc/cmdline"), c.commandLine);
        EXPECT_EQ(ReadBootMode(Root()), QString::fromLatin1(c.mode)) << (c.commandLine ? c.commandLine : "(none)");
    }
}

// Without a birth time, the fallbacks are the modification times of /etc/machine-id and the
// /var/log/installer folder, and the older of the two is chosen. A valid root birth time, passed
// as the second argument, is returned as it is.
TEST_F(LinuxSystemTest, InstallDateFromTheRootBirthOrTheOldestFallBack)
{
    const QDateTime installer(QDate(2020, 3, 1), QTime(10, 0));
    const QDateTime machineId(QDate(2021, 7, 9), QTime(8, 30));
    const QDateTime birth(QDate(2019, 1, 2), QTime(3, 4, 5));

    // nothing to go by
    QDir().mkpath(Root());
    // An empty root and an invalid birth time leave nothing to go by, so the result is invalid.
    EXPECT_FALSE(ReadInstallDate(Root(), QDateTime()).isValid());

    Put(QStringLiteral("/etc/machine-id"), "0123456789abcdef0123456789abcdef\n");
    SetModified(QStringLiteral("/etc/machine-id"), machineId);
    EXPECT_EQ(ReadInstallDate(Root(), QDateTime()), machineId);

    QDir().mkpath(Root() + QStringLiteral("/var/log/installer"));
    SetModified(QStringLiteral("/var/log/installer"), installer);
    EXPECT_EQ(ReadInstallDate(Root(), QDateTime()), installer); // the older of the two

    // Moving machine-id to one day before the installer folder makes it the older of the two. It
    // is then chosen, which shows the choice follows age rather than which file is present.
    SetModified(QStringLiteral("/etc/machine-id"), installer.addDays(-1));
    EXPECT_EQ(ReadInstallDate(Root(), QDateTime()), installer.addDays(-1));

    // a root file system that records its birth wins
    EXPECT_EQ(ReadInstallDate(Root(), birth), birth);
}

// The two-second margin on each side allows for clock rounding between writing the file and
// reading its birth time. A path that does not exist gives an invalid time.
TEST_F(LinuxSystemTest, BirthTimeOfAFileMadeNow)
{
    const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
    WriteFile(Path(QStringLiteral("new")), "x");
    const QDateTime born = BirthTime(Path(QStringLiteral("new")));
    // Where the file system records no birth time, BirthTime returns an invalid value, and the
    // test is skipped rather than failed.
    if (!born.isValid())
        GTEST_SKIP() << "the file system of the temporary folder keeps no birth times";
    EXPECT_GE(born, before);
    EXPECT_LE(born, QDateTime::currentDateTime().addSecs(2));
    EXPECT_FALSE(BirthTime(Path(QStringLiteral("missing"))).isValid());
}

} // namespace
