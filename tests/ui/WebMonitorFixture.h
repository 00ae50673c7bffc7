// What the tests of the integrated browser share: the windows as the program makes them,
// the steps a user takes, and the local site their pages come from.
#pragma once

#include "ui/browser/WebMonitor.h"

#include "core/HistoryModel.h"
#include "core/PreferencesFile.h"
#include "core/SortURLList.h"
#include "core/UrlListModel.h"
#include "core/WebAddress.h"
#include "platform/BrowserEngine.h"
#include "ui/history/CaptureHistory.h"
#include "ui/main/Main.h"
#include "ui/widgets/PanelStatusBar.h"
#include "ui/widgets/WidestText.h"

#include "HttpTestServer.h"
#include "MainWindows.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QTimer>
#include <QScreen>
#include <QSignalSpy>
#include <QSlider>
#include <QStatusBar>
#include <QTcpServer>
#include <QTest>
#include <QToolButton>

#include <csignal>

namespace quorvane::test {

constexpr int kLoadTimeout = 30000;

inline bool webEngineMapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6WebEngineCore");
}

// The main window, its history and a browser window, as the program makes them.
struct Browser {
    MainWindows windows;
    TFormNav nav{windows.fake.services, windows.form};
    Browser() { windows.form.FormNav = &nav; }

    FakeServices &fake() { return windows.fake; }
    HistoryModel &history() { return windows.history.history(); }
    QStringList list() const { return const_cast<TFormNav &>(nav).urlList().texts(); }
    // Column `column` of every record, oldest first.
    QStringList records(int column = ColURL)
    {
        QStringList cells;
        for (int row = 1; row < history().count() - 1; ++row)
            cells.append(history().cell(row, column));
        return cells;
    }
};

inline bool shown(TFormNav &nav)
{
    nav.show();
    return nav.engine() != nullptr;
}

// Types the address and waits until the page has loaded.
inline bool navigateTo(TFormNav &nav, const QString &address)
{
    QSignalSpy complete(nav.engine(), &BrowserEngine::navigateComplete);
    nav.Edit1->setText(address);
    nav.cyNavigate->click();
    return QTest::qWaitFor([&] {
        for (const auto &arguments : complete) {
            if (arguments.at(0).toString() == address)
                return true;
        }
        return false;
    }, kLoadTimeout);
}

inline bool harvest(TFormNav &nav, bool allFrames)
{
    QSignalSpy finished(&nav, &TFormNav::harvestFinished);
    (allFrames ? nav.cyAllPageCapture : nav.cyPageCapture)->click();
    return finished.wait(kLoadTimeout);
}

// A user's click in the middle of the page: a page may start a mail program only then.
inline void clickPage(TFormNav &nav)
{
    QWidget *view = nav.engine()->view();
    QWidget *surface = view->focusProxy() ? view->focusProxy() : view;
    QTest::mouseClick(surface, Qt::LeftButton, {}, surface->rect().center());
}

// A link that covers the whole page.
inline QByteArray pageLink(const QByteArray &href, const QByteArray &more = {})
{
    return "<html><body><a href='" + href
        + "' style='position:fixed;left:0;top:0;width:100%;height:100%'>link</a>" + more + "</body></html>";
}

// The page's script dialogs that are open now.
inline QList<QDialog *> openDialogs()
{
    QList<QDialog *> dialogs;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<QDialog *>(widget); dialog && dialog->isVisible())
            dialogs.append(dialog);
    }
    return dialogs;
}


// Every page the browser tests load, on two servers of different origins.
class LocalSite {
protected:
    HttpTestServer m_server;
    // Another origin: pages of this one may not be read from the first one's.
    HttpTestServer m_other;

    QString url(const char *path) const { return m_server.url(path); }

    LocalSite()
    {
        m_server.answer("/links", HttpTestServer::html(
            "<!doctype html><html><body><a href='/b'>relative</a><a href='" + url("/a").toUtf8() + "'>absolute</a>"
            "<a href='/b'>again</a><a href='mailto:someone@example.org'>mail</a>"
            "<a href='javascript:void(0)'>script</a><a href='#top'>fragment</a><a name='no-address'>none</a>"
            "<img usemap='#map' src='data:,'><map name='map'><area shape='rect' coords='0,0,1,1' href='/area'>"
            "<area shape='rect' coords='1,1,2,2' nohref></map><a href='/b'>once more</a></body></html>"));
        m_server.answer("/empty", HttpTestServer::html("<!doctype html><html><body><p>nothing</p></body></html>"));
        m_server.answer("/frames", HttpTestServer::html(
            "<html><frameset cols='50%,50%'><frame src='/f1'><frame src='/f2'></frameset></html>"));
        m_server.answer("/f1", HttpTestServer::html(
            "<html><body><a href='/x1'>1</a><iframe src='/f3'></iframe><a href='/x2'>2</a></body></html>"));
        m_server.answer("/f2", HttpTestServer::html("<html><frameset rows='*'><frame src='/f4'></frameset></html>"));
        m_server.answer("/f3", HttpTestServer::html("<html><body><a href='/x3'>3</a></body></html>"));
        m_server.answer("/f4", HttpTestServer::html("<html><body><a href='/x4'>4</a></body></html>"));
        m_other.answer("/other", HttpTestServer::html("<html><body><a href='/o1'>other</a></body></html>"));
        m_server.answer("/mixed", HttpTestServer::html(
            "<html><body><a href='/m1'>own</a><iframe src='/f3'></iframe><iframe src='" + m_other.url("/other").toUtf8()
            + "'></iframe><iframe src='/f4'></iframe></body></html>"));
        // One window the user asks for, one the page tries to open by itself.
        m_server.answer("/opener", HttpTestServer::html(
            "<html><body><script>window.open('/flood');</script><a href='/popup' target='_blank' "
            "style='position:fixed;left:0;top:0;width:100%;height:100%'>link</a></body></html>"));
        m_server.answer("/popup", HttpTestServer::html("<html><body><a href='/p1'>p</a></body></html>"));
        m_server.answer("/mail", HttpTestServer::html(pageLink("MailTo:someone@example.org")));
        HttpTestServer::Answer cacheable = HttpTestServer::html(pageLink("/three"));
        cacheable.headers.append({QByteArray("Cache-Control"), QByteArray("max-age=3600")});
        m_server.answer("/one", cacheable);
        m_server.answer("/two", cacheable);
        m_server.answer("/three", HttpTestServer::html("<html><body>three</body></html>"));
        m_server.answer("/home", HttpTestServer::html("<html><body>home</body></html>"));
        m_server.answer("/slow", {200, {}, {}, true});
        for (const char *kind : {"alert", "confirm", "prompt"}) {
            m_server.answer(QByteArray("/dialogs-") + kind, HttpTestServer::html(
                "<html><body><script>for (var i = 0; i < 20; ++i) " + QByteArray(kind)
                + "('again ' + i);</script><a href='/after'>after</a></body></html>"));
        }
        // Hangs once it has loaded; nothing that the page runs answers again.
        m_server.answer("/hung", HttpTestServer::html(
            "<html><body>hung<script>onload = function () { setTimeout(function () { for (;;) {} }, 0); };"
            "</script></body></html>"));
        m_server.answer("/late", HttpTestServer::html(
            "<html><body><iframe src='/f3'></iframe><script>onload = function () { setTimeout(function () {"
            " document.querySelector('iframe').src = '/late-frame'; }, 0); };</script></body></html>"));
        m_server.answer("/late-frame", HttpTestServer::html("<html><body>late</body></html>"));
        m_server.answer("/into-frame", HttpTestServer::html(
            pageLink("/frame-target' target='inner", "<iframe name='inner' src='/f3'></iframe>")));
        m_server.answer("/frame-target", HttpTestServer::html("<html><body>target</body></html>"));
        m_server.answer("/download-link", HttpTestServer::html(pageLink("/file.bin")));
        m_server.answer("/file.bin", {200, {{"Content-Type", "application/octet-stream"},
                                            {"Content-Disposition", "attachment; filename=file.bin"}}, "data"});
    }
};

} // namespace quorvane::test
