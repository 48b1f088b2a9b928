/*
 * Keeps one process-wide log file, with LogConf and the open file as shared state. StartLog must
 * come first: it rereads the settings, resolves the file name, opens the file and only then marks
 * it open. WriteLog filters and formats each line. RotateLog shifts the numbered generations and
 * restarts through StartLog. StopLog saves the configuration and closes the file. Before StartLog
 * succeeds, WriteLog writes nothing to the file but still feeds error lines to the sink.
 */
#include "common/uLogging.h"

#include "common/uTools.h"
#include "config/uSettings.h"
#include "platform/uPlatform.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

// Starts with logging off, unlike a default TLogConf, so nothing is written before StartLog has
// read the settings.
TLogConf LogConf = [] {
    TLogConf initial;
    initial.isLog = false;
    return initial;
}();

namespace {

const QString kLogGroup = QStringLiteral("log");
// Indexed by baseType(type) - 1, so its ten entries cover types 1..10.
const char kMarkers[] = {'I', 'W', 'E', ' ', 'A', 'C', 'N', '!', '#', '@'};

QFile logFile;
bool logOpen = false;
TErrorLineSink errorLineSink = nullptr;

// Type 1..10, with 11..20 taken as their aliases.  Anything else counts as 1.
quint8 baseType(quint8 type)
{
    // Examples: 13 gives 3, 10 gives 10, and 0 or 21 give 1.
    if (type >= 11 && type <= 20)
        return type - 10;
    if (type >= 1 && type <= 10)
        return type;
    return 1;
}

// Reads an integer value; a value stored as something else keeps `fallback`.
int readInteger(const QSettings &settings, const QString &key, int fallback)
{
    if (!settings.contains(key))
        return fallback;
    bool ok = false;
    // A stored "abc" fails toInt, so the fallback stays.
    const int value = settings.value(key).toInt(&ok);
    return ok ? value : fallback;
}

QString defaultLogName()
{
    // A shared log is named after the lower-cased, trimmed computer name, which keeps the
    // computers sharing the program folder in separate files.
    if (SharedLog)
        return Platform::ProgramFilePath(QLatin1Char('.') + Platform::ComputerName().toLower().trimmed()
                                         + QStringLiteral(".log"));
    return Platform::ProgramFilePath(QStringLiteral(".log"));
}

QString generationName(int generation)
{
    // LogName "app.log" with generation 2 gives "app.log.2".
    return LogConf.LogName + QLatin1Char('.') + QString::number(generation);
}

} // namespace

bool LogTypePasses(quint8 type, quint8 debugLevel)
{
    const quint8 base = baseType(type);
    // Level 0 drops types 1, 4 and 7; level 1 drops 1 and 4; level 2 drops only 4; level 3 and
    // above keep everything.
    switch (debugLevel) {
    case 0:
        return base != 1 && base != 4 && base != 7;
    case 1:
        return base != 1 && base != 4;
    case 2:
        return base != 4;
    default:
        return true;
    }
}

QString FormatLogLine(quint8 type, const QString &text, const QDateTime &moment)
{
    // One message, one line: a CR LF pair becomes "##", and so do a lone CR or
    // LF, so text from outside (a web reply, a file name) can never start a
    // line of its own.
    QString body = text;
    body.replace(QStringLiteral("\r\n"), QStringLiteral("##"));
    body.replace(QLatin1Char('\r'), QStringLiteral("##"));
    body.replace(QLatin1Char('\n'), QStringLiteral("##"));
    // baseType keeps the marker index within 0..9 for any type byte.
    return QString(QLatin1Char(kMarkers[baseType(type) - 1])) + QLatin1Char(' ')
           + moment.toString(QStringLiteral("dd-MM-yyyy hh:mm:ss.zzz")) + QLatin1Char(' ') + body;
}

TLogConf ReadLogConf()
{
    TLogConf conf; // logging on, AddName off, RotateLevel 1, DebugLevel 2
    // A held settings file is not read at all: the program runs on defaults.
    if (SettingsStoreUnreadable())
        return conf;
    const auto settings = Platform::OpenSettings();
    settings->beginGroup(kLogGroup);
    // The fallbacks are the TLogConf defaults. Any nonzero number turns the setting on.
    conf.isLog = readInteger(*settings, QStringLiteral("Logging"), conf.isLog ? 1 : 0) != 0;
    if (settings->contains(QStringLiteral("LogName"))) {
        conf.LogMask = settings->value(QStringLiteral("LogName")).toString();
        // LogName is set only when the key exists; otherwise it stays empty and StartLog picks the
        // default name.
        conf.LogName = ExpandPathMask(conf.LogMask, TMaskKind::File);
    }
    conf.AddName = readInteger(*settings, QStringLiteral("AddName"), conf.AddName ? 1 : 0) != 0;
    // Only the low byte is kept, so a stored 257 becomes 1.
    conf.RotateLevel = quint8(readInteger(*settings, QStringLiteral("RotateLevel"), conf.RotateLevel) & 0xFF);
    conf.DebugLevel = quint8(readInteger(*settings, QStringLiteral("Debug"), conf.DebugLevel) & 0xFF);
    settings->endGroup();
    return conf;
}

bool WriteLogConf()
{
    if (SettingsStoreUnreadable())
        return false; // nothing is written to a held settings file
    const auto settings = Platform::OpenSettings();
    settings->beginGroup(kLogGroup);
    settings->setValue(QStringLiteral("Logging"), LogConf.isLog ? 1 : 0);
    // The mask, not the resolved name, is saved, so placeholders survive into the next run.
    settings->setValue(QStringLiteral("LogName"), LogConf.LogMask);
    settings->setValue(QStringLiteral("AddName"), LogConf.AddName ? 1 : 0);
    settings->setValue(QStringLiteral("RotateLevel"), int(LogConf.RotateLevel));
    settings->setValue(QStringLiteral("Debug"), int(LogConf.DebugLevel));
    settings->endGroup();
    return Platform::CommitSettings(*settings);
}

bool StartLog()
{
    // The file is marked closed first, so nothing is written while the name changes.
    logOpen = false;
    if (logFile.isOpen())
        logFile.close();
    // LogConf is replaced as a whole, so the AddName suffix is applied afresh each time and does
    // not pile up across rotations.
    LogConf = ReadLogConf();
    if (!LogConf.isLog)
        return false;
    if (LogConf.LogName.isEmpty())
        LogConf.LogName = defaultLogName();
    if (LogConf.AddName)
        LogConf.LogName += QLatin1Char('.') + QFileInfo(Platform::ExecutablePath()).fileName();

    logFile.setFileName(LogConf.LogName);
    // Appends if possible; when opening for append fails, the file is opened again and emptied.
    if (!logFile.open(QIODevice::WriteOnly | QIODevice::Append)
        && !logFile.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    logOpen = true;
    // Type 19 is an alias of 9, which no debug level filters out.
    WriteLog(19, SharedLog ? QStringLiteral("Log started...[S]") : QStringLiteral("Log started..."));
    return true;
}

void SetErrorLineSink(TErrorLineSink sink)
{
    errorLineSink = sink;
}

bool WriteLog(quint8 type, const QString &text)
{
    // The sink sees error lines before any filtering, even with logging off or the file closed.
    if (errorLineSink && baseType(type) == 3)
        errorLineSink(text);
    if (!LogConf.isLog || !LogTypePasses(type, LogConf.DebugLevel))
        return false;
    if (!logOpen)
        return false;
    const QByteArray line = FormatLogLine(type, text, QDateTime::currentDateTime()).toUtf8() + "\r\n";
    const bool written = logFile.write(line) == line.size();
    // Each line is flushed at once; the result is false if either the write or the flush fell
    // short.
    return logFile.flush() && written;
}

bool RotateLog()
{
    if (!LogConf.isLog)
        return false;
    // Written before closing, so the old generation ends with this line.
    WriteLog(19, QStringLiteral("Log rotated..."));
    logOpen = false;
    logFile.close();
    // The close result is taken before the renames, whose own results are not checked.
    const bool closed = logFile.error() == QFileDevice::NoError;

    // Generation n + 1 takes generation n; the oldest beyond RotateLevel goes.
    for (int n = LogConf.RotateLevel; n >= 0; --n) {
        if (n + 1 <= LogConf.RotateLevel) {
            QFile::remove(generationName(n + 1));
            QFile::rename(generationName(n), generationName(n + 1));
        }
    }
    QFile::remove(generationName(0));
    QFile::rename(LogConf.LogName, generationName(0));
    // When closing reported an error, StartLog is not called and the log stays closed.
    return closed && StartLog();
}

bool StopLog()
{
    // The configuration is saved even when logging is off.
    WriteLogConf();
    if (!LogConf.isLog)
        return false;
    WriteLog(19, QStringLiteral("Log ended..."));
    logOpen = false;
    logFile.close();
    return logFile.error() == QFileDevice::NoError;
}

bool CheckLogRotation()
{
    if (!LogConf.isLog || LogConf.LogName.isEmpty())
        return false;
    // A file of exactly 1048576 bytes is not rotated.
    if (FileSizeOf(LogConf.LogName) <= cLogRotateLimit)
        return false;
    WriteLog(9, QStringLiteral("# Log rotate :: Size of ") + LogConf.LogName + QStringLiteral(" > ")
                    + QString::number(cLogRotateLimit) + QStringLiteral(" bytes."));
    return RotateLog();
}
