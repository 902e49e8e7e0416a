// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/ui/HelpMenu.h"
#include "shell/AppInfo.h"
#include "shell/ui/AppIcon.h"
#include "support/MsgDlg.h"
#include "support/Shell.h"
#include "support/ui/MenuItem.h"
#include "support/ui/Named.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

THelpMenu::THelpMenu(QMainWindow *window, TCommandRunner run) : QObject(window), FWindow(window)
{
    setObjectName(QStringLiteral("HelpMenu"));
    mmHelp = Named(window->menuBar()->addMenu(QStringLiteral("&Help")), "mmHelp");
    mmHelpGuide = AddMenuItem(mmHelp, window, "mmHelpGuide", QStringLiteral("User &Guide"), QKeySequence(Qt::Key_F1),
                              QStringLiteral("Opens the User Guide in the web browser"));
    mmHelpAbout = AddMenuItem(mmHelp, window, "mmHelpAbout", QStringLiteral("&About Ledgerbox"), {},
                              QStringLiteral("Shows the version and the licence of Ledgerbox"));
    run.Connect(mmHelpGuide, &QAction::triggered, this, &THelpMenu::mmHelpGuideClick);
    run.Connect(mmHelpAbout, &QAction::triggered, this, &THelpMenu::mmHelpAboutClick);
}

void THelpMenu::mmHelpGuideClick()
{
    const QString guide = UserGuidePath();
    // Checked first so that a missing guide gets its own message with the path, apart from the
    // case below where the file exists but could not be opened.
    if (!QFileInfo(guide).isFile()) {
        ErrorMsg(QStringLiteral("The User Guide cannot be shown: %1 was not found.").arg(guide),
                 QStringLiteral("User Guide"), FWindow);
        return;
    }
    if (!Shell::instance().OpenUrl(QUrl::fromLocalFile(guide).toString(), FWindow))
        InfoMsg(QStringLiteral("The desktop has no program that could show the User Guide. It is the file %1.")
                    .arg(guide),
                QStringLiteral("User Guide"), FWindow);
}

void THelpMenu::mmHelpAboutClick()
{
    // exec returns only when the dialog is closed, so the dialog can live on the stack.
    TAboutForm dlg(FWindow);
    dlg.exec();
}

TAboutForm::TAboutForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutForm"));
    setWindowTitle(QStringLiteral("About Ledgerbox"));

    IconLabel = Named(new QLabel(this), "IconLabel");
    // The icon grows with the font, at four text lines but no less than 64: a font height of 20
    // gives 80, one of 12 gives 64.
    const int iconSize = qMax(64, fontMetrics().height() * 4);
    IconLabel->setPixmap(LedgerboxIcon().pixmap(iconSize, iconSize));
    IconLabel->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    TitleLabel = Named(new QLabel(VersionLine(), this), "TitleLabel");
    QFont big = TitleLabel->font();
    // Scaled from the label's own font, so a 10 point font gives a 15 point title.
    big.setPointSizeF(big.pointSizeF() * 1.5);
    big.setBold(true);
    TitleLabel->setFont(big);

    SummaryLabel = Named(new QLabel(QStringLiteral("A personal check register: running balances, "
                                                   "reconciliation against the bank statement, and reports."),
                                    this),
                         "SummaryLabel");
    SummaryLabel->setWordWrap(true);

    LicenceLabel = Named(new QLabel(QStringLiteral("Ledgerbox is free software: you can redistribute it and/or "
                                                   "modify it under the terms of the GNU General Public License, "
                                                   "version 3 or (at your option) any later version. It comes "
                                                   "with no warranty, to the extent permitted by law."),
                                    this),
                         "LicenceLabel");
    LicenceLabel->setWordWrap(true);

    const QString site = WebsiteAddress();
    const QUrl url(site);
    // Without a website of its own the program points to its User Guide.
    const QString escaped = site.toHtmlEscaped();
    // The address goes into rich text, so its escaped form is used for both the link and the
    // visible text. Passing both arguments in one arg call keeps a "%20" in the address from being
    // taken for a placeholder.
    const QString linkText = url.isLocalFile()
                                 ? QStringLiteral("Documentation: <a href=\"%1\">User Guide</a>").arg(escaped)
                                 : QStringLiteral("Website: <a href=\"%1\">%2</a>").arg(escaped, escaped);
    WebsiteLabel = Named(new QLabel(linkText, this), "WebsiteLabel");
    WebsiteLabel->setToolTip(site);
    WebsiteLabel->setTextFormat(Qt::RichText);
    // The keyboard flag lets the link be reached and activated without a mouse.
    WebsiteLabel->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // The label does not open links itself, so the signal is needed for a click to do something.
    // The dialog's parent is passed as the window when there is one, otherwise the dialog.
    connect(WebsiteLabel, &QLabel::linkActivated, this,
            [this](const QString &link) { Shell::instance().OpenUrl(link, parentWidget() ? parentWidget() : this); });

    auto *buttons = new QDialogButtonBox(this);
    btnClose = Named(buttons->addButton(QDialogButtonBox::Close), "btnClose");
    btnClose->setDefault(true);
    // A Close button has the reject role, so the box reports it as rejected and not as accepted.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // The inner layouts are created without a parent; adding them to the outer one hands over
    // their ownership. The labels already belong to the dialog.
    auto *text = new QVBoxLayout;
    text->setSpacing(fontMetrics().height() / 2);
    text->addWidget(TitleLabel);
    text->addWidget(SummaryLabel);
    text->addWidget(LicenceLabel);
    text->addWidget(WebsiteLabel);
    // Takes up spare height so that the labels stay together at the top.
    text->addStretch(1);
    auto *top = new QHBoxLayout;
    top->setSpacing(fontMetrics().height());
    top->addWidget(IconLabel, 0, Qt::AlignTop);
    top->addLayout(text, 1);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(top, 1);
    lay->addWidget(buttons);

    // About 45 characters a line.
    const int textWidth = fontMetrics().averageCharWidth() * 45;
    // A label that wraps its words has no fixed width of its own, so this minimum sets the line
    // length. With an average character width of 7 it is 315 pixels.
    SummaryLabel->setMinimumWidth(textWidth);
    LicenceLabel->setMinimumWidth(textWidth);
    // Keeps the dialog at the size its contents ask for, so the user cannot resize it.
    lay->setSizeConstraint(QLayout::SetFixedSize);
}
