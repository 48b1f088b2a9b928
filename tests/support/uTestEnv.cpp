#include "support/uTestEnv.h"

#include "fixturelib/uPrivateFolders.h"

#include "common/uConst.h"
#include "common/uLogging.h"
#include "config/uCredentials.h"
#include "config/uSettings.h"
#include "platform/uPlatform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace QuorTest {

void UseFolders(const QString &root)
{
    QuorFixture::UsePrivateFolders(root);
}

QString FixturePath(const QString &relative)
{
    return QStringLiteral(QUOR_FIXTURES_DIR "/") + relative;
}

QString ProgramPath()
{
    return QStringLiteral(QUOR_EXECUTABLE);
}

void WriteFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << qPrintable(path);
    ASSERT_EQ(file.write(data), data.size());
}

QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

QString WriteStandIn(const QString &path, const QString &body)
{
    WriteFile(path, "#!/bin/sh\n" + body.toUtf8() + '\n');
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                    | QFileDevice::ReadGroup | QFileDevice::ExeGroup);
    return path;
}

bool DropFilePermissionOverride()
{
    if (geteuid() != 0)
        return true;
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (syscall(SYS_capget, &header, data) != 0)
        return false;
    for (const int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) {
        // A program root starts gets every capability of the bounding set
        // back, so it goes from there too.
        if (prctl(PR_CAPBSET_DROP, capability, 0, 0, 0) != 0)
            return false;
        const quint32 bit = 1u << (capability % 32);
        data[capability / 32].effective &= ~bit;
        data[capability / 32].permitted &= ~bit;
        data[capability / 32].inheritable &= ~bit;
    }
    return syscall(SYS_capset, &header, data) == 0;
}

QStringList LogLines(const QString &logFile)
{
    QString text = QString::fromUtf8(ReadFile(logFile));
    QStringList lines = text.split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

void TIsolatedTest::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    UseFolders(m_dir.path());
    ResetSettingsToDefaults();
    LogConf = TLogConf{};
    LogConf.isLog = false;
    ProcessBusy = ProcessRun = false;
    CountAll = CountMissing = CountDownloaded = CountCleared = 0;
}

void TIsolatedTest::TearDown()
{
    StopLog();
    Platform::SetExecutablePathForTesting(QString());
}

} // namespace QuorTest
