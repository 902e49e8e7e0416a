// SPDX-License-Identifier: GPL-3.0-or-later
// Bank statements: the QIF, OFX and CSV readers, the CSV layout detection,
// the duplicate rules and the entering of imported transactions.
#include "RegisterFixture.h"
#include "import/ImportEntries.h"
#include "import/ImportRules.h"
#include "import/ImportStore.h"
#include "import/Statement.h"
#include "register/UndoRecord.h"
#include "support/AppError.h"
#include "TestSupport.h"

#include <QElapsedTimer>
#include <QtTest>

namespace {

// Tests the import of bank statements from the bytes of a file to the saved register and its undo.
// Reader tests go through ReadStatementFile or hand text straight to ReadQif, ReadCsvText and
// ParseBankAmount. Register tests build transactions by hand with Txn, then use FindDuplicates to
// mark them or MakeImportEntries and EnterImportedEntries to turn them into saved entries. Qt Test
// runs a slot once for each row of its namesake ending in _data. The temporary config is shared by
// the whole run, while registers are built anew in each test.
QString ImportFixture(const QString &name) { return Fixture(QStringLiteral("import/") + name); }

// Amounts are whole ten-thousandths. Rounding matters because a double such as 42.17 has no exact
// binary form: times 10000 it must become 421700, not 421699.
TAmount Money(double v) { return TAmount(qRound64(v * 10000)); }

// Sets only the fields that the duplicate and entering tests need. Check number, memo and category
// are left alone, and tests that want them fill them in afterwards.
TBankTxn Txn(const QDate &d, double amount, const QString &payee, const QString &id = QString())
{
    TBankTxn t;
    t.date = d;
    t.amount = Money(amount);
    t.payee = payee;
    t.bankId = id;
    return t;
}

// Each step needs the one before: the delimiter splits the text, the split rows give the layout,
// and the layout says which columns to read. The file name is only a label here, as no file is
// opened.
TStatement ReadCsvText(const QString &text)
{
    TStatement st;
    st.csv = SplitCsv(text, DetectCsvDelimiter(text));
    st.layout = DetectCsvLayout(st.csv);
    st.txns = ReadCsvTransactions(st.csv, st.layout, QStringLiteral("test.csv"));
    return st;
}

// The register lines that a statement file becomes in an empty register.
QStringList ImportedLines(const QString &file, int account = 0)
{
    Register reg(std::nullopt, false);
    TStatement st = ReadStatementFile(file);
    ChooseAccount(st, account);
    EnterImportedEntries(reg.doc, MakeImportEntries(reg.doc.Table(), st.txns, QString()));
    return reg.fileLines();
}

// The balances run on: 1000.00 - 42.17 = 957.83, then - 30.00 = 927.83. Tests that insert entries
// expect these figures to be worked out again, so a change here also changes the lines in
// entering_data.
const QStringList kRegister = {
    QStringLiteral(R"(2024-01-02," ",Income,Pay," "," ",1000.00,1000.00)"),
    QStringLiteral(R"(2024-01-15," ",Food,"Corner Grocery"," ",42.17," ",957.83)"),
    QStringLiteral(R"(2024-01-20," ",Gas,"Fuel Stop"," ",30.00," ",927.83)"),
};

} // namespace

class TestImport : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        UseTemporaryConfig();
        // Dates that could be read either way round are read as this locale writes them.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    // --- readers -----------------------------------------------------------

    void statementFiles_data()
    {
        QTest::addColumn<QString>("file");
        // Held as an int, with the test casting its side too, so the enum needs no meta-type
        // declaration.
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("count");
        QTest::addColumn<QDate>("date");       // of the first transaction
        QTest::addColumn<qint64>("amount");    // of the first, in ten-thousandths
        QTest::addColumn<QString>("payee");    // of the first
        QTest::addColumn<QDate>("lastDate");
        QTest::addColumn<qint64>("lastAmount");

        // The first amount is -1234.56, stored as -12345600; the last is -9.99.
        QTest::newRow("QIF, apostrophe years, thousands, split")
            << "bank.qif" << int(TStatementFormat::Qif) << 4 << QDate(2024, 1, 15) << qint64(-12345600)
            << "Home Depot" << QDate(2024, 2, 10) << qint64(-99900);
        QTest::newRow("QIF, day first because a day is over 12")
            << "european.qif" << int(TStatementFormat::Qif) << 2 << QDate(2024, 1, 15) << qint64(-38000)
            << "Bakery" << QDate(2024, 2, 3) << qint64(-120000);
        // The closing amount of 25000000 is a deposit of 2500.00. Only the amount's sign tells
        // deposits from payments.
        QTest::newRow("OFX 1 (SGML)") << "statement-sgml.ofx" << int(TStatementFormat::Ofx) << 3
                                      << QDate(2024, 1, 15) << qint64(-421700) << "CORNER GROCERY"
                                      << QDate(2024, 1, 31) << qint64(25000000);
        // A .qfx file is expected to report the same format value as .ofx.
        QTest::newRow("QFX 2 (XML)") << "statement-xml.qfx" << int(TStatementFormat::Ofx) << 2
                                     << QDate(2024, 2, 3) << qint64(-38000) << QString::fromUtf8("Café Müller")
                                     << QDate(2024, 2, 29) << qint64(150000);
        // The expected payee is built from UTF-8 while the file is Windows-1252, so the umlaut
        // matches only if the reader picks the right decoding.
        QTest::newRow("CSV, European bank, Windows-1252, lines above the table")
            << "european-bank.csv" << int(TStatementFormat::Csv) << 4 << QDate(2024, 1, 15) << qint64(-38000)
            << QString::fromUtf8("Bäckerei Schmidt") << QDate(2024, 2, 2) << qint64(-41000);
        // A debit must come out negative: -45000 is -4.50 and -9000000 is -900.00. The comma
        // inside the payee must not split the field.
        QTest::newRow("CSV, debit and credit columns, quoted thousands")
            << "debit-credit.csv" << int(TStatementFormat::Csv) << 3 << QDate(2024, 1, 5) << qint64(-45000)
            << "Coffee, Downtown" << QDate(2024, 1, 13) << qint64(-9000000);
        // With no header the byte order mark stands directly before the first data row, so it must
        // not end up in that row's first field.
        QTest::newRow("CSV without header, UTF-8 mark")
            << "no-header.csv" << int(TStatementFormat::Csv) << 3 << QDate(2024, 3, 1) << qint64(-120000)
            << "Bus ticket" << QDate(2024, 3, 5) << qint64(1000000);
    }
    void statementFiles()
    {
        QFETCH(QString, file);
        const TStatement st = ReadStatementFile(ImportFixture(file));
        QFETCH(int, format);
        QCOMPARE(int(st.format), format);
        QFETCH(int, count);
        // Compared before front() and back() are used. A failed QCOMPARE leaves the test, and
        // every row expects at least two transactions, so an empty list is never accessed.
        QCOMPARE(int(st.txns.size()), count);
        QFETCH(QDate, date);
        QFETCH(qint64, amount);
        QFETCH(QString, payee);
        QCOMPARE(st.txns.front().date, date);
        QCOMPARE(st.txns.front().amount, amount);
        QCOMPARE(st.txns.front().payee, payee);
        QFETCH(QDate, lastDate);
        QFETCH(qint64, lastAmount);
        QCOMPARE(st.txns.back().date, lastDate);
        QCOMPARE(st.txns.back().amount, lastAmount);
    }

    // Files as banks write them, each to the lines it puts in the register.
    void bankFiles_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("locale");  // how the user writes dates
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("QIF with dotted dates: day first though no day is over 12")
            << "dotted-dates.qif" << "en_US"
            << QStringList{R"(2025-11-03,,,"Baeckerei Korn",,12.50,,-12.50)",
                           R"(2025-11-07,,,"Gehalt November",,,"1,250.00","1,237.50")",
                           R"(2025-11-10,,,"Kiosk am Markt",,8.00,,"1,229.50")"};
        QTest::newRow("CSV with a fee column that is always 0")
            << "fee-column.csv" << "de_DE"
            << QStringList{R"(2025-11-02,,,"Anna Beispiel",,,100.00,100.00)",
                           R"(2025-11-04,,,"Fahrradladen Rot",,,13.21,113.21)",
                           R"(2025-11-09,,,"Ben Muster",,,12.50,125.71)",
                           R"(2025-11-12,,,"Buchladen Seite 3",,20.00,,105.71)"};
        QTest::newRow("CSV with a 0/1 flag column")
            << "flag-column.csv" << "hu_HU"
            << QStringList{R"(2025-11-03,,,"Pék Kft",,"4,500.00",,"-4,500.00")",
                           R"(2025-11-05,,,"Munkaadó Zrt",,,"250,000.00","245,500.00")",
                           R"(2025-11-07,,,"Kiss Anna",,,"12,000.00","257,500.00")"};
        QTest::newRow("CSV with two-digit years and decimal commas")
            << "two-digit-years.csv" << "de_DE"
            << QStringList{R"(2025-12-05,,,"Frischmarkt GmbH",,23.45,,-23.45)",
                           R"(2025-12-08,,,"Stadtwerke Nord",,,"1,234.50","1,211.05")",
                           R"(2025-12-15,,,Sportverein,,9.90,,"1,201.15")"};
        QTest::newRow("CSV with whole-number debits")
            << "whole-debits.csv" << "en_IE"
            << QStringList{R"(2012-12-07,,,PAYMENT,,5.00,,-5.00)",
                           R"(2012-12-10,,,LODGEMENT,,,100.00,95.00)",
                           R"(2012-12-11,,,"CARD FUEL",,40.55,,54.45)",
                           R"(2012-12-12,,,ATM,,20.00,,34.45)"};
        QTest::newRow("day and month decided by one date")
            << "day-decides.csv" << "en_US"
            << QStringList{R"(2012-12-03,,,GROCER,,12.40,,-12.40)",
                           R"(2012-12-05,,,LODGEMENT,,,250.00,237.60)",
                           R"(2012-12-07,,,PHARMACY,,8.15,,229.45)",
                           R"(2012-12-10,,,BOOKS,,19.99,,209.46)",
                           R"(2012-12-11,,,TRAIN,,6.50,,202.96)",
                           R"(2012-12-14,,,CINEMA,,11.00,,191.96)"};
        QTest::newRow("day and month decided by nothing: day first")
            << "day-undecided.csv" << "en_IE"
            << QStringList{R"(2012-12-03,,,GROCER,,12.40,,-12.40)",
                           R"(2012-12-07,,,PHARMACY,,8.15,,-20.55)",
                           R"(2012-12-10,,,LODGEMENT,,,250.00,229.45)"};
        QTest::newRow("day and month decided by nothing: month first")
            << "day-undecided.csv" << "en_US"
            << QStringList{R"(2012-03-12,,,GROCER,,12.40,,-12.40)",
                           R"(2012-07-12,,,PHARMACY,,8.15,,-20.55)",
                           R"(2012-10-12,,,LODGEMENT,,,250.00,229.45)"};
        QTest::newRow("signed amounts beside an S/H column")
            << "sign-column.csv" << "de_DE"
            << QStringList{R"(2025-11-03,,,"Stadtwerke Nord",,48.00,,-48.00)",
                           R"(2025-11-05,,,"Arbeitgeber GmbH",,,"2,100.00","2,052.00")",
                           R"(2025-11-06,,,Frischmarkt,,17.30,,"2,034.70")"};
    }
    void bankFiles()
    {
        QFETCH(QString, file);
        QFETCH(QString, locale);
        QFETCH(QStringList, lines);
        const QLocale before;
        QLocale::setDefault(QLocale(locale));
        const QStringList got = ImportedLines(ImportFixture(file));
        QLocale::setDefault(before);
        QCOMPARE(got, lines);
    }

    // Investment statements are left out: a stock bought is no payment.
    void investmentStatements()
    {
        QCOMPARE(ImportedLines(ImportFixture(QStringLiteral("investment-and-bank.ofx"))),
                 QStringList{R"(2024-01-20,,,"TRANSFER FROM SAVINGS",,,300.00,300.00)"});
        const QString only = ImportFixture(QStringLiteral("investment-only.ofx"));
        try {
            ReadStatementFile(only);
            QFAIL("no error");
        } catch (const EConvertError &e) {
            QCOMPARE(e.message(), QStringLiteral("Cannot read ") + only
                                      + QStringLiteral(": line 29: the file holds only investment transactions, "
                                                       "which a check register does not keep."));
        }
    }

    // A file of several accounts offers each, as the file names it.
    void severalAccounts_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("accounts");  // name and count
        QTest::addColumn<QStringList>("first");     // the lines of each account
        QTest::addColumn<QStringList>("second");
        QTest::newRow("QIF, both sides of a transfer")
            << "two-accounts.qif" << QStringList{"Everyday 2", "Rainy Day 1"}
            << QStringList{R"(2024-01-05,,"[Rainy Day]","To savings",,200.00,,-200.00)",
                           R"(2024-01-09,,Home,"Hardware Shop",,35.20,,-235.20)"}
            << QStringList{R"(2024-01-05,,[Everyday],"From everyday",,,200.00,200.00)"};
        QTest::newRow("OFX, a bank and a card statement")
            << "two-statements.ofx" << QStringList{"Checking 12345678 3", "Credit card 4000111122223333 1"}
            << QStringList{R"(2024-01-15,,,"CORNER GROCERY",,42.17,,-42.17)",
                           R"(2024-01-18,1043,,"CHECK 1043",,"1,250.00",,"-1,292.17")",
                           R"(2024-01-31,,,"ACME PAYROLL",,,"2,500.00","1,207.83")"}
            << QStringList{R"(2024-01-22,,,"BOOK NOOK",,64.00,,-64.00)"};
    }
    void severalAccounts()
    {
        QFETCH(QString, file);
        const TStatement st = ReadStatementFile(ImportFixture(file));
        QStringList accounts;
        for (const TStatementAccount &a : st.accounts)
            accounts << a.name + QLatin1Char(' ') + QString::number(a.count);
        QTEST(accounts, "accounts");
        QCOMPARE(FindAccount(st, QStringLiteral("  ") + st.accounts[1].name.toUpper()), 1);
        QCOMPARE(FindAccount(st, QStringLiteral("nothing")), -1);
        QTEST(ImportedLines(ImportFixture(file), 0), "first");
        QTEST(ImportedLines(ImportFixture(file), 1), "second");
    }

    // Only a file in which no date tells day and month apart says that the
    // order was assumed.
    void dateOrderAssumed()
    {
        QVERIFY(ReadStatementFile(ImportFixture(QStringLiteral("day-undecided.csv"))).dateOrderAssumed);
        QVERIFY(!ReadStatementFile(ImportFixture(QStringLiteral("day-decides.csv"))).dateOrderAssumed);
        QVERIFY(!ReadStatementFile(ImportFixture(QStringLiteral("fee-column.csv"))).dateOrderAssumed);
    }

    // The indexes 0 to 3 rely on bank.qif holding four transactions, the count that statementFiles
    // checks.
    void qifFields()
    {
        const TStatement st = ReadStatementFile(ImportFixture(QStringLiteral("bank.qif")));
        QCOMPARE(st.txns[0].checkNo, QStringLiteral("1044"));
        QCOMPARE(st.txns[0].memo, QStringLiteral("New fence"));
        QCOMPARE(st.txns[0].category, QStringLiteral("Home Repair"));
        // Split lines: name=amount items, the last split the remainder.
        QCOMPARE(st.txns[1].category, QStringLiteral("Food=50.00;Household"));
        QCOMPARE(st.txns[2].category, QStringLiteral("[Savings]"));  // a transfer, as text
        QCOMPARE(st.txns[2].date, QDate(2024, 2, 3));                  // month first
        QCOMPARE(TxnDescription(st.txns[3]), QStringLiteral("Streaming service"));  // the memo
    }

    void ofxFields()
    {
        const TStatement st = ReadStatementFile(ImportFixture(QStringLiteral("statement-sgml.ofx")));
        QCOMPARE(st.txns[0].bankId, QStringLiteral("2024011501"));
        QCOMPARE(st.txns[0].memo, QStringLiteral("POS PURCHASE"));
        QCOMPARE(st.txns[1].checkNo, QStringLiteral("1043"));
        // The fixture posts this transaction as 20240118000000.000[-5:EST]. The expected day is
        // the one written there, whatever the time zone of the machine running the test.
        QCOMPARE(st.txns[1].date, QDate(2024, 1, 18));
        const TStatement x = ReadStatementFile(ImportFixture(QStringLiteral("statement-xml.qfx")));
        QCOMPARE(TxnDescription(x.txns[1]), QStringLiteral("Refund"));
        QCOMPARE(x.txns[1].bankId, QStringLiteral("CC-0002"));
    }

    void qifDates_data()
    {
        QTest::addColumn<QString>("dates");  // D lines, "|" between records
        QTest::addColumn<QString>("expected");
        QTest::newRow("US, four digits") << "01/15/2024|02/01/2024" << "2024-01-15|2024-02-01";
        QTest::newRow("two-digit years") << "1/15/24|12/31/99" << "2024-01-15|1999-12-31";
        QTest::newRow("apostrophe") << "01/20'24|1/ 2' 5" << "2024-01-20|2005-01-02";
        QTest::newRow("German dots, day over 12") << "15.01.2024|03.02.2024" << "2024-01-15|2024-02-03";
        QTest::newRow("dots, no field over 12: day first") << "03.02.2024|04.05.24" << "2024-02-03|2024-05-04";
        QTest::newRow("slashes, no field over 12: month first") << "03/02/2024|04/05/2024" << "2024-03-02|2024-04-05";
        QTest::newRow("ISO") << "2024-01-15|2024-12-01" << "2024-01-15|2024-12-01";
    }
    void qifDates()
    {
        QFETCH(QString, dates);
        QFETCH(QString, expected);
        QString text = QStringLiteral("!Type:Bank\n");
        for (const QString &d : dates.split(QLatin1Char('|')))
            text += QStringLiteral("D%1\nT-1.00\nPx\n^\n").arg(d);
        QStringList got;
        for (const TBankTxn &t : ReadQif(text, QStringLiteral("a.qif")))
            got << t.date.toString(Qt::ISODate);
        QCOMPARE(got.join(QLatin1Char('|')), expected);
    }

    void csvDetection_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<bool>("header");
        QTest::addColumn<QString>("dateFormat");
        QTest::addColumn<QString>("decimal");
        QTest::addColumn<QString>("amounts");  // signed amounts of the transactions
        QTest::addColumn<QString>("payees");

        QTest::newRow("semicolon, decimal comma, day first")
            << "Datum;Text;Betrag\n05.03.2024;Miete;-850,00\n06.03.2024;Bäcker;-3,80\n"
            << ";" << true << "dd.MM.yyyy" << "," << "-850.00|-3.80" << "Miete|Bäcker";
        QTest::newRow("grouped European amounts")
            << "Date;Payee;Amount\n2024-03-05;Rent;-1.234,56\n2024-03-06;Pay;2.000,00\n" << ";" << true
            << "yyyy-MM-dd" << "," << "-1234.56|2000.00" << "Rent|Pay";
        QTest::newRow("grouped US amounts, quoted")
            << "Date,Payee,Amount\n03/05/2024,Rent,\"-1,234.56\"\n03/16/2024,Pay,\"2,000.00\"\n" << "," << true
            << "MM/dd/yyyy" << "." << "-1234.56|2000.00" << "Rent|Pay";
        QTest::newRow("slashes and decimal comma, a day over 12")
            << "Date;Payee;Amount\n05/03/2024;Rent;-12,50\n26/03/2024;Pay;20,00\n" << ";" << true << "dd/MM/yyyy"
            << "," << "-12.50|20.00" << "Rent|Pay";
        QTest::newRow("tab, two-digit years")
            << "Date\tPayee\tAmount\n05/03/24\tRent\t-12.50\n28/03/24\tPay\t20.00\n" << "\t" << true << "dd/MM/yy"
            << "." << "-12.50|20.00" << "Rent|Pay";
        QTest::newRow("no header")
            << "2024-03-05,Rent,-12.50\n2024-03-06,Pay,20.00\n" << "," << false << "yyyy-MM-dd" << "."
            << "-12.50|20.00" << "Rent|Pay";
        QTest::newRow("description: the most distinct text column")
            << "Date,Type,Payee,Amount\n2024-03-05,POS,Shop A,-1.00\n2024-03-06,POS,Shop B,-2.00\n"
               "2024-03-07,POS,Shop C,-3.00\n"
            << "," << true << "yyyy-MM-dd" << "." << "-1.00|-2.00|-3.00" << "Shop A|Shop B|Shop C";
        QTest::newRow("payee among columns as varied, balance left out")
            << "Details,Posting Date,Description,Amount,Type,Balance,Check or Slip #\n"
               "DEBIT,01/02/2024,AMAZON,-23.99,DEBIT_CARD,1976.01,\n"
               "CHECK,01/03/2024,CHECK 1044,-120.00,CHECK_PAID,1856.01,1044\n"
            << "," << true << "MM/dd/yyyy" << "." << "-23.99|-120.00" << "AMAZON|CHECK 1044";
        QTest::newRow("dates ending in a dot, whole amounts")
            << "Dátum;Partner neve;Összeg\n2025.11.03.;Pék Kft;-4500\n2025.11.05.;Munkaadó Zrt;250000\n" << ";" << true
            << "yyyy.MM.dd" << "." << "-4500.00|250000.00" << "Pék Kft|Munkaadó Zrt";
        QTest::newRow("no header, whole-number debits beside credits")
            << "2024-03-05,Rent,5,\n2024-03-06,Pay,,20.50\n2024-03-07,Fee,2,\n" << "," << false << "yyyy-MM-dd" << "."
            << "-5.00|20.50|-2.00" << "Rent|Pay|Fee";
        QTest::newRow("debit and credit, balance left out")
            << "Date,Payee,Money out,Money in,Balance\n2024-03-05,Rent,12.50,,87.50\n2024-03-06,Pay,,20.00,107.50\n"
            << "," << true << "yyyy-MM-dd" << "." << "-12.50|20.00" << "Rent|Pay";
    }
    void csvDetection()
    {
        QFETCH(QString, text);
        const TStatement st = ReadCsvText(text);
        QTEST(QString(st.layout.delimiter), "delimiter");
        QTEST(st.layout.header, "header");
        QTEST(st.layout.dateFormat, "dateFormat");
        QTEST(QString(st.layout.decimal), "decimal");
        QStringList amounts, payees;
        for (const TBankTxn &t : st.txns) {
            amounts << AmountTextPlain(t.amount);
            payees << t.payee;
        }
        QTEST(amounts.join(QLatin1Char('|')), "amounts");
        QTEST(payees.join(QLatin1Char('|')), "payees");
    }

    void bankAmounts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("decimal");
        QTest::addColumn<bool>("reads");
        QTest::addColumn<qint64>("value");
        QTest::newRow("-3,80") << "-3,80" << "," << true << qint64(-38000);
        QTest::newRow("1.234,56") << "1.234,56" << "," << true << qint64(12345600);
        QTest::newRow("1,234.56") << "1,234.56" << "." << true << qint64(12345600);
        // With a point as decimal, a comma can only group thousands, and "80" is not a group of
        // three digits. The text is refused instead of being read as 380.
        QTest::newRow("3,80 read with a point") << "3,80" << "." << false << qint64(0);
        // Letters of the currency are skipped, and a minus after the number counts: -12.00 is
        // -120000.
        QTest::newRow("currency and trailing minus") << "EUR 12,00-" << "," << true << qint64(-120000);
        // Parentheses mean a negative amount, here -5.00.
        QTest::newRow("parentheses") << "($5.00)" << "." << true << qint64(-50000);
        QTest::newRow("blank thousands") << "1 234,50" << "," << true << qint64(12345000);
        QTest::newRow("words") << "n/a" << "." << false << qint64(0);
    }
    void bankAmounts()
    {
        QFETCH(QString, text);
        QFETCH(QString, decimal);
        QFETCH(bool, reads);
        TAmount v = 0;
        QCOMPARE(ParseBankAmount(text, decimal[0], v), reads);
        // Rows that must not read carry a 0 that is not compared; what ParseBankAmount leaves in v
        // on failure is not tested.
        if (reads)
            QTEST(qint64(v), "value");
    }

    void unreadableFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");  // after the file name
        QTest::newRow("QIF date") << QByteArray("!Type:Bank\nD1/15/24\nT-1\n^\nDsoon\nT-2\n^\n") << "a.qif"
                                  << ": line 5: \"soon\" is not a date.";
        QTest::newRow("QIF amount") << QByteArray("!Type:Bank\nD1/15/24\nTmany\n^\n") << "a.qif"
                                    << ": line 3: \"many\" is not an amount.";
        QTest::newRow("QIF of investments") << QByteArray("!Type:Invst\nD1/15/24\nT-1\n^\n") << "a.qif"
                                            << ": line 1: the file holds no bank, credit card or cash account.";
        QTest::newRow("CSV date") << QByteArray("Date,Payee,Amount\n2024-01-05,A,1.00\n2024-01-06,B,2.00\n"
                                                "2024-01-07,C,3.00\n2024-01-08,D,3.00\n2024-13-45,E,4.00\n")
                                  << "a.csv" << ": line 6: \"2024-13-45\" is not a date in the form yyyy-MM-dd.";
        QTest::newRow("plain text") << QByteArray("Dear Sir,\nplease find enclosed\n") << "a.txt"
                                    << ": line 1: no column holds dates.";
        QByteArray noDate = ReadBytes(ImportFixture(QStringLiteral("statement-sgml.ofx")));
        noDate.replace("<DTPOSTED>20240118000000.000[-5:EST]\r\n", "");
        QTest::newRow("OFX transaction without a date")
            << noDate << "a.ofx" << ": line 47: the transaction has no readable date or amount.";
        QTest::newRow("OFX without body") << QByteArray("OFXHEADER:100\nDATA:OFXSGML\n\n") << "a.ofx"
                                          << ": line 1: the file has no <OFX> element.";
    }
    void unreadableFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, name);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        WriteBytes(path, bytes);
        // A CSV file whose layout does not read still opens, saying why.
        try {
            const TStatement st = ReadStatementFile(path);
            QVERIFY(st.txns.empty());
            QCOMPARE(st.error, QStringLiteral("Cannot read ") + path + message);
            QVERIFY(st.format == TStatementFormat::Csv);
        } catch (const EConvertError &e) {
            QCOMPARE(e.message(), QStringLiteral("Cannot read ") + path + message);
        }
    }

    // UTF-16 without a byte-order mark is told by its zero bytes.
    void utf16WithoutMark_data()
    {
        QTest::addColumn<bool>("little");
        QTest::newRow("little-endian") << true;
        QTest::newRow("big-endian") << false;
    }
    void utf16WithoutMark()
    {
        QFETCH(bool, little);
        const QString text = QString::fromUtf8("Date,Payee,Amount\r\n2024-03-05,Café,-12.50\r\n2024-03-06,Pay,20.00\r\n");
        QByteArray bytes;
        for (const QChar c : text) {
            const char lo = char(c.unicode() & 0xff), hi = char(c.unicode() >> 8);
            bytes.append(little ? lo : hi).append(little ? hi : lo);
        }
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("utf16.csv"));
        WriteBytes(path, bytes);
        const TStatement st = ReadStatementFile(path);
        QCOMPARE(int(st.txns.size()), 2);
        QCOMPARE(st.txns[0].payee, QString::fromUtf8("Café"));
        QCOMPARE(st.txns[1].amount, Money(20));
    }

    void layoutText()
    {
        const TStatement st = ReadStatementFile(ImportFixture(QStringLiteral("european-bank.csv")));
        TCsvLayout back;
        QVERIFY(back.FromText(st.layout.ToText()));
        QCOMPARE(back, st.layout);
        QVERIFY(!back.FromText(QStringLiteral("delimiter=x")));
        // Remembered under the header line.
        const QString sig = CsvLayoutSignature(st.csv, st.layout);
        // The fixture has lines above its table, so the signature must come from the detected
        // header row and not from the first line of the file.
        QVERIFY(sig.startsWith(QStringLiteral("Buchungstag;Valuta;")));
        TCsvLayout changed = st.layout;
        // A column that detection would not choose, so the second read shows whether the saved
        // layout was used.
        changed.descCol = 3;
        SaveCsvLayout(sig, changed);
        // The callback looks up a saved layout by signature. With it the first payee is the text
        // of column 3, "Kartenzahlung", instead of the detected "Bäckerei Schmidt".
        const TStatement again = ReadStatementFile(ImportFixture(QStringLiteral("european-bank.csv")),
                                                   [](const QString &s, TCsvLayout &l) { return LoadCsvLayout(s, l); });
        QCOMPARE(again.layout.descCol, 3);
        QCOMPARE(again.txns.front().payee, QStringLiteral("Kartenzahlung"));
    }

    // --- duplicates ----------------------------------------------------------

    void duplicates()
    {
        Register reg(kRegister);
        const QString id = QStringLiteral("FIT-7");
        // A register entry can account for one transaction only. The first line uses up the Corner
        // Grocery entry, so its twin is new. The fifth is known by its id and still uses up the
        // Fuel Stop entry, so the sixth is new too.
        const std::vector<TBankTxn> txns = {
            Txn(QDate(2024, 1, 15), -42.17, QStringLiteral("corner  GROCERY")),  // case and blanks
            Txn(QDate(2024, 1, 15), -42.17, QStringLiteral("Corner Grocery")),  // a second one: new
            Txn(QDate(2024, 1, 15), 42.17, QStringLiteral("Corner Grocery")),   // other sign
            Txn(QDate(2024, 1, 16), -30.00, QStringLiteral("Fuel Stop")),       // other day
            Txn(QDate(2024, 1, 20), -30.00, QStringLiteral("Fuel Stop"), id),  // imported before
            Txn(QDate(2024, 1, 20), -30.00, QStringLiteral("Fuel Stop")),      // its entry is taken
        };
        // The set holds ids as ImportHashKey gives them, the form LoadImportedIds returns; the
        // bank's own text would not match.
        const QSet<QString> ids = {ImportHashKey(id)};
        // The result runs parallel to txns, one kind for each transaction in the same order.
        const std::vector<TDuplicateKind> k = FindDuplicates(reg.doc.Table(), txns, ids);
        const std::vector<TDuplicateKind> expected = {
            TDuplicateKind::InRegister, TDuplicateKind::None, TDuplicateKind::None,
            TDuplicateKind::None,       TDuplicateKind::ImportedBefore, TDuplicateKind::None};
        QCOMPARE(k, expected);
    }

    // The bank renamed a transaction imported before: it still answers for
    // its entry, so a new transaction of that day, amount and name is new.
    void renamedTransactionTakesItsEntry()
    {
        Register reg(kRegister, false);
        const TStatement st = ReadStatementFile(ImportFixture(QStringLiteral("renamed-payee.ofx")));
        const QSet<QString> ids = {ImportHashKey(QStringLiteral("2024011501"))};
        const std::vector<TDuplicateKind> k = FindDuplicates(reg.doc.Table(), st.txns, ids);
        QCOMPARE(k, (std::vector<TDuplicateKind>{TDuplicateKind::ImportedBefore, TDuplicateKind::None}));
        EnterImportedEntries(reg.doc, MakeImportEntries(reg.doc.Table(), {st.txns[1]}, QString()));
        QCOMPARE(reg.fileLines(), (QStringList{kRegister[0], kRegister[1], kRegister[2],
                                               R"(2024-01-15,,Food,"CORNER GROCERY",,42.17,,885.66)"}));

        // Of the entries of its day and amount, the renamed one takes one
        // that no other transaction names.
        Register two(QStringList(kRegister) << QStringLiteral(R"(2024-01-20,,Car,"Car Wash",,30.00,,897.83)"));
        const std::vector<TBankTxn> txns = {Txn(QDate(2024, 1, 20), -30, QStringLiteral("CAR WASH DELUXE"), "W-1"),
                                            Txn(QDate(2024, 1, 20), -30, QStringLiteral("Fuel Stop"), "W-2")};
        QCOMPARE(FindDuplicates(two.doc.Table(), txns, {ImportHashKey(QStringLiteral("W-1"))}),
                 (std::vector<TDuplicateKind>{TDuplicateKind::ImportedBefore, TDuplicateKind::InRegister}));
    }

    void importedIdsPerRegister()
    {
        QTemporaryDir dir;
        // Neither file is ever created: the path alone keeps the ids of the two registers apart.
        const QString a = dir.filePath(QStringLiteral("A.lb")), b = dir.filePath(QStringLiteral("B.lb"));
        AddImportedIds(a, {QStringLiteral("x/1"), QStringLiteral("y\\2")});
        QCOMPARE(LoadImportedIds(a), (QSet<QString>{ImportHashKey(QStringLiteral("x/1")), ImportHashKey(QStringLiteral("y\\2"))}));
        QVERIFY(LoadImportedIds(b).isEmpty());
        AddImportedIds(a, {QStringLiteral("z")});
        // Two ids plus one makes three: a later import adds to the stored ids and does not replace
        // them.
        QCOMPARE(LoadImportedIds(a).size(), 3);
    }

    // --- entering ------------------------------------------------------------

    void categories()
    {
        Register reg(kRegister);
        // Differs from the register's "Fuel Stop" in case only, so it takes over that entry's
        // category, Gas.
        TBankTxn known = Txn(QDate(2024, 2, 1), -5, QStringLiteral("FUEL stop"));
        TBankTxn unknown = Txn(QDate(2024, 2, 1), -5, QStringLiteral("Kiosk"));
        TBankTxn given = Txn(QDate(2024, 2, 1), -5, QStringLiteral("Fuel Stop"));
        // A category from the statement wins: the register has Gas for this payee, but Car is
        // kept.
        given.category = QStringLiteral("Car");
        TBankTxn memoOnly = Txn(QDate(2024, 2, 1), -5, QString());
        // With no payee the memo becomes the description, without its outer blanks and line end.
        memoOnly.memo = QStringLiteral("  Card fee \n");
        // The last argument is the category for payees that the register does not know. All four
        // transactions share one date, so the checks by index do not depend on sorting by date.
        const auto e = MakeImportEntries(reg.doc.Table(), {known, unknown, given, memoOnly}, QStringLiteral("Misc"));
        QCOMPARE(e[0].category, QStringLiteral("Gas"));
        QCOMPARE(e[1].category, QStringLiteral("Misc"));
        QCOMPARE(e[2].category, QStringLiteral("Car"));
        QCOMPARE(e[3].description, QStringLiteral("Card fee"));
    }

    void entering_data()
    {
        QTest::addColumn<bool>("autoSort");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("by date") << true
                                 << QStringList{
                                        R"(2024-01-01,,Misc,Early,,5.00,,-5.00)",
                                        R"(2024-01-02," ",Income,Pay," "," ",1000.00,995.00)",
                                        R"(2024-01-15," ",Food,"Corner Grocery"," ",42.17," ",952.83)",
                                        R"(2024-01-15,7,Misc,"Same Day",,,10.00,962.83)",
                                        R"(2024-01-20," ",Gas,"Fuel Stop"," ",30.00," ",932.83)",
                                        R"(2024-02-01,,Misc,Late,,1.00,,931.83)"};
        QTest::newRow("appended oldest first") << false
                                               << QStringList{
                                                      R"(2024-01-02," ",Income,Pay," "," ",1000.00,1000.00)",
                                                      R"(2024-01-15," ",Food,"Corner Grocery"," ",42.17," ",957.83)",
                                                      R"(2024-01-20," ",Gas,"Fuel Stop"," ",30.00," ",927.83)",
                                                      R"(2024-01-01,,Misc,Early,,5.00,,922.83)",
                                                      R"(2024-01-15,7,Misc,"Same Day",,,10.00,932.83)",
                                                      R"(2024-02-01,,Misc,Late,,1.00,,931.83)"};
    }
    void entering()
    {
        QFETCH(bool, autoSort);
        QFETCH(QStringList, lines);
        Register reg(kRegister, autoSort);
        reg.settings.SetDefaultCategory(QStringLiteral("Misc"));
        TBankTxn same = Txn(QDate(2024, 1, 15), 10, QStringLiteral("Same Day"));
        same.checkNo = QStringLiteral("7");
        const std::vector<TBankTxn> txns = {Txn(QDate(2024, 2, 1), -1, QStringLiteral("Late")), same,
                                            Txn(QDate(2024, 1, 1), -5, QStringLiteral("Early"))};
        reg.recorder.clear();
        const QByteArray before = reg.bytes();
        std::unique_ptr<TUndoRecord> record;
        reg.doc.OnRecorded = [&](std::unique_ptr<TUndoRecord> r) { record = std::move(r); };
        const TImportChange change =
            EnterImportedEntries(reg.doc, MakeImportEntries(reg.doc.Table(), txns, reg.settings.DefaultCategory()));
        QCOMPARE(reg.fileLines(), lines);  // saved
        QVERIFY(!reg.doc.Dirty());
        // One insert at the end, one change notice, no reset.
        QCOMPARE(reg.recorder.resets, 0);
        QCOMPARE(reg.recorder.inserts.size(), 1);
        QCOMPARE(reg.recorder.changes.size(), 1);
        QCOMPARE(reg.doc.Row(), change.rows.back());

        // One undo step takes it all back, and redoes it.
        QVERIFY(record);
        QCOMPARE(record->Name(), QStringLiteral("Import"));
        const QByteArray imported = reg.bytes();
        reg.doc.UndoRecord(*record);
        QCOMPARE(reg.bytes(), before);
        reg.doc.RedoRecord(*record);
        QCOMPARE(reg.bytes(), imported);
    }

    void emptyRegister()
    {
        Register reg(std::nullopt);
        std::unique_ptr<TUndoRecord> record;
        reg.doc.OnRecorded = [&](std::unique_ptr<TUndoRecord> r) { record = std::move(r); };
        // Only two of the four are entered: the zero amount and the blank payee are left out. Fee
        // is older than Gift, so the balances run -1.00, then 99.00.
        const TImportChange change = EnterImportedEntries(
            reg.doc, MakeImportEntries(reg.doc.Table(),
                                       {Txn(QDate(2024, 1, 2), 100, QStringLiteral("Gift")),
                                        Txn(QDate(2024, 1, 1), -1, QStringLiteral("Fee")),
                                        Txn(QDate(2024, 1, 3), 0, QStringLiteral("Nothing")),
                                        Txn(QDate(2024, 1, 3), -1, QStringLiteral(" "))},
                                       QString()));
        QCOMPARE(reg.fileLines(), (QStringList{"2024-01-01,,,Fee,,1.00,,-1.00", "2024-01-02,,,Gift,,,100.00,99.00"}));
        // An empty register still shows one blank row, and the first entry goes into it instead of
        // being inserted beside it.
        QVERIFY(change.filledBlankRow);
        QVERIFY(record);
        reg.doc.UndoRecord(*record);
        // The count includes the header, row 0. Undo must empty the blank row again, not remove
        // it, which leaves two rows.
        QCOMPARE(reg.doc.Table().RowCount(), 2);
        QCOMPARE(reg.cell(colDate, 1), QString());
        QCOMPARE(reg.cell(colDesc, 1), QString());
    }

    void failedSaveKeepsEntries()
    {
        Register reg(kRegister);
        reg.breakSaving();
        QVERIFY_THROWS_EXCEPTION(EFileError, EnterImportedEntries(reg.doc, MakeImportEntries(reg.doc.Table(),
                                     {Txn(QDate(2024, 3, 1), -1, QStringLiteral("X"))}, QString())));
        QCOMPARE(reg.doc.Table().RowCount(), 5);
        QVERIFY(reg.doc.Dirty());
    }

    // --- import rules -----------------------------------------------------------

    // The rules file as a person writes it by hand, and as the program writes it.
    void rulesFile()
    {
        Register reg(kRegister);
        TImportRulesFile file(reg.path);
        QCOMPARE(file.Path(), QFileInfo(reg.path).absolutePath() + QStringLiteral("/Home.rules"));
        file.Load();
        QVERIFY(file.Rules().rules.empty());
        WriteBytes(file.Path(), "# my rules\n\nledgerbox import rules 1\nCONTAINS grocery  =>  Food\n"
                                "starts with AMZN Mktp => Shopping => Amazon\n# done\nequals ACME PAYROLL => Income\n");
        file.Load();
        const std::vector<TImportRule> expected = {
            {TRuleMatch::Contains, QStringLiteral("grocery"), QStringLiteral("Food"), QString()},
            {TRuleMatch::StartsWith, QStringLiteral("AMZN Mktp"), QStringLiteral("Shopping"), QStringLiteral("Amazon")},
            {TRuleMatch::Equals, QStringLiteral("ACME PAYROLL"), QStringLiteral("Income"), QString()}};
        QCOMPARE(file.Rules().rules, expected);
        TImportRules rules = file.Rules();
        rules.rules.pop_back();
        file.Save(rules);
        QCOMPARE(ReadBytes(file.Path()), QByteArray("ledgerbox import rules 1\ncontains grocery => Food\n"
                                                    "starts with AMZN Mktp => Shopping => Amazon\n"));
        // A version made by another program since is not written over.
        WriteBytes(file.Path(), "ledgerbox import rules 1\ncontains tea => Drinks\n");
        QVERIFY_THROWS_EXCEPTION(ESideFileChanged, file.Save(rules));
        QCOMPARE(file.Rules().rules.size(), size_t(2));
        file.Load();
        file.Save(TImportRules());
        QVERIFY(!QFile::exists(file.Path()));
    }

    void rulesFileErrors_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");  // after the file's path
        QTest::newRow("no version line") << QByteArray("contains a => b\n")
                                         << ", line 1: the first line must be \"ledgerbox import rules 1\".";
        QTest::newRow("unknown match") << QByteArray("ledgerbox import rules 1\n\nends with a => b\n")
                                       << ", line 3: a rule starts with \"contains\", \"starts with\" or \"equals\".";
        QTest::newRow("no category") << QByteArray("ledgerbox import rules 1\ncontains a\n")
                                     << ", line 2: a rule is TEXT => CATEGORY, optionally followed by => DESCRIPTION.";
        QTest::newRow("blank category") << QByteArray("ledgerbox import rules 1\ncontains a =>  \n")
                                        << ", line 2: a rule needs both the text to look for and a category.";
    }
    void rulesFileErrors()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        Register reg(kRegister);
        TImportRulesFile file(reg.path);
        WriteBytes(file.Path(), bytes);
        try {
            file.Load();
            QFAIL("no error");
        } catch (const EFileError &e) {
            QCOMPARE(e.message(), QStringLiteral("Cannot read ") + file.Path() + message);
        }
    }

    // Rules give categories and cleaner descriptions, before the file's own
    // category and the register's; an entry imported under its cleaner
    // description is still found.
    void rulesApplied()
    {
        Register reg(kRegister, false);
        TImportRules rules;
        rules.rules = {{TRuleMatch::StartsWith, QStringLiteral("corner  grocery"), QStringLiteral("Groceries"),
                        QStringLiteral("Corner Grocery")},
                       {TRuleMatch::Contains, QStringLiteral("payroll"), QStringLiteral("Income"), QString()},
                       {TRuleMatch::Equals, QStringLiteral("check"), QStringLiteral("Never"), QString()}};
        std::vector<TBankTxn> txns = {Txn(QDate(2024, 1, 15), -42.17, QStringLiteral("CORNER GROCERY #1234")),
                                      Txn(QDate(2024, 1, 16), -42.17, QStringLiteral("CORNER GROCERY #1234")),
                                      Txn(QDate(2024, 1, 31), 2500, QStringLiteral("ACME PAYROLL")),
                                      Txn(QDate(2024, 2, 1), -9, QStringLiteral("Check 1043"))};
        txns[2].category = QStringLiteral("Salary");
        const auto kinds = FindDuplicates(reg.doc.Table(), txns, {}, &rules);
        QCOMPARE(kinds, (std::vector<TDuplicateKind>{TDuplicateKind::InRegister, TDuplicateKind::None,
                                                     TDuplicateKind::None, TDuplicateKind::None}));
        const auto entries = MakeImportEntries(reg.doc.Table(), txns, QStringLiteral("Misc"), &rules);
        QCOMPARE(entries[0].rule, 0);
        QCOMPARE(entries[2].rule, 1);
        QCOMPARE(entries[3].rule, -1);
        EnterImportedEntries(reg.doc, {entries[1], entries[2], entries[3]});
        QCOMPARE(reg.fileLines(), (QStringList{kRegister[0], kRegister[1], kRegister[2],
                                               R"(2024-01-16,,Groceries,"Corner Grocery",,42.17,,885.66)",
                                               R"(2024-01-31,,Income,"ACME PAYROLL",,,"2,500.00","3,385.66")",
                                               R"(2024-02-01,,Misc,"Check 1043",,9.00,,"3,376.66")"}));
    }

    void offeredRuleText_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("text");
        QTest::newRow("store number") << "CORNER GROCERY #1234 SPRINGFIELD" << "CORNER GROCERY";
        QTest::newRow("plain") << "  Acme   Payroll " << "Acme Payroll";
        QTest::newRow("digits first") << "7-ELEVEN 0042" << "7-ELEVEN 0042";
    }
    void offeredRuleText()
    {
        QFETCH(QString, description);
        QTEST(OfferedRuleText(description), "text");
    }

    // Loose guard against growth with columns times columns: a wide file of
    // sparse number columns, where a pair of columns is seldom filled in the
    // same record.
    void wideLayoutDetection()
    {
        const int cols = 200, rows = 2000;
        QString text = QStringLiteral("Date,Text");
        for (int c = 2; c < cols; ++c)
            text += QStringLiteral(",N%1").arg(c);
        text += QLatin1Char('\n');
        quint32 seed = 12345;
        auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 8; };
        for (int r = 0; r < rows; ++r) {
            QStringList cells(cols);
            cells[0] = QDate(2024, 1, 1).addDays(r % 300).toString(Qt::ISODate);
            cells[1] = QStringLiteral("Shop #%1").arg(r);
            // The last record fills every column, so no pair is found early.
            for (int c = 2; r == rows - 1 && c < cols; ++c)
                cells[c] = QStringLiteral("1.50");
            for (int k = 0; k < 4; ++k)
                cells[2 + int(next() % quint32(cols - 2))] = QStringLiteral("%1.%2").arg(next() % 900).arg(10 + next() % 90);
            text += cells.join(QLatin1Char(',')) + QLatin1Char('\n');
        }
        const TCsvTable table = SplitCsv(text, QLatin1Char(','));
        QElapsedTimer timer;
        timer.start();
        const TCsvLayout layout = DetectCsvLayout(table);
        const qint64 ms = timer.elapsed();
        qInfo("layout detection, %d columns x %d rows: %lld ms", cols, rows, ms);
        QCOMPARE(layout.dateCol, 0);
        QCOMPARE(layout.descCol, 1);
        SPEED_GUARD(ms < 3000, qPrintable(QString::number(ms)));
    }

    // Loose guard against quadratic work: many entries into a large register.
    void manyEntries()
    {
        QStringList lines = PaymentLines(100000);
        Register reg(lines);
        std::vector<TBankTxn> txns;
        // The dates step back a day at a time and start over after 300, so they are unsorted and
        // many entries share a day. The running number makes each payee unique, so none is a
        // duplicate.
        for (int i = 0; i < 10000; ++i)
            txns.push_back(Txn(QDate(2025, 12, 31).addDays(-(i % 300)), -1, QStringLiteral("Import%1").arg(i)));
        QElapsedTimer timer;
        // Started after the test data is built, so only the duplicate search, the entering and the
        // check between them are timed.
        timer.start();
        const auto kinds = FindDuplicates(reg.doc.Table(), txns, {});
        QCOMPARE(std::count(kinds.begin(), kinds.end(), TDuplicateKind::None), 10000);
        const TImportChange change = EnterImportedEntries(reg.doc, MakeImportEntries(reg.doc.Table(), txns, QString()));
        QCOMPARE(int(change.rows.size()), 10000);
        QCOMPARE(reg.doc.Table().RowCount(), 110001);
        // Every old and new entry is a payment of 1.00, so the last row, 110000, must show minus
        // 110000. One balance missed on the way would show here.
        QCOMPARE(reg.cell(colBalance, 110000), AmountText(-110000 * kAmountUnit));
        SPEED_GUARD(timer.elapsed() < 20000, qPrintable(QString::number(timer.elapsed())));
    }
};

// Runs with a core application, without a GUI. The moc file included next is needed because the
// Q_OBJECT class is defined in a source file, not in a header.
QTEST_GUILESS_MAIN(TestImport)
#include "tst_import.moc"
