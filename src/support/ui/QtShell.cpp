// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/ui/QtShell.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

bool QtShell::OpenFile(const QString &path, QObject *owner)
{
    Q_UNUSED(owner)
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}

bool QtShell::OpenUrl(const QString &address, QObject *owner)
{
    Q_UNUSED(owner)
    const QUrl url = QUrl::fromUserInput(address);
    // Only web pages and local files are handed over; nothing is run.
    if (!url.isValid() || !(url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")
                            || url.isLocalFile()))
        return false;
    return QDesktopServices::openUrl(url);
}
