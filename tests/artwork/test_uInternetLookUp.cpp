// Identifier look-ups against the service double, stored in the local store.
#include "artwork/uWebTestEnv.h"

#include "common/uConst.h"
#include "config/uSettings.h"
#include "library/uItemList.h"
#include "platform/uPlatform.h"
#include "store/uMusic.h"
#include "store/uQuorDB.h"
#include "store/uTMDB.h"

using namespace QuorTest;

namespace {

class LookUpTest : public TWebTest
{
protected:
    // The base setup runs first. The database file name and the store come next, and the web
    // client is built last.
    void SetUp() override
    {
        TWebTest::SetUp();
        // DBFileName must be set before DBInit, so the store opens at the program path with the
        // ".db3" suffix.
        DBFileName = Platform::ProgramFilePath(QStringLiteral(".db3"));
        // ASSERT_TRUE stops the test here if the store cannot be initialised, so no look-up runs
        // without a database.
        ASSERT_TRUE(DBInit());
        // Every dataChanged on the list appends the HCA text of the changed row, so shown records,
        // in order, the state texts a look-up paints while it works. Only the first index of the
        // changed range is read.
        QObject::connect(&list, &QAbstractItemModel::dataChanged,
                         [this](const QModelIndex &from) { shown.append(list.Item(from.row()).HCA); });
        client = Client(cRefererMusicBrainz);
    }
    // Returns the row of the item just appended. With one item already in the list, Count becomes
    // 2 and the returned row is 1.
    int Add(const TDBData &item)
    {
        list.Append(item);
        return list.Count() - 1;
    }
    // Reads a canned reply stored under "compact/", so a test can edit the text before serving it.
    QString Compact(const char *name) const { return Reply(QStringLiteral("compact/") + QLatin1String(name)); }

    // The list the look-ups read from and write to; rows are addressed by the index that Add
    // returns.
    TItemList list;
    QStringList shown; // HCA each time the row was repainted
    // Passed by reference to every look-up in this file.
    std::unique_ptr<TWebClient> client;
};

// Wraps text as a UTF-8 body with status 200, a JSON content type and no extra headers.
TCannedReply Json(const QString &text)
{
    return TCannedReply{200, text.toUtf8(), "application/json", {}};
}

// ---------------------------------------------------------------------------
// Collections

TEST_F(LookUpTest, CollectionIdAndPosterAreFoundAndStored)
{
    // With ID "-" and no Add, the look-up has no TMDB id for this name and has to search.
    const int row = Add(TDBData{.ID = QStringLiteral("-"), .Name = QStringLiteral("The Avengers Collection")});
    EXPECT_TRUE(LookUpCollectionID(*client, list, row));

    // The found TMDB id goes into Add and not ID, and the row's state ends as cStateMissing. The
    // first repaint shows the progress text.
    EXPECT_EQ(list.Item(row).Add, QStringLiteral("86311"));
    EXPECT_EQ(list.Item(row).HCA, cStateMissing);
    EXPECT_EQ(shown.first(), QStringLiteral("Get TMDB ID..."));
    EXPECT_EQ(GetTMDBID(QStringLiteral("The Avengers Collection"), QString()), QStringLiteral("86311"));
    // The poster is stored with the search result and is found here by the lower-case name.
    EXPECT_TRUE(GetPoster(QStringLiteral("the avengers collection")).endsWith(QStringLiteral("/yFSIUVTCvgYrpalUktulvk3Gi5Y.jpg")));

    const QList<TRecordedRequest> sent = server.RequestsTo(QStringLiteral("/tmdb/"));
    // One request gives both the id and the poster path, so there is no second request for the
    // poster.
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].path, QStringLiteral("/tmdb/3/search/collection"));
    // Spaces in the name are sent as '+', and the query parameter comes before the key.
    EXPECT_EQ(sent[0].query, QStringLiteral("query=The+Avengers+Collection&api_key=3a14b46d6bea1d81caa49e6ebedb22d4"));
    // mid(1) skips the first log line; the rest gives the order of search, id, stored result and
    // poster.
    EXPECT_EQ(LogTexts().mid(1), (QStringList{
                                      QStringLiteral("- TMDB ID for The Avengers Collection unknown, try to search..."),
                                      QStringLiteral("- First TMDB ID: 86311"),
                                      QStringLiteral("- TMDB ID found The Avengers Collection - 86311"),
                                      QStringLiteral("- First TMDB ID: /yFSIUVTCvgYrpalUktulvk3Gi5Y.jpg"),
                                  }));
}

TEST_F(LookUpTest, KnownCollectionIdIsNotSearched)
{
    // The id is already in Add, so the look-up succeeds from the row alone.
    const int row = Add(TDBData{.Name = QStringLiteral("The Avengers Collection"), .Add = QStringLiteral("86311")});
    EXPECT_TRUE(LookUpCollectionID(*client, list, row));
    EXPECT_TRUE(server.Requests().isEmpty());
    EXPECT_TRUE(LogTexts().contains(QStringLiteral("- TMDB ID for The Avengers Collection - 86311")));
}

TEST_F(LookUpTest, CollectionNameIsSanitisedForTheQuery)
{
    // The reply matches only the sanitised query and has its id changed to 9485, so the stored
    // 9485 proves that this route was taken.
    server.Serve(QStringLiteral("/tmdb/3/search/collection"),
                 {{QStringLiteral("query"), QStringLiteral("Fast and Furious (Collection)")}},
                 Json(Compact("tmdb-search-collection-avengers.json").replace(QStringLiteral("\"id\":86311"), QStringLiteral("\"id\":9485"))));
    // Here "&" must become "and", and the square brackets must become round ones.
    const int row = Add(TDBData{.Name = QStringLiteral("Fast & Furious [Collection]")});
    EXPECT_TRUE(LookUpCollectionID(*client, list, row));
    EXPECT_EQ(list.Item(row).Add, QStringLiteral("9485"));
    const QList<TRecordedRequest> sent = server.RequestsTo(QStringLiteral("/tmdb/"));
    ASSERT_EQ(sent.size(), 1);
    // Only the start of the query is pinned, so the key does not matter for this check.
    EXPECT_TRUE(sent[0].query.startsWith(QStringLiteral("query=Fast+and+Furious+(Collection)&api_key="))) << qPrintable(sent[0].query);
}

TEST_F(LookUpTest, ReplyWithoutPosterStillStoresTheId)
{
    QString reply = Compact("tmdb-search-collection-avengers.json");
    // Removes the poster field from the reply text, including its leading comma.
    reply.replace(QStringLiteral(",\"poster_path\":\"/yFSIUVTCvgYrpalUktulvk3Gi5Y.jpg\""), QString());
    // Confirms that the replacement matched. Without it the test would also pass on a reply that
    // still had a poster.
    ASSERT_FALSE(reply.contains(QStringLiteral("poster_path")));
    server.Serve(QStringLiteral("/tmdb/3/search/collection"), {}, Json(reply));
    const int row = Add(TDBData{.Name = QStringLiteral("The Avengers Collection")});

    EXPECT_TRUE(LookUpCollectionID(*client, list, row));
    EXPECT_EQ(GetTMDBID(QStringLiteral("The Avengers Collection"), QString()), QStringLiteral("86311"));
    EXPECT_TRUE(GetPoster(QStringLiteral("The Avengers Collection")).isEmpty());
}

TEST_F(LookUpTest, CollectionNotFoundStoresNothing)
{
    const int row = Add(TDBData{.Name = QStringLiteral("No Such Collection")});
    // A miss returns false, leaves Add empty and stores no id. The state still ends as
    // cStateMissing.
    EXPECT_FALSE(LookUpCollectionID(*client, list, row));
    EXPECT_TRUE(list.Item(row).Add.isEmpty());
    EXPECT_EQ(list.Item(row).HCA, cStateMissing);
    EXPECT_TRUE(GetTMDBID(QStringLiteral("No Such Collection"), QString()).isEmpty());
    EXPECT_TRUE(LogTexts().contains(QStringLiteral("- TMDB ID for No Such Collection not found...")));
}

TEST_F(LookUpTest, CollectionRequestErrorIsLogged)
{
    // ServeOnce answers only the next request with 503. The error line carries the service, the
    // row's ID, the name and the status reason text.
    server.ServeOnce(QStringLiteral("/tmdb/3/search/collection"), {503, "down", "text/plain", {{"Retry-After", "3600"}}});
    const int row = Add(TDBData{.ID = QStringLiteral("7"), .Name = QStringLiteral("The Avengers Collection")});
    EXPECT_FALSE(LookUpCollectionID(*client, list, row));
    EXPECT_EQ(LogLinesOfType('E'),
              QStringList{QStringLiteral("- HTTP Exception for TMDB 7 The Avengers Collection [Service Unavailable]")});
}

// ---------------------------------------------------------------------------
// Music

TEST_F(LookUpTest, ArtistIdFromTheAudioDB)
{
    // TheAudioDB answers first, so MusicBrainz is not asked. For music the found id replaces ID
    // itself, where a collection's id goes into Add.
    const int row = Add(TDBData{.ID = QStringLiteral("1234"), .Name = QStringLiteral("Coldplay")});
    EXPECT_TRUE(LookUpMusicBrainzID(*client, list, row, gdbMusic));

    EXPECT_EQ(list.Item(row).ID, QStringLiteral("cc197bad-dc9c-440d-a5b5-d52ba2e14234"));
    EXPECT_EQ(GetMID(QStringLiteral("Coldplay"), QString(), gdbMusic), QStringLiteral("cc197bad-dc9c-440d-a5b5-d52ba2e14234"));
    EXPECT_TRUE(server.RequestsTo(QStringLiteral("/musicbrainz/")).isEmpty());
    const QList<TRecordedRequest> sent = server.RequestsTo(QStringLiteral("/audiodb/"));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].path, QStringLiteral("/audiodb/api/v1/json/871906/search.php"));
    EXPECT_EQ(sent[0].query, QStringLiteral("s=Coldplay"));
    // "[A]" marks the TheAudioDB step, and "[M]" marks the MusicBrainz step (see the fallback test
    // below).
    EXPECT_EQ(shown.first(), QStringLiteral("Get Musicbrainz ID... [A]"));
    EXPECT_EQ(list.Item(row).HCA, cStateMissing);
    EXPECT_TRUE(LogTexts().contains(QStringLiteral("- Musicbrainz ID found Coldplay - cc197bad-dc9c-440d-a5b5-d52ba2e14234")));
}

TEST_F(LookUpTest, LongIdIsNeverSearchedShortOneIs)
{
    // An ID already in the full hyphenated form is kept, with no request made.
    const int known = Add(TDBData{.ID = QStringLiteral("cc197bad-dc9c-440d-a5b5-d52ba2e14234"), .Name = QStringLiteral("Coldplay")});
    EXPECT_TRUE(LookUpMusicBrainzID(*client, list, known, gdbMusic));
    EXPECT_TRUE(server.Requests().isEmpty());

    // A nine-character ID is searched and replaced. Requests counts everything sent so far, which
    // is only this one.
    const int shortID = Add(TDBData{.ID = QStringLiteral("123456789"), .Name = QStringLiteral("Madonna")});
    EXPECT_TRUE(LookUpMusicBrainzID(*client, list, shortID, gdbMusic));
    EXPECT_EQ(list.Item(shortID).ID, QStringLiteral("79239441-bfd5-4981-a70c-55c3f15c1287"));
    EXPECT_EQ(server.Requests().size(), 1);
}

TEST_F(LookUpTest, NullIdAtTheAudioDBFallsBackToMusicBrainz)
{
    // Turns the quoted id in the Madonna reply into a JSON null. The ASSERT confirms that the
    // replacement matched before the reply is served for "NOFX".
    const QString nullMBID = Compact("theaudiodb-search-madonna.escaped.json")
                                 .replace(QStringLiteral("\"79239441-bfd5-4981-a70c-55c3f15c1287\""), QStringLiteral("null"));
    ASSERT_TRUE(nullMBID.contains(QStringLiteral("\"strMusicBrainzID\":null")));
    server.Serve(QStringLiteral("/audiodb/api/v1/json/871906/search.php"), {{QStringLiteral("s"), QStringLiteral("NOFX")}},
                 Json(nullMBID));
    const int row = Add(TDBData{.ID = QStringLiteral("77"), .Name = QStringLiteral("NOFX")});

    // A null id from TheAudioDB is not taken. The look-up falls back to MusicBrainz, repaints
    // "[M]" after "[A]", and stores the MusicBrainz id.
    EXPECT_TRUE(LookUpMusicBrainzID(*client, list, row, gdbMusic));
    EXPECT_EQ(list.Item(row).ID, QStringLiteral("dcaa4f81-bfb7-44eb-8594-4e74f004b6e4"));
    EXPECT_EQ(shown.mid(0, 2), (QStringList{QStringLiteral("Get Musicbrainz ID... [A]"), QStringLiteral("Get Musicbrainz ID... [M]")}));
    const QList<TRecordedRequest> sent = server.RequestsTo(QStringLiteral("/musicbrainz/"));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].path, QStringLiteral("/musicbrainz/ws/2/artist/"));
    // The artist name is sent quoted, inside an artist: field of the query.
    EXPECT_EQ(sent[0].Param(QStringLiteral("query")), QStringLiteral("artist:\"NOFX\""));
}

TEST_F(LookUpTest, AlbumIdFromMusicBrainzReleaseGroups)
{
    // For albums, Add holds "artist|album". The two halves become the s and a parameters at
    // TheAudioDB and the artist and release fields at MusicBrainz.
    const int row = Add(TDBData{.ID = QStringLiteral("5"), .Name = QStringLiteral("Empire"), .Add = QStringLiteral("Kasabian|Empire")});
    EXPECT_TRUE(LookUpMusicBrainzID(*client, list, row, gdbMusicAlbums));

    EXPECT_EQ(list.Item(row).ID, QStringLiteral("6f33e0f0-cde2-38f9-9aee-2c60af8d1a61"));
    // The album id is stored under the album kind. GetMID looks it up by album name with that
    // kind.
    EXPECT_EQ(GetMID(QStringLiteral("Empire"), QString(), gdbMusicAlbums), QStringLiteral("6f33e0f0-cde2-38f9-9aee-2c60af8d1a61"));
    const QList<TRecordedRequest> audioDB = server.RequestsTo(QStringLiteral("/audiodb/"));
    ASSERT_EQ(audioDB.size(), 1);
    EXPECT_EQ(audioDB[0].path, QStringLiteral("/audiodb/api/v1/json/871906/searchalbum.php"));
    EXPECT_EQ(audioDB[0].query, QStringLiteral("s=Kasabian&a=Empire"));
    const QList<TRecordedRequest> musicBrainz = server.RequestsTo(QStringLiteral("/musicbrainz/"));
    ASSERT_EQ(musicBrainz.size(), 1);
    EXPECT_EQ(musicBrainz[0].Param(QStringLiteral("query")), QStringLiteral("artist:\"Kasabian\" AND release:\"Empire\""));
}

TEST_F(LookUpTest, ArtistNotFoundAnywhereStoresNothing)
{
    // The name's "&" is sent as "and", and spaces as '+' (see the query check below).
    const int row = Add(TDBData{.ID = QStringLiteral("9"), .Name = QStringLiteral("Nobody & Co")});
    EXPECT_FALSE(LookUpMusicBrainzID(*client, list, row, gdbMusic));
    // On a miss the row keeps its old ID. GetMID finds nothing and hands back the default it was
    // given.
    EXPECT_EQ(list.Item(row).ID, QStringLiteral("9"));
    EXPECT_EQ(GetMID(QStringLiteral("Nobody & Co"), QStringLiteral("default"), gdbMusic), QStringLiteral("default"));
    EXPECT_EQ(server.RequestsTo(QStringLiteral("/audiodb/"))[0].query, QStringLiteral("s=Nobody+and+Co"));
    EXPECT_TRUE(LogTexts().contains(QStringLiteral("- Musicbrainz ID for Nobody & Co not found...")));
}

TEST_F(LookUpTest, ValuesThatAreNoMusicBrainzIdAreNotTaken)
{
    const QString madonna = Compact("theaudiodb-search-madonna.escaped.json");
    const QString realID = QStringLiteral("79239441-bfd5-4981-a70c-55c3f15c1287");
    ASSERT_TRUE(madonna.contains(realID));
    // Each case puts a value in place of the real id that must not be stored as a MusicBrainz id.
    const struct {
        const char *situation;
        QString audioDB;     // what TheAudioDB's strMusicBrainzID holds
        // MusicBrainz is always asked after TheAudioDB's value is rejected.
        QString musicBrainz; // what the first id attribute at MusicBrainz holds; empty: none found
    } cases[] = {
        {"a path and a query at TheAudioDB", QStringLiteral("../../x?y=1"), QString()},
        {"a braced UUID at TheAudioDB", QLatin1Char('{') + realID + QLatin1Char('}'), QString()},
        {"a path at both services", QStringLiteral("../../x?y=1"), QStringLiteral("../../music/x")},
    };
    for (const auto &c : cases) {
        // Serving again for the same query replaces the earlier reply, so each pass sees its own
        // value.
        server.Serve(QStringLiteral("/audiodb/api/v1/json/871906/search.php"), {{QStringLiteral("s"), QStringLiteral("Madonna")}},
                     Json(QString(madonna).replace(realID, c.audioDB)));
        // When the case gives no MusicBrainz value, the MusicBrainz reply is left as it was served
        // before.
        if (!c.musicBrainz.isEmpty())
            server.Serve(QStringLiteral("/musicbrainz/ws/2/artist/"), {},
                         {200, "<metadata><artist-list count=\"1\"><artist id=\"" + c.musicBrainz.toUtf8()
                                   + "\" type=\"Person\"></artist></artist-list></metadata>",
                          "application/xml", {}});
        const int row = Add(TDBData{.ID = QStringLiteral("3"), .Name = QStringLiteral("Madonna")});

        // A rejected value gives false, keeps ID "3", stores nothing and logs the value it
        // refused.
        EXPECT_FALSE(LookUpMusicBrainzID(*client, list, row, gdbMusic)) << c.situation;
        EXPECT_EQ(list.Item(row).ID, QStringLiteral("3")) << c.situation;
        EXPECT_EQ(GetMID(QStringLiteral("Madonna"), QStringLiteral("default"), gdbMusic), QStringLiteral("default"))
            << c.situation;
        EXPECT_TRUE(LogTexts().contains(QStringLiteral("- Musicbrainz ID for Madonna rejected: ") + c.audioDB))
            << c.situation;
        EXPECT_EQ(server.RequestsTo(QStringLiteral("/musicbrainz/")).size(), 1) << c.situation << ": asked next";
        // Requests are cleared per pass, so each pass counts its own MusicBrainz request. The log
        // is not cleared.
        server.ClearRequests();
    }
    // In the third case the value from MusicBrainz is refused too.
    EXPECT_TRUE(LogTexts().contains(QStringLiteral("- Musicbrainz ID for Madonna rejected: ../../music/x")));
    // One "not found" line per pass, since every case ends without an id.
    EXPECT_EQ(LogTexts().filter(QStringLiteral("- Musicbrainz ID for Madonna not found...")).size(), 3);
}

TEST_F(LookUpTest, AudioDBErrorIsLoggedAndMusicBrainzStillAsked)
{
    server.ServeOnce(QStringLiteral("/audiodb/api/v1/json/871906/search.php"), {404, "gone", "text/plain", {}});
    const int row = Add(TDBData{.ID = QStringLiteral("77"), .Name = QStringLiteral("NOFX")});
    EXPECT_TRUE(LookUpMusicBrainzID(*client, list, row, gdbMusic));
    EXPECT_EQ(list.Item(row).ID, QStringLiteral("dcaa4f81-bfb7-44eb-8594-4e74f004b6e4"));
    EXPECT_EQ(LogLinesOfType('E'), QStringList{QStringLiteral("- HTTP Exception for AudioDB MBID 77 NOFX [Not Found]")});
}

TEST_F(LookUpTest, AFailingTheAudioDBLookUpLeavesNoKeyInTheLog)
{
    // Keys nothing else in a log line could contain.
    FanartAPIKey = QStringLiteral("fanart-k3y-0a1b");
    TMDBAPIKey = QStringLiteral("tmdb-k3y-2c3d");
    AudioDBAPIKey = QStringLiteral("audiodb-k3y-4e5f");
    LastFMAPIKey = QStringLiteral("lastfm-k3y-6a7b");
    PersonalAPIKey = QStringLiteral("personal-k3y-8c9d");
    // The key sits in the path, so masking must cover path segments as well as query values.
    const QString keyPath = QStringLiteral("/api/v1/json/") + AudioDBAPIKey;
    const struct {
        const char *situation;
        std::function<void()> arrange;
        QString refusal; // the error line that names the address
    } cases[] = {
        {"the TheAudioDB address is refused",
         [this] { AudioDBURL = QStringLiteral("ftp://127.0.0.1:%1/audiodb").arg(server.Port()); },
         QStringLiteral("- Address refused (only http and https are fetched): ftp://127.0.0.1:%1/audiodb/api/v1/json/***/search.php?s=Coldplay")
             .arg(server.Port())},
        {"TheAudioDB redirects to a refused address",
         [this, keyPath] {
             // The one reply is a redirect to an ftp address that carries the TheAudioDB key in
             // its path and the other four keys in its query.
             server.ServeOnce(QStringLiteral("/audiodb") + keyPath + QStringLiteral("/search.php"),
                              {302, "", "text/plain",
                               {{"Location", ("ftp://127.0.0.1" + keyPath + "/search.php?k=" + TMDBAPIKey + "&u="
                                              + LastFMAPIKey + "&c=" + PersonalAPIKey + "&f=" + FanartAPIKey)
                                                 .toUtf8()}}});
         },
         QStringLiteral("- Redirect refused (only http and https are fetched): ftp://127.0.0.1/api/v1/json/***/search.php?k=***&u=***&c=***&f=***")},
    };
    for (const auto &c : cases) {
        // Called at the start of each pass, before arrange changes the address or the replies.
        server.UseInSettings();
        c.arrange();
        const int row = Add(TDBData{.ID = QStringLiteral("1"), .Name = QStringLiteral("Coldplay")});
        EXPECT_FALSE(LookUpMusicBrainzID(*client, list, row, gdbMusic)) << c.situation;
        const QStringList errors = LogLinesOfType('E');
        EXPECT_TRUE(errors.contains(c.refusal)) << c.situation << "\n" << qPrintable(errors.join(QLatin1Char('\n')));
    }
    const QString log = LogTexts().join(QLatin1Char('\n'));
    // The whole log is searched after both passes, for every key.
    for (const QString &key : {FanartAPIKey, TMDBAPIKey, AudioDBAPIKey, LastFMAPIKey, PersonalAPIKey})
        EXPECT_FALSE(log.contains(key)) << qPrintable(key) << " in\n" << qPrintable(log);
}

TEST_F(LookUpTest, StopEndsALookUpQuietlyAndSendsNothingMore)
{
    // The job runs; Stop comes when the look-up shows `stopAt` (a repaint,
    // where the window's events run), or before the look-up starts.
    const struct {
        const char *situation;
        TGetDB kind;
        TDBData item;
        QString stopAt; // empty: stopped before
        int audioDBRequests;
    } cases[] = {
        {"artist stopped between TheAudioDB and MusicBrainz", gdbMusic,
         {.ID = QStringLiteral("77"), .Name = QStringLiteral("NOFX"), .HCA = cStateOK},
         QStringLiteral("Get Musicbrainz ID... [M]"), 1},
        {"collection stopped before its search", gdbMoviesCollections,
         {.ID = QStringLiteral("-"), .Name = QStringLiteral("The Avengers Collection"), .HCA = cStateOK}, QString(), 0},
    };
    for (const auto &c : cases) {
        // ProcessBusy marks a running job. ProcessRun false means Stop has already been given.
        ProcessBusy = true;
        // An empty stopAt means the job is stopped before the look-up starts.
        ProcessRun = !c.stopAt.isEmpty();
        const int row = Add(c.item);
        const QMetaObject::Connection stop =
            QObject::connect(&list, &QAbstractItemModel::dataChanged, [&](const QModelIndex &from) {
                // Clears ProcessRun at the repaint that shows stopAt. For the artist case that is
                // the "[M]" step, after TheAudioDB has been asked and before MusicBrainz is.
                if (!c.stopAt.isEmpty() && list.Item(from.row()).HCA == c.stopAt)
                    ProcessRun = false; // the Stop command
            });
        const bool found = c.kind == gdbMoviesCollections ? LookUpCollectionID(*client, list, row)
                                                           : LookUpMusicBrainzID(*client, list, row, c.kind);
        // The handler holds a reference to c, so it must not fire during later passes.
        QObject::disconnect(stop);
        EXPECT_FALSE(found) << c.situation;
        // The row starts as cStateOK and must not be left showing progress or cStateMissing.
        EXPECT_EQ(list.Item(row).HCA, cStateOK) << c.situation << ": the state stays as it was";
        EXPECT_EQ(list.Item(row).ID, c.item.ID) << c.situation;
        EXPECT_TRUE(list.Item(row).Add.isEmpty()) << c.situation;
        EXPECT_EQ(server.RequestsTo(QStringLiteral("/audiodb/")).size(), c.audioDBRequests) << c.situation;
        EXPECT_TRUE(server.RequestsTo(QStringLiteral("/musicbrainz/")).isEmpty()) << c.situation;
        EXPECT_TRUE(server.RequestsTo(QStringLiteral("/tmdb/")).isEmpty()) << c.situation;
        // A stop is not an error, and the next check confirms it is not logged as a miss either.
        EXPECT_TRUE(LogLinesOfType('E').isEmpty()) << c.situation;
        EXPECT_TRUE(LogTexts().filter(QStringLiteral("not found")).isEmpty()) << c.situation;
        // Clears the requests so each pass counts only its own.
        server.ClearRequests();
    }
}

TEST_F(LookUpTest, MusicBrainzIsAskedAtMostOncePerSecond)
{
    for (const char *name : {"Kasabian", "NOFX", "Nobody"})
        LookUpMusicBrainzID(*client, list, Add(TDBData{.ID = QStringLiteral("1"), .Name = QString::fromUtf8(name)}), gdbMusic);
    EXPECT_EQ(server.RequestsTo(QStringLiteral("/musicbrainz/")).size(), 3);
    // The test clock records the pauses asked for: none before the first MusicBrainz request, and
    // 1000 ms before each of the other two.
    EXPECT_EQ(clock.waits, (QList<qint64>{1000, 1000}));
}

} // namespace
