/*
 * Tests fetchPublicIP against a local HttpTestServer. It must answer the string member "ip" of a
 * JSON object and an empty string for every other kind of answer, sending exactly one GET request
 * and following no redirect.
 */
#include "core/PublicIP.h"

#include "HttpTestServer.h"
#include "TestMain.h"

#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QTest>

namespace test_publicip {

using namespace quorvane;
using namespace quorvane::test;
using namespace std::chrono_literals;

class TestPublicIP : public QObject {
    Q_OBJECT
private slots:
    void answersTheMemberIpOrNothing_data()
    {
        QTest::addColumn<HttpTestServer::Answer>("answer");
        QTest::addColumn<QString>("expected");
        // A valid object with an extra member; only "ip" is taken from it.
        const QByteArray json = R"({"ip":"203.0.113.9","city":"Nowhere"})";
        QTest::newRow("good json") << HttpTestServer::Answer{200, {}, json} << QStringLiteral("203.0.113.9");
        QTest::newRow("bad json") << HttpTestServer::Answer{200, {}, R"({"ip":"203.0.113.9")"} << QString();
        QTest::newRow("not an object") << HttpTestServer::Answer{200, {}, R"(["203.0.113.9"])"} << QString();
        QTest::newRow("no member ip") << HttpTestServer::Answer{200, {}, R"({"addr":"203.0.113.9"})"} << QString();
        QTest::newRow("ip not a string") << HttpTestServer::Answer{200, {}, R"({"ip":203})"} << QString();
        QTest::newRow("status 500") << HttpTestServer::Answer{500, {}, json} << QString();
        // This row, named "no answer", relies on the 500 ms limit passed below to end the request
        // with an empty string.
        QTest::newRow("no answer") << HttpTestServer::Answer{200, {}, {}, true} << QString();
        // Leading whitespace is still valid JSON, so the empty result here can only come from the
        // body's size of more than 200 KiB.
        QTest::newRow("huge body") << HttpTestServer::Answer{200, {}, QByteArray(200 * 1024, ' ') + json} << QString();
    }
    void answersTheMemberIpOrNothing()
    {
        QFETCH(HttpTestServer::Answer, answer);
        QFETCH(QString, expected);
        HttpTestServer server;
        server.answer("/json", answer);
        QNetworkAccessManager network;
        QCOMPARE(QCoro::waitFor(fetchPublicIP(network, QUrl(server.url("/json")), 500ms)), expected);
        QCOMPARE(server.requests().size(), 1);
        QCOMPARE(server.requests().first().method, QByteArray("GET"));
    }

    void aRedirectIsNotFollowed()
    {
        HttpTestServer server;
        server.answer("/json", {302, {{"Location", server.url("/elsewhere").toLatin1()}}, {}});
        server.answer("/elsewhere", {200, {}, R"({"ip":"203.0.113.9"})"});
        QNetworkAccessManager network;
        QCOMPARE(QCoro::waitFor(fetchPublicIP(network, QUrl(server.url("/json")))), QString());
        // Only one request reaches the server, so /elsewhere is never fetched.
        QCOMPARE(server.requests().size(), 1);
    }

    void nobodyListening()
    {
        // Opening a listening port and closing it again gives a port where nothing listens. The
        // connection fails, and the answer is empty.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        QNetworkAccessManager network;
        const QUrl url(QStringLiteral("http://127.0.0.1:%1/json").arg(port));
        QCOMPARE(QCoro::waitFor(fetchPublicIP(network, url)), QString());
    }
};

QUORVANE_TEST_GUILESS_MAIN(TestPublicIP)

} // namespace test_publicip

#include "test_publicip.moc"
