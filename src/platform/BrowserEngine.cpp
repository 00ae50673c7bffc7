#include "platform/BrowserEngine.h"

#include <QFileInfo>
#include <QPluginLoader>

#include <dlfcn.h>

namespace quorvane {

namespace {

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
