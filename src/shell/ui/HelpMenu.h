// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window's Help menu ("&Help": "User &Guide" F1, "&About Ledgerbox")
// and the About box.
#include "support/ui/CommandRunner.h"

#include <QDialog>
#include <QObject>

class QAction;
class QLabel;
class QMainWindow;
class QMenu;
class QPushButton;

class THelpMenu : public QObject {
    Q_OBJECT
public:
    // Appends the menu to the window's menu bar.
    THelpMenu(QMainWindow *window, TCommandRunner run);

    QMenu *mmHelp = nullptr;
    QAction *mmHelpGuide = nullptr;
    QAction *mmHelpAbout = nullptr;

    // Opens the installed User Guide through the shell; says so when it is
    // not installed.
    void mmHelpGuideClick();
    void mmHelpAboutClick();

private:
    QMainWindow *FWindow;
};

// The version, the licence and the website of the program.
class TAboutForm : public QDialog {
    Q_OBJECT
public:
    explicit TAboutForm(QWidget *parent = nullptr);

    QLabel *IconLabel;
    QLabel *TitleLabel;
    QLabel *SummaryLabel;
    QLabel *LicenceLabel;
    QLabel *WebsiteLabel;
    QPushButton *btnClose;
};
