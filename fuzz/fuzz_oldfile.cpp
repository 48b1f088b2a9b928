// Old ".dat" files: the input is the file.  Every reading call, then erasing
// a section and deleting a key; after an erase no section of that name may
// remain, and the file may only have lost bytes.
#include "uFuzz.h"

#include "store/uIniFile.h"

#include <QFile>
#include <QFileInfo>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // A new name for every input: the reader keeps a parsed file until its
    // time stamp or size changes, and two inputs can share both.
    static quint64 run = 0;
    const QString path = QuorFuzz::PrivatePath(QStringLiteral("old-%1.dat").arg(++run));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            QuorFuzz::Finding(QStringLiteral("cannot write ") + path);
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    TIniFile ini(path);
    const QStringList sections = ini.Sections();
    for (const QString &section : sections.mid(0, 4)) {
        ini.ReadString(section, QStringLiteral("MID"), QString());
        ini.ReadInteger(section, QStringLiteral("Download"), 7);
        ini.ReadBool(section, QStringLiteral("Attempt-x"), true);
        ini.ValueExists(section, QStringLiteral("Youtube"));
    }
    if (!sections.isEmpty()) {
        const QString first = sections.first();
        if (ini.DeleteKey(first, QStringLiteral("MID")) && ini.ValueExists(first, QStringLiteral("MID")))
            QuorFuzz::Finding(QStringLiteral("a key still there after its deletion: ") + first);

        const QString erased = sections.last();
        const qint64 before = QFileInfo(path).size();
        if (ini.EraseSection(erased)) {
            for (const QString &left : ini.Sections())
                if (left.trimmed().toCaseFolded() == erased.trimmed().toCaseFolded())
                    QuorFuzz::Finding(QStringLiteral("a section still there after its erase: ") + erased);
            if (QFileInfo(path).size() >= before)
                QuorFuzz::Finding(QStringLiteral("an erase that did not shorten the file"));
        }
    }
    QFile::remove(path);
    ini.Exists();
    ini.ReadString(QString(), QString(), QString()); // forgets the file
    return 0;
}
