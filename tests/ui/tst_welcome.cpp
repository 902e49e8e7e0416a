// SPDX-License-Identifier: GPL-3.0-or-later
// The first-run welcome dialog, driven with keys and clicks.
#include "register/RegisterDoc.h"
#include "shell/Settings.h"
#include "shell/ui/Welcome.h"
#include "support/ui/DatePicker.h"
#include "TestSupport.h"
#include "UiTestSupport.h"

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

// Drives the dialog that creates the first register and checks what it leaves on disk, in the
// settings and in the document. Most tests arm WhenModal, fill in the fields and press a button
// there, then call RunFirstRun, which returns once the dialog has closed. A handler whose OK is
// refused must therefore also cancel. What has to be known about the open dialog is copied into
// local variables inside the handler. Only balanceEditExit builds the form itself, since it needs
// real focus changes and no file.
class TestWelcome : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void proposalShownAndScreenshot();
    void largeStyleSheetFontFits();
    void balanceCreatesRegister();
    void zeroBalanceAfterYes();
    void zeroBalanceNoKeepsDialogOpen();
    void existingFileRefused();
    void blankFileNameRefusedSilently();
    void balanceEditExit_data();
    void balanceEditExit();
    void cancelCreatesNothing_data();
    void cancelCreatesNothing();

private:
    QString path(const QString &name) const { return FDir->filePath(name); }

    std::unique_ptr<QTemporaryDir> FDir;
    std::unique_ptr<FakeClock> FClock;
    std::unique_ptr<FakePrompts> FPrompts;
    std::unique_ptr<QWidget> FOwner;
    std::unique_ptr<TSettings> FSettings;
    // Built on FSettings, so it is created after them and released before them.
    std::unique_ptr<TRegisterDoc> FDoc;
    QString FOldCwd;
};

void TestWelcome::init()
{
    FDir = std::make_unique<QTemporaryDir>();
    QVERIFY(FDir->isValid());
    FOldCwd = QDir::currentPath();
    // The proposed file lies in the current directory, so the tests move into their own folder to
    // keep the real one out of it.
    QVERIFY(QDir::setCurrent(FDir->path()));
    // The proposals follow from this date: the year gives 2026.lb and the month before gives
    // 2026-02-28.
    FClock = std::make_unique<FakeClock>(QDateTime(QDate(2026, 3, 15), QTime(10, 30)));
    FPrompts = std::make_unique<FakePrompts>();
    FOwner = std::make_unique<QWidget>();
    FOwner->resize(700, 500);
    FOwner->show();
    FSettings = std::make_unique<TSettings>();
    FSettings->AssignDefaults();
    // Must come after AssignDefaults, so that the empty name is the one in force when the dialog
    // runs.
    FSettings->SetLastFile(QString());  // what start-up leaves on a first run
    FDoc = std::make_unique<TRegisterDoc>(*FSettings);
}

void TestWelcome::cleanup()
{
    FDoc.reset();
    FSettings.reset();
    FOwner.reset();
    FPrompts.reset();
    FClock.reset();
    // FDir is not released here but replaced by the next init, and by then the process has left
    // the folder.
    QDir::setCurrent(FOldCwd);
}

void TestWelcome::proposalShownAndScreenshot()
{
    // Shows that the handler ran. Without it the test would pass even if no dialog appeared.
    bool seen = false;
    WhenModal([&](QWidget *dlg) {
        seen = true;
        QCOMPARE(dlg->windowTitle(), QStringLiteral("Welcome!"));
        QCOMPARE(dlg->parentWidget(), FOwner.get());
        // The canonical path is compared because the temporary folder may be reached through a
        // symbolic link, while the current directory is reported with links resolved.
        QCOMPARE(Child<QLineEdit>(dlg, "FileEdit")->text(),
                 QDir(FDir->path()).canonicalPath() + QStringLiteral("/2026.lb"));
        // The last day of the month before today's: 2026-03-15 gives 2026-02-28.
        QCOMPARE(Child<TDatePicker>(dlg, "DateEdit")->qdate(), QDate(2026, 2, 28));
        QCOMPARE(Child<QLineEdit>(dlg, "BalanceEdit")->text(), QStringLiteral("0.00"));
        QCOMPARE(Child<QLineEdit>(dlg, "DescEdit")->text(), QStringLiteral("Beginning Balance"));

        QStringList texts;
        for (const QLabel *l : dlg->findChildren<QLabel *>())
            texts << l->text();
        // The wording is searched for among all labels, so their order and object names do not
        // matter.
        for (const char *t : {"This appears to be the first time you have used the program.",
                              "If you would like to create a new ledgerbox file, just fill out the "
                              "beginning balance below.",
                              "You can change the location or name of the file if you wish.",
                              "Press Cancel if you do not wish to create a new ledgerbox file.",
                              "Ledgerbox File", "Date", "Balance", "Description"})
            QVERIFY2(texts.contains(QString::fromLatin1(t)), t);
        QVERIFY(Child<QPushButton>(dlg, "btnOK")->isDefault());
        QCOMPARE(Child<QPushButton>(dlg, "btnCancel")->text(), QStringLiteral("Cancel"));
        // Fixed size, at least the designed client area, everything inside it.
        QCOMPARE(dlg->minimumSize(), dlg->maximumSize());
        QVERIFY(dlg->width() >= 455 && dlg->height() >= 228);
        for (const QWidget *w : dlg->findChildren<QWidget *>())
            if (w->isVisible() && w->parentWidget() == dlg)
                QVERIFY2(dlg->rect().contains(w->geometry()), qPrintable(w->objectName()));
        // The file box is as wide as the dialog's contents.
        QVERIFY(Child<QLineEdit>(dlg, "FileEdit")->width() > dlg->width() * 8 / 10);
        SaveShot(dlg, QStringLiteral("welcome"));
        QTest::mouseClick(Child<QPushButton>(dlg, "btnCancel"), Qt::LeftButton);
    });
    RunFirstRun(FOwner.get(), *FDoc);
    QVERIFY(seen);
}

void TestWelcome::largeStyleSheetFontFits()
{
    // A style sheet sets the font only when the dialog is polished, after its
    // widgets are made: the date box still shows the whole date.
    qApp->setStyleSheet(QStringLiteral("* { font-size: 15pt; }"));
    // Filled in while the dialog is open, as its widgets are not available after RunFirstRun
    // returns.
    int width = 0, needed = 0, fontHeight = 0;
    WhenModal([&](QWidget *dlg) {
        QDateEdit *edit = Child<TDatePicker>(dlg, "DateEdit")->edit();
        width = edit->width();
        needed = edit->sizeHint().width();
        fontHeight = edit->fontMetrics().height();
        QTest::mouseClick(Child<QPushButton>(dlg, "btnCancel"), Qt::LeftButton);
    });
    RunFirstRun(FOwner.get(), *FDoc);
    // Reset before the checks. A failing QVERIFY2 returns at once and would leave the large font
    // to the tests that follow.
    qApp->setStyleSheet(QString());
    // If the style sheet had no effect, the width check below would pass without testing anything.
    QVERIFY2(fontHeight > 20, "the style sheet's font is in use");
    QVERIFY2(width >= needed, qPrintable(QStringLiteral("date box %1 wide, needs %2").arg(width).arg(needed)));
}

void TestWelcome::balanceCreatesRegister()
{
    const QString file = path(QStringLiteral("Home.lb"));
    WhenModal([&](QWidget *dlg) {
        Retype(Child<QLineEdit>(dlg, "FileEdit"), file);
        Retype(Child<QLineEdit>(dlg, "BalanceEdit"), QStringLiteral("1500"));
        Retype(Child<QLineEdit>(dlg, "DescEdit"), QStringLiteral("Opening"));
        QTest::mouseClick(Child<QPushButton>(dlg, "btnOK"), Qt::LeftButton);
    });
    RunFirstRun(FOwner.get(), *FDoc);

    QCOMPARE(FPrompts->count(), 0);
    const QByteArray bytes = ReadBytes(file);
    QCOMPARE(bytes.count('\n'), 1);
    // Empty fields are written as a quoted blank, and amounts with a thousands comma need quotes.
    // The typed 1500 appears as both deposit and balance, since it is the first entry.
    QCOMPARE(bytes, QByteArray("2026-02-28,\" \",\" \",Opening,\" \",\" \",\"1,500.00\",\"1,500.00\"\r\n"));
    QCOMPARE(FSettings->LastFile(), file);
    const TRegisterTable &t = FDoc->Table();
    // An empty register also counts 2 rows, as zeroBalanceAfterYes shows, so the cells below are
    // what prove the entry is there.
    QCOMPARE(t.RowCount(), 2);
    QCOMPARE(t.Cell(colDeposit, 1), QStringLiteral("1,500.00"));
    QCOMPARE(t.Cell(colBalance, 1), QStringLiteral("1,500.00"));
    QCOMPARE(t.Cell(colDesc, 1), QStringLiteral("Opening"));
}

void TestWelcome::zeroBalanceAfterYes()
{
    const QString file = path(QStringLiteral("Zero.lb"));
    // The answer has to be queued before OK is clicked, because the question is asked during that
    // click.
    FPrompts->answer(TModalResult::mrYes);
    WhenModal([&](QWidget *dlg) {
        Retype(Child<QLineEdit>(dlg, "FileEdit"), file);
        // The balance is left at the proposed 0.00, which is what brings up the question.
        QTest::mouseClick(Child<QPushButton>(dlg, "btnOK"), Qt::LeftButton);
    });
    RunFirstRun(FOwner.get(), *FDoc);

    QCOMPARE(FPrompts->count(), 1);
    QCOMPARE(FPrompts->last().text, QStringLiteral("Are you sure you want to start with a zero balance?"));
    QCOMPARE(FPrompts->last().caption, QStringLiteral("New File"));
    QCOMPARE(FPrompts->last().buttons, TMsgDlgButtons(mbYes | mbNo));
    QVERIFY(QFileInfo(file).isFile());
    // A zero balance creates the file without an opening entry.
    QCOMPARE(QFileInfo(file).size(), 0);
    QCOMPARE(FSettings->LastFile(), file);
    QCOMPARE(FDoc->Table().RowCount(), 2);
}

void TestWelcome::zeroBalanceNoKeepsDialogOpen()
{
    const QString file = path(QStringLiteral("Zero.lb"));
    FPrompts->answer(TModalResult::mrNo);
    bool stillOpen = false;
    WhenModal([&](QWidget *dlg) {
        Retype(Child<QLineEdit>(dlg, "FileEdit"), file);
        // Text that is no amount counts as zero and leads to the same question, not to an error.
        Retype(Child<QLineEdit>(dlg, "BalanceEdit"), QStringLiteral("abc"));
        QTest::mouseClick(Child<QPushButton>(dlg, "btnOK"), Qt::LeftButton);
        // Read after the click has returned, so the question has already been answered with No.
        stillOpen = dlg->isVisible();
        // Closes the dialog so that RunFirstRun can return. The single prompt counted below shows
        // that Esc asks nothing.
        QTest::keyClick(dlg, Qt::Key_Escape);
    });
    RunFirstRun(FOwner.get(), *FDoc);
    QVERIFY(stillOpen);
    QCOMPARE(FPrompts->count(), 1);
    QVERIFY(!QFileInfo::exists(file));
    QVERIFY(FSettings->LastFile().isEmpty());
}

void TestWelcome::existingFileRefused()
{
    const QString file = path(QStringLiteral("Old.lb"));
    WriteBytes(file, "2025-01-01,\" \",\" \",Old,\" \",\" \",\"5.00\",\"5.00\"\r\n");
    QString shownName;
    bool stillOpen = false;
    WhenModal([&](QWidget *dlg) {
        // The blanks around the name must not hide the fact that the file exists.
        Retype(Child<QLineEdit>(dlg, "FileEdit"), QStringLiteral("  ") + file + QStringLiteral(" "));
        Retype(Child<QLineEdit>(dlg, "BalanceEdit"), QStringLiteral("10"));
        QTest::mouseClick(Child<QPushButton>(dlg, "btnOK"), Qt::LeftButton);
        // The count is tested first, so the last prompt is looked at only if there is one. Its
        // owner has to be the dialog and not the window behind it.
        stillOpen = dlg->isVisible() && FPrompts->count() == 1 && FPrompts->last().owner == dlg;
        shownName = Child<QLineEdit>(dlg, "FileEdit")->text();
        QTest::mouseClick(Child<QPushButton>(dlg, "btnCancel"), Qt::LeftButton);
    });
    RunFirstRun(FOwner.get(), *FDoc);

    QVERIFY(stillOpen);
    QCOMPARE(shownName, file);  // trimmed and put back
    QCOMPARE(FPrompts->count(), 1);
    QCOMPARE(FPrompts->last().text, QStringLiteral("The file you have chosen already exists!"));
    QCOMPARE(FPrompts->last().caption, QStringLiteral("New File"));
    QCOMPARE(FPrompts->last().type, TMsgDlgType::mtInformation);
    // The refusal must leave the old register byte for byte as it was.
    QCOMPARE(ReadBytes(file), QByteArray("2025-01-01,\" \",\" \",Old,\" \",\" \",\"5.00\",\"5.00\"\r\n"));
    QVERIFY(FSettings->LastFile().isEmpty());
}

void TestWelcome::blankFileNameRefusedSilently()
{
    bool stillOpen = false;
    WhenModal([&](QWidget *dlg) {
        Retype(Child<QLineEdit>(dlg, "FileEdit"), QStringLiteral("   "));
        // A balance other than zero keeps the zero balance question out of the way, so the count
        // of 0 below is about the file name alone.
        Retype(Child<QLineEdit>(dlg, "BalanceEdit"), QStringLiteral("10"));
        QTest::mouseClick(Child<QPushButton>(dlg, "btnOK"), Qt::LeftButton);
        stillOpen = dlg->isVisible();
        QTest::mouseClick(Child<QPushButton>(dlg, "btnCancel"), Qt::LeftButton);
    });
    RunFirstRun(FOwner.get(), *FDoc);
    QVERIFY(stillOpen);
    QCOMPARE(FPrompts->count(), 0);
    QVERIFY(FSettings->LastFile().isEmpty());
}

// Leaving the box rewrites the number with two decimals and no grouping, so 1500 becomes 1500.00.
// Text it does not read as a number becomes 0.00, and that includes 1,500 with its comma.
void TestWelcome::balanceEditExit_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("grouped digits") << "1,500" << "0.00";
    QTest::newRow("plain") << "1500" << "1500.00";
    QTest::newRow("one decimal") << "12.5" << "12.50";
    QTest::newRow("negative") << "-3" << "-3.00";
    QTest::newRow("text") << "abc" << "0.00";
    QTest::newRow("empty") << "" << "0.00";
}

void TestWelcome::balanceEditExit()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    TWelcomeForm f(FOwner.get());
    f.show();
    // Focus changes reach a widget only in the active window, so the form is activated and waited
    // for before the box gets the focus.
    QApplication::setActiveWindow(&f);
    QVERIFY(QTest::qWaitForWindowActive(&f));
    f.BalanceEdit->setFocus();
    QVERIFY(f.BalanceEdit->hasFocus());
    Retype(f.BalanceEdit, typed);
    QTest::keyClick(f.BalanceEdit, Qt::Key_Tab);  // focus moves to the description
    // Makes sure that Tab really left the box, since the text is rewritten on leaving it.
    QVERIFY(!f.BalanceEdit->hasFocus());
    QCOMPARE(f.BalanceEdit->text(), shown);
}

void TestWelcome::cancelCreatesNothing_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("Cancel") << false;
    QTest::newRow("Esc") << true;
}

void TestWelcome::cancelCreatesNothing()
{
    QFETCH(bool, escape);
    const QString file = path(QStringLiteral("Never.lb"));
    WhenModal([&](QWidget *dlg) {
        Retype(Child<QLineEdit>(dlg, "FileEdit"), file);
        Retype(Child<QLineEdit>(dlg, "BalanceEdit"), QStringLiteral("250"));
        // Esc is sent to the balance box, so it has to close the dialog even while a field is
        // being edited.
        if (escape)
            QTest::keyClick(Child<QLineEdit>(dlg, "BalanceEdit"), Qt::Key_Escape);
        else
            QTest::mouseClick(Child<QPushButton>(dlg, "btnCancel"), Qt::LeftButton);
    });
    RunFirstRun(FOwner.get(), *FDoc);
    QVERIFY(!QFileInfo::exists(file));
    // The proposed name must not have been created either, although it was in the box before the
    // typing.
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("2026.lb"))));
    QVERIFY(FSettings->LastFile().isEmpty());
    // The same count as for an empty register, so the typed 250 has not reached the document.
    QCOMPARE(FDoc->Table().RowCount(), 2);
    QCOMPARE(FPrompts->count(), 0);
}

QTEST_MAIN(TestWelcome)
#include "tst_welcome.moc"
