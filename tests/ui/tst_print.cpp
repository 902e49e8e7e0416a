// SPDX-License-Identifier: GPL-3.0-or-later
// File > Print... and File > Export as PDF... through the real main window:
// the pages of a 200-entry register as pdftotext reads them (every entry
// whole on one page, the page numbers, the totals), the shown entries, a
// report in a PDF, and the print preview.
#include "MainFormTest.h"
#include "export/ExportEntry.h"
#include "export/ui/ExportMenu.h"
#include "export/ui/PrintCommands.h"
#include "export/ui/PrintForm.h"
#include "export/ui/RegisterPages.h"
#include "support/AppError.h"
#include "export/ui/RangeBox.h"
#include "register/CommaText.h"

#include "support/ui/DatePicker.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTimer>
#include <QtTest>

namespace {

// A register of n entries in date order: every fifth a deposit, some with
// long descriptions and multi-category cells that wrap; "Entry 007" and so
// on somewhere in each description.
QByteArray Entries(int n, TAmount *payments = nullptr, TAmount *deposits = nullptr)
{
    QByteArray bytes;
    TAmount balance = 0, paid = 0, got = 0;
    QDate day(2024, 1, 1);
    for (int i = 1; i <= n; ++i) {
        day = day.addDays(i % 3 == 0 ? 1 : 0);
        const bool deposit = i % 5 == 0;
        const TAmount amount = TAmount(i * 137 % 90000 + 100) * 100;
        QString desc = QStringLiteral("Entry %1").arg(i, 3, 10, QLatin1Char('0'));
        if (i % 7 == 0)
            desc = QStringLiteral("A long description of the shop at the corner of the market square, Entry %1")
                       .arg(i, 3, 10, QLatin1Char('0'));
        const QString cat = i % 11 == 0 ? QStringLiteral("Groceries=10.00;Household supplies=5.00;Kitchen:Tools")
                                        : QStringLiteral("Food");
        balance = deposit ? balance + amount : balance - amount;
        (deposit ? got : paid) += amount;
        bytes += CommaText({day.toString(Qt::ISODate), i % 4 == 0 ? QString::number(1000 + i) : QStringLiteral(" "),
                            cat, desc, i % 2 ? QStringLiteral("*") : QStringLiteral(" "),
                            deposit ? QStringLiteral(" ") : AmountText(amount),
                            deposit ? AmountText(amount) : QStringLiteral(" "), AmountText(balance)})
                     .toLatin1()
                 + "\r\n";
    }
    if (payments)
        *payments = paid;
    if (deposits)
        *deposits = got;
    return bytes;
}

// The text of each page of a PDF, as pdftotext lays it out.
QStringList PdfPages(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// Runs fn once a visible modal dialog of type D is open.
template <class D>
void WhenModalOf(const std::function<void(D *)> &fn)
{
    auto *timer = new QTimer(qApp);
    auto *clock = new QElapsedTimer;
    clock->start();
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, qApp, [timer, clock, fn] {
        D *d = qobject_cast<D *>(QApplication::activeModalWidget());
        if ((d && d->isVisible()) || clock->elapsed() > 20000) {
            timer->stop();
            timer->deleteLater();
            delete clock;
            if (d)
                fn(d);
        }
    });
    timer->start();
}

} // namespace

class TestPrint : public TMainFormTest {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        InitProgram();
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed: scripts/ensure-deps.sh installs it");
    }
    void init() { InitCase(); }
    void cleanup() { CleanupCase(); }

    void menuItems()
    {
        TMainForm &f = StartWith(Path(QStringLiteral("Home.lb")), Entries(3));
        auto *print = f.findChild<QAction *>(QStringLiteral("mmFilePrint"));
        auto *pdf = f.findChild<QAction *>(QStringLiteral("mmFileExportPdf"));
        QVERIFY(print && pdf);
        QCOMPARE(print->text(), QStringLiteral("Prin&t..."));
        QCOMPARE(print->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
        QCOMPARE(pdf->text(), QStringLiteral("Export as P&DF..."));
        const QList<QAction *> items = f.mmFile->actions();
        QVERIFY(items.indexOf(print) < items.indexOf(pdf) && items.indexOf(pdf) < items.indexOf(f.mmFilePrefs));
    }

    // 200 entries: every entry whole on one page, in order; "Page n of N"
    // on every page; the totals on the last.
    void pdfOfTwoHundredEntries()
    {
        TAmount payments = 0, deposits = 0;
        const QString file = Path(QStringLiteral("Home.lb"));
        TMainForm &f = StartWith(file, Entries(200, &payments, &deposits));
        QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner));
        const QString pdf = Path(QStringLiteral("Home.pdf"));
        FDialogs->answers << pdf;
        WhenModalOf<TPrintForm>([](TPrintForm *form) {
            QCOMPARE(form->windowTitle(), QStringLiteral("Export as PDF"));
            QVERIFY(form->Range->rbAll->isChecked());
            QVERIFY(!form->cbByMonth->isEnabled());
            form->accept();
        });
        f.findChild<QAction *>(QStringLiteral("mmFileExportPdf"))->trigger();
        QVERIFY2(FPrompts->messages.isEmpty(), FPrompts->messages.isEmpty() ? "" : qPrintable(FPrompts->last().text));
        QCOMPARE(FDialogs->asked, QStringList{QStringLiteral("save:") + pdf});
        QCOMPARE(FileMode(pdf), 0600);

        const QStringList pages = PdfPages(pdf);
        const int n = int(pages.size());
        QVERIFY2(n >= 4 && n <= 10, qPrintable(QString::number(n)));
        int expect = 1;
        for (int p = 0; p < n; ++p) {
            const QString &text = pages[p];
            QVERIFY2(text.contains(QStringLiteral("Page %1 of %2").arg(p + 1).arg(n)), qPrintable(text));
            QVERIFY(text.contains(QStringLiteral("All entries")));
            QVERIFY(text.contains(QStringLiteral("Home")));
            QVERIFY(text.contains(QStringLiteral("Description")) && text.contains(QStringLiteral("Balance")));
            // The entries go on in order, each one whole: its number and
            // its amount on this page.
            while (expect <= 200) {
                const QString key = QStringLiteral("Entry %1").arg(expect, 3, 10, QLatin1Char('0'));
                if (!text.contains(key))
                    break;
                const TAmount amount = TAmount(expect * 137 % 90000 + 100) * 100;
                QVERIFY2(text.contains(AmountText(amount)), qPrintable(key));
                ++expect;
            }
            QVERIFY2(p == n - 1 || expect > 1, "a page without entries");
        }
        QCOMPARE(expect, 201);
        const QString &last = pages.last();
        QVERIFY2(last.contains(QStringLiteral("Totals (200 entries)")), qPrintable(last));
        QVERIFY(last.contains(AmountText(payments)));
        QVERIFY(last.contains(AmountText(deposits)));
        for (int p = 0; p + 1 < n; ++p)
            QVERIFY(!pages[p].contains(QStringLiteral("Totals")));
        // A wrapped description stays together on its page.
        QVERIFY(pages.join(QString()).contains(QStringLiteral("market")));
    }

    // The shown entries, when a filter gives them, and a date range.
    void shownEntriesAndDates()
    {
        TMainForm &f = StartWith(Path(QStringLiteral("Home.lb")), Entries(30));
        f.findChild<TExportMenu *>()->SetShownRows([] { return std::vector<int>{3, 9, 12}; });
        const QString pdf = Path(QStringLiteral("Shown.pdf"));
        FDialogs->answers << pdf;
        WhenModalOf<TPrintForm>([](TPrintForm *form) {
            QVERIFY(form->Range->rbShown->isEnabled());
            form->Range->rbShown->setChecked(true);
            form->accept();
        });
        f.findChild<QAction *>(QStringLiteral("mmFileExportPdf"))->trigger();
        QStringList pages = PdfPages(pdf);
        QCOMPARE(pages.size(), 1);
        QVERIFY(pages[0].contains(QStringLiteral("Shown entries")));
        QVERIFY(pages[0].contains(QStringLiteral("Entry 003")) && pages[0].contains(QStringLiteral("Entry 009")));
        QVERIFY(!pages[0].contains(QStringLiteral("Entry 004")));
        QVERIFY(pages[0].contains(QStringLiteral("Totals (3 entries)")));

        const QString dated = Path(QStringLiteral("Dates.pdf"));
        FDialogs->answers << dated;
        WhenModalOf<TPrintForm>([](TPrintForm *form) {
            form->Range->rbDates->setChecked(true);
            form->Range->dtpFrom->setQDate(QDate(2024, 1, 3));
            form->Range->dtpTo->setQDate(QDate(2024, 1, 3));
            form->accept();
        });
        f.findChild<QAction *>(QStringLiteral("mmFileExportPdf"))->trigger();
        pages = PdfPages(dated);
        QCOMPARE(pages.size(), 1);
        QVERIFY(pages[0].contains(QStringLiteral("2024-01-03 to 2024-01-03")));
        // Entries 6 to 8 fall on 2024-01-03.
        QVERIFY(pages[0].contains(QStringLiteral("Entry 006")) && pages[0].contains(QStringLiteral("Entry 008")));
        QVERIFY(!pages[0].contains(QStringLiteral("Entry 005")) && !pages[0].contains(QStringLiteral("Entry 009")));
    }

    // A report keeps its own lines.
    void reportPdf()
    {
        TMainForm &f = StartWith(Path(QStringLiteral("Home.lb")), Entries(40));
        const QString pdf = Path(QStringLiteral("Summary.pdf"));
        FDialogs->answers << pdf;
        WhenModalOf<TPrintForm>([](TPrintForm *form) {
            form->SetWhat(TPrintWhat::CategorySummary);
            QVERIFY(!form->Range->isEnabled());
            form->accept();
        });
        f.findChild<QAction *>(QStringLiteral("mmFileExportPdf"))->trigger();
        QCOMPARE(FDialogs->asked, QStringList{QStringLiteral("save:") + Path(QStringLiteral("Home Category Summary.pdf"))});
        const QStringList pages = PdfPages(pdf);
        QVERIFY(!pages.isEmpty());
        QVERIFY(pages[0].contains(QStringLiteral("Category Summary")));
        QVERIFY2(pages[0].contains(QStringLiteral("Food")) && pages[0].contains(QStringLiteral("Groceries")),
                 qPrintable(pages[0]));
    }

    // The progress of a PDF can stop it, while the entries are laid out and
    // while the pages are painted.
    void pdfCancels()
    {
        TMainForm &f = StartWith(Path(QStringLiteral("Home.lb")), Entries(9000));
        const std::vector<int> rows = EntriesInRange(f.Doc().Table(), {}, {});
        for (const size_t stopAt : {size_t(4096), size_t(9000 + 1)}) {
            TRegisterPages pages(f.Doc().Table(), rows, QStringLiteral("Home"), QStringLiteral("All entries"));
            size_t seen = 0;
            const TExportProgress progress = [&](size_t done) {
                seen = qMax(seen, done);
                return done < stopAt;
            };
            QVERIFY_THROWS_EXCEPTION(ECancelled, PdfBytes(pages, QStringLiteral("Home"), progress));
            QVERIFY(seen >= stopAt);
        }
        TRegisterPages pages(f.Doc().Table(), rows, QStringLiteral("Home"), QStringLiteral("All entries"));
        QVERIFY(PdfBytes(pages, QStringLiteral("Home"), [](size_t) { return true; }).startsWith("%PDF"));
    }

    // The preview shows the pages the PDF holds; of a long register the
    // first 50, and its caption says so.
    void preview_data()
    {
        QTest::addColumn<int>("entries");
        QTest::addColumn<bool>("all");
        QTest::newRow("200 entries") << 200 << true;
        QTest::newRow("2500 entries") << 2500 << false;
    }
    void preview()
    {
        QFETCH(int, entries);
        QFETCH(bool, all);
        TMainForm &f = StartWith(Path(QStringLiteral("Home.lb")), Entries(entries));
        int previewPages = 0;
        QString caption;
        WhenModalOf<TPrintForm>([&](TPrintForm *form) {
            QCOMPARE(form->windowTitle(), QStringLiteral("Print"));
            WhenModalOf<QPrintPreviewDialog>([&](QPrintPreviewDialog *dlg) {
                auto *widget = dlg->findChild<QPrintPreviewWidget *>();
                QVERIFY(widget);
                dlg->resize(900, 1000);
                QTest::qWait(50);
                previewPages = widget->pageCount();
                caption = dlg->windowTitle();
                SaveShot(dlg, QStringLiteral("print-preview-%1").arg(entries));
                dlg->reject();
            });
            form->accept();
        });
        f.findChild<QAction *>(QStringLiteral("mmFilePrint"))->trigger();
        QVERIFY(FPrompts->messages.isEmpty());
        if (all) {
            QVERIFY2(previewPages >= 4 && previewPages <= 10, qPrintable(QString::number(previewPages)));
            QCOMPARE(caption, QStringLiteral("Print Preview"));
        } else {
            QCOMPARE(previewPages, 50);
            QVERIFY2(caption.startsWith(QStringLiteral("Print Preview: the first 50 of ")), qPrintable(caption));
            QVERIFY(caption.endsWith(QStringLiteral(" pages (Print prints them all)")));
        }
    }
};

QTEST_MAIN(TestPrint)
#include "tst_print.moc"
