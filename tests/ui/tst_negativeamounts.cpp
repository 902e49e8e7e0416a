// SPDX-License-Identifier: GPL-3.0-or-later
// Negative balances are drawn in red, on light and dark palettes, selected
// or not, in a red that stands out from the cell's background; positive
// ones are not; the minus sign stays. The status bar's negative figures too.
#include "MainFormTest.h"
#include "register/RegisterModel.h"
#include "register/ui/BalanceStatus.h"
#include "register/ui/ReconcileStatus.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QTableView>
#include <QtTest>

namespace {

double Luminance(const QColor &c)
{
    auto lin = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * lin(c.redF()) + 0.7152 * lin(c.greenF()) + 0.0722 * lin(c.blueF());
}

// The reddest pixel of the image and its contrast with the image's corner
// (the cell's background); no red pixel: contrast 0.
double RedContrast(const QImage &image)
{
    QColor reddest;
    int best = 60;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c(image.pixel(x, y));
            const int redness = c.red() - qMax(c.green(), c.blue());
            if (redness > best) {
                best = redness;
                reddest = c;
            }
        }
    if (!reddest.isValid())
        return 0;
    const double a = Luminance(reddest), b = Luminance(QColor(image.pixel(1, 1)));
    return (qMax(a, b) + 0.05) / (qMin(a, b) + 0.05);
}

} // namespace

class TestNegativeAmounts : public TMainFormTest {
    Q_OBJECT

private slots:
    void initTestCase() { InitProgram(); }
    void init() { InitCase(); }
    void cleanup()
    {
        QApplication::setPalette(QPalette());
        CleanupCase();
    }

    void balanceColours_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("selected");
        QTest::newRow("light") << false << false;
        QTest::newRow("light, selected") << false << true;
        QTest::newRow("dark") << true << false;
        QTest::newRow("dark, selected") << true << true;
    }

    void balanceColours()
    {
        QFETCH(bool, dark);
        QFETCH(bool, selected);
        if (dark)
            QApplication::setPalette(DarkPalette());
        TMainForm &f = StartWith(Path(QStringLiteral("Home.lb")),
                                 RegisterLine("2026-01-02", "Pay", "\" \"", "100.00", "100.00", "Income")
                                     + RegisterLine("2026-01-03", "Rent", "250.00", "\" \"", "-150.00", "Home")
                                     + RegisterLine("2026-01-04", "Gift", "\" \"", "10.00", "-140.00", "Gifts")
                                     + RegisterLine("2026-01-05", "Lottery", "\" \"", "500.00", "360.00", "Luck"));
        QTableView *g = f.MainGrid;
        g->setFocus();
        g->setCurrentIndex(f.Model()->IndexOf(selected ? 2 : 1, selected ? colBalance : colDesc));
        QApplication::processEvents();
        auto cell = [&](int row) {
            const QRect r = g->visualRect(f.Model()->IndexOf(row, colBalance));
            return g->viewport()->grab(r.adjusted(0, 0, -1, -1)).toImage();
        };
        QCOMPARE(f.Model()->IndexOf(2, colBalance).data().toString(), QStringLiteral("-150.00"));  // the minus stays
        QVERIFY2(RedContrast(cell(2)) >= 3.0, qPrintable(QString::number(RedContrast(cell(2)))));
        if (!selected)
            QVERIFY(RedContrast(cell(3)) >= 3.0);
        QCOMPARE(RedContrast(cell(1)), 0.0);  // positive: not red
        QCOMPARE(RedContrast(cell(4)), 0.0);
        // Other columns are never red: the payment 250.00 of the same entry.
        QCOMPARE(RedContrast(g->viewport()->grab(g->visualRect(f.Model()->IndexOf(2, colPayment))).toImage()), 0.0);
        SaveShot(&f, QStringLiteral("negative-") + QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-')).remove(QLatin1Char(',')));
    }

    void statusBarFigures()
    {
        TMainForm &f = StartWith(Path(QStringLiteral("Home.lb")),
                                 "2026-01-03,\" \",Home,Rent,*,250.00,\" \",-250.00\r\n");
        f.mmDataReconMode->trigger();
        QLabel *label = f.ReconStatus->Label();
        QTRY_VERIFY(label->text().contains(QStringLiteral("-250.00")));
        QApplication::processEvents();
        QVERIFY(RedContrast(label->grab().toImage()) >= 3.0);
        f.mmDataReconMode->trigger();
        // Outside Reconciliation Mode, the balances at a glance.
        QLabel *balances = f.BalanceStatus->Label();
        QTRY_VERIFY(balances->isVisible() && balances->text().contains(QStringLiteral("Balance: -250.00")));
        QApplication::processEvents();
        QVERIFY(RedContrast(balances->grab().toImage()) >= 3.0);
    }
};

QTEST_MAIN(TestNegativeAmounts)
#include "tst_negativeamounts.moc"
