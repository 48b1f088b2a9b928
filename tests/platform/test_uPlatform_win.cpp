// The Windows half of the platform layer against the real system calls (run
// under Wine on the build machine): the registry, the Credential Manager, the
// Run key, the shell's recycle bin, the PE header of the real executable, the
// code-page retry of file masks and the environment report.
#include "common/uEnvReport.h"
#include "store/uSQLite3.h"
#include "common/uLogging.h"
#include "common/uTools.h"
#include "config/uCredentials.h"
#include "config/uSettings.h"
#include "platform/uPEImage.h"
#include "platform/uPlatform.h"
#include "support/uTestEnv.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSettings>

#include <gtest/gtest.h>

namespace {

using namespace QuorTest;

// Test fixture whose registry root comes from the QUORTOOLS_REGISTRY_ROOT environment variable.
// ProgramKey is the program's settings key under that root.
class WindowsPlatformTest : public TIsolatedTest
{
protected:
    // The test's own stand-in for HKEY_CURRENT_USER\SOFTWARE.
    static QString Root() { return qEnvironmentVariable("QUORTOOLS_REGISTRY_ROOT"); }
    static QString ProgramKey() { return Root() + QStringLiteral("\\zkw Programs\\Quor Tools"); }
};

TEST_F(WindowsPlatformTest, SettingsAndLogOptionsLiveInTheRegistryKeyAndReadBack)
{
    // The root must lie under the tests' own key, so nothing is written into the user's real
    // settings.
    ASSERT_TRUE(Root().startsWith(QStringLiteral("HKEY_CURRENT_USER\\SOFTWARE\\Quor Tools tests\\")));
    EXPECT_EQ(Platform::CheckSettingsStore().location, ProgramKey());

    // Values are set through the settings globals, saved, then read back with a separate QSettings
    // on the key, independent of the program's own reader.
    ProxyUse = true;
    ProxyPort = 8080;
    ProxyName = QStringLiteral("proxy.example ä");
    Separator = QStringLiteral(" | ");
    ASSERT_TRUE(SaveSettings());
    {
        QSettings stored(ProgramKey(), QSettings::NativeFormat);
        EXPECT_EQ(stored.value(QStringLiteral("ProxyUse")).toInt(), 1);
        EXPECT_EQ(stored.value(QStringLiteral("ProxyPort")).toInt(), 8080);
        EXPECT_EQ(stored.value(QStringLiteral("ProxyName")).toString(), QStringLiteral("proxy.example ä"));
        // every value of the table is there after the first save
        for (const TSettingRow &row : SettingsTable()) {
            if (row.kind != TSettingKind::Secret) {
                EXPECT_TRUE(stored.contains(QLatin1String(row.name))) << row.name;
            }
        }
    }
    // Resetting first shows that LoadSettings brings the values back from the registry rather than
    // finding them still in memory.
    ResetSettingsToDefaults();
    EXPECT_FALSE(ProxyUse);
    LoadSettings();
    EXPECT_TRUE(ProxyUse);
    EXPECT_EQ(ProxyPort, 8080);
    EXPECT_EQ(ProxyName, QStringLiteral("proxy.example ä"));
    EXPECT_EQ(Separator, QStringLiteral(" | "));

    LogConf = TLogConf{};
    LogConf.isLog = false;
    LogConf.DebugLevel = 3;
    LogConf.RotateLevel = 5;
    ASSERT_TRUE(WriteLogConf());
    // The log options sit in a log subkey of the program key, with isLog false stored as Logging =
    // 0.
    QSettings log(ProgramKey() + QStringLiteral("\\log"), QSettings::NativeFormat);
    EXPECT_EQ(log.value(QStringLiteral("Logging")).toInt(), 0);
    EXPECT_EQ(log.value(QStringLiteral("Debug")).toInt(), 3);
    EXPECT_EQ(log.value(QStringLiteral("RotateLevel")).toInt(), 5);
    const TLogConf read = ReadLogConf();
    EXPECT_FALSE(read.isLog);
    EXPECT_EQ(read.DebugLevel, 3);
    EXPECT_EQ(read.RotateLevel, 5);
}

TEST_F(WindowsPlatformTest, WithoutTheTestRootTheStoreIsTheProgramsOwnKey)
{
    // The variable is cleared only for the one call and restored before any check, so the tests
    // that follow keep their own root.
    const QByteArray root = qgetenv("QUORTOOLS_REGISTRY_ROOT");
    qunsetenv("QUORTOOLS_REGISTRY_ROOT");
    const QString location = Platform::CheckSettingsStore().location;
    qputenv("QUORTOOLS_REGISTRY_ROOT", root);
    EXPECT_EQ(location, QStringLiteral("HKEY_CURRENT_USER\\SOFTWARE\\zkw Programs\\Quor Tools"));
}

// With only the former product's key present, LoadSettings must read its values, create the
// program's key holding them and remove the former key.
TEST_F(WindowsPlatformTest, TheFormerProductsKeyMovesWhenTheProgramHasNone)
{
    {
        QSettings former(Root() + QStringLiteral("\\zkw Programs\\Quor Downloader"), QSettings::NativeFormat);
        former.setValue(QStringLiteral("ProxyPort"), 3128);
        former.sync();
    }
    ASSERT_TRUE(Platform::SettingsStoreExists(QStringLiteral("Quor Downloader")));
    ASSERT_FALSE(Platform::SettingsStoreExists(QStringLiteral("Quor Tools")));
    LoadSettings();
    EXPECT_EQ(ProxyPort, 3128);
    EXPECT_FALSE(Platform::SettingsStoreExists(QStringLiteral("Quor Downloader")));
    EXPECT_TRUE(Platform::SettingsStoreExists(QStringLiteral("Quor Tools")));
    QSettings moved(ProgramKey(), QSettings::NativeFormat);
    EXPECT_EQ(moved.value(QStringLiteral("ProxyPort")).toInt(), 3128);
}

TEST_F(WindowsPlatformTest, CredentialManagerStoresReadsAndRemovesASecret)
{
    // The System backend goes to the Credential Manager. The test switches back to None at the
    // end.
    SetCredentialBackend(TCredentialBackend::System);
    // Test processes may run side by side: an account of this process's own.
    const QString account = QStringLiteral("TestKey-%1").arg(QCoreApplication::applicationPid());
    EXPECT_EQ(ReadCredential(account).status, TCredentialStatus::NotFound);
    ASSERT_EQ(StoreCredential(account, QStringLiteral("s3cret ü")), TCredentialStatus::Done);
    const TCredentialReply reply = ReadCredential(account);
    EXPECT_EQ(reply.status, TCredentialStatus::Done);
    EXPECT_EQ(reply.secret, QStringLiteral("s3cret ü"));
    ASSERT_EQ(StoreCredential(account, QStringLiteral("other")), TCredentialStatus::Done);
    EXPECT_EQ(ReadCredential(account).secret, QStringLiteral("other"));
    // Storing an empty secret deletes the credential. Deleting one that is not there still gives
    // Done.
    EXPECT_EQ(StoreCredential(account, QString()), TCredentialStatus::Done);
    EXPECT_EQ(ReadCredential(account).status, TCredentialStatus::NotFound);
    EXPECT_EQ(StoreCredential(account, QString()), TCredentialStatus::Done) << "removing nothing is no fault";
    SetCredentialBackend(TCredentialBackend::None);
}

TEST_F(WindowsPlatformTest, AutostartIsTheRunKeyValueQuotedWhenThePathHasBlanks)
{
    // Forward slashes become backslashes, and the path is quoted because it contains a blank. A
    // path without a blank stays bare.
    const QString command =
        Platform::AutostartCommand(QStringLiteral("C:/Program Files/Quor Tools/QuorTools.exe"), QStringLiteral("/auto"));
    EXPECT_EQ(command, QStringLiteral("\"C:\\Program Files\\Quor Tools\\QuorTools.exe\" /auto"));
    EXPECT_EQ(Platform::AutostartCommand(QStringLiteral("C:/Tools/QuorTools.exe"), QString()),
              QStringLiteral("C:\\Tools\\QuorTools.exe"));
    ASSERT_TRUE(Platform::WriteAutostart(command));
    QSettings run(QStringLiteral("HKEY_CURRENT_USER\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run"),
                  QSettings::NativeFormat);
    // The Run key value is named after the product and holds the command exactly.
    EXPECT_EQ(run.value(QStringLiteral("Quor Tools")).toString(), command);
    EXPECT_EQ(Platform::ReadAutostart(), command);
    ASSERT_TRUE(Platform::RemoveAutostart());
    EXPECT_TRUE(Platform::ReadAutostart().isEmpty());
    // sync reloads the Run key, so contains sees the removal made through another QSettings
    // object.
    run.sync();
    EXPECT_FALSE(run.contains(QStringLiteral("Quor Tools")));
}

TEST_F(WindowsPlatformTest, DeletesFilesAndFoldersToTheRecycleBinOrForGood)
{
    // Each mode must delete a file with a non-ASCII name and a non-empty folder, leave a sibling
    // file alone, and return nonzero for a path that does not exist. keep is removed so the second
    // round starts from the same files.
    for (const Platform::TDeleteMode mode : {Platform::TDeleteMode::RecycleBin, Platform::TDeleteMode::Permanently}) {
        const QString file = Path(QStringLiteral("gone/poster é.jpg"));
        const QString folder = Path(QStringLiteral("gone/Season 1"));
        WriteFile(file, "picture");
        WriteFile(folder + QStringLiteral("/inside.jpg"), "picture");
        const QString keep = Path(QStringLiteral("gone/keep.jpg"));
        WriteFile(keep, "picture");
        EXPECT_EQ(Platform::DeleteFileOrFolder(file, mode), 0);
        EXPECT_EQ(Platform::DeleteFileOrFolder(folder, mode), 0);
        EXPECT_FALSE(QFileInfo::exists(file));
        EXPECT_FALSE(QFileInfo::exists(folder));
        EXPECT_TRUE(QFileInfo::exists(keep));
        EXPECT_NE(Platform::DeleteFileOrFolder(Path(QStringLiteral("gone/never there.jpg")), mode), 0);
        QFile::remove(keep);
    }
}

TEST_F(WindowsPlatformTest, BuildDateComesFromTheRealExecutablesHeader)
{
    QFile program(ProgramPath());
    ASSERT_TRUE(program.open(QIODevice::ReadOnly)) << qPrintable(ProgramPath());
    // Reads the header of the running test executable itself.
    const qint64 stamp = Platform::PEBuildTimeStamp(program);
    ASSERT_GT(stamp, 0);
    // linked when the file was written, give or take the clock of the build
    const qint64 written = QFileInfo(program).lastModified().toSecsSinceEpoch();
    EXPECT_LT(qAbs(written - stamp), 86400) << stamp << " " << written;
    // BuildDateText, given only the path, must produce the same text as formatting the stamp read
    // here.
    const QString text = Platform::BuildDateText(ProgramPath());
    EXPECT_EQ(text, Platform::FormatBuildTime(stamp));
    EXPECT_TRUE(text.endsWith(QStringLiteral(" GMT"))) << qPrintable(text);
}

TEST_F(WindowsPlatformTest, AMaskThatWentThroughTheCodePageIsFoundAgainAsUtf8)
{
    const QString name = QStringLiteral("Beyoncé - Halo.jpg");
    WriteFile(Path(QStringLiteral("art/") + name), "picture");
    // Another program wrote the UTF-8 bytes of the name, read in the code page.
    const QString mangled = QString::fromLocal8Bit(name.toUtf8());
    ASSERT_NE(mangled, name);
    // AnsiBytesAsUtf8 must recover the original name from the mangled one.
    EXPECT_EQ(Platform::AnsiBytesAsUtf8(mangled), name);
    const QString mask = Path(QStringLiteral("art/")) + mangled;
    // Without the retry option the mangled mask matches no file. With retryUtf8 the same mask
    // finds the file and returns its real name.
    EXPECT_TRUE(FindFileByMask(mask).isEmpty());
    TFindOptions retry;
    retry.retryUtf8 = true;
    EXPECT_EQ(FindFileByMask(mask, retry), name);
}

TEST_F(WindowsPlatformTest, EnvironmentReportGivesTheWindowsLinesInOrder)
{
    // The SQLite library version is passed in so the report can end with it.
    const TEnvironment environment = ReadEnvironment(TSQLite3Database::LibraryVersion());
    EXPECT_TRUE(environment.os.windows);
    EXPECT_TRUE(environment.os.name.startsWith(QStringLiteral("Microsoft Windows"))) << qPrintable(environment.os.name);
    const std::vector<TReportLine> lines =
        EnvironmentReportLines(environment, QDateTime::currentDateTime(), QLocale(QLocale::English));
    const QStringList order = {
        QStringLiteral("- OS Name:"),          QStringLiteral("- OS Version:"),
        QStringLiteral("- OS Codename:"),      QStringLiteral("- OS Abstraction Layer:"),
        QStringLiteral("- OS Build Type:"),    QStringLiteral("- Original Install Date:"),
        QStringLiteral("- Windows Lifetime:"), QStringLiteral("- Last Boot Time:"),
        QStringLiteral("- System Up Time:"),   QStringLiteral("- SQLite Version:"),
    };
    QStringList labels;
    for (const TReportLine &line : lines)
        labels.append(line.text.section(QLatin1Char(':'), 0, 0) + QLatin1Char(':'));
    ASSERT_GE(labels.size(), 4) << qPrintable(labels.join(QLatin1Char('|')));
    // The first three lines must be the OS name, version and codename, and the last one the SQLite
    // version. Lines in between may be absent but not reordered.
    EXPECT_EQ(labels.mid(0, 3), order.mid(0, 3));
    EXPECT_EQ(labels.last(), order.last());
    // the others that are there keep their order
    qsizetype at = 0;
    for (const QString &label : labels) {
        // indexOf searches from one past the previous match, so a label that comes earlier in the
        // order, or one not in the list, is not found and fails.
        const qsizetype found = order.indexOf(label, at);
        ASSERT_GE(found, 0) << qPrintable(label) << " out of order in " << qPrintable(labels.join(QLatin1Char('|')));
        at = found + 1;
    }
    // Up time must be present, even though the order check alone would let it be absent.
    EXPECT_TRUE(labels.contains(QStringLiteral("- System Up Time:")));
}

} // namespace
