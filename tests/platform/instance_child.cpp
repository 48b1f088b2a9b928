// A copy of the program as far as the one-copy check goes.
//
//   instance_child <executable path> <request>
//
// Takes the instance lock for the path.  A first copy prints "first", then
// "listening" or "deaf" and every request it receives ("got <request>"),
// until it is ended.  A later copy hands <request> to the first one and prints
// "second delivered" or "second lost".
#include "platform/uSingleInstance.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

void say(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3)
        return 2;
    using Platform::TSingleInstance;
    const QString executable = QString::fromLocal8Bit(argv[1]);
    const QString request = QString::fromLocal8Bit(argv[2]);
    // As in the program: the lock is taken before the application object exists.
    if (TSingleInstance::Acquire(executable) == TSingleInstance::TRole::Second) {
        say(TSingleInstance::SendToFirst(executable, request) ? QStringLiteral("second delivered")
                                                              : QStringLiteral("second lost"));
        return 0;
    }
    QCoreApplication application(argc, argv);
    say(QStringLiteral("first"));
    TSingleInstance instance;
    QObject::connect(&instance, &TSingleInstance::MessageReceived, &application,
                     [](const QString &text) { say(QStringLiteral("got ") + text); });
    say(instance.Listen(executable) ? QStringLiteral("listening") : QStringLiteral("deaf"));
    return application.exec();
}
