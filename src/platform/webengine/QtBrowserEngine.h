#pragma once

#include "platform/BrowserEngine.h"

#include <QElapsedTimer>
#include <QWebEnginePage>

#include <memory>
#include <vector>

class QWebEngineLoadingInfo;
class QWebEngineView;

namespace quorvane {

class QtBrowserEngine;

// The page of one browser view: reports the page's navigation requests, keeps mail links
// and other programs' schemes out of the engine, hands new windows to the owner, and
// shows the page's script dialogs without locking the program.
class BrowserPage : public QWebEnginePage {
    Q_OBJECT
public:
    BrowserPage(QWebEngineProfile *profile, QtBrowserEngine &engine, QObject *parent);

    QtBrowserEngine &engine() const { return m_engine; }
    // A new page is shown: its script dialogs are counted afresh.
    void forgetDialogs();

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage *createWindow(WebWindowType type) override;
    void javaScriptAlert(const QUrl &securityOrigin, const QString &msg) override;
    bool javaScriptConfirm(const QUrl &securityOrigin, const QString &msg) override;
    bool javaScriptPrompt(const QUrl &securityOrigin, const QString &msg, const QString &defaultValue,
                          QString *result) override;

private:
    // False once the page has shown its share of dialogs; those it asks for then are
    // answered as if dismissed.
    bool mayShowDialog();
    QWidget *dialogOwner() const;

    QtBrowserEngine &m_engine;
    QElapsedTimer m_clock;
    // When the page's recent dialogs were shown, in milliseconds of m_clock.
    std::vector<qint64> m_dialogTimes;
    bool m_dialogsSuppressed = false;
};

// The browser engine on Qt WebEngine.
class QtBrowserEngine : public BrowserEngine {
    Q_OBJECT
public:
    explicit QtBrowserEngine(QWidget *parent);

    QWidget *view() override;
    void navigate(const QString &address) override;
    void goBack() override;
    void goForward() override;
    void refresh() override;
    void stop() override;
    void readLinks(bool allFrames, std::function<void(PageLinks)> done) override;
    qint64 pageProcessId() const override;

    BrowserPage *page() const { return m_page; }

private:
    // A reading of the page's links, slice by slice.
    struct LinkRead {
        int number = 0;
        PageLinks links;
        // The last link so far goes on in the next slice.
        bool cut = false;
        std::function<void(PageLinks)> done;
    };
    void readLinkSlice(const std::shared_ptr<LinkRead> &read);
    void loadingChanged(const QWebEngineLoadingInfo &info);
    void followCommand(QWebEnginePage::WebAction action, int command, bool &state);
    void processEnded(QWebEnginePage::RenderProcessTerminationStatus status, int exitCode);
    // Ends the page's process when its script does not answer, and loads `url` anew.
    void loadPastAHungPage(const QUrl &url);

    QWebEngineView *m_view;
    BrowserPage *m_page;
    // Loaded once the hung page's process has ended.
    QUrl m_loadAfterEnd;
    bool m_canGoBack = false;
    bool m_canGoForward = false;
    int m_linkReads = 0;
};

// What the module exports.
class QtBrowserEngineFactory : public QObject, public BrowserEngineFactory {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QuorvaneBrowserEngineFactory_iid)
    Q_INTERFACES(quorvane::BrowserEngineFactory)
public:
    BrowserEngine *create(QWidget *parent) override;
};

} // namespace quorvane
