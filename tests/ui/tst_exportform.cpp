// SPDX-License-Identifier: GPL-3.0-or-later
// File > Export... through the real main window: the menu item, the
// "Export Register" dialog and its choices, and the file it writes.
#include "MainFormTest.h"
#include "export/RegisterExport.h"
#include "export/ui/ExportForm.h"
#include "export/ui/ExportMenu.h"
#include "export/ui/RangeBox.h"
#include "support/ui/DatePicker.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

namespace {

QByteArray SmallRegister() { return ReadBytes(Fixture(QStringLiteral("export/Small.lb"))); }

TExportForm *Form(QWidget *dlg)
{
    auto *f = qobject_cast<TExportForm *>(dlg);
    if (!f)
        qWarning("the open dialog is not Export Register");
    return f;
}

// The access letter of a menu text, lower case; none for a text without one.
QChar AccessLetter(const QString &text)
{
    const qsizetype at = text.indexOf(QLatin1Char('&'));
    return at >= 0 && at + 1 < text.size() ? text[at + 1].toLower() : QChar();
}

} // namespace

class TestExportForm : public TMainFormTest {
    Q_OBJECT
private slots:
    void initTestCase() { InitProgram(); }
    void init() { InitCase(); }
    void cleanup() { CleanupCase(); }

    // The item sits after Import, and no two items of the File menu share a letter.
    void menuItems()
    {
        TMainForm &f = StartWith(Path(QStringLiteral("Home.lb")), SmallRegister());
        auto *item = f.findChild<QAction *>(QStringLiteral("mmFileExport"));
        QVERIFY(item);
        QCOMPARE(item->text(), QStringLiteral("&Export..."));
        const QList<QAction *> actions = f.mmFile->actions();
        QVERIFY(actions.indexOf(item) > actions.indexOf(f.findChild<QAction *>(QStringLiteral("mmFileImport"))));
        QVERIFY(actions.indexOf(item) < actions.indexOf(f.mmFilePrefs));
        QSet<QChar> letters;
        for (QAction *a : actions) {
            const QChar letter = AccessLetter(a->text());
            if (letter.isNull())
                continue;
            QVERIFY2(!letters.contains(letter), qPrintable(a->text()));
            letters.insert(letter);
        }
    }

    // What the dialog writes is what the export functions make, beside the
    // register under its name, as private as the register.
    void exportsTheChosenRange_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<bool>("dates");
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<bool>("balance");
        QTest::newRow("CSV, all") << int(TExportFormat::Csv) << false << "," << true;
        QTest::newRow("CSV, dates, semicolons, no balance") << int(TExportFormat::Csv) << true << ";" << false;
        QTest::newRow("QIF, dates") << int(TExportFormat::Qif) << true << "," << true;
        QTest::newRow("OFX, all") << int(TExportFormat::Ofx) << false << "," << true;
    }
    void exportsTheChosenRange()
    {
        QFETCH(int, format);
        QFETCH(bool, dates);
        QFETCH(QString, delimiter);
        QFETCH(bool, balance);
        const QString file = Path(QStringLiteral("Home.lb"));
        TMainForm &f = StartWith(file, SmallRegister());
        QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner));
        const QString out = Path(QStringLiteral("Out.export"));
        FDialogs->answers << out;
        bool shown = false;
        WhenModal([&](QWidget *dlg) {
            shown = true;
            TExportForm *form = Form(dlg);
            QVERIFY(form);
            QCOMPARE(form->windowTitle(), QStringLiteral("Export Register"));
            // No filter gives the shown entries here.
            QVERIFY(!form->Range->rbShown->isEnabled());
            QVERIFY(form->Range->rbAll->isChecked());
            QCOMPARE(form->Range->dtpFrom->qdate(), QDate(2024, 1, 2));
            QCOMPARE(form->Range->dtpTo->qdate(), QDate(2024, 1, 20));
            form->cbFormat->setCurrentIndex(form->cbFormat->findData(format));
            QCOMPARE(form->gbCsv->isEnabled(), format == int(TExportFormat::Csv));
            if (dates) {
                QTest::mouseClick(form->Range->rbDates, Qt::LeftButton);
                QVERIFY(form->Range->dtpFrom->isEnabled());
                form->Range->dtpFrom->setQDate(QDate(2024, 1, 5));
                form->Range->dtpTo->setQDate(QDate(2024, 1, 15));
            }
            form->cbDelimiter->setCurrentIndex(form->cbDelimiter->findData(delimiter));
            form->cbBalance->setChecked(balance);
            SaveShot(form, QStringLiteral("export-register"));
            QTest::mouseClick(form->btnExport, Qt::LeftButton);
        });
        f.findChild<QAction *>(QStringLiteral("mmFileExport"))->trigger();
        QTRY_VERIFY(shown);
        QVERIFY2(FPrompts->messages.isEmpty(), FPrompts->messages.isEmpty() ? "" : qPrintable(FPrompts->last().text));
        const TExportFormat fmt = TExportFormat(format);
        QCOMPARE(FDialogs->asked.last(), QStringLiteral("save:") + Path(QStringLiteral("Home")) + ExportExtension(fmt));
        TExportRequest request;
        request.format = fmt;
        request.csv.delimiter = delimiter.front();
        request.csv.balance = balance;
        const std::vector<int> rows = dates ? std::vector<int>{2, 3, 4} : std::vector<int>{1, 2, 3, 4, 5};
        QCOMPARE(ReadBytes(out), ExportBytes(f.Doc().Table(), rows, request, file));
        QCOMPARE(FileMode(out), 0600);
        QCOMPARE(ReadBytes(file), SmallRegister());

        // The next export starts from these choices, also in a later run.
        Close();
        Start();
        bool again = false;
        WhenModal([&](QWidget *dlg) {
            again = true;
            TExportForm *form = Form(dlg);
            QVERIFY(form);
            QCOMPARE(form->Request().format, fmt);
            QCOMPARE(form->Request().csv.delimiter, delimiter.front());
            QCOMPARE(form->Request().csv.balance, balance);
            form->reject();
        });
        FForm->findChild<QAction *>(QStringLiteral("mmFileExport"))->trigger();
        QTRY_VERIFY(again);
    }

    // The dates start at the register's first and last valid date; texts
    // that are no date in the form yyyy-mm-dd (however they sort) do not
    // count.
    void rangeStartsAtTheValidDates()
    {
        TRegisterTable t;
        const QStringList dates = {"2024-03-01", "2024-13-40", "2023-02-30", "9999-99-99", "0000-01-01",
                                   "abcd-ef-gh", "2024-1-5",   " ",          "2023-05-06", "2024-02-29",
                                   "1999-12-3x", "2024-03-01"};
        t.SetRowCount(int(dates.size()) + 1);
        for (int i = 0; i < dates.size(); ++i)
            t.SetRowCells(i + 1, {dates[i], " ", "Food", "x", " ", "1.00", " ", "1.00"});
        TRangeBox box(t, {}, nullptr);
        QCOMPARE(box.dtpFrom->qdate(), QDate(2023, 5, 6));
        QCOMPARE(box.dtpTo->qdate(), QDate(2024, 3, 1));
    }

    // The shown entries, when a filter gives them.
    void shownEntries()
    {
        TMainForm &f = StartWith(Path(QStringLiteral("Home.lb")), SmallRegister());
        TExportForm form(&f, f.Doc().Table(), [] { return std::vector<int>{4, 2}; });
        QVERIFY(form.Range->rbShown->isEnabled());
        form.Range->rbShown->setChecked(true);
        QCOMPARE(form.Rows(), (std::vector<int>{4, 2}));
        QCOMPARE(form.Range->Description(), QStringLiteral("Shown entries"));
        form.Range->rbDates->setChecked(true);
        QCOMPARE(form.Range->Description(), QStringLiteral("2024-01-02 to 2024-01-20"));
    }

    // A range without entries says so and writes nothing; a cancelled file
    // dialog writes nothing either.
    void nothingToExport()
    {
        TMainForm &f = StartWith(Path(QStringLiteral("Home.lb")), SmallRegister());
        WhenModal([&](QWidget *dlg) {
            TExportForm *form = Form(dlg);
            QVERIFY(form);
            form->Range->rbDates->setChecked(true);
            form->Range->dtpFrom->setQDate(QDate(2025, 1, 1));
            form->Range->dtpTo->setQDate(QDate(2025, 2, 1));
            form->accept();
        });
        f.findChild<QAction *>(QStringLiteral("mmFileExport"))->trigger();
        QTRY_COMPARE(FPrompts->messages.size(), 1);
        QVERIFY2(FPrompts->last().text.contains(QStringLiteral("nothing to export")), qPrintable(FPrompts->last().text));
        QVERIFY(FDialogs->asked.isEmpty());

        FDialogs->answers << QString();
        WhenModal([&](QWidget *dlg) { dlg->findChild<QPushButton *>(QStringLiteral("btnExport"))->click(); });
        f.findChild<QAction *>(QStringLiteral("mmFileExport"))->trigger();
        QTRY_COMPARE(FDialogs->asked.size(), 1);
        QVERIFY(!QFile::exists(Path(QStringLiteral("Home.csv"))));
        QCOMPARE(FPrompts->messages.size(), 1);
    }
};

QTEST_MAIN(TestExportForm)
#include "tst_exportform.moc"
