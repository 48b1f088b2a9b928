// Parameter lines of external programs: splitting by the Windows rules and
// the escaping for cmd.exe.
#include "platform/uProcess.h"

#include <gtest/gtest.h>

namespace {

// One split case: situation names it in the test output, line is what SplitCommandLine receives,
// and arguments are the pieces it must return, in order.
struct TSplitCase {
    const char *situation;
    const char *line;
    std::vector<const char *> arguments;
};

// gtest finds this overload next to the type and uses it to print a case, so a failure names the
// situation instead of dumping the struct's bytes.
void PrintTo(const TSplitCase &c, std::ostream *os)
{
    *os << c.situation;
}

class SplitCommandLineTest : public ::testing::TestWithParam<TSplitCase>
{
};

TEST_P(SplitCommandLineTest, SplitsByTheWindowsRules)
{
    const TSplitCase &c = GetParam();
    QStringList expected;
    // An empty arguments vector gives an empty list, which is what the EmptyLine and OnlyBlanks
    // cases expect.
    for (const char *argument : c.arguments)
        expected.append(QString::fromUtf8(argument));
    EXPECT_EQ(Platform::SplitCommandLine(QString::fromUtf8(c.line)), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SplitCommandLineTest,
    ::testing::Values(
        TSplitCase{"BlanksAndTabsSeparate", "a  b\tc ", {"a", "b", "c"}},
        TSplitCase{"QuotesGroupBlanks", "\"/pics/My Show-1.jpg\" \"/cd/81189.png\" MTV 3",
                   {"/pics/My Show-1.jpg", "/cd/81189.png", "MTV", "3"}},
        TSplitCase{"DoubledQuoteInsideQuotesIsOneQuote", "\"Say \"\"Hi\"\" 1999\" \"PG\"",
                   {"Say \"Hi\" 1999", "PG"}},
        TSplitCase{"TitleEndingInAQuote", "\"Hi\"\"\" x", {"Hi\"", "x"}},
        TSplitCase{"EmptyQuotesAreAnEmptyArgument", "a \"\" b", {"a", "", "b"}},
        TSplitCase{"QuotesInsideAWordJoin", "ab\"c d\"e", {"abc de"}},
        TSplitCase{"BackslashesAreAlwaysThemselves", "\"C:\\Tools\\\" \\\"x", {"C:\\Tools\\", "\\x"}},
        // Shell syntax is text: there is no shell.
        TSplitCase{"ShellCharactersStayText", "\"a; b & $(c) `d` | e > f\"", {"a; b & $(c) `d` | e > f"}},
        TSplitCase{"UnclosedQuoteRunsToTheEnd", "x \"open end", {"x", "open end"}},
        TSplitCase{"LineBreaksAreNoSeparators", "\"a\nb\" c\nd", {"a\nb", "c\nd"}},
        TSplitCase{"EmptyLine", "", {}},
        TSplitCase{"OnlyBlanks", "   ", {}}));

// line is the raw text, and escaped is the exact result EscapeForCmd must return.
struct TCmdCase {
    const char *line;
    const char *escaped;
};

class EscapeForCmdTest : public ::testing::TestWithParam<TCmdCase>
{
};

TEST_P(EscapeForCmdTest, EveryCharacterCmdReadsIsEscaped)
{
    EXPECT_EQ(Platform::EscapeForCmd(QString::fromUtf8(GetParam().line)), QString::fromUtf8(GetParam().escaped));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EscapeForCmdTest,
    ::testing::Values(TCmdCase{"\"C:\\fake.cmd\" \"a b\"", "^\"C:\\fake.cmd^\" ^\"a b^\""},
                      TCmdCase{"x & del y | z > w < v", "x ^& del y ^| z ^> w ^< v"},
                      TCmdCase{"%PATH% !x! ^ (a)", "^%PATH^% ^!x^! ^^ ^(a^)"},
                      // a line break would end the command and start another
                      TCmdCase{"a\r\nb\nc", "a  b c"},
                      TCmdCase{"plain text 123", "plain text 123"}));

} // namespace
