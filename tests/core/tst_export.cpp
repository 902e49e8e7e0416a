// SPDX-License-Identifier: GPL-3.0-or-later
// Exporting the register: the bytes of each format for a small register,
// the ranges, and the round trip through the program's own import over
// random registers; libofx reading the OFX without a complaint; the CSV
// read by Python's csv module.
#include "RegisterFixture.h"
#include "export/ExportParts.h"
#include "export/OfxExport.h"
#include "export/RegisterExport.h"
#include "import/ImportEntries.h"
#include "import/Statement.h"
#include "support/AppError.h"
#include "support/Threads.h"
#include "TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>
#include <cstdio>
#include <fcntl.h>
#include <libofx/libofx.h>
#include <unistd.h>

namespace {

QString ExportFixture(const QString &name) { return Fixture(QStringLiteral("export/") + name); }

// A register of the given lines (cells), row 0 the header.
void FillTable(TRegisterTable &t, const std::vector<QStringList> &entries)
{
    t.SetRowCount(int(entries.size()) + 1);
    for (size_t i = 0; i < entries.size(); ++i)
        t.SetRowCells(int(i) + 1, entries[i]);
}

const QStringList kOdd = {QStringLiteral("\""), QStringLiteral(","), QStringLiteral(";"), QStringLiteral("&"),
                          QStringLiteral("<"), QStringLiteral(">"), QStringLiteral("'"), QStringLiteral("="),
                          QStringLiteral("^"), QStringLiteral("!"), QStringLiteral("%"), QStringLiteral("\\"),
                          QString::fromUtf8("é"), QString::fromUtf8("€"), QString::fromUtf8("ß"),
                          QString::fromUtf8("日本"), QString::fromUtf8("😀"), QStringLiteral("$")};
const QStringList kWords = {"Corner", "Grocery", "Fuel", "Stop", "Rent", "Bakery", "Pay", "Insurance",
                            "Doctor", "Books", "Cafe", "Transfer", "Gift", "Power", "Water", "Phone"};

// A word or an odd character.
QString Piece(QRandomGenerator &rng)
{
    return rng.bounded(4) == 0 ? kOdd[rng.bounded(kOdd.size())] : kWords[rng.bounded(kWords.size())];
}

// Texts of one to max pieces, one blank between words, no blank at either end.
QString Words(QRandomGenerator &rng, int max)
{
    QString s;
    const int n = 1 + rng.bounded(max);
    for (int i = 0; i < n; ++i) {
        if (i > 0 && rng.bounded(3) != 0)
            s += QLatin1Char(' ');
        s += Piece(rng);
    }
    return s;
}

// A category name: words, maybe with a subcategory; no ";" or "=".
QString CategoryName(QRandomGenerator &rng)
{
    QString s = kWords[rng.bounded(kWords.size())];
    if (rng.bounded(3) == 0)
        s += QLatin1Char(':') + kWords[rng.bounded(kWords.size())];
    if (rng.bounded(4) == 0)
        s += QString::fromUtf8(" é&\"");
    return s;
}

// n entries in date order: payments and deposits, check numbers, blank and
// multi-category cells, reconciled marks, odd characters and descriptions
// longer than OFX's 32 characters; each balance the running sum.
std::vector<QStringList> RandomEntries(int n, quint32 seed)
{
    QRandomGenerator rng(seed);
    std::vector<QStringList> out;
    QDate day(2023, 12, 28);
    TAmount balance = 0;
    int check = 1000;
    for (int i = 0; i < n; ++i) {
        day = day.addDays(rng.bounded(3));
        const bool payment = rng.bounded(3) != 0;
        const TAmount amount = TAmount(1 + rng.bounded(9999999)) * 100;  // 0.01 to 99,999.99
        QString cat;
        switch (rng.bounded(5)) {
        case 0: break;
        case 1: {
            // name=amount items adding up to less than the entry, a bare remainder last.
            QStringList items;
            const int parts = 1 + rng.bounded(3);
            TAmount left = amount;
            for (int k = 0; k < parts && left > 100; ++k) {
                const TAmount part = TAmount(1 + rng.bounded(quint32(qMin<TAmount>(left / 100, 100000)))) * 100;
                if (part >= left)
                    break;
                items << CategoryName(rng) + QLatin1Char('=') + AmountTextPlain(part);
                left -= part;
            }
            items << CategoryName(rng);
            cat = items.join(QLatin1Char(';'));
            break;
        }
        default: cat = CategoryName(rng); break;
        }
        QString desc = Words(rng, rng.bounded(4) == 0 ? 12 : 4);
        const QString checkNo = payment && rng.bounded(3) == 0 ? QString::number(++check) : QString();
        balance = payment ? balance - amount : balance + amount;
        out.push_back({day.toString(Qt::ISODate), checkNo, cat, desc, rng.bounded(2) ? QStringLiteral("*") : QString(),
                       payment ? AmountText(amount) : QString(), payment ? QString() : AmountText(amount),
                       AmountText(balance)});
    }
    return out;
}

// Runs libofx over a file with its messages on; what it printed to the
// standard error.
QByteArray LibofxMessages(const QString &file, int &transactions)
{
    ofx_PARSER_msg = ofx_DEBUG_msg = ofx_DEBUG1_msg = ofx_DEBUG2_msg = ofx_DEBUG3_msg = ofx_DEBUG4_msg =
        ofx_DEBUG5_msg = ofx_STATUS_msg = ofx_INFO_msg = 0;
    ofx_WARNING_msg = ofx_ERROR_msg = 1;
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("stderr.txt"));
    std::fflush(stderr);
    const int saved = dup(2);
    const int fd = open(QFile::encodeName(log).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(fd, 2);
    close(fd);
    transactions = 0;
    LibofxContextPtr ctx = libofx_get_new_context();
    ofx_set_transaction_cb(
        ctx, [](const struct OfxTransactionData, void *n) { return ++*static_cast<int *>(n), 0; }, &transactions);
    libofx_proc_file(ctx, QFile::encodeName(file).constData(), OFX);
    libofx_free_context(ctx);
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    ofx_WARNING_msg = ofx_ERROR_msg = 0;
    return ReadBytes(log);
}

} // namespace

class TestExport : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { UseTemporaryConfig(); }

    // The bytes of each format for a small register (golden files).
    void goldenFiles_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<QString>("decimal");
        QTest::addColumn<bool>("balance");
        QTest::addColumn<QString>("golden");
        QTest::newRow("CSV") << int(TExportFormat::Csv) << "," << "." << true << "Small.csv";
        QTest::newRow("CSV, semicolons, decimal comma, no balance")
            << int(TExportFormat::Csv) << ";" << "," << false << "Small-semicolon.csv";
        QTest::newRow("CSV, tabs") << int(TExportFormat::Csv) << "\t" << "." << true << "Small-tab.csv";
        QTest::newRow("QIF") << int(TExportFormat::Qif) << "," << "." << true << "Small.qif";
        QTest::newRow("OFX") << int(TExportFormat::Ofx) << "," << "." << true << "Small.ofx";
    }
    void goldenFiles()
    {
        QFETCH(int, format);
        QFETCH(QString, delimiter);
        QFETCH(QString, decimal);
        QFETCH(bool, balance);
        QFETCH(QString, golden);
        TSettings settings;
        settings.AssignDefaults();
        TRegisterDoc doc(settings);
        TRegisterTable table;
        bool upgraded = false;
        const QString path = ExportFixture(QStringLiteral("Small.lb"));
        QVERIFY(doc.ReadRegisterBytes(path, ReadBytes(path), table, upgraded));
        TExportRequest request;
        request.format = TExportFormat(format);
        request.csv = {delimiter.front(), decimal.front(), balance};
        const std::vector<int> rows = EntriesInRange(table, QString(), QString());
        const QByteArray bytes = request.format == TExportFormat::Ofx
                                     ? OfxExportBytes(table, rows, {QStringLiteral("Small"), QStringLiteral("EUR")})
                                     : ExportBytes(table, rows, request, path);
        if (qEnvironmentVariableIsSet("LB_WRITE_GOLDEN"))
            WriteBytes(QStringLiteral(LB_FIXTURES "/export/") + golden, bytes);
        QCOMPARE(bytes, ReadBytes(ExportFixture(golden)));
    }

    // The From and To bounds; blank rows and an empty range.
    void ranges()
    {
        TRegisterTable t;
        FillTable(t, {{"2024-01-01", "", "", "a", "", "1.00", "", "-1.00"},
                      {"", "", "", "", "", "", "", ""},
                      {"2024-02-01", "", "", "b", "", "", "2.00", "1.00"},
                      {"2024-02-29", "", "", "c", "", "", "3.00", "4.00"},
                      {"2024-03-01", "", "", "d", "", "", "4.00", "8.00"}});
        QCOMPARE(EntriesInRange(t, QString(), QString()), (std::vector<int>{1, 3, 4, 5}));
        QCOMPARE(EntriesInRange(t, "2024-02-01", "2024-02-29"), (std::vector<int>{3, 4}));
        QCOMPARE(EntriesInRange(t, "-", "2024-02-01"), (std::vector<int>{1, 3}));
        QCOMPARE(EntriesInRange(t, "2024-03-01", "-"), (std::vector<int>{5}));
        QVERIFY(EntriesInRange(t, "2025-01-01", QString()).empty());
        const TExportTotals totals = ExportTotals(t, {1, 3, 4, 5});
        QCOMPARE(totals.payments, 1 * kAmountUnit);
        QCOMPARE(totals.deposits, 9 * kAmountUnit);
        QVERIFY_THROWS_EXCEPTION(AppError, ExportBytes(t, {}, TExportRequest(), QString()));
        // QIF and OFX need a date for every entry.
        FillTable(t, {{"soon", "", "", "x", "", "1.00", "", "-1.00"}});
        QVERIFY_THROWS_EXCEPTION(EConvertError, ExportBytes(t, {1}, {TExportFormat::Qif, {}}, QString()));
        QVERIFY_THROWS_EXCEPTION(EConvertError, ExportBytes(t, {1}, {TExportFormat::Ofx, {}}, QString()));
        QVERIFY(ExportBytes(t, {1}, TExportRequest(), QString()).contains("soon,,,x,,1.00,,-1.00"));
        // Two identical entries get two bank ids.
        FillTable(t, {{"2024-05-01", "", "", "Fee", "", "1.00", "", "-1.00"},
                      {"2024-05-01", "", "", "Fee", "", "1.00", "", "-2.00"}});
        const QByteArray ofx = ExportBytes(t, {1, 2}, {TExportFormat::Ofx, {}}, QString());
        const qsizetype at = ofx.indexOf("<FITID>") + 7;
        const QByteArray id = ofx.mid(at, ofx.indexOf("</FITID>", at) - at);
        QVERIFY(id.startsWith("20240501-") && id.size() == 25);
        QVERIFY(ofx.contains("<FITID>" + id + "-2</FITID>"));
    }

    // Export, import into an empty register: the same entries.
    void roundTrip_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<QString>("decimal");
        QTest::addColumn<quint32>("seed");
        for (quint32 seed : {1u, 2u, 3u}) {
            QTest::addRow("CSV %u", seed) << int(TExportFormat::Csv) << "," << "." << seed;
            QTest::addRow("CSV ; and , %u", seed) << int(TExportFormat::Csv) << ";" << "," << seed;
            QTest::addRow("QIF %u", seed) << int(TExportFormat::Qif) << "," << "." << seed;
            QTest::addRow("OFX %u", seed) << int(TExportFormat::Ofx) << "," << "." << seed;
        }
    }
    void roundTrip()
    {
        QFETCH(int, format);
        QFETCH(QString, delimiter);
        QFETCH(QString, decimal);
        QFETCH(quint32, seed);
        const std::vector<QStringList> entries = RandomEntries(150, seed);
        TRegisterTable source;
        FillTable(source, entries);
        TExportRequest request;
        request.format = TExportFormat(format);
        request.csv.delimiter = delimiter.front();
        request.csv.decimal = decimal.front();
        Register target(std::nullopt);
        const QString file = target.dir.filePath(QStringLiteral("Out") + ExportExtension(request.format));
        WriteExportFile(file, ExportBytes(source, EntriesInRange(source, {}, {}), request, target.path), target.path);

        const TStatement statement = ReadStatementFile(file);
        QCOMPARE(int(statement.format), int(request.format == TExportFormat::Csv   ? TStatementFormat::Csv
                                            : request.format == TExportFormat::Qif ? TStatementFormat::Qif
                                                                                   : TStatementFormat::Ofx));
        EnterImportedEntries(target.doc, MakeImportEntries(target.doc.Table(), statement.txns, QString()));
        const TRegisterTable &t = target.doc.Table();
        QCOMPARE(t.RowCount(), int(entries.size()) + 1);
        // OFX has no category of a transaction.
        const bool category = request.format != TExportFormat::Ofx;
        for (size_t i = 0; i < entries.size(); ++i) {
            const int r = int(i) + 1;
            for (int c : {colDate, colCheckNo, colCat, colDesc, colPayment, colDeposit, colBalance}) {
                if (c == colCat && !category)
                    continue;
                QVERIFY2(t.Cell(c, r) == entries[i][c],
                         qPrintable(QStringLiteral("row %1 column %2: %3 for %4")
                                        .arg(r)
                                        .arg(c)
                                        .arg(t.Cell(c, r), entries[i][c])));
            }
        }
    }

    // libofx reads every transaction and says nothing.
    void libofxReadsTheOfx()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("Home.ofx"));
        TRegisterTable t;
        FillTable(t, RandomEntries(60, 7));
        WriteBytes(file, ExportBytes(t, EntriesInRange(t, {}, {}), {TExportFormat::Ofx, {}}, dir.filePath("Home.lb")));
        int transactions = 0;
        const QByteArray messages = LibofxMessages(file, transactions);
        QCOMPARE(transactions, 60);
        // libofx notes for every XML file that its SGML parser cannot take
        // UTF-8 and that it reads the bytes unchanged (as for the bank's
        // statement among the import fixtures); nothing else is said.
        int fixtureTransactions = 0;
        const QByteArray generic = LibofxMessages(Fixture(QStringLiteral("import/statement-xml.qfx")), fixtureTransactions);
        const QByteArray notice = generic.left(generic.indexOf('\n') + 1);
        QVERIFY(notice.contains("UTF-8 XML"));
        QVERIFY2(messages.startsWith(notice) && !messages.mid(notice.size()).contains("LibOFX"), messages.constData());
    }

    // Python's csv module reads the same cells.
    void pythonReadsTheCsv()
    {
        const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
        if (python.isEmpty())
            QSKIP("python3 is not installed");
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("Home.csv"));
        const std::vector<QStringList> entries = RandomEntries(80, 11);
        TRegisterTable t;
        FillTable(t, entries);
        WriteBytes(file, ExportBytes(t, EntriesInRange(t, {}, {}), TExportRequest(), QString()));
        QProcess p;
        p.start(python, {QStringLiteral("-c"),
                         QStringLiteral("import csv,json,sys\n"
                                        "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                                        "    print(json.dumps(list(csv.reader(f))))\n"),
                         file});
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 0);
        const QJsonArray records = QJsonDocument::fromJson(p.readAllStandardOutput()).array();
        QCOMPARE(records.size(), qsizetype(entries.size()) + 1);
        QCOMPARE(records[0].toVariant().toStringList(),
                 QStringList({"Date", "Check", "Category", "Description", "Reconciled", "Payment", "Deposit", "Balance"}));
        for (size_t i = 0; i < entries.size(); ++i) {
            const QStringList cells = records[qsizetype(i) + 1].toVariant().toStringList();
            QCOMPARE(cells.mid(0, 5), entries[i].mid(0, 5));
            for (int c : {colPayment, colDeposit, colBalance})
                QCOMPARE(cells[c], entries[i][c].isEmpty() ? QString() : QString(entries[i][c]).remove(QLatin1Char(',')));
        }
    }

    // The export is written with the register's permissions, never over it.
    void writtenLikeTheRegister()
    {
        QTemporaryDir dir;
        const QString reg = dir.filePath(QStringLiteral("Home.lb"));
        WriteBytes(reg, "2024-01-01,,,a,,1.00,,-1.00\r\n");
        QVERIFY(QFile::setPermissions(reg, QFile::ReadOwner | QFile::WriteOwner));
        const QString out = dir.filePath(QStringLiteral("Home.csv"));
        WriteExportFile(out, "x", reg);
        QCOMPARE(FileMode(out), 0600);
        QVERIFY_THROWS_EXCEPTION(AppError, WriteExportFile(reg, "x", reg));
        QCOMPARE(ReadBytes(reg), QByteArray("2024-01-01,,,a,,1.00,,-1.00\r\n"));
        QCOMPARE(DefaultExportPath(reg, TExportFormat::Qif), dir.filePath(QStringLiteral("Home.qif")));
    }

    // The dialog's remembered choices as text and back.
    void choicesText()
    {
        TExportRequest r;
        r.format = TExportFormat::Qif;
        r.csv = {QLatin1Char('\t'), QLatin1Char(','), false};
        QCOMPARE(ExportRequestText(r), QStringLiteral("format=qif|delimiter=tab|decimal=,|balance=0"));
        TExportRequest back;
        ReadExportRequestText(ExportRequestText(r), back);
        QCOMPARE(ExportRequestText(back), ExportRequestText(r));
        TExportRequest first;
        ReadExportRequestText(QStringLiteral("format=xls|delimiter=:|decimal=|balance=yes|junk"), first);
        QCOMPARE(ExportRequestText(first), ExportRequestText(TExportRequest()));
    }

    // An export long enough to be made in parts side by side gives the bytes
    // of the same rows made in short runs one after the other: the head only
    // once, the statement's span over every part, the n-th of identical
    // entries numbered across the parts, and the failure of the earliest
    // entry told.
    void partsMatchShortRuns_data()
    {
        QTest::addColumn<int>("format");
        QTest::newRow("CSV") << int(TExportFormat::Csv);
        QTest::newRow("QIF") << int(TExportFormat::Qif);
        QTest::newRow("OFX") << int(TExportFormat::Ofx);
    }
    void partsMatchShortRuns()
    {
        QFETCH(int, format);
        const TExportRequest request{TExportFormat(format), {}};
        // Three copies of the same entries: every entry has two twins in
        // other parts. The earliest and the latest day lie in parts other
        // than the last.
        const std::vector<QStringList> base = RandomEntries(20000, 11);
        std::vector<QStringList> entries;
        for (int copy = 0; copy < 3; ++copy)
            entries.insert(entries.end(), base.begin(), base.end());
        entries[10][colDate] = QStringLiteral("2199-12-31");
        entries[30000][colDate] = QStringLiteral("2020-01-01");
        TRegisterTable t;
        FillTable(t, entries);
        const std::vector<int> rows = EntriesInRange(t, {}, {});
        QVERIFY(ExportPartCount(rows.size()) > 1 || WorkerThreads() == 1);
        const QByteArray whole = ExportBytes(t, rows, request, QStringLiteral("/tmp/Home.lb"));
        QCOMPARE(whole, JoinExportParts(ExportParts(t, rows, request, QStringLiteral("/tmp/Home.lb"))));

        // The same rows in runs too short to be cut.
        QByteArray runs;
        for (size_t from = 0; from < rows.size(); from += 10000) {
            const std::vector<int> run(rows.begin() + qsizetype(from),
                                       rows.begin() + qsizetype(qMin(rows.size(), from + 10000)));
            QByteArray bytes = ExportBytes(t, run, request, QStringLiteral("/tmp/Home.lb"));
            if (request.format == TExportFormat::Ofx) {
                // Only the transactions: the head and tail name each run's span.
                bytes = bytes.mid(bytes.indexOf("<STMTTRN>"));
                bytes.truncate(bytes.lastIndexOf("</STMTTRN>\n") + 11);
            } else if (from > 0) {
                bytes = bytes.mid(bytes.indexOf('\n') + 1);   // the header line
            }
            runs += bytes;
        }
        if (request.format != TExportFormat::Ofx) {
            QCOMPARE(whole, runs);
        } else {
            // In a run each entry is the first of its kind: the whole export
            // numbers the second copy "-2" and the third "-3", and is otherwise
            // the same.
            QByteArray numbered = whole.mid(whole.indexOf("<STMTTRN>"));
            numbered.truncate(numbered.lastIndexOf("</STMTTRN>\n") + 11);
            QVERIFY(numbered.count("-2</FITID>") >= qsizetype(base.size()) - 2);
            QVERIFY(numbered.count("-3</FITID>") >= qsizetype(base.size()) - 2);
            QByteArray plain = numbered;
            plain.replace("-2</FITID>", "</FITID>").replace("-3</FITID>", "</FITID>");
            QCOMPARE(plain, runs);
            qsizetype at = 0;
            QHash<QByteArray, int> seen;
            while ((at = numbered.indexOf("<FITID>", at)) >= 0) {
                at += 7;
                const QByteArray id = numbered.mid(at, numbered.indexOf("</FITID>", at) - at);
                const int n = ++seen[id.left(25)];
                QCOMPARE(id, n == 1 ? id.left(25) : id.left(25) + '-' + QByteArray::number(n));
            }
            QVERIFY(whole.contains("<DTSTART>20200101120000.000[0:GMT]</DTSTART>"));
            QVERIFY(whole.contains("<DTEND>21991231120000.000[0:GMT]</DTEND>"));
        }
        if (request.format == TExportFormat::Csv)
            return;   // a CSV file takes any date text

        // Two entries without a date, in different parts: the first is named.
        t.SetCellText(colDate, 45000, QStringLiteral("soon"));
        t.SetCellText(colDesc, 45000, QStringLiteral("First undated"));
        t.SetCellText(colDate, 59000, QStringLiteral("later"));
        try {
            ExportBytes(t, rows, request, QString());
            QFAIL("no failure");
        } catch (const EConvertError &e) {
            QVERIFY2(e.message().contains(QLatin1String("First undated")), qPrintable(e.message()));
        }
    }

    // A cancel from the progress ends the export.
    void progressCancels()
    {
        TRegisterTable t;
        FillTable(t, RandomEntries(10000, 5));
        size_t calls = 0;
        const TExportProgress stopSoon = [&](size_t) { return ++calls < 2; };
        for (const TExportFormat f : {TExportFormat::Csv, TExportFormat::Qif, TExportFormat::Ofx}) {
            calls = 0;
            QVERIFY_THROWS_EXCEPTION(ECancelled, ExportBytes(t, EntriesInRange(t, {}, {}), {f, {}}, QString(), stopSoon));
        }
        // Also when the export is made in parts.
        FillTable(t, RandomEntries(70000, 6));
        for (const TExportFormat f : {TExportFormat::Csv, TExportFormat::Qif, TExportFormat::Ofx}) {
            calls = 0;
            QVERIFY_THROWS_EXCEPTION(ECancelled, ExportBytes(t, EntriesInRange(t, {}, {}), {f, {}}, QString(), stopSoon));
        }
    }
};

QTEST_GUILESS_MAIN(TestExport)
#include "tst_export.moc"
