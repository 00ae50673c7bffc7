/*
 * Answers --help or --version without starting the windowed program: the arguments are parsed
 * first, and only when one of these two options is set is a plain QCoreApplication made, to name
 * the program and find its own file, before the text goes to standard output.
 */
#include "CommandLine.h"

#include "platform/FileVersion.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

namespace quorvane {

std::optional<int> answerCommandLine(int argc, char *argv[])
{
    QStringList arguments;
    // Each argument is decoded from the local 8-bit encoding.
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Collects the web addresses you copy into a sorted URL list and a capture history."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    // Anything else is left to the windowing system's own options (-platform, -display).
    parser.parse(arguments);
    // Any other arguments, unknown ones included, start the program.
    if (!parser.isSet(help) && !parser.isSet(version))
        return std::nullopt;

    // Made only now, and without a GUI, so answering needs no display.
    const QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Quorvane"));
    const QString text = parser.isSet(help)
        ? parser.helpText()
        : QStringLiteral("Quorvane %1\n").arg(GetFileVersion(QCoreApplication::applicationFilePath()));
    std::fputs(qPrintable(text), stdout);
    return 0;
}

} // namespace quorvane
