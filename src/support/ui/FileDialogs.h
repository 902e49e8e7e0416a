// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// File and folder choosers. Windows ask through this interface, so that
// window tests can answer them.
#include <QString>

class QWidget;

class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    // Returns the chosen file, or empty text when cancelled.
    virtual QString OpenFile(QWidget *owner, const QString &title, const QString &startDir,
                             const QString &filter) = 0;
    // The save dialog asks before an existing file is replaced; defaultSuffix
    // is added to a name typed without one.
    virtual QString SaveFile(QWidget *owner, const QString &title, const QString &proposedPath,
                             const QString &filter, const QString &defaultSuffix) = 0;
    // The folder chooser; returns true and sets path when a folder was chosen.
    virtual bool BrowseForFolder(QWidget *owner, const QString &title, QString &path) = 0;

    static FileDialogs &instance();
    // The caller keeps ownership; nullptr restores the real dialogs.
    static void setInstance(FileDialogs *dialogs);
};

// "Ledgerbox Files (*.lb)|*.lb|All Files (*.*)|*.*" in the form Qt's dialogs take.
QString RegisterFileFilter();
