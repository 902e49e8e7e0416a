// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Hands files and web addresses to the desktop. The window layer installs the
// implementation; tests install a recording fake.
#include <QString>

class QObject;

class Shell {
public:
    virtual ~Shell() = default;
    // Opens a local file with the desktop's default application.
    virtual bool OpenFile(const QString &path, QObject *owner) = 0;
    // Opens a web address (or a file: URL) in the default browser.
    virtual bool OpenUrl(const QString &address, QObject *owner) = 0;

    static Shell &instance();
    // The caller keeps ownership; nullptr restores the default, which opens nothing.
    static void setInstance(Shell *shell);
};
