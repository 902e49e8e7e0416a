// SPDX-License-Identifier: GPL-3.0-or-later
// The data behind the entry panel's completion, check-number stepping and
// the cleared balance.
#include "RegisterFixture.h"
#include "register/CheckNumber.h"
#include "register/QuickFill.h"
#include "register/Reconcile.h"
#include "register/RegisterFile.h"
#include "register/UndoRecord.h"

#include <QRandomGenerator>
#include <algorithm>
#include <numeric>
#include <random>
#include <QtTest>

class TestEntryAids : public QObject {
    Q_OBJECT

    static void Compare(const TQuickFill &a, const TQuickFill &b)
    {
        // The single letters a to e are the first letters that the random words in followsChanges
        // can have, and with "1" added they form whole keys such as "a1". "ca" and "x" match none
        // of those words and cover the lookup that finds nothing.
        for (const char *p : {"a", "b", "ca", "d", "e", "x"}) {
            QCOMPARE(a.Descriptions(QString::fromLatin1(p), 100), b.Descriptions(QString::fromLatin1(p), 100));
            QCOMPARE(a.LatestEntry(QString::fromLatin1(p) + QStringLiteral("1")),
                     b.LatestEntry(QString::fromLatin1(p) + QStringLiteral("1")));
        }
        QCOMPARE(a.Categories(), b.Categories());
    }

private slots:
    void lookups()
    {
        TRegisterTable t;
        t.SetRowCount(6);
        const QStringList descs{"Grocery Mart", "Pay", "grocery MART", " Gas ", "Green Leaf"};
        const QStringList cats{"Food", "Income", "Food=5;Home", " ", "Dining;Tips=1;Food"};
        for (int r = 1; r <= 5; ++r) {
            t.SetCell(colDesc, r, descs[r - 1]);
            t.SetCell(colCat, r, cats[r - 1]);
        }
        TQuickFill f(t);
        // Most recent first, each once, in its latest spelling.
        QCOMPARE(f.Descriptions(u"G", 10), QStringList({"Green Leaf", "Gas", "grocery MART"}));
        QCOMPARE(f.Descriptions(u"g", 2), QStringList({"Green Leaf", "Gas"}));
        QCOMPARE(f.Descriptions(u"", 10), QStringList());
        QCOMPARE(f.LatestEntry(u"GROCERY mart"), 3);
        QCOMPARE(f.LatestEntry(u"gas"), 4);
        QCOMPARE(f.LatestEntry(u"Gro"), -1);
        QCOMPARE(f.Categories(), QStringList({"Dining", "Food", "Home", "Income", "Tips"}));
        // Names in non-ASCII text fold too.
        t.SetCell(colDesc, 2, QStringLiteral("Ärztehaus"));
        QCOMPARE(f.Descriptions(u"ä", 10), QStringList({"Ärztehaus"}));
        t.SetCell(colDesc, 1, QStringLiteral("Łódź Bakery"));
        QCOMPARE(f.Descriptions(u"łó", 10), QStringList({"Łódź Bakery"}));
        QCOMPARE(f.LatestEntry(u"ŁÓDŹ bakery"), 1);
        t.SetCell(colCat, 2, QStringLiteral(" "));
        QCOMPARE(f.Categories(), QStringList({"Dining", "Food", "Home", "Tips"}));
    }

    // Every kind of change keeps the data as a fresh build would give it.
    void followsChanges()
    {
        QRandomGenerator rng(7);
        TRegisterTable t;
        TQuickFill live(t);
        auto word = [&] {
            return QString(QChar(u'a' + rng.bounded(5))) + QString::number(rng.bounded(3));
        };
        for (int step = 0; step < 400; ++step) {
            const int rows = t.RowCount();
            switch (rng.bounded(9)) {
            case 0:
                t.SetRowCount(rows + 1 + rng.bounded(3));
                break;
            case 1:
                t.RemoveRow(1 + rng.bounded(rows - 1));
                break;
            case 2:
                t.SetCell(colDesc, 1 + rng.bounded(rows - 1), word().toUpper());
                break;
            case 3:
                t.SetCell(colCat, 1 + rng.bounded(rows - 1), word() + QStringLiteral("=1;") + word());
                break;
            case 4:
                t.SwapRows(1 + rng.bounded(rows - 1), 1 + rng.bounded(rows - 1));
                break;
            case 5: {
                t.BeginUpdate();
                TUndoRecord::InsertRows(t, {1, rows + 1}, {{{}, {}, word(), word()}, {{}, {}, {}, word()}});
                t.EndUpdate();
                break;
            }
            case 6:
            case 7: {
                // The rows put in a new order (a sort or its undo), alone or
                // with edits in the same update, before or after the moves.
                std::vector<int> order(size_t(rows - 1));
                std::iota(order.begin(), order.end(), 1);
                std::shuffle(order.begin(), order.end(), std::mt19937(rng.generate()));
                const bool update = rng.bounded(2);
                const int edit = rng.bounded(3);  // none, before, after
                if (update)
                    t.BeginUpdate();
                if (edit == 1)
                    t.SetCell(colDesc, 1 + rng.bounded(rows - 1), word());
                t.PermuteRows(order, rng.bounded(2));
                if (edit == 2)
                    t.SetCell(colCat, 1 + rng.bounded(rows - 1), word());
                if (update)
                    t.EndUpdate();
                break;
            }
            case 8:
                t.NotifyReset();  // read again as it stands
                break;
            }
            TQuickFill fresh(t);
            Compare(live, fresh);
        }
    }

    // Every ASCII character folds as Qt folds it, wherever it stands in a key.
    void foldKeys()
    {
        for (char16_t c = 1; c < 0x80; ++c)
            for (int pos = 0; pos < 9; ++pos) {
                QString text(9, u'x');
                text[pos] = QChar(c);
                QCOMPARE(TQuickFill::Fold(text), text.trimmed().toCaseFolded());
                // Cuts the text right after the tested character, giving lengths from 1 to 9. A
                // blank there stands at the end and must be trimmed, while in the middle of the
                // full text it must stay.
                QCOMPARE(TQuickFill::Fold(text.left(pos + 1)), text.left(pos + 1).trimmed().toCaseFolded());
            }
        // These mix ASCII with other characters, among them a no-break space and an em space at
        // the ends, which trimmed() removes as well.
        for (const QString &text : {QStringLiteral(" \tMIXED Case Text\u00a0"), QStringLiteral("Stra\u00dfe CAF\u00c9"),
                                    QStringLiteral("ABCD\u00c4"), QStringLiteral("\u2003 \u00c4rzte  ")})
            QCOMPARE(TQuickFill::Fold(text), text.trimmed().toCaseFolded());
    }

    // Descriptions around the length where the index keeps it in a longer
    // form, one-byte and beyond U+00FF, among short ones of both kinds.
    void longDescriptions()
    {
        QStringList descs;
        for (const int n : {126, 127, 128, 300})
            for (const QChar c : {QChar(u'k'), QChar(u'\u0142')})
                descs << QStringLiteral("Ab%1 %2").arg(n).arg(c).leftJustified(n, c) << QStringLiteral("\u0141x")
                      << QStringLiteral("y");
        TRegisterTable t;
        t.SetRowCount(int(descs.size()) + 1);
        for (int r = 1; r <= int(descs.size()); ++r)
            t.SetCell(colDesc, r, descs[r - 1]);
        TQuickFill f(t);
        for (int r = 1; r <= int(descs.size()); r += 3) {
            QCOMPARE(f.LatestEntry(descs[r - 1].toUpper()), r);
            QCOMPARE(f.LatestEntry(descs[r - 1].chopped(1)), -1);
            QCOMPARE(f.Descriptions(descs[r - 1].chopped(1), 10), QStringList({descs[r - 1]}));
        }
        QCOMPARE(f.Descriptions(u"ab", 100).size(), 8);
    }

    // More different descriptions and categories than two bytes a row can
    // number, met as cells change after a build of a small register, and
    // rows put in and taken out after that.
    void manyDifferentTexts()
    {
        TRegisterTable t;
        TQuickFill live(t);
        const int rows = 70000;
        t.SetRowCount(rows + 1);
        for (int r = 1; r <= rows; ++r) {
            t.SetCell(colDesc, r, QStringLiteral("D%1").arg(r));
            t.SetCell(colCat, r, QStringLiteral("C%1").arg(r));
        }
        t.SetRowCount(rows + 2);
        t.SetCell(colDesc, rows + 1, QStringLiteral("d3"));
        t.RemoveRow(5);
        TQuickFill fresh(t);
        QCOMPARE(live.Categories(), fresh.Categories());
        QCOMPARE(fresh.Categories().size(), rows - 1);
        for (const int r : {1, 3, 4, 5, 65534, 65535, 65536, 69998, 69999}) {
            const QString text = t.Cell(colDesc, r);
            QCOMPARE(live.LatestEntry(text), fresh.LatestEntry(text));
            QCOMPARE(live.LatestEntry(text), r == 3 ? rows : r);
            QCOMPARE(live.Descriptions(text, 10), fresh.Descriptions(text, 10));
        }
        QCOMPARE(live.LatestEntry(u"D5"), -1);
        QCOMPARE(live.Descriptions(u"d6553", 100), fresh.Descriptions(u"d6553", 100));
        // Every row moved (a sort): the numbers follow their rows.
        std::vector<int> order(size_t(t.RowCount() - 1));
        std::iota(order.rbegin(), order.rend(), 1);
        t.PermuteRows(order);
        TQuickFill again(t);
        for (const int r : {1, 2, 3, 4, 35000, 65535, 69999, 70000}) {
            const QString text = t.Cell(colDesc, r);
            QCOMPARE(live.LatestEntry(text), again.LatestEntry(text));
            if (text.compare(u"d3", Qt::CaseInsensitive) != 0)
                QCOMPARE(live.LatestEntry(text), r);   // a description only that row holds
        }
        QCOMPARE(live.Descriptions(u"d6553", 100), again.Descriptions(u"d6553", 100));
    }

    // A register read at once gives what entering its rows one by one gives.
    void buildEqualsEntering()
    {
        QRandomGenerator rng(13);
        // Plain ASCII, one-byte text and text beyond U+00FF (kept in two bytes).
        const QStringList words{"Corner", "MARKET", "main", "\u00c4rzte", "Fuel", "stop", "Caf\u00e9", "x",
                                "\u0141\u00f3d\u017a", "\u0395\u03bb\u03b9\u03ac"};
        auto desc = [&] {
            QString d = rng.bounded(10) == 0 ? QStringLiteral(" ") : QString();
            for (int w = 0, n = 1 + rng.bounded(4); w < n; ++w)
                d += (w ? QStringLiteral(" ") : QString()) + words[rng.bounded(words.size())];
            return rng.bounded(3) == 0 ? d.toUpper() : d;
        };
        auto cat = [&] {
            QString c = QStringLiteral("C") + QString::number(rng.bounded(600));
            if (rng.bounded(4) == 0)
                c += QStringLiteral("=1.00;c") + QString::number(rng.bounded(600));
            return rng.bounded(8) == 0 ? QString() : c;
        };
        TRegisterTable t;
        TQuickFill live(t);
        const int rows = 3000;
        t.SetRowCount(rows + 1);
        for (int r = 1; r <= rows; ++r) {
            t.SetCell(colDesc, r, desc());
            t.SetCell(colCat, r, cat());
        }
        TQuickFill fresh(t);
        QCOMPARE(live.Categories(), fresh.Categories());
        QVERIFY(fresh.Categories().size() > 500);  // more cells than any small table of recent ones
        for (const QString &p : QStringList{"c", "M", "\u00e4", "x", "STOP", "fuel c", "\u0142", "\u03b5\u03bb"})
            QCOMPARE(live.Descriptions(p, 1000), fresh.Descriptions(p, 1000));
        for (int r = 1; r <= rows; r += 7) {
            const QString text = t.Cell(colDesc, r).toLower();
            QCOMPARE(live.LatestEntry(text), fresh.LatestEntry(text));
            QVERIFY(text.trimmed().isEmpty() || fresh.LatestEntry(text) >= r);
        }
    }

    // Among many different descriptions, a prefix that few of them hold
    // (found by looking at every description once) gives what walking the
    // rows gives: the most recent first, each once, in its latest spelling,
    // none that no entry holds any more.
    void rarePrefixAmongMany()
    {
        TRegisterTable t;
        const int rows = 12000;
        t.SetRowCount(rows + 1);
        for (int r = 1; r <= rows; ++r)
            t.SetCell(colDesc, r, QStringLiteral("Entry %1").arg(r));
        t.SetCell(colDesc, 3, QStringLiteral("zebra ONE"));
        t.SetCell(colDesc, 5, QStringLiteral("Zebra two"));
        t.SetCell(colDesc, 40, QStringLiteral("Zebra gone"));
        t.SetCell(colDesc, 9000, QStringLiteral(" Zebra One "));
        TQuickFill live(t);
        t.SetCell(colDesc, 40, QStringLiteral("Entry 40"));   // no entry holds "Zebra gone" now
        auto reference = [&](const QString &prefix, int limit) {
            QStringList out, keys;
            const QString key = TQuickFill::Fold(prefix);
            for (int r = rows; r >= 1 && out.size() < limit; --r) {
                const QString folded = TQuickFill::Fold(t.Cell(colDesc, r));
                if (folded.startsWith(key) && !keys.contains(folded)) {
                    keys << folded;
                    out << t.Cell(colDesc, r).trimmed();
                }
            }
            return out;
        };
        QCOMPARE(live.Descriptions(u"zeb", 10), QStringList({"Zebra One", "Zebra two"}));
        QCOMPARE(live.Descriptions(u"zeb", 1), QStringList({"Zebra One"}));
        for (const QString &p : {QStringLiteral("entry 1"), QStringLiteral("Entry 11999"), QStringLiteral("zebra t"),
                                 QStringLiteral("e"), QStringLiteral("q")})
            QCOMPARE(live.Descriptions(p, 20), reference(p, 20));
    }

    // Built later after a load when asked to: changes until then are read
    // with the rest, and the first question builds it.
    void builtWhenIdle()
    {
        TRegisterTable t;
        TQuickFill live(t);
        int stale = 0;
        // With this callback set, loading a table does not build the data at once: the object
        // marks itself stale and calls back, so that the owner can choose the time.
        live.OnStale = [&] { ++stale; };
        TRegisterTable loaded;
        loaded.SetRowCount(4);
        loaded.SetCell(colDesc, 1, QStringLiteral("Rent"));
        loaded.SetCell(colDesc, 2, QStringLiteral("Ribbon"));
        t.Assign(std::move(loaded));
        QCOMPARE(stale, 1);
        QVERIFY(live.Stale());
        // While stale, three kinds of change are made. Removing row 1 takes Rent out and moves
        // Ribbon to row 1 and Radio to row 2, which gives the order Radio, Ribbon in the first
        // answer.
        t.SetCell(colDesc, 3, QStringLiteral("Radio"));
        t.RemoveRow(1);
        t.SetRowCount(5);
        QCOMPARE(live.Descriptions(u"r", 10), QStringList({"Radio", "Ribbon"}));
        QVERIFY(!live.Stale());
        // From here on the data is built, so this change has to be followed in place.
        t.SetCell(colDesc, 4, QStringLiteral("Rose"));
        TQuickFill fresh(t);
        Compare(live, fresh);
        QCOMPARE(live.Descriptions(u"r", 10), QStringList({"Rose", "Radio", "Ribbon"}));
    }

    void checkNumbers_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("delta");
        QTest::addColumn<QString>("result");
        QTest::newRow("+") << "41" << 1 << "42";
        QTest::newRow("zeros +") << "0099" << 1 << "0100";
        QTest::newRow("zeros -") << "0100" << -1 << "0099";
        QTest::newRow("grows") << "99" << 1 << "100";
        QTest::newRow("zero -") << "000" << -1 << "";
        // Twenty nines do not fit in a 64-bit integer, so the carry has to run through the digits
        // of the text.
        QTest::newRow("long") << "99999999999999999999" << 1 << "100000000000000000000";
        QTest::newRow("text") << "12a" << 1 << "";
        // An empty box: after the highest (0105, compared by value with 99).
        QTest::newRow("empty +") << "" << 1 << "0106";
        // A blank box counts as empty. Stepping down from it gives the highest number itself, with
        // its zeros, and not the one before it.
        QTest::newRow("empty -") << " " << -1 << "0105";
    }

    void checkNumbers()
    {
        QFETCH(QString, box);
        QFETCH(int, delta);
        QFETCH(QString, result);
        TRegisterTable t;
        t.SetRowCount(5);
        t.SetCell(colCheckNo, 1, QStringLiteral("99"));
        t.SetCell(colCheckNo, 2, QStringLiteral(" 0105 "));
        t.SetCell(colCheckNo, 3, QStringLiteral("ATM"));
        // Only cells made of digits count once trimmed. Read as a floating-point number, "1e9"
        // would beat 0105 and spoil the result for an empty box.
        t.SetCell(colCheckNo, 4, QStringLiteral("1e9"));
        QCOMPARE(NextCheckNumber(box, delta, t), result);
        TRegisterTable none;
        // Without any number in the register, stepping up starts at 1 and stepping down leaves the
        // box empty.
        QCOMPARE(NextCheckNumber(QString(), 1, none), QStringLiteral("1"));
        QCOMPARE(NextCheckNumber(QString(), -1, none), QString());
    }

    void clearedBalance()
    {
        TRegisterTable t;
        t.SetRowCount(5);
        auto row = [&](int r, const char *mark, const char *pay, const char *dep) {
            t.SetCell(colRecon, r, QString::fromLatin1(mark));
            t.SetCell(colPayment, r, QString::fromLatin1(pay));
            t.SetCell(colDeposit, r, QString::fromLatin1(dep));
        };
        row(1, "*", " ", "1,000.00");
        row(2, "*", "45.50", " ");
        row(3, "x", "30.00", " ");   // not reconciled
        row(4, "*", "abc", "12.00");  // shorter than four characters: a deposit
        // 1000.00 - 45.50 + 12.00 = 966.50, and a TAmount counts ten-thousandths, hence 9665000.
        // The 30.00 of row 3 is left out.
        QCOMPARE(ClearedBalance(t), TAmount(9665000));
    }

    // A large register is added up in parts side by side: the same figure as
    // one pass, also where amounts near the bounds saturate by their order.
    void clearedBalanceInParts()
    {
        // Read as a register file is: the fast way to a large table.
        const int rows = 300000;
        QByteArray text;
        text.reserve(rows * 48);
        qint64 expected = 0;
        for (int r = 1; r <= rows; ++r) {
            const bool cleared = r % 3 != 0, payment = r % 2 == 0;
            const int cents = 1 + int(qint64(r) * 7919 % 100000);
            const QByteArray amount = QByteArray::number(cents / 100) + '.'
                                      + QByteArray::number(100 + cents % 100).mid(1);
            text.append("2026-01-01,\" \",Food,Shop,").append(cleared ? "*" : "\" \"").append(',');
            text.append(payment ? amount : QByteArray("\" \"")).append(',');
            text.append(payment ? QByteArray("\" \"") : amount).append(",0.00\r\n");
            if (cleared)
                expected += (payment ? -1 : 1) * qint64(cents) * 100;
        }
        TRegisterTable t;
        bool upgraded = false;
        QVERIFY(TRegisterFileReader::ReadBytes(QStringLiteral("Big.lb"), text, t, upgraded, {}));
        QCOMPARE(t.RowCount(), rows + 1);
        QCOMPARE(ClearedBalance(t), TAmount(expected));
        // Near the bounds: the first deposit saturates, the payment after it
        // counts from the bound, as one pass in row order gives it.
        t.SetCell(colDeposit, 1, QStringLiteral("922337203685477.5807"));
        t.SetCell(colRecon, 1, QStringLiteral("*"));
        t.SetCell(colDeposit, 3, QStringLiteral("922337203685477.5807"));
        t.SetCell(colRecon, 3, QStringLiteral("*"));
        TAmount oneByOne = 0;
        for (int r = 1; r <= rows; ++r) {
            if (t.Cell(colRecon, r) != QLatin1String("*"))
                continue;
            const TCellText pay = t.CellView(colPayment, r);
            oneByOne = IsPaymentText(pay) ? SubAmounts(oneByOne, ReadAmountText(pay))
                                          : AddAmounts(oneByOne, ReadAmountText(t.CellView(colDeposit, r)));
        }
        QCOMPARE(ClearedBalance(t), oneByOne);
    }
};

// Runs without a GUI, since the tests use just the table and the code that reads it.
QTEST_GUILESS_MAIN(TestEntryAids)
#include "tst_entryaids.moc"
