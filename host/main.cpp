// tavro-host: the stand-in host application of the suite for the material-issue module.

#include "host/Host.h"

#include <QApplication>
#include <QMessageBox>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv) {
    // The arguments are read before the window system is opened, so --help and argument
    // errors work without a display.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QCoreApplication::setApplicationName(QStringLiteral("tavro-host"));
    const host::Command command = host::parseArguments(arguments);
    if (!command.options) {
        std::fprintf(command.exitCode ? stderr : stdout, "%s\n", qPrintable(command.message));
        return command.exitCode;
    }

    // The database opens while the window system starts; its errors are told once the
    // application can show them.
    host::OpeningDatabase opening(*command.options);
    QApplication app(argc, argv);
    host::watchFirstFrame();
    return host::run(
        *command.options,
        [](const QString& message) {
            std::fprintf(stderr, "tavro-host: %s\n", qPrintable(message));
            QMessageBox::critical(nullptr, QStringLiteral("tavro-host"), message);
        },
        &opening);
}
