#include "platform/webengine/QtBrowserEngine.h"

#include <QAction>
#include <QApplication>
#include <QJsonDocument>
#include <QJsonValue>
#include <QPointer>
#include <QWebEngineLoadingInfo>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace quorvane {

namespace {

// One profile for every view, so that a pop-up shares its opener's session. Kept in
// memory only and without an HTTP cache: every page comes from the network.
QWebEngineProfile *sharedProfile()
{
    static QPointer<QWebEngineProfile> profile;
    if (!profile) {
        // Owned by the application, so it outlives every page.
        profile = new QWebEngineProfile(QApplication::instance());
        profile->setHttpCacheType(QWebEngineProfile::NoCache);
        profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    }
    return profile;
}

// Schemes the engine shows itself. Any other would start another program, which only
// the program's own launcher may do.
bool shownByEngine(const QString &scheme)
{
    static const QStringList schemes{QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("file"),
                                     QStringLiteral("about"), QStringLiteral("data"), QStringLiteral("blob"),
                                     QStringLiteral("filesystem"), QStringLiteral("view-source")};
    return schemes.contains(scheme);
}

bool isWeb(const QUrl &url)
{
    return url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
}

QString jsString(const QString &text)
{
    return QString::fromUtf8(QJsonDocument::fromVariant(QVariantList{text}).toJson(QJsonDocument::Compact))
        .mid(1)
        .chopped(1);
}

// Runs in a world of its own, so a page cannot bend the builtins it relies on. A
// document of another origin throws on access, which ends the walk there.
const QString kReadLinks = QStringLiteral(R"JS(
(function (allFrames) {
    var links = [];
    function take(doc) {
        var list = doc.links;
        for (var i = 0; i < list.length; ++i)
            links.push(String(list[i].href));
    }
    function walk(win) {
        var doc = win.document;
        if (!doc)
            return;
        if (doc.body && doc.body.tagName === "BODY")
            take(doc);
        var frames = win.frames;
        for (var i = 0; i < frames.length; ++i)
            walk(frames[i]);
    }
    try {
        if (allFrames)
            walk(window);
        else
            take(document);
        return {links: links, error: ""};
    } catch (e) {
        return {links: links, error: String(e && e.message ? e.message : e)};
    }
})(%1)
)JS");

} // namespace

BrowserPage::BrowserPage(QWebEngineProfile *profile, QtBrowserEngine &engine, QObject *parent)
    : QWebEnginePage(profile, parent), m_engine(engine)
{
}

bool BrowserPage::acceptNavigationRequest(const QUrl &url, NavigationType, bool)
{
    emit m_engine.beforeNavigate(url.toString());
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("mailto")) {
        emit m_engine.mailRequested(url);
        return false;
    }
    if (!shownByEngine(scheme)) {
        emit m_engine.navigateError(url.toString());
        return false;
    }
    return true;
}

QWebEnginePage *BrowserPage::createWindow(WebWindowType)
{
    if (!m_engine.newWindow)
        return nullptr;
    auto *other = qobject_cast<QtBrowserEngine *>(m_engine.newWindow());
    return other ? other->page() : nullptr;
}

QtBrowserEngine::QtBrowserEngine(QWidget *parent)
    : BrowserEngine(parent), m_view(new QWebEngineView(parent)),
      m_page(new BrowserPage(sharedProfile(), *this, m_view))
{
    m_view->setPage(m_page);
    // A page may open a window when the user clicks, never by itself: a page cannot bury
    // the desktop under windows that last until the program ends.
    m_page->settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    connect(m_page, &QWebEnginePage::loadingChanged, this, &QtBrowserEngine::loadingChanged);
    connect(m_page->action(QWebEnginePage::Back), &QAction::changed, this,
            [this] { followCommand(QWebEnginePage::Back, Back, m_canGoBack); });
    connect(m_page->action(QWebEnginePage::Forward), &QAction::changed, this,
            [this] { followCommand(QWebEnginePage::Forward, Forward, m_canGoForward); });
}

QWidget *QtBrowserEngine::view() { return m_view; }

void QtBrowserEngine::followCommand(QWebEnginePage::WebAction action, int command, bool &state)
{
    const bool enabled = m_page->action(action)->isEnabled();
    if (enabled == state)
        return;
    state = enabled;
    emit commandStateChange(command, enabled);
}

void QtBrowserEngine::loadingChanged(const QWebEngineLoadingInfo &info)
{
    switch (info.status()) {
    case QWebEngineLoadingInfo::LoadSucceededStatus:
        m_webDocumentShown = isWeb(info.url());
        emit navigateComplete(info.url().toString());
        break;
    case QWebEngineLoadingInfo::LoadFailedStatus:
        // An error page cannot run the script that replaces its entry.
        m_webDocumentShown = false;
        emit navigateError(info.url().toString());
        break;
    case QWebEngineLoadingInfo::LoadStartedStatus:
    case QWebEngineLoadingInfo::LoadStoppedStatus:
        // A stopped load is neither complete nor failed.
        break;
    }
}

void QtBrowserEngine::navigate(const QString &address)
{
    const QUrl url = QUrl::fromUserInput(address);
    if (!m_webDocumentShown || !isWeb(url)) {
        m_page->load(url);
        return;
    }
    // The engine has no load that replaces the current history entry; the document's own
    // location.replace does, and when it cannot run the address loads as a new entry.
    QPointer<QtBrowserEngine> self(this);
    m_page->runJavaScript(QStringLiteral("location.replace(%1); true;").arg(jsString(url.toString(QUrl::FullyEncoded))),
                          QWebEngineScript::ApplicationWorld, [self, url](const QVariant &ran) {
                              if (self && !ran.toBool())
                                  self->m_page->load(url);
                          });
}

void QtBrowserEngine::navigateNew(const QString &address) { m_page->load(QUrl::fromUserInput(address)); }

void QtBrowserEngine::goBack() { m_page->triggerAction(QWebEnginePage::Back); }

void QtBrowserEngine::goForward() { m_page->triggerAction(QWebEnginePage::Forward); }

void QtBrowserEngine::refresh() { m_page->triggerAction(QWebEnginePage::Reload); }

void QtBrowserEngine::stop() { m_page->triggerAction(QWebEnginePage::Stop); }

void QtBrowserEngine::readLinks(bool allFrames, std::function<void(PageLinks)> done)
{
    m_page->runJavaScript(kReadLinks.arg(allFrames ? QStringLiteral("true") : QStringLiteral("false")),
                          QWebEngineScript::ApplicationWorld, [done = std::move(done)](const QVariant &result) {
                              if (!result.isValid()) {
                                  done({{}, QStringLiteral("The document of the page cannot be read.")});
                                  return;
                              }
                              const QVariantMap answer = result.toMap();
                              done({answer.value(QStringLiteral("links")).toStringList(),
                                    answer.value(QStringLiteral("error")).toString()});
                          });
}

BrowserEngine *QtBrowserEngineFactory::create(QWidget *parent) { return new QtBrowserEngine(parent); }

} // namespace quorvane
