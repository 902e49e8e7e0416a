// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Helpers for window tests.
#include "support/ui/FileDialogs.h"
#include <QLineEdit>
#include <QPalette>
#include <QStringList>
#include <QWidget>
#include <functional>

// Answers the file dialogs from a script and records what they were asked.
class FakeFileDialogs : public FileDialogs {
public:
    FakeFileDialogs();
    ~FakeFileDialogs() override;
    QString OpenFile(QWidget *owner, const QString &title, const QString &startDir,
                     const QString &filter) override;
    QString SaveFile(QWidget *owner, const QString &title, const QString &proposedPath,
                     const QString &filter, const QString &defaultSuffix) override;
    bool BrowseForFolder(QWidget *owner, const QString &title, QString &path) override;

    QStringList answers;     // next chosen paths; an empty entry cancels
    QStringList asked;       // "open:<startDir>", "save:<proposedPath>", "folder:<path>"
    QStringList titles;

private:
    QString Next();
    FileDialogs *FPrevious = nullptr;
};

// Runs fn as soon as a modal dialog is open (polling the event loop), e.g. to
// fill and accept a dialog that the next call will show.
void WhenModal(const std::function<void(QWidget *dialog)> &fn, int timeoutMs = 5000);

// Saves a screenshot of the widget as <name>.png into the folder named by
// LB_SHOTS_DIR; does nothing when that variable is not set.
void SaveShot(QWidget *w, const QString &name);

// A dark palette such as a dark desktop theme gives (disabled texts grey).
QPalette DarkPalette();

// The child of a dialog with that object name (a warning when there is none).
template <class W>
W *Child(QWidget *dlg, const char *name)
{
    W *w = dlg->findChild<W *>(QLatin1String(name));
    if (!w)
        qWarning("no widget %s", name);
    return w;
}

// Replaces the text of a box as a user would: select all, delete, type.
void Retype(QLineEdit *edit, const QString &text);
