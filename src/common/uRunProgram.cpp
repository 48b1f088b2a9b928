#include "common/uRunProgram.h"

#include "common/uJobStop.h"
#include "platform/uCommandLine.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryFile>

#include <functional>
#include <memory>

namespace {

constexpr qint64 kErrorOutputBytes = 4096;

// Set while a program is awaited: events delivered during the wait must not
// start a second one.
bool waitingForProgram = false;

QString ReadErrorOutput(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLocal8Bit(file.read(kErrorOutputBytes)).trimmed();
}

// Starts the program `prepare` sets up and waits for it.
TProgramRun Run(const std::function<void(QProcess &)> &prepare, TStopRule stopRule)
{
    TProgramRun run;
    if (waitingForProgram) {
        run.errorText = QStringLiteral("another external program is still running");
        return run;
    }
    waitingForProgram = true;
    const struct TWaitScope {
        ~TWaitScope() { waitingForProgram = false; }
    } scope;

    // The error output goes to a file rather than a pipe: a program left
    // running when the application closes must not die of a broken pipe.
    QTemporaryFile errorFile(QDir::tempPath() + QStringLiteral("/quortools-program-XXXXXX.txt"));
    const bool keepErrors = errorFile.open();
    errorFile.close();

    auto process = std::make_unique<QProcess>();
    prepare(*process);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(keepErrors ? errorFile.fileName() : QProcess::nullDevice());

    enum class TWake { None, Process, Stop };
    TWake wake = TWake::None;
    bool started = false;
    QEventLoop loop;
    QObject::connect(process.get(), &QProcess::started, &loop, [&started] { started = true; });
    QObject::connect(process.get(), &QProcess::finished, &loop, [&] {
        wake = TWake::Process;
        loop.quit();
    });
    QObject::connect(process.get(), &QProcess::errorOccurred, &loop, [&] {
        wake = TWake::Process;
        loop.quit();
    });
    std::unique_ptr<TJobStopCheck> stop;
    if (stopRule == TStopRule::EndOnStop)
        stop = std::make_unique<TJobStopCheck>([&] {
            wake = TWake::Stop;
            loop.quit();
        });

    QElapsedTimer elapsed;
    elapsed.start();
    process->start();
    while (process->state() != QProcess::NotRunning) {
        wake = TWake::None;
        loop.exec();
        // Woken by the process without its end (a read or write error of a
        // channel): keep waiting.  Otherwise the loop was ended by Stop or by
        // the application closing (its quit ends every running event loop,
        // and any started afterwards returns at once).
        if (process->state() != QProcess::NotRunning && wake != TWake::Process)
            break;
    }
    run.elapsedMs = elapsed.elapsed();

    if (process->state() != QProcess::NotRunning) {
        run.end = TProgramRun::TEnd::Abandoned;
        run.errorText = wake == TWake::Stop ? QStringLiteral("stopped while the program was still running")
                                            : QStringLiteral("the application closed while the program was still running");
        // Not destroyed now: that would kill the program half-way through
        // writing its file.  It runs on; its process object goes when it ends.
        QProcess *left = process.release();
        QObject::disconnect(left, nullptr, nullptr, nullptr);
        QObject::connect(left, &QProcess::finished, left, &QObject::deleteLater);
        run.left = left;
        return run;
    }
    if (!started || process->error() == QProcess::FailedToStart) {
        run.end = TProgramRun::TEnd::NotStarted;
        run.errorText = process->errorString();
        return run;
    }
    if (process->exitStatus() == QProcess::CrashExit) {
        run.end = TProgramRun::TEnd::Crashed;
        run.errorText = process->errorString();
    } else {
        run.end = TProgramRun::TEnd::Exited;
        run.exitCode = process->exitCode();
    }
    if (keepErrors)
        run.errorOutput = ReadErrorOutput(errorFile.fileName());
    return run;
}

} // namespace

TProgramRun RunProgram(const QString &program, const QString &parameters, TStopRule stopRule)
{
    const QString path = QFileInfo(program).absoluteFilePath();
    return Run([&](QProcess &process) { Platform::SetCommandLine(process, path, parameters); }, stopRule);
}

TProgramRun RunProgram(const QString &program, const QStringList &arguments, TStopRule stopRule)
{
    const QString path = QFileInfo(program).absoluteFilePath();
    return Run([&](QProcess &process) { Platform::SetArguments(process, path, arguments); }, stopRule);
}
