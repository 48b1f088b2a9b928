// The MyFilms catalog reader: the sample catalog of the fixtures, small
// hand-written catalogs for the cases, and broken files.

#include "library/uDB.h"

#include "common/uConst.h"
#include "config/uSettings.h"
#include "fixturelib/uFixtureLibrary.h"
#include "library/uItemList.h"
#include "library/uReaderTest.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <functional>

using namespace QuorTest;
using namespace QuorFixture;

namespace {

// Movies 7, 8 and 11 are listed; 9, 10 and the one outside Contents are not.
const QByteArray cCases = R"(<?xml version="1.0" encoding="UTF-8"?>
<AntMovieCatalog>
  <Catalog>
    <Properties Owner="Test" />
    <Movie Number="1" OriginalTitle="Outside Contents"><IMDB_Id>tt0000001</IMDB_Id></Movie>
    <Contents>
      <Movie Number="7" OriginalTitle="Bare" Year="0"><IMDB_Id>tt0000007</IMDB_Id></Movie>
      <Movie Number="8" OriginalTitle="Two Studios" Year=" 2010 " Source=" \\NAS\Movies\Two.mkv "
             Resolution="720x576" AudioFormat="AC3">
        <imdb_id>tt0000008</imdb_id>
        <Studio> Fox / Warner "Bros." </Studio>
        <Certification>PG</Certification>
      </Movie>
      <Movie Number="9" OriginalTitle="Only In Custom Fields"><CustomFields IMDB_Id="tt0000009" /></Movie>
      <Movie Number="10" OriginalTitle="Empty Id"><IMDB_Id></IMDB_Id></Movie>
      <Movie Number="11" OriginalTitle="No Year" Year=""><IMDB_ID>tt0000011</IMDB_ID><AudioChannelCount>2</AudioChannelCount></Movie>
    </Contents>
  </Catalog>
</AntMovieCatalog>
)";

// Fixture whose Catalog writes the given bytes to mc/MyFilms.xml, overwriting it on each call, and
// whose Lines gives the log lines the reader writes around one catalog.
class CatalogTest : public TReaderTest
{
protected:
    QString Catalog(const QByteArray &content)
    {
        const QString path = Dir(QStringLiteral("mc")) + QStringLiteral("/MyFilms.xml");
        WriteFile(path, content);
        return path;
    }
    // Without `failure` this gives two lines, found and Complete; BrokenCatalogsKeepWhatWasRead
    // uses them as the first and last of three.
    QStringList Lines(const QString &path, const QString &failure = QString()) const
    {
        QStringList lines = {QStringLiteral("  Database: ") + path
                             + QStringLiteral(" found. Getting data for fanart.tv pictures.")};
        if (!failure.isEmpty())
            lines << failure;
        lines << QStringLiteral("  Database: ") + path + QStringLiteral(" Complete.");
        return lines;
    }
};

TEST_F(CatalogTest, SampleCatalogInWindows1252)
{
    MoviesDB = Catalog(ReadFile(FixturePath(QStringLiteral("schemas/myfilms-catalog-sample.xml"))));
    MoviesFolder = Dir(QStringLiteral("art/clearart"));
    // The picture is named by the movie's IMDb id, which is what makes its HCA "OK".
    PlacePicture(MoviesFolder + QStringLiteral("/tt0078748.png"));

    TItemList list;
    EXPECT_TRUE(LoadCatalogItems(gdbMovies, list));
    // Only the first movie has an IMDb id element; the other two keep it in
    // their address or nowhere.
    const std::vector<TDBData> expected = {
        {.ID = QStringLiteral("tt0078748"), .Name = QStringLiteral("Alien"), .HCA = QStringLiteral("OK"),
         .Add = QStringLiteral(R"(1|R 1920x1080 AVC DTS 6 "Brandywine Productions, Twentieth Century Fox")"),
         .Year = QStringLiteral("1979"), .FName = Local(QStringLiteral("D:\\Movies\\Alien (1979)\\Alien (1979).mkv"))},
    };
    EXPECT_EQ(Items(list), expected);
    // Exactly the two lines of Lines: the sample catalog writes no error line.
    EXPECT_EQ(Logged(), Lines(MoviesDB));
    EXPECT_FALSE(ProcessBusy);
}

// Of cCases, movies 7, 8 and 11 are listed in file order, with ids from IMDB_Id, imdb_id and
// IMDB_ID alike. Movie 8 traces how fields are cleaned: Year " 2010 " becomes "2010", the Source
// address is trimmed and mapped by Local, and Studio ` Fox / Warner "Bros." ` is split at " / "
// into "Fox" and "Warner Bros." with its quotes dropped. A missing field stays a quoted blank in
// Add, and Year="0" gives no year.
TEST_F(CatalogTest, MovieElementsAsWritten)
{
    MoviesDB = Catalog(cCases);
    MoviesFolder = Dir(QStringLiteral("art/clearart"));
    MoviesLFolder = Dir(QStringLiteral("art/logo"));
    MoviesBFolder = Dir(QStringLiteral("art/banner"));
    FakeCD = FakeCDMovies = true;
    PlacePicture(MoviesFolder + QStringLiteral("/tt0000008.png"));
    // Movie 8 has a clearart and a banner picture but no logo, so its HCL stays missing.
    PlacePicture(MoviesBFolder + QStringLiteral("/tt0000008.png"));

    TItemList list;
    EXPECT_TRUE(LoadCatalogItems(gdbMovies, list));
    const QString ok = QStringLiteral("OK"), missing = QStringLiteral("-");
    // No banner and no fake-disc state come from a catalog.
    const std::vector<TDBData> expected = {
        {.ID = QStringLiteral("tt0000007"), .Name = QStringLiteral("Bare"), .HCA = missing, .HCL = missing,
         .Add = QStringLiteral(R"(7|" " " " " " " " " ")")},
        {.ID = QStringLiteral("tt0000008"), .Name = QStringLiteral("Two Studios"), .HCA = ok, .HCL = missing,
         .Add = QStringLiteral(R"(8|PG 720x576 " " AC3 " " "Fox" "Warner Bros.")"), .Year = QStringLiteral("2010"),
         .FName = Local(QStringLiteral("\\\\NAS\\Movies\\Two.mkv"))},
        {.ID = QStringLiteral("tt0000011"), .Name = QStringLiteral("No Year"), .HCA = missing, .HCL = missing,
         .Add = QStringLiteral(R"(11|" " " " " " " " 2)")},
    };
    EXPECT_EQ(Items(list), expected);
}

TEST_F(CatalogTest, Windows1252TextWithCrLf)
{
    // Bytes 0x80 and 0xA0 must be read as Windows-1252 does, not as Latin-1, and the CR of each
    // CRLF must not disturb the parse.
    QByteArray content = "<?xml version=\"1.0\" encoding=\"Windows-1252\"?>\r\n"
                         "<AntMovieCatalog><Catalog><Contents>\r\n"
                         "<Movie Number=\"3\" OriginalTitle=\"Am\xE9lie \x80\"><IMDB_Id>tt0211915</IMDB_Id>"
                         "<Studio>Canal\xA0+</Studio></Movie>\r\n"
                         "</Contents></Catalog></AntMovieCatalog>\r\n";
    MoviesDB = Catalog(content);
    TItemList list;
    EXPECT_TRUE(LoadCatalogItems(gdbMovies, list));
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Item(0).Name, QStringLiteral("Am\u00E9lie \u20AC"));
    EXPECT_TRUE(list.Item(0).Add.endsWith(QStringLiteral("\"Canal\u00A0+\"")));
}

// Every label of the Windows-1252 family reads the same text on every
// system, Latin-1 and ASCII labels included (MyFilms writes the system's
// code page whatever the file says).
TEST_F(CatalogTest, Windows1252LabelsReadTheSameText)
{
    // All six labels must give the same text, including the bytes 0x80 and 0x9F, which Latin-1 and
    // ASCII would not map to these characters.
    const std::vector<QByteArray> declarations = {
        R"(<?xml version="1.0" encoding="windows-1252"?>)",
        R"(<?xml version="1.0" encoding="CP1252" standalone="yes"?>)",
        R"(<?xml version='1.0' encoding='ISO-8859-1'?>)",
        R"(<?xml version="1.0" encoding = "iso_8859-1"?>)",
        R"(<?xml version="1.0" encoding="latin1"?>)",
        R"(<?xml version="1.0" encoding="US-ASCII"?>)",
    };
    for (const QByteArray &declaration : declarations) {
        // Names the declaration in any failure of this pass.
        SCOPED_TRACE(declaration.toStdString());
        MoviesDB = Catalog(declaration
                           + "\r\n<AntMovieCatalog><Catalog><Contents>\r\n"
                             "<Movie Number=\"3\" OriginalTitle=\"\x80 Am\xE9lie \x9F\"><IMDB_Id>tt0211915</IMDB_Id></Movie>\r\n"
                             "</Contents></Catalog></AntMovieCatalog>\r\n");
        TItemList list;
        EXPECT_TRUE(LoadCatalogItems(gdbMovies, list));
        ASSERT_EQ(list.Count(), 1);
        EXPECT_EQ(list.Item(0).Name, QStringLiteral("\u20AC Am\u00E9lie \u0178"));
    }
}

struct TBrokenCatalogCase {
    const char *situation;
    QByteArray content;
    // How many movies are listed before the read fails.
    int kept;
};

TEST_F(CatalogTest, BrokenCatalogsKeepWhatWasRead)
{
    // Cuts inside movie 11, so movies 7 and 8 are kept; cutting before movie 9 also keeps two,
    // because 9 and 10 are never listed.
    const qsizetype cut = cCases.indexOf("<AudioChannelCount>");
    const std::vector<TBrokenCatalogCase> cases = {
        {"not XML", QByteArray("Title;Year\nAlien;1979\n"), 0},
        {"cut off inside the last movie", cCases.left(cut), 2},
        {"cut off between movies", cCases.left(cCases.indexOf("<Movie Number=\"9\"")), 2},
        {"an empty file", QByteArray(), 0},
    };
    for (const TBrokenCatalogCase &c : cases) {
        const QString path = Catalog(c.content);
        MoviesDB = path;
        // The log grows over the passes, so only the lines of this pass are checked.
        const qsizetype earlier = Logged().size();
        TItemList list;
        EXPECT_FALSE(LoadCatalogItems(gdbMovies, list)) << c.situation;
        EXPECT_EQ(list.Count(), c.kept) << c.situation;
        const QStringList lines = Logged().mid(earlier);
        // Found line, one "E Open <path> failed ..." line, then the Complete line.
        ASSERT_EQ(lines.size(), 3) << c.situation;
        EXPECT_EQ(lines[0], Lines(path)[0]);
        EXPECT_TRUE(lines[1].startsWith(QStringLiteral("E Open ") + path + QStringLiteral(" failed ")))
            << lines[1].toStdString();
        EXPECT_EQ(lines[2], Lines(path)[1]);
        // A failed read must leave the catalog file as it was.
        EXPECT_EQ(ReadFile(path), c.content) << "the catalog is left as it was";
        EXPECT_FALSE(ProcessBusy);
    }
}

TEST_F(CatalogTest, OnlyMoviesHaveACatalog)
{
    MoviesDB = Catalog(cCases);
    TItemList list;
    // The collections load must clear this entry: the list ends empty after the failure.
    list.Append({.ID = QStringLiteral("old")});
    EXPECT_FALSE(LoadCatalogItems(gdbMoviesCollections, list));
    EXPECT_EQ(list.Count(), 0);
    MoviesDB = Path(QStringLiteral("missing.xml"));
    EXPECT_FALSE(LoadCatalogItems(gdbMovies, list));
    // The collections load logs a not-found line with an empty path, and the missing file is only
    // reported.
    EXPECT_EQ(Logged(), QStringList({QStringLiteral("  Database:  not found."),
                                     QStringLiteral("  Database: ") + MoviesDB + QStringLiteral(" not found.")}));
}

// My Videos holds tt0000007, whose title differs from the catalog's in case and a trailing blank,
// and Heat. Only Heat is added, after the three catalog movies.
TEST_F(CatalogTest, MyVideoAddsMoviesTheCatalogLacks)
{
    TMyVideoDB mv(Dir(QStringLiteral("mpdb")) + QStringLiteral("/VideoDatabaseV5.db3"));
    mv.AddMovie({.imdb = QStringLiteral("tt0000007"), .title = QStringLiteral("BARE ")});
    mv.AddMovie({.imdb = QStringLiteral("tt0113277"), .title = QStringLiteral("Heat")});
    // Closing the builder finishes the database before the reader opens it.
    mv.Close();

    Movies = MoviesAddMV = true;
    DBsFolder = QDir::toNativeSeparators(Dir(QStringLiteral("mpdb")));
    MoviesDB = Catalog(cCases);
    TItemList list;
    EXPECT_TRUE(LoadCatalogItems(gdbMovies, list));
    ASSERT_EQ(list.Count(), 4);
    EXPECT_EQ(list.Item(3).Name, QStringLiteral("Heat"));
    const QStringList lines = Logged();
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines.mid(0, 2), Lines(MoviesDB));
    EXPECT_EQ(lines[2], QStringLiteral("  Database: ") + QDir::toNativeSeparators(mv.Path())
                            + QStringLiteral(" found. Getting data..."));
    EXPECT_FALSE(ProcessBusy);
}

// Catalogs built to exhaust the reader, or beyond what it keeps; the large
// ones are made here.  Each row: what is listed and the error line it writes.

QByteArray WithDocType(const QByteArray &internalSubset, const QByteArray &catalog)
{
    const qsizetype body = catalog.indexOf("<AntMovieCatalog>");
    // The DOCTYPE goes right before the root element, after the XML declaration.
    return catalog.left(body) + "<!DOCTYPE AntMovieCatalog [" + internalSubset + "]>\n" + catalog.mid(body);
}

// Movie 11 of cCases replaced by `movie`.
QByteArray WithMovie11(const QByteArray &movie)
{
    const qsizetype start = cCases.indexOf("<Movie Number=\"11\"");
    // 8 is the length of "</Movie>", so `end` points just past movie 11.
    const qsizetype end = cCases.indexOf("</Movie>", start) + 8;
    return cCases.left(start) + movie + cCases.mid(end);
}

// Well-formed nesting, opening tags first: Nested("b", 2) gives "<b><b></b></b>".
QByteArray Nested(const QByteArray &name, int levels)
{
    return QByteArray("<" + name + ">").repeated(levels) + QByteArray("</" + name + ">").repeated(levels);
}

// An errorLine starting with "Open " marks a walk that ended in failure; any other text is an
// error line written for a skipped movie while the read carries on.
struct THostileCatalogCase {
    const char *situation;
    std::function<QByteArray()> content;
    QStringList listed;   // the ids
    const char *errorLine; // the start of the one error line's text; "": none
};

const QStringList cAllThree = {QStringLiteral("tt0000007"), QStringLiteral("tt0000008"), QStringLiteral("tt0000011")};
const QStringList cFirstTwo = {QStringLiteral("tt0000007"), QStringLiteral("tt0000008")};

const THostileCatalogCase kHostileCatalogs[] = {
    // 600 references to an entity of 4,000 characters: a 2.4 MB title from 5 KB.
    {"EntitiesThatExpandAreNotRead",
     [] {
         // Sizes grow by ten at each level: a is 10 characters, b 100, c 1,000, and d four c's,
         // 4,000.
         return WithDocType("<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
                            "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;\">",
                            WithMovie11("<Movie Number=\"11\" OriginalTitle=\"" + QByteArray("&d;").repeated(600)
                                        + "\"><IMDB_Id>tt0000011</IMDB_Id></Movie>"));
     },
     {}, "Open "},
    {"AnUnusedEntityIsRefusedToo", [] { return WithDocType("<!ENTITY x \"y\">", cCases); }, {}, "Open "},
    {"AParameterEntityIsRefused", [] { return WithDocType("<!ENTITY % p \"y\">", cCases); }, {}, "Open "},
    {"ADocumentTypeWithoutEntitiesIsRead", [] { return WithDocType("<!ELEMENT AntMovieCatalog ANY>", cCases); },
     cAllThree, ""},
    {"DeepNestingInAMovieEndsTheWalk",
     [] { return WithMovie11("<Movie Number=\"11\"><IMDB_Id>tt0000011</IMDB_Id>" + Nested("Extra", 10000) + "</Movie>"); },
     cFirstTwo, "Open "},
    {"DeepNestingInAnIdEndsTheWalk",
     [] { return WithMovie11("<Movie Number=\"11\"><IMDB_Id>tt" + Nested("b", 10000) + "</IMDB_Id></Movie>"); },
     cFirstTwo, "Open "},
    {"DeepNestingAfterTheMoviesEndsTheWalk",
     [] {
         QByteArray content = cCases;
         // The nesting follows every listed movie, so all three are kept, and the walk still ends
         // in an error.
         return content.insert(content.indexOf("</Contents>"), Nested("Group", 10000));
     },
     cAllThree, "Open "},
    {"NestingAsDeepAsRealCatalogsIsRead",
     [] { return WithMovie11("<Movie Number=\"11\"><IMDB_Id>tt0000011</IMDB_Id>" + Nested("Extra", 59) + "</Movie>"); },
     cAllThree, ""},
    {"ATitleOfOverThirtyTwoThousandCharactersSkipsItsMovie",
     [] {
         return WithMovie11("<Movie Number=\"11\" OriginalTitle=\"" + QByteArray(32769, 't')
                            + "\"><IMDB_Id>tt0000011</IMDB_Id></Movie>");
     },
     cFirstTwo, "Movie at line 16 skipped: a field is longer than 32768 characters."},
    {"AStudioTextOfOverThirtyTwoThousandCharactersSkipsItsMovie",
     [] {
         // Neither piece alone passes 32768; the text of the Studio element, child included, is
         // 40,000 characters.
         return WithMovie11("<Movie Number=\"11\"><IMDB_Id>tt0000011</IMDB_Id><Studio>" + QByteArray(20000, 's')
                            + "<b>" + QByteArray(20000, 's') + "</b></Studio></Movie>");
     },
     cFirstTwo, "Movie at line 16 skipped"},
    {"ATitleOfThirtyTwoThousandCharactersIsKept",
     [] {
         return WithMovie11("<Movie Number=\"11\" OriginalTitle=\"" + QByteArray(32768, 't')
                            + "\"><IMDB_Id>tt0000011</IMDB_Id></Movie>");
     },
     cAllThree, ""},
};

// Lets gtest print a case by its situation instead of its std::function.
void PrintTo(const THostileCatalogCase &c, std::ostream *os)
{
    *os << c.situation;
}

class HostileCatalogTest : public CatalogTest, public ::testing::WithParamInterface<THostileCatalogCase>
{
};

TEST_P(HostileCatalogTest, ListsWhatIsSoundAndSaysWhatItRefused)
{
    const THostileCatalogCase &c = GetParam();
    MoviesDB = Catalog(c.content());
    TItemList list;
    // A walk that ended in an error reports failure, whatever it listed.
    const bool failed = QLatin1String(c.errorLine).startsWith(QLatin1String("Open "));
    // The load succeeds only when something is listed and the walk did not end in an "Open "
    // error; a skipped movie alone does not make it fail.
    EXPECT_EQ(LoadCatalogItems(gdbMovies, list), !c.listed.isEmpty() && !failed);
    QStringList ids;
    for (int i = 0; i < list.Count(); ++i)
        ids.append(list.Item(i).ID);
    EXPECT_EQ(ids, c.listed);
    for (int i = 0; i < list.Count(); ++i)
        EXPECT_LE(list.Item(i).Name.size(), 32768);
    // Only log lines starting with "E " count as error lines.
    const QStringList errors = Logged().filter(QRegularExpression(QStringLiteral("^E ")));
    if (*c.errorLine == 0) {
        EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join(QLatin1Char('\n')));
    } else {
        ASSERT_EQ(errors.size(), 1) << qPrintable(errors.join(QLatin1Char('\n')));
        EXPECT_TRUE(errors[0].startsWith(QStringLiteral("E ") + QLatin1String(c.errorLine))) << qPrintable(errors[0]);
    }
}

// Each instance is named by its situation, and every situation is written as letters only, as
// gtest requires of a test name.
INSTANTIATE_TEST_SUITE_P(Cases, HostileCatalogTest, ::testing::ValuesIn(kHostileCatalogs),
                         [](const ::testing::TestParamInfo<THostileCatalogCase> &info) {
                             return std::string(info.param.situation);
                         });

} // namespace
