/*
 * Exercises the platform layer against the real file system under an isolated test root. It covers
 * path mapping, where program files and settings go, the autostart desktop entry, checking a
 * broken settings file and keeping a copy aside, renaming, deleting, listing and probing files,
 * thread priority and the compiled-in version. PlatformTest builds on TIsolatedTest, whose Path()
 * names places inside the test root and whose ProgramFolder() is the executable's folder. The
 * tests call Platform functions directly and inspect the results with Qt. execArguments reparses
 * autostart Exec values the way a desktop environment would, so the written command is checked by
 * an independent reader.
 */
#include "platform/uPlatform.h"
#include "support/uTestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <thread>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace QuorTest;

namespace {

struct MapCase {
    const char *path;
    const char *map;
    const char *expected;
};

// Each MapCase gives a Windows path, a map of prefix=replacement pairs separated by ';', and the
// expected local path. Pairs with an empty prefix or no '=' are skipped.
class MapLocalPathTest : public ::testing::TestWithParam<MapCase> {};

TEST_P(MapLocalPathTest, MapsWindowsPaths)
{
    const MapCase &c = GetParam();
    EXPECT_EQ(Platform::MapLocalPath(QString::fromUtf8(c.path), QString::fromUtf8(c.map)), QString::fromUtf8(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MapLocalPathTest,
    ::testing::Values(
        MapCase{"D:\\Media\\TV\\Show\\S01\\e1.mkv", "D:\\Media\\=/mnt/media/", "/mnt/media/TV/Show/S01/e1.mkv"},
        // letter case of the prefix is ignored; the rest keeps its case
        MapCase{"d:\\MEDIA\\Film.mkv", "D:\\Media\\=/mnt/media/", "/mnt/media/Film.mkv"},
        // the first matching pair wins
        MapCase{"\\\\NAS\\share\\a.mkv", "D:\\=/d/;\\\\NAS\\share\\=/nas/;\\\\NAS\\=/other/", "/nas/a.mkv"},
        // no pair matches: backslashes still become slashes
        MapCase{"E:\\x\\y.mkv", "D:\\=/d/", "E:/x/y.mkv"},
        MapCase{"relative\\path", "", "relative/path"},
        // malformed pairs are skipped
        MapCase{"D:\\a", "=nothing;D:\\", "D:/a"},
        MapCase{"", "D:\\=/d/", ""}));

class PlatformTest : public TIsolatedTest {};

TEST_F(PlatformTest, ProgramFilesLiveBesideTheExecutableWhenItsFolderIsWritable)
{
    // The default executable folder is writable here, so the file is QuorTools plus the given
    // suffix, placed beside the executable.
    EXPECT_EQ(Platform::ProgramFilePath(QStringLiteral(".db3")), ProgramFolder() + QStringLiteral("/QuorTools.db3"));

    // A program folder that cannot be written (a system installation; here a
    // folder that does not exist, which even root cannot write into) moves
    // them to the data folder.
    Platform::SetExecutablePathForTesting(Path(QStringLiteral("no-such-folder/bin/QuorTools")));
    EXPECT_EQ(Platform::ProgramFilePath(QStringLiteral(".log")),
              Path(QStringLiteral("data/zkw Programs/Quor Tools/QuorTools.log")));
    EXPECT_TRUE(QDir(Path(QStringLiteral("data/zkw Programs/Quor Tools"))).exists());
}

TEST_F(PlatformTest, AnInstalledCopyNeverWritesBesideItself)
{
    // bin/ is writable here, as /usr/bin is for root and ~/.local/bin for its user
    ASSERT_TRUE(QFileInfo(ProgramFolder()).isWritable());
    // Even with a writable folder, the copy is not installed until a desktop entry exists under
    // share/applications in the test root. Once it is installed, program files go to the data
    // folder.
    EXPECT_FALSE(Platform::IsInstalledCopy());
    WriteFile(Path(QStringLiteral("share/applications/QuorTools.desktop")), "[Desktop Entry]\n");
    EXPECT_TRUE(Platform::IsInstalledCopy());
    EXPECT_EQ(Platform::ProgramFilePath(QStringLiteral(".db3")),
              Path(QStringLiteral("data/zkw Programs/Quor Tools/QuorTools.db3")));
}

TEST_F(PlatformTest, SettingsFileIsOwnerOnly)
{
    auto settings = Platform::OpenSettings();
    settings->setValue(QStringLiteral("a"), 1);
    ASSERT_TRUE(Platform::CommitSettings(*settings));
    EXPECT_EQ(settings->fileName(), Path(QStringLiteral("config/zkw Programs/Quor Tools.conf")));
    // Masking out ReadUser and WriteUser leaves the owner, group and other bits. These must be
    // exactly owner read and write: no execute bit, and nothing for group or others.
    EXPECT_EQ(QFileInfo(settings->fileName()).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // SettingsStoreExists answers by product name, and only the store just committed exists.
    EXPECT_TRUE(Platform::SettingsStoreExists(QStringLiteral("Quor Tools")));
    EXPECT_FALSE(Platform::SettingsStoreExists(QStringLiteral("Quor Downloader")));
}

TEST_F(PlatformTest, AutostartEntryIsWrittenAndRemoved)
{
    // A path containing a blank is quoted, and the switch follows after one space. Without a
    // switch the bare path comes back unquoted.
    const QString command = Platform::AutostartCommand(QStringLiteral("/opt/Quor Tools/QuorTools"), QStringLiteral("/moni"));
    EXPECT_EQ(command, QStringLiteral("\"/opt/Quor Tools/QuorTools\" /moni"));
    EXPECT_EQ(Platform::AutostartCommand(QStringLiteral("/opt/q/QuorTools"), QString()), QStringLiteral("/opt/q/QuorTools"));

    // the autostart folder does not exist yet
    ASSERT_FALSE(QDir(Path(QStringLiteral("config/autostart"))).exists());
    // WriteAutostart must create the missing autostart folder itself.
    ASSERT_TRUE(Platform::WriteAutostart(command));
    EXPECT_EQ(Platform::AutostartLocation(), Path(QStringLiteral("config/autostart/QuorTools.desktop")));
    EXPECT_EQ(Platform::ReadAutostart(), command);
    const QByteArray desktop = ReadFile(Platform::AutostartLocation());
    EXPECT_TRUE(desktop.startsWith("[Desktop Entry]\n"));
    EXPECT_TRUE(desktop.contains("\nType=Application\n"));

    ASSERT_TRUE(Platform::RemoveAutostart());
    EXPECT_FALSE(QFile::exists(Platform::AutostartLocation()));
    EXPECT_EQ(Platform::ReadAutostart(), QString());
    EXPECT_TRUE(Platform::RemoveAutostart()); // nothing to remove is fine
}

// The arguments a desktop environment takes from an Exec value: the string
// escapes first, then "%%" as a literal "%", then the quoting rules.  An
// unknown escape or field code gives {"<bad>"}.
QStringList execArguments(const QString &value)
{
    QString text;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] != QLatin1Char('\\') || i + 1 == value.size()) {
            text += value[i];
            continue;
        }
        const QChar next = value[++i];
        const QString escapes = QStringLiteral("sntr\\");
        const QString meanings = QStringLiteral(" \n\t\r\\");
        if (escapes.contains(next))
            text += meanings[escapes.indexOf(next)];
        else
            text += QLatin1Char('\\') + QString(next); // left for the quoting rules
    }
    QString unpercented;
    // Second stage: "%%" becomes one "%". Any other "%", such as a field code like %f or a
    // trailing one, makes the whole value bad.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('%')) {
            if (i + 1 == text.size() || text[i + 1] != QLatin1Char('%'))
                return {QStringLiteral("<bad>")};
            ++i;
        }
        unpercented += text[i];
    }
    QStringList arguments;
    QString current;
    bool inQuotes = false;
    bool started = false;
    // Third stage: blanks outside double quotes split arguments, and inside quotes a backslash
    // takes the next character literally. So a path backslash must appear as four in the value:
    // the first stage halves them to two, and this one to one.
    for (qsizetype i = 0; i < unpercented.size(); ++i) {
        const QChar c = unpercented[i];
        if (inQuotes && c == QLatin1Char('\\') && i + 1 < unpercented.size()) {
            current += unpercented[++i];
        } else if (c == QLatin1Char('"')) {
            inQuotes = !inQuotes;
            started = true;
        } else if (c == QLatin1Char(' ') && !inQuotes) {
            if (started)
                arguments.append(current);
            current.clear();
            started = false;
        } else {
            current += c;
            started = true;
        }
    }
    // Keeps the last argument, since no trailing blank ends it.
    if (started)
        arguments.append(current);
    return arguments;
}

TEST_F(PlatformTest, AutostartExecReadsBackAsThePathAndTheSwitch)
{
    // Each path holds something the Exec rules treat specially: a blank, a percent sign, a field
    // code, a backslash, shell characters and quotes, a newline and a tab. Each must parse back as
    // exactly the path and the switch.
    const char *const paths[] = {
        "/opt/q/QuorTools",
        "/opt/Quor Tools/QuorTools",
        "/home/u/100% done/QuorTools",
        "/home/u/%f/QuorTools",
        "/home/u/back\\slash/QuorTools",
        "/home/u/$HOME `id` \"quoted\" 'single'/QuorTools",
        "/home/u/line\nbreak\ttab/QuorTools",
    };
    for (const char *path : paths) {
        const QString executable = QString::fromUtf8(path);
        const QString value = Platform::AutostartCommand(executable, QStringLiteral("/moni"));
        EXPECT_EQ(execArguments(value), (QStringList{executable, QStringLiteral("/moni")})) << qPrintable(value);
        // The newline in the last path must reach the value as an escape, since a raw one would
        // end the Exec line.
        EXPECT_FALSE(value.contains(QLatin1Char('\n'))) << path;

        // written, it stays one line of the entry
        ASSERT_TRUE(Platform::WriteAutostart(value));
        const QList<QByteArray> lines = ReadFile(Platform::AutostartLocation()).split('\n');
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const QByteArray &line) { return line.startsWith("Exec="); }), 1);
        EXPECT_EQ(Platform::ReadAutostart(), value);
    }
}

// One settings text, the state CheckSettingsStore must report for it, and the 1-based line of the
// first fault, which is 0 when the text is readable.
struct TStoreCase {
    const char *situation;
    QByteArray text;
    Platform::TSettingsCheck::TState state;
    int line;
};

TEST_F(PlatformTest, ASettingsFileIsCheckedBeforeUseAndABrokenOneKeptAsideOnce)
{
    const std::vector<TStoreCase> cases = {
        {"clean, with a comment and blank lines", "[General]\n; note\nA=1\n\n[log]\nDebug=3\n",
         Platform::TSettingsCheck::TState::Readable, 0},
        {"a junk line", "[General]\nA=1\njunk line\nB=2\n", Platform::TSettingsCheck::TState::Unparsable, 3},
        {"a group without its bracket", "[General]\nA=1\n[log\nDebug=3\n", Platform::TSettingsCheck::TState::Unparsable, 3},
        {"random bytes", QByteArray("\x01\xfe\x93zq\x00\x7f\n", 8) + "Series=1\n",
         Platform::TSettingsCheck::TState::Unparsable, 1},
    };
    const QString file = Path(QStringLiteral("config/zkw Programs/Quor Tools.conf"));
    for (const TStoreCase &c : cases) {
        // Each case starts without the folder, so a broken copy kept by an earlier case cannot be
        // taken for this case's copy.
        QDir(Path(QStringLiteral("config/zkw Programs"))).removeRecursively();
        WriteFile(file, c.text);
        // The process may have read the file already: what QSettings tells only
        // its first reader must not hide the fault.
        for (int look = 0; look < 2; ++look) {
            (void)Platform::OpenSettings()->allKeys();
            const Platform::TSettingsCheck check = Platform::CheckSettingsStore();
            EXPECT_EQ(check.state, c.state) << c.situation;
            EXPECT_EQ(check.line, c.line) << c.situation;
            EXPECT_EQ(check.location, file);
        }
        if (c.state == Platform::TSettingsCheck::TState::Readable)
            continue;
        // KeepBrokenSettingsCopy returns the copy's path, which is the file name plus a .broken-
        // suffix, with no group or other bits (0x0077 covers all six). Calling it again for the
        // same text must return that path rather than make another copy.
        const QString copy = Platform::KeepBrokenSettingsCopy();
        EXPECT_TRUE(copy.startsWith(file + QStringLiteral(".broken-"))) << qPrintable(copy);
        EXPECT_EQ(ReadFile(copy), c.text) << c.situation;
        EXPECT_EQ(QFileInfo(copy).permissions() & 0x0077, 0) << "open to others";
        EXPECT_EQ(Platform::KeepBrokenSettingsCopy(), copy) << "a second copy of the same text";
        EXPECT_EQ(ReadFile(file), c.text) << "the file itself is left as it is";
    }
    QDir(Path(QStringLiteral("config/zkw Programs"))).removeRecursively();
    // With no file at all, the store counts as readable, not broken.
    EXPECT_EQ(Platform::CheckSettingsStore().state, Platform::TSettingsCheck::TState::Readable) << "no file yet";
}

TEST_F(PlatformTest, CommitSettingsTellsWhetherTheValuesReachedTheFile)
{
    // Lines it does not understand make QSettings report a format error, but
    // the values are written all the same.
    const QString file = Path(QStringLiteral("config/zkw Programs/Quor Tools.conf"));
    WriteFile(file, "[General]\nA=1\njunk line\n");
    {
        auto settings = Platform::OpenSettings();
        settings->setValue(QStringLiteral("B"), 2);
        EXPECT_TRUE(Platform::CommitSettings(*settings));
    }
    EXPECT_TRUE(ReadFile(file).contains("B=2"));

    // A store that cannot be written is reported.
    QFile::remove(file);
    // With a folder where the file belongs, writing fails, and CommitSettings must report that.
    ASSERT_TRUE(QDir().mkpath(file)); // a folder where the file belongs
    auto settings = Platform::OpenSettings();
    settings->setValue(QStringLiteral("B"), 2);
    EXPECT_FALSE(Platform::CommitSettings(*settings));
}

TEST_F(PlatformTest, RenameNeverReplacesAnExistingFile)
{
    WriteFile(Path(QStringLiteral("old")), "old");
    WriteFile(Path(QStringLiteral("taken")), "keep me");
    // RenameFile returns 0 on success and an error code otherwise. An existing target gives
    // ErrorAlreadyExists and keeps its content, and a missing source gives some nonzero code.
    EXPECT_EQ(Platform::RenameFile(Path(QStringLiteral("old")), Path(QStringLiteral("taken"))),
              Platform::ErrorAlreadyExists());
    EXPECT_EQ(ReadFile(Path(QStringLiteral("taken"))), QByteArray("keep me"));
    EXPECT_EQ(Platform::RenameFile(Path(QStringLiteral("old")), Path(QStringLiteral("new"))), 0);
    EXPECT_EQ(ReadFile(Path(QStringLiteral("new"))), QByteArray("old"));
    EXPECT_NE(Platform::RenameFile(Path(QStringLiteral("missing")), Path(QStringLiteral("x"))), 0);
}

TEST_F(PlatformTest, DeleteNeverFollowsALinkOutOfTheFolder)
{
    WriteFile(Path(QStringLiteral("outside/precious.txt")), "keep");
    WriteFile(Path(QStringLiteral("doomed/a.txt")), "x");
    // The link inside the doomed folder points at the outside folder. Deleting permanently must
    // remove the link itself and leave the target's file untouched.
    ASSERT_TRUE(QFile::link(Path(QStringLiteral("outside")), Path(QStringLiteral("doomed/link"))));
    EXPECT_EQ(Platform::DeleteFileOrFolder(Path(QStringLiteral("doomed")), Platform::TDeleteMode::Permanently), 0);
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("doomed"))));
    EXPECT_EQ(ReadFile(Path(QStringLiteral("outside/precious.txt"))), QByteArray("keep"));
}

TEST_F(PlatformTest, FileNamesInListsTheFilesOfAFolder)
{
    const QString folder = Path(QStringLiteral("pics/"));
    WriteFile(folder + QStringLiteral("Air (1).jpg"), "x");
    WriteFile(folder + QStringLiteral(".hidden.jpg"), "x");
    WriteFile(folder + QString::fromUtf8("Bj\xc3\xb6rk.jpg"), "x");
    WriteFile(folder + QStringLiteral("sub/inner.jpg"), "x");
    WriteFile(Path(QStringLiteral("elsewhere/target.jpg")), "x");
    ASSERT_TRUE(QFile::link(Path(QStringLiteral("elsewhere/target.jpg")), folder + QStringLiteral("linked.jpg")));
    ASSERT_TRUE(QFile::link(Path(QStringLiteral("elsewhere")), folder + QStringLiteral("linked-folder")));
    ASSERT_TRUE(QFile::link(Path(QStringLiteral("gone.jpg")), folder + QStringLiteral("dangling.jpg")));

    // Sorted so the comparison does not depend on the listing order.
    QStringList names = Platform::FileNamesIn(folder);
    names.sort();
    // Files, hidden ones and links to files; no folders, links to folders or
    // links to nothing (as a folder listing of files gives them).
    EXPECT_EQ(names, (QStringList{QStringLiteral(".hidden.jpg"), QStringLiteral("Air (1).jpg"),
                                  QString::fromUtf8("Bj\xc3\xb6rk.jpg"), QStringLiteral("linked.jpg")}));
    // A missing folder gives an empty list rather than an error.
    EXPECT_TRUE(Platform::FileNamesIn(Path(QStringLiteral("missing"))).isEmpty());
}

TEST_F(PlatformTest, FileProbeSaysWhatExistsAsQFileInfoDoes)
{
    const QString folder = Path(QStringLiteral("probe/"));
    WriteFile(folder + QStringLiteral("75682.png"), "x");
    WriteFile(folder + QString::fromUtf8("Bj\xc3\xb6rk \xe2\x80\x93 \xf0\x9f\x8e\xb5.png"), "x");
    WriteFile(folder + QStringLiteral("sub/inner.png"), "x");
    ASSERT_TRUE(QFile::link(Path(QStringLiteral("gone.png")), folder + QStringLiteral("dangling.png")));

    // The probe is built once for a folder path ending in a slash. Each Exists(name, suffix)
    // answer is compared with QFileInfo::exists on folder + name + suffix, so the two must agree
    // in every case.
    const Platform::TFileProbe probe(folder);
    const struct {
        const char *name;
        const char *suffix;
        bool exists;
    } cases[] = {
        {"75682", ".png", true},
        {"75682.png", "", true},
        {"75682", ".jpg", false},
        {"7568", ".png", false},
        {"Bj\xc3\xb6rk \xe2\x80\x93 \xf0\x9f\x8e\xb5", ".png", true}, // beyond ASCII and beyond the BMP
        {"Bjork \xe2\x80\x93 \xf0\x9f\x8e\xb5", ".png", false},
        {"sub", "", true},            // a folder counts
        {"sub/inner", ".png", true},  // a name may reach below the folder
        {"dangling", ".png", false},  // a link to nothing does not
        {"", "", true},               // the folder itself
    };
    for (const auto &c : cases) {
        const QString name = QString::fromUtf8(c.name);
        EXPECT_EQ(probe.Exists(name, QLatin1String(c.suffix)), c.exists) << c.name << c.suffix;
        EXPECT_EQ(QFileInfo::exists(folder + name + QLatin1String(c.suffix)), c.exists) << c.name << c.suffix;
    }
    // The reused buffer: a long name, then a short one.
    EXPECT_FALSE(probe.Exists(QString(300, QLatin1Char('x')), QLatin1String(".png")));
    EXPECT_TRUE(probe.Exists(QStringLiteral("75682"), QLatin1String(".png")));
    // A probe on a missing folder finds nothing, even for a name that exists elsewhere.
    EXPECT_FALSE(Platform::TFileProbe(Path(QStringLiteral("missing/"))).Exists(QStringLiteral("75682.png")));
}

TEST_F(PlatformTest, ALoweredThreadGivesWayAloneTenStepsAtMostTo19)
{
    // Only the calling thread may change: a process-wide nice value would slow
    // the window's thread together with the picture decoders.
    const auto niceOf = [](long thread) {
        errno = 0;
        return ::getpriority(PRIO_PROCESS, static_cast<id_t>(thread));
    };
    const long mainThread = ::syscall(SYS_gettid);
    const int mainBefore = niceOf(mainThread);
    struct TCase { int start; int expected; };
    // Three starting nice values are tried. The main thread's own value rises by ten but stops at
    // 19. A start of 15 is capped at 19. A start of 19 is already the limit, where lowering must
    // still report success.
    for (const TCase c : {TCase{mainBefore, std::min(mainBefore + 10, 19)}, TCase{15, 19}, TCase{19, 19}}) {
        bool lowered = false;
        int after = 0;
        std::thread worker([&] {
            const long self = ::syscall(SYS_gettid);
            // A new thread starts with its creator's nice value, so it is only set for the other
            // starts.
            if (c.start != mainBefore)
                ::setpriority(PRIO_PROCESS, static_cast<id_t>(self), c.start);
            lowered = Platform::LowerCurrentThreadPriority();
            after = niceOf(self);
        });
        // The thread is joined before the captured results are read, so the references stay valid
        // and both values are final.
        worker.join();
        EXPECT_TRUE(lowered) << "start " << c.start;
        EXPECT_EQ(after, c.expected) << "start " << c.start;
        // The main thread's value must be unchanged, showing that the change stayed within the
        // worker.
        EXPECT_EQ(niceOf(mainThread), mainBefore) << "start " << c.start;
    }
}

TEST_F(PlatformTest, OwnVersionIsCompiledIn)
{
    const Platform::TVersionInfo own = Platform::OwnVersionInfo();
    EXPECT_EQ(own.major, 1);
    EXPECT_EQ(own.minor, 0);
    EXPECT_EQ(own.texts[7], QStringLiteral("Quor Tools")); // ProductName
    // A test program carries no build stamp: build 0, no build moment, no
    // build date in the banner (the program itself is checked by the start-up tests).
    EXPECT_EQ(own.build, 0);
    EXPECT_FALSE(Platform::EmbeddedBuildTime().isValid());
}

} // namespace
