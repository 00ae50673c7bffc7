#include "core/UrlProbe.h"

#include "FakeServices.h"
#include "HttpTestServer.h"
#include "TestMain.h"

#include <QTest>
#include <QTimeZone>

namespace test_urlprobe {

using namespace quorvane;
using namespace quorvane::test;

class TestUrlProbe : public QObject {
    Q_OBJECT

    ProbeResult probe(UrlProbe &probe, const QString &text)
    {
        // waitFor runs an event loop until the coroutine ends, so the local server can answer
        // while the slot waits.
        return QCoro::waitFor(probe.CheckURL(text));
    }

private slots:
    void normalises_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("bare host") << "example.com/a" << "http://example.com/a";
        QTest::newRow("capital scheme kept") << "HTTP://Example.com" << "HTTP://Example.com";
        QTest::newRow("https") << "https://example.com" << "https://example.com";
        QTest::newRow("scheme after words") << "see http://example.com" << "see http://example.com";
        // ftp is not recognised, so the prefix is added in front of it.
        QTest::newRow("ftp gets prefix") << "ftp://host/file" << "http://ftp://host/file";
        QTest::newRow("case of text kept") << "Example.COM" << "http://Example.COM";
        QTest::newRow("empty") << "" << "http://";
        QTest::newRow("spaces kept") << "two words" << "http://two words";
    }
    void normalises()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(NormaliseURL(text), expected);
    }

    void hostOfUrl_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("host");
        QTest::newRow("plain") << "http://www.example.com/path" << "www.example.com";
        QTest::newRow("user, password, port, query, fragment")
            << "https://user:pw@host.example.org:8080/p?q=1#frag" << "host.example.org";
        // The host starts after the last '@' in the authority.
        QTest::newRow("at sign in password") << "http://a@b:c@host.net/" << "host.net";
        QTest::newRow("query without path") << "http://host.net?x=/y" << "host.net";
        QTest::newRow("fragment without path") << "http://host.net#top" << "host.net";
        // The brackets of an IPv6 host are stripped, and the port after them is dropped.
        QTest::newRow("ipv6") << "http://[2001:db8::1]:8080/x" << "2001:db8::1";
        QTest::newRow("ipv6 with user") << "http://u@[::1]/" << "::1";
        // After "//", a backslash ends the host just as '/' does.
        QTest::newRow("backslashes after scheme") << "http://host.net\\path\\x" << "host.net";
        // Once a slash of "//" is a backslash, no host is found.
        QTest::newRow("backslash before host") << "http:/\\host.net/" << "";
        QTest::newRow("two backslashes are no scheme") << "http:\\\\host.net\\x" << "";
        QTest::newRow("no scheme") << "www.example.com/path" << "";
        QTest::newRow("mail link") << "mailto:someone@example.com" << "";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("host only") << "http://localhost" << "localhost";
        // An empty authority gives an empty host.
        QTest::newRow("empty authority") << "file:///etc/hosts" << "";
    }
    void hostOfUrl()
    {
        QFETCH(QString, url);
        QFETCH(QString, host);
        QCOMPARE(GetURLHost(url), host);
    }

    void answersByFinalStatus_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("200") << QByteArray("/ok") << true;
        // A redirect with no Location is judged as it stands and is accepted, though it is not
        // 200.
        QTest::newRow("302 without Location") << QByteArray("/found") << true;
        QTest::newRow("301 to a 200") << QByteArray("/moved") << true;
        QTest::newRow("302 to a 404") << QByteArray("/found-gone") << false;
        QTest::newRow("404") << QByteArray("/gone") << false;
        QTest::newRow("500") << QByteArray("/broken") << false;
    }
    void answersByFinalStatus()
    {
        QFETCH(QByteArray, path);
        QFETCH(bool, accepted);
        HttpTestServer server;
        server.answer("/ok", {200, {}, QByteArray(100000, 'x')});
        server.answer("/found", {302, {}, {}});
        server.answer("/moved", {301, {{"Location", server.url("/ok").toLatin1()}}, {}});
        // A relative Location resolves against the same server, then its 404 decides.
        server.answer("/found-gone", {302, {{"Location", "/gone"}}, {}});
        server.answer("/gone", {404, {}, {}});
        server.answer("/broken", {500, {}, {}});
        FakeConnectivity online;
        UrlProbe urlProbe(online);
        const ProbeResult result = probe(urlProbe, server.url(path));
        QCOMPARE(result.accepted, accepted);
        // The URL recorded is the one asked for, not a redirect target, both on the result and on
        // the probe.
        QCOMPARE(result.LastCheckedURL, server.url(path));
        QCOMPARE(urlProbe.LastCheckedURL, server.url(path));
        QCOMPARE(server.requests().first().method, QByteArray("GET"));
        QCOMPARE(server.requests().first().headers.value("user-agent"), QByteArray("InetURL:/1.0"));
    }

    void probesTextWithoutSchemeOverHttp()
    {
        HttpTestServer server;
        server.answer("/page", {200, {}, {}});
        FakeConnectivity online;
        UrlProbe urlProbe(online);
        const QString text = QStringLiteral("127.0.0.1:%1/page").arg(server.port());
        const ProbeResult result = probe(urlProbe, text);
        QVERIFY(result.accepted);
        QCOMPARE(result.LastCheckedURL, QStringLiteral("http://") + text);
    }

    void transportFailuresAreRejections_data()
    {
        QTest::addColumn<QString>("url");
        QTest::newRow("refused connection") << QStringLiteral("http://127.0.0.1:%1/").arg(closedPort());
        QTest::newRow("name that does not resolve") << QStringLiteral("http://does-not-exist.invalid/");
        // NormaliseURL leaves this text unchanged, so the request fails as a URL.
        QTest::newRow("words with scheme inside") << QStringLiteral("see http://127.0.0.1/");
        QTest::newRow("ftp scheme") << QStringLiteral("ftp://127.0.0.1/");
    }
    void transportFailuresAreRejections()
    {
        QFETCH(QString, url);
        FakeConnectivity online;
        UrlProbe urlProbe(online);
        const ProbeResult result = probe(urlProbe, url);
        QVERIFY(!result.accepted);
        // Even on failure the probe records the normalised URL.
        QCOMPARE(urlProbe.LastCheckedURL, NormaliseURL(url));
    }

    void tlsToPlainPortIsRejected()
    {
        HttpTestServer server;
        server.answer("/", {200, {}, {}});
        FakeConnectivity online;
        UrlProbe urlProbe(online);
        // Five seconds bounds the TLS attempt against a server that speaks plain HTTP.
        urlProbe.setTimeout(std::chrono::seconds(5));
        QVERIFY(!probe(urlProbe, QStringLiteral("https://127.0.0.1:%1/").arg(server.port())).accepted);
    }

    void serverThatNeverAnswersTimesOut()
    {
        HttpTestServer server;
        // Setting the fourth field keeps the server silent on this path, so only the 200 ms
        // timeout can end the probe.
        server.answer("/silent", {200, {}, {}, true});
        FakeConnectivity online;
        UrlProbe urlProbe(online);
        urlProbe.setTimeout(std::chrono::milliseconds(200));
        const ProbeResult result = probe(urlProbe, server.url("/silent"));
        QVERIFY(!result.accepted);
        QCOMPARE(result.LastCheckedURL, server.url("/silent"));
    }

    // A server that asks for a pause is asked once more after it; the second answer
    // decides, as the first would have.
    void pauseAskedForIsKeptOnce_data()
    {
        QTest::addColumn<QList<int>>("statuses");
        QTest::addColumn<QByteArray>("retryAfter");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("requests");
        // 503 and 429 are pauses only with a usable Retry-After. A value of 31 seconds is too long
        // to wait, and 500 is never a pause. The request count shows whether a second request was
        // made.
        QTest::newRow("503, then 200") << QList<int>{503, 200} << QByteArray("1") << true << 2;
        QTest::newRow("429, then 200") << QList<int>{429, 200} << QByteArray("0") << true << 2;
        QTest::newRow("429 twice") << QList<int>{429, 429} << QByteArray("0") << false << 2;
        QTest::newRow("503, then 404") << QList<int>{503, 404} << QByteArray("0") << false << 2;
        QTest::newRow("no Retry-After") << QList<int>{503, 200} << QByteArray() << false << 1;
        QTest::newRow("pause too long") << QList<int>{503, 200} << QByteArray("31") << false << 1;
        QTest::newRow("500 is no pause") << QList<int>{500, 200} << QByteArray("0") << false << 1;
    }
    void pauseAskedForIsKeptOnce()
    {
        QFETCH(QList<int>, statuses);
        QFETCH(QByteArray, retryAfter);
        QFETCH(bool, accepted);
        QFETCH(int, requests);
        HttpTestServer server;
        QList<HttpTestServer::Answer> answers;
        for (int status : statuses) {
            answers.append({status, {}, {}});
            // An empty value leaves the header out entirely, as in the "no Retry-After" row.
            if (!retryAfter.isEmpty())
                answers.last().headers.append({"Retry-After", retryAfter});
        }
        // Successive requests to /busy get the answers in list order.
        server.answerInTurn("/busy", answers);
        FakeConnectivity online;
        UrlProbe urlProbe(online);
        QCOMPARE(probe(urlProbe, server.url("/busy")).accepted, accepted);
        QCOMPARE(server.requests().size(), requests);
    }

    void retryAfterValues_data()
    {
        const QDateTime now(QDate(2024, 12, 13), QTime(14, 5, 9), QTimeZone::utc());
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<qint64>("milliseconds");
        // Whole seconds become milliseconds, with blanks allowed. An HTTP date gives its distance
        // from now: 14:05:29 − 14:05:09 = 20000 ms. A past date gives 0, and a huge count is
        // capped at 9999999 s. Rows with −1 expect no delay.
        QTest::newRow("seconds") << now << QByteArray("12") << qint64(12000);
        QTest::newRow("blanks around") << now << QByteArray(" 3 ") << qint64(3000);
        QTest::newRow("HTTP date") << now << QByteArray("Fri, 13 Dec 2024 14:05:29 GMT") << qint64(20000);
        QTest::newRow("date gone by") << now << QByteArray("Fri, 13 Dec 2024 14:00:00 GMT") << qint64(0);
        QTest::newRow("huge count") << now << QByteArray("99999999999999999999") << qint64(9999999000);
        QTest::newRow("negative") << now << QByteArray("-5") << qint64(-1);
        QTest::newRow("words") << now << QByteArray("soon") << qint64(-1);
        QTest::newRow("empty") << now << QByteArray() << qint64(-1);
    }
    void retryAfterValues()
    {
        QFETCH(QDateTime, now);
        QFETCH(QByteArray, value);
        QFETCH(qint64, milliseconds);
        const std::optional<std::chrono::milliseconds> delay = retryAfterDelay(value, now);
        QCOMPARE(delay ? delay->count() : -1, milliseconds);
    }

    void offlineFollowsValidateClipboard()
    {
        FakeConnectivity offline;
        offline.online = false;
        UrlProbe urlProbe(offline);
        // Offline with validation off, any text is accepted and its normalised form is recorded.
        urlProbe.ValidateClipboard = false;
        ProbeResult result = probe(urlProbe, QStringLiteral("just words"));
        QVERIFY(result.accepted);
        QCOMPARE(urlProbe.LastCheckedURL, QStringLiteral("http://just words"));

        // Offline with validation on, the text is rejected. The result's URL is empty and the
        // probe keeps the URL from the previous check.
        urlProbe.ValidateClipboard = true;
        result = probe(urlProbe, QStringLiteral("example.com"));
        QVERIFY(!result.accepted);
        QVERIFY(result.LastCheckedURL.isEmpty());
        QCOMPARE(urlProbe.LastCheckedURL, QStringLiteral("http://just words"));
    }

private:
    static quint16 closedPort()
    {
        // Port 0 lets the system pick a free port. The server closes when it goes out of scope on
        // return, so the port it had usually refuses connections.
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, 0);
        return server.serverPort();
    }
};

QUORVANE_TEST_GUILESS_MAIN(TestUrlProbe)

} // namespace test_urlprobe

#include "test_urlprobe.moc"
