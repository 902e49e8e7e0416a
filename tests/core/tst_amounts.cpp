// SPDX-License-Identifier: GPL-3.0-or-later
// Amounts: reading amount text (rounding, grouping, unreadable text, the
// limits of the count), writing it, exact and saturating arithmetic, and
// RecalcBalances with its multi-category check.
#include "RegisterFixture.h"
#include "register/Amounts.h"
#include "register/RegisterDoc.h"
#include "shell/Settings.h"
#include "TestSupport.h"

#include <QLocale>
#include <QtTest>

using TRows = QList<QStringList>;

namespace {

// Also marks the rows where ParseAmount must return false, so readAmount_data cannot hold a text
// that really means -1.00.
constexpr TAmount kUnreadable = kUnreadableAmount;

// An entry row: date, category, description, payment, deposit.
QStringList Entry(const QString &date, const QString &cat, const QString &desc, const QString &payment,
                  const QString &deposit)
{
    // Fills the eight columns in table order. Check number and mark hold one space, as blank cells
    // do in a register line, and the balance stays empty until it is computed.
    return {date, QStringLiteral(" "), cat, desc, QStringLiteral(" "), payment, deposit, QString()};
}

// A document with the default settings whose register file, Home.lb in a
// temporary folder, is not written yet.
struct UnsavedRegister {
    // The order of the members matters: path is made from dir, and doc is built over settings. The
    // prompts come first so that they are installed before the document exists and outlive it.
    FakePrompts prompts;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Home.lb"));
    TSettings settings;
    TRegisterDoc doc{settings};

    UnsavedRegister()
    {
        settings.AssignDefaults();
        settings.SetLastFile(path);
    }
    // Puts the rows into the table, as changes still to be saved.
    void fill(const TRows &rows)
    {
        doc.Table().SetRowCount(int(rows.size()) + 1);
        for (int r = 0; r < rows.size(); ++r)
            doc.Table().SetRowCells(r + 1, rows.at(r));
        doc.SetDirty(true);
    }
};

} // namespace

class TestAmounts : public QObject {
    Q_OBJECT

private slots:
    void readAmount_data();
    void readAmount();
    void readAmountQuickPathAgrees();
    void amountTextShape_data();
    void amountTextShape();
    void writeAmount_data();
    void writeAmount();
    void separatorsIgnoreLocale();
    void arithmetic_data();
    void arithmetic();

    void balances_data();
    void balances();
    void multiCategoryCheck_data();
    void multiCategoryCheck();
    void multiCategoryMessageAfterSave();
};

void TestAmounts::readAmount_data()
{
    // Counts are in ten-thousandths: "12.00" is expected as 120000 and ".25" as 2500.
    QTest::addColumn<QString>("text");
    QTest::addColumn<TAmount>("count");

    QTest::newRow("plain") << "12.00" << TAmount(120000);
    QTest::newRow("thousands") << "1,234.56" << TAmount(12345600);
    // Commas are dropped wherever they stand, with no check of the grouping: "1,2,3" reads as 123
    // and "1,5" as 15.
    QTest::newRow("every comma dropped") << "1,2,3" << TAmount(1230000);
    QTest::newRow("comma is never decimal") << "1,5" << TAmount(150000);
    QTest::newRow("negative") << "-12.34" << TAmount(-123400);
    QTest::newRow("plus") << "+7" << TAmount(70000);
    QTest::newRow("spaces around") << "  5.5  " << TAmount(55000);
    QTest::newRow("no integer digits") << ".25" << TAmount(2500);
    QTest::newRow("no decimals after point") << "3." << TAmount(30000);
    // The exponent shifts the point before the count is taken: 1.5E3 is 1500, and 125e-2 is 1.25,
    // a count of 12500.
    QTest::newRow("exponent") << "1.5E3" << TAmount(15000000);
    QTest::newRow("negative exponent") << "125e-2" << TAmount(12500);
    QTest::newRow("four decimals exact") << "0.1234" << TAmount(1234);
    // Beyond the fourth decimal: to the nearest, an exact half to even.
    QTest::newRow("half down to even") << "0.00005" << TAmount(0);
    // 0.00015 is 1.5 counts and goes up to the even 2, while 0.00025 is 2.5 counts and goes down
    // to the same 2. One more digit, as in 0.000250001, breaks the tie and gives 3.
    QTest::newRow("half up to even") << "0.00015" << TAmount(2);
    QTest::newRow("half stays even") << "0.00025" << TAmount(2);
    QTest::newRow("above half") << "0.000250001" << TAmount(3);
    QTest::newRow("below half") << "0.00014999" << TAmount(1);
    QTest::newRow("negative half to even") << "-0.00015" << TAmount(-2);
    QTest::newRow("half of 1.0000") << "1.00005" << TAmount(10000);
    QTest::newRow("tiny") << "0.0000001" << TAmount(0);
    // A zero stays zero whatever its exponent, so the size of the exponent alone must not make the
    // text unreadable.
    QTest::newRow("zero with any exponent") << "0e999999999" << TAmount(0);
    QTest::newRow("huge negative exponent") << "1e-999999999" << TAmount(0);
    QTest::newRow("minus zero") << "-0.00" << TAmount(0);
    QTest::newRow("leading zeros") << "000000000000000000000000012.5" << TAmount(125000);
    // The digit stands in the 51st decimal place, and the exponent 55 brings the value to 10000.
    // Neither the long row of zeros nor the exponent may be judged without the other.
    QTest::newRow("zeros after the point, large exponent")
        << QStringLiteral("0.") + QString(50, u'0') + QStringLiteral("1e55") << TAmount(100000000);
    QTest::newRow("many digits rounding") << QStringLiteral("2.00015") + QString(100, u'0') + u'1'
                                          << TAmount(20002);
    // The limits of the count.
    QTest::newRow("largest") << "922,337,203,685,477.5807" << kAmountMax;
    // The count is a signed 64-bit number, so the negative side reaches one step further, to
    // ...5808 against ...5807.
    QTest::newRow("smallest") << "-922337203685477.5808" << kAmountMin;
    // This is ...5806.9 counts, which rounds up to the limit and still fits.
    QTest::newRow("largest by rounding") << "922337203685477.58069" << kAmountMax;
    QTest::newRow("one beyond the largest") << "922337203685477.5808" << kUnreadable;
    // This is ...5807.5 counts. The tie goes to the even ...5808, one too many, so the range has
    // to be checked after rounding.
    QTest::newRow("rounds beyond the largest") << "922337203685477.58075" << kUnreadable;
    QTest::newRow("one beyond the smallest") << "-922337203685477.5809" << kUnreadable;
    QTest::newRow("exponent beyond") << "1e15" << kUnreadable;
    // 1e14 makes a count of 10 to the 18th, which fits below about 9.22 times 10 to the 18th; 1e15
    // makes ten times that and does not.
    QTest::newRow("exponent within") << "1e14" << TAmount(1000000000000000000);
    QTest::newRow("20 digits") << "99999999999999999999" << kUnreadable;
    QTest::newRow("huge exponent") << "1e999999999999999999" << kUnreadable;
    // Unreadable text counts as -1.00.
    QTest::newRow("empty") << "" << kUnreadable;
    QTest::newRow("blank") << " " << kUnreadable;
    QTest::newRow("dollar sign") << "$12.00" << kUnreadable;
    QTest::newRow("CR suffix") << "12.00 CR" << kUnreadable;
    QTest::newRow("space inside") << "1 000" << kUnreadable;
    // Spaces around a number are skipped, but other white space makes the text unreadable.
    QTest::newRow("tab is no space") << "\t5" << kUnreadable;
    QTest::newRow("two points") << "1.2.3" << kUnreadable;
    QTest::newRow("two signs") << "--1" << kUnreadable;
    QTest::newRow("sign only") << "-" << kUnreadable;
    QTest::newRow("point only") << "." << kUnreadable;
    QTest::newRow("exponent without digits") << "1e" << kUnreadable;
    QTest::newRow("exponent only") << "e5" << kUnreadable;
    // Once the commas are dropped nothing is left, which counts as empty text and not as zero.
    QTest::newRow("only commas") << ",,," << kUnreadable;
    // Unicode also classes these characters as digits, so a reader that used QChar::isDigit would
    // let them through. The digits meant are 0 to 9 in ASCII.
    QTest::newRow("other digits") << QStringLiteral("\u0661\u0662") << kUnreadable;
    QTest::newRow("fullwidth digit") << QStringLiteral("\uff15") << kUnreadable;
    QTest::newRow("infinity") << "inf" << kUnreadable;
}

void TestAmounts::readAmount()
{
    QFETCH(QString, text);
    QFETCH(TAmount, count);
    QCOMPARE(ReadAmountText(text), count);
    // No row expects this value, so a ParseAmount that returned true without storing a result
    // would be noticed.
    TAmount parsed = 12345;
    // ParseAmount is given the text without commas, as ReadAmountText handles those: "1,234.56"
    // goes in as "1234.56".
    const bool ok = ParseAmount(QString(text).remove(u','), parsed);
    QCOMPARE(ok, count != kUnreadable);
    if (ok)
        QCOMPARE(parsed, count);
}

void TestAmounts::writeAmount_data()
{
    // text is the grouped form from AmountText and plain is the same amount without commas from
    // AmountTextPlain.
    QTest::addColumn<TAmount>("count");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("plain");

    QTest::newRow("zero") << TAmount(0) << "0.00" << "0.00";
    QTest::newRow("one cent") << TAmount(100) << "0.01" << "0.01";
    QTest::newRow("minus one") << TAmount(-10000) << "-1.00" << "-1.00";
    QTest::newRow("999.99") << TAmount(9999900) << "999.99" << "999.99";
    QTest::newRow("one thousand") << TAmount(10000000) << "1,000.00" << "1000.00";
    QTest::newRow("1,234.50") << TAmount(12345000) << "1,234.50" << "1234.50";
    QTest::newRow("a million") << TAmount(10000000000) << "1,000,000.00" << "1000000.00";
    QTest::newRow("negative thousands") << TAmount(-12345678900) << "-1,234,567.89" << "-1234567.89";
    // Rounded to cents, an exact half to the even cent, the sign on the result.
    QTest::newRow("1.0050 to 1.00") << TAmount(10050) << "1.00" << "1.00";
    // 10150 counts are 101.5 cents, which go to the even 102; the 100.5 cents of the row before go
    // to the even 100.
    QTest::newRow("1.0150 to 1.02") << TAmount(10150) << "1.02" << "1.02";
    QTest::newRow("1.0051 to 1.01") << TAmount(10051) << "1.01" << "1.01";
    QTest::newRow("1.0049 to 1.00") << TAmount(10049) << "1.00" << "1.00";
    QTest::newRow("-1.0150 to -1.02") << TAmount(-10150) << "-1.02" << "-1.02";
    // -40 counts are -0.4 cents and round to zero. The sign has to come from the rounded value, or
    // this would read "-0.00".
    QTest::newRow("-0.0040 has no sign") << TAmount(-40) << "0.00" << "0.00";
    QTest::newRow("-0.0050 has no sign") << TAmount(-50) << "0.00" << "0.00";
    QTest::newRow("-0.0150 to -0.02") << TAmount(-150) << "-0.02" << "-0.02";
    // 99999.5 cents round to 100000, which adds a digit, so the commas can be placed only after
    // rounding.
    QTest::newRow("carry into thousands") << TAmount(9999950) << "1,000.00" << "1000.00";
    QTest::newRow("largest") << kAmountMax << "922,337,203,685,477.58" << "922337203685477.58";
    // The smallest count has no positive counterpart in 64 bits, so the text cannot be made by
    // simply negating it.
    QTest::newRow("smallest") << kAmountMin << "-922,337,203,685,477.58" << "-922337203685477.58";
}

void TestAmounts::writeAmount()
{
    QFETCH(TAmount, count);
    QFETCH(QString, text);
    QFETCH(QString, plain);
    QCOMPARE(AmountText(count), text);
    QCOMPARE(AmountTextPlain(count), plain);
    // The longest text in the table is that of the smallest amount, with 23 characters, so the
    // buffer must hold at least that many.
    char16_t buf[kAmountTextMax];
    QCOMPARE(AmountTextInto(count, buf).toString(), text);
    // A Payment cell of fewer than four characters is taken as a deposit. The shortest written
    // amount, "0.00", just reaches four, so a payment that was written stays a payment.
    QVERIFY(text.size() >= 4);
    QVERIFY(IsPaymentText(text));
    // What is written reads back as the rounded amount.
    QCOMPARE(ReadAmountText(text), RoundToCents(count));
}

void TestAmounts::separatorsIgnoreLocale()
{
    // Keeps the default locale for putting back. The German one swaps the two separators and would
    // give "1.234,57" if the amount functions followed it.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString written = AmountText(12345678);
    const TAmount read = ReadAmountText(QStringLiteral("1,234.5678"));
    // Put back before the comparisons, since a failing QCOMPARE leaves the function and the tests
    // after it would run with the German locale.
    QLocale::setDefault(before);
    QCOMPARE(written, QStringLiteral("1,234.57"));
    QCOMPARE(read, TAmount(12345678));
}

void TestAmounts::arithmetic_data()
{
    QTest::addColumn<TAmount>("a");
    QTest::addColumn<TAmount>("b");
    QTest::addColumn<TAmount>("sum");
    QTest::addColumn<TAmount>("difference");

    QTest::newRow("exact cents") << TAmount(100) << TAmount(200) << TAmount(300) << TAmount(-100);
    QTest::newRow("signs") << TAmount(-5) << TAmount(7) << TAmount(2) << TAmount(-12);
    // Beyond the count the result is held at the limit, never wrapped.
    QTest::newRow("above the largest") << kAmountMax << TAmount(1) << kAmountMax << kAmountMax - 1;
    QTest::newRow("below the smallest") << kAmountMin << TAmount(-1) << kAmountMin << kAmountMin + 1;
    QTest::newRow("subtract below") << kAmountMin << TAmount(1) << kAmountMin + 1 << kAmountMin;
    // Zero minus the smallest would be one above the largest, so the difference is held at the
    // largest.
    QTest::newRow("subtract the smallest") << TAmount(0) << kAmountMin << kAmountMin << kAmountMax;
    // The sum of the two limits is exactly -1 and needs no holding, while their difference is far
    // out of range and is held.
    QTest::newRow("limits cancel") << kAmountMax << kAmountMin << TAmount(-1) << kAmountMax;
}

void TestAmounts::arithmetic()
{
    QFETCH(TAmount, a);
    QFETCH(TAmount, b);
    QFETCH(TAmount, sum);
    QFETCH(TAmount, difference);
    QCOMPARE(AddAmounts(a, b), sum);
    QCOMPARE(SubAmounts(a, b), difference);
    QCOMPARE(NegateAmount(kAmountMin), kAmountMax);
    // The largest count ends in 5807 and the smallest in 5808. Both round to whole cents ending in
    // 5800, hence the 7 and the 8, and both stay in range.
    QCOMPARE(RoundToCents(kAmountMax), kAmountMax - 7);
    QCOMPARE(RoundToCents(kAmountMin), kAmountMin + 8);
    QCOMPARE(RoundToCents(TAmount(-150)), TAmount(-200));
    QCOMPARE(DivideAmount(TAmount(10000), 3), TAmount(3333));
    QCOMPARE(DivideAmount(TAmount(5), 2), TAmount(2));   // 2.5 to even
    QCOMPARE(DivideAmount(TAmount(-7), 2), TAmount(-4)); // -3.5 to even
    // Dividing by zero gives zero instead of stopping the program.
    QCOMPARE(DivideAmount(TAmount(1), 0), TAmount(0));
}

// The balance runs from entry to entry: a payment is subtracted, a deposit added. In the row with
// the payment "5", the cell is too short for a payment and the blank deposit reads as -1.00, so
// the balance is -1.00; the second entry adds 3.00 and gives 2.00.
void TestAmounts::balances_data()
{
    QTest::addColumn<TRows>("rows");
    QTest::addColumn<QStringList>("balances");

    QTest::newRow("payment then deposit") << TRows{Entry("2024-01-01", "Food", "Lunch", "12.00", " "),
                                                  Entry("2024-01-02", "+++", "Pay", " ", "100.00")}
                                          << QStringList{"-12.00", "88.00"};
    // A Payment cell shorter than four characters makes a deposit.
    QTest::newRow("one-character payment is a deposit")
        << TRows{Entry("2024-01-01", "Food", "Lunch", "5", " "), Entry("2024-01-02", "Food", "x", "5", "3.00")}
        << QStringList{"-1.00", "2.00"};
    // An empty Payment cell makes the entry a deposit, and the empty deposit reads as -1.00.
    QTest::newRow("empty register") << TRows{QStringList(8, QString())} << QStringList{"-1.00"};
    // "$12.00" is long enough to be a payment but unreadable, so -1.00 is subtracted and the
    // balance rises to 1.00.
    QTest::newRow("unreadable payment") << TRows{Entry("2024-01-01", "", "x", "$12.00", " ")}
                                        << QStringList{"1.00"};
    QTest::newRow("thousands") << TRows{Entry("2024-01-01", "", "x", " ", "1,234.56"),
                                        Entry("2024-01-02", "", "y", " ", "998,765.44")}
                               << QStringList{"1,234.56", "1,000,000.00"};
    // The running counts are 50, 100 and 150, shown as 0.00, 0.01 and 0.02. Carrying on from the
    // rounded text would leave the balance at 0.00 throughout.
    QTest::newRow("extra decimals kept, shown rounded")
        << TRows{Entry("2024-01-01", "", "x", " ", "0.005"), Entry("2024-01-02", "", "y", " ", "0.005"),
                 Entry("2024-01-03", "", "z", " ", "0.005")}
        << QStringList{"0.00", "0.01", "0.02"};
    // The second deposit would bring 1.8 times 10 to the 15th, so the balance stops at the largest
    // count. The payment then leaves 7 counts, shown as 0.00.
    QTest::newRow("held at the largest")
        << TRows{Entry("2024-01-01", "", "x", " ", "900,000,000,000,000.00"),
                 Entry("2024-01-02", "", "y", " ", "900,000,000,000,000.00"),
                 Entry("2024-01-03", "", "z", "922,337,203,685,477.58", " ")}
        << QStringList{"900,000,000,000,000.00", "922,337,203,685,477.58", "0.00"};
}

void TestAmounts::balances()
{
    QFETCH(TRows, rows);
    QFETCH(QStringList, balances);
    UnsavedRegister reg;
    reg.fill(rows);

    reg.doc.RecalcBalances();
    QCOMPARE(ColumnOf(reg.doc.Table(), colBalance), balances);
    QVERIFY(!reg.doc.Dirty());
    QCOMPARE(reg.prompts.count(), 0);
    if (rows.size() == 1 && rows.first() == QStringList(8, QString()))
        QCOMPARE(ReadBytes(reg.settings.LastFile()), QByteArray(",,,,,,,-1.00\r\n"));
}

// In these cases the last part after a semicolon decides: it must be a name without an amount,
// which takes what the other parts leave over.
void TestAmounts::multiCategoryCheck_data()
{
    QTest::addColumn<QString>("cat");
    QTest::addColumn<bool>("passes");

    QTest::newRow("part and remainder") << "Food=10;Gas" << true;
    QTest::newRow("blank after semicolon") << "Food=10.00; Home Repair" << true;
    // The first name has no amount either, yet this passes, because the last part is a bare name.
    QTest::newRow("two bare names") << "A;B" << true;
    QTest::newRow("quoted remainder") << "Food=10;\"Home Repair\"" << true;
    QTest::newRow("no semicolon: not examined") << "Food" << true;
    QTest::newRow("no semicolon, with equals") << "Food=10" << true;
    QTest::newRow("space, no semicolon") << "Home Repair" << true;
    QTest::newRow("remainder first") << "Gas;Food=10" << false;
    QTest::newRow("empty remainder") << "Food=10;" << false;
    QTest::newRow("all parts") << "A=1;B=2" << false;
    QTest::newRow("only a semicolon") << ";" << false;
    // The quotes do not hide the amount: the last part is still Gas=5, so no remainder is named.
    QTest::newRow("quoted part last") << "Food=10;\"Gas=5\"" << false;
    QTest::newRow("blank after the last semicolon") << "Food=10; " << false;
}

void TestAmounts::multiCategoryCheck()
{
    QFETCH(QString, cat);
    QFETCH(bool, passes);
    UnsavedRegister reg;
    reg.doc.Table().SetRowCells(1, Entry("2024-01-02", cat, "Groceries", "40.00", " "));
    reg.doc.RecalcBalances();
    // The count is checked first because last() must not be called on an empty list; a failing
    // comparison leaves the function before that.
    QCOMPARE(reg.prompts.count(), passes ? 0 : 1);
    if (!passes)
        QCOMPARE(reg.prompts.last().text,
                 QStringLiteral("The following entries are missing remainder categories:\r\n2024-01-02 Groceries: ")
                     + cat);
}

void TestAmounts::multiCategoryMessageAfterSave()
{
    UnsavedRegister reg;
    reg.fill({Entry("2024-01-01", "Food=10;Gas", "Fuel and snacks", "30.00", " "),
              Entry("2024-01-02", "Food=10;", "Groceries", "40.00", " "),
              Entry("2024-01-03", "+++", "Pay", " ", "500.00"),
              Entry("2024-01-04", "A=1;B=2", "Car", "2.00", " ")});

    const QByteArray expectedFile = "2024-01-01,\" \",Food=10;Gas,\"Fuel and snacks\",\" \",30.00,\" \",-30.00\r\n"
                                    "2024-01-02,\" \",Food=10;,Groceries,\" \",40.00,\" \",-70.00\r\n"
                                    "2024-01-03,\" \",+++,Pay,\" \",\" \",500.00,430.00\r\n"
                                    "2024-01-04,\" \",A=1;B=2,Car,\" \",2.00,\" \",428.00\r\n";
    QByteArray fileAtMessage;
    bool dirtyAtMessage = true;
    reg.prompts.onMessage = [&](const FakePrompts::Message &) {
        fileAtMessage = ReadBytes(reg.path);
        dirtyAtMessage = reg.doc.Dirty();
    };
    reg.doc.RecalcBalances();

    QCOMPARE(reg.prompts.count(), 1);
    QCOMPARE(reg.prompts.last().text, QStringLiteral("The following entries are missing remainder categories:"
                                                     "\r\n2024-01-02 Groceries: Food=10;"
                                                     "\r\n2024-01-04 Car: A=1;B=2"));
    QCOMPARE(reg.prompts.last().caption, QStringLiteral("Multi-Category Errors"));
    QCOMPARE(reg.prompts.last().type, TMsgDlgType::mtError);
    QCOMPARE(reg.prompts.last().buttons, TMsgDlgButtons(mbOK));
    // Saved before the message, the failing cells unchanged.
    QCOMPARE(fileAtMessage, expectedFile);
    QVERIFY(!dirtyAtMessage);
    QCOMPARE(ReadBytes(reg.path), expectedFile);
}

QTEST_GUILESS_MAIN(TestAmounts)
// The quick reading of the usual amount texts must give what the full
// reading gives (every comma removed, then ParseAmount), for UTF-16 and for
// one-byte cell text alike: random texts of the characters an amount is
// made of.
void TestAmounts::readAmountQuickPathAgrees()
{
    const char alphabet[] = " +-0123456789.,,e0";
    quint64 state = 14;
    auto next = [&state] {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return unsigned(state >> 33);
    };
    for (int k = 0; k < 200000; ++k) {
        QByteArray text;
        const unsigned length = next() % 24;
        for (unsigned i = 0; i < length; ++i)
            text.append(alphabet[next() % (sizeof alphabet - 1)]);
        QString stripped = QString::fromLatin1(text);
        stripped.remove(QLatin1Char(','));
        TAmount expected = 0;
        if (!ParseAmount(stripped, expected))
            expected = kUnreadableAmount;
        const QString wide = QString::fromLatin1(text);
        QCOMPARE(ReadAmountText(QStringView(wide)), expected);
        QCOMPARE(ReadAmountText(TCellText(QLatin1StringView(text))), expected);
    }
}

// ReadWrittenAmount tells from the shape of a text what writing the amount
// it reads as and comparing would tell, and reads that amount: the written
// forms, near misses, and random texts of the characters an amount is made
// of.
void TestAmounts::amountTextShape_data()
{
    QTest::addColumn<QString>("text");
    for (const char *t : {"0.00", "0.01", "-0.01", "1,000.00", "-1,234,567.89", "922,337,203,685,477.58",
                          "-922,337,203,685,477.58", "-1.00", "-0.00", "00.00", "01.00", "1000.00", "1,00.00",
                          ",100.00", "100.0", "100.000", "1,000,00.00", "-", ".00", "1.00 ", " 1.00", "+1.00",
                          "999,999,999,999,999,999.00", "99,999,999,999,999,999,999.00", "1,000,000,000,000,000.00", "-922,337,203,685,477.59", "0,100.00", ""})
        QTest::newRow(t) << QString::fromLatin1(t);
    quint64 state = 31;
    auto next = [&state] {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return unsigned(state >> 33);
    };
    const char alphabet[] = "-0123456789.,,0001";
    for (int k = 0; k < 2000; ++k) {
        QString text;
        if (k % 2) {
            // A written amount with one character changed, dropped or added.
            text = AmountText(TAmount(qint64(next()) * next() - qint64(next()) * 3000));
            const int at = int(next() % unsigned(text.size() + 1));
            const QChar c = QLatin1Char(alphabet[next() % (sizeof alphabet - 1)]);
            switch (next() % 4) {
            case 0: text.insert(at, c); break;
            case 1: text.remove(at, 1); break;
            case 2: if (at < text.size()) text[at] = c; break;
            default: break;
            }
        } else {
            for (unsigned i = next() % 12; i > 0; --i)
                text.append(QLatin1Char(alphabet[next() % (sizeof alphabet - 1)]));
        }
        QTest::newRow(qPrintable(QStringLiteral("random %1").arg(k))) << text;
    }
}

void TestAmounts::amountTextShape()
{
    QFETCH(QString, text);
    const TAmount value = ReadAmountText(text);
    const bool written = text == AmountText(value);
    const QByteArray bytes = text.toLatin1();
    for (const TCellText cell : {TCellText(QLatin1StringView(bytes)), TCellText(QStringView(text))}) {
        TAmount read = 12345;
        QCOMPARE(ReadWrittenAmount(cell, read), written);
        QCOMPARE(read, written ? value : TAmount(12345));
    }
}

#include "tst_amounts.moc"
