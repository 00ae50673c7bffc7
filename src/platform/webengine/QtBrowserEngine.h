#pragma once

#include "platform/BrowserEngine.h"

#include <QWebEnginePage>

class QWebEngineLoadingInfo;
class QWebEngineView;

namespace quorvane {

class QtBrowserEngine;

// The page of one browser view: reports every navigation request, keeps mail links and
// other programs' schemes out of the engine, and hands new windows to the owner.
class BrowserPage : public QWebEnginePage {
    Q_OBJECT
public:
    BrowserPage(QWebEngineProfile *profile, QtBrowserEngine &engine, QObject *parent);

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage *createWindow(WebWindowType type) override;

private:
    QtBrowserEngine &m_engine;
};

// The browser engine on Qt WebEngine.
class QtBrowserEngine : public BrowserEngine {
    Q_OBJECT
public:
    explicit QtBrowserEngine(QWidget *parent);

    QWidget *view() override;
    void navigate(const QString &address) override;
    void navigateNew(const QString &address) override;
    void goBack() override;
    void goForward() override;
    void refresh() override;
    void stop() override;
    void readLinks(bool allFrames, std::function<void(PageLinks)> done) override;

    BrowserPage *page() const { return m_page; }

private:
    void loadingChanged(const QWebEngineLoadingInfo &info);
    void followCommand(QWebEnginePage::WebAction action, int command, bool &state);

    QWebEngineView *m_view;
    BrowserPage *m_page;
    // The shown document came from the web: a new address can take its history entry.
    bool m_webDocumentShown = false;
    bool m_canGoBack = false;
    bool m_canGoForward = false;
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
