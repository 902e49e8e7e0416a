// SPDX-License-Identifier: GPL-3.0-or-later
// Text shaping and Boolean setting texts.
#include "support/Bool.h"
#include "support/Strings.h"

#include <QLocale>
#include <QtTest>
#include <climits>

// Pins down the edge cases of the small text helpers and of the conversion between Boolean values
// and setting texts. Most tests are pairs: a _data slot fills a table of inputs and expected
// results, and the slot of the same name runs once per row. The helpers are plain functions and
// the rows share no state, so order does not matter; only the locale test changes something
// global, and it puts it back before checking.
class TestStrings : public QObject {
    Q_OBJECT

private slots:
    void stripNonDigits_data();
    void stripNonDigits();
    void blankText_data();
    void blankText();
    void firstNonBlank_data();
    void firstNonBlank();
    void tailText_data();
    void tailText();
    void abbreviate_data();
    void abbreviate();
    void pad_data();
    void pad();
    void spaces();
    void trimBlanks_data();
    void trimBlanks();

    void boolToSetting();
    void settingToBool_data();
    void settingToBool();
    void settingToBoolIgnoresLocale();
    void ifThenInt();
};

void TestStrings::stripNonDigits_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("date") << "2024-05-17" << "20240517";
    QTest::newRow("dash only") << "-" << "";
    QTest::newRow("empty") << "" << "";
    // Only ASCII digits count: Arabic-Indic and full-width digits go.
    QTest::newRow("non-ASCII digits") << QString::fromUtf8("1\u0663\uFF125") << "15";
    // The sign, separators and decimal point all go, so the result is bare digits and no longer an
    // amount.
    QTest::newRow("amount") << " (1,234.50) " << "123450";
}

void TestStrings::stripNonDigits()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(StripNonDigits(text), expected);
}

// Blank here means the space and the control characters below it. That differs from
// QChar::isSpace(), which accepts the no-break space and rejects U+0001, so swapping it in would
// break these rows.
void TestStrings::blankText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("blank");
    QTest::newRow("empty") << "" << true;
    QTest::newRow("tabs and blanks") << " \t \t " << true;
    QTest::newRow("control characters") << QString::fromUtf8("\r\n\x01\x1f ") << true;
    QTest::newRow("no-break space") << QString(QChar(0x00A0)) << false;
    QTest::newRow("DEL") << QString(QChar(0x7F)) << false;
    QTest::newRow("letter after blanks") << "   x" << false;
}

void TestStrings::blankText()
{
    QFETCH(QString, text);
    QFETCH(bool, blank);
    QCOMPARE(IsBlank(text), blank);
}

void TestStrings::firstNonBlank_data()
{
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<QString>("expected");
    QTest::newRow("second") << QStringList{" ", "x=1"} << "x=1";
    QTest::newRow("all blank") << QStringList{" ", ""} << "";
    QTest::newRow("empty list") << QStringList{} << "";
    // The text comes back as it stands, blanks included; blankness only decides which item is
    // chosen.
    QTest::newRow("not trimmed") << QStringList{"\t", " a ", "b"} << " a ";
}

void TestStrings::firstNonBlank()
{
    QFETCH(QStringList, list);
    QFETCH(QString, expected);
    QCOMPARE(FirstNonBlank(list), expected);
}

// A positive n keeps the last n characters, a negative one drops -n from the front: -2 on abcdef
// leaves cdef. Counts beyond the length are clamped to the whole text or to nothing.
void TestStrings::tailText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("expected");
    QTest::newRow("negative drops front") << "abcdef" << -2 << "cdef";
    QTest::newRow("zero") << "abcdef" << 0 << "";
    QTest::newRow("longer than text") << "abc" << 9 << "abc";
    QTest::newRow("exact length") << "abc" << 3 << "abc";
    QTest::newRow("last two") << "abcdef" << 2 << "ef";
    QTest::newRow("drop all") << "abc" << -3 << "";
    QTest::newRow("drop more than all") << "abc" << -7 << "";
    // -INT_MIN does not fit in an int, so the count cannot simply be negated.
    QTest::newRow("INT_MIN") << "abc" << INT_MIN << "";
    QTest::newRow("INT_MAX") << "abc" << INT_MAX << "abc";
}

void TestStrings::tailText()
{
    QFETCH(QString, text);
    QFETCH(int, n);
    QFETCH(QString, expected);
    QCOMPARE(TailText(text, n), expected);
}

// The width includes the three dots, so width 8 leaves 5 characters of the text. A text that
// already fits is returned unchanged.
void TestStrings::abbreviate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("w");
    QTest::addColumn<bool>("cutAtEnd");
    QTest::addColumn<QString>("expected");
    QTest::newRow("cut end") << "abcdefghij" << 8 << true << "abcde...";
    QTest::newRow("cut start") << "abcdefghij" << 8 << false << "...fghij";
    QTest::newRow("short, end") << "abc" << 8 << true << "abc";
    QTest::newRow("short, start") << "abc" << 8 << false << "abc";
    QTest::newRow("exact width") << "abcdefgh" << 8 << true << "abcdefgh";
    QTest::newRow("width 3, end") << "abcdef" << 3 << true << "...";
    QTest::newRow("width 3, start") << "abcdef" << 3 << false << "...";
    // The dots are never shortened, so below width 3 the result is wider than asked for.
    QTest::newRow("width 1, end") << "abcdef" << 1 << true << "...";
    // Below 3 the start cut drops the first 3 - w characters.
    QTest::newRow("width 1, start") << "abcdef" << 1 << false << "...cdef";
    // 3 - 0 drops abc and leaves def, the same as TailText() with n = w - 3. For INT_MIN that
    // subtraction would overflow an int, which the next rows cover.
    QTest::newRow("width 0, start") << "abcdef" << 0 << false << "...def";
    QTest::newRow("very negative, start") << "abcdef" << INT_MIN << false << "...";
    QTest::newRow("very negative, end") << "abcdef" << INT_MIN << true << "...";
}

void TestStrings::abbreviate()
{
    QFETCH(QString, text);
    QFETCH(int, w);
    QFETCH(bool, cutAtEnd);
    QFETCH(QString, expected);
    QCOMPARE(Abbreviate(text, w, cutAtEnd), expected);
}

// A positive width is exact: shorter texts are filled and longer ones cut. A negative width is
// only a minimum of -w characters, so it fills but never cuts. PadLeft() fills and cuts at the
// front, PadRight() at the end.
void TestStrings::pad_data()
{
    QTest::addColumn<bool>("left");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("w");
    QTest::addColumn<QChar>("fill");
    QTest::addColumn<QString>("expected");
    const QChar sp(' ');
    QTest::newRow("left fills") << true << "abc" << 5 << QChar('0') << "00abc";
    QTest::newRow("left cuts, keeps end") << true << "abcdef" << 4 << sp << "cdef";
    QTest::newRow("left negative never cuts") << true << "abcdef" << -4 << sp << "abcdef";
    QTest::newRow("left negative fills") << true << "ab" << -4 << QChar('.') << "..ab";
    QTest::newRow("left zero") << true << "abc" << 0 << sp << "";
    QTest::newRow("left exact") << true << "abc" << 3 << sp << "abc";
    QTest::newRow("right cuts, keeps start") << false << "abcdef" << 4 << sp << "abcd";
    QTest::newRow("right negative fills") << false << "ab" << -4 << QChar('.') << "ab..";
    QTest::newRow("right fills") << false << "ab" << 4 << sp << "ab  ";
    QTest::newRow("right negative never cuts") << false << "abcdef" << -4 << sp << "abcdef";
    QTest::newRow("right zero") << false << "abc" << 0 << sp << "";
}

void TestStrings::pad()
{
    QFETCH(bool, left);
    QFETCH(QString, text);
    QFETCH(int, w);
    QFETCH(QChar, fill);
    QFETCH(QString, expected);
    QCOMPARE(left ? PadLeft(text, w, fill) : PadRight(text, w, fill), expected);
}

void TestStrings::spaces()
{
    QCOMPARE(Spaces(3), QStringLiteral("   "));
    QCOMPARE(Spaces(0), QString());
    // A negative count gives an empty text. QString compares null and empty as equal, so these
    // checks do not tell the two apart.
    QCOMPARE(Spaces(-5), QString());
}

void TestStrings::trimBlanks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("both ends") << " \t a b \r\n" << "a b";
    QTest::newRow("all blank") << " \t " << "";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("nothing to trim") << "ab" << "ab";
    // The no-break space at the front stays while the ordinary space at the end goes, the same
    // notion of blank as in IsBlank().
    QTest::newRow("no-break space kept") << QString(QChar(0xA0)) + "a " << QString(QChar(0xA0)) + "a";
    QTest::newRow("control characters") << QString::fromUtf8("\x01x\x1f") << "x";
}

void TestStrings::trimBlanks()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(TrimBlanks(text), expected);
    // The QStringView overload has to agree with the QString one on every row.
    QCOMPARE(TrimBlanks(QStringView(text)).toString(), expected);
}

void TestStrings::boolToSetting()
{
    QCOMPARE(BoolToSetting(true), QStringLiteral("1"));
    QCOMPARE(BoolToSetting(false), QStringLiteral("0"));
    // The default is the opposite of the expected value, so falling back to it would fail the
    // test.
    QCOMPARE(SettingToBool(BoolToSetting(true), false), true);
    QCOMPARE(SettingToBool(BoolToSetting(false), true), false);
}

// Apart from the two empty rows, each default is the opposite of the expected result, so a row
// passes only if the text itself was understood. Only a truly empty text takes the default;
// unknown words and malformed numbers give false.
void TestStrings::settingToBool_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("def");
    QTest::addColumn<bool>("expected");
    QTest::newRow("empty keeps true default") << "" << true << true;
    QTest::newRow("empty keeps false default") << "" << false << false;
    QTest::newRow("0") << "0" << true << false;
    QTest::newRow("no") << "no" << true << false;
    QTest::newRow("Never") << "Never" << true << false;
    QTest::newRow("False") << "False" << true << false;
    QTest::newRow("Y") << "Y" << false << true;
    QTest::newRow("yes") << "yes" << false << true;
    QTest::newRow("True") << "True" << false << true;
    QTest::newRow("2") << "2" << false << true;
    QTest::newRow("+") << "+" << false << true;
    QTest::newRow("*") << "*" << false << true;
    QTest::newRow("abc") << "abc" << true << false;
    QTest::newRow("off") << "off" << true << false;
    QTest::newRow("00") << "00" << true << false;
    QTest::newRow("-1") << "-1" << false << true;
    // Blanks around a number are accepted, but not before a word: the last row, a blank and then
    // yes, gives false.
    QTest::newRow(" 1") << " 1" << false << true;
    QTest::newRow("-0") << "-0" << true << false;
    QTest::newRow("0.5") << "0.5" << false << true;
    QTest::newRow(".5 with blanks") << "\t.5 " << false << true;
    QTest::newRow("0.000") << "0.000" << true << false;
    QTest::newRow("0e5") << "0e5" << true << false;
    // As a double this underflows to zero, yet the setting must be true, so the digits decide and
    // not the converted value.
    QTest::newRow("0.1e-400 (tiny, not zero)") << "0.1e-400" << false << true;
    QTest::newRow("-0.0E+3") << "-0.0E+3" << true << false;
    QTest::newRow("comma decimal") << "0,5" << true << false;
    // An exponent without digits makes the whole text malformed, so the 0.5 in front of it does
    // not count.
    QTest::newRow("exponent without digits") << "0.5e" << true << false;
    QTest::newRow("lone dot") << "." << true << false;
    QTest::newRow("lone sign") << "-" << true << false;
    QTest::newRow("blank only") << "  " << true << false;
    QTest::newRow("inf") << "inf" << true << false;
    QTest::newRow("blank then letter") << " yes" << true << false;
}

void TestStrings::settingToBool()
{
    QFETCH(QString, text);
    QFETCH(bool, def);
    QFETCH(bool, expected);
    QCOMPARE(SettingToBool(text, def), expected);
}

void TestStrings::settingToBoolIgnoresLocale()
{
    const QLocale saved;
    // German uses the comma as its decimal sign, so locale-aware parsing would swap the two
    // results below.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const bool point = SettingToBool(QStringLiteral("0.5"), false);
    const bool comma = SettingToBool(QStringLiteral("0,5"), true);
    // Restored before the checks, because a failed QVERIFY returns at once and would leave the
    // German locale set for later tests.
    QLocale::setDefault(saved);
    QVERIFY(point);
    QVERIFY(!comma);
}

void TestStrings::ifThenInt()
{
    // The two values differ, so swapped branches would show.
    QCOMPARE(IfThenInt(true, 3, 7), 3);
    QCOMPARE(IfThenInt(false, 3, 7), 7);
}

QTEST_GUILESS_MAIN(TestStrings)
#include "tst_strings.moc"
