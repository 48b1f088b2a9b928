// The other process of the store tests.
//
//   store_child write <db>  stores ids one by one and prints the number of
//                           each one as soon as it is committed, until killed
//   store_child lock <db>   holds the file locked for writing and reading,
//                           prints "locked", and lets go when its input closes
#include "store/uMusic.h"
#include "store/uQuorDB.h"
#include "store/uSQLite3.h"

#include <QCoreApplication>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

int writeForever()
{
    for (int i = 0;; ++i) {
        const QString number = QString::number(i);
        SetMID(QStringLiteral("artist ") + number, QStringLiteral("%1").arg(i, 36, 10, QLatin1Char('0')), gdbMusic);
        if (LastDBResult) {
            std::printf("%d\n", i);
            std::fflush(stdout);
        }
    }
}

int holdLock()
{
    TSQLite3Database db(DBFileName, TSQLiteOpen::ReadWrite);
    db.Execute(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE;"
                              "INSERT INTO Internal (Name, Value) VALUES ('lock', 'held');"));
    std::printf("locked\n");
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    if (argc != 3)
        return 2;
    DBFileName = QString::fromLocal8Bit(argv[2]);
    const std::string mode = argv[1];
    try {
        if (mode == "write")
            return writeForever();
        if (mode == "lock")
            return holdLock();
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 2;
}
