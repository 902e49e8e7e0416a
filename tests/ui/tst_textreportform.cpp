// SPDX-License-Identifier: GPL-3.0-or-later
// The "Ledgerbox to Text" dialog and the command that runs it.
#include "reports/ui/TextUnit.h"
#include "../core/ReportTables.h"
#include "TestSupport.h"
#include "UiTestSupport.h"
#include "support/Dates.h"
#include "support/ui/DatePicker.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>

// Checks the text report dialog alone and through RunTextReportCommand. Options travel from the
// settings into the controls with LoadOptions and back with StoreOptions, and the table-driven
// test follows both directions. The command tests start whenShown first, since the command blocks
// while its dialog is open. They then look at the stored options, the written file and the files
// handed to the fake shell. FHandled records that the dialog really appeared, because checks
// inside a handler that never ran could not fail.
class TestTextReportForm : public QObject {
    Q_OBJECT

private slots:
    void init();
    void controls();
    void loadOptions_data();
    void loadOptions();
    void autoFitEnablesWidth();
    void widthValue_data();
    void widthValue();
    void commandStoresOptionsAndWrites();
    void commandCancelChangesNothing();
    void screenshot();

private:
    // Runs fn on the dialog once RunTextReportCommand shows it.
    void whenShown(const std::function<void(TTextReportForm *)> &fn);
    // The tests write no register here. The path goes into the settings, and the report's name is
    // derived from it: Home.lb gives Home.txt.
    QString registerPath() const { return FDir->filePath(QStringLiteral("Home.lb")); }

    std::unique_ptr<QTemporaryDir> FDir;
    // Lives as long as the test object and is not renewed by init, so the date is the same in each
    // test.
    FakeClock FClock{QDateTime(QDate(2026, 3, 15), QTime(10, 30))};
    bool FHandled = false;
};

// Runs before each test and each data row. Replacing FDir removes the previous folder with its
// files, so no report carries over.
void TestTextReportForm::init()
{
    FDir = std::make_unique<QTemporaryDir>();
    QVERIFY(FDir->isValid());
    FHandled = false;
}

void TestTextReportForm::whenShown(const std::function<void(TTextReportForm *)> &fn)
{
    // Polls every 10 ms until the dialog is both modal and visible, so it does not matter how long
    // the command takes to show it.
    auto *timer = new QTimer(this);
    timer->setInterval(10);
    connect(timer, &QTimer::timeout, this, [this, timer, fn] {
        auto *form = qobject_cast<TTextReportForm *>(QApplication::activeModalWidget());
        if (!form || !form->isVisible())
            return;
        // Stopped before fn runs, because fn may let events be processed and another tick would
        // call it again.
        timer->stop();
        // The timer is still sending its signal here, so it is deleted later from the event loop
        // and not at once.
        timer->deleteLater();
        FHandled = true;
        fn(form);
    });
    timer->start();
}

void TestTextReportForm::controls()
{
    TTextReportForm form;
    QCOMPARE(form.windowTitle(), QString("Ledgerbox to Text"));
    // The names are object names. The loop passes each one as the failure message, so a missing
    // control is named.
    for (const char *name : {"Label1", "StartDate", "Label2", "EndDate", "cbAuto", "Label3", "WidthEdit",
                             "cbStack", "btnOK", "btnCancel"})
        QVERIFY2(form.findChild<QWidget *>(QLatin1String(name)), name);
    QCOMPARE(form.Label1->text(), QString("Date &Range"));
    QCOMPARE(form.Label1->buddy(), form.StartDate);
    QCOMPARE(form.Label2->text(), QString("&to"));
    QCOMPARE(form.Label2->buddy(), form.EndDate);
    QCOMPARE(form.Label3->text(), QString("&Width in Characters"));
    QCOMPARE(form.Label3->buddy(), form.WidthEdit);
    QCOMPARE(form.cbAuto->text(), QString("&Auto fit all data"));
    QCOMPARE(form.cbStack->text(), QString("&Stack Multi-Categories"));
    QVERIFY(form.StartDate->HasCheckBox());
    QVERIFY(form.EndDate->HasCheckBox());
    QCOMPARE(form.StartDate->edit()->displayFormat(), QString("yyyy-MM-dd"));
    QCOMPARE(form.WidthEdit->minimum(), 60);
    QCOMPARE(form.WidthEdit->maximum(), 9999);
    QCOMPARE(form.WidthEdit->singleStep(), 10);
    QCOMPARE(form.WidthEdit->value(), 120);
    QCOMPARE(form.btnOK->text(), QString("OK"));
    QVERIFY(form.btnOK->isDefault());
    QCOMPARE(form.btnCancel->text(), QString("Cancel"));
    // The flag covers both the minimize and the maximize bit, so neither may be set.
    QVERIFY(!(form.windowFlags() & Qt::WindowMinMaxButtonsHint));
    QVERIFY(form.windowFlags() & Qt::WindowCloseButtonHint);
}

// The first four columns are the stored settings, the rest what the controls must show after
// loading.
void TestTextReportForm::loadOptions_data()
{
    QTest::addColumn<QString>("date1");
    QTest::addColumn<QString>("date2");
    QTest::addColumn<QString>("width");
    QTest::addColumn<bool>("stack");
    QTest::addColumn<QString>("start");
    QTest::addColumn<bool>("startChecked");
    QTest::addColumn<QString>("end");
    QTest::addColumn<bool>("endChecked");
    QTest::addColumn<bool>("autoFit");
    QTest::addColumn<int>("widthBox");
    // A dash stands for no date. The box is then unchecked but still shows the first or last day
    // of the year given to LoadOptions. A width of 0 means auto fit, with 120 left in the disabled
    // box.
    QTest::newRow("defaults") << "-" << "-" << "0" << true << "2026-01-01" << false << "2026-12-31" << false
                              << true << 120;
    QTest::newRow("range and width") << "2024-02-03" << "2024-11-30" << "130" << false << "2024-02-03" << true
                                     << "2024-11-30" << true << false << 130;
    // A positive width is brought into the box's range of 60 to 9999: 5 becomes 60 here and 20000
    // becomes 9999 in the next row.
    QTest::newRow("start only, narrow") << "2024-02-03" << "-" << "5" << false << "2024-02-03" << true
                                        << "2026-12-31" << false << false << 60;
    QTest::newRow("too wide") << "-" << "2025-01-31" << "20000" << true << "2026-01-01" << false
                              << "2025-01-31" << true << false << 9999;
    QTest::newRow("negative is auto") << "-" << "-" << "-10" << true << "2026-01-01" << false << "2026-12-31"
                                      << false << true << 120;
}

void TestTextReportForm::loadOptions()
{
    QFETCH(QString, date1);
    QFETCH(QString, date2);
    QFETCH(QString, width);
    QFETCH(bool, stack);
    QFETCH(QString, start);
    QFETCH(bool, startChecked);
    QFETCH(QString, end);
    QFETCH(bool, endChecked);
    QFETCH(bool, autoFit);
    QFETCH(int, widthBox);
    TSettings settings = ReportSettings(registerPath());
    // The values are set as raw text, so LoadOptions has to interpret the dashes and the
    // out-of-range widths itself.
    settings.List().SetValue("TextDate1", date1);
    settings.List().SetValue("TextDate2", date2);
    settings.List().SetValue("TextWidth", width);
    settings.SetTextStack(stack);
    TTextReportForm form;
    form.LoadOptions(settings, 2026);
    QCOMPARE(form.StartDate->qdate().toString(Qt::ISODate), start);
    QCOMPARE(form.StartDate->Checked(), startChecked);
    QCOMPARE(form.EndDate->qdate().toString(Qt::ISODate), end);
    QCOMPARE(form.EndDate->Checked(), endChecked);
    QCOMPARE(form.cbAuto->isChecked(), autoFit);
    QCOMPARE(form.WidthEdit->value(), widthBox);
    QCOMPARE(form.WidthEdit->isEnabled(), !autoFit);
    QCOMPARE(form.cbStack->isChecked(), stack);

    // Stored back unchanged, apart from the width brought into its bounds.
    TSettings out = ReportSettings(registerPath());
    form.StoreOptions(out);
    // An unchecked box must be stored as a dash, although it displays a date.
    QCOMPARE(out.TextDate1Text(), date1);
    QCOMPARE(out.TextDate2Text(), date2);
    // Auto fit is stored as 0, so the row with -10 does not get its own number back. The row with
    // 5 gets 60.
    QCOMPARE(out.TextWidth(), autoFit ? 0 : widthBox);
    QCOMPARE(out.TextStack(), stack);
}

void TestTextReportForm::autoFitEnablesWidth()
{
    TTextReportForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(form.WidthEdit->isEnabled());   // FormShow sets the state
    QTest::mouseClick(form.cbAuto, Qt::LeftButton);
    QVERIFY(form.cbAuto->isChecked());
    QVERIFY(!form.WidthEdit->isEnabled());
    QTest::mouseClick(form.cbAuto, Qt::LeftButton);
    QVERIFY(form.WidthEdit->isEnabled());
}

void TestTextReportForm::widthValue_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    QTest::newRow("in range") << "250" << 250;
    QTest::newRow("below") << "45" << 60;
    QTest::newRow("above") << "123456" << 9999;
    // Text that is not a number gives the minimum, not the default of 120.
    QTest::newRow("not a number") << "abc" << 60;
    QTest::newRow("empty") << "" << 60;
}

void TestTextReportForm::widthValue()
{
    QFETCH(QString, text);
    QFETCH(int, value);
    TTextReportForm form;
    // Setting the text of the inner line edit bypasses the spin box's validator, which would keep
    // such text from being typed.
    form.WidthEdit->findChild<QLineEdit *>()->setText(text);
    QCOMPARE(form.WidthValue(), value);
}

void TestTextReportForm::commandStoresOptionsAndWrites()
{
    FakePrompts prompts;
    FakeShell shell;
    const TRegisterTable table = MakeRegister({
        Payment("2023-12-31", "Food", "1.00", "before"),
        Payment("2024-01-01", "Food=0.50;Gas", "2.00", "first day"),
        Payment("2024-02-01", "Food", "3.00", "later"),
    });
    TSettings settings = ReportSettings(registerPath());   // auto fit, stacking on, no range
    QWidget owner;
    whenShown([](TTextReportForm *form) {
        QVERIFY(!form->WidthEdit->isEnabled());   // auto fit from the settings
        // The start date is still unchecked and only shows its default. It takes part in the
        // report once it is checked below.
        QCOMPARE(form->StartDate->qdate(), QDate(2026, 1, 1));
        form->StartDate->SetChecked(true);
        form->StartDate->setQDate(QDate(2024, 1, 1));
        QTest::mouseClick(form->cbAuto, Qt::LeftButton);
        form->WidthEdit->setValue(100);
        form->cbStack->setChecked(false);
        QTest::mouseClick(form->btnOK, Qt::LeftButton);
    });
    // The last argument is the sum of the eight numbers before it: 70 + 60 + 45 + 300 + 18 + 60 +
    // 60 + 60 = 673.
    QVERIFY(RunTextReportCommand(&owner, table, settings, {70, 60, 45, 300, 18, 60, 60, 60}, 673));
    QVERIFY(FHandled);
    QCOMPARE(settings.TextDate1Text(), QString("2024-01-01"));
    // The end box was never checked, so the range stays open at that side.
    QCOMPARE(settings.TextDate2Text(), QString("-"));
    QCOMPARE(settings.TextWidth(), 100);
    QCOMPARE(settings.TextStack(), false);

    const QString file = FDir->filePath("Home.txt");
    QCOMPARE(shell.openedFiles, QStringList{file});
    const QStringList lines = QString::fromLatin1(ReadBytes(file)).split("\r\n");
    // The report starts with the register's path, the range and an empty line, so the headings are
    // at index 3.
    QCOMPARE(lines.mid(0, 3), (QStringList{registerPath(), "Date Range: 2024-01-01 to -", ""}));
    QCOMPARE(lines.size(), 7);   // headings, two entries, and the end after the last CR LF
    // The headings and both entries are filled up to exactly the chosen width.
    for (int i = 3; i < 6; ++i)
        QCOMPARE(lines.at(i).size(), 100);
    // The entry of 2023-12-31 falls before the range. The one split between two categories takes a
    // single line, so the next entry follows directly at index 5.
    QVERIFY(lines.at(4).startsWith("2024-01-01 "));   // the Cat cell is not stacked
    QVERIFY(lines.at(5).startsWith("2024-02-01 "));
    QCOMPARE(prompts.count(), 0);
}

void TestTextReportForm::commandCancelChangesNothing()
{
    FakePrompts prompts;
    FakeShell shell;
    const TRegisterTable table = MakeRegister({Payment("2024-01-01", "Food", "1.00")});
    TSettings settings = ReportSettings(registerPath());
    // All settings lines are kept for comparison, so a change to any option would show.
    const QStringList before = settings.List().Lines();
    whenShown([](TTextReportForm *form) {
        form->StartDate->SetChecked(true);
        QTest::mouseClick(form->cbAuto, Qt::LeftButton);
        QTest::mouseClick(form->btnCancel, Qt::LeftButton);
    });
    QVERIFY(!RunTextReportCommand(nullptr, table, settings, {}, 0));
    QVERIFY(FHandled);
    QCOMPARE(settings.List().Lines(), before);
    // Hidden files are listed too, so a leftover temporary file would also be noticed.
    QVERIFY(QDir(FDir->path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    QVERIFY(shell.openedFiles.isEmpty());

    // The close box (Esc) cancels as well.
    FHandled = false;
    whenShown([](TTextReportForm *form) { QTest::keyClick(form, Qt::Key_Escape); });
    QVERIFY(!RunTextReportCommand(nullptr, table, settings, {}, 0));
    // FHandled was cleared before this second run. Otherwise the first dialog's true would satisfy
    // the check.
    QVERIFY(FHandled);
    QCOMPARE(settings.List().Lines(), before);
}

void TestTextReportForm::screenshot()
{
    TSettings settings = ReportSettings(registerPath());
    settings.SetTextDate1(EncodeDate(2024, 1, 1));
    // A width other than 0 turns auto fit off, so the picture shows the width box enabled.
    settings.SetTextWidth(120);
    TTextReportForm form;
    form.LoadOptions(settings, 2026);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Everything fits: no control is squeezed below the size it asks for.
    for (QWidget *w : form.findChildren<QWidget *>()) {
        // Only direct children of the dialog count. The inner parts of the date and spin boxes are
        // laid out by their own parents, and labels are left out.
        if (w->isVisible() && w->parentWidget() == &form && !qobject_cast<QLabel *>(w))
            QVERIFY2(w->width() >= w->minimumSizeHint().width(), qPrintable(w->objectName()));
    }
    QVERIFY(!form.grab().isNull());
    SaveShot(&form, QStringLiteral("textreport"));
}

QTEST_MAIN(TestTextReportForm)
#include "tst_textreportform.moc"
