#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QtPlugin>
#include <functional>

class QWidget;

namespace quorvane {

// The links of a page in document order. `error` is empty when every document that was
// asked for could be read; otherwise it holds the reason and `links` what came before.
struct PageLinks {
    QStringList links;
    QString error;
};

// An embedded web engine: one view, its navigation and its documents. The heavy engine
// lives in a module of its own that is loaded only when the first browser view is made.
class BrowserEngine : public QObject {
    Q_OBJECT
public:
    // Navigation commands of the back/forward availability notice.
    enum Command { Forward = 1, Back = 2 };

    using QObject::QObject;

    // The widget that shows the pages.
    virtual QWidget *view() = 0;
    // Loads the text as typed, as a new entry of the back/forward history (the engine has
    // no load that takes the current entry's place); nothing is read from or written to a
    // cache. It loads from outside the page, so a page whose script hangs cannot stop it.
    // A text that is no address at all ends in navigateError.
    virtual void navigate(const QString &address) = 0;
    virtual void goBack() = 0;
    virtual void goForward() = 0;
    virtual void refresh() = 0;
    virtual void stop() = 0;
    // The process that shows the page; 0 while there is none.
    virtual qint64 pageProcessId() const = 0;
    // Reads the link addresses of the shown page with one script run: the top document
    // alone, or every document whose body is an ordinary body, frames depth first.
    // `done` runs from the event loop, never inside this call.
    virtual void readLinks(bool allFrames, std::function<void(PageLinks)> done) = 0;

    // Asked when a page opens a new window: answers the engine that is to show it, or
    // nullptr to refuse the window.
    std::function<BrowserEngine *()> newWindow;

signals:
    // The page is about to load `address`. Frames load without notices: the engine tells
    // nothing of their end, and the address bar shows the page's address.
    // Every navigation so begun ends in exactly one of the three notices that follow.
    void beforeNavigate(const QString &address);
    void navigateComplete(const QString &address);
    // Also a download, which the engine refuses; the shown page stays.
    void navigateError(const QString &address);
    // Stopped before it completed (the stop command, or another navigation took its place).
    void navigateInterrupted(const QString &address);
    // The process that showed the page ended; a reload or a new address starts another.
    void pageProcessEnded(const QString &reason);
    // Back or forward availability changed.
    void commandStateChange(int command, bool enabled);
    // A page asked for a mail address; the engine does not open it itself.
    void mailRequested(const QUrl &address);
};

// What the engine module offers.
class BrowserEngineFactory {
public:
    virtual ~BrowserEngineFactory() = default;
    virtual BrowserEngine *create(QWidget *parent) = 0;
};

// Loads the engine module on first use (it lies next to this library) and makes an
// engine. nullptr, with the reason in `error`, when the module cannot be loaded.
BrowserEngine *createBrowserEngine(QWidget *parent, QString *error = nullptr);

} // namespace quorvane

#define QuorvaneBrowserEngineFactory_iid "org.quorvane.BrowserEngineFactory/1"
Q_DECLARE_INTERFACE(quorvane::BrowserEngineFactory, QuorvaneBrowserEngineFactory_iid)
