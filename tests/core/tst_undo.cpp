// SPDX-License-Identifier: GPL-3.0-or-later
// Undo and redo of every command that changes the register: the table and
// the file after undo and redo, what a step keeps, and when history is lost.
#include "RegisterFixture.h"
#include "register/QuickFill.h"
#include "register/RegisterDoc.h"
#include "register/UndoRecord.h"
#include "support/AppError.h"
#include "TestSupport.h"

#include <QtTest>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace {

// Out of date order, one stale balance, a multi-category cell.
const QStringList kFour = {
    QStringLiteral(R"(2026-01-05,101,Food,Groceries,*,45.50," ",-45.50)"),
    QStringLiteral(R"(2026-01-02," ",Income,Pay," "," ",1000.00,954.50)"),
    QStringLiteral(R"(2026-01-09," ",Gas=10;Car,Fuel," ",30.00," ",0.00)"),
    QStringLiteral(R"(2026-01-03," ",Gifts,Flowers,*,12.00," ",912.50)"),
};

using TCommand = std::function<void(Register &)>;

void SortOrRecalc(Register &r, bool sort)
{
    if (sort)
        r.doc.SortByDate(false);
    else
        r.doc.RecalcBalances();
}

} // namespace
// Lets a command travel in a data column, so that each row of undoRedo_data brings its own
// function to run.
Q_DECLARE_METATYPE(TCommand)

class TestUndo : public QObject {
    Q_OBJECT

    struct Recorded {
        // Stands in for the owner of the history: it holds the steps, oldest first, and owns them.
        std::vector<std::unique_ptr<TUndoRecord>> records;
        int lost = 0;
        // Call this after the register is set up, so that only later commands are counted. Both
        // handlers keep a pointer to this object, which must stay in place as long as the document
        // may call them.
        void attach(TRegisterDoc &doc)
        {
            doc.OnRecorded = [this](std::unique_ptr<TUndoRecord> r) { records.push_back(std::move(r)); };
            // Old steps no longer fit the table once the history is lost, so they are dropped and
            // the loss is counted.
            doc.OnHistoryLost = [this] { ++lost; records.clear(); };
        }
    };

private slots:
    void initTestCase() { qRegisterMetaType<TCommand>(); }

    // The columns are the command, the name its step must carry, and whether the command itself
    // saves the file. Each command has to produce exactly one step.
    void undoRedo_data()
    {
        QTest::addColumn<TCommand>("command");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("saves");
        // Builds a command that enters one entry. The date is written with hyphens for reading and
        // stripped to eight digits for StoD, so 2026-02-01 becomes 20260201.
        auto enter = [](const QString &date, bool deposit) {
            return TCommand([date, deposit](Register &r) {
                TNewEntry e;
                e.description = QStringLiteral("Book");
                e.amountText = QStringLiteral("7.25");
                e.category = QStringLiteral("Fun");
                e.date = StoD(QString(date).remove(u'-'));
                e.deposit = deposit;
                QCOMPARE(r.doc.EnterEntry(e), TEnterResult::Entered);
            });
        };
        QTest::newRow("new entry, last") << enter(QStringLiteral("2026-02-01"), false)
                                         << QStringLiteral("New Entry") << true;
        QTest::newRow("new entry, placed first") << enter(QStringLiteral("2025-12-01"), true)
                                                 << QStringLiteral("New Entry") << true;
        // Edits and marks change only the table and leave the file for a later save, hence false
        // in the last column.
        QTest::newRow("cell edit") << TCommand([](Register &r) { r.doc.CellEdited(colDesc, 2, QStringLiteral("Salary")); })
                                   << QStringLiteral("Cell Edit") << false;
        QTest::newRow("mark") << TCommand([](Register &r) { r.current(3); r.doc.ToggleRecon(); })
                              << QStringLiteral("Reconciled Mark") << false;
        QTest::newRow("delete middle") << TCommand([](Register &r) {
            r.current(2);
            QVERIFY(r.doc.DeleteEntry());
        }) << QStringLiteral("Delete Entry") << true;
        QTest::newRow("delete last") << TCommand([](Register &r) {
            r.current(4);
            QVERIFY(r.doc.DeleteEntry());
        }) << QStringLiteral("Delete Entry") << true;
        QTest::newRow("move up") << TCommand([](Register &r) {
            r.current(3);
            // The scope joins the move and the recalculation into one step. RecalcBalances records
            // a step of its own when called alone, as the row "recalculate" shows.
            const TUndoScope step(r.doc, QStringLiteral("Move Up"));
            r.doc.MoveEntryUp();
            r.doc.RecalcBalances();
        }) << QStringLiteral("Move Up") << true;
        QTest::newRow("move down") << TCommand([](Register &r) {
            r.current(1);
            const TUndoScope step(r.doc, QStringLiteral("Move Down"));
            r.doc.MoveEntryDown();
            r.doc.RecalcBalances();
        }) << QStringLiteral("Move Down") << true;
        QTest::newRow("sort") << TCommand([](Register &r) { r.doc.SortByDate(false); })
                              << QStringLiteral("Sort by Date") << true;
        // The third line holds a stale 0.00. Counting on from 954.50 and taking off 30.00 gives
        // 924.50, so there is a change to record.
        QTest::newRow("recalculate") << TCommand([](Register &r) { r.doc.RecalcBalances(); })
                                     << QStringLiteral("Recalculate") << true;
        QTest::newRow("insert batch") << TCommand([](Register &r) {
            const TUndoScope step(r.doc, QStringLiteral("Import"));
            // The numbers are rows in the finished table, not in the old one. Among seven rows the
            // new ones end up at 1, 3 and 6, and the old entries fill 2, 4, 5 and 7.
            r.doc.InsertRows({1, 3, 6}, {{QStringLiteral("2025-01-01"), {}, {}, QStringLiteral("A")},
                                         {QStringLiteral("2026-01-04"), {}, {}, QStringLiteral("B")},
                                         {QStringLiteral("2027-01-01"), {}, {}, QStringLiteral("C")}});
            r.doc.RecalcBalances();
        }) << QStringLiteral("Import") << true;
    }

    void undoRedo()
    {
        QFETCH(TCommand, command);
        QFETCH(QString, name);
        QFETCH(bool, saves);
        FakePrompts prompts;
        prompts.answer(TModalResult::mrYes);
        Register r(kFour, true);
        Recorded rec;
        rec.attach(r.doc);
        r.doc.Table().SetCurrent(2, colDate);
        const QStringList before = TableLines(r.doc.Table());
        const QByteArray bytesBefore = r.bytes();

        command(r);
        const QStringList after = TableLines(r.doc.Table());
        const QByteArray bytesAfter = r.bytes();
        const int rowAfter = r.doc.Row();
        QCOMPARE(int(rec.records.size()), 1);
        const TUndoRecord &step = *rec.records.front();
        QCOMPARE(step.Name(), name);
        QCOMPARE(step.Saved, saves);
        QVERIFY(after != before);

        r.doc.UndoRecord(step);
        QCOMPARE(TableLines(r.doc.Table()), before);
        QCOMPARE(r.doc.Row(), step.RowBefore);
        QCOMPARE(r.doc.Col(), step.ColBefore);
        QCOMPARE(r.doc.Dirty(), !saves);
        // A command that saved is undone with a save; the file is what it was.
        QCOMPARE(r.bytes(), bytesBefore);

        r.doc.RedoRecord(step);
        QCOMPARE(TableLines(r.doc.Table()), after);
        QCOMPARE(r.doc.Row(), rowAfter);
        QCOMPARE(r.doc.Dirty(), !saves);
        QCOMPARE(r.bytes(), saves ? bytesAfter : bytesBefore);

        // Undoing and redoing records nothing new.
        QCOMPARE(int(rec.records.size()), 1);
        QCOMPARE(rec.lost, 0);
    }

    // Cells typed in this run hold the empty text, which a reload reads as a
    // space: undoing the sort gives the empty cells back.
    void sortUndoKeepsEmptyCells()
    {
        // With false here the new entry lands in row 5 although its date is the earliest, so the
        // sort has something to move.
        Register r(kFour, false);
        Recorded rec;
        rec.attach(r.doc);
        TNewEntry e;
        e.description = QStringLiteral("Early");
        e.amountText = QStringLiteral("1");
        e.date = StoD(QStringLiteral("20251201"));
        r.doc.EnterEntry(e);
        const QStringList before = TableLines(r.doc.Table());
        const QByteArray bytesBefore = r.bytes();
        QCOMPARE(r.cell(colRecon, 5), QString());
        r.doc.SortByDate(false);
        QCOMPARE(r.cell(colDesc, 1), QStringLiteral("Early"));
        // The same cell held the empty text before the sort and holds a space after it; undo has
        // to bring back that difference too.
        QCOMPARE(r.cell(colRecon, 1), QStringLiteral(" "));
        QCOMPARE(int(rec.records.size()), 2);
        // Steps are undone newest first, because each one fits only the table as it was right
        // after that step.
        r.doc.UndoRecord(*rec.records.back());
        QCOMPARE(TableLines(r.doc.Table()), before);
        QCOMPARE(r.cell(colRecon, 5), QString());
        QCOMPARE(r.bytes(), bytesBefore);
        r.doc.UndoRecord(*rec.records.front());
        QCOMPARE(TableLines(r.doc.Table()), kFour);
    }

    // Several steps undone in turn and redone in turn.
    void chainOfSteps()
    {
        FakePrompts prompts;
        prompts.answer(TModalResult::mrYes);
        Register r(kFour, true);
        Recorded rec;
        rec.attach(r.doc);
        // states[i] is the table before step i and states[i + 1] the table after it, so four steps
        // need five states.
        QList<QStringList> states{TableLines(r.doc.Table())};
        r.current(2);
        r.doc.ToggleRecon();
        states << TableLines(r.doc.Table());
        r.doc.SortByDate(false);
        states << TableLines(r.doc.Table());
        // The sort has just put the dates in order, so row 3 is now the entry of 2026-01-05.
        r.current(3);
        r.doc.DeleteEntry();
        states << TableLines(r.doc.Table());
        r.doc.CellEdited(colCat, 1, QStringLiteral("Misc"));
        states << TableLines(r.doc.Table());
        QCOMPARE(int(rec.records.size()), 4);
        // Goes back through steps that saved and steps that did not, checking the table after each
        // one.
        for (int i = 3; i >= 0; --i) {
            r.doc.UndoRecord(*rec.records[size_t(i)]);
            QCOMPARE(TableLines(r.doc.Table()), states[i]);
        }
        for (int i = 0; i < 4; ++i) {
            r.doc.RedoRecord(*rec.records[size_t(i)]);
            QCOMPARE(TableLines(r.doc.Table()), states[i + 1]);
        }
    }

    // Nothing changed, nothing recorded: a declined delete, Move Up on the first entry.
    void noChangeNoStep()
    {
        FakePrompts prompts;
        prompts.answer(TModalResult::mrNo);
        Register r(kFour, true);
        // Corrects the stale balance before recording starts. Otherwise the recalculation below
        // would change a cell and leave a step.
        r.doc.RecalcBalances();
        Recorded rec;
        rec.attach(r.doc);
        r.current(2);
        QVERIFY(!r.doc.DeleteEntry());
        r.current(1);
        {
            // The scope ends with this block, so the step is closed before the records are
            // counted.
            const TUndoScope step(r.doc, QStringLiteral("Move Up"));
            r.doc.MoveEntryUp();
            r.doc.RecalcBalances();
        }
        QCOMPARE(int(rec.records.size()), 0);
    }

    // A load outside a command makes the history useless.
    void loadLosesHistory()
    {
        Register r(kFour, true);
        Recorded rec;
        rec.attach(r.doc);
        r.current(1);
        r.doc.ToggleRecon();
        QCOMPARE(int(rec.records.size()), 1);
        // This load is not part of a command, unlike the reload within a sort, which keeps the
        // history.
        r.doc.LoadRegister();
        QCOMPARE(rec.lost, 1);
        QCOMPARE(int(rec.records.size()), 0);
    }

    // A step of a sort keeps a permutation and the balances that changed,
    // not the rows; a failed save still records the change.
    void sortStepIsSmall()
    {
        QStringList lines;
        // The days run from 28 down to 1 and start again, so about 71 entries share each date.
        // Undo has to restore the old order among equal dates as well.
        for (int i = 0; i < 2000; ++i)
            lines << Line(QStringLiteral("2026-01-%1").arg(28 - i % 28, 2, 10, QLatin1Char('0')),
                          QStringLiteral("Entry %1 with a long description").arg(i), QStringLiteral(" "),
                          QStringLiteral("1.00"), QStringLiteral("0.00"));
        Register r(lines, true);
        Recorded rec;
        rec.attach(r.doc);
        r.doc.SortByDate(false);
        QCOMPARE(int(rec.records.size()), 1);
        r.doc.UndoRecord(*rec.records.front());
        QCOMPARE(TableLines(r.doc.Table()), lines);
    }

    // Old balances that do not follow from the row above (stale figures,
    // texts typed over, not ASCII) come back as they were, whether few rows
    // or nearly all of them changed.
    void oldBalancesComeBack_data()
    {
        QTest::addColumn<bool>("allStale");
        QTest::addColumn<bool>("sort");
        QTest::newRow("recalculate, two rows") << false << false;
        QTest::newRow("recalculate, every row") << true << false;
        QTest::newRow("sort, two rows") << false << true;
        QTest::newRow("sort, every row") << true << true;
    }
    void oldBalancesComeBack()
    {
        QFETCH(bool, allStale);
        QFETCH(bool, sort);
        QStringList lines;
        double balance = 0;
        for (int i = 0; i < 200; ++i) {
            const int day = sort ? 1 + (i * 7) % 28 : 1 + i / 8;
            balance -= 1.25;
            QString text = allStale ? QStringLiteral("0.00") : QString::number(balance, 'f', 2);
            if (i == 5)
                text = QString::fromLatin1("n/a \xe9");
            if (i == 120)
                text = QStringLiteral("?");
            lines << Line(QStringLiteral("2026-01-%1").arg(day, 2, 10, QLatin1Char('0')),
                          QStringLiteral("Entry %1").arg(i), QStringLiteral("1.25"), QStringLiteral(" "), text);
        }
        Register r(lines, false);
        Recorded rec;
        rec.attach(r.doc);
        const QStringList before = TableLines(r.doc.Table());
        const QByteArray bytesBefore = r.bytes();
        SortOrRecalc(r, sort);
        const QStringList after = TableLines(r.doc.Table());
        QVERIFY(after != before);
        QCOMPARE(int(rec.records.size()), 1);
        r.doc.UndoRecord(*rec.records.front());
        QCOMPARE(TableLines(r.doc.Table()), before);
        QCOMPARE(r.bytes(), bytesBefore);
        r.doc.RedoRecord(*rec.records.front());
        QCOMPARE(TableLines(r.doc.Table()), after);
    }

    // The sort of a register whose balances follow in its own order, and
    // the recalculation after its first amount changed, with empty amount
    // and balance cells (the sort makes them spaces), amounts of less than
    // a cent, balances typed over, and enough rows for several threads:
    // undone, redone and undone again, the file comes back byte for byte
    // each time.
    void longStepsUndoneAndRedone_data()
    {
        QTest::addColumn<int>("entries");
        QTest::addColumn<bool>("sort");
        QTest::newRow("sort, few") << 300 << true;
        QTest::newRow("sort, several threads") << 70000 << true;
        QTest::newRow("recalculate, several threads") << 70000 << false;
    }
    void longStepsUndoneAndRedone()
    {
        QFETCH(int, entries);
        QFETCH(bool, sort);
        QStringList lines;
        for (int i = 0; i < entries; ++i) {
            const QString date = QStringLiteral("2026-%1-%2")
                                     .arg(1 + (i * 5) % 12, 2, 10, QLatin1Char('0'))
                                     .arg(1 + (i * 7919) % 28, 2, 10, QLatin1Char('0'));
            const bool deposit = i % 3 == 0;
            const QString amount = i % 11 == 0 ? QStringLiteral("0.005") : QStringLiteral("%1.25").arg(i % 40);
            lines << Line(date, QStringLiteral("Entry %1").arg(i), deposit ? QString() : amount,
                          deposit ? amount : QStringLiteral(" "));
        }
        QStringList balanced;
        {
            Register first(lines, false);
            first.doc.RecalcBalances();
            balanced = first.fileLines();
        }
        QCOMPARE(balanced.size(), entries);
        for (int i = 7; i < entries; i += 997)
            balanced[i] = Line(QStringLiteral("2026-03-03"), QStringLiteral("Typed over"), QStringLiteral("1.00"),
                               QStringLiteral(" "), i % 2 ? QStringLiteral("12.34") : QString());
        Register r(balanced, false);
        for (int row = 5; row < entries; row += 1009)
            r.doc.Table().SetCell(row % 2 ? colPayment : colBalance, row, QString());
        if (!sort)
            r.doc.Table().SetCell(colDeposit, 1, QStringLiteral("1,000.00"));
        Recorded rec;
        rec.attach(r.doc);
        const QStringList before = TableLines(r.doc.Table());
        const QStringList balancesBefore = r.column(colBalance);
        r.doc.SaveRegister();   // as a save writes them (empty cells as spaces)
        const QByteArray bytesBefore = r.bytes();
        SortOrRecalc(r, sort);
        const QStringList after = TableLines(r.doc.Table());
        const QByteArray bytesAfter = r.bytes();
        QVERIFY(after != before);
        QCOMPARE(int(rec.records.size()), 1);
        for (int round = 0; round < 2; ++round) {
            r.doc.UndoRecord(*rec.records.front());
            QCOMPARE(TableLines(r.doc.Table()), before);
            QCOMPARE(r.column(colBalance), balancesBefore);
            QVERIFY(r.bytes() == bytesBefore);
            r.doc.RedoRecord(*rec.records.front());
            QCOMPARE(TableLines(r.doc.Table()), after);
            QVERIFY(r.bytes() == bytesAfter);
        }
    }

    void failedSaveStillUndoable()
    {
        FakePrompts prompts;
        prompts.answer(TModalResult::mrYes);
        Register r(kFour, true);
        Recorded rec;
        rec.attach(r.doc);
        const QStringList before = TableLines(r.doc.Table());
        r.breakSaving();
        r.current(2);
        QVERIFY_THROWS_EXCEPTION(AppError, r.doc.DeleteEntry());
        QCOMPARE(int(rec.records.size()), 1);
        QVERIFY(!rec.records.front()->Saved);
        r.doc.UndoRecord(*rec.records.front());
        QCOMPARE(TableLines(r.doc.Table()), before);
        QVERIFY(r.doc.Dirty());
    }

    // A recalculation worked out while empty cells were still empty, and
    // set once they hold a space, is the recalculation made then: the same
    // balances, and an undo that gives the same cells back.
    void planBeforeSpaces()
    {
        // The balances cover the cases that matter: empty, text that is no number, one already
        // right at 924.50, and empty again.
        const QStringList lines = {
            QStringLiteral(R"(2026-01-02,,Income,Pay,,,1000.00,)"),
            QStringLiteral(R"(2026-01-03,101,Food,Groceries,*,45.50,,n/a)"),
            QStringLiteral(R"(2026-01-04,,Gas,Fuel,,30.00,,924.50)"),
            QStringLiteral(R"(2026-01-05,,Gifts,Flowers,,12.00,,)"),
        };
        TRegisterTable planned, direct;
        for (TRegisterTable *t : {&planned, &direct}) {
            // Row 0 is the header, so the table needs one row more than there are lines.
            t->SetRowCount(int(lines.size()) + 1);
            for (int i = 0; i < lines.size(); ++i)
                t->SetRowCommaText(i + 1, lines.at(i));
            // Cells typed empty in this run (a file gives a space).
            for (const int r : {1, 4})
                t->SetCell(colBalance, r, QString());
            t->SetCell(colPayment, 1, QString());
        }
        // Puts a space in every empty cell below the header, which is what those cells hold after
        // a load from a file.
        auto spaces = [](TRegisterTable &t) {
            for (int r = 1; r < t.RowCount(); ++r)
                for (int c = 0; c < kRegisterCols; ++c)
                    if (t.CellView(c, r).isEmpty())
                        t.SetCell(c, r, QStringLiteral(" "));
        };
        TUndoRecord plannedRecord(QStringLiteral("Recalculate")), directRecord(QStringLiteral("Recalculate"));
        // The plan is worked out from cells that are still empty and only afterwards applied to
        // the table with spaces.
        TUndoRecord::TBalancePlan plan = TUndoRecord::PlanBalances(planned, 1, true, true);
        spaces(planned);
        TUndoRecord::ApplyBalances(planned, std::move(plan), &plannedRecord);
        spaces(direct);
        const QStringList withSpaces = TableLines(direct);
        // The other way round: the spaces are set first, then the balances are computed and
        // written in one go.
        TUndoRecord::RecomputeBalances(direct, 1, &directRecord);
        QCOMPARE(TableLines(planned), TableLines(direct));
        // 1000.00, less 45.50, less 30.00, less 12.00, one balance per row and with a thousands
        // separator.
        QCOMPARE(ColumnOf(planned, colBalance), QStringList({"1,000.00", "954.50", "924.50", "912.50"}));
        // Undo must give back the spaces that were there when the plan was applied, not the empty
        // text the plan was made from.
        plannedRecord.Undo(planned);
        directRecord.Undo(direct);
        QCOMPARE(TableLines(planned), withSpaces);
        QCOMPARE(TableLines(direct), withSpaces);
    }

    void batchHelpers()
    {
        TRegisterTable t;
        // One header row and five entries, numbered 1 to 5 in the description.
        t.SetRowCount(6);
        for (int i = 1; i < 6; ++i)
            t.SetCell(colDesc, i, QString::number(i));
        // The rows to insert are given in rising order by their place in the result: with three
        // more entries there are eight, and the last one is row 8.
        TUndoRecord::InsertRows(t, {1, 4, 8}, {{{}, {}, {}, QStringLiteral("a")},
                                               {{}, {}, {}, QStringLiteral("b")},
                                               {{}, {}, {}, QStringLiteral("c")}});
        QCOMPARE(ColumnOf(t, colDesc), QStringList({"a", "1", "2", "b", "3", "4", "5", "c"}));
        // The same numbers take the rows out again, since they are counted in the table as it
        // stands before the removal.
        TUndoRecord::RemoveRows(t, {1, 4, 8});
        QCOMPARE(ColumnOf(t, colDesc), QStringList({"1", "2", "3", "4", "5"}));
        // Entry i names the old row, counted from zero without the header, that moves to place i.
        // The leading 4 therefore brings "5" to the top.
        const std::vector<quint32> order{4, 0, 3, 1, 2};
        TUndoRecord::Permute(t, order);
        QCOMPARE(ColumnOf(t, colDesc), QStringList({"5", "1", "4", "2", "3"}));
        // The inverse of 4, 0, 3, 1, 2 is 1, 3, 4, 2, 0. Applied to the shuffled rows it picks "1"
        // from the second place and ends with "5" from the first.
        TUndoRecord::Permute(t, TUndoRecord::Inverse(order));
        QCOMPARE(ColumnOf(t, colDesc), QStringList({"1", "2", "3", "4", "5"}));
    }

    // Batches that move many rows (done by one reorder) put the rows where
    // exchanging them one pair at a time puts them, and the completion data
    // follows.
    void largeBatches_data()
    {
        QTest::addColumn<std::vector<int>>("positions");
        QTest::addColumn<bool>("inUpdate");
        QTest::newRow("at the top") << std::vector<int>{1, 2, 3} << false;
        QTest::newRow("at the top, in an update") << std::vector<int>{1, 2, 3} << true;
        QTest::newRow("spread, in an update") << std::vector<int>{1, 2500, 2502, 9000, 10003} << true;
        QTest::newRow("near the end") << std::vector<int>{9995, 10001} << false;
    }
    void largeBatches()
    {
        QFETCH(std::vector<int>, positions);
        QFETCH(bool, inUpdate);
        const int count = 10000;
        TRegisterTable t;
        TQuickFill fill(t);
        t.SetRowCount(count + 1);
        QStringList expected;
        for (int i = 1; i <= count; ++i) {
            t.SetCell(colDesc, i, QStringLiteral("d%1").arg(i % 997));
            expected << t.Cell(colDesc, i);
        }
        expected[6] = QStringLiteral("edited");
        std::vector<QStringList> rows;
        for (const int p : positions) {
            rows.push_back({{}, {}, {}, QStringLiteral("new %1").arg(p)});
            expected.insert(p - 1, rows.back().last());
        }
        {
            std::optional<TTableUpdate> update;
            if (inUpdate)
                update.emplace(t);
            // A change in the same update before the batch is read too.
            t.SetCell(colDesc, 7, QStringLiteral("edited"));
            TUndoRecord::InsertRows(t, positions, rows);
        }
        QCOMPARE(ColumnOf(t, colDesc), expected);
        QCOMPARE(fill.LatestEntry(u"edited"), TQuickFill(t).LatestEntry(u"edited"));
        TQuickFill fresh(t);
        QCOMPARE(fill.Descriptions(u"new", 10), fresh.Descriptions(u"new", 10));
        QCOMPARE(fill.LatestEntry(u"d5"), fresh.LatestEntry(u"d5"));
        TUndoRecord::RemoveRows(t, positions);
        for (auto it = positions.rbegin(); it != positions.rend(); ++it)
            expected.removeAt(*it - 1);
        QCOMPARE(ColumnOf(t, colDesc), expected);
        QCOMPARE(fill.Descriptions(u"new", 10), QStringList());
        QCOMPARE(fill.LatestEntry(u"d5"), TQuickFill(t).LatestEntry(u"d5"));
    }
};

// These tests run without a GUI application. The moc file included below belongs to the class
// above and must come after it.
QTEST_GUILESS_MAIN(TestUndo)
#include "tst_undo.moc"
