#include "platform/BrowserEngine.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QOpenGLContext>
#include <QPluginLoader>

#include <cstdio>
#include <dlfcn.h>
#include <unistd.h>

// Exported by Qt GUI: the application's shared GL context, which Qt makes at start-up
// only when asked to before the application exists.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext *context);

namespace quorvane {

namespace {

// The web engine draws through the application's shared GL context. Made here, just
// before the engine loads, rather than at start-up: the GL drivers alone would double the
// memory of a program whose browser stays closed.
void makeSharedGLContext()
{
    if (QOpenGLContext::globalShareContext())
        return;
    static QOpenGLContext *context = nullptr;
    context = new QOpenGLContext;
    context->setFormat(QSurfaceFormat::defaultFormat());
    context->create();
    qt_gl_set_global_share_context(context);
    // Gone before the windowing system is, as Qt's own would be.
    qAddPostRoutine([] {
        qt_gl_set_global_share_context(nullptr);
        delete context;
        context = nullptr;
    });
}

// The folder of the library that holds this code: the engine module is built beside it.
QString ownFolder()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void *>(&createBrowserEngine), &info) == 0 || !info.dli_fname)
        return {};
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
}

// As root the engine's sandbox refuses to start and the engine ends the whole process.
// Its own switch must be in the environment before the engine reads it, when it loads.
void startWithoutSandboxAsRoot()
{
    if (geteuid() != 0)
        return;
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    std::fputs("Quorvane: running as root, the web engine starts without its sandbox.\n", stderr);
}

struct Module {
    BrowserEngineFactory *factory = nullptr;
    QString error;
};

// A module that could not be loaded is tried again on the next call.
Module &module()
{
    static Module instance;
    if (instance.factory)
        return instance;
    // Never unloaded: engines and their pages live until the program ends.
    static QPluginLoader *const loader = [] {
        startWithoutSandboxAsRoot();
        makeSharedGLContext();
        return new QPluginLoader(ownFolder() + QStringLiteral("/libquorvane_webengine.so"));
    }();
    QObject *plugin = loader->instance();
    instance.factory = qobject_cast<BrowserEngineFactory *>(plugin);
    if (!instance.factory)
        instance.error = plugin ? QStringLiteral("The web engine module is not a browser engine.")
                                : loader->errorString();
    return instance;
}

} // namespace

BrowserEngine *createBrowserEngine(QWidget *parent, QString *error)
{
    Module &loaded = module();
    if (!loaded.factory) {
        if (error)
            *error = loaded.error;
        return nullptr;
    }
    return loaded.factory->create(parent);
}

} // namespace quorvane
