// SPDX-License-Identifier: GPL-3.0-or-later
// The widest amount text of each amount column, followed through every kind
// of change of the register table, checked against a count of all rows.
#include "TestSupport.h"
#include "register/AmountWidths.h"
#include "register/RegisterDoc.h"

#include <QtTest>
#include <numeric>

namespace {

int Counted(const TRegisterTable &t, int col)
{
    qsizetype widest = 0;
    for (int r = 1; r < t.RowCount(); ++r)
        widest = qMax(widest, t.CellView(col, r).size());
    return int(widest);
}

void SetRow(TRegisterTable &t, int row, const QString &payment, const QString &deposit, const QString &balance)
{
    t.SetCell(colPayment, row, payment);
    t.SetCell(colDeposit, row, deposit);
    t.SetCell(colBalance, row, balance);
}

} // namespace

class TestAmountWidths : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void followsEveryChange()
    {
        TRegisterTable t;
        TAmountWidths widths(t);
        QList<std::tuple<int, int, bool>> grew;
        widths.OnWidestGrew = [&](int col, int widest, bool reset) { grew.append({col, widest, reset}); };
        auto check = [&] {
            for (int c = colPayment; c <= colBalance; ++c)
                if (widths.Widest(c) != Counted(t, c))
                    return false;
            return widths.Widest(colDesc) == 0;
        };
        QVERIFY(check());

        // A fresh table (a load): one report per column.
        TRegisterTable fresh;
        fresh.SetRowCount(4);
        SetRow(fresh, 1, QStringLiteral("1,450.00"), QStringLiteral(" "), QStringLiteral("-1,450.00"));
        SetRow(fresh, 2, QStringLiteral(" "), QStringLiteral("4,234.87"), QStringLiteral("2,784.87"));
        SetRow(fresh, 3, QStringLiteral("12.00"), QStringLiteral(" "), QStringLiteral("2,772.87"));
        t.Assign(std::move(fresh));
        QVERIFY(check());
        QCOMPARE(grew.size(), 3);
        QCOMPARE(grew.at(2), std::make_tuple(int(colBalance), 9, true));
        grew.clear();

        // A wider amount grows the figure and says so; a narrower one does not.
        t.SetCell(colPayment, 3, QStringLiteral("63,553,960.46"));
        QVERIFY(check());
        QCOMPARE(grew, (QList<std::tuple<int, int, bool>>{{int(colPayment), 13, false}}));
        t.SetCell(colDeposit, 3, QStringLiteral("1.00"));
        QCOMPARE(grew.size(), 1);
        QVERIFY(check());

        // The widest cell changed to a shorter text, then removed, then moved.
        t.SetCell(colPayment, 3, QStringLiteral("5.00"));
        QVERIFY(check());
        t.SetCell(colBalance, 1, QStringLiteral("-63,553,960.46"));
        t.SwapRows(1, 3);
        QVERIFY(check());
        t.RemoveRow(3);
        QVERIFY(check());
        QCOMPARE(widths.Widest(colBalance), 8);

        // Rows added at the end, one with a wide balance; a grouped update.
        t.SetRowCount(t.RowCount() + 2);
        QVERIFY(check());
        t.BeginUpdate();
        SetRow(t, t.RowCount() - 1, QStringLiteral(" "), QStringLiteral("100.00"), QStringLiteral("-922,337,203,685,477.58"));
        SetRow(t, 1, QStringLiteral("0.01"), QStringLiteral(" "), QStringLiteral("0.01"));
        t.EndUpdate();
        QVERIFY(check());
        QCOMPARE(std::get<1>(grew.last()), 23);

        // A reorder keeps the figures; with a wider amount in the same
        // update they grow; a reset that keeps the rows keeps them too.
        std::vector<int> order(size_t(t.RowCount() - 1));
        std::iota(order.rbegin(), order.rend(), 1);
        grew.clear();
        t.PermuteRows(order);
        QVERIFY(check());
        QVERIFY(grew.isEmpty());
        t.BeginUpdate();
        t.PermuteRows(order, true);
        t.SetCell(colDeposit, 2, QStringLiteral("1,000,000,000.00"));
        t.EndUpdate();
        QVERIFY(check());
        QCOMPARE(grew, (QList<std::tuple<int, int, bool>>{{int(colDeposit), 16, false}}));
        t.SetCell(colDeposit, 2, QStringLiteral("1.00"));  // the figure is an upper bound now
        t.NotifyReset();
        QVERIFY(check());
        // A reorder with new balances (a sort): the other columns keep
        // their figures, the Balance column's grows.
        grew.clear();
        t.BeginUpdate();
        t.PermuteRows(order, true);
        t.SetCell(colBalance, 3, QStringLiteral("9,999,999,999,999,999,999,999.99"));
        t.EndUpdate();
        QVERIFY(check());
        QCOMPARE(grew, (QList<std::tuple<int, int, bool>>{{int(colBalance), 32, false}}));

        // Back to the empty register.
        t.ResetEmpty();
        QVERIFY(check());
        QCOMPARE(widths.Widest(colBalance), 0);
    }

    void followsTheDocument()
    {
        // Recalculation and deletion through the document keep the figure exact.
        FakePrompts prompts;
        FakeClock clock;
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("Home.lb"));
        WriteBytes(file, "2026-03-01,,,A,,,\"63,553,960.46\",1\r\n2026-03-03,,,B,,2.00,,1\r\n");
        TSettings settings;
        settings.AssignDefaults();
        settings.SetBackupCount(0);
        settings.SetLastFile(file);
        TRegisterDoc doc(settings);
        TAmountWidths widths(doc.Table());
        doc.LoadRegister();
        QCOMPARE(widths.Widest(colBalance), 1);
        doc.RecalcBalances();
        QCOMPARE(widths.Widest(colBalance), Counted(doc.Table(), colBalance));
        QCOMPARE(widths.Widest(colBalance), 13);
        doc.Table().SetCurrent(1, colDesc);
        prompts.answer(TModalResult::mrYes);
        QVERIFY(doc.DeleteEntry());
        QCOMPARE(widths.Widest(colDeposit), 1);   // the blank cell of the entry left
        QCOMPARE(widths.Widest(colBalance), 5);   // "-2.00"
    }

    void linearAtAMillionEntries()
    {
        // A loose guard against a count per change: a million rows, then many
        // single changes of the widest cell.
        TRegisterTable fresh;
        fresh.SetRowCount(1000001);
        for (int r = 1; r < fresh.RowCount(); ++r)
            fresh.SetCell(colBalance, r, QStringLiteral("1,234.56"));
        TRegisterTable t;
        TAmountWidths widths(t);
        QElapsedTimer timer;
        timer.start();
        t.Assign(std::move(fresh));
        for (int i = 0; i < 1000; ++i)
            t.SetCell(colBalance, 1 + i, QStringLiteral("12,345,678.90"));
        for (int i = 0; i < 100000; ++i)
            t.SetCell(colBalance, 2000 + i, QStringLiteral("1.00"));
        QCOMPARE(widths.Widest(colBalance), 13);
        SPEED_GUARD(timer.elapsed() < 20000, "following single changes must not count every row each time");
    }
};

QTEST_GUILESS_MAIN(TestAmountWidths)
#include "tst_amountwidths.moc"
