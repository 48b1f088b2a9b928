// The other program of the extra-entries tests: the media centre holding its
// database.
//
//   lock_child <db>   takes the write lock of <db>, prints "locked", and lets
//                     go when its input closes
#include "store/uSQLite3.h"

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    try {
        TSQLite3Database db(QString::fromLocal8Bit(argv[1]), TSQLiteOpen::ReadWrite);
        db.Execute(QStringLiteral("BEGIN EXCLUSIVE;"));
        std::printf("locked\n");
        std::fflush(stdout);
        std::string line;
        while (std::getline(std::cin, line)) {
        }
        db.Execute(QStringLiteral("ROLLBACK;"));
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
