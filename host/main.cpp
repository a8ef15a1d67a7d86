// tavro-host: the stand-in host application of the suite for the material-issue module.

#include "host/Host.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tavro-host"));

    const host::Command command = host::parseArguments(QApplication::arguments());
    if (!command.options) {
        std::fprintf(command.exitCode ? stderr : stdout, "%s\n", qPrintable(command.message));
        return command.exitCode;
    }
    return host::run(*command.options, [](const QString& message) {
        std::fprintf(stderr, "tavro-host: %s\n", qPrintable(message));
        QMessageBox::critical(nullptr, QStringLiteral("tavro-host"), message);
    });
}
