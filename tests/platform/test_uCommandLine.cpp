// Parameter lines split the Windows way, and programs found by name.
#include "platform/uCommandLine.h"

#include "support/uTestEnv.h"

#include <QDir>
#include <QFile>

using namespace QuorTest;

namespace {

// Each row pairs a raw parameter line with the list SplitCommandLine must return, and any mismatch
// is printed with its line. The rows pin down the backslash rule. Two backslashes before a quote
// give one backslash, and the quote then groups. Three give one backslash and a literal quote.
// Backslashes before anything else stay as written.
TEST(CommandLineTest, SplitsByTheWindowsRules)
{
    struct Case {
        const char *line;
        QStringList arguments;
    };
    // An empty or blank line yields no arguments at all, while "" yields one empty argument. A
    // quote that is never closed runs to the end of the line, and a line break inside quotes is
    // kept as text.
    const QList<Case> cases = {
        {"a b\t\tc  ", {"a", "b", "c"}},
        {R"("%fn%" -w)", {"%fn%", "-w"}},
        {R"("a b" c)", {"a b", "c"}},
        {R"(a"b c"d)", {"ab cd"}},                 // quotes group inside an argument
        {R"("")", {""}},                           // an empty argument
        {R"(a "" b)", {"a", "", "b"}},
        {R"("a""b" c)", {"a\"b", "c"}},            // a doubled quote inside quotes
        {R"(\"a)", {"\"a"}},                       // an escaped quote
        {R"(\\"a b")", {"\\a b"}},                 // two backslashes, then a grouping quote
        {R"(\\\"a)", {"\\\"a"}},                   // three: one backslash and a quote
        {R"(C:\Videos\x.avi d\\e)", {"C:\\Videos\\x.avi", "d\\\\e"}}, // backslashes before anything else
        {R"("C:\Videos\\" -w)", {"C:\\Videos\\", "-w"}},
        {R"(-o "unclosed to the end)", {"-o", "unclosed to the end"}},
        {"\"a; b & $(c) `d` | e > f\"", {"a; b & $(c) `d` | e > f"}}, // no shell: text
        {"\"a\nb\" c", {"a\nb", "c"}},                                 // line breaks separate nothing
        {"", {}},
        {"   ", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Platform::SplitCommandLine(QString::fromUtf8(c.line)), c.arguments) << c.line;
}

// EscapeForCmd puts a caret before each character cmd acts on: quote, &, |, <, >, %, !, ^ and both
// parentheses. It replaces each CR and LF with a space, so "a\r\nb\nc" becomes "a  b c", with two
// spaces where the CR LF pair was.
TEST(CommandLineTest, EscapesEveryCharacterCmdReads)
{
    struct Case {
        const char *line;
        const char *escaped;
    };
    const QList<Case> cases = {
        {R"("C:\Tools\fake.cmd" "a b")", R"(^"C:\Tools\fake.cmd^" ^"a b^")"},
        {"x & del y | z > w < v", "x ^& del y ^| z ^> w ^< v"},
        {"%PATH% !x! ^ (a)", "^%PATH^% ^!x^! ^^ ^(a^)"},
        {"a\r\nb\nc", "a  b c"}, // a line break would end the command and start another
        {"plain text 123", "plain text 123"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Platform::EscapeForCmd(QString::fromUtf8(c.line)), QString::fromUtf8(c.escaped)) << c.line;
}

TEST(BatchCommandLine, EveryArgumentIsQuotedAndTheWholeLineEscaped)
{
    struct Case {
        const char *situation;
        QStringList arguments;
        const char *line; // empty: refused
    };
    const QList<Case> cases = {
        {"an address with cmd's characters stays inside its quotes",
         {QStringLiteral("https://x.org/watch?v=a&calc"), QStringLiteral("-o"), QStringLiteral("D:\\V\\A & B (%x%)!.avi")},
         R"(^"C:\t\yt.cmd^" ^"https://x.org/watch?v=a^&calc^" ^"-o^" ^"D:\V\A ^& B ^(^%x^%^)^!.avi^")"},
        {"backslashes before the closing quote are doubled", {QStringLiteral("D:\\V\\")}, R"(^"C:\t\yt.cmd^" ^"D:\V\\^")"},
        {"an empty argument stays one", {QString()}, R"(^"C:\t\yt.cmd^" ^"^")"},
        {"a double quote cannot be carried", {QStringLiteral("a\"b")}, ""},
        {"nor a line break", {QStringLiteral("a\nb")}, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Platform::BatchCommandLine(QStringLiteral("C:\\t\\yt.cmd"), c.arguments), QString::fromUtf8(c.line))
            << c.situation;
}

// Judged by the rows, IsBatchProgram looks only at the final extension of the last path part,
// ignoring case. A folder named t.cmd does not count, and neither does a name ending in .cmd.exe.
// HoldsCmdSpecial also counts the quote, space and tab, but none of the address punctuation listed
// below.
TEST(BatchCommandLine, BatchProgramsAndCmdsCharactersAreRecognised)
{
    for (const char *program : {"C:/t/yt-dlp.cmd", "C:/t/YT.BAT", "/t/x.Cmd"})
        EXPECT_TRUE(Platform::IsBatchProgram(QString::fromUtf8(program))) << program;
    for (const char *program : {"C:/t/yt-dlp.exe", "/t/yt-dlp", "/t.cmd/yt-dlp", "/t/yt-dlp.cmd.exe"})
        EXPECT_FALSE(Platform::IsBatchProgram(QString::fromUtf8(program))) << program;
    for (const char *text : {"a&b", "a|b", "a^b", "a%b", "a!b", "a(b", "a)b", "a<b", "a>b", "a\"b", "a b", "a\tb"})
        EXPECT_TRUE(Platform::HoldsCmdSpecial(QString::fromUtf8(text))) << text;
    for (const char *text : {"dQw4w9WgXcQ", "https://www.youtube.com/watch?v=yKNxeF4KMsY", "-_.~:/?=#"})
        EXPECT_FALSE(Platform::HoldsCmdSpecial(QString::fromUtf8(text))) << text;
}

// The fixture adds nothing to TIsolatedTest. The test uses its temporary folder for the fake tool
// and as a current folder.
class FindProgramTest : public TIsolatedTest
{
};

TEST_F(FindProgramTest, PathsMustExistAndBareNamesAreSearchedOnThePath)
{
    const QString tools = Path(QStringLiteral("tools"));
    // The fake tool is a shell script that only its owner may run; its being there and executable
    // is what FindProgram is expected to find.
    WriteFile(tools + QStringLiteral("/yt-dlp"), "#!/bin/sh\nexit 0\n");
    QFile::setPermissions(tools + QStringLiteral("/yt-dlp"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // PATH is saved and replaced by the tools folder alone, so a bare name can only resolve to the
    // fake tool.
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(tools));

    EXPECT_EQ(Platform::FindProgram(tools + QStringLiteral("/yt-dlp")), tools + QStringLiteral("/yt-dlp"));
    EXPECT_EQ(Platform::FindProgram(QStringLiteral("yt-dlp")), tools + QStringLiteral("/yt-dlp"));
    // A name with a folder part is checked where it points and gives an empty result when nothing
    // is there. A bare name is searched on PATH, and an empty name gives an empty result.
    EXPECT_EQ(Platform::FindProgram(tools + QStringLiteral("/youtube-dl")), QString());
    EXPECT_EQ(Platform::FindProgram(QStringLiteral("youtube-dl")), QString());
    EXPECT_EQ(Platform::FindProgram(QString()), QString());
    // a relative path counts from the current folder, not from the search path
    const QString current = QDir::currentPath();
    // With the test folder as the current folder, "tools/yt-dlp" resolves to the absolute path.
    // "./yt-dlp" finds nothing, even though PATH holds a tool of that name, because it names a
    // path rather than a bare name.
    ASSERT_TRUE(QDir::setCurrent(Folder()));
    EXPECT_EQ(Platform::FindProgram(QStringLiteral("tools/yt-dlp")), tools + QStringLiteral("/yt-dlp"));
    EXPECT_EQ(Platform::FindProgram(QStringLiteral("./yt-dlp")), QString());
    // The current folder and PATH are put back so later tests in the process see them unchanged.
    QDir::setCurrent(current);
    qputenv("PATH", path);
}

} // namespace
