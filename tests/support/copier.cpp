// Copies as a password manager does: an ordinary address, then a marked secret a few
// milliseconds later, in pairs; then one last ordinary address, kept on the clipboard
// until another program copies something or this one is ended.
// Usage: copier <address base> <pairs> <gap in ms> <last address>
// Or, to copy one offer of several formats as a file manager or a web browser does, kept
// until another program copies: copier --offer <format> <data> [<format> <data>...]
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTimer>

namespace {

// Served until another program takes the clipboard or the test ends this program: a
// busy machine may take long to read it.
void serveUntilReplaced(QGuiApplication &app)
{
    QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, &app, &QCoreApplication::quit);
}

void copy(const QString &text, bool secret)
{
    auto *mime = new QMimeData;
    mime->setText(text);
    if (secret)
        mime->setData(QStringLiteral("x-kde-passwordManagerHint"), "secret");
    QGuiApplication::clipboard()->setMimeData(mime);
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.value(1) == u"--offer") {
        auto *mime = new QMimeData;
        for (qsizetype i = 2; i + 1 < args.size(); i += 2)
            mime->setData(args[i], args[i + 1].toUtf8());
        QGuiApplication::clipboard()->setMimeData(mime);
        serveUntilReplaced(app);
        return app.exec();
    }
    if (args.size() != 5)
        return 2;
    const QString base = args[1];
    const int pairs = args[2].toInt();
    const int gap = args[3].toInt();
    const QString last = args[4];
    int pair = 0;
    QTimer next;
    next.setInterval(60);
    QObject::connect(&next, &QTimer::timeout, [&] {
        if (pair == pairs) {
            next.stop();
            copy(last, false);
            serveUntilReplaced(app);
            return;
        }
        copy(base + QStringLiteral("/ordinary-%1").arg(pair), false);
        QTimer::singleShot(gap, [base, pair] { copy(base + QStringLiteral("/secret-%1").arg(pair), true); });
        ++pair;
    });
    next.start();
    return app.exec();
}
