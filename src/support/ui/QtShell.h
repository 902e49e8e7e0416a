// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Hands files and addresses to the desktop with QDesktopServices.
#include "support/Shell.h"

class QtShell : public Shell {
public:
    bool OpenFile(const QString &path, QObject *owner) override;
    bool OpenUrl(const QString &address, QObject *owner) override;
};
