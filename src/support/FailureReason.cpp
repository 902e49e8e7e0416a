// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/FailureReason.h"

#include <QFileDevice>

#include <cstring>

QString SystemReason(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

QString FailureReason(const QFileDevice &f, int err)
{
    if (f.error() != QFileDevice::NoError) {
        const QString s = f.errorString();
        if (!s.isEmpty() && s != QLatin1String("Unknown error"))
            return s;
    }
    return err ? SystemReason(err) : QStringLiteral("Unknown error");
}
