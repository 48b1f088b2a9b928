// The old ".dat" files, read and cleaned as the Windows profile functions do.
#include "store/uIniFile.h"
#include "uStoreTest.h"

#include "common/uLogging.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>

#include <functional>


using namespace QuorTest;

namespace {

// Sample old file with CRLF line ends: a comment line, one name in two sections of different case,
// a padded header, quoted, hexadecimal and malformed values, a line without "=", and a Cyrillic
// section.
const char *const cSample = "; written by an old version\r\n"
                            "[Abba]\r\n"
                            "MID=aaaa-1111\r\n"
                            "Download=1\r\n"
                            "  [ Queen ]  \r\n"
                            "  mid  =   \"quoted value\"  \r\n"
                            "Download=0\r\n"
                            "Count=-3\r\n"
                            "Hex=$1F\r\n"
                            "Hex2=0x1f\r\n"
                            "Bad=12abc\r\n"
                            "Five=5\r\n"
                            "Single='x'\r\n"
                            "Lone=\"\r\n"
                            "Empty=\r\n"
                            "no equals sign\r\n"
                            "[abba]\r\n"
                            "MID=second section of the name\r\n"
                            "Other=only here\r\n"
                            "[Мумий Тролль]\r\n"
                            "MID=cyrillic\r\n";

// Fixture on the isolated test base; each test works on the one path old.dat inside the test's own
// folder.
class IniFileTest : public TIsolatedTest
{
protected:
    QString File() const { return Path(QStringLiteral("old.dat")); }
};

TEST_F(IniFileTest, ReadsAsTheProfileFunctionsDo)
{
    WriteFile(File(), cSample);
    const TIniFile ini(File());
    // Each case reads one section and key with "<default>" as the fallback, so an expected
    // "<default>" means the lookup finds nothing.
    const struct {
        const char *section;
        const char *key;
        const char *expected;
    } cases[] = {
        {"abba", "mid", "aaaa-1111"},              // names without regard to case
        {"ABBA", "MID", "aaaa-1111"},
        {" abba ", " mid ", "aaaa-1111"},          // nor surrounding blanks
        {"queen", "MID", "quoted value"},          // blanks around "=" and matching quotes go
        {"queen", "Single", "x"},
        {"queen", "Lone", "\""},                   // one quote is no pair
        {"queen", "Empty", ""},
        {"abba", "Other", "<default>"},            // only the first section of a name is read
        {"мумий тролль", "mid", "cyrillic"},
        {"nobody", "MID", "<default>"},
        {"abba", "nothing", "<default>"},
        {"queen", "no equals sign", "<default>"},
        {"; written by an old version", "", "<default>"},
    };
    // The section and key go into the failure message so a failing case can be told apart.
    for (const auto &c : cases)
        EXPECT_EQ(ini.ReadString(QString::fromUtf8(c.section), QString::fromUtf8(c.key), QStringLiteral("<default>")),
                  QString::fromUtf8(c.expected))
            << c.section << " / " << c.key;
}

TEST_F(IniFileTest, IntegersAndBooleans)
{
    WriteFile(File(), cSample);
    const TIniFile ini(File());
    // Each Queen key is read three times: as an integer with default 77, and as a boolean with
    // default true and with default false.
    const struct {
        const char *key;
        int integer; // read with default 77
        bool withTrue;
        bool withFalse;
    } cases[] = {
        {"Download", 0, false, false}, {"Count", -3, true, true}, {"Hex", 31, true, true},
        {"Hex2", 31, true, true},      {"Five", 5, true, true},   {"Bad", 77, true, false},
        {"Empty", 77, true, false},    {"Missing", 77, true, false},
    };
    // A value that does not parse as an integer (Bad holds "12abc", Empty holds "") gives the
    // boolean default, while any parsed integer other than 0, such as -3 or 31, reads as true.
    for (const auto &c : cases) {
        EXPECT_EQ(ini.ReadInteger(QStringLiteral("queen"), QString::fromLatin1(c.key), 77), c.integer) << c.key;
        EXPECT_EQ(ini.ReadBool(QStringLiteral("queen"), QString::fromLatin1(c.key), true), c.withTrue) << c.key;
        EXPECT_EQ(ini.ReadBool(QStringLiteral("queen"), QString::fromLatin1(c.key), false), c.withFalse) << c.key;
    }
    // Abba's Download holds "1", so the result is true despite the false default.
    EXPECT_TRUE(ini.ReadBool(QStringLiteral("abba"), QStringLiteral("Download"), false));
}

TEST_F(IniFileTest, AMissingFileGivesDefaults)
{
    // Opening a missing path creates nothing; Exists is checked again after the erase attempt
    // below.
    const TIniFile ini(File());
    EXPECT_FALSE(ini.Exists());
    EXPECT_EQ(ini.ReadString(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("a"), QStringLiteral("b"), 5), 5);
    EXPECT_TRUE(ini.Sections().isEmpty());
    TIniFile writable(File());
    // Erasing from a missing file reports false, and the Exists check after it shows the erase did
    // not create the file.
    EXPECT_FALSE(writable.EraseSection(QStringLiteral("a")));
    EXPECT_FALSE(ini.Exists());
}

TEST_F(IniFileTest, EncodingsByByteOrderMarkOrThe8BitCodePage)
{
    // The erased section holds only Latin-1 letters, so every encoding case can carry it; the kept
    // one is Cyrillic, which Latin-1 cannot.
    const QString erased = QStringLiteral("[Björk]\r\nMID=ü-id\r\n");
    const QString kept = QStringLiteral("[Мумий Тролль]\r\nMID=тролль\r\n");
    // Returns the encoder output as plain bytes with no byte order mark, so each case adds its own
    // mark.
    const auto utf16 = [](QStringConverter::Encoding encoding, const QString &text) {
        QStringEncoder encoder(encoding);
        return QByteArray(encoder(text));
    };
    // Each case pairs a mark, which may be empty, with its encoder; the two cases with no mark
    // must be told apart by their bytes alone.
    const struct {
        const char *name;
        QByteArray mark;
        std::function<QByteArray(const QString &)> encode;
    } cases[] = {
        {"UTF-16LE", QByteArray("\xFF\xFE", 2), [&](const QString &t) { return utf16(QStringConverter::Utf16LE, t); }},
        {"UTF-16BE", QByteArray("\xFE\xFF", 2), [&](const QString &t) { return utf16(QStringConverter::Utf16BE, t); }},
        {"UTF-8 with mark", QByteArray("\xEF\xBB\xBF"), [](const QString &t) { return t.toUtf8(); }},
        {"UTF-8 as the code page", QByteArray(), [](const QString &t) { return t.toUtf8(); }},
        {"Latin-1 bytes", QByteArray(), [](const QString &t) { return t.toLatin1(); }},
    };
    for (const auto &c : cases) {
        const bool latin1 = QByteArray(c.name).startsWith("Latin");
        // Latin-1 cannot hold the Cyrillic section: a plain ASCII one instead
        const QString second = latin1 ? QStringLiteral("[plain]\r\nMID=x\r\n") : kept;
        // The file is the mark, then the encoded erased section, then the second section.
        WriteFile(File(), c.mark + c.encode(erased + second));
        const TIniFile ini(File());
        // The upper-case "BJÖRK" finds "[Björk]", so case folding covers non-ASCII letters in
        // every encoding.
        EXPECT_EQ(ini.ReadString(QStringLiteral("BJÖRK"), QStringLiteral("mid"), QString()), QStringLiteral("ü-id")) << c.name;
        if (!latin1) {
            EXPECT_EQ(ini.ReadString(QStringLiteral("МУМИЙ ТРОЛЛЬ"), QStringLiteral("MID"), QString()),
                      QStringLiteral("тролль"))
                << c.name;
        }

        // cleaning keeps the mark, the encoding and every other byte
        EXPECT_TRUE(TIniFile(File()).EraseSection(QStringLiteral("björk"))) << c.name;
        // The file must be exactly the mark plus the second section in the same encoding, byte for
        // byte.
        EXPECT_EQ(ReadFile(File()), c.mark + c.encode(second)) << c.name;
        // ini was opened before the erase and still sees the change, so the section's value is
        // gone.
        EXPECT_EQ(ini.ReadString(QStringLiteral("björk"), QStringLiteral("MID"), QStringLiteral("gone")),
                  QStringLiteral("gone"))
            << c.name;
    }
}

TEST_F(IniFileTest, ErasingKeepsTheRestOfTheFileAsItWas)
{
    // Mixed CRLF and LF ends, a comment, two sections named "Gone" in different case, and a last
    // line with no line end.
    const QByteArray before = "[keep]\r\na=1\r\n[Gone]\r\nb=2\r\n; note\r\n[other]\nc=3\n[GONE]\r\nd=4\r\n[last]\r\ne=5";
    WriteFile(File(), before);
    TIniFile ini(File());
    // Returns true when at least one section was removed.
    EXPECT_TRUE(ini.EraseSection(QStringLiteral("gone")));
    // every section of the name goes, with its lines; the rest keeps its bytes
    EXPECT_EQ(ReadFile(File()), QByteArray("[keep]\r\na=1\r\n[other]\nc=3\n[last]\r\ne=5"));
    // Nothing of that name is left, so a second erase returns false.
    EXPECT_FALSE(ini.EraseSection(QStringLiteral("gone")));

    // Removes only the "c=3" line; the "[other]" header stays even with no keys left under it.
    EXPECT_TRUE(ini.DeleteKey(QStringLiteral("OTHER"), QStringLiteral("C")));
    EXPECT_EQ(ReadFile(File()), QByteArray("[keep]\r\na=1\r\n[other]\n[last]\r\ne=5"));
    // Key e exists only in section last, so asking for it under keep removes nothing and returns
    // false.
    EXPECT_FALSE(ini.DeleteKey(QStringLiteral("keep"), QStringLiteral("e")));
    // Section names come back as written in the file and in file order.
    EXPECT_EQ(ini.Sections(), (QStringList{QStringLiteral("keep"), QStringLiteral("other"), QStringLiteral("last")}));
}

TEST_F(IniFileTest, AChangedFileIsReadAgain)
{
    WriteFile(File(), "[a]\r\nv=1\r\n");
    const TIniFile ini(File());
    EXPECT_EQ(ini.ReadString(QStringLiteral("a"), QStringLiteral("v"), QString()), QStringLiteral("1"));
    // same size: the modification time tells
    const QDateTime modified = QFileInfo(File()).lastModified();
    WriteFile(File(), "[a]\r\nv=2\r\n");
    QFile file(File());
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // One second past the first write's time, so the two modification times differ even where file
    // times are coarse.
    ASSERT_TRUE(file.setFileTime(modified.addSecs(1), QFileDevice::FileModificationTime));
    file.close();
    EXPECT_EQ(ini.ReadString(QStringLiteral("a"), QStringLiteral("v"), QString()), QStringLiteral("2"));
    // The content is now a different size, so the change is seen without touching the time.
    WriteFile(File(), "[a]\r\nv=three\r\n");
    EXPECT_EQ(ini.ReadString(QStringLiteral("a"), QStringLiteral("v"), QString()), QStringLiteral("three"));
    // Once the file is gone, reads give the default instead of the values read earlier.
    ASSERT_TRUE(QFile::remove(File()));
    EXPECT_EQ(ini.ReadString(QStringLiteral("a"), QStringLiteral("v"), QStringLiteral("d")), QStringLiteral("d"));
}

// Encodes without a byte order mark; the erase cases add the mark themselves where they want one.
QByteArray Utf16LE(const QString &text)
{
    QStringEncoder encoder(QStringConverter::Utf16LE);
    return QByteArray(encoder(text));
}

// One erase case: a name for the test, the file's bytes, the section to erase written as UTF-8,
// and the exact bytes expected afterwards.
struct TEraseCase {
    const char *situation;
    QByteArray before;
    const char *section; // erased
    QByteArray after;
};

// Lines the eraser leaves keep their bytes, whatever faults the file has.
const TEraseCase kEraseCases[] = {
    {"AnOddLastByteOfAUtf16File",
     QByteArray("\xFF\xFE", 2) + Utf16LE(QStringLiteral("[gone]\r\nMID=1\r\n[kept]\r\nMID=2\r\n")) + QByteArray("\x41", 1),
     "gone", QByteArray("\xFF\xFE", 2) + Utf16LE(QStringLiteral("[kept]\r\nMID=2\r\n")) + QByteArray("\x41", 1)},
    {"AnInvalidByteAfterAUtf8Mark", "\xEF\xBB\xBF[gone]\r\nMID=1\r\n[caf\xE9]\r\nMID=2\r\n", "gone",
     "\xEF\xBB\xBF[caf\xE9]\r\nMID=2\r\n"},
    {"ASecondByteOrderMark", "\xEF\xBB\xBF\xEF\xBB\xBF[kept]\r\nMID=1\r\n[gone]\r\nMID=2\r\n", "gone",
     "\xEF\xBB\xBF\xEF\xBB\xBF[kept]\r\nMID=1\r\n"},
    {"TheMarkStaysWhenTheFirstSectionGoes", "\xEF\xBB\xBF[gone]\r\nMID=1\r\n[kept]\nMID=2", "gone",
     "\xEF\xBB\xBF[kept]\nMID=2"},
    {"UnicodeAndCodePageLinesSideBySide", "[Bj\xC3\xB6rk]\r\nMID=1\r\n[Mot\xF6rhead]\r\nMID=2\r\n[gone]\r\nMID=3\r\n",
     "gone", "[Bj\xC3\xB6rk]\r\nMID=1\r\n[Mot\xF6rhead]\r\nMID=2\r\n"},
    {"ACodePageSectionGoesByItsDecodedName", "[Bj\xC3\xB6rk]\r\nMID=1\r\n[Guns N\x92 Roses]\r\nMID=2\r\n",
     "guns n\u2019 roses", "[Bj\xC3\xB6rk]\r\nMID=1\r\n"},
};

// Lets googletest name a failing parameter by its situation instead of dumping its bytes.
void PrintTo(const TEraseCase &c, std::ostream *os)
{
    *os << c.situation;
}

// Runs over kEraseCases and reuses the old.dat path of IniFileTest.
class IniEraseTest : public IniFileTest, public ::testing::WithParamInterface<TEraseCase>
{
};

TEST_P(IniEraseTest, KeepsEveryByteOfTheLinesItLeaves)
{
    const TEraseCase &c = GetParam();
    WriteFile(File(), c.before);
    // The section is decoded from UTF-8 here, so the last case erases by the name its code-page
    // header decodes to.
    EXPECT_TRUE(TIniFile(File()).EraseSection(QString::fromUtf8(c.section)));
    EXPECT_EQ(ReadFile(File()), c.after);
}

// The name generator turns each situation into the test's name; each is letters only, as
// googletest test names require.
INSTANTIATE_TEST_SUITE_P(Cases, IniEraseTest, ::testing::ValuesIn(kEraseCases),
                         [](const ::testing::TestParamInfo<TEraseCase> &info) { return std::string(info.param.situation); });

TEST_F(IniFileTest, EachLineOfAnEightBitFileDecodesOnItsOwn)
{
    // UTF-8 lines, Windows-1252 lines, and the five bytes 1252 leaves
    // undefined (read as Latin-1), in one file.
    WriteFile(File(), "[\xC3\xA9]\r\nMID=utf8\r\n"
                      "[caf\xE9]\r\nMID=\x80 \x85 \x96\r\n"
                      "[Guns N\x92 Roses]\r\nMID=gnr\r\n"
                      "[undefined]\r\nMID=\x81\x8D\x8F\x90\x9D\r\n");
    // Section names as UTF-8, each with the value its own line must decode to.
    const struct {
        const char *section;
        const char *expected;
    } cases[] = {
        {"\u00E9", "utf8"},
        {"caf\u00E9", "\u20AC \u2026 \u2013"},
        {"guns n\u2019 roses", "gnr"},
        {"undefined", "\u0081\u008D\u008F\u0090\u009D"},
    };
    TIniFile ini(File());
    for (const auto &c : cases)
        EXPECT_EQ(ini.ReadString(QString::fromUtf8(c.section), QStringLiteral("MID"), QStringLiteral("<none>")),
                  QString::fromUtf8(c.expected))
            << c.section;
    // An erase elsewhere changes how no other line reads.
    EXPECT_TRUE(ini.EraseSection(QStringLiteral("caf\u00E9")));
    // The UTF-8 section and the code-page section read the same after the erase, so decoding is
    // decided per line and not for the file as a whole.
    EXPECT_EQ(ini.ReadString(QStringLiteral("\u00E9"), QStringLiteral("MID"), QString()), QStringLiteral("utf8"));
    EXPECT_EQ(ini.ReadString(QString::fromUtf8("guns n\u2019 roses"), QStringLiteral("MID"), QString()),
              QStringLiteral("gnr"));
}

TEST_F(IniFileTest, AnAbsurdFileIsLoggedOnceAndLeftAlone)
{
    // The log is started so the error lines for each file can be counted.
    ASSERT_TRUE(StartLog());
    // Two ways past a limit: a file made longer than 64 MB by resizing it, and a small file whose
    // key lines pass two million entries.
    const struct {
        const char *situation;
        QByteArray content;
        qint64 size; // the file is made this long (with a hole)
        const char *logged;
    } cases[] = {
        {"more than 64 MB", "[a]\r\nv=1\r\n", 64 * 1024 * 1024 + 1, "bytes, more than 67108864."},
        {"more than two million sections and values",
         QByteArray("[a]\r\nv=1\r\n") + QByteArray("k=1\n").repeated(2'000'000), 0,
         "not read: more than 2000000 sections and values."},
    };
    for (const auto &c : cases) {
        const QString file = Path(QString::fromLatin1(c.situation) + QStringLiteral(".dat"));
        WriteFile(file, c.content);
        // A size of 0 means the content is written as it is.
        if (c.size > 0) {
            ASSERT_TRUE(QFile::resize(file, c.size));
        }
        // The size before any call, used below to show that nothing wrote to the file.
        const qint64 size = QFileInfo(file).size();
        TIniFile ini(file);
        EXPECT_EQ(ini.ReadString(QStringLiteral("a"), QStringLiteral("v"), QStringLiteral("d")), QStringLiteral("d"))
            << c.situation;
        EXPECT_FALSE(ini.ValueExists(QStringLiteral("a"), QStringLiteral("v"))) << c.situation;
        // The erase fails too, so nothing is cut from a file that was never read.
        EXPECT_FALSE(ini.EraseSection(QStringLiteral("a"))) << c.situation;
        EXPECT_EQ(QFileInfo(file).size(), size) << c.situation;
        // Three calls were made on this file, yet exactly one line may name it: the error is
        // logged once per file, not once per call.
        const QStringList lines = LogLines(LogConf.LogName).filter(file);
        ASSERT_EQ(lines.size(), 1) << c.situation;
        EXPECT_TRUE(lines[0].startsWith(QLatin1Char('E'))) << qPrintable(lines[0]);
        EXPECT_TRUE(lines[0].contains(QLatin1String(c.logged))) << qPrintable(lines[0]);
        // Removed so the next case does not run beside a 64 MB file.
        QFile::remove(file);
    }
}

} // namespace
