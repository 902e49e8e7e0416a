// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/AppInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QUrl>

#ifndef LEDGERBOX_VERSION
// Used only when the build defines no version. A replacement must be a quoted string literal,
// since QStringLiteral needs one at compile time.
#define LEDGERBOX_VERSION "4.5"
#endif
#ifndef LEDGERBOX_WEBSITE
#define LEDGERBOX_WEBSITE ""
#endif
// The documentation folder relative to the program's folder.
#ifndef LEDGERBOX_DOC_RELDIR
#define LEDGERBOX_DOC_RELDIR "../share/doc/ledgerbox"
#endif

QString AppId() { return QStringLiteral("com.corvane.ledgerbox"); }

QString AppVersion() { return QStringLiteral(LEDGERBOX_VERSION); }

QString VersionLine() { return QStringLiteral("Ledgerbox ") + AppVersion(); }

QString LicenceText()
{
    return QStringLiteral("License GPLv3+: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"
                          "This is free software: you are free to change and redistribute it.\n"
                          "There is NO WARRANTY, to the extent permitted by law.");
}

// These setters are static, so they may run before the application object exists.
void SetApplicationNames()
{
    QCoreApplication::setApplicationName(QStringLiteral("Ledgerbox"));
    QCoreApplication::setOrganizationName(QStringLiteral("Corvane"));
    QCoreApplication::setApplicationVersion(AppVersion());
}

// Needs the application object, because applicationDirPath depends on it. cleanPath folds the ".."
// as text without checking that the file exists: a program in /usr/bin gives
// /usr/share/doc/ledgerbox/user-guide.html.
QString UserGuidePath()
{
    const QDir folder(QCoreApplication::applicationDirPath() + QLatin1Char('/')
                      + QStringLiteral(LEDGERBOX_DOC_RELDIR));
    return QDir::cleanPath(folder.filePath(QStringLiteral("user-guide.html")));
}

QString WebsiteAddress()
{
    const QString built = QStringLiteral(LEDGERBOX_WEBSITE);
    if (!built.isEmpty())
        return built;
    // fromLocalFile adds the file: scheme, so callers get a URL in either case.
    return QUrl::fromLocalFile(UserGuidePath()).toString();
}
