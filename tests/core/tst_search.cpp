// SPDX-License-Identifier: GPL-3.0-or-later
// The search over the register: direction, wrapping, the filters, letter
// case, and where the selection lands.
#include "find/Search.h"
#include "register/Amounts.h"
#include "register/RegisterTable.h"
#include "TestSupport.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QtTest>

namespace {

// Rows 1 to 7 of the register the cases search. The Description of row 3
// holds a space, so its comma text is quoted; row 5 has a blank Date cell.
const QList<QStringList> kRows = {
    {"2024-01-05", "101", "FOOD", "Grocery Store", "*", "45.10", " ", "-45.10"},
    {"2024-02-29", " ", "Food", "eclair", "", "12.00", " ", "-57.10"},
    {"2024-03-01", " ", "Salary", "Pay day", "*", " ", "1,500.00", "1,442.90"},
    {"2024-03-02", "102", "Gas", "Fuel", " ", "30.00", " ", "1,412.90"},
    {" ", " ", " ", "\xC3\x89" "CLAIR", "x", "2.00", " ", "1,410.90"},
    {"2024-03-05", " ", "Gifts", "\xC3\xA9" "clair box", "*", "5.00", " ", "1,405.90"},
    {"2024-03-09", " ", "Misc", "Unique", "*", "1.00", " ", "1,404.90"},
};
constexpr int kLast = 7;

void FillTable(TRegisterTable &t)
{
    t.SetRowCount(kLast + 1);
    for (int r = 1; r <= kLast; ++r)
        t.SetRowCells(r, kRows.at(r - 1));
}

} // namespace

Q_DECLARE_METATYPE(TFindDateOpt)
Q_DECLARE_METATYPE(TFindReconOpt)
Q_DECLARE_METATYPE(TFindDir)

class TestSearch : public QObject {
    Q_OBJECT

private slots:
    void findEntry_data();
    void findEntry();
    void emptyTextDoesNothing();
    void upperCaseFoldsOnlyAsciiLetters();
    void stateStartsTodayAndTakesDirectionFromSettings();
    void startOutsideTheEntriesStillEnds();
    void largeRegisterIsSearchedInOnePass();
    void sameRowsAsTheCommaText();
};

void TestSearch::findEntry_data()
{
    QTest::addColumn<int>("startRow");
    QTest::addColumn<int>("startCol");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("date");
    QTest::addColumn<TFindDateOpt>("dateOpt");
    QTest::addColumn<TFindReconOpt>("reconOpt");
    QTest::addColumn<TFindDir>("dir");
    QTest::addColumn<bool>("wrap");
    QTest::addColumn<int>("row");      // expected current row afterwards
    QTest::addColumn<int>("col");      // expected current column afterwards
    QTest::addColumn<QString>("message");  // empty when an entry is found

    const QString none = QStringLiteral("No matching entries found.");
    const QString d0 = QStringLiteral("2024-03-01");

    // Up with wrap (the defaults) from the last entry: the nearest row above first...
    QTest::newRow("up wrap: nearest above") << kLast << 0 << "food" << d0 << fdAny << frAny << fdUp
                                            << true << 2 << 2 << QString();
    // ...every row up to row 1, then round to the last entry itself.
    QTest::newRow("up wrap: reaches row 1") << kLast << 0 << "101" << d0 << fdAny << frAny << fdUp
                                            << true << 1 << 1 << QString();
    QTest::newRow("up wrap: last entry examined last")
        << kLast << 0 << "unique" << d0 << fdAny << frAny << fdUp << true << kLast << 3 << QString();
    QTest::newRow("up wrap: round the top to below the start")
        << 2 << 0 << "fuel" << d0 << fdAny << frAny << fdUp << true << 4 << 3 << QString();
    QTest::newRow("down wrap: round the bottom") << 6 << 0 << "grocery" << d0 << fdAny << frAny
                                                 << fdDown << true << 1 << 3 << QString();
    // The only match is the current entry: found again; the column moves to its cell.
    QTest::newRow("match on the current entry alone")
        << 3 << 7 << "pay day" << d0 << fdAny << frAny << fdUp << true << 3 << 3 << QString();
    QTest::newRow("current entry alone, filtered out")
        << 3 << 7 << "pay day" << d0 << fdAny << frUnrec << fdUp << true << 3 << 7 << none;

    // Wrap off: the ends stop the search, even with matches beyond them.
    QTest::newRow("wrap off, down from the last entry")
        << kLast << 5 << "unique" << d0 << fdAny << frAny << fdDown << false << kLast << 5
        << "Reached bottom - " + none;
    QTest::newRow("wrap off, up from entry 1")
        << 1 << 5 << "food" << d0 << fdAny << frAny << fdUp << false << 1 << 5
        << "Reached top - " + none;
    QTest::newRow("wrap off, up, match only below")
        << 3 << 0 << "gifts" << d0 << fdAny << frAny << fdUp << false << 3 << 0
        << "Reached top - " + none;
    QTest::newRow("wrap off, down, found before the end")
        << 1 << 0 << "gifts" << d0 << fdAny << frAny << fdDown << false << 6 << 2 << QString();
    QTest::newRow("wrap on, nothing anywhere: no 'Reached'")
        << 4 << 0 << "zzz" << d0 << fdAny << frAny << fdDown << true << 4 << 0 << none;

    // Letter case: a to z fold, accented letters do not.
    QTest::newRow("food finds FOOD") << 2 << 0 << "food" << d0 << fdAny << frAny << fdUp << true
                                     << 1 << 2 << QString();
    QTest::newRow("FOOD finds Food") << 1 << 0 << "FOOD" << d0 << fdAny << frAny << fdDown << true
                                     << 2 << 2 << QString();
    QTest::newRow("lower-case accented letter keeps its case")
        << 4 << 0 << "\xC3\xA9" "clair" << d0 << fdAny << frAny << fdDown << true << 6 << 3
        << QString();
    QTest::newRow("upper-case accented letter keeps its case")
        << 6 << 0 << "\xC3\x89" "clair" << d0 << fdAny << frAny << fdUp << true << 5 << 3
        << QString();
    QTest::newRow("upper-case a to z in the text find lower case")
        << 1 << 0 << "\xC3\xA9" "CLAIR BOX" << d0 << fdAny << frAny << fdDown << true << 6 << 3
        << QString();

    // A comma: every row matches; the column goes to the first cell with a comma, if any.
    QTest::newRow("comma, amount with separator") << 4 << 1 << "," << d0 << fdAny << frAny << fdUp
                                                  << true << 3 << 6 << QString();
    QTest::newRow("comma, only the separators of the line")
        << 3 << 1 << "," << d0 << fdAny << frAny << fdUp << true << 2 << 1 << QString();
    // A match across the comma between two cells, or over the quote of a
    // quoted cell, selects the row and leaves the column.
    QTest::newRow("match across two cells") << kLast << 4 << "salary,\"pay" << d0 << fdAny << frAny
                                            << fdUp << true << 3 << 4 << QString();
    // Without a comma or a quote the text is looked for within each cell:
    // two cells that meet in the row hold no match.
    QTest::newRow("cells meeting without their comma") << 1 << 0 << "odecl" << d0 << fdAny << frAny
                                                       << fdDown << true << 1 << 0 << none;
    QTest::newRow("long text at the end of a cell") << 3 << 0 << "ROCERY STORE" << d0 << fdAny << frAny
                                                    << fdUp << true << 1 << 3 << QString();

    // Dates: strictly before / after, blank dates below every date.
    QTest::newRow("less than skips the same date") << 4 << 0 << "salary" << d0 << fdLess << frAny
                                                   << fdUp << true << 4 << 0 << none;
    QTest::newRow("less than passes the day before") << 4 << 0 << "eclair" << d0 << fdLess
                                                     << frAny << fdUp << true << 2 << 3 << QString();
    QTest::newRow("less than passes a blank date") << 1 << 0 << "\xC3\x89" "CLAIR" << d0 << fdLess
                                                   << frAny << fdDown << true << 5 << 3 << QString();
    QTest::newRow("greater than skips the same date")
        << 1 << 0 << "pay day" << d0 << fdGreater << frAny << fdDown << true << 1 << 0 << none;
    QTest::newRow("greater than passes the day after")
        << 1 << 0 << "fuel" << d0 << fdGreater << frAny << fdDown << true << 4 << 3 << QString();
    QTest::newRow("greater than never passes a blank date")
        << 1 << 0 << "\xC3\x89" "CLAIR" << "" << fdGreater << frAny << fdDown << true << 1 << 0
        << none;

    // Reconciled marks: only "*" is reconciled.
    QTest::newRow("unreconciled: empty mark") << kLast << 0 << "eclair" << d0 << fdAny << frUnrec
                                              << fdUp << true << 2 << 3 << QString();
    QTest::newRow("unreconciled: ' ' mark") << kLast << 0 << "fuel" << d0 << fdAny << frUnrec
                                            << fdUp << true << 4 << 3 << QString();
    QTest::newRow("unreconciled: other text") << kLast << 0 << "\xC3\x89" "CLAIR" << d0 << fdAny
                                              << frUnrec << fdUp << true << 5 << 3 << QString();
    QTest::newRow("unreconciled: '*' skipped") << 1 << 0 << "unique" << d0 << fdAny << frUnrec
                                               << fdDown << true << 1 << 0 << none;
    QTest::newRow("reconciled only") << 1 << 0 << "a" << d0 << fdAny << frRec << fdDown << true
                                     << 3 << 2 << QString();
    QTest::newRow("reconciled: 'x' is not") << 1 << 0 << "\xC3\x89" "CLAIR" << d0 << fdAny << frRec
                                            << fdDown << true << 1 << 0 << none;
}

void TestSearch::findEntry()
{
    QFETCH(int, startRow);
    QFETCH(int, startCol);
    QFETCH(QString, text);
    QFETCH(QString, date);
    QFETCH(TFindDateOpt, dateOpt);
    QFETCH(TFindReconOpt, reconOpt);
    QFETCH(TFindDir, dir);
    QFETCH(bool, wrap);
    QFETCH(int, row);
    QFETCH(int, col);
    QFETCH(QString, message);

    FakePrompts prompts;
    TRegisterTable t;
    FillTable(t);
    t.SetCurrent(startRow, startCol);

    TFindOptions o;
    o.text = text;
    o.date = date.isEmpty() ? 0 : FromQDate(QDate::fromString(date, Qt::ISODate));
    o.dateOpt = dateOpt;
    o.reconOpt = reconOpt;
    o.dir = dir;
    o.wrap = wrap;
    QObject owner;
    const bool found = FindEntry(t, o, &owner);

    QCOMPARE(found, message.isEmpty());
    QCOMPARE(t.Row(), row);
    QCOMPARE(t.Col(), col);
    if (message.isEmpty()) {
        QCOMPARE(prompts.count(), 0);
    } else {
        QCOMPARE(prompts.count(), 1);
        QCOMPARE(prompts.last().text, message);
        QCOMPARE(prompts.last().caption, QStringLiteral("Find"));
        QCOMPARE(prompts.last().type, TMsgDlgType::mtInformation);
        QCOMPARE(prompts.last().owner, &owner);
    }
    // Searching never changes a cell.
    for (int r = 1; r <= kLast; ++r)
        QCOMPARE(t.RowCells(r), kRows.at(r - 1));
}

void TestSearch::emptyTextDoesNothing()
{
    FakePrompts prompts;
    TRegisterTable t;
    FillTable(t);
    t.SetCurrent(4, 2);
    TFindOptions o;
    QVERIFY(!FindEntry(t, o, nullptr));
    QCOMPARE(prompts.count(), 0);
    QCOMPARE(t.Row(), 4);
    QCOMPARE(t.Col(), 2);
}

void TestSearch::upperCaseFoldsOnlyAsciiLetters()
{
    QCOMPARE(FindUpper(QStringLiteral("az AZ 09 {`@[")), QStringLiteral("AZ AZ 09 {`@["));
    QCOMPARE(FindUpper(QString::fromUtf8("\xC3\xA9\xC3\xBF\xC3\x9F\xCF\x80 i")),
             QString::fromUtf8("\xC3\xA9\xC3\xBF\xC3\x9F\xCF\x80 I"));
}

void TestSearch::stateStartsTodayAndTakesDirectionFromSettings()
{
    FakeClock clock(QDateTime(QDate(2024, 6, 7), QTime(23, 59)));
    TFindState state;
    QCOMPARE(DateText(state.FFindDate), QStringLiteral("2024-06-07"));
    QVERIFY(state.FFindText.isEmpty());
    QCOMPARE(state.FFindDateOpt, fdAny);
    QCOMPARE(state.FFindReconOpt, frAny);

    TSettings settings;
    settings.AssignDefaults();
    state.FFindText = QStringLiteral("x");
    TFindOptions o = state.Options(settings);
    QCOMPARE(o.dir, fdUp);
    QCOMPARE(o.wrap, true);
    settings.SetFindDir(fdDown);
    settings.SetFindWrap(false);
    o = state.Options(settings);
    QCOMPARE(o.dir, fdDown);
    QCOMPARE(o.wrap, false);
    QCOMPARE(o.text, QStringLiteral("x"));
}

void TestSearch::startOutsideTheEntriesStillEnds()
{
    // The header row as the current row must not make the walk go round for ever.
    FakePrompts prompts;
    TRegisterTable t;
    FillTable(t);
    t.SetCurrent(0, 0);
    TFindOptions o;
    o.text = QStringLiteral("zzz");
    QVERIFY(!FindEntry(t, o, nullptr));
    QCOMPARE(prompts.count(), 1);
    o.dir = fdDown;
    o.text = QStringLiteral("grocery");
    QVERIFY(FindEntry(t, o, nullptr));
    QCOMPARE(t.Row(), 1);
}

void TestSearch::largeRegisterIsSearchedInOnePass()
{
    FakePrompts prompts;
    TRegisterTable t;
    const int n = 300000;
    t.Reserve(n + 1);
    t.SetRowCells(1, {"2024-01-01", " ", "Food", "Entry", " ", "1.00", " ", "-1.00"});
    for (int i = 2; i <= n; ++i)
        t.AppendLineRow(u"2024-01-01,\" \",Food,Entry,\" \",1.00,\" \",-1.00");
    t.SetCell(colDesc, n / 2, QStringLiteral("Needle"));
    t.SetCurrent(n / 2 + 1, 0);

    QElapsedTimer timer;
    timer.start();
    TFindOptions o;
    o.text = QStringLiteral("needle");
    o.dir = fdDown;  // down from just below it: the whole register round to it
    QVERIFY(FindEntry(t, o, nullptr));
    QCOMPARE(t.Row(), n / 2);
    QCOMPARE(t.Col(), int(colDesc));
    o.text = QStringLiteral("absent");
    QVERIFY(!FindEntry(t, o, nullptr));
    // Two full passes over 300,000 rows; a walk that is not linear takes far longer.
    SPEED_GUARD(timer.elapsed() < 20000, qPrintable(QString::number(timer.elapsed())));
}

void TestSearch::sameRowsAsTheCommaText()
{
    // Random short cells and texts: the entry found is always the first
    // whose comma text holds the text, letters a to z in either case.
    FakePrompts prompts;
    QRandomGenerator rng(14);
    const QString alphabet = QStringLiteral("abAB 1.\u00e9\u00c9x\"");
    auto word = [&](int most) {
        QString w;
        for (int k = int(rng.bounded(most + 1)); k > 0; --k)
            w += alphabet.at(int(rng.bounded(int(alphabet.size()))));
        return w;
    };
    TRegisterTable t;
    const int rows = 150;
    t.SetRowCount(rows + 1);
    for (int r = 1; r <= rows; ++r) {
        QStringList cells;
        for (int c = 0; c < kRegisterCols; ++c)
            cells << word(c == colDesc ? 24 : 4);
        t.SetRowCells(r, cells);
    }
    for (int i = 0; i < 400; ++i) {
        TFindOptions o;
        o.text = word(4).remove(QLatin1Char('"'));
        if (o.text.isEmpty())
            continue;
        o.dir = fdDown;
        o.wrap = false;
        int expected = -1;
        for (int r = 2; r <= rows && expected < 0; ++r)
            if (FindUpper(t.RowCommaText(r)).contains(FindUpper(o.text)))
                expected = r;
        t.SetCurrent(1, 0);
        const bool found = FindEntry(t, o, nullptr);
        QCOMPARE(found, expected > 0);
        if (found)
            QCOMPARE(t.Row(), expected);
    }
}

QTEST_GUILESS_MAIN(TestSearch)
#include "tst_search.moc"
