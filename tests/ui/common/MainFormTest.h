// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Common ground of the main-window tests: a temporary folder, the fakes for
// prompts, clock, desktop and file dialogs, the program's settings store, and
// the window itself.
#include "TestSupport.h"
#include "UiTestSupport.h"
#include "shell/ui/MainUnit.h"

#include <QObject>
#include <QSettings>
#include <QTemporaryDir>
#include <memory>

// The program's per-user settings store, as the program opens it.
QSettings ProgramStore();

// One register line in the form the program writes it, blank cells as a quoted space.
QByteArray RegisterLine(const char *date, const char *desc, const char *payment, const char *deposit,
                        const char *balance, const char *cat = "\" \"");

class TMainFormTest : public QObject {
protected:
    std::unique_ptr<QTemporaryDir> FDir;
    std::unique_ptr<FakePrompts> FPrompts;
    std::unique_ptr<FakeClock> FClock;
    std::unique_ptr<FakeShell> FShell;
    std::unique_ptr<FakeFileDialogs> FDialogs;
    std::unique_ptr<TMainForm> FForm;

    // Called by initTestCase, init and cleanup of the test classes.
    void InitProgram();
    void InitCase();
    void CleanupCase();

    QString Path(const QString &name) const { return FDir->filePath(name); }
    QString MakeFile(const QString &name, const QByteArray &bytes);
    // Stores LastFile with backups turned off, so that a start opens that file.
    void StoreLastFile(const QString &lastFile, bool autoSort = true);
    // Shows a new main window (start-up runs).
    TMainForm &Start();
    // Writes the register, stores it as the last file and starts the window.
    TMainForm &StartWith(const QString &lastFile, const QByteArray &bytes, bool autoSort = true);
    void Close();
    QString Cell(int col, int row) const { return FForm->Doc().Table().Cell(col, row); }
};
