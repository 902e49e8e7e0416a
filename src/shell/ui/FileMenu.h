// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window's File menu ("&File"): "&New", "&Open", "&Reload"
// (Ctrl+Z), "Recent &Files", "&Split...", "&Import...", "&Preferences..."
// and "E&xit", and the commands behind them.
#include "support/ui/CommandRunner.h"

#include <QObject>
#include <functional>

class QAction;
class QMainWindow;
class QMenu;
class TImportCommand;
class TMRU;
class TRegisterDoc;

class TFileMenu : public QObject {
    Q_OBJECT
public:
    // Appends the menu to the window's menu bar and shows the recent-files
    // list in its submenu. resetColumns stores and shows the factory column
    // widths (the preferences' reset button).
    TFileMenu(QMainWindow *window, TRegisterDoc &doc, TMRU &mru, std::function<void()> resetColumns,
              TCommandRunner run);

    QMenu *mmFile = nullptr, *mmFileRecent = nullptr;
    QAction *mmFileNew = nullptr, *mmFileOpen = nullptr, *mmFileReload = nullptr, *mmFileSplit = nullptr,
            *mmFilePrefs = nullptr, *mmFileExit = nullptr;
    TImportCommand *Import = nullptr;  // "&Import..."

    void mmFileNewClick();
    void mmFileOpenClick();
    void mmFileReloadClick();
    void mmFileSplitClick();
    void mmFilePrefsClick();
    void mmFileExitClick();
    // A recent file was chosen (the list has moved it to the top already).
    void MRUClicked(const QString &path);

private:
    // The current register's folder, or the working folder when none is current.
    QString CurrentFolder() const;
    // Unsaved changes reach their own file before another register is opened.
    void SaveChangesFirst();

    QMainWindow *FWindow;
    TRegisterDoc &FDoc;
    TMRU &FMRU;
    std::function<void()> FResetColumns;
};
