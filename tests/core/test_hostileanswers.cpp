// Whatever a server sends, every request of the program ends within its limits and holds
// no more than it needs: the probe the status, a plain GET (update page, public address)
// its largest answer.
#include "core/PlainGet.h"
#include "core/UpdatePage.h"
#include "core/UrlProbe.h"

#include "EndlessServer.h"
#include "FakeServices.h"
#include "HttpTestServer.h"
#include "TestMain.h"

#include <QNetworkAccessManager>
#include <QTest>

namespace test_hostileanswers {

using namespace quorvane;
using namespace quorvane::test;
using namespace std::chrono_literals;

namespace {

// Far more than the socket buffers of both ends and any bounded read buffer hold.
constexpr qint64 kUnbounded = 48 * 1024 * 1024;

// Starts a request against a held server and keeps this thread busy, as a long
// validation pass keeps it, while the server sends: the network layer's own thread is
// then the only reader. Answers whether that reader took the unbounded amount, and the
// request's result.
template <typename Task>
auto readWhileBusy(EndlessServer &server, Task task)
{
    [&] { QTRY_VERIFY(server.requested()); }();
    server.hold(false);
    const bool unbounded = server.waitForSent(kUnbounded, 1s);
    return std::make_pair(unbounded, QCoro::waitFor(std::move(task)));
}

} // namespace

class TestHostileAnswers : public QObject {
    Q_OBJECT
private slots:
    void probeReadsTheStatusOnly()
    {
        EndlessServer server("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n");
        server.hold(true);
        FakeConnectivity online;
        UrlProbe probe(online);
        const auto [unbounded, result] = readWhileBusy(server, probe.CheckURL(server.url()));
        QVERIFY2(!unbounded, "the probe's request read an endless body");
        QVERIFY(result.accepted);
    }

    void plainGetHoldsNoMoreThanItsLimit()
    {
        EndlessServer server("HTTP/1.1 200 OK\r\n\r\n");
        server.hold(true);
        QNetworkAccessManager network;
        const auto [unbounded, body] = readWhileBusy(server, plainGet(network, QUrl(server.url()), 30s, 1024 * 1024));
        QVERIFY2(!unbounded, "the request read an endless body");
        QVERIFY(!body);
    }

    // A byte now and then keeps a transfer alive; the time counts from the start.
    void plainGetEndsInTimeAgainstATrickle()
    {
        EndlessServer server("HTTP/1.1 200 OK\r\n\r\n", 50ms);
        QNetworkAccessManager network;
        QVERIFY(!QCoro::waitFor(plainGet(network, QUrl(server.url()), 500ms, 1024 * 1024)));
        QVERIFY(server.sent() > 0);
    }

    void plainGetTakesBodiesUpToItsLimit_data()
    {
        QTest::addColumn<HttpTestServer::Answer>("answer");
        QTest::addColumn<bool>("read");
        QTest::newRow("at the limit") << HttpTestServer::Answer{200, {}, QByteArray(1000, 'x')} << true;
        QTest::newRow("one byte over") << HttpTestServer::Answer{200, {}, QByteArray(1001, 'x')} << false;
        QTest::newRow("error status") << HttpTestServer::Answer{500, {}, QByteArray(10, 'x')} << false;
        // Announced gzip is taken as sent, never unpacked past the limit.
        QTest::newRow("compressed") << HttpTestServer::Answer{200, {{"Content-Encoding", "gzip"}}, QByteArray(10, 'x')}
                                    << true;
    }
    void plainGetTakesBodiesUpToItsLimit()
    {
        QFETCH(HttpTestServer::Answer, answer);
        QFETCH(bool, read);
        HttpTestServer server;
        server.answer("/page", answer);
        QNetworkAccessManager network;
        const std::optional<QByteArray> body = QCoro::waitFor(plainGet(network, QUrl(server.url("/page")), 10s, 1000));
        QCOMPARE(bool(body), read);
        if (read)
            QCOMPARE(*body, answer.body);
        QCOMPARE(server.requests().first().headers.value("accept-encoding"), QByteArray("identity"));
    }

    void versionWithAControlCharacterIsNoVersion_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("member");
        QTest::addColumn<QString>("version");
        const QString marker = kVersionMarker + QStringLiteral("\r\n");
        QTest::newRow("page") << marker + "<p>1.2.3.4</p>" << false << "1.2.3.4";
        QTest::newRow("NUL in the page's version") << marker + QStringLiteral("<p>1.2") + QChar(0) + "3.4</p>" << false
                                                   << "";
        QTest::newRow("tab in the page's version") << marker + "<p>1.2\t3.4</p>" << false << "";
        QTest::newRow("member") << "1.2.3.5" << true << "1.2.3.5";
        QTest::newRow("NUL in the member") << QStringLiteral("1.2") + QChar(0) + "3.5" << true << "";
    }
    void versionWithAControlCharacterIsNoVersion()
    {
        QFETCH(QString, text);
        QFETCH(bool, member);
        QFETCH(QString, version);
        QCOMPARE(publishedVersion(UpdatePageText{text, member}), version);
    }
};

QUORVANE_TEST_GUILESS_MAIN(TestHostileAnswers)

} // namespace test_hostileanswers

#include "test_hostileanswers.moc"
