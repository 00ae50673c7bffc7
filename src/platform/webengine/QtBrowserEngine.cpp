#include "platform/webengine/QtBrowserEngine.h"

#include <QAction>
#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QWebEngineDownloadRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QTimer>
#include <QWebEngineView>

#include <csignal>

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
        // Nothing is downloaded: the navigation that asked for it ends in an error and
        // the shown page stays.
        QObject::connect(profile, &QWebEngineProfile::downloadRequested, [](QWebEngineDownloadRequest *download) {
            download->cancel();
            if (auto *page = qobject_cast<BrowserPage *>(download->page()))
                emit page->engine().navigateError(download->url().toString());
        });
    }
    return profile;
}

// A page may show this many script dialogs in kDialogWindowMs; after that its dialogs
// are suppressed until another page is shown, so a page cannot keep the user busy.
constexpr size_t kDialogsAllowed = 3;
constexpr qint64 kDialogWindowMs = 10'000;
// A page whose script has not answered for this long is hung.
constexpr int kHungMs = 2000;
// A dialog shows at most this much of a page's text.
constexpr qsizetype kDialogTextLimit = 2000;

QString dialogText(const QString &text)
{
    return text.size() > kDialogTextLimit ? text.left(kDialogTextLimit) + QStringLiteral("...") : text;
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

// Run in a world of their own, so a page cannot bend the builtins they rely on. The
// first gathers the links and keeps them in that world under the read's number; the
// second hands them out in slices of at most `limit` characters, a longer link in
// pieces: one answer holding every link of a large page would be taken in by the GUI
// thread in one go. A document of another origin throws on access, which ends the walk
// there.
const QString kGatherLinks = QStringLiteral(R"JS(
(function (read, allFrames) {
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
    var error = "";
    try {
        if (allFrames)
            walk(window);
        else
            take(document);
    } catch (e) {
        error = String(e && e.message ? e.message : e);
    }
    window.linkReads = window.linkReads || {};
    window.linkReads[read] = {links: links, next: 0, offset: 0};
    return error;
})(%1, %2)
)JS");

const QString kLinkSlice = QStringLiteral(R"JS(
(function (read, limit) {
    var state = window.linkReads && window.linkReads[read];
    if (!state)
        return null;
    var parts = [], size = 0, cut = false, length = 0;
    while (state.next < state.links.length && size < limit) {
        var link = state.links[state.next];
        var part = link.substring(state.offset, state.offset + limit - size);
        parts.push(part);
        size += part.length;
        if (state.offset + part.length < link.length) {
            state.offset += part.length;
            cut = true;
            length = link.length;
            break;
        }
        state.offset = 0;
        ++state.next;
    }
    var end = state.next >= state.links.length;
    if (end)
        delete window.linkReads[read];
    return {parts: parts, cut: cut, length: length, end: end};
})(%1, %2)
)JS");

// The most characters one answer of the page brings: about a millisecond of the GUI
// thread's time to take in.
constexpr int kSliceChars = 1 << 17;

const QString kUnreadable = QStringLiteral("The document of the page cannot be read.");

} // namespace

BrowserPage::BrowserPage(QWebEngineProfile *profile, QtBrowserEngine &engine, QObject *parent)
    : QWebEnginePage(profile, parent), m_engine(engine)
{
    m_clock.start();
}

bool BrowserPage::acceptNavigationRequest(const QUrl &url, NavigationType, bool isMainFrame)
{
    if (isMainFrame)
        emit m_engine.beforeNavigate(url.toString());
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("mailto")) {
        emit m_engine.mailRequested(url);
        return false;
    }
    if (!shownByEngine(scheme)) {
        if (isMainFrame)
            emit m_engine.navigateError(url.toString());
        return false;
    }
    return true;
}

void BrowserPage::forgetDialogs()
{
    m_dialogTimes.clear();
    m_dialogsSuppressed = false;
}

bool BrowserPage::mayShowDialog()
{
    if (m_dialogsSuppressed)
        return false;
    const qint64 now = m_clock.elapsed();
    std::erase_if(m_dialogTimes, [now](qint64 shown) { return now - shown >= kDialogWindowMs; });
    if (m_dialogTimes.size() >= kDialogsAllowed) {
        m_dialogsSuppressed = true;
        return false;
    }
    m_dialogTimes.push_back(now);
    return true;
}

// Modal to the page's own window only: the other windows, capture and every close box
// go on while a page waits for its answer.
QWidget *BrowserPage::dialogOwner() const { return m_engine.view()->window(); }

void BrowserPage::javaScriptAlert(const QUrl &securityOrigin, const QString &msg)
{
    if (!mayShowDialog())
        return;
    QMessageBox box(QMessageBox::Information, securityOrigin.toString(), dialogText(msg), QMessageBox::Ok,
                    dialogOwner());
    box.setWindowModality(Qt::WindowModal);
    box.exec();
}

bool BrowserPage::javaScriptConfirm(const QUrl &securityOrigin, const QString &msg)
{
    if (!mayShowDialog())
        return false;
    QMessageBox box(QMessageBox::Question, securityOrigin.toString(), dialogText(msg),
                    QMessageBox::Ok | QMessageBox::Cancel, dialogOwner());
    box.setWindowModality(Qt::WindowModal);
    return box.exec() == QMessageBox::Ok;
}

bool BrowserPage::javaScriptPrompt(const QUrl &securityOrigin, const QString &msg, const QString &defaultValue,
                                   QString *result)
{
    if (!mayShowDialog())
        return false;
    QInputDialog box(dialogOwner());
    box.setWindowTitle(securityOrigin.toString());
    box.setLabelText(dialogText(msg));
    box.setTextValue(defaultValue);
    box.setWindowModality(Qt::WindowModal);
    if (box.exec() != QDialog::Accepted)
        return false;
    *result = box.textValue();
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
    connect(m_page, &QWebEnginePage::renderProcessTerminated, this, &QtBrowserEngine::processEnded);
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
    const QString address = info.url().toString();
    switch (info.status()) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
        m_page->forgetDialogs();
        break;
    case QWebEngineLoadingInfo::LoadSucceededStatus:
        emit navigateComplete(address);
        break;
    case QWebEngineLoadingInfo::LoadFailedStatus:
        emit navigateError(address);
        break;
    case QWebEngineLoadingInfo::LoadStoppedStatus:
        // A navigation refused at its start (a mail link, another program's scheme) has
        // had its end already.
        if (shownByEngine(info.url().scheme().toLower()))
            emit navigateInterrupted(address);
        break;
    }
}

void QtBrowserEngine::processEnded(QWebEnginePage::RenderProcessTerminationStatus status, int exitCode)
{
    QString reason;
    switch (status) {
    case QWebEnginePage::NormalTerminationStatus:
        reason = QStringLiteral("ended");
        break;
    case QWebEnginePage::AbnormalTerminationStatus:
        reason = QStringLiteral("failed with code %1").arg(exitCode);
        break;
    case QWebEnginePage::CrashedTerminationStatus:
        reason = QStringLiteral("crashed");
        break;
    case QWebEnginePage::KilledTerminationStatus:
        reason = QStringLiteral("was killed");
        break;
    }
    if (!m_loadAfterEnd.isEmpty()) {
        m_page->load(std::exchange(m_loadAfterEnd, QUrl()));
        return;
    }
    emit pageProcessEnded(reason);
}

void QtBrowserEngine::loadPastAHungPage(const QUrl &url)
{
    const qint64 process = m_page->renderProcessPid();
    if (process <= 0)
        return;
    auto answered = std::make_shared<bool>(false);
    m_page->runJavaScript(QStringLiteral("0"), QWebEngineScript::ApplicationWorld,
                          [answered](const QVariant &) { *answered = true; });
    QTimer::singleShot(kHungMs, this, [this, answered, process, url] {
        if (*answered || m_page->renderProcessPid() != process)
            return;
        // Its process would take the new page only once the script ends, which it never
        // may: the engine starts another one for it.
        m_loadAfterEnd = url;
        ::kill(pid_t(process), SIGKILL);
    });
}

void QtBrowserEngine::navigate(const QString &address)
{
    const QUrl url = QUrl::fromUserInput(address);
    // The engine ignores such a load without a word.
    const bool web = url.scheme() == u"http" || url.scheme() == u"https";
    if (!url.isValid() || url.isEmpty() || (web && url.host().isEmpty())) {
        emit navigateError(address);
        return;
    }
    m_page->load(url);
    loadPastAHungPage(url);
}

qint64 QtBrowserEngine::pageProcessId() const { return m_page->renderProcessPid(); }

void QtBrowserEngine::goBack() { m_page->triggerAction(QWebEnginePage::Back); }

void QtBrowserEngine::goForward() { m_page->triggerAction(QWebEnginePage::Forward); }

void QtBrowserEngine::refresh() { m_page->triggerAction(QWebEnginePage::Reload); }

void QtBrowserEngine::stop() { m_page->triggerAction(QWebEnginePage::Stop); }

void QtBrowserEngine::readLinks(bool allFrames, std::function<void(PageLinks)> done)
{
    auto read = std::make_shared<LinkRead>();
    read->number = ++m_linkReads;
    read->done = std::move(done);
    m_page->runJavaScript(kGatherLinks.arg(read->number).arg(allFrames ? QStringLiteral("true") : QStringLiteral("false")),
                          QWebEngineScript::ApplicationWorld, [this, read](const QVariant &error) {
                              if (!error.isValid()) {
                                  read->done({{}, kUnreadable});
                                  return;
                              }
                              read->links.error = error.toString();
                              readLinkSlice(read);
                          });
}

void QtBrowserEngine::readLinkSlice(const std::shared_ptr<LinkRead> &read)
{
    m_page->runJavaScript(kLinkSlice.arg(read->number).arg(kSliceChars), QWebEngineScript::ApplicationWorld,
                          [this, read](const QVariant &result) {
                              const QVariantMap slice = result.toMap();
                              // The page went away in the middle: what came before stays.
                              if (slice.isEmpty()) {
                                  read->links.error = kUnreadable;
                                  read->done(std::move(read->links));
                                  return;
                              }
                              QStringList &links = read->links.links;
                              const QVariantList parts = slice.value(QStringLiteral("parts")).toList();
                              for (qsizetype i = 0; i < parts.size(); ++i) {
                                  if (i == 0 && read->cut)
                                      links.last() += parts[i].toString();
                                  else
                                      links.append(parts[i].toString());
                              }
                              const bool wasCut = std::exchange(read->cut, slice.value(QStringLiteral("cut")).toBool());
                              // A long link gets its whole room at once, not again with every piece.
                              if (read->cut && !(wasCut && parts.size() == 1))
                                  links.last().reserve(slice.value(QStringLiteral("length")).toLongLong());
                              if (slice.value(QStringLiteral("end")).toBool())
                                  read->done(std::move(read->links));
                              else
                                  readLinkSlice(read);
                          });
}

BrowserEngine *QtBrowserEngineFactory::create(QWidget *parent) { return new QtBrowserEngine(parent); }

} // namespace quorvane
