// SPDX-License-Identifier: GPL-3.0-or-later
#include "MainFormTest.h"

#include <QDir>
#include <QLocale>
#include <QtTest>

// Sets up and takes down what a main-window test needs. InitProgram prepares the process, InitCase
// gives a case its own folder, fakes and clock, and CleanupCase undoes that. StartWith puts the
// register and the settings in place before Start, because the window reads them while it starts.
QSettings ProgramStore()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Corvane"),
                     QStringLiteral("Ledgerbox"));
}

// Cells are joined without quoting, so the caller adds the quotes around a blank or an amount with
// a comma, as in "\"1,000.00\"". The category is the last parameter but the third of the eight
// fields.
QByteArray RegisterLine(const char *date, const char *desc, const char *payment, const char *deposit,
                        const char *balance, const char *cat)
{
    return QByteArray(date) + ",\" \"," + cat + "," + desc + ",\" \"," + payment + "," + deposit + "," + balance
           + "\r\n";
}

void TMainFormTest::InitProgram()
{
    UseTemporaryConfig();
    QLocale::setDefault(QLocale::c());
}

void TMainFormTest::InitCase()
{
    ClearStore();
    FDir = std::make_unique<QTemporaryDir>();
    FPrompts = std::make_unique<FakePrompts>();
    FClock = std::make_unique<FakeClock>(QDateTime(QDate(2026, 3, 15), QTime(10, 0)));
    FShell = std::make_unique<FakeShell>();
    FDialogs = std::make_unique<FakeFileDialogs>();
    QDir::setCurrent(FDir->path());
}

void TMainFormTest::CleanupCase()
{
    if (FForm) {
        FForm->Doc().SetDirty(false);  // nothing left to save at close
        Close();
    }
    QDir::setCurrent(QDir::tempPath());
    FDialogs.reset();
    FShell.reset();
    FClock.reset();
    FPrompts.reset();
    FDir.reset();
}

QString TMainFormTest::MakeFile(const QString &name, const QByteArray &bytes)
{
    const QString p = Path(name);
    WriteBytes(p, bytes);
    return p;
}

void TMainFormTest::StoreLastFile(const QString &lastFile, bool autoSort)
{
    QSettings s = ProgramStore();
    s.setValue(QStringLiteral("LastFile"), lastFile);
    s.setValue(QStringLiteral("AutoSort"), autoSort ? QStringLiteral("1") : QStringLiteral("0"));
    s.setValue(QStringLiteral("BackupCount"), QStringLiteral("0"));
    s.setValue(QStringLiteral("AutoBackupDir"), QStringLiteral("-"));
    // Writes the values out before a window is built.
    s.sync();
}

TMainForm &TMainFormTest::Start()
{
    FForm = std::make_unique<TMainForm>();
    FForm->show();
    if (!QTest::qWaitForWindowExposed(FForm.get()))
        qWarning("the window was not exposed");
    return *FForm;
}

TMainForm &TMainFormTest::StartWith(const QString &lastFile, const QByteArray &bytes, bool autoSort)
{
    WriteBytes(lastFile, bytes);
    StoreLastFile(lastFile, autoSort);
    return Start();
}

// Can be called again without harm; afterwards Cell has no window to read from.
void TMainFormTest::Close()
{
    if (FForm) {
        FForm->close();
        FForm.reset();
    }
}
