// A stand-in for the disc-picture maker (FakeProgram) in the fake disc tests:
// a real program, built for every system the tests run on, that records what
// it was given and ends the way the test asks.  Environment:
//   QUOR_MAKER_RECORD    folder: every run writes its arguments, each ended by
//                        a NUL, to <folder>/arguments (replacing the last
//                        run's) and appends its second argument (the target)
//                        as one line to <folder>/runs
//   QUOR_MAKER_SLEEP_MS  milliseconds to wait after recording
//   QUOR_MAKER_TARGET    "0": no target file; "copy": the second argument
//                        becomes a copy of the first (a picture made from its
//                        source); otherwise an empty file is created at the
//                        second argument
//   QUOR_MAKER_ERROR     a line written to the error output
//   QUOR_MAKER_EXIT      the exit code (default 0)
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QThread>

#include <cstdio>

namespace {

bool Append(const QString &path, const QByteArray &data, QIODevice::OpenMode mode)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | mode) && file.write(data) == data.size();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments().mid(1);

    const QString record = qEnvironmentVariable("QUOR_MAKER_RECORD");
    if (!record.isEmpty()) {
        QByteArray given;
        for (const QString &argument : arguments)
            given += argument.toUtf8() + '\0';
        if (!Append(QDir(record).filePath(QStringLiteral("arguments")), given, QIODevice::Truncate)
            || !Append(QDir(record).filePath(QStringLiteral("runs")), arguments.value(1).toUtf8() + '\n',
                       QIODevice::Append)) {
            std::fprintf(stderr, "standin_maker: cannot record in %s\n", qPrintable(record));
            return 90;
        }
    }
    QThread::msleep(qEnvironmentVariableIntValue("QUOR_MAKER_SLEEP_MS"));
    const QString target = qEnvironmentVariable("QUOR_MAKER_TARGET");
    if (target != QLatin1String("0") && arguments.size() > 1) {
        QByteArray content;
        if (target == QLatin1String("copy")) {
            QFile source(arguments[0]);
            if (!source.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "standin_maker: cannot read %s\n", qPrintable(arguments[0]));
                return 92;
            }
            content = source.readAll();
        }
        if (!Append(arguments[1], content, QIODevice::Truncate)) {
            std::fprintf(stderr, "standin_maker: cannot create %s\n", qPrintable(arguments[1]));
            return 91;
        }
    }
    const QString error = qEnvironmentVariable("QUOR_MAKER_ERROR");
    if (!error.isEmpty())
        std::fprintf(stderr, "%s\n", qPrintable(error));
    return qEnvironmentVariableIntValue("QUOR_MAKER_EXIT");
}
