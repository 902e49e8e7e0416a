// SPDX-License-Identifier: GPL-3.0-or-later
// The main window at a large font (15 pt; the same program runs again at
// scale 2): the first size fits every column and the panel, the grid opens
// with the Date column at the left, every box keeps room for its content,
// the Cat column shows ordinary category names whole, and the import
// preview's boxes of fixed choices show them whole.
#include "MainFormTest.h"
#include "register/RegisterModel.h"
#include "register/ui/RegisterColumns.h"
#include "register/ui/RegisterDelegate.h"
#include "support/ui/AppStyle.h"
#include "support/ui/DatePicker.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const char *const kCategories[] = {"Food",      "Rent",     "Education", "Insurance", "Utilities", "Transport",
                                   "Household", "Clothing", "Health",    "Gifts",     "Savings",   "Income",
                                   "Dining",    "Leisure",  "Phone",     "Childcare"};

QByteArray Register()
{
    QByteArray out;
    int balance = 5000;
    for (int i = 0; i < 40; ++i) {
        const char *cat = kCategories[i % 16];
        balance -= 12;
        out += QStringLiteral("2026-02-%1,\" \",%2,\"Shop number %3\",\" \",12.00,\" \",\"%4.00\"\r\n")
                   .arg(i % 28 + 1, 2, 10, QLatin1Char('0'))
                   .arg(QLatin1String(cat))
                   .arg(i)
                   .arg(QLocale::c().toString(balance))
                   .toLatin1();
    }
    return out;
}

} // namespace

class TestLargeFonts : public TMainFormTest {
    Q_OBJECT

    QFont FNormal;

private slots:
    void initTestCase()
    {
        InitProgram();
        InstallAppStyle();  // as the program does
        FNormal = QApplication::font();
        // Run again with QT_SCALE_FACTOR=2: the scale alone, at the usual font.
        if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR"))
            return;
        QFont big = FNormal;
        big.setPointSizeF(15);
        QApplication::setFont(big);
    }
    void init() { InitCase(); }
    void cleanup() { CleanupCase(); }
    void cleanupTestCase() { QApplication::setFont(FNormal); }

    void firstShowFitsEveryColumn()
    {
        TMainForm &f = StartWith(Path(QStringLiteral("Home.lb")), Register());
        QTableView *g = f.MainGrid;
        QTRY_VERIFY(g->isVisible());
        QApplication::processEvents();
        // No column scrolled out: every header section lies in the viewport,
        // the Date column at its left edge, and no sideways scrolling.
        QHeaderView *h = g->horizontalHeader();
        for (int c = 0; c < kRegisterCols; ++c) {
            const int x = h->sectionViewportPosition(c);
            QVERIFY2(x >= 0 && x + h->sectionSize(c) <= g->viewport()->width(),
                     qPrintable(QStringLiteral("column %1 at %2, %3 wide, in %4").arg(c).arg(x).arg(
                         h->sectionSize(c)).arg(g->viewport()->width())));
        }
        QCOMPARE(h->sectionViewportPosition(colDate), 0);
        QCOMPARE(g->horizontalScrollBar()->value(), g->horizontalScrollBar()->minimum());
        // The current cell (the last entry's balance) is in view.
        QVERIFY(g->viewport()->rect().intersects(g->visualRect(g->currentIndex())));
        // By pixel: the Date header's text is drawn at the left (a dark pixel
        // in the first column's header, where the text "Date" stands).
        const QImage header = h->grab().toImage();
        bool ink = false;
        const QColor text = h->palette().color(QPalette::ButtonText);
        for (int x = 0; x < qMin(h->sectionSize(colDate), header.width()) && !ink; ++x)
            for (int y = 0; y < header.height() && !ink; ++y)
                ink = qAbs(QColor(header.pixel(x, y)).lightness() - text.lightness()) < 60;
        QVERIFY(ink);

        // The panel's boxes have room for their content.
        const QFontMetrics fm = f.CatEdit->fontMetrics();
        QVERIFY2(f.CatEdit->width() >= 16 * fm.averageCharWidth(),
                 qPrintable(QString::number(f.CatEdit->width())));
        QVERIFY(f.AmountEdit->width() >= fm.horizontalAdvance(QStringLiteral("000,000.00")));
        QVERIFY(f.CheckNoEdit->width() >= fm.horizontalAdvance(QStringLiteral("000000")));
        QVERIFY(f.DateEdit->edit()->width() >= f.DateEdit->edit()->sizeHint().width());
        QVERIFY(f.btnEnter->width() >= f.btnEnter->sizeHint().width());
        QVERIFY(f.cbClearFields->width() >= f.cbClearFields->sizeHint().width());
        // Ordinary category names are shown whole in the Cat column.
        auto *delegate = static_cast<TRegisterDelegate *>(g->itemDelegate());
        for (int r = 1; r <= 16; ++r) {
            const QModelIndex idx = f.Model()->IndexOf(r, colCat);
            QVERIFY2(delegate->ShowsWhole(g, idx), qPrintable(idx.data().toString()));
        }
        // The widening is never stored.
        QCOMPARE(f.Columns()->UserWidth(colCat), TSettings::kDefaultColWidths[colCat]);
        QCOMPARE(f.Columns()->UserWidth(colDesc), TSettings::kDefaultColWidths[colDesc]);
        SaveShot(&f, QStringLiteral("largefont-main"));
    }

    void checkBoxesFollowTheFont()
    {
        TMainForm &f = StartWith(Path(QStringLiteral("Home.lb")), Register());
        QStyleOptionButton opt;
        opt.initFrom(f.cbDeposit);
        const int indicator = f.cbDeposit->style()->pixelMetric(QStyle::PM_IndicatorWidth, &opt, f.cbDeposit);
        QVERIFY2(indicator >= f.cbDeposit->fontMetrics().height() * 7 / 10, qPrintable(QString::number(indicator)));
    }

    // The import preview's boxes of fixed choices show their longest choice.
    void importPreviewBoxesWhole()
    {
        TMainForm &f = StartWith(Path(QStringLiteral("Home.lb")), Register());
        FDialogs->answers << Fixture(QStringLiteral("import/european-bank.csv"));
        bool shown = false;
        QStringList cut;
        WhenModal([&](QWidget *dlg) {
            shown = true;
            for (const char *name : {"cbAmounts", "cbDecimal", "cbDelimiter", "cbDateFormat"}) {
                auto *box = dlg->findChild<QComboBox *>(QLatin1String(name));
                int longest = 0;
                for (int i = 0; box && i < box->count(); ++i)
                    longest = qMax(longest, box->fontMetrics().horizontalAdvance(box->itemText(i)));
                if (!box || box->width() < longest)
                    cut << QLatin1String(name);
            }
            SaveShot(dlg, QStringLiteral("largefont-import"));
            dlg->close();
        });
        f.findChild<QAction *>(QStringLiteral("mmFileImport"))->trigger();
        QVERIFY(shown);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char(' '))));
    }
};

// A screen as large as a common desktop's (the headless platform's own is
// 800 pixels wide), so that the first size is the program's, not the screen's.
int main(int argc, char **argv)
{
    QTemporaryDir dir;
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen" && dir.isValid()) {
        QFile config(dir.filePath(QStringLiteral("screen.json")));
        if (config.open(QIODevice::WriteOnly))
            config.write(R"({"screens": [{"name": "wide", "x": 0, "y": 0, "width": 1920, "height": 1200,
                             "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
        config.close();
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.fileName().toLocal8Bit());
    }
    QApplication app(argc, argv);
    TestLargeFonts test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_largefonts.moc"
