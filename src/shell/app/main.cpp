#include "shell/ui/AppIcon.h"
#include "shell/ui/MainUnit.h"
#include "support/ui/QtPrompts.h"
#include "support/ui/QtShell.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ledgerbox"));
    QApplication::setOrganizationName(QStringLiteral("Corvane"));
    QApplication::setApplicationDisplayName(QStringLiteral("Ledgerbox Register"));
    QApplication::setWindowIcon(LedgerboxIcon());
    QtPrompts prompts;
    Prompts::setInstance(&prompts);
    QtShell shell;
    Shell::setInstance(&shell);
    int rc = 0;
    {
        TMainForm form;
        form.show();
        rc = app.exec();
    }
    Shell::setInstance(nullptr);
    Prompts::setInstance(nullptr);
    return rc;
}
