// SPDX-License-Identifier: GPL-3.0-or-later
// The register file: comma text written and read, lines read into rows,
// LoadRegister (encodings, line breaks, the seven-field upgrade, failed and
// declined loads) and SaveRegister (exact bytes).
#include "register/CommaText.h"
#include "register/RegisterDoc.h"
#include "register/RegisterFile.h"
#include "register/RegisterLine.h"
#include "shell/Settings.h"
#include "support/AppError.h"
#include "support/LineEncoder.h"
#include "support/TextEncoding.h"
#include "TestSupport.h"

#include <QtTest>

using TRows = QList<QStringList>;

namespace {

// Keeps the last text it was given in place of showing it. The start value "(unset)" lets a test
// tell a text that was never sent from one that was sent empty.
class TRecordingView : public TRegisterView {
public:
    void ShowStatus(const QString &text) override { status = text; }
    void SetAppTitle(const QString &text) override { title = text; }
    void ApplyColWidths() override { ++widthsApplied; }
    QString status = QStringLiteral("(unset)");
    QString title = QStringLiteral("(unset)");
    int widthsApplied = 0;
};

// Tests save over their files, so they work on copies and the fixture stays as it is. The old copy
// is removed first because QFile::copy refuses to overwrite. An empty result means the copy
// failed.
QString CopyFixture(const QTemporaryDir &dir, const QString &name)
{
    const QString to = dir.filePath(name);
    QFile::remove(to);
    if (!QFile::copy(Fixture(QStringLiteral("register/") + name), to))
        return QString();
    return to;
}

// A register document with a recording view, as the main window holds it,
// with fake prompts and a temporary folder for its files.
struct TDocFixture {
    // Defaults are set before any load, and the handler notes each path reported as loaded, so a
    // test can also see that no report came.
    TDocFixture()
    {
        settings.AssignDefaults();
        doc.SetView(&view);
        doc.OnFileLoaded = [this](const QString &f) { loaded.append(f); };
    }
    // A copy of the fixture file in the folder; empty when the copy failed.
    QString copy(const QString &name) const { return CopyFixture(dir, name); }
    // A test gives the answer before it calls LoadRegister, then reads count() and last() to see
    // what was asked. A count of 0 shows that no question came up.
    FakePrompts prompts;
    QTemporaryDir dir;
    TSettings settings;
    // Must stay below settings: members are built in the order of declaration, and the document is
    // built from the settings.
    TRegisterDoc doc{settings};
    TRecordingView view;
    QStringList loaded;
};

// Starts at 1 because row 0 holds the column headings. RowCount() includes that row, so three
// entries give a count of 4.
TRows Rows(const TRegisterTable &t)
{
    TRows rows;
    for (int r = 1; r < t.RowCount(); ++r)
        rows.append(t.RowCells(r));
    return rows;
}

// ResetEmpty leaves the headings and one empty row. The row count is then set to the number of
// entries plus one, and entry r goes into row r + 1.
void SetRows(TRegisterTable &t, const TRows &rows)
{
    t.ResetEmpty();
    t.SetRowCount(int(rows.size()) + 1);
    for (int r = 0; r < rows.size(); ++r)
        t.SetRowCells(r + 1, rows.at(r));
}

// The table that the encoding fixtures hold. It has letters outside ASCII, a comma inside amounts
// and quotes inside a text, so quoting and decoding both show. The balances run on: -12.00 plus
// 1,234.50 is 1,222.50, less 45.00 is 1,177.50.
const TRows &CanonicalRows()
{
    static const TRows rows = {
        {"2024-01-02", "101", "Food", QStringLiteral("Corner Café"), "*", "12.00", " ", "-12.00"},
        {"2024-01-05", " ", "+++", QStringLiteral("Pay € bonus"), " ", " ", "1,234.50", "1,222.50"},
        {"2024-01-09", "102", "Food=10;Gas", "Say \"hi\"", " ", "45.00", " ", "1,177.50"},
    };
    return rows;
}

// One row of eight empty strings. This is not what a line of seven commas reads as: that gives
// eight single spaces.
const TRows &EmptyRegister()
{
    static const TRows rows = {QStringList(8, QString())};
    return rows;
}

// The exact text of the question, with CR LF between its lines; the place marker takes the full
// path of the file.
const QString kUpgradeQuestion = QStringLiteral(
    "%1\r\nThis Ledgerbox file does not contain the Category column.\r\nConvert it to the current format?");

} // namespace

class TestRegisterFile : public QObject {
    Q_OBJECT

private slots:
    void commaText_data();
    void commaText();
    void delimited_data();
    void delimited();
    void lineIntoRow_data();
    void lineIntoRow();
    void ansiBytesAtEveryOffset_data();
    void ansiBytesAtEveryOffset();
    void rowLinesAtEveryOffset_data();
    void rowLinesAtEveryOffset();
    void writtenInParts_data();
    void writtenInParts();

    void loadEncodingsAndBreaks_data();
    void loadEncodingsAndBreaks();
    void loadFieldCounts_data();
    void loadFieldCounts();
    void loadZeroBytes();
    void reloadKeepsBackupFlag();
    void loadedRowsChangeAlone();

    void loadInParts_data();
    void loadInParts();
    void upgradeAccepted();
    void upgradeOfUtf8AskedOnce();
    void upgradeDeclinedForAnotherFile();
    void upgradeDeclinedForCurrentFileAtStartUp();
    void failedReadOfCurrentFile();
    void failedReadOfAnotherFileThenSave();
    void missingFiles();

    void savedBytes_data();
    void savedBytes();
};

// Each text is checked in both directions by commaText, so a row here must also read back to the
// same fields. Fields are quoted for a comma, a quote, a space or a control character.
void TestRegisterFile::commaText_data()
{
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QString>("text");

    QTest::newRow("no fields") << QStringList() << QString();
    // A lone empty field is written as a pair of quotes, because an empty text already stands for
    // no fields. From two fields on, the commas tell how many there are.
    QTest::newRow("one empty field") << QStringList{""} << QStringLiteral("\"\"");
    QTest::newRow("two empty fields") << QStringList{"", ""} << QStringLiteral(",");
    QTest::newRow("empty register row") << QStringList(8, QString()) << QStringLiteral(",,,,,,,");
    QTest::newRow("plain") << QStringList{"2024-01-02", "101", "Food"} << QStringLiteral("2024-01-02,101,Food");
    QTest::newRow("a single space") << QStringList{" "} << QStringLiteral("\" \"");
    QTest::newRow("space inside") << QStringList{"Corner Store"} << QStringLiteral("\"Corner Store\"");
    QTest::newRow("thousands") << QStringList{"1,234.56"} << QStringLiteral("\"1,234.56\"");
    QTest::newRow("quotes doubled") << QStringList{"Say \"hi\""} << QStringLiteral("\"Say \"\"hi\"\"\"");
    // Four quotes: the outer two enclose the field and the inner two are the one quote, doubled.
    QTest::newRow("only a quote") << QStringList{"\""} << QStringLiteral("\"\"\"\"");
    QTest::newRow("tab") << QStringList{"a\tb"} << QStringLiteral("\"a\tb\"");
    QTest::newRow("control 1") << QStringList{QString(QChar(1))} << QStringLiteral("\"\u0001\"");
    // Code 127 is a control character by name, but the blanks that force quotes end at code 32.
    QTest::newRow("DEL is not a blank") << QStringList{QStringLiteral("a\u007fb")} << QStringLiteral("a\u007fb");
    QTest::newRow("semicolon and equals") << QStringList{"Food=10;Gas"} << QStringLiteral("Food=10;Gas");
    QTest::newRow("latin-1 letters") << QStringList{QStringLiteral("Café")} << QStringLiteral("Café");
    QTest::newRow("no-break space (160)") << QStringList{QStringLiteral("a\u00a0b")} << QStringLiteral("a\u00a0b");
    // An em space and an ideographic space around a letter. They look blank but lie above code 32,
    // so no quotes are written and reading does not split there.
    QTest::newRow("above 255 never quotes") << QStringList{QStringLiteral("\u2003\u03a9\u3000")}
                                            << QStringLiteral("\u2003\u03a9\u3000");
    QTest::newRow("mixed") << QStringList{"", " ", "x", "a,b", ""} << QStringLiteral(",\" \",x,\"a,b\",");
}

void TestRegisterFile::commaText()
{
    QFETCH(QStringList, fields);
    QFETCH(QString, text);
    QCOMPARE(CommaText(fields), text);
    // The text starts non-empty to show that AppendCommaField adds to what is there and does not
    // replace it.
    QString appended = QStringLiteral("#");
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i)
            appended += u',';
        AppendCommaField(appended, fields.at(i));
    }
    // A lone empty field is left out: AppendCommaField gets one field at a time and cannot know
    // that it is the only one, while CommaText writes the pair of quotes for it.
    if (fields.size() != 1 || !fields.first().isEmpty())
        QCOMPARE(appended, u'#' + text);
    // Reading the comma text back gives the fields.
    QCOMPARE(ReadDelimited(text, u','), fields);
}

// The reading rules: a blank outside quotes, meaning a code from 1 to 32, ends a field just as the
// delimiter does, and blanks around fields are skipped.
void TestRegisterFile::delimited_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QChar>("delimiter");
    QTest::addColumn<QStringList>("fields");

    const QChar c = u',', s = u';';
    QTest::newRow("empty") << QString() << c << QStringList();
    // Blanks alone give no field at all, not one empty field.
    QTest::newRow("only blanks") << QStringLiteral(" \t ") << c << QStringList();
    QTest::newRow("two fields") << QStringLiteral("a,b") << c << QStringList{"a", "b"};
    QTest::newRow("consecutive delimiters") << QStringLiteral("a,,b") << c << QStringList{"a", "", "b"};
    QTest::newRow("only delimiters") << QStringLiteral(",,") << c << QStringList{"", "", ""};
    QTest::newRow("leading delimiter") << QStringLiteral(",a") << c << QStringList{"", "a"};
    // A delimiter as the very last character adds an empty field. With a blank after it, as in the
    // next row, no field is added.
    QTest::newRow("delimiter last") << QStringLiteral("a,") << c << QStringList{"a", ""};
    QTest::newRow("delimiter, then blanks") << QStringLiteral("a, ") << c << QStringList{"a"};
    // The unquoted space makes three fields of what looks like two, which is why the writer quotes
    // a text with a space in it.
    QTest::newRow("blank ends a field") << QStringLiteral("Corner Store,x") << c
                                        << QStringList{"Corner", "Store", "x"};
    QTest::newRow("blanks around fields") << QStringLiteral("  a  ,  b  ") << c << QStringList{"a", "b"};
    QTest::newRow("control characters are blanks") << QStringLiteral("\u0001a\u001f,\tb") << c
                                                   << QStringList{"a", "b"};
    QTest::newRow("quoted with blanks and delimiter") << QStringLiteral("\"a b,c\",d") << c
                                                      << QStringList{"a b,c", "d"};
    QTest::newRow("doubled quotes") << QStringLiteral("\"Say \"\"hi\"\"\"") << c << QStringList{"Say \"hi\""};
    QTest::newRow("empty quoted") << QStringLiteral("\"\"") << c << QStringList{""};
    QTest::newRow("two empty quoted") << QStringLiteral("\"\",\"\"") << c << QStringList{"", ""};
    QTest::newRow("quoted space") << QStringLiteral("\" \"") << c << QStringList{" "};
    // Without a closing quote the field takes the rest of the text, the comma included.
    QTest::newRow("no closing quote") << QStringLiteral("x,\"open, to the end") << c
                                      << QStringList{"x", "open, to the end"};
    // The closing quote ends the field, so the "b" right behind it starts a new one even without a
    // comma.
    QTest::newRow("text after a closing quote") << QStringLiteral("\"a\"b,c") << c << QStringList{"a", "b", "c"};
    QTest::newRow("blank before delimiter after quote") << QStringLiteral("\"a\" ,b") << c
                                                        << QStringList{"a", "b"};
    // A quote has a meaning at the start of a field only; inside a plain field both quotes stay as
    // text.
    QTest::newRow("quote inside an unquoted field") << QStringLiteral("a\"\"b,c") << c
                                                    << QStringList{"a\"\"b", "c"};
    QTest::newRow("above 255 is no blank") << QStringLiteral("\u3000a\u2003,\u03a9") << c
                                           << QStringList{QStringLiteral("\u3000a\u2003"), QStringLiteral("\u03a9")};
    QTest::newRow("long fields") << QString(40, u'x') + u',' + u'"' + QString(40, u'y') + u'"' << c
                                 << QStringList{QString(40, u'x'), QString(40, u'y')};
    QTest::newRow("semicolon list") << QStringLiteral("Food=10;Gas") << s << QStringList{"Food=10", "Gas"};
    // Blanks split with a semicolon as delimiter too, so "Home Repair" falls apart into two items.
    QTest::newRow("semicolon list, blank splits") << QStringLiteral("Food=10.00; Home Repair") << s
                                                  << QStringList{"Food=10.00", "Home", "Repair"};
    QTest::newRow("semicolon list, comma is text") << QStringLiteral("A=1,000;B") << s
                                                   << QStringList{"A=1,000", "B"};
    QTest::newRow("semicolon last") << QStringLiteral("Food=10;") << s << QStringList{"Food=10", ""};
}

void TestRegisterFile::delimited()
{
    QFETCH(QString, text);
    QFETCH(QChar, delimiter);
    QFETCH(QStringList, fields);
    QCOMPARE(ReadDelimited(text, delimiter), fields);
}

// An empty field that is present becomes a single space, while a field that is missing leaves its
// cell empty. The rows below keep these two apart.
void TestRegisterFile::lineIntoRow_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("cells");

    QTest::newRow("eight fields") << QStringLiteral("2024-01-02,101,Food,\"Corner Store\",*,12.00,\" \",-12.00")
                                  << QStringList{"2024-01-02", "101", "Food", "Corner Store", "*", "12.00", " ", "-12.00"};
    QTest::newRow("empty fields become a space") << QStringLiteral("2024-01-02,,Food,x,,1.00,,1.00")
                                                 << QStringList{"2024-01-02", " ", "Food", "x", " ", "1.00", " ", "1.00"};
    // An empty line has no fields, so the cells stay empty. The seven commas of the next row are
    // eight fields that are present, so they turn into eight spaces.
    QTest::newRow("empty line: all cells empty") << QString() << QStringList(8, QString());
    QTest::newRow("seven commas: eight spaces") << QStringLiteral(",,,,,,,") << QStringList(8, QStringLiteral(" "));
    QTest::newRow("fewer fields leave cells empty") << QStringLiteral("2024-01-02,5")
                                                    << QStringList{"2024-01-02", "5", "", "", "", "", "", ""};
    QTest::newRow("ninth field dropped") << QStringLiteral("a,b,c,d,e,f,g,h,i,j")
                                         << QStringList{"a", "b", "c", "d", "e", "f", "g", "h"};
    // "Corner Store" without quotes fills two cells and moves the rest one to the right. The empty
    // field lands in the eighth cell as a space, and the ninth field, -3.00, is dropped.
    QTest::newRow("unquoted space shifts the rest") << QStringLiteral("2024-01-02,1,Food,Corner Store,*,3.00,,-3.00")
                                                    << QStringList{"2024-01-02", "1", "Food", "Corner", "Store", "*", "3.00", " "};
}

void TestRegisterFile::lineIntoRow()
{
    QFETCH(QString, line);
    QFETCH(QStringList, cells);
    TRegisterTable t;
    t.SetRowCount(3);
    t.SetRowCells(2, {"old", "old", "old", "old", "old", "old", "old", "old"});
    t.SetRowCommaText(2, line);
    QCOMPARE(t.RowCells(2), cells);
    t.AppendLineRow(line);
    QCOMPARE(t.RowCells(3), cells);
    TRegisterLine::AppendAnsi(t, EncodeAnsi(line));
    QCOMPARE(t.RowCells(4), cells);
}

void TestRegisterFile::ansiBytesAtEveryOffset_data()
{
    QTest::addColumn<QByteArray>("special");
    QTest::newRow("quote") << QByteArray("\"");
    QTest::newRow("doubled quote") << QByteArray("\"\"");
    QTest::newRow("comma") << QByteArray(",");
    QTest::newRow("tab") << QByteArray("\t");
    QTest::newRow("space") << QByteArray(" ");
    QTest::newRow("control byte 1") << QByteArray("\x01");
    // Both sides of the limit: byte 32 is the last blank and byte 33 the first that is text.
    QTest::newRow("byte 32 and 33") << QByteArray(" !");
    QTest::newRow("euro (0x80)") << QByteArray("\x80");
    QTest::newRow("e acute (0xE9)") << QByteArray("\xe9");
    // Windows-1252 gives this byte no character. What matters here is that the byte reader and
    // DecodeAnsi treat it alike.
    QTest::newRow("undefined 0x81") << QByteArray("\x81");
}

void TestRegisterFile::ansiBytesAtEveryOffset()
{
    // The byte reader scans 16 bytes at a time: a byte that ends or changes
    // a field gives the same cells as the decoded line, wherever it falls in
    // a block, in a quoted or a plain field, in short lines and long ones.
    QFETCH(QByteArray, special);
    const QList<QByteArray> shapes = {
        "@,2,Food,\"x\",*,1.00,\" \",-1.00",
        "\"@\",\"@\",\"@\",\"@\",\"@\",\"@\",\"@\",\"@\",\"@\"",
        "  @  ,  \"@\"  ,",
        "2024-01-02,\"@",
        "@",
    };
    TRegisterTable t;
    for (const QByteArray &shape : shapes) {
        for (int at = 0; at < 40; ++at) {
            for (const int tail : {0, 3, 17, 40}) {
                QByteArray field = QByteArray(at, 'a') + special + QByteArray(tail, 'b');
                QByteArray line = shape;
                line.replace("@", field);
                const QString decoded = DecodeAnsi(line);
                t.ResetEmpty();
                t.AppendLineRow(decoded);
                TRegisterLine::AppendAnsi(t, line);
                QVERIFY2(t.RowCells(2) == t.RowCells(3), line.constData());
            }
        }
    }
}

void TestRegisterFile::rowLinesAtEveryOffset_data()
{
    QTest::addColumn<QString>("special");
    QTest::newRow("quote") << QStringLiteral("\"");
    QTest::newRow("comma") << QStringLiteral(",");
    QTest::newRow("space") << QStringLiteral(" ");
    QTest::newRow("tab") << QStringLiteral("\t");
    QTest::newRow("byte 33") << QStringLiteral("!");
    // NUL is not written to the file, so it is expected to vanish from the line.
    QTest::newRow("NUL") << QString(QChar(0));
    QTest::newRow("e acute") << QStringLiteral("é");
    QTest::newRow("euro") << QStringLiteral("€");
    // This character forces the line out of Windows-1252, so the encoder has to change its
    // encoding in the middle of a row.
    QTest::newRow("beyond 1252") << QStringLiteral("日");
}

void TestRegisterFile::rowLinesAtEveryOffset()
{
    // A row's line is written from one scan of the row (up to 128
    // characters, eight at a time): a character that quotes its cell
    // or takes the row out of ASCII gives the same line at every offset, in
    // every cell, in rows on either side of that length.
    QFETCH(QString, special);
    TRegisterTable t;
    for (const int width : {1, 7, 31, 40}) {
        for (int col = 0; col < kRegisterCols; ++col) {
            for (int at = 0; at < 80; at += (at < 20 ? 1 : 7)) {
                QStringList cells;
                for (int c = 0; c < kRegisterCols; ++c)
                    cells << QString(width, QLatin1Char('a' + c));
                cells[col] = QString(at, QLatin1Char('x')) + special + QString(width, QLatin1Char('y'));
                t.SetRowCells(1, cells);
                TLineEncoder enc;
                TRegisterLine::Write(t, 1, enc);
                const QByteArray got = enc.Take();
                QCOMPARE(got, EncodeLines({CommaText(cells).remove(QChar(0))}));
            }
        }
    }
}

void TestRegisterFile::writtenInParts_data()
{
    // The file written in parts decides its encoding before the first part:
    // the same bytes as the file encoded whole, whatever the cells hold and
    // wherever it stands (the first cell, the last row of a file of several
    // parts, a cell of its own or next to another).
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("where");   // 0: the first cell, 1: a middle row, 2: the last row
    // In Windows-1252 the pair written as C3 A9 is also valid UTF-8 for one letter, and FF FE or
    // FE FF at the start is a UTF-16 mark. Such text could be read back as something else, so the
    // encoding depends on neighbouring characters and on where the text stands, not on single
    // characters.
    const QStringList texts = {
        QStringLiteral("plain"), QStringLiteral("Caf\u00e9"), QStringLiteral("\u20ac 5"),
        QStringLiteral("\u65e5\u672c"), QStringLiteral("\u00c3\u00a9"),           // reads as UTF-8 "é"
        QStringLiteral("\u00c3\u0000\u00a9"),                                        // the same once NUL goes
        QStringLiteral("\u00c3,\u00a9"), QStringLiteral("\u00c3\u00a9\u00e9"),     // not UTF-8
        QStringLiteral("\u00ef\u00bb\u00bfx"), QStringLiteral("\u00ff\u00fex"),   // begin like a mark
        QStringLiteral("\u00fe\u00ffx"), QString(QChar(0)) + QStringLiteral("\u00ff\u00fe"),
        QStringLiteral("x\u00ff\u00fe"), QString(QChar(0xD800)),                       // a lone surrogate
    };
    // Fourteen texts at three places make 42 rows, named by their two numbers.
    for (int i = 0; i < texts.size(); ++i)
        for (int where = 0; where < 3; ++where)
            QTest::addRow("text %d at %d", i, where) << texts[i] << where;
}

void TestRegisterFile::writtenInParts()
{
    QFETCH(QString, text);
    QFETCH(int, where);
    TRegisterTable t;
    // The repeated line is 67 bytes long with its CR LF, so the file has about 9.4 million bytes,
    // more than the 8,388,608 checked below.
    const int rows = 140000;   // more than two parts
    t.Reserve(rows + 1);
    // A new table already has row 1, so it is filled in place and the appended lines start at row
    // 2.
    t.SetRowCommaText(1, u"2024-01-02,101,Food,\"Corner Store\",*,12.00,\" \",-12.00");
    for (int r = 2; r <= rows; ++r)
        t.AppendLineRow(u"2024-01-02,101,Food,\"Corner Store Number Nine\",*,12.00,\" \",-12.00");
    // The last row lies in a later part, yet its text must already count when the first bytes are
    // written.
    const int row = where == 0 ? 1 : where == 1 ? rows / 2 : rows;
    // The date cell of row 1 opens the file, where a text can pass for a mark. The description
    // cell has other cells on both sides.
    t.SetCell(where == 0 ? colDate : colDesc, row, text);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("parts.lb"));
    WriteRegisterFile(path, t);
    const QByteArray whole = EncodeRegister(t);
    QVERIFY(whole.size() > (qsizetype(8) << 20));
    const QByteArray written = ReadBytes(path);
    // Sizes are compared first, so that a difference in length shows as two numbers.
    QCOMPARE(written.size(), whole.size());
    QVERIFY(written == whole);
}

// The eight files hold the same table in different bytes, so loadEncodingsAndBreaks needs a single
// expected result.
void TestRegisterFile::loadEncodingsAndBreaks_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::newRow("windows-1252, CR LF") << QStringLiteral("register-ansi-crlf.lb");
    QTest::newRow("lone LF") << QStringLiteral("register-ansi-lf.lb");
    QTest::newRow("lone CR") << QStringLiteral("register-ansi-cr.lb");
    QTest::newRow("no break after the last line") << QStringLiteral("register-ansi-no-final-break.lb");
    QTest::newRow("utf-8 with mark") << QStringLiteral("register-utf8-bom.lb");
    QTest::newRow("utf-8 without mark") << QStringLiteral("register-utf8-no-bom.lb");
    QTest::newRow("utf-16 le with mark") << QStringLiteral("register-utf16le-bom.lb");
    QTest::newRow("utf-16 be with mark") << QStringLiteral("register-utf16be-bom.lb");
}

void TestRegisterFile::loadEncodingsAndBreaks()
{
    QFETCH(QString, fixture);
    TDocFixture f;
    const QString path = f.copy(fixture);
    QVERIFY(!path.isEmpty());
    f.doc.SetDirty(true);
    f.doc.LoadRegister(path);

    QCOMPARE(Rows(f.doc.Table()), CanonicalRows());
    QCOMPARE(f.doc.Table().Cell(0, 0), QStringLiteral("Date"));
    QCOMPARE(f.doc.Table().RowCells(0), TRegisterTable::HeaderTexts());
    QCOMPARE(f.doc.Row(), 3);
    QCOMPARE(f.doc.Col(), int(colBalance));
    QCOMPARE(f.settings.LastFile(), path);
    QCOMPARE(f.view.status, path);
    QCOMPARE(f.view.title, QStringLiteral("Ledgerbox ") + QFileInfo(fixture).completeBaseName());
    QCOMPARE(f.loaded, QStringList{path});
    QVERIFY(!f.doc.Dirty());
    QCOMPARE(f.prompts.count(), 0);

    // The next save writes Windows-1252 with CR LF, whatever was read.
    f.doc.SaveRegister();
    QCOMPARE(ReadBytes(path), ReadBytes(Fixture(QStringLiteral("register/register-ansi-crlf.lb"))));
}

void TestRegisterFile::loadFieldCounts_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<TRows>("rows");

    // The text stops inside the third line. The cells after the stop are empty strings and not
    // spaces, because their fields were never there.
    QTest::newRow("NUL ends the text") << QStringLiteral("register-nul-ends-text.lb")
                                       << TRows{CanonicalRows().at(0), CanonicalRows().at(1),
                                                {"2024-01-09", "102", "", "", "", "", "", ""}};
    // Only the first line decides about the upgrade.
    QTest::newRow("eight, then seven fields")
        << QStringLiteral("eight-then-seven-fields.lb")
        << TRows{{"2024-03-01", "1", "Food", "Lunch", "*", "8.00", " ", "-8.00"},
                 {"2024-03-02", "2", "Dinner", " ", "9.00", " ", "-17.00", ""}};
    // Nine fields lose the last one, five leave three cells empty, and an unquoted "Corner Store"
    // shifts the cells behind it.
    QTest::newRow("nine, five and split fields")
        << QStringLiteral("nine-five-and-split-fields.lb")
        << TRows{{"2024-04-01", "1", "Food", "Lunch", "*", "8.00", " ", "-8.00"},
                 {"2024-04-02", "2", "Gas", "Fuel", "*", "", "", ""},
                 {"2024-04-03", "3", "Food", "Corner", "Store", "*", "3.00", " "}};
}

void TestRegisterFile::loadFieldCounts()
{
    QFETCH(QString, fixture);
    QFETCH(TRows, rows);
    TDocFixture f;
    f.prompts.answerAlways(QStringLiteral("Not a Ledgerbox Register"), TModalResult::mrYes);
    f.doc.LoadRegister(f.copy(fixture));
    QCOMPARE(Rows(f.doc.Table()), rows);
    // A NUL before the end and lines of other field counts are asked
    // about (the window's tests cover the question); opened on Yes.
    const bool asks = fixture != QLatin1String("eight-then-seven-fields.lb");
    QCOMPARE(f.prompts.count(), asks ? 1 : 0);
    QVERIFY(!f.doc.Dirty());
}

void TestRegisterFile::loadZeroBytes()
{
    TDocFixture f;
    const QString path = f.dir.filePath(QStringLiteral("Empty.lb"));
    WriteBytes(path, QByteArray());
    // The table is filled first, so that rows left over from the earlier register would show.
    SetRows(f.doc.Table(), CanonicalRows());
    f.doc.LoadRegister(path);
    QCOMPARE(Rows(f.doc.Table()), EmptyRegister());
    // The headings and one empty row: even an empty file leaves a row to type into.
    QCOMPARE(f.doc.Table().RowCount(), 2);
    QCOMPARE(f.settings.LastFile(), path);
    QCOMPARE(f.view.status, path);
    QCOMPARE(f.view.title, QStringLiteral("Ledgerbox Empty"));
    QCOMPARE(f.loaded, QStringList{path});
    QCOMPARE(f.prompts.count(), 0);
    // Saving the empty register writes one line of seven commas.
    f.doc.SaveRegister();
    QCOMPARE(ReadBytes(path), QByteArray(",,,,,,,\r\n"));
}

void TestRegisterFile::reloadKeepsBackupFlag()
{
    TDocFixture f;
    const QString a = f.copy(QStringLiteral("register-ansi-crlf.lb"));
    const QString b = f.copy(QStringLiteral("eight-then-seven-fields.lb"));
    f.doc.LoadRegister(a);
    f.doc.SetBackupDone(true);
    f.doc.LoadRegister();  // the current file again
    QVERIFY(f.doc.BackupDone());
    f.doc.LoadRegister(b);
    QVERIFY(!f.doc.BackupDone());
    QCOMPARE(f.settings.LastFile(), b);
}

void TestRegisterFile::loadedRowsChangeAlone()
{
    // The rows of a loaded file share their storage; a change to one cell
    // shows nowhere else, not in the other rows and not in a copy.
    TDocFixture f;
    f.doc.LoadRegister(f.copy(QStringLiteral("register-ansi-crlf.lb")));
    TRegisterTable &t = f.doc.Table();
    // Taken before the edits, so each table can be checked for changes made in the other.
    TRegisterTable copy = t;
    t.SetCell(colBalance, 1, QStringLiteral("-13.00"));         // same length
    // Eleven characters become three, so this takes the case where the new text does not fill the
    // old one's place.
    t.SetCell(colDesc, 2, QStringLiteral("Pay"));               // shorter
    copy.SetCell(colBalance, 3, QStringLiteral("1,177.51"));    // same length, in the copy
    QCOMPARE(copy.RowCells(1), CanonicalRows().at(0));
    QCOMPARE(copy.RowCells(2), CanonicalRows().at(1));
    QCOMPARE(t.RowCells(3), CanonicalRows().at(2));
    QCOMPARE(t.Cell(colBalance, 1), QStringLiteral("-13.00"));
    QCOMPARE(t.Cell(colDesc, 2), QStringLiteral("Pay"));
    QCOMPARE(copy.Cell(colBalance, 3), QStringLiteral("1,177.51"));

    // Once the copy is gone, a change of the same length goes in place.
    copy = TRegisterTable();
    t.SetCell(colBalance, 3, QStringLiteral("9,999.99"));
    t.SetCell(colDate, 3, QStringLiteral("2024-12-31"));
    QCOMPARE(t.RowCells(3), (QStringList{"2024-12-31", "102", "Food=10;Gas", "Say \"hi\"", " ", "45.00", " ", "9,999.99"}));
    QCOMPARE(t.RowCells(1).at(colDesc), QStringLiteral("Corner Café"));
    // The rows are now the December one, "Pay" and "Corner Café", so removing row 2 drops "Pay"
    // and leaves the other two in swapped order.
    t.SwapRows(1, 3);
    t.RemoveRow(2);
    QCOMPARE(Rows(t), (TRows{{"2024-12-31", "102", "Food=10;Gas", "Say \"hi\"", " ", "45.00", " ", "9,999.99"},
                             {"2024-01-02", "101", "Food", QStringLiteral("Corner Café"), "*", "12.00", " ", "-13.00"}}));
}

void TestRegisterFile::upgradeAccepted()
{
    TDocFixture f;
    f.prompts.answer(TModalResult::mrOk);
    const QString path = f.copy(QStringLiteral("old-seven-fields.lb"));
    const QByteArray before = ReadBytes(path);
    f.doc.LoadRegister(path);

    QCOMPARE(f.prompts.count(), 1);
    QCOMPARE(f.prompts.last().text, kUpgradeQuestion.arg(path));
    QCOMPARE(f.prompts.last().caption, QStringLiteral("Format Upgrade"));
    QCOMPARE(f.prompts.last().type, TMsgDlgType::mtConfirmation);
    QCOMPARE(f.prompts.last().buttons, TMsgDlgButtons(mbOK | mbCancel));

    // Every line gets an empty category; an empty line stays an empty row.
    QCOMPARE(Rows(f.doc.Table()), (TRows{{"2023-12-01", " ", " ", "Opening balance", "*", " ", "500.00", "500.00"},
                                          QStringList(8, QString()),
                                          {"2023-12-03", "100", " ", "Rent", " ", "400.00", " ", "100.00"}}));
    QVERIFY(f.doc.Dirty());
    QCOMPARE(f.settings.LastFile(), path);
    QCOMPARE(ReadBytes(path), before);  // the load writes nothing

    f.doc.SaveRegister();
    QCOMPARE(ReadBytes(path), QByteArray("2023-12-01,\" \",\" \",\"Opening balance\",*,\" \",500.00,500.00\r\n"
                                         ",,,,,,,\r\n"
                                         "2023-12-03,100,\" \",Rent,\" \",400.00,\" \",100.00\r\n"));
    QVERIFY(!f.doc.Dirty());
}

// A large Windows-1252 file is read in parts of up to a megabyte on several
// threads: the rows must be those of reading it line by line, in order,
// whatever stands at the edges of the parts.
void TestRegisterFile::loadInParts_data()
{
    QTest::addColumn<QByteArray>("bytes");
    auto rows = [](const char *breakText, qsizetype size) {
        QByteArray b;
        for (int i = 0; b.size() < size; ++i)
            b += "2024-01-02," + QByteArray::number(i) + ",Food,\"Corner \xe9 Store\",*,12.00,\" \",-12.00"
                 + breakText;
        return b;
    };
    const qsizetype mb = qsizetype(1) << 20;
    QTest::newRow("CR LF") << rows("\r\n", 14 * mb);
    QTest::newRow("lone LF") << rows("\n", 14 * mb);
    QTest::newRow("lone CR") << rows("\r", 14 * mb);
    QTest::newRow("no break after the last line") << rows("\r\n", 9 * mb) + "2025-01-01,,x,y,,1.00,,";
    QTest::newRow("empty lines") << rows("\r\n\r\n\n\r", 9 * mb);
    QTest::newRow("a line longer than a part")
        << rows("\r\n", 5 * mb) + "2025-01-01,," + QByteArray(9 * mb, 'x') + ",y\r\n" + rows("\r\n", 5 * mb);
    // Parts are cut after a line break near each part's size (128 KiB in a
    // file of less than 4 MiB): a CR LF that stands across that place, or
    // right after it.
    const qsizetype part = qsizetype(128) << 10;
    for (const qsizetype shift : {-2, -1, 0, 1}) {
        QTest::addRow("CR LF across a part's edge (%lld)", qlonglong(shift))
            << QByteArray("h\r\n") + QByteArray(part - 1 + shift, 'x') + "\r\n" + rows("\r\n", 3 * mb);
        QTest::addRow("lone CR at a part's edge (%lld)", qlonglong(shift))
            << QByteArray("h\r") + QByteArray(part - 1 + shift, 'x') + "\r\r" + rows("\r", 3 * mb);
    }
    QTest::newRow("a byte from 0x80 to 0x9F now and then")
        << rows("\r\n", 3 * mb) + "2025-01-01,,\x80uro,y,,1.00,,\r\n" + rows("\r\n", 6 * mb);
}

void TestRegisterFile::loadInParts()
{
    QFETCH(QByteArray, bytes);
    TDocFixture f;
    const QString path = f.dir.filePath(QStringLiteral("large.lb"));
    WriteBytes(path, bytes);
    // Lines of other field counts are asked about at the load; opened all the same.
    f.prompts.answerAlways(QStringLiteral("Not a Ledgerbox Register"), TModalResult::mrYes);
    f.doc.LoadRegister(path);
    TRegisterTable expected;
    bool upgraded = false;
    QVERIFY(f.doc.ReadRegisterBytes(path, bytes, expected, upgraded));
    const TRegisterTable &t = f.doc.Table();
    QCOMPARE(t.RowCount(), expected.RowCount());
    for (int r = 0; r < t.RowCount(); ++r)
        if (t.RowCells(r) != expected.RowCells(r))
            QFAIL(qPrintable(QStringLiteral("row %1 differs").arg(r)));
}

// A file without a mark is read as Windows-1252 first; one that proves to be
// UTF-8 is read again, and the upgrade question is still asked only once.
void TestRegisterFile::upgradeOfUtf8AskedOnce()
{
    TDocFixture f;
    // A single answer is given for a file that is read twice.
    f.prompts.answer(TModalResult::mrOk);
    const QString path = f.dir.filePath(QStringLiteral("old.lb"));
    // Both lines have seven fields. Read as Windows-1252, the bytes C3 A9 would give two
    // characters; the expected rows show the one letter.
    WriteBytes(path, "2023-12-01,,Caf\xc3\xa9,*,,500.00,500.00\r\n2023-12-03,100,\"\xe2\x82\xac rent\",,400.00,,100.00\r\n");
    f.doc.LoadRegister(path);
    QCOMPARE(f.prompts.count(), 1);
    QCOMPARE(Rows(f.doc.Table()),
             (TRows{{"2023-12-01", " ", " ", QStringLiteral("Caf\u00e9"), "*", " ", "500.00", "500.00"},
                    {"2023-12-03", "100", " ", QStringLiteral("\u20ac rent"), " ", "400.00", " ", "100.00"}}));
}

void TestRegisterFile::upgradeDeclinedForAnotherFile()
{
    TDocFixture f;
    f.prompts.answer(TModalResult::mrCancel);
    const QString current = f.copy(QStringLiteral("register-ansi-crlf.lb"));
    const QString old = f.copy(QStringLiteral("old-seven-fields.lb"));
    const QByteArray oldBytes = ReadBytes(old);
    f.doc.LoadRegister(current);
    f.doc.Table().SetCell(colDesc, 1, QStringLiteral("edited"));
    f.doc.SetDirty(true);
    f.doc.SetBackupDone(true);
    f.view.status.clear();

    f.doc.LoadRegister(old);
    QCOMPARE(f.prompts.count(), 1);
    QCOMPARE(f.prompts.last().text, kUpgradeQuestion.arg(old));
    // Nothing changed: the open register, its file and its state.
    QCOMPARE(f.doc.Table().Cell(colDesc, 1), QStringLiteral("edited"));
    QCOMPARE(f.doc.Table().RowCount(), 4);
    QCOMPARE(f.settings.LastFile(), current);
    QVERIFY(f.doc.Dirty());
    QVERIFY(f.doc.BackupDone());
    QCOMPARE(f.view.status, QString());
    QCOMPARE(f.loaded, QStringList{current});
    QCOMPARE(ReadBytes(old), oldBytes);
}

void TestRegisterFile::upgradeDeclinedForCurrentFileAtStartUp()
{
    TDocFixture f;
    f.prompts.answer(TModalResult::mrCancel);
    const QString path = f.copy(QStringLiteral("old-seven-fields.lb"));
    const QByteArray before = ReadBytes(path);
    f.settings.SetLastFile(path);
    f.doc.LoadRegister();  // start-up loads LastFile

    QCOMPARE(f.prompts.count(), 1);
    QCOMPARE(Rows(f.doc.Table()), EmptyRegister());
    QVERIFY(!f.doc.Dirty());
    // No file is current any more, and the stored value is left alone.
    QCOMPARE(f.settings.LastFile(), QString());
    QVERIFY(!f.settings.List().Contains(QStringLiteral("LastFile")));
    QVERIFY(f.loaded.isEmpty());

    // A later save (a new entry, closing the window) cannot overwrite the file.
    f.doc.Table().SetCell(colDate, 1, QStringLiteral("2024-01-01"));
    f.doc.SetDirty(true);
    try {
        f.doc.SaveRegister();
        QFAIL("saved with no current file");
    } catch (const EFileError &e) {
        QVERIFY2(e.message().contains(QStringLiteral("no register file is open")), qPrintable(e.message()));
    }
    QVERIFY(f.doc.Dirty());
    QCOMPARE(ReadBytes(path), before);
}

void TestRegisterFile::failedReadOfCurrentFile()
{
    TDocFixture f;
    SetRows(f.doc.Table(), CanonicalRows());
    // On Linux this file gives the process's own memory. A read from offset 0 meets an address
    // that is not mapped and fails with the input/output error quoted below.
    const QString path = QStringLiteral("/proc/self/mem");  // opens, but reading fails
    f.settings.SetLastFile(path);
    try {
        f.doc.LoadRegister();
        QFAIL("no error");
    } catch (const EFileError &e) {
        QCOMPARE(e.message(), QStringLiteral("Cannot read /proc/self/mem: Input/output error"));
    }
    // A failed read of the current file empties the table and leaves no file current. Otherwise
    // the next save would write an empty register over a file that could not be read.
    QCOMPARE(Rows(f.doc.Table()), EmptyRegister());
    QCOMPARE(f.settings.LastFile(), QString());
    QVERIFY_THROWS_EXCEPTION(EFileError, f.doc.SaveRegister());
}

void TestRegisterFile::failedReadOfAnotherFileThenSave()
{
    TDocFixture f;
    const QString current = f.copy(QStringLiteral("register-ansi-crlf.lb"));
    f.doc.LoadRegister(current);
    f.doc.Table().SetCell(colDesc, 2, QStringLiteral("Pay day"));
    f.doc.SetDirty(true);

    QVERIFY_THROWS_EXCEPTION(EFileError, f.doc.LoadRegister(QStringLiteral("/proc/self/mem")));
    QCOMPARE(f.settings.LastFile(), current);
    QVERIFY(f.doc.Dirty());
    QCOMPARE(f.doc.Table().RowCount(), 4);

    // The save goes to the current file and holds the current table.
    f.doc.SaveRegister();
    QByteArray expected = ReadBytes(Fixture(QStringLiteral("register/register-ansi-crlf.lb")));
    expected.replace("\"Pay \x80 bonus\"", "\"Pay day\"");
    QCOMPARE(ReadBytes(current), expected);
    QVERIFY(!f.doc.Dirty());
}

void TestRegisterFile::missingFiles()
{
    TDocFixture f;
    const QString current = f.copy(QStringLiteral("register-ansi-crlf.lb"));
    f.doc.LoadRegister(current);
    f.doc.SetDirty(true);

    // Another file that is missing changes nothing.
    f.doc.LoadRegister(f.dir.filePath(QStringLiteral("nothing.lb")));
    QCOMPARE(Rows(f.doc.Table()), CanonicalRows());
    QCOMPARE(f.settings.LastFile(), current);
    QVERIFY(f.doc.Dirty());

    // The current file gone: the empty register, still the current file, and
    // saving makes it again.
    QVERIFY(QFile::remove(current));
    f.doc.LoadRegister();
    QCOMPARE(Rows(f.doc.Table()), EmptyRegister());
    QCOMPARE(f.settings.LastFile(), current);
    QVERIFY(!f.doc.Dirty());
    f.doc.SaveRegister();
    QCOMPARE(ReadBytes(current), QByteArray(",,,,,,,\r\n"));
    QCOMPARE(f.prompts.count(), 0);
}

void TestRegisterFile::savedBytes_data()
{
    QTest::addColumn<TRows>("rows");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("empty register") << EmptyRegister() << QByteArray(",,,,,,,\r\n");
    QTest::newRow("canonical") << CanonicalRows()
                               << ReadBytes(Fixture(QStringLiteral("register/register-ansi-crlf.lb")));
    // An empty cell is written as nothing and a cell with one space as a quoted space, so the file
    // keeps them apart.
    QTest::newRow("empty and blank cells")
        << TRows{{"2024-01-01", "", " ", "x", "", "", "5.00", ""}} << QByteArray("2024-01-01,,\" \",x,,,5.00,\r\n");
    // The fifth cell is one quote and is written as four. A tab and a control character are quoted
    // but stand in the file as they are.
    QTest::newRow("quotes, commas, tabs, controls")
        << TRows{{"a\"b", "c,d", "e\tf", QString(QChar(2)), "\"", "", "", ""}}
        << QByteArray("\"a\"\"b\",\"c,d\",\"e\tf\",\"\x02\",\"\"\"\",,,\r\n");
    // The euro sign, the trade mark sign and the capital Y with two dots have the bytes 80, 99 and
    // 9F, where Latin-1 has control codes. The third cell is quoted for its space.
    QTest::newRow("windows-1252 letters")
        << TRows{{QStringLiteral("Caf\u00e9"), QStringLiteral("\u20ac\u2122"), QStringLiteral("\u0178 \u00ff"), "", "", "", "", ""}}
        << QByteArray("Caf\xe9,\x80\x99,\"\x9f \xff\",,,,,\r\n");
    // A character Windows-1252 lacks: the whole file in UTF-8 with a mark.
    QTest::newRow("greek and emoji")
        << TRows{{"2024-01-01", "", QStringLiteral("Caf\u00e9"), "", "", "", "", ""},
                 {"2024-01-02", "", QStringLiteral("\u03a9 \U0001F600"), "", "", "", "", ""}}
        << QByteArray("\xef\xbb\xbf" "2024-01-01,,Caf\xc3\xa9,,,,,\r\n"
                      "2024-01-02,,\"\xce\xa9 \xf0\x9f\x98\x80\",,,,,\r\n");
    QTest::newRow("long cells") << TRows{{QString(300, u'a'), QString(200, u' '), "", "", "", "", "", ""}}
                                << QByteArray(300, 'a') + ",\"" + QByteArray(200, ' ') + "\",,,,,,\r\n";
}

void TestRegisterFile::savedBytes()
{
    QFETCH(TRows, rows);
    QFETCH(QByteArray, bytes);
    TDocFixture f;
    const QString path = f.dir.filePath(QStringLiteral("Saved.lb"));
    f.settings.SetLastFile(path);
    SetRows(f.doc.Table(), rows);
    f.doc.SetDirty(true);
    f.doc.SaveRegister();
    QCOMPARE(ReadBytes(path).toHex(' '), bytes.toHex(' '));
    QVERIFY(!f.doc.Dirty());

    // Read back, every cell returns, an empty one as a single space.
    TRows expected = rows;
    for (QStringList &row : expected)
        for (QString &cell : row)
            if (cell.isEmpty())
                cell = QStringLiteral(" ");
    f.doc.LoadRegister();
    QCOMPARE(Rows(f.doc.Table()), expected);
}

QTEST_GUILESS_MAIN(TestRegisterFile)
#include "tst_registerfile.moc"
