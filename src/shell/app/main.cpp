// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/AppInfo.h"
#include "shell/CommandLine.h"
#include "shell/ui/AppIcon.h"
#include "shell/ui/MainUnit.h"
#include "shell/ui/SessionEnd.h"
#include "support/ui/QtPrompts.h"
#include "support/ui/QtShell.h"
#include "support/ui/AppStyle.h"
#include "support/LargeAlloc.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char *argv[])
{
    ReturnLargeFreesToSystem();
    // Read before any display is needed: help, version and the reports run
    // without one (over ssh, in scripts and cron jobs).
    const TCommandLine commandLine = ParseCommandLine(CommandLineArguments(argc, argv));
    if (commandLine.mode != TRunMode::Window) {
        QCoreApplication app(argc, argv);
        SetApplicationNames();
        return RunHeadless(commandLine);
    }

    QApplication app(argc, argv);
    InstallAppStyle();  // focus always visible, check boxes that follow the font
    SetApplicationNames();
    QApplication::setApplicationDisplayName(QStringLiteral("Ledgerbox Register"));
    QGuiApplication::setDesktopFileName(AppId());
    QApplication::setWindowIcon(QIcon::fromTheme(AppId(), LedgerboxIcon()));
    if (!commandLine.message.isEmpty())
        std::fprintf(stderr, "ledgerbox: %s\n", commandLine.message.toLocal8Bit().constData());
    QtPrompts prompts;
    Prompts::setInstance(&prompts);
    QtShell shell;
    Shell::setInstance(&shell);
    int rc = 0;
    {
        TMainForm form;
        form.SetStartFile(commandLine.file, commandLine.message);
        form.show();
        // Logout, shutdown, kill and Ctrl+C close the window as Exit does.
        const TSessionEnd sessionEnd(&form);
        rc = app.exec();
    }
    Shell::setInstance(nullptr);
    Prompts::setInstance(nullptr);
    return rc;
}
