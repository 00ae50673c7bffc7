#include "platform/BrowserEngine.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QOpenGLContext>
#include <QPluginLoader>

#include <dlfcn.h>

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

struct Module {
    BrowserEngineFactory *factory = nullptr;
    QString error;
    bool tried = false;
};

Module &module()
{
    static Module instance;
    if (instance.tried)
        return instance;
    instance.tried = true;
    makeSharedGLContext();
    // Never unloaded: engines and their pages live until the program ends.
    auto *loader = new QPluginLoader(ownFolder() + QStringLiteral("/libquorvane_webengine.so"));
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
