// SPDX-License-Identifier: GPL-3.0-or-later
// The register filter's rules on the table's own cells, one-byte and UTF-16
// rows alike, and the selection of rows in parts on several threads.
#include "filter/RowSelection.h"
#include "register/RegisterTable.h"

#include <QtTest>

namespace {

// Rows 1 to 5; row 3 holds a character beyond one byte, so it is kept in UTF-16.
void Fill(TRegisterTable &t)
{
    t.SetRowCount(6);
    t.SetRowCells(1, {"2025-01-05", "101", "Medical", "Dentist Smith", "*", "120.00", " ", "-120.00"});
    t.SetRowCells(2, {" ", " ", " ", "Opening balance", " ", " ", "50.00", "-70.00"});
    t.SetRowCells(3, {"2025-02-03", " ", "Café;\"Home Repair\"", "Caf\u00e9 \u20ac bill", " ", "4.50", " ", "-74.50"});
    t.SetRowCells(4, {"2025-02-28 late", " ", "Food=2.00;Medical", "Pharmacy", "*", "12.00", " ", "-86.50"});
    t.SetRowCells(5, {"2025-03-01", " ", "Food", "Market", " ", "abc", "7.25", "-79.25"});
}

} // namespace

class TestFilterRules : public QObject {
    Q_OBJECT
private slots:
    void matches_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("category");
        QTest::addColumn<int>("amountOp");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QList<int>>("rows");
        const QString n;
        QTest::newRow("nothing narrows") << n << n << n << n << 0 << n << QList<int>{1, 2, 3, 4, 5};
        QTest::newRow("accented capitals keep their case") << "CAF\u00c9" << n << n << n << 0 << n << QList<int>{};
        QTest::newRow("a to z fold in UTF-16") << "bILL" << n << n << n << 0 << n << QList<int>{3};
        QTest::newRow("beyond one byte") << "\u20ac" << n << n << n << 0 << n << QList<int>{3};
        QTest::newRow("one byte beyond ASCII") << "caf\u00e9" << n << n << n << 0 << n << QList<int>{3};
        QTest::newRow("blank words ignored") << "  market  " << n << n << n << 0 << n << QList<int>{5};
        QTest::newRow("blank date out of a range") << n << n << "2025-12-31" << n << 0 << n << QList<int>{1, 3, 4, 5};
        QTest::newRow("until a day keeps its longer cell") << n << "2025-02-28" << "2025-02-28" << n << 0 << n
                                                          << QList<int>{4};
        QTest::newRow("quoted item of a list") << n << n << n << "home repair" << 0 << n << QList<int>{3};
        QTest::newRow("accented category") << n << n << n << "Caf\u00e9" << 0 << n << QList<int>{3};
        QTest::newRow("named part of a list") << n << n << n << "food" << 0 << n << QList<int>{4, 5};
        QTest::newRow("no part of a name") << n << n << n << "Medic" << 0 << n << QList<int>{};
        // "abc" is no payment (under four characters): the entry's amount is its deposit.
        QTest::newRow("deposit of a short payment cell") << n << n << n << n << 3 << "7.25" << QList<int>{5};
        QTest::newRow("at most") << n << n << n << n << 2 << "5" << QList<int>{3};
    }
    void matches()
    {
        QFETCH(QString, text);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, category);
        QFETCH(int, amountOp);
        QFETCH(QString, amount);
        QFETCH(QList<int>, rows);
        TRegisterTable t;
        Fill(t);
        TFilterRules r;
        r.text = text;
        r.from = from;
        r.to = to;
        r.category = category;
        r.amountOp = TAmountFilter(amountOp);
        r.amount = amount;
        const TRowMatcher m(r);
        QCOMPARE(SelectRows(t, m, 1, t.RowCount() - 1), std::vector<int>(rows.begin(), rows.end()));
    }

    void partsGiveTheRowsInOrder()
    {
        // Enough rows for several parts; every seventh one matches.
        TRegisterTable t;
        const int n = 200000;
        t.SetRowCount(n + 1);
        for (int r = 1; r <= n; ++r)
            t.SetRowCells(r, {"2025-01-01", " ", "Food", r % 7 == 0 ? "Grocer" : "Rent", " ", "1.00", " ", " "});
        TFilterRules rules;
        rules.text = QStringLiteral("grocer");
        const std::vector<int> rows = SelectRows(t, TRowMatcher(rules), 1, n);
        QCOMPARE(rows.size(), size_t(n / 7));
        for (size_t i = 0; i < rows.size(); ++i)
            QCOMPARE(rows[i], int(i + 1) * 7);
        const TRowTotals totals = TotalsOf(t, rows);
        QCOMPARE(totals.payments, TAmount(kAmountUnit) * (n / 7));
        QCOMPARE(totals.deposits, 0);
        QCOMPARE(totals.Net(), TAmount(-kAmountUnit) * (n / 7));
        QCOMPARE(SelectRows(t, TRowMatcher(rules), 10, 20), (std::vector<int>{14}));
    }
};

QTEST_MAIN(TestFilterRules)
#include "tst_filterrules.moc"
