// SPDX-License-Identifier: GPL-3.0-or-later
// Sort by Date: the file's lines in date order, balances recomputed, the
// forced rolling backup of a split, and the wait cursor.
#include "FaultyFileOps.h"
#include "RegisterFixture.h"
#include "register/CommaText.h"
#include "register/RegisterDoc.h"
#include "register/SortByDate.h"
#include "support/AppError.h"
#include "support/Dates.h"
#include "support/LineEncoder.h"
#include "support/TextFile.h"
#include "TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <numeric>
#include <random>

namespace {

// The order by the rule itself: the first ten characters of each row's
// line, compared as UTF-16, rows of the same key in their order.
std::vector<int> ReferenceOrder(const TRegisterTable &t)
{
    std::vector<QString> keys(size_t(t.RowCount()));
    for (int r = 1; r < t.RowCount(); ++r)
        keys[size_t(r)] = t.RowCommaText(r).left(10);
    std::vector<int> rows(size_t(t.RowCount() - 1));
    std::iota(rows.begin(), rows.end(), 1);
    std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) { return keys[size_t(a)] < keys[size_t(b)]; });
    return rows;
}

// A table of entries with the given dates, each described by its row.
void FillDates(TRegisterTable &t, const QStringList &dates, const QString &category = QString())
{
    t.SetRowCount(int(dates.size()) + 1);
    for (int i = 0; i < dates.size(); ++i) {
        t.SetCell(colDate, i + 1, dates[i]);
        t.SetCell(colCat, i + 1, category);
        t.SetCell(colDesc, i + 1, QString::number(i + 1));
    }
}

// Counts the wait cursor's turns on and off.
class TBusyView : public TRegisterView {
public:
    void BeginBusy() override { ++begun; ++depth; }
    void EndBusy() override { ++ended; --depth; }
    int begun = 0, ended = 0, depth = 0;
};

} // namespace

class TestSort : public QObject, protected RegisterDocTest {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void order_data();
    void order();
    void dateOrder_data();
    void dateOrder();
    void dateOrderOfManyForms();
    void failedWriteLeavesTheTable_data();
    void failedWriteLeavesTheTable();
    void writesTwice();
    void alreadySortedRewritesTheSameFile();
    void tableIsWhatTheFileReadsBackAs_data();
    void tableIsWhatTheFileReadsBackAs();
    void keepsTheEncoding_data();
    void keepsTheEncoding();
    void encodingOfTheNewOrder_data();
    void encodingOfTheNewOrder();
    void missingRemaindersInTheNewOrder();
    void forcedBackup_data();
    void forcedBackup();
    void makesTheMonthlyBackupWhenDue();
    void busyCursorOnEveryPath();
    void largeRegisterReadInRanges_data();
    void largeRegisterReadInRanges();
    void millionEntries();

private:
    // Writes the lines as the register file and opens it.
    void open(const QStringList &lines) { OpenLines(path(QStringLiteral("Home.lb")), lines); }

    TBusyView FView;
};

void TestSort::init()
{
    CreateDoc();
    FSettings->SetBackupCount(0);
    FView = TBusyView();
    FDoc->SetView(&FView);
}

void TestSort::cleanup()
{
    QCOMPARE(FView.depth, 0);
    DropDoc();
}

void TestSort::order_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("order");      // descriptions after the sort
    QTest::addColumn<QStringList>("balances");

    const QString none = QStringLiteral(" ");
    QTest::newRow("reversed")
        << QStringList{Line("2025-03-01", "c", "5.00", none), Line("2025-02-01", "b", none, "20.00"),
                       Line("2025-01-01", "a", none, "100.00")}
        << QStringList{"a", "b", "c"} << QStringList{"100.00", "120.00", "115.00"};
    QTest::newRow("equal dates keep their order")
        << QStringList{Line("2025-02-01", "x", none, "1.00"), Line("2025-01-01", "first", none, "2.00"),
                       Line("2025-01-01", "second", "3.00", none),
                       Line("2025-01-01", "third", none, "4.00")}
        << QStringList{"first", "second", "third", "x"}
        << QStringList{"2.00", "-1.00", "3.00", "4.00"};
    // A blank date is written as a quoted space or nothing before the first
    // comma; both sort before every digit.
    QTest::newRow("blank dates first")
        << QStringList{Line("2025-01-01", "dated", none, "1.00"), Line(QString(), "empty", none, "2.00"),
                       Line(" ", "space", none, "4.00")}
        << QStringList{"empty", "space", "dated"} << QStringList{"2.00", "6.00", "7.00"};
    // An unpadded month compares as text: "2025-3-7" after "2025-12-31".
    QTest::newRow("unpadded date")
        << QStringList{Line("2025-3-7", "march", none, "1.00"), Line("2025-12-31", "december", none, "2.00"),
                       Line("2025-03-08", "padded", none, "4.00")}
        << QStringList{"padded", "december", "march"} << QStringList{"4.00", "6.00", "7.00"};
    // Only the first 10 characters count: the check number does not order
    // entries of one day, a date with a time does not come after the plain one.
    QTest::newRow("key is 10 characters")
        << QStringList{CommaText({"2025-01-01", "9", " ", "late-check", " ", " ", "1.00", "0"}),
                       CommaText({"2025-01-01x", "1", " ", "suffix", " ", " ", "2.00", "0"}),
                       CommaText({"2025-01-01", "1", " ", "early-check", " ", " ", "4.00", "0"})}
        << QStringList{"late-check", "suffix", "early-check"} << QStringList{"1.00", "3.00", "7.00"};
    QTest::newRow("short line before its extension")
        << QStringList{Line("2025-01-01", "dated", none, "1.00"), QStringLiteral("2025"),
                       QStringLiteral("20")}
        << QStringList{" ", " ", "dated"} << QStringList{"-1.00", "-2.00", "-1.00"};
    QTest::newRow("one entry") << QStringList{Line("2025-01-01", "only", "2.50", none)}
                               << QStringList{"only"} << QStringList{"-2.50"};
}

void TestSort::order()
{
    QFETCH(QStringList, lines);
    QFETCH(QStringList, order);
    QFETCH(QStringList, balances);
    // Short lines are asked about at the load; opened all the same.
    FPrompts->answerAlways(QStringLiteral("Not a Ledgerbox Register"), TModalResult::mrYes);
    open(lines);

    FDoc->SortByDate(false);

    QCOMPARE(column(colDesc), order);
    QCOMPARE(column(colBalance), balances);
    QVERIFY(!FDoc->Dirty());
    QCOMPARE(FDoc->Row(), FDoc->Table().RowCount() - 1);
    QCOMPARE(FDoc->Col(), int(colBalance));
    // The file holds the table as it stands.
    QCOMPARE(ReadTextLines(FSettings->LastFile()), TableLines(FDoc->Table()));
    // Nothing else is asked or said than the load's question about short
    // lines and where the first save kept the file as it was.
    for (const FakePrompts::Message &m : FPrompts->messages)
        QVERIFY2(m.caption == QLatin1String("Not a Ledgerbox Register") || m.caption == QLatin1String("Original Kept"),
                 qPrintable(m.caption));
}

void TestSort::dateOrder_data()
{
    QTest::addColumn<QStringList>("dates");
    QTest::addColumn<QString>("category");   // beyond one byte a character: the row is kept as UTF-16
    QTest::addColumn<QList<int>>("order");   // rows in date order

    const QString none;
    QTest::newRow("already sorted") << QStringList{"2025-01-01", "2025-01-02", "2025-02-01"} << none
                                    << QList<int>{1, 2, 3};
    QTest::newRow("reversed") << QStringList{"2025-02-01", "2025-01-02", "2025-01-01"} << none
                              << QList<int>{3, 2, 1};
    QTest::newRow("equal dates keep their order")
        << QStringList{"2025-01-02", "2025-01-01", "2025-01-02", "2025-01-01"} << none << QList<int>{2, 4, 1, 3};
    QTest::newRow("one row") << QStringList{"2025-01-01"} << none << QList<int>{1};
    QTest::newRow("one blank row") << QStringList{""} << none << QList<int>{1};
    // A quoted date starts its line with '"', a blank one with ',': both
    // before every digit, '"' first.
    QTest::newRow("blank and quoted dates")
        << QStringList{"2025-01-01", "", " 2025-01-01", "2025-01-01,x"} << none << QList<int>{3, 4, 2, 1};
    QTest::newRow("short dates compare with what follows")
        << QStringList{"2025-3-7", "2025-12-31", "2025"} << none << QList<int>{3, 2, 1};
    QTest::newRow("a longer cell ties with its first ten characters")
        << QStringList{"2025-01-01x", "2025-01-01", "2024-12-31"} << none << QList<int>{3, 1, 2};
    QTest::newRow("other separators and digits")
        << QStringList{"2025/01/01", "2025-01-01", "20250-1-01", "2025-01-0a"} << none << QList<int>{2, 4, 1, 3};
    QTest::newRow("wide rows") << QStringList{"2025-02-01", "2025-01-01", "2025-01-01"}
                               << QStringLiteral("\u20ac\u65e5") << QList<int>{2, 3, 1};
    QTest::newRow("wide digits after every ASCII key")
        << QStringList{QStringLiteral("\uff12\uff10\uff12\uff15-01-01"), "2025-01-01", "9999-99-99"} << none
        << QList<int>{2, 3, 1};
}

void TestSort::dateOrder()
{
    QFETCH(QStringList, dates);
    QFETCH(QString, category);
    QFETCH(QList<int>, order);
    TRegisterTable t;
    FillDates(t, dates, category);
    const QStringList before = TableLines(t);

    const std::vector<int> got = DateOrder(t);

    QCOMPARE(QList<int>(got.begin(), got.end()), order);
    QCOMPARE(got, ReferenceOrder(t));
    QCOMPARE(TableLines(t), before);   // computing the order changes nothing
    SortTableByDate(t);
    for (int i = 0; i < order.size(); ++i)
        QCOMPARE(t.Cell(colDesc, i + 1), QString::number(order[i]));
}

void TestSort::dateOrderOfManyForms()
{
    // Dates of the usual form among every other kind of key, in random
    // order, in sorted order and in reversed order.
    const QStringList forms{"",           " ",          "2025",        "2025-3-7",   "2025-03-07,x",
                            "2025-03-07x", "2025/03/07", "\"2025\"",    "0000-00-00", "9999-99-99",
                            "2025-03-0",  "2025-03-07 ", "202a-03-07", "20250307"};
    std::mt19937 random(20260315);
    for (int round = 0; round < 3; ++round) {
        QStringList dates;
        for (int i = 0; i < 3000; ++i) {
            if (random() % 4 == 0) {
                dates << forms[int(random() % forms.size())];
            } else {
                dates << QStringLiteral("%1-%2-%3")
                             .arg(2020 + int(random() % 8))
                             .arg(1 + int(random() % 12), 2, 10, QLatin1Char('0'))
                             .arg(1 + int(random() % 28), 2, 10, QLatin1Char('0'));
            }
        }
        if (round > 0) {
            std::stable_sort(dates.begin(), dates.end());
            if (round == 2)
                std::reverse(dates.begin(), dates.end());
        }
        TRegisterTable t;
        FillDates(t, dates, round == 1 ? QStringLiteral("\u20ac") : QString());
        QCOMPARE(DateOrder(t), ReferenceOrder(t));
    }
}

void TestSort::failedWriteLeavesTheTable_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<bool>("dirty");
    QTest::newRow("create fails") << int(TFileStep::Create) << false;
    QTest::newRow("write fails, unsaved edit") << int(TFileStep::Write) << true;
    QTest::newRow("sync fails") << int(TFileStep::Sync) << false;
    QTest::newRow("rename fails, unsaved edit") << int(TFileStep::Rename) << true;
}

void TestSort::failedWriteLeavesTheTable()
{
    // The write is the first of the command: its failure leaves everything
    // as it was, as a failed save does.
    QFETCH(int, step);
    QFETCH(bool, dirty);
    open({Line("2025-03-01", "c", "5.00", " ", "9.00"), Line("2025-02-01", "b", " ", "20.00", "9.00"),
          Line("2025-01-01", "a", " ", "100.00", "9.00"), Line("2025-01-01", "d", " ", "1.00", "9.00")});
    const QString file = FSettings->LastFile();
    TRegisterTable &t = FDoc->Table();
    t.SetCell(colRecon, 2, QString());   // read back as a space after a sort
    if (dirty) {
        t.SetCell(colDesc, 1, QStringLiteral("edited"));
        FDoc->SetDirty(true);
    }
    t.SetCurrent(2, colDesc);
    std::vector<QStringList> rows;
    for (int r = 0; r < t.RowCount(); ++r)
        rows.push_back(t.RowCells(r));
    const QByteArray bytes = ReadBytes(file);
    int recorded = 0;
    FDoc->OnRecorded = [&](std::unique_ptr<TUndoRecord>) { ++recorded; };

    TFaultyFileOps ops;
    ops.FailAt(TFileStep(step), 1, ENOSPC);
    QVERIFY_THROWS_EXCEPTION(AppError, FDoc->SortByDate(false));

    QVERIFY(ops.Failed());
    QCOMPARE(t.RowCount(), int(rows.size()));
    for (int r = 0; r < t.RowCount(); ++r)
        QCOMPARE(t.RowCells(r), rows[size_t(r)]);
    QCOMPARE(FDoc->Dirty(), dirty);
    QCOMPARE(FDoc->Row(), 2);
    QCOMPARE(FDoc->Col(), int(colDesc));
    QCOMPARE(ReadBytes(file), bytes);
    QCOMPARE(recorded, 0);

    // Once the file can be written the sort goes through.
    ops.Reset();
    FDoc->SortByDate(false);
    QCOMPARE(column(colDesc), (QStringList{"a", "d", "b", dirty ? "edited" : "c"}));
    QCOMPARE(column(colBalance), (QStringList{"100.00", "101.00", "121.00", "116.00"}));
    QCOMPARE(ReadTextLines(file), TableLines(t));
    QCOMPARE(recorded, 1);
    QVERIFY(!FDoc->Dirty());
}

// The file is written twice: the save, and the sorted rows with their
// recomputed balances, so that no moment leaves a sorted file with the old
// order's balances. When the sorted rows cannot be written, the file holds
// the save and the table is as it was.
void TestSort::writesTwice()
{
    open({Line("2025-03-01", "c", "5.00", " ", "9.00"), Line("2025-01-01", "a", " ", "100.00", "9.00"),
          Line("2025-02-01", "b", " ", "20.00", "9.00")});
    const QString file = FSettings->LastFile();
    TRegisterTable &t = FDoc->Table();
    t.SetCell(colDesc, 1, QStringLiteral("edited"));
    FDoc->SetDirty(true);
    const QByteArray saved = EncodeRegister(t);
    std::vector<QStringList> rows;
    for (int r = 0; r < t.RowCount(); ++r)
        rows.push_back(t.RowCells(r));
    {
        TFaultyFileOps ops;
        ops.FailAt(TFileStep::Rename, 2, ENOSPC);
        QVERIFY_THROWS_EXCEPTION(AppError, FDoc->SortByDate(false));
        QCOMPARE(ops.Count(TFileStep::Rename), 2);
        QCOMPARE(ReadBytes(file), saved);
        for (int r = 0; r < t.RowCount(); ++r)
            QCOMPARE(t.RowCells(r), rows[size_t(r)]);
        QVERIFY(!FDoc->Dirty());
    }
    TFaultyFileOps ops;
    FDoc->SortByDate(false);
    QCOMPARE(ops.Count(TFileStep::Rename), 2);
    QCOMPARE(column(colDesc), (QStringList{"a", "b", "edited"}));
    QCOMPARE(column(colBalance), (QStringList{"100.00", "120.00", "115.00"}));
    QCOMPARE(ReadTextLines(file), TableLines(t));

    // The same with a forced backup (the split's sort), another way through.
    t.SetCell(colDate, 1, QStringLiteral("2025-04-01"));
    t.SetCell(colBalance, 1, QStringLiteral("0.00"));
    FDoc->SetDirty(true);
    ops.Reset();
    FDoc->SortByDate(true);
    QCOMPARE(ops.targets.count(file), 2);
    QCOMPARE(column(colDesc), (QStringList{"b", "edited", "a"}));
    QCOMPARE(column(colBalance), (QStringList{"20.00", "15.00", "115.00"}));
    QCOMPARE(ReadTextLines(file), TableLines(t));
}

void TestSort::alreadySortedRewritesTheSameFile()
{
    const QStringList lines{Line("2025-01-01", "a", " ", "100.00", "100.00"),
                            Line("2025-01-01", "b", "1,250.00", " ", "-1,150.00"),
                            Line("2025-02-01", "c", " ", "1,150.00", "0.00")};
    open(lines);
    const QByteArray before = ReadBytes(FSettings->LastFile());

    FDoc->SortByDate(false);

    QCOMPARE(ReadBytes(FSettings->LastFile()), before);
    QCOMPARE(column(colDesc), (QStringList{"a", "b", "c"}));
}

void TestSort::tableIsWhatTheFileReadsBackAs_data()
{
    // Cells set in the table after the load (so not yet as a load gives
    // them), then sorted; "order" is the order of descriptions after the sort.
    QTest::addColumn<QStringList>("dates");
    QTest::addColumn<QStringList>("descs");
    QTest::addColumn<QStringList>("order");
    QTest::addColumn<bool>("rowOrder");   // one entry a row, as before the sort
    QTest::newRow("empty cells")
        << QStringList{"2025-03-01", "2025-01-01", ""} << QStringList{"c", "", "a"} << QStringList{"a", " ", "c"} << true;
    QTest::newRow("short and quoted dates")
        << QStringList{"2025-3-1", "2025-01-01", " 2025", "2025-01-01x"} << QStringList{"a", "b", "c", "d"}
        << QStringList{"c", "b", "d", "a"} << true;
    QTest::newRow("text beyond Windows-1252")
        << QStringList{"2025-02-01", "2025-01-01"} << QStringList{QStringLiteral("日本"), QStringLiteral("€")}
        << QStringList{QStringLiteral("€"), QStringLiteral("日本")} << true;
    // Windows-1252 bytes that are valid UTF-8 are written as UTF-8.
    QTest::newRow("1252 that reads as UTF-8")
        << QStringList{"2025-02-01", "2025-01-01"} << QStringList{QStringLiteral("Ã©"), QStringLiteral("b")}
        << QStringList{"b", QStringLiteral("Ã©")} << true;
    QTest::newRow("NUL in a cell")
        << QStringList{"2025-02-01", "2025-01-01"} << QStringList{QStringLiteral("a\u0000z"), QStringLiteral("b")}
        << QStringList{"b", "az"} << true;
    // The file's lines are sorted: the cell's two parts become two entries.
    QTest::newRow("line break in a cell")
        << QStringList{"2025-02-01", "2025-01-01"} << QStringList{QStringLiteral("x\ny"), QStringLiteral("b")}
        << QStringList{} << false;
}

void TestSort::tableIsWhatTheFileReadsBackAs()
{
    QFETCH(QStringList, dates);
    QFETCH(QStringList, descs);
    QFETCH(QStringList, order);
    QFETCH(bool, rowOrder);
    QStringList lines;
    for (int i = 0; i < dates.size(); ++i)
        lines << Line("2000-01-01", QString::number(i), " ", "1.00");
    open(lines);
    TRegisterTable &t = FDoc->Table();
    for (int i = 0; i < dates.size(); ++i) {
        t.SetCell(colDate, i + 1, dates[i]);
        t.SetCell(colDesc, i + 1, descs[i]);
        t.SetCell(colRecon, i + 1, QString());
    }
    Recorder rec;
    t.AddObserver(&rec);

    FDoc->SortByDate(false);
    t.RemoveObserver(&rec);

    QVERIFY(rec.resets >= 1);
    QCOMPARE(FDoc->Row(), t.RowCount() - 1);
    QCOMPARE(FDoc->Col(), int(colBalance));
    QVERIFY(!FDoc->Dirty());
    if (!rowOrder) {
        QCOMPARE(t.RowCount() - 1, dates.size() + 1);
        return;
    }
    // The table is exactly what loading the file now gives.
    TSettings other;
    other.AssignDefaults();
    TRegisterDoc reader(other);
    TRegisterTable fresh;
    bool upgraded = false;
    QVERIFY(reader.ReadRegisterBytes(FSettings->LastFile(), ReadBytes(FSettings->LastFile()), fresh, upgraded));
    QCOMPARE(TableLines(t), TableLines(fresh));
    for (int r = 1; r < t.RowCount(); ++r)
        QCOMPARE(t.RowCells(r), fresh.RowCells(r));
    QCOMPARE(column(colDesc), order);
}

void TestSort::keepsTheEncoding_data()
{
    QTest::addColumn<QString>("desc");
    QTest::addColumn<QByteArray>("start");    // the file's first bytes after the sort
    QTest::addColumn<QByteArray>("encoded");  // how the description is stored

    QTest::newRow("Windows-1252") << QStringLiteral("Caf\u00e9\u20ac") << QByteArray("2025-01-01")
                                  << QByteArray("Caf\xe9\x80");
    QTest::newRow("UTF-8 fallback") << QStringLiteral("\u03a9mega") << QByteArray("\xEF\xBB\xBF" "2025-01-01")
                                    << QByteArray("\xCE\xA9mega");
}

void TestSort::keepsTheEncoding()
{
    QFETCH(QString, desc);
    QFETCH(QByteArray, start);
    QFETCH(QByteArray, encoded);
    open({Line("2025-02-01", desc, " ", "1.00"), Line("2025-01-01", "first", " ", "1.00")});

    FDoc->SortByDate(false);

    const QByteArray bytes = ReadBytes(FSettings->LastFile());
    QVERIFY(bytes.startsWith(start));
    QVERIFY(bytes.contains("\r\n2025-02-01"));
    QVERIFY(bytes.contains(encoded));
    QCOMPARE(column(colDesc), (QStringList{"first", desc}));
}

void TestSort::encodingOfTheNewOrder_data()
{
    // Entries (date, description, balance) in the order of the file; the
    // sorted file is written as a save of the sorted table writes it.
    QTest::addColumn<QStringList>("dates");
    QTest::addColumn<QStringList>("descs");
    QTest::addColumn<QStringList>("balances");
    QTest::addColumn<bool>("utf8");

    // Bytes that read as UTF-8, before or after a lone "\u00e9" in the new
    // order: the whole file is no UTF-8, so it stays Windows-1252.
    QTest::newRow("UTF-8 look-alike first")
        << QStringList{"2025-02-01", "2025-01-01"} << QStringList{QStringLiteral("\u00e9"), QStringLiteral("\u00c3\u00a9")}
        << QStringList{"0", "0"} << false;
    QTest::newRow("UTF-8 look-alike alone") << QStringList{"2025-02-01", "2025-01-01"}
                                            << QStringList{"b", QStringLiteral("\u00c3\u00a9")}
                                            << QStringList{"0", "0"} << true;
    QTest::newRow("plain Windows-1252 first")
        << QStringList{"2025-01-01", "2025-02-01"} << QStringList{QStringLiteral("\u00e9"), QStringLiteral("\u00c3\u00a9")}
        << QStringList{"0", "0"} << false;
    // The bytes are no UTF-8 (the lone "\u00e9"), but the new first line
    // begins like a mark.
    QTest::newRow("first line like a mark")
        << QStringList{QStringLiteral("\u00ff"), QStringLiteral("\u00ef\u00bb\u00bf")}
        << QStringList{"b", QStringLiteral("\u00e9")} << QStringList{"0", "0"} << true;
    QTest::newRow("old balance beyond ASCII, recalculated")
        << QStringList{"2025-02-01", "2025-01-01"} << QStringList{"b", "a"}
        << QStringList{QStringLiteral("\u00c3\u00a9"), "0"} << false;
    QTest::newRow("beyond Windows-1252")
        << QStringList{"2025-02-01", "2025-01-01"} << QStringList{QStringLiteral("\u65e5"), QStringLiteral("\u00e9")}
        << QStringList{"0", "0"} << true;
}

void TestSort::encodingOfTheNewOrder()
{
    QFETCH(QStringList, dates);
    QFETCH(QStringList, descs);
    QFETCH(QStringList, balances);
    QFETCH(bool, utf8);
    QStringList lines;
    for (int i = 0; i < dates.size(); ++i)
        lines << Line(dates[i], descs[i], " ", "1.00", balances[i]);
    open(lines);

    FDoc->SortByDate(false);

    const QString again = path(QStringLiteral("again.lb"));
    WriteRegisterFile(again, FDoc->Table());
    const QByteArray bytes = ReadBytes(FSettings->LastFile());
    QCOMPARE(bytes, ReadBytes(again));
    QCOMPARE(bytes.startsWith("\xEF\xBB\xBF"), utf8);
}

void TestSort::missingRemaindersInTheNewOrder()
{
    // The entries lacking a remainder category are listed after the save,
    // in the sorted order, with their dates and descriptions as they read back.
    const auto entry = [](const char *date, const char *cat, const char *desc) {
        return CommaText({date, " ", cat, desc, " ", "1.00", " ", "0"});
    };
    open({entry("2025-02-01", "A=1;B", "fine"), entry("2025-01-01", "B=2;C=1", "first"),
          entry("2025-02-15", "Food", "plain"), entry("2025-03-01", "A=1;", "third")});
    FDoc->Table().SetCell(colDate, 4, QString());   // read back as a space, listed first
    int messages = 0;
    QByteArray fileAtMessage;
    FPrompts->onMessage = [&](const FakePrompts::Message &) {
        ++messages;
        fileAtMessage = ReadBytes(FSettings->LastFile());
    };

    FDoc->SortByDate(false);

    QCOMPARE(messages, 1);
    QCOMPARE(FPrompts->last().caption, QStringLiteral("Multi-Category Errors"));
    QCOMPARE(FPrompts->last().text, QStringLiteral("The following entries are missing remainder categories:\r\n"
                                                   "  third: A=1;\r\n2025-01-01 first: B=2;C=1"));
    QCOMPARE(column(colDesc), (QStringList{"third", "first", "fine", "plain"}));
    QCOMPARE(fileAtMessage, ReadBytes(FSettings->LastFile()));   // saved before the message
}

void TestSort::forcedBackup_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("earlierBackup");   // this run already made one
    QTest::addColumn<bool>("force");
    QTest::addColumn<QStringList>("generations");   // what generation k holds afterwards

    // "original" is the file as it was opened, "saved" the state the sort's
    // own first save wrote (the old order in the program's own form).
    QTest::newRow("forced, first of the run") << 3 << false << true << QStringList{"original"};
    QTest::newRow("forced, after an earlier one") << 3 << true << true
                                                  << QStringList{"saved", "original"};
    QTest::newRow("not forced, first of the run") << 3 << false << false << QStringList{"original"};
    QTest::newRow("not forced, after an earlier one") << 3 << true << false
                                                      << QStringList{"original"};
    QTest::newRow("count 0, forced") << 0 << true << true << QStringList{};
    QTest::newRow("count 0, not forced") << 0 << false << false << QStringList{};
}

void TestSort::forcedBackup()
{
    QFETCH(int, count);
    QFETCH(bool, earlierBackup);
    QFETCH(bool, force);
    QFETCH(QStringList, generations);

    FSettings->SetBackupCount(count);
    const QString file = path(QStringLiteral("Home.lb"));
    // Not in the program's own form (LF line ends, quoted date), so the
    // original is told apart from every saved state.
    const QByteArray original = "\"2025-02-01\",,,b,,,1.00,1.00\n\"2025-01-01\",,,a,,,1.00,2.00\n";
    WriteBytes(file, original);
    FSettings->SetLastFile(file);
    FDoc->LoadRegister();
    const QByteArray saved = EncodeLines({FDoc->Table().RowCommaText(1), FDoc->Table().RowCommaText(2)});
    if (earlierBackup) {
        FDoc->SaveRegister();
        QCOMPARE(FDoc->BackupDone(), count > 0);
    }

    FDoc->SortByDate(force);

    for (int k = 0; k < 3; ++k) {
        const QString gen = path(QStringLiteral("Home.%1.lb").arg(k));
        if (k >= generations.size()) {
            QVERIFY2(!QFileInfo::exists(gen), qPrintable(gen));
            continue;
        }
        QCOMPARE(ReadBytes(gen), generations.at(k) == QLatin1String("original") ? original : saved);
    }
    QCOMPARE(column(colDesc), (QStringList{"a", "b"}));
}

void TestSort::makesTheMonthlyBackupWhenDue()
{
    FSettings->SetBackupDate(EncodeDate(2026, 3, 1));
    // Opened as another file, so the load itself makes no monthly copy.
    const QString file = path(QStringLiteral("Home.lb"));
    WriteTextLines(file, {Line("2025-02-01", "b", " ", "1.00"), Line("2025-01-01", "a", " ", "1.00")});
    FDoc->LoadRegister(file);
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("Home.20260315.lb"))));

    FDoc->SortByDate(false);

    // The copy is taken by the reload, after the lines were put in order.
    const QStringList copy = ReadTextLines(path(QStringLiteral("Home.20260315.lb")));
    QCOMPARE(copy.size(), 2);
    QVERIFY(copy.at(0).startsWith(QLatin1String("2025-01-01")));
    QCOMPARE(FSettings->BackupDate(), EncodeDate(2026, 4, 1));
}

void TestSort::busyCursorOnEveryPath()
{
    open({Line("2025-02-01", "b", " ", "1.00"), Line("2025-01-01", "a", " ", "1.00")});
    FDoc->SortByDate(false);
    QCOMPARE(FView.begun, 1);
    QCOMPARE(FView.ended, 1);

    // No register open: the save fails and the cursor is restored.
    FSettings->SetLastFile(QString());
    QVERIFY_THROWS_EXCEPTION(EFileError, FDoc->SortByDate(false));
    QCOMPARE(FView.begun, 2);
    QCOMPARE(FView.ended, 2);

    // The folder of the register is gone: the first write fails.
    FSettings->SetLastFile(path(QStringLiteral("gone/Home.lb")));
    QVERIFY_THROWS_EXCEPTION(EFileError, FDoc->SortByDate(true));
    QCOMPARE(FView.begun, 3);
    QCOMPARE(FView.ended, 3);
}

void TestSort::largeRegisterReadInRanges_data()
{
    // A register large enough to be read by several threads, each over a
    // range of rows; what stands in a row that does not read back (a line
    // break) sends the sort to the file's lines, wherever it is.
    QTest::addColumn<int>("breakAt");   // the row with a line break, or 0
    QTest::newRow("every row reads back") << 0;
    QTest::newRow("line break in the first range") << 7;
    QTest::newRow("line break in the last range") << 139990;
}

void TestSort::largeRegisterReadInRanges()
{
    QFETCH(int, breakAt);
    constexpr int n = 140000;
    QStringList lines;
    std::mt19937 random(14);
    for (int i = 0; i < n; ++i)
        lines << Line(QStringLiteral("2025-%1-%2")
                          .arg(1 + int(random() % 12), 2, 10, QLatin1Char('0'))
                          .arg(1 + int(random() % 28), 2, 10, QLatin1Char('0')),
                      QString::number(i + 1), " ", "1.00");
    open(lines);
    TRegisterTable &t = FDoc->Table();
    // Empty cells, dates of other forms and text beyond ASCII in every range.
    for (int r = 5; r <= n; r += 9973) {
        t.SetCell(colRecon, r, QString());
        t.SetCell(colCat, r + 1, QStringLiteral("Caf\u00e9"));
        t.SetCell(colDate, r + 2, r % 2 ? QString() : QStringLiteral("2025-3-%1").arg(r % 28));
    }
    if (breakAt)
        t.SetCell(colDesc, breakAt, QStringLiteral("x\ny"));
    const std::vector<int> order = ReferenceOrder(t);
    const QStringList before = TableLines(t);
    // The run's rolling backup is copied while the rows are read.
    FSettings->SetBackupCount(1);
    const QByteArray original = ReadBytes(FSettings->LastFile());
    std::unique_ptr<TUndoRecord> record;
    FDoc->OnRecorded = [&](std::unique_ptr<TUndoRecord> r) { record = std::move(r); };

    FDoc->SortByDate(false);

    QVERIFY(ReadBytes(path(QStringLiteral("Home.0.lb"))) == original);
    if (breakAt) {
        QCOMPARE(t.RowCount() - 1, n + 1);
        return;
    }
    QCOMPARE(t.RowCount() - 1, n);
    for (int i = 0; i < n; ++i)
        if (t.Cell(colDesc, i + 1) != QString::number(order[size_t(i)]))
            QFAIL(qPrintable(QStringLiteral("row %1").arg(i + 1)));
    for (int r = 1; r <= n; ++r)
        QVERIFY(!t.CellView(colRecon, r).isEmpty());
    const QString again = path(QStringLiteral("again.lb"));
    WriteRegisterFile(again, t);
    QVERIFY(ReadBytes(FSettings->LastFile()) == ReadBytes(again));
    QVERIFY(record);
    FDoc->UndoRecord(*record);
    QVERIFY(TableLines(t) == before);
}

void TestSort::millionEntries()
{
    constexpr int n = 1000000;
    open(RandomDeposits(n, 20260315, EncodeDate(2000, 1, 1), 9000, QStringLiteral("0.00")));

    QElapsedTimer timer;
    timer.start();
    FDoc->SortByDate(false);
    const qint64 ms = timer.elapsed();
    qInfo("Sort by Date of %d entries: %lld ms", n, ms);

    const TRegisterTable &t = FDoc->Table();
    QCOMPARE(t.RowCount(), n + 1);
    for (int r = 2; r < t.RowCount(); ++r) {
        const TCellText a = t.CellView(colDate, r - 1), b = t.CellView(colDate, r);
        if (a > b || (a == b && t.Cell(colDesc, r - 1).mid(5).toInt() > t.Cell(colDesc, r).mid(5).toInt()))
            QFAIL(qPrintable(QStringLiteral("row %1 out of order").arg(r)));
    }
    QCOMPARE(t.Cell(colBalance, n), QStringLiteral("1,000,000.00"));
    // Generous for a small machine; the time is printed above.
    SPEED_GUARD(ms < 30000, qPrintable(QString::number(ms)));
}

QTEST_GUILESS_MAIN(TestSort)
#include "tst_sort.moc"
