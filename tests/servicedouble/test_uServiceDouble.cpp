// The double's own HTTP side, spoken to byte by byte: requests that arrive
// in pieces or several at once, bodies it must read past, and when it keeps
// a connection or closes it.
#include "servicedouble/uServiceDouble.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkProxy>
#include <QTcpSocket>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

using QuorTest::TServiceDouble;

// One reply as the test reads it off the wire; headers stay in arrival order with their names
// exactly as sent.
struct TResponse {
    int status = 0;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    // Case-insensitive lookup where the first match wins; an absent header gives an empty array,
    // which `toLongLong` turns into 0.
    QByteArray Header(const char *name) const
    {
        for (const auto &[key, value] : headers)
            if (key.compare(name, Qt::CaseInsensitive) == 0)
                return value;
        return QByteArray();
    }
};

// Takes the complete responses from the front of `buffer`; `heads` tells for
// each which one answers a HEAD (headers only).
QList<TResponse> TakeResponses(QByteArray &buffer, QList<bool> &heads)
{
    // Takes no more replies than `heads` has entries, so bytes after the last expected reply stay
    // in `buffer`.
    QList<TResponse> responses;
    while (!heads.isEmpty()) {
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        // The header block has not fully arrived yet; the partial bytes stay in `buffer` for the
        // next call.
        if (end < 0)
            break;
        // Splitting on '\n' leaves a '\r' on each line: the status line "HTTP/1.1 404 Not Found\r"
        // still yields "404" as its second word, and header lines are trimmed below.
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        TResponse response;
        response.status = lines.first().split(' ').value(1).toInt();
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            response.headers.append({line.left(colon), line.mid(colon + 1).trimmed()});
        }
        // A reply to HEAD carries a Content-Length but no body, so nothing after the blank line
        // belongs to it.
        const qsizetype length = heads.first() ? 0 : response.Header("Content-Length").toLongLong();
        // Waits for the whole body: with the blank line ending at offset 100 and a length of 10,
        // 114 bytes must be buffered.
        if (buffer.size() < end + 4 + length)
            break;
        response.body = buffer.mid(end + 4, length);
        buffer.remove(0, end + 4 + length);
        heads.removeFirst();
        responses.append(response);
    }
    return responses;
}

struct TExchange {
    QList<TResponse> responses;
    bool closedByServer = false;
};

// Sends `request` in pieces of `piece` bytes (each written on its own), then
// reads until `expected` responses are in and, when `waitForClose`, the
// server has closed the connection.
TExchange Exchange(quint16 port, const QByteArray &request, qsizetype piece, QList<bool> heads, bool waitForClose)
{
    TExchange exchange;
    // Taken before `TakeResponses` starts consuming `heads`.
    const qsizetype expected = heads.size();
    QTcpSocket socket;
    socket.setProxy(QNetworkProxy::NoProxy);
    QByteArray received;
    QEventLoop loop;
    // Runs on every read and on the server's close; the loop ends once all replies are in and, if
    // asked, the close has been seen.
    const auto check = [&] {
        received += socket.readAll();
        exchange.responses += TakeResponses(received, heads);
        if (exchange.responses.size() >= expected && (!waitForClose || exchange.closedByServer))
            loop.quit();
    };
    QObject::connect(&socket, &QTcpSocket::readyRead, check);
    // The close is noted before `check` runs, so a close that follows the last reply can end the
    // wait.
    QObject::connect(&socket, &QTcpSocket::disconnected, [&] {
        exchange.closedByServer = true;
        check();
    });
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    // Guards against a hang: after 10 seconds the loop quits anyway, and the caller's count
    // assertions then fail.
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    qsizetype at = 0;
    // A `std::function` lets the lambda reschedule itself through its own reference. Each piece
    // goes out 1 ms after the last, so the server sees it as a separate arrival. Sending stops at
    // the end of the request or once the server has dropped the connection.
    std::function<void()> sendPiece = [&] {
        if (at >= request.size() || socket.state() != QAbstractSocket::ConnectedState)
            return;
        socket.write(request.mid(at, piece));
        socket.flush();
        // `at` may run past the end on the last piece; the size check above stops it there.
        at += piece;
        QTimer::singleShot(1, &loop, sendPiece);
    };
    QObject::connect(&socket, &QTcpSocket::connected, sendPiece);
    loop.exec();
    // The extra wait lets a server close that wrongly follows a kept-alive reply show up as
    // `closedByServer`.
    if (!waitForClose) {
        // A connection kept open stays open a moment after the replies.
        QTimer::singleShot(200, &loop, &QEventLoop::quit);
        loop.exec();
    }
    QObject::disconnect(&socket, nullptr, nullptr, nullptr); // our own close below is not the server's
    socket.abort();
    return exchange;
}

TEST(ServiceDoubleWire, PipelinedRequestsInPiecesAreAnsweredInOrder)
{
    TServiceDouble server;
    ASSERT_TRUE(server.IsRunning());
    // Five requests: a GET with a custom header, a HEAD, a GET with a 15-byte body that reads like
    // a request line, a GET with a chunked body of one 4-byte chunk, and a GET asking to close.
    const QByteArray requests = "GET /pictures/a.png?size=300 HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Note: first\r\n\r\n"
                                "HEAD /fanart/v3/tv/1 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"
                                // a body on a GET is read past, not taken for the next request
                                "GET /double/requests HTTP/1.1\r\nContent-Length: 15\r\n\r\nGET /x HTTP/1.1"
                                "GET /tmdb/3/search?query=a+b%20c&flag&x=%C3%A9 HTTP/1.1\r\n"
                                "Transfer-Encoding: chunked\r\n\r\n4\r\nGET \r\n0\r\n\r\n"
                                "GET /lastfmsite/music/U2/_/Beautiful+Day HTTP/1.1\r\nConnection: close\r\n\r\n";
    // Byte by byte, in 7-byte pieces that cut across lines and bodies, and all in one write.
    for (const qsizetype piece : {qsizetype(1), qsizetype(7), requests.size()}) {
        server.ClearRequests();
        const TExchange exchange = Exchange(server.Port(), requests, piece, {false, true, false, false, false}, true);
        ASSERT_EQ(exchange.responses.size(), 5) << "pieces of " << piece;
        const QByteArray picture = server.Picture(QStringLiteral("png"), 300);
        EXPECT_EQ(exchange.responses[0].status, 200);
        EXPECT_EQ(exchange.responses[0].Header("Content-Type"), "image/png");
        EXPECT_TRUE(exchange.responses[0].body == picture);
        EXPECT_EQ(exchange.responses[1].status, 404); // fanart.tv's answer for an unknown id, headers only
        EXPECT_GT(exchange.responses[1].Header("Content-Length").toInt(), 0);
        EXPECT_TRUE(exchange.responses[1].body.isEmpty());
        // The count of requests recorded so far, here the GET and the HEAD; this also shows that
        // neither body was parsed as a request.
        EXPECT_EQ(exchange.responses[2].body, "2");
        EXPECT_EQ(exchange.responses[3].status, 200);
        EXPECT_TRUE(exchange.responses[4].body.contains("Beautiful Day")) << exchange.responses[4].body.left(200).data();
        EXPECT_EQ(exchange.responses[4].Header("Connection"), "close");
        EXPECT_TRUE(exchange.closedByServer);

        const QList<QuorTest::TRecordedRequest> seen = server.Requests();
        ASSERT_EQ(seen.size(), 4) << "pieces of " << piece; // /double/requests is not counted
        EXPECT_EQ(seen[0].method, QStringLiteral("GET"));
        EXPECT_EQ(seen[0].Header(QStringLiteral("x-note")), QStringLiteral("first"));
        EXPECT_EQ(seen[1].method, QStringLiteral("HEAD"));
        EXPECT_EQ(seen[2].path, QStringLiteral("/tmdb/3/search"));
        EXPECT_EQ(seen[2].query, QStringLiteral("query=a+b%20c&flag&x=%C3%A9"));
        // '+' and "%20" both decode to a space, a name without '=' gets a null value, and percent
        // escapes decode as UTF-8.
        EXPECT_EQ(seen[2].params, (QList<QPair<QString, QString>>{{QStringLiteral("query"), QStringLiteral("a b c")},
                                                                  {QStringLiteral("flag"), QString()},
                                                                  {QStringLiteral("x"), QStringLiteral("\u00E9")}}));
        EXPECT_EQ(seen[3].path, QStringLiteral("/lastfmsite/music/U2/_/Beautiful+Day")); // "+" stays in a path
    }
}

TEST(ServiceDoubleWire, KeepsOrClosesTheConnectionAsTheRequestAsks)
{
    TServiceDouble server;
    ASSERT_TRUE(server.IsRunning());
    // Each case's `closed` is also passed as `waitForClose`, so an exchange waits for the close
    // only where one is expected.
    const struct {
        const char *situation;
        QByteArray request;
        int status;
        bool closed;
        int recorded;
    } cases[] = {
        {"HTTP/1.1 keeps it", "GET /pictures/a.png HTTP/1.1\r\n\r\n", 200, false, 1},
        {"HTTP/1.0 closes it", "GET /pictures/a.png HTTP/1.0\r\n\r\n", 200, true, 1},
        {"HTTP/1.0 asking to keep it", "GET /pictures/a.png HTTP/1.0\r\nConnection: Keep-Alive\r\n\r\n", 200, false, 1},
        {"only GET and HEAD are served", "POST /pictures/a.png HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc", 405, false, 0},
        {"a request line that is not HTTP", "hello there\r\n\r\n", 400, true, 0},
        {"a header line without a name", "GET /pictures/a.png HTTP/1.1\r\n: x\r\n\r\n", 400, true, 0},
    };
    // `ClearRequests` makes `recorded` count only this case's request.
    for (const auto &c : cases) {
        server.ClearRequests();
        const TExchange exchange = Exchange(server.Port(), c.request, c.request.size(), {false}, c.closed);
        ASSERT_EQ(exchange.responses.size(), 1) << c.situation;
        EXPECT_EQ(exchange.responses[0].status, c.status) << c.situation;
        EXPECT_EQ(exchange.closedByServer, c.closed) << c.situation;
        EXPECT_EQ(server.Requests().size(), c.recorded) << c.situation;
    }
}

} // namespace
