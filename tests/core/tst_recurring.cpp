// SPDX-License-Identifier: GPL-3.0-or-later
// Recurring entries: the rules and their dates, the file beside the register,
// what is due, entering and skipping as undo steps, a failure between the
// register's write and the recurring file's, and the forecast.
#include "recurring/DueOccurrences.h"
#include "recurring/Forecast.h"
#include "recurring/RecurringBook.h"
#include "recurring/RecurringFile.h"
#include "register/SideFile.h"
#include "FaultyFileOps.h"
#include "RegisterFixture.h"

#include <cerrno>

Q_DECLARE_METATYPE(TRecurringEntry)

namespace {

QDate D(const char *iso) { return QDate::fromString(QLatin1String(iso), Qt::ISODate); }

TRecurringEntry Rule(const char *first, TRepeatUnit unit, int every, int day = 0)
{
    TRecurringEntry e;
    e.description = QStringLiteral("Rent");
    e.amount = 700 * kAmountUnit;
    e.first = D(first);
    e.unit = unit;
    e.every = every;
    e.day = day;
    return e;
}

TRecurringEntry Ending(TRecurringEntry e, TRecurringEnd end, const char *last, int count)
{
    e.end = end;
    e.lastDate = last ? D(last) : QDate();
    e.count = count;
    return e;
}

QStringList Dates(const std::vector<QDate> &dates)
{
    QStringList out;
    for (const QDate &d : dates)
        out << d.toString(Qt::ISODate);
    return out;
}

QStringList DueTexts(const std::vector<TRecurringEntry> &entries, const std::vector<TOccurrence> &due)
{
    QStringList out;
    for (const TOccurrence &o : due)
        out << o.date.toString(Qt::ISODate) + QLatin1Char(' ') + entries[size_t(o.entry)].description;
    return out;
}

// Rent on the 1st, pay every two weeks (a deposit) and a weekly bill with
// the next check number, all dealt with up to 2027-01-10.
std::vector<TRecurringEntry> Bills()
{
    TRecurringEntry rent = Rule("2026-11-01", TRepeatUnit::Months, 1, 1);
    rent.category = QStringLiteral("Housing");
    TRecurringEntry pay = Rule("2026-12-04", TRepeatUnit::Weeks, 2);
    pay.description = QStringLiteral("Pay");
    pay.amount = 1500 * kAmountUnit;
    pay.deposit = true;
    TRecurringEntry milk = Rule("2026-12-07", TRepeatUnit::Weeks, 1);
    milk.description = QStringLiteral("Milk round");
    milk.category = QStringLiteral("Food=5.00;Household");
    milk.amount = 12 * kAmountUnit;
    milk.check = TCheckNumberRule::Next;
    for (TRecurringEntry *e : {&rent, &pay, &milk})
        e->doneThrough = e->OccurrencesBetween(e->first, D("2027-01-10")).back();
    return {rent, pay, milk};
}

} // namespace

class TestRecurring : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { UseTemporaryConfig(); }
    void occurrenceDates_data();
    void occurrenceDates();
    void doneRecordAndNextDate();
    void repeatInWords();
    void fileBytesAndRoundTrip();
    void handEditedFile();
    void brokenFile_data();
    void brokenFile();
    void dueAfterDaysClosed_data();
    void dueAfterDaysClosed();
    void enterSkipAndUndo();
    void noDoubleEntryAcrossAKillBetweenTheWrites();
    void forecastFigures();
};

void TestRecurring::occurrenceDates_data()
{
    QTest::addColumn<TRecurringEntry>("rule");
    QTest::addColumn<QStringList>("dates");   // the first occurrences, all of them when fewer than 6
    using U = TRepeatUnit;
    QTest::newRow("31st in short months") << Rule("2027-01-31", U::Months, 1, 31)
        << QStringList{"2027-01-31", "2027-02-28", "2027-03-31", "2027-04-30", "2027-05-31", "2027-06-30"};
    QTest::newRow("last day, leap year") << Rule("2028-01-15", U::Months, 1, kLastDayOfMonth)
        << QStringList{"2028-01-31", "2028-02-29", "2028-03-31", "2028-04-30", "2028-05-31", "2028-06-30"};
    QTest::newRow("30th keeps its day after February") << Rule("2027-01-30", U::Months, 1)
        << QStringList{"2027-01-30", "2027-02-28", "2027-03-30", "2027-04-30", "2027-05-30", "2027-06-30"};
    QTest::newRow("day before the first date's") << Rule("2027-01-15", U::Months, 1, 10)
        << QStringList{"2027-02-10", "2027-03-10", "2027-04-10", "2027-05-10", "2027-06-10", "2027-07-10"};
    QTest::newRow("quarterly on the 31st") << Rule("2027-01-31", U::Months, 3, 31)
        << QStringList{"2027-01-31", "2027-04-30", "2027-07-31", "2027-10-31", "2028-01-31", "2028-04-30"};
    QTest::newRow("29 February yearly") << Rule("2028-02-29", U::Years, 1)
        << QStringList{"2028-02-29", "2029-02-28", "2030-02-28", "2031-02-28", "2032-02-29", "2033-02-28"};
    QTest::newRow("every 2 weeks across the year end") << Rule("2026-12-04", U::Weeks, 2)
        << QStringList{"2026-12-04", "2026-12-18", "2027-01-01", "2027-01-15", "2027-01-29", "2027-02-12"};
    QTest::newRow("every 10 days across February") << Rule("2028-02-10", U::Days, 10)
        << QStringList{"2028-02-10", "2028-02-20", "2028-03-01", "2028-03-11", "2028-03-21", "2028-03-31"};
    QTest::newRow("ends after 3") << Ending(Rule("2027-01-31", U::Months, 1, 31), TRecurringEnd::AfterCount, nullptr, 3)
        << QStringList{"2027-01-31", "2027-02-28", "2027-03-31"};
    QTest::newRow("ends on a date, included") << Ending(Rule("2027-01-15", U::Months, 1), TRecurringEnd::OnDate, "2027-03-15", 0)
        << QStringList{"2027-01-15", "2027-02-15", "2027-03-15"};
    QTest::newRow("ends on a date between") << Ending(Rule("2026-12-25", U::Weeks, 2), TRecurringEnd::OnDate, "2027-01-21", 0)
        << QStringList{"2026-12-25", "2027-01-08"};
}

void TestRecurring::occurrenceDates()
{
    QFETCH(TRecurringEntry, rule);
    QFETCH(QStringList, dates);
    QStringList got;
    for (int k = 0; k < 6; ++k)
        if (const QDate d = rule.Occurrence(k); d.isValid())
            got << d.toString(Qt::ISODate);
    QCOMPARE(got, dates);
    // The same from any day on: the search for a day's place in the rule.
    QCOMPARE(Dates(rule.OccurrencesBetween(rule.first.addDays(-40), D(qPrintable(dates.last())))), dates);
    QCOMPARE(Dates(rule.OccurrencesBetween(D(qPrintable(dates[1])), D(qPrintable(dates.last())))), dates.mid(1));
    for (const QString &d : dates) {
        QVERIFY(rule.IsOccurrence(D(qPrintable(d))));
        QVERIFY(!rule.IsOccurrence(D(qPrintable(d)).addDays(1)));
    }
    // Far ahead, computed from the rule alone, still on its day.
    if (rule.end == TRecurringEnd::Never && rule.unit == TRepeatUnit::Months && rule.day == 31)
        QCOMPARE(rule.Occurrence(12 * 40 / rule.every), QDate(2067, 1, 31));
}

void TestRecurring::doneRecordAndNextDate()
{
    TRecurringEntry e = Rule("2027-01-01", TRepeatUnit::Months, 1);
    QCOMPARE(e.NextDate(), D("2027-01-01"));
    // Out of turn: March first, then January; February closes the gap.
    e.MarkDone(D("2027-03-01"));
    e.MarkDone(D("2027-01-01"));
    QCOMPARE(e.doneThrough, D("2027-01-01"));
    QCOMPARE(Dates(e.doneAlso), QStringList{"2027-03-01"});
    QCOMPARE(e.NextDate(), D("2027-02-01"));
    e.MarkDone(D("2027-02-01"));
    QCOMPARE(e.doneThrough, D("2027-03-01"));
    QVERIFY(e.doneAlso.empty());
    QCOMPARE(e.NextDate(), D("2027-04-01"));
    // After the end there is none.
    e = Ending(e, TRecurringEnd::AfterCount, nullptr, 3);
    QVERIFY(!e.NextDate().isValid());
}

void TestRecurring::repeatInWords()
{
    QCOMPARE(Rule("2027-01-31", TRepeatUnit::Months, 1, 31).RepeatText(), QStringLiteral("Monthly on the 31st"));
    QCOMPARE(Rule("2027-01-02", TRepeatUnit::Months, 3).RepeatText(), QStringLiteral("Every 3 months on the 2nd"));
    QCOMPARE(Rule("2027-01-31", TRepeatUnit::Months, 1, kLastDayOfMonth).RepeatText(),
             QStringLiteral("Monthly on the last day"));
    QCOMPARE(Ending(Rule("2026-12-04", TRepeatUnit::Weeks, 2), TRecurringEnd::AfterCount, nullptr, 12).RepeatText(),
             QStringLiteral("Every 2 weeks, 12 times"));
    QCOMPARE(Ending(Rule("2028-02-29", TRepeatUnit::Years, 1), TRecurringEnd::OnDate, "2040-12-31", 0).RepeatText(),
             QStringLiteral("Yearly on 29 February, until 2040-12-31"));
    QCOMPARE(Rule("2027-01-01", TRepeatUnit::Days, 1).RepeatText(), QStringLiteral("Daily"));
}

void TestRecurring::fileBytesAndRoundTrip()
{
    QTemporaryDir dir;
    TSideFile file(dir.filePath(QStringLiteral("Home.lb")), QStringLiteral("recurring"));
    std::vector<TRecurringEntry> entries = Bills();
    entries[0].end = TRecurringEnd::OnDate;
    entries[0].lastDate = D("2027-12-01");
    entries[1].automatic = true;
    entries[1].end = TRecurringEnd::AfterCount;
    entries[1].count = 26;
    entries[2].doneAlso = {D("2027-01-25")};
    const QString text = RecurringFileText(entries);
    QCOMPARE(text, QStringLiteral(
        "# Ledgerbox recurring entries: one [entry] block each.\n"
        "version=1\n"
        "\n[entry]\ndescription=Rent\ncategory=Housing\namount=700.00\ntype=payment\ncheck=none\n"
        "first=2026-11-01\nrepeat=1 months\nday=1\nend=on 2027-12-01\nenter=ask\ndone=2027-01-01\n"
        "\n[entry]\ndescription=Pay\ncategory=\namount=1500.00\ntype=deposit\ncheck=none\n"
        "first=2026-12-04\nrepeat=2 weeks\nend=after 26\nenter=without asking\ndone=2027-01-01\n"
        "\n[entry]\ndescription=Milk round\ncategory=Food=5.00;Household\namount=12.00\ntype=payment\ncheck=next\n"
        "first=2026-12-07\nrepeat=1 weeks\nend=never\nenter=ask\ndone=2027-01-04\nalso=2027-01-25\n"));
    QVERIFY(ParseRecurringFile(text, file) == entries);
    QVERIFY(ParseRecurringFile(QString(), file).empty());
}

void TestRecurring::handEditedFile()
{
    QTemporaryDir dir;
    TSideFile file(dir.filePath(QStringLiteral("Home.lb")), QStringLiteral("recurring"));
    const std::vector<TRecurringEntry> entries = ParseRecurringFile(
        QString::fromUtf8(ReadBytes(Fixture(QStringLiteral("recurring/HandEdited.recurring")))), file);
    QCOMPARE(entries.size(), size_t(2));
    QCOMPARE(entries[0].description, QStringLiteral("Rent"));
    QCOMPARE(entries[0].amount, 1200 * kAmountUnit);
    QCOMPARE(entries[0].day, kLastDayOfMonth);
    QCOMPARE(entries[0].NextDate(), D("2027-01-31"));
    QCOMPARE(entries[1].deposit, true);
    QCOMPARE(entries[1].automatic, true);
    QCOMPARE(entries[1].count, 26);
    // Dealt with through 22 January and on 19 February: 5 February is next.
    QCOMPARE(entries[1].NextDate(), D("2027-02-05"));
}

void TestRecurring::brokenFile_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    const QString entry = QStringLiteral("[entry]\ndescription=Rent\namount=700\ntype=payment\nfirst=2027-01-01\n");
    QTest::newRow("no version") << "[entry]\n" << "line 1: the file does not start with its version";
    QTest::newRow("newer") << "# hi\nversion=2\n" << "line 2: the file was written by a newer Ledgerbox (version 2).";
    QTest::newRow("no repeat") << "version=1\n" + entry << "line 2: the entry has no repeat.";
    QTest::newRow("bad date") << "version=1\n" + entry + "repeat=1 months\nend=on 2027-02-30\n"
                              << "line 8: \"2027-02-30\" is not a date (yyyy-mm-dd).";
    QTest::newRow("bad amount") << "version=1\n[entry]\namount=-5\n" << "line 3: \"-5\" is not an amount above zero.";
    QTest::newRow("unknown key") << "version=1\n" + entry + "repeat=1 months\ncolour=red\n"
                                 << "line 8: unknown key \"colour\".";
    QTest::newRow("twice") << "version=1\n" + entry + "repeat=1 months\nfirst=2027-01-02\n"
                           << "line 8: first is given twice in one entry.";
    QTest::newRow("bad repeat") << "version=1\n" + entry + "repeat=every month\n"
                                << "line 7: the repeat is a number from 1 to 999";
    QTest::newRow("not key=value") << "version=1\n" + entry + "repeat=1 months\nRent 700\n"
                                   << "line 8: \"Rent 700\" is neither";
}

void TestRecurring::brokenFile()
{
    QFETCH(QString, text);
    QFETCH(QString, message);
    QTemporaryDir dir;
    TSideFile file(dir.filePath(QStringLiteral("Home.lb")), QStringLiteral("recurring"));
    try {
        ParseRecurringFile(text, file);
        QFAIL("read without an error");
    } catch (const EFileError &e) {
        const QString got = FailureOf().message;
        QVERIFY2(got.startsWith(QStringLiteral("Cannot read ") + file.Path() + QStringLiteral(", ")), qPrintable(got));
        QVERIFY2(got.contains(message), qPrintable(got));
    }

    // Through the book: reported, the file left as it was, changes refused.
    Register reg(QStringList{Line("2027-01-01", "Opening", " ", "100.00", "100.00")});
    WriteBytes(TSideFile::PathFor(reg.path, QStringLiteral("recurring")), text.toUtf8());
    TRecurringBook book(reg.doc);
    QVERIFY_THROWS_EXCEPTION(EFileError, book.Sync());
    QVERIFY(book.Problem().contains(message));
    QVERIFY(book.Entries().empty());
    QVERIFY_THROWS_EXCEPTION(EFileError, book.Add(Rule("2027-01-01", TRepeatUnit::Months, 1)));
    QCOMPARE(ReadBytes(book.FilePath()), text.toUtf8());
}

void TestRecurring::dueAfterDaysClosed_data()
{
    QTest::addColumn<int>("days");
    QTest::addColumn<QStringList>("due");
    QTest::newRow("0 days") << 0 << QStringList{};
    QTest::newRow("1 day") << 1 << QStringList{"2027-01-11 Milk round"};
    QStringList forty{"2027-01-11 Milk round", "2027-01-15 Pay", "2027-01-18 Milk round", "2027-01-25 Milk round",
                      "2027-01-29 Pay", "2027-02-01 Rent", "2027-02-01 Milk round", "2027-02-08 Milk round",
                      "2027-02-12 Pay", "2027-02-15 Milk round"};
    QTest::newRow("40 days") << 40 << forty;
}

void TestRecurring::dueAfterDaysClosed()
{
    QFETCH(int, days);
    QFETCH(QStringList, due);
    const std::vector<TRecurringEntry> entries = Bills();
    QCOMPARE(DueTexts(entries, DueOccurrences(entries, D("2027-01-10").addDays(days))), due);
}

void TestRecurring::enterSkipAndUndo()
{
    const FakePrompts prompts;
    Register reg(QStringList{Line("2027-01-05", "Opening", " ", "1,000.00", "1,000.00"),
                             CommaText({"2027-02-20", "1041", " ", "Later bill", " ", "10.00", " ", "990.00"})});
    std::vector<std::unique_ptr<TUndoRecord>> history;
    reg.doc.OnRecorded = [&](std::unique_ptr<TUndoRecord> r) { history.push_back(std::move(r)); };
    TRecurringBook book(reg.doc);
    book.Change(QStringLiteral("New Recurring Entry"), Bills());
    QCOMPARE(history.size(), size_t(1));
    const QByteArray saved = ReadBytes(book.FilePath());
    QCOMPARE(QString::fromUtf8(saved), RecurringFileText(Bills()));

    // Twenty days closed: five occurrences, the pay of the 29th a little more.
    std::vector<TOccurrence> due = book.Due(D("2027-01-30"));
    QCOMPARE(due.size(), size_t(5));
    due[4].amount = 1512 * kAmountUnit;
    QCOMPARE(DueTexts(book.Entries(), due)[4], QStringLiteral("2027-01-29 Pay"));
    const std::vector<TOccurrence> skip{due[1]};
    due.erase(due.begin() + 1);
    book.Skip(skip);
    QCOMPARE(history.back()->Name(), QStringLiteral("Skip Recurring Entry"));
    const QStringList names = book.Enter(due);
    QCOMPARE(names, (QStringList{"Milk round", "Milk round", "Milk round", "Pay"}));
    QCOMPARE(history.size(), size_t(3));
    QCOMPARE(history.back()->Name(), QStringLiteral("Enter Recurring Entries"));
    // Placed by date, the check numbers after the register's highest, one save.
    QCOMPARE(reg.fileLines(), (QStringList{
        Line("2027-01-05", "Opening", " ", "1,000.00", "1,000.00"),
        CommaText({"2027-01-11", "1042", "Food=5.00;Household", "Milk round", "", "12.00", "", "988.00"}),
        CommaText({"2027-01-18", "1043", "Food=5.00;Household", "Milk round", "", "12.00", "", "976.00"}),
        CommaText({"2027-01-25", "1044", "Food=5.00;Household", "Milk round", "", "12.00", "", "964.00"}),
        CommaText({"2027-01-29", "", "", "Pay", "", "", "1,512.00", "2,476.00"}),
        CommaText({"2027-02-20", "1041", " ", "Later bill", " ", "10.00", " ", "2,466.00"})}));
    QVERIFY(book.Due(D("2027-01-30")).empty());
    QCOMPARE(book.Entries()[1].doneThrough, D("2027-01-29"));
    // Asked again for the same occurrences: nothing happens.
    QVERIFY(book.Enter(due).isEmpty());
    QCOMPARE(history.size(), size_t(3));

    // Undo of the batch: the file first, then the register; all due again.
    reg.doc.UndoRecord(*history.back());
    QCOMPARE(reg.fileLines().size(), 2);
    QCOMPARE(book.Due(D("2027-01-30")).size(), size_t(4));
    reg.doc.RedoRecord(*history.back());
    QCOMPARE(reg.fileLines().size(), 6);
    QVERIFY(book.Due(D("2027-01-30")).empty());
    // A hand edit meanwhile is not written over, and the register's part of
    // the step is still taken back (the history keeps fitting the table).
    WriteBytes(book.FilePath(), ReadBytes(book.FilePath()) + "# checked by hand\n");
    QVERIFY_THROWS_EXCEPTION(ESideFileChanged, reg.doc.UndoRecord(*history.back()));
    QCOMPARE(reg.fileLines().size(), 2);
    QVERIFY(ReadBytes(book.FilePath()).endsWith("# checked by hand\n"));
    book.Sync();   // the hand edit is read
    // Undo the rest: the file as it was before the first change.
    for (auto it = history.rbegin() + 1; it != history.rend(); ++it)
        reg.doc.UndoRecord(**it);
    QCOMPARE(ReadBytes(book.FilePath()), RecurringFileText({}).toUtf8());
    QVERIFY(book.Entries().empty());

    // An entry chosen in a list that a hand edit changed meanwhile is not
    // edited or deleted: the other version stays.
    book.Add(Bills()[0]);
    const TRecurringEntry shown = book.Entries()[0];
    const QByteArray edited = RecurringFileText({Bills()[1], Bills()[0]}).toUtf8();
    WriteBytes(book.FilePath(), edited);
    QVERIFY_THROWS_EXCEPTION(AppError, book.Remove(0, shown));
    QVERIFY_THROWS_EXCEPTION(AppError, book.Replace(0, shown, Bills()[2]));
    QCOMPARE(ReadBytes(book.FilePath()), edited);
    book.Remove(1, shown);
    QCOMPARE(book.Entries().size(), size_t(1));
    QCOMPARE(book.Entries()[0].description, QStringLiteral("Pay"));
}

void TestRecurring::noDoubleEntryAcrossAKillBetweenTheWrites()
{
    const FakePrompts prompts;
    const QString registerPath = [] {
        static QTemporaryDir dir;
        return dir.filePath(QStringLiteral("Home.lb"));
    }();
    QByteArray recurringBefore;
    {
        Register reg(QStringList{Line("2027-01-05", "Opening", " ", "1,000.00", "1,000.00")});
        TRecurringBook book(reg.doc);
        book.Change(QStringLiteral("New Recurring Entry"), Bills());
        reg.doc.SaveRegister();   // the run's rolling backup is made
        recurringBefore = ReadBytes(book.FilePath());
        const std::vector<TOccurrence> due = book.Due(D("2027-01-20"));
        QCOMPARE(due.size(), size_t(3));

        // The register is written, then the process dies before the
        // recurring file replaces the old one.
        TFaultyFileOps ops;
        ops.FailAt(TFileStep::Rename, 2, EIO);
        QVERIFY_THROWS_EXCEPTION(EFileError, book.Enter(due));
        QVERIFY(ops.FailedTarget().endsWith(QStringLiteral("Home.recurring")));
        QCOMPARE(reg.fileLines().size(), 4);
        QCOMPARE(ReadBytes(book.FilePath()), recurringBefore);
        // Within the run the occurrences count as entered already.
        QVERIFY(book.Due(D("2027-01-20")).empty());
        WriteBytes(registerPath, reg.bytes());
        WriteBytes(TSideFile::PathFor(registerPath, QStringLiteral("recurring")), recurringBefore);
    }
    // The next run: the register holds the three, so none is due, and the
    // file catches up.
    TSettings settings;
    settings.AssignDefaults();
    settings.SetLastFile(registerPath);
    TRegisterDoc doc(settings);
    doc.LoadRegister();
    TRecurringBook book(doc);
    QVERIFY(book.Due(D("2027-01-20")).empty());
    QVERIFY(ReadBytes(book.FilePath()) != recurringBefore);
    QCOMPARE(book.Entries()[2].doneThrough, D("2027-01-18"));
    QCOMPARE(doc.Table().RowCount(), 5);
    // The next occurrence is still offered.
    QCOMPARE(DueTexts(book.Entries(), book.Due(D("2027-01-25"))), QStringList{"2027-01-25 Milk round"});
}

void TestRecurring::forecastFigures()
{
    Register reg(QStringList{Line("2027-01-05", "Opening", " ", "1,000.00", "1,000.00"),
                             Line("2027-01-20", "Future bill", "150.00", " ", "850.00"),
                             Line("2027-05-01", "Far bill", "1.00", " ", "849.00")});
    std::vector<TRecurringEntry> entries = Bills();
    QCOMPARE(BalanceOn(reg.doc.Table(), D("2027-01-12")), 1000 * kAmountUnit);
    // From the 12th (a milk round of the 11th still due) to the end of February.
    const TForecast f = ForecastBalance(reg.doc.Table(), entries, D("2027-01-12"), 1000 * kAmountUnit, D("2027-02-28"));
    QStringList got;
    for (const TForecastPoint &p : f.points)
        got << p.date.toString(Qt::ISODate) + QLatin1Char(' ') + AmountText(p.balance);
    QCOMPARE(got, (QStringList{"2027-01-12 988.00", "2027-01-15 2,488.00", "2027-01-18 2,476.00",
                               "2027-01-20 2,326.00", "2027-01-25 2,314.00", "2027-01-29 3,814.00",
                               "2027-02-01 3,102.00", "2027-02-08 3,090.00", "2027-02-12 4,590.00",
                               "2027-02-15 4,578.00", "2027-02-22 4,566.00", "2027-02-26 6,066.00"}));
    QCOMPARE(f.lowest.date, D("2027-01-12"));
    QCOMPARE(f.lowest.balance, 988 * kAmountUnit);
    QCOMPARE(f.occurrences, 12);
    // Bigger bills: the low point comes later and is labelled with its day.
    entries[1].amount = 10 * kAmountUnit;
    const TForecast low = ForecastBalance(reg.doc.Table(), entries, D("2027-01-12"), 1000 * kAmountUnit, D("2027-02-28"));
    QCOMPARE(low.lowest.date, D("2027-02-22"));
    QCOMPARE(AmountText(low.lowest.balance), QStringLiteral("96.00"));
}

QTEST_GUILESS_MAIN(TestRecurring)
#include "tst_recurring.moc"
