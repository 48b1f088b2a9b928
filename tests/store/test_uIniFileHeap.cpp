// What an old ".dat" file costs to keep in memory, measured by glibc's heap
// statistics.
#include "store/uIniFile.h"
#include "uStoreTest.h"

#include <malloc.h>

using namespace QuorTest;

namespace {

class IniFileHeapTest : public TIsolatedTest
{
protected:
    QString File() const { return Path(QStringLiteral("old.dat")); }
};

// Bytes taken from the heap and not given back.
size_t HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

TEST_F(IniFileHeapTest, AFileOfBlankLinesCostsNothingToKeep)
{
    // 8 MB of blank lines around one value; what stays in memory after the
    // read is the value, not the lines.
    QByteArray content = QByteArray("\r\n").repeated(2 * 1024 * 1024) + "[a]\r\nv=1\r\n" + QByteArray("\r\n").repeated(2 * 1024 * 1024);
    WriteFile(File(), content);
    content.clear();
    const TIniFile ini(File());
    const size_t before = HeapInUse();
    EXPECT_EQ(ini.ReadString(QStringLiteral("a"), QStringLiteral("v"), QString()), QStringLiteral("1"));
    EXPECT_LT(HeapInUse(), before + 1024 * 1024);
}

} // namespace
