// SPDX-License-Identifier: GPL-3.0-or-later
// The register table's one-byte cells: a Windows-1252 line read straight
// into the table, a row written from its bytes, the file's encoding decided
// from them, and cells changed in place or widened. Each is checked against
// the way through decoded UTF-16 text, which gives the cells and the bytes
// the file format asks for: the scans go 16 bytes at a time, so the cases
// put every character that matters at every offset of a block.
#include "RegisterFixture.h"
#include "register/CheckNumber.h"
#include "register/CommaText.h"
#include "register/RegisterDoc.h"
#include "register/RegisterFile.h"
#include "register/RegisterLine.h"
#include "register/UndoRecord.h"
#include "support/AppError.h"
#include "support/LineEncoder.h"
#include "support/LineReader.h"
#include "support/TextEncoding.h"
#include "support/TextFile.h"
#include "TestSupport.h"

#include <QtTest>

namespace {

// The line a save writes for the row, by itself (in UTF-8 when the file
// was found to need it).
QByteArray RowLine(const TRegisterTable &t, int row, bool utf8 = false)
{
    TLineEncoder enc;
    if (utf8)
        enc.FixEncoding(true);
    TRegisterLine::Write(t, row, enc);
    return enc.Take();
}

// The line the text encoder writes for these cells.
QByteArray CellsLine(const QStringList &cells, bool utf8 = false)
{
    TLineEncoder enc;
    if (utf8)
        enc.FixEncoding(true);
    enc.AddLine(CommaText(cells));
    return enc.Take();
}

// How each entry row keeps its text: 'n' one byte a character, 'w' UTF-16,
// '-' nothing at all.
QString Storage(const TRegisterTable &t)
{
    QString s;
    for (int r = 1; r < t.RowCount(); ++r)
        s += t.RowTextSize(r) == 0 ? u'-' : t.RowText(r).isLatin1() ? u'n' : u'w';
    return s;
}

QList<QStringList> Rows(const TRegisterTable &t)
{
    QList<QStringList> rows;
    for (int r = 1; r < t.RowCount(); ++r)
        rows << t.RowCells(r);
    return rows;
}

// The table a load gives for these lines, built the decoded way: the first
// line as a row's comma text, every other as a decoded line.
void DecodedTable(const QStringList &lines, TRegisterTable &t)
{
    t.ResetEmpty();
    if (lines.isEmpty())
        return;
    t.SetRowCommaText(1, lines.first());
    for (qsizetype i = 1; i < lines.size(); ++i)
        t.AppendLineRow(lines.at(i));
}

// Where the row's text lies (to tell a change in place from a new buffer).
const void *RowData(const TRegisterTable &t, int row)
{
    const TCellText text = t.RowText(row);
    return text.isLatin1() ? static_cast<const void *>(text.latin1().data())
                           : static_cast<const void *>(text.utf16().data());
}

QString Esc(const QByteArray &b) { return QString::fromLatin1(b.toHex(' ')); }

} // namespace

class TestByteCells : public QObject, protected RegisterDocTest {
    Q_OBJECT

private slots:
    void init() { CreateDoc(); }
    void cleanup() { DropDoc(); }

    void lineAtEveryOffset_data();
    void lineAtEveryOffset();
    void classifiedAtEveryOffset_data();
    void classifiedAtEveryOffset();
    void fileBothWays_data();
    void fileBothWays();
    void longRows();
    void changedAtEveryOffset_data();
    void changedAtEveryOffset();
    void setCellText_data();
    void setCellText();
    void copiesStayApart();
    void cellTextAsWide_data();
    void cellTextAsWide();
    void cellTextCompare();
    void checkNumberWithNoBreakSpace();
    void manyPartsInOrder();
    void failedReadStopsTheParts();
    void wholeColumn_data();
    void wholeColumn();
};

void TestByteCells::lineAtEveryOffset_data()
{
    QTest::addColumn<QByteArray>("special");
    QTest::newRow("quote") << QByteArray("\"");
    QTest::newRow("doubled quote") << QByteArray("\"\"");
    QTest::newRow("comma") << QByteArray(",");
    QTest::newRow("comma and blank") << QByteArray(", ");
    QTest::newRow("space") << QByteArray(" ");
    QTest::newRow("tab") << QByteArray("\t");
    QTest::newRow("NUL") << QByteArray("\0", 1);
    QTest::newRow("NUL and quote") << QByteArray("\0\"", 2);
    QTest::newRow("byte 31") << QByteArray("\x1f");
    QTest::newRow("byte 127") << QByteArray("\x7f");
    QTest::newRow("no-break space (0xA0)") << QByteArray("\xa0");
    QTest::newRow("e acute (0xE9)") << QByteArray("\xe9");
    QTest::newRow("y diaeresis (0xFF)") << QByteArray("\xff");
    QTest::newRow("euro (0x80)") << QByteArray("\x80");
    QTest::newRow("undefined 0x81") << QByteArray("\x81");
    QTest::newRow("Y diaeresis (0x9F)") << QByteArray("\x9f");
    QTest::newRow("0xE9 and a quote") << QByteArray("\xe9\"");
}

void TestByteCells::lineAtEveryOffset()
{
    // The byte reader, the row's classification and the row writer each
    // scan 16 bytes at a time from the start of a field: the special bytes
    // at every offset from 0 to 33, in a plain and a quoted field, in the
    // first, the last and a dropped ninth field, after a closing quote and
    // before the end of the line, give the cells of the decoded line, and
    // the row is written as the text encoder writes those cells.
    QFETCH(QByteArray, special);
    const QList<QByteArray> shapes = {
        "@",
        "@,2,Food,\"x\",*,1.00,\" \",-1.00",
        "\"@\",\"@\",\"@\",\"@\",\"@\",\"@\",\"@\",\"@\",\"@\"",
        "a,b,c,d,e,f,g,@",
        "a,b,c,d,e,f,g,\"@\"",
        "a,b,c,d,e,f,g,h,@",
        "  @  ,  \"@\"  ,",
        "2024-01-02,\"@",
        "\"x\"@,y",
        "@, ",
    };
    TRegisterTable t;
    for (const QByteArray &shape : shapes) {
        for (int at = 0; at <= 33; ++at) {
            for (const int tail : {0, 1, 15, 16, 17, 40}) {
                const QByteArray field = QByteArray(at, 'a') + special + QByteArray(tail, 'b');
                QByteArray line = shape;
                line.replace("@", field);
                const QString decoded = DecodeAnsi(line);
                const QString what = Esc(line);
                t.ResetEmpty();
                t.SetRowCommaText(1, decoded);   // a row of its own
                t.AppendLineRow(decoded);
                TRegisterLine::AppendAnsi(t, line);   // read from the bytes
                const QStringList cells = t.RowCells(2);
                QVERIFY2(t.RowCells(3) == cells, qPrintable(what));
                QVERIFY2(t.RowCells(1) == cells, qPrintable(what));
                QVERIFY2(t.RowText(3) == t.RowText(2), qPrintable(what));
                // One byte a character when the cells allow it.
                bool fits = true, empty = true;
                for (const QString &cell : cells) {
                    empty = empty && cell.isEmpty();
                    for (const QChar ch : cell)
                        fits = fits && (ch.unicode() < 0x80 || (ch.unicode() >= 0xA0 && ch.unicode() <= 0xFF));
                }
                const QString storage(3, empty ? u'-' : fits ? u'n' : u'w');
                QVERIFY2(Storage(t) == storage, qPrintable(what + u' ' + Storage(t)));
                for (const bool utf8 : {false, true}) {
                    const QByteArray expected = CellsLine(cells, utf8);
                    for (int r = 1; r <= 3; ++r)
                        QVERIFY2(RowLine(t, r, utf8) == expected,
                                 qPrintable(QStringLiteral("row %1%2: %3\n got %4\nwant %5")
                                                .arg(r).arg(utf8 ? " (UTF-8)" : "")
                                                .arg(what, Esc(RowLine(t, r, utf8)), Esc(expected))));
                }
            }
        }
    }
}

void TestByteCells::classifiedAtEveryOffset_data()
{
    QTest::addColumn<QByteArray>("special");
    QTest::newRow("quote") << QByteArray("\"");
    QTest::newRow("comma") << QByteArray(",");
    QTest::newRow("space") << QByteArray(" ");
    QTest::newRow("NUL") << QByteArray("\0", 1);
    QTest::newRow("e acute (0xE9)") << QByteArray("\xe9");
    QTest::newRow("byte 127") << QByteArray("\x7f");
}

void TestByteCells::classifiedAtEveryOffset()
{
    // What a saved row needs (which cells are quoted, which hold a quote,
    // whether it is plain ASCII) is worked out for the whole of a short row
    // at once: the special byte at every offset of rows of 8 to 140 bytes,
    // in cells cut three ways, is written as the text encoder writes the
    // cells.
    QFETCH(QByteArray, special);
    TRegisterTable t;
    for (const int size : {8, 15, 16, 17, 63, 64, 65, 127, 128, 129, 140}) {
        QList<QList<int>> splits;
        splits.append({1, 1, 1, 1, 1, 1, 1, size - 7});
        splits.append({size - 7, 1, 1, 1, 1, 1, 1, 1});
        QList<int> even(kRegisterCols, size / kRegisterCols);
        even.last() += size % kRegisterCols;
        splits.append(even);
        for (const QList<int> &widths : splits) {
            for (int at = 0; at < size; ++at) {
                QByteArray text(size, 'a');
                text.replace(at, 1, special);
                QStringList cells;
                QByteArray line;   // every cell quoted, so that a NUL stays
                int from = 0;
                for (const int w : widths) {
                    const QByteArray cell = text.mid(from, w);
                    cells << DecodeAnsi(cell);
                    line += (line.isEmpty() ? "\"" : ",\"") + QByteArray(cell).replace("\"", "\"\"") + '"';
                    from += w;
                }
                t.ResetEmpty();
                TRegisterLine::AppendAnsi(t, line);
                const QString where = QStringLiteral("size %1 at %2 cells %3").arg(size).arg(at).arg(cells.join(u'|'));
                QVERIFY2(t.RowCells(2) == cells, qPrintable(where));
                for (const bool utf8 : {false, true})
                    QVERIFY2(RowLine(t, 2, utf8) == CellsLine(cells, utf8),
                             qPrintable(where + u'\n' + Esc(RowLine(t, 2, utf8)) + u'\n' + Esc(CellsLine(cells, utf8))));
            }
        }
    }
}

void TestByteCells::fileBothWays_data()
{
    // A register file read by the document and saved again, against the
    // file's lines decoded and written by the text encoder. "edit" is set
    // as the description of the last entry before the save; "storage" is
    // how the rows are kept after the load (and the edit).
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("storage");
    QTest::addColumn<bool>("utf8");   // the save writes UTF-8 with a mark

    const QByteArray a = "2024-01-02,101,Food,\"Corner Store\",*,12.00,\" \",-12.00\r\n";
    const QByteArray e = "2024-01-03,,Food,Caf\xe9,,1.00,,-13.00\r\n";
    const QByteArray q = "2024-01-04,,\"Gas \"\"A\"\"\",\"x, y\",,1.00,,-14.00\r\n";
    const QByteArray u8e = "2024-01-03,,Food,Caf\xc3\xa9,,1.00,,-13.00\r\n";
    const QByteArray bom = "\xef\xbb\xbf";
    const QString none;

    QTest::newRow("1252") << a + e + q + e << none << "nnnn" << false;
    QTest::newRow("1252, the last line without CR LF") << a + e + q + e.chopped(2) << none << "nnnn" << false;
    QTest::newRow("1252, a lone quote at the end") << a + e + "2024,\"x" << none << "nnn" << false;
    QTest::newRow("1252, 0x80 in the last line") << a + e + q + "2024-01-05,,,\x80 5,,,," << none << "nnnw" << false;
    QTest::newRow("1252, 0x9F at the end of the last line") << a + e + "x,\xe9\x9f\r\n" << none << "nnw" << false;
    QTest::newRow("1252, 0x80 first, then one-byte rows") << QByteArray("x,\x80\r\n") + e + q << none << "wnn" << false;
    QTest::newRow("1252, a line of 40 bytes above 127")
        << a + "x," + QByteArray(40, '\xe9') + "\r\n" << none << "nn" << false;
    QTest::newRow("1252, the last row needs UTF-8")
        << a + e + q + e << QStringLiteral("\u0101") << "nnnw" << true;
    QTest::newRow("1252, the last row takes a euro")
        << a + e + q + e << QStringLiteral("\u20ac") << "nnnw" << false;
    QTest::newRow("1252, the last row takes Latin-1 text")
        << a + e + q + e << QStringLiteral("\u00ff\u00e9") << "nnnn" << false;
    QTest::newRow("1252, the last row would read as UTF-8")
        << a + q + a << QStringLiteral("\u00c3\u00a9") << "nnn" << true;
    QTest::newRow("1252, UTF-8 look-alike after a lone 0xE9")
        << a + e + q << QStringLiteral("\u00c3\u00a9") << "nnn" << false;
    QTest::newRow("1252, a lone 0xE9 after a UTF-8 look-alike")
        << a + "x,\xc3\xa9\r\n" + q + e << none << "nnnn" << false;
    QTest::newRow("UTF-8 with mark, above U+00FF in the last line")
        << bom + a + u8e + q + "2024-01-05,,,\xc4\x81,,,,\r\n" << none << "nnnw" << true;
    QTest::newRow("UTF-8 with mark, U+0080 in the last line")
        << bom + a + u8e + "x,\xc2\x80" << none << "nnw" << true;
    QTest::newRow("UTF-8 with mark, Latin-1 only")
        << bom + a + u8e + q << none << "nnn" << false;
    QTest::newRow("UTF-8 without mark, Latin-1 only") << a + u8e + u8e << none << "nnn" << false;
    // The Windows-1252 bytes of these files are valid UTF-8 again, or begin
    // like a byte-order mark: the save must be UTF-8.
    QTest::newRow("UTF-8, one-byte rows that read as UTF-8")
        << bom + a + q + "2024,,,\xc3\x83\xc2\xa9,,,,\r\n" + q << none << "nnnn" << true;
    QTest::newRow("UTF-8, the last row reads as UTF-8")
        << bom + a + q + "2024,,,\"\xc3\x83\xc2\xa9 x\",,,," << none << "nnn" << true;
    QTest::newRow("UTF-8, begins like a UTF-8 mark")
        << bom + "\xc3\xaf\xc2\xbb\xc2\xbfx,1\r\n" + a + e.left(10) << none << "nnn" << true;
    QTest::newRow("UTF-8, begins like a UTF-16 mark")
        << bom + "\xc3\xbf\xc3\xbex,1\r\n" + a << none << "nn" << true;
    QTest::newRow("UTF-8, a mark look-alike later in the line")
        << bom + "x\xc3\xbf\xc3\xbe,1\r\n" + a << none << "nn" << false;
    // A NUL ends the text; a file without a mark that proves to be UTF-8
    // only in its last line, or across the end of a read block, is UTF-8.
    QTest::newRow("1252, a NUL ends the text") << a + e + QByteArray("x,\xe9\0y\r\n", 7) + e << none << "nnn" << false;
    QTest::newRow("UTF-8 without mark, only the last line after 5 MiB")
        << a.repeated(100000) + "x,\xc3\xa9" << none << QString(100000, u'n') + u'n' << false;
    QTest::newRow("UTF-8 without mark, broken in the last line after 5 MiB")
        << a + u8e.repeated(100000) + "x,\xc3" << none << QString(100002, u'n') << false;
    // The file is read in a block of 4 MiB first, and then in parts of
    // 1 MiB straight into the buffers the lines are parsed from.
    const qsizetype block = qsizetype(4) << 20, part = qsizetype(1) << 20;
    const QList<qsizetype> readEnds = {block - 1, block, block + part - 1, block + part, block + 2 * part};
    for (const qsizetype at : readEnds) {
        QByteArray head = a.repeated(at / a.size() + 2);
        // The next character begins at byte at: for an end of a read less
        // one, it straddles that end.
        const QByteArray lead = "\r\n2024,Caf";
        head.truncate(at - lead.size());
        head += lead;
        const int lines = int(head.count('\n')) + 2;
        QTest::addRow("UTF-8 without mark, a sequence at byte %lld", qlonglong(at))
            << head + "\xc4\x81,x\r\n" + u8e << none << QString(lines - 2, u'n') + "wn" << true;
        QTest::addRow("1252, 0x80 at byte %lld", qlonglong(at))
            << head + "\x80,x\r\n" + e << none << QString(lines - 2, u'n') + "wn" << false;
    }
    // Line breaks at the end of a read, and a file of several blocks read
    // in parts side by side ("same": kept as the decoded way keeps them).
    for (const qsizetype at : readEnds) {
        QByteArray head = a.repeated(at / a.size() + 2);
        head.truncate(at);
        QTest::addRow("1252, CR LF at byte %lld", qlonglong(at))
            << head + "\r\n" + e + "x\ry\nz\r\n\r\n" + e << none << "same" << false;
        QTest::addRow("1252, lone CR at byte %lld", qlonglong(at))
            << head + "\r" + e.chopped(2) + "\rx,\x80\n\n" + e << none << "same" << false;
    }
    QTest::newRow("1252, a NUL in a part after the first block")
        << a.repeated((block + part + part / 2) / a.size()) + QByteArray("x,\xe9\0y\r\n", 7) + e + e << none << "same"
        << false;
    QTest::newRow("1252, a line longer than a part after the first block")
        << a.repeated((block + part / 2) / a.size()) + "2024-01-05,,,\"" + QByteArray(part + part / 2, 'x') + "\xe9\"\",,,,\r\n"
               + e + e.chopped(2)
        << none << "same" << false;
    QByteArray several;
    for (int i = 0; several.size() < 3 * block; ++i)
        several += (i % 7 == 0 ? e : i % 11 == 0 ? QByteArray("x,\x80\r\n") : i % 5 == 0 ? q : a)
                   + QByteArray::number(i) + "\r\n";
    QTest::newRow("1252, three read blocks") << several << none << "same" << false;
    // Lines longer than a read block (4 MiB) and than 65,535 characters.
    QTest::newRow("1252, a line longer than a read block")
        << a + "2024-01-05,,,\"" + QByteArray(5 << 20, 'x') + "\xe9\"\"z\",,,,\r\n" + e.chopped(2) << none << "nnn" << false;
    QTest::newRow("1252, 0x80 in a line longer than a read block")
        << a + "2024-01-05,,," + QByteArray(5 << 20, 'x') + "\x80,,,,\r\n" + e << none << "nwn" << false;
    QTest::newRow("1252, a long row needs UTF-8")
        << a + e + "2024-01-05,,," + QByteArray(70000, 'y') + ",,,,\r\n" << QStringLiteral("\u0101") << "nnw" << true;
}

void TestByteCells::fileBothWays()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, edit);
    QFETCH(QString, storage);
    QFETCH(bool, utf8);
    const QString name = path(QStringLiteral("Home.lb"));
    WriteBytes(name, file);
    FSettings->SetLastFile(name);
    // Lines of other field counts are asked about at the load; opened all the same.
    FPrompts->answerAlways(QStringLiteral("Not a Ledgerbox Register"), TModalResult::mrYes);
    FDoc->LoadRegister();
    TRegisterTable &t = FDoc->Table();

    TRegisterTable ref;
    DecodedTable(ReadTextLines(name), ref);
    QCOMPARE(t.RowCount(), ref.RowCount());
    QVERIFY(Rows(t) == Rows(ref));
    if (!edit.isEmpty()) {
        t.SetCell(colDesc, t.RowCount() - 1, edit);
        ref.SetCell(colDesc, ref.RowCount() - 1, edit);
    }
    if (storage == u"same")
        storage = Storage(ref);
    QCOMPARE(Storage(t), storage);

    FDoc->SaveRegister();
    const QByteArray saved = ReadBytes(name);
    const QByteArray expected = EncodeLines(TableLines(ref));
    QCOMPARE(saved.startsWith("\xef\xbb\xbf"), utf8);
    QCOMPARE(saved.size(), expected.size());
    QVERIFY2(saved == expected, qPrintable(Esc(saved.left(400))));

    // And read back, what the file's lines give.
    FDoc->LoadRegister();
    DecodedTable(ReadTextLines(name), ref);
    QVERIFY(Rows(FDoc->Table()) == Rows(ref));
    QCOMPARE(Storage(FDoc->Table()), Storage(ref));
}

void TestByteCells::longRows()
{
    // Rows of more than 65,535 characters keep their cell ends beside their
    // text: they survive a load, changes in place and of length, a copy of
    // the table, a save and a sort.
    const QByteArray big(70000, 'p');
    const QByteArray quoted = QByteArray(40000, 'q') + "\"\"" + QByteArray(30000, '\xe9');
    QByteArray file;
    file += "2024-03-01,1,Food,short,*,1.00,,-1.00\r\n";
    file += "2024-02-01,2,Food," + big + ",,2.00,,-3.00\r\n";
    file += "2024-01-01,3,\"" + quoted + "\",x,,3.00,,-6.00\r\n";
    file += "2024-01-15,4,Food,last,,4.00,,-10.00";
    const QString name = path(QStringLiteral("Home.lb"));
    WriteBytes(name, file);
    FSettings->SetLastFile(name);
    // Lines of other field counts are asked about at the load; opened all the same.
    FPrompts->answerAlways(QStringLiteral("Not a Ledgerbox Register"), TModalResult::mrYes);
    FDoc->LoadRegister();
    TRegisterTable &t = FDoc->Table();
    const QString bigText = QString::fromLatin1(big);
    const QString quotedText = QString::fromLatin1(QByteArray(40000, 'q') + "\"" + QByteArray(30000, '\xe9'));
    QCOMPARE(t.RowCount(), 5);
    QCOMPARE(t.Cell(colDesc, 2), bigText);
    QCOMPARE(t.Cell(colCat, 3), quotedText);
    QCOMPARE(t.Cell(colDesc, 3), QStringLiteral("x"));
    QCOMPARE(t.Cell(colBalance, 3), QStringLiteral("-6.00"));
    QCOMPARE(Storage(t), QStringLiteral("nnnn"));

    // A copy, changed in place: the original keeps its text.
    {
        TRegisterTable copy = t;
        copy.SetCell(colBalance, 2, QStringLiteral("-3.01"));
        copy.SetCell(colCat, 3, QStringLiteral("Gas"));
        QCOMPARE(t.Cell(colBalance, 2), QStringLiteral("-3.00"));
        QCOMPARE(t.Cell(colCat, 3), quotedText);
        QCOMPARE(copy.Cell(colDesc, 2), bigText);
        QCOMPARE(copy.Cell(colBalance, 3), QStringLiteral("-6.00"));
    }
    const void *before = RowData(t, 2);
    t.SetCell(colBalance, 2, QStringLiteral("-3.02"));   // in place
    QCOMPARE(RowData(t, 2), before);
    t.SetCell(colDeposit, 2, QStringLiteral("7.50"));    // longer
    t.SetCell(colBalance, 3, QStringLiteral("-6"));      // shorter
    QCOMPARE(t.Cell(colDesc, 2), bigText);
    QCOMPARE(t.RowCells(2), (QStringList{"2024-02-01", "2", "Food", bigText, " ", "2.00", "7.50", "-3.02"}));
    QCOMPARE(t.RowCells(3), (QStringList{"2024-01-01", "3", quotedText, "x", " ", "3.00", " ", "-6"}));

    TRegisterTable ref;
    DecodedTable(ReadTextLines(name), ref);
    ref.SetCell(colBalance, 2, QStringLiteral("-3.02"));
    ref.SetCell(colDeposit, 2, QStringLiteral("7.50"));
    ref.SetCell(colBalance, 3, QStringLiteral("-6"));
    QVERIFY(Rows(t) == Rows(ref));
    FDoc->SaveRegister();
    QVERIFY(ReadBytes(name) == EncodeLines(TableLines(ref)));

    // The sort writes the rows in date order and reads them back.
    FSettings->SetBackupCount(0);
    FDoc->SortByDate(false);
    QCOMPARE(ColumnOf(t, colDate), (QStringList{"2024-01-01", "2024-01-15", "2024-02-01", "2024-03-01"}));
    QCOMPARE(t.Cell(colCat, 1), quotedText);
    QCOMPARE(t.Cell(colDesc, 3), bigText);
    QCOMPARE(t.Cell(colDeposit, 3), QStringLiteral("7.50"));
    const QByteArray sorted = ReadBytes(name);
    QVERIFY(sorted == EncodeLines(TableLines(t)));
    QVERIFY(sorted.contains("2024-01-01,3,\"" + QByteArray(40000, 'q') + "\"\"" + QByteArray(30000, '\xe9') + "\",x,"));

    // A long row that widens: the file becomes UTF-8.
    t.SetCell(colDesc, 3, bigText + QStringLiteral("\u0101"));
    QCOMPARE(t.Cell(colDesc, 3), bigText + QStringLiteral("\u0101"));
    QVERIFY(!t.RowText(3).isLatin1());
    FDoc->SaveRegister();
    const QStringList lines = ReadTextLines(name);
    QCOMPARE(lines.size(), 4);
    QVERIFY(ReadBytes(name).startsWith("\xef\xbb\xbf"));
    FDoc->LoadRegister();
    QCOMPARE(FDoc->Table().Cell(colDesc, 3), bigText + QStringLiteral("\u0101"));
    QCOMPARE(FDoc->Table().Cell(colCat, 1), quotedText);
}

void TestByteCells::changedAtEveryOffset_data()
{
    QTest::addColumn<QString>("special");
    QTest::newRow("quote") << QStringLiteral("\"");
    QTest::newRow("comma") << QStringLiteral(",");
    QTest::newRow("space") << QStringLiteral(" ");
    QTest::newRow("tab") << QStringLiteral("\t");
    QTest::newRow("NUL") << QString(QChar(0));
    QTest::newRow("byte 33") << QStringLiteral("!");
    QTest::newRow("byte 127") << QStringLiteral("\u007f");
    QTest::newRow("no-break space") << QStringLiteral("\u00a0");
    QTest::newRow("e acute") << QStringLiteral("\u00e9");
    QTest::newRow("y diaeresis") << QStringLiteral("\u00ff");
}

void TestByteCells::changedAtEveryOffset()
{
    // A change of the same length goes where the text lies, and the row is
    // classified again: the special character at every offset from 0 to 33
    // of every cell, of a row in a block, of a row of its own and of a row
    // in UTF-16, is written as the text encoder writes the cells, and so
    // again once the old text is back.
    QFETCH(QString, special);
    const int width = 40;
    for (const int kind : {0, 1, 2}) {   // in a block, of its own, UTF-16
        for (int col = 0; col < kRegisterCols; ++col) {
            QStringList cells;
            for (int c = 0; c < kRegisterCols; ++c)
                cells << QString(width, QLatin1Char('a' + c));
            if (kind == 2)
                cells[(col + 1) % kRegisterCols][5] = QChar(0x20AC);
            const QString line = CommaText(cells);
            TRegisterTable t;
            if (kind == 1) {
                t.SetRowCommaText(1, line);
            } else {
                t.SetRowCommaText(1, u"x");
                t.AppendLineRow(line);
            }
            const int row = kind == 1 ? 1 : 2;
            QCOMPARE(t.RowCells(row), cells);
            QCOMPARE(RowLine(t, row), CellsLine(cells));
            for (int at = 0; at <= 33; ++at) {
                QStringList changed = cells;
                changed[col][at] = special.at(0);
                const void *before = RowData(t, row);
                t.SetCell(col, row, changed[col]);
                QVERIFY(RowData(t, row) == before);
                const QString where = QStringLiteral("kind %1 col %2 at %3").arg(kind).arg(col).arg(at);
                QVERIFY2(t.RowCells(row) == changed, qPrintable(where));
                for (const bool utf8 : {false, true})
                    QVERIFY2(RowLine(t, row, utf8) == CellsLine(changed, utf8),
                             qPrintable(where + u'\n' + Esc(RowLine(t, row, utf8)) + u'\n'
                                        + Esc(CellsLine(changed, utf8))));
                t.SetCell(col, row, cells[col]);
                QVERIFY2(RowLine(t, row) == CellsLine(cells), qPrintable(where));
            }
        }
    }
}

void TestByteCells::setCellText_data()
{
    // A change to one cell of a row as loaded (a row in the table's blocks,
    // the first entry a row of its own), of a row of UTF-16, and of an empty
    // row. "storage" is how the row is kept afterwards.
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("storage");

    const QByteArray plain = "2024-01-02,101,Food,Store,*,12.00,,-12.00";
    const QByteArray quoted = "2024-01-02,101,\"Fo d\",\"Sa \"\"y\"\"\",*,12.00,,-12.00";
    const QByteArray latin = "2024-01-02,101,Food,Caf\xe9,*,12.00,,-12.00";
    const QByteArray wide = "2024-01-02,101,Food,\x80 5,*,12.00,,-12.00";
    QTest::newRow("same length") << plain << int(colBalance) << "-13.00" << "n";
    QTest::newRow("gains a space") << plain << int(colCat) << "Fo d" << "n";
    QTest::newRow("gains a tab") << plain << int(colDesc) << "St\tre" << "n";
    QTest::newRow("gains a quote") << plain << int(colCat) << "Fo\"d" << "n";
    QTest::newRow("gains a comma") << plain << int(colDate) << "2024,01-02" << "n";
    QTest::newRow("gains a NUL") << plain << int(colDesc) << QStringLiteral("St\u0000re") << "n";
    QTest::newRow("gains an e acute") << plain << int(colDesc) << QStringLiteral("Stor\u00e9") << "n";
    QTest::newRow("longer, with an e acute") << plain << int(colDesc) << QStringLiteral("St\u00e9re") << "n";
    QTest::newRow("loses its space") << quoted << int(colCat) << "Food" << "n";
    QTest::newRow("loses its quotes") << quoted << int(colDesc) << "Sa_y_y" << "n";
    QTest::newRow("loses its e acute") << latin << int(colDesc) << "Cafe" << "n";
    QTest::newRow("euro, same length") << plain << int(colDesc) << QStringLiteral("Sto\u20ace") << "w";
    QTest::newRow("a macron, shorter") << plain << int(colCat) << QStringLiteral("F\u0101") << "w";
    QTest::newRow("U+0080, same length") << plain << int(colRecon) << QStringLiteral("\u0080") << "w";
    QTest::newRow("first cell longer") << plain << int(colDate) << "2024-01-02x" << "n";
    QTest::newRow("first cell emptied") << plain << int(colDate) << "" << "n";
    QTest::newRow("last cell longer") << plain << int(colBalance) << "-1,012.00" << "n";
    QTest::newRow("last cell emptied") << plain << int(colBalance) << "" << "n";
    QTest::newRow("a long cell") << plain << int(colDesc) << QString(70000, u'z') << "n";
    QTest::newRow("a long wide cell") << latin << int(colDesc) << QString(70000, u'\u00e9') + u'\u20ac' << "w";
    QTest::newRow("UTF-16 row, same length") << wide << int(colBalance) << "-13.00" << "w";
    QTest::newRow("UTF-16 row loses its euro") << wide << int(colDesc) << "E 5" << "w";
    QTest::newRow("UTF-16 row, longer") << wide << int(colDesc) << QStringLiteral("\u20ac 50") << "w";
    QTest::newRow("empty row takes a cell") << QByteArray() << int(colDesc) << "x" << "n";
    QTest::newRow("empty row takes a euro") << QByteArray() << int(colBalance) << QStringLiteral("\u20ac") << "w";
    QTest::newRow("the only cell emptied") << QByteArray("x") << int(colDate) << "" << "-";
}

void TestByteCells::setCellText()
{
    // The row changes alone: its neighbours and a copy of the table made
    // before keep their text; the row is written as the text encoder writes
    // its new cells (a cell that gained a blank or a quote quoted), and a
    // change of the same length that fits the row goes where the text lies
    // when no copy shares it.
    QFETCH(QByteArray, line);
    QFETCH(int, col);
    QFETCH(QString, text);
    QFETCH(QString, storage);
    const QByteArray neighbour = "2024-01-01,1,Rent,\"Neighbour \"\"A\"\"\",*,1.00,,-1.00";
    for (const int row : {1, 2}) {          // a row of its own, a row in a block
        for (const bool copied : {false, true}) {
            TRegisterTable t;
            DecodedTable({DecodeAnsi(neighbour)}, t);
            if (row == 1) {
                t.SetRowCommaText(1, DecodeAnsi(line));
                TRegisterLine::AppendAnsi(t, neighbour);
            } else {
                TRegisterLine::AppendAnsi(t, line);
            }
            TRegisterLine::AppendAnsi(t, neighbour);
            const int other = row == 1 ? 2 : 1;
            // The row as saved before the change, so that it is classified.
            QCOMPARE(RowLine(t, row), CellsLine(t.RowCells(row)));
            const QList<QStringList> rows = Rows(t);
            QStringList cells = t.RowCells(row);
            cells[col] = text;
            const bool inPlace = t.Cell(col, row).size() == text.size() && !text.isEmpty()
                                 && (!t.RowText(row).isLatin1() || storage == u"n");
            std::optional<TRegisterTable> copy;
            if (copied)
                copy.emplace(t);
            const void *before = RowData(t, row);

            t.SetCell(col, row, text);
            const QString where = QStringLiteral("row %1%2").arg(row).arg(copied ? ", copied" : "");
            QVERIFY2(t.RowCells(row) == cells, qPrintable(where));
            QCOMPARE(t.RowCells(other), rows.at(other - 1));
            QCOMPARE(t.RowCells(3), rows.at(2));
            QCOMPARE(Storage(t).at(row - 1), storage.at(0));
            // A row of its own is its own in a copy too; a row in a block is
            // shared with a copy and so not changed where it lies.
            if (inPlace && (row == 1 || !copied))
                QVERIFY2(RowData(t, row) == before, qPrintable(where));
            if (copied) {
                QVERIFY2(Rows(*copy) == rows, qPrintable(where));
                if (row == 2)
                    QVERIFY(RowData(*copy, row) == before);
            }
            const QByteArray got = RowLine(t, row), want = CellsLine(cells);
            QVERIFY2(got == want, qPrintable(where + u'\n' + Esc(got) + u'\n' + Esc(want)));
            // The whole table, encoded for a file, is what the text encoder makes of it.
            QVERIFY2(EncodeRegister(t) == EncodeLines(TableLines(t)), qPrintable(where));

            // And back to the old text, which is then written as before.
            t.SetCell(col, row, rows.at(row - 1).at(col));
            QVERIFY2(Rows(t) == rows, qPrintable(where));
            QCOMPARE(RowLine(t, row), CellsLine(rows.at(row - 1)));
        }
    }
}

void TestByteCells::copiesStayApart()
{
    // Two copies of a loaded table each read further lines into rows of
    // their own: neither sees the other's.
    TRegisterTable t;
    t.ReserveText(4096);
    TRegisterLine::AppendAnsi(t, "2024-01-01,1,Rent,first,*,1.00,,-1.00");
    TRegisterTable copy = t;
    TRegisterLine::AppendAnsi(t, "2024-01-02,2,Food,\"in the table\",,2.00,,-3.00");
    TRegisterLine::AppendAnsi(copy, "2024-01-02,2,Food,\"in the copy!\",,2.00,,-3.00");
    t.AppendLineRow(u"2024-01-03,3,Gas,table,,3.00,,-6.00");
    copy.AppendLineRow(u"2024-01-03,3,Gas,copy,,3.00,,-6.00");
    QCOMPARE(t.Cell(colDesc, 3), QStringLiteral("in the table"));
    QCOMPARE(copy.Cell(colDesc, 3), QStringLiteral("in the copy!"));
    QCOMPARE(t.Cell(colDesc, 4), QStringLiteral("table"));
    QCOMPARE(copy.Cell(colDesc, 4), QStringLiteral("copy"));
    QCOMPARE(t.Cell(colDesc, 2), QStringLiteral("first"));
    QCOMPARE(copy.Cell(colDesc, 2), QStringLiteral("first"));
}

void TestByteCells::cellTextAsWide_data()
{
    QTest::addColumn<QByteArray>("bytes");   // Latin-1
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("plain") << QByteArray("Food");
    QTest::newRow("ASCII blanks") << QByteArray(" \t\r\nx y\x0b\x0c ");
    QTest::newRow("no-break spaces") << QByteArray("\xa0x\xa0y\xa0");
    QTest::newRow("only a no-break space") << QByteArray("\xa0");
    QTest::newRow("controls 28 to 31") << QByteArray("\x1cx\x1f");
    QTest::newRow("letters above 127") << QByteArray(" Caf\xe9 \xff\xb5 ");
    QTest::newRow("NUL") << QByteArray("\0x\0", 3);
}

void TestByteCells::cellTextAsWide()
{
    // One-byte cell text answers as the same text in UTF-16 does.
    QFETCH(QByteArray, bytes);
    const QLatin1StringView latin(bytes.constData(), bytes.size());
    const QString wide(latin);
    const TCellText a(latin), w{QStringView(wide)};
    QVERIFY(a.isLatin1());
    QCOMPARE(a.toString(), wide);
    const TWideText widened(a);
    QCOMPARE(widened.view(), QStringView(wide));
    QCOMPARE(a.trimmed().toString(), QStringView(wide).trimmed().toString());
    QCOMPARE(a.trimmed().toString(), w.trimmed().toString());
    QCOMPARE(a.isAscii(), w.isAscii());
    for (const char16_t c : {u' ', u'x', u'\u00a0', u'\u00e9', u'\u0100', u'\0'}) {
        QCOMPARE(a.indexOf(c), QStringView(wide).indexOf(QChar(c)));
        QCOMPARE(a.indexOf(c, 1), w.indexOf(c, 1));
    }
    for (qsizetype from = 0; from <= a.size(); ++from)
        QCOMPARE(a.mid(from, 2).toString(), wide.mid(from, 2));
    QCOMPARE(a.left(3).toString(), wide.left(3));
}

void TestByteCells::cellTextCompare()
{
    // Every pair of characters a row keeps in one byte compares as in
    // UTF-16, with and without case, one-byte against one-byte or UTF-16.
    const auto sign = [](int x) { return (x > 0) - (x < 0); };
    for (int i = 1; i < 256; ++i) {
        for (int j = 1; j < 256; ++j) {
            if ((i & 0xE0) == 0x80 || (j & 0xE0) == 0x80)
                continue;
            const char ci = char(i), cj = char(j);
            const QLatin1StringView li(&ci, 1), lj(&cj, 1);
            const QString wi(li), wj(lj);
            for (const Qt::CaseSensitivity cs : {Qt::CaseSensitive, Qt::CaseInsensitive}) {
                const int want = sign(QStringView(wi).compare(QStringView(wj), cs));
                QVERIFY2(sign(TCellText(li).compare(TCellText(lj), cs)) == want,
                         qPrintable(QStringLiteral("%1 %2 %3").arg(i, 0, 16).arg(j, 0, 16).arg(int(cs))));
                QVERIFY(sign(TCellText(li).compare(QStringView(wj), cs)) == want);
                QVERIFY(sign(TCellText(QStringView(wi)).compare(lj, cs)) == want);
            }
            // Equality, in every pairing of the two ways text is kept.
            QCOMPARE(TCellText(li) == TCellText(lj), i == j);
            QCOMPARE(TCellText(li) == QStringView(wj), i == j);
            QCOMPARE(TCellText(QStringView(wi)) == lj, i == j);
            QCOMPARE(TCellText(QStringView(wi)) == QStringView(wj), i == j);
        }
    }
}

void TestByteCells::checkNumberWithNoBreakSpace()
{
    // A check number with a no-break space about it counts, whether its row
    // is kept in one byte a character or in UTF-16.
    for (const QByteArray &rest : {QByteArray(",x"), QByteArray(",\x80")}) {
        TRegisterTable t;
        TRegisterLine::AppendAnsi(t, "2024-01-02,\xa0" "205\xa0" + rest);
        TRegisterLine::AppendAnsi(t, "2024-01-03,204" + rest);
        QCOMPARE(HighestCheckNumber(t), QStringLiteral("205"));
    }
}

QTEST_GUILESS_MAIN(TestByteCells)
// Lines given in many small parts, so that more parts are on their way than
// there are threads: the rows still come in the order of the lines.
void TestByteCells::manyPartsInOrder()
{
    QByteArray bytes;
    for (int i = 0; i < 3000; ++i)
        bytes += "2024-01-" + QByteArray::number(1 + i % 28) + "," + QByteArray::number(i)
                 + ",Food,\"Caf\xe9 " + QByteArray::number(i) + "\",*,1.00,,-1.00"
                 + ((i % 7 == 0) ? "\r" : (i % 5 == 0) ? "\n" : "\r\n");
    TRegisterTable expected;
    expected.ResetEmpty();
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    for (qsizetype pos = 0; pos < bytes.size();) {
        qsizetype i = FindLineBreak(p, pos, bytes.size());
        TRegisterLine::AppendAnsi(expected, QByteArrayView(p + pos, i - pos));
        if (i + 1 < bytes.size() && p[i] == '\r' && p[i + 1] == '\n')
            ++i;
        pos = i + 1;
    }
    // Parts of one to seven lines each, cut after a line's break.
    TRegisterTable got;
    got.ResetEmpty();
    qsizetype at = 0;
    int k = 0;
    TRegisterFileReader::AppendAnsiLines(got,
        [&](QByteArray &part) {
            if (at >= bytes.size())
                return false;
            qsizetype end = at;
            for (int lines = 1 + k++ % 7; lines > 0 && end < bytes.size(); --lines) {
                end = FindLineBreak(p, end, bytes.size());
                if (end + 1 < bytes.size() && p[end] == '\r' && p[end + 1] == '\n')
                    ++end;
                ++end;
            }
            part = bytes.mid(at, std::min(end, bytes.size()) - at);
            at = end;
            return true;
        },
        16);
    QCOMPARE(got.RowCount(), expected.RowCount());
    for (int r = 0; r < got.RowCount(); ++r)
        if (got.RowCells(r) != expected.RowCells(r))
            QFAIL(qPrintable(QStringLiteral("row %1 differs").arg(r)));
}

void TestByteCells::failedReadStopsTheParts()
{
    // A part that cannot be read ends the whole read with its failure,
    // after the parts read before it, and no part is asked for after it.
    for (const int failAt : {0, 1, 5, 200}) {
        TRegisterTable t;
        t.ResetEmpty();
        int asked = 0;
        bool after = false;
        try {
            TRegisterFileReader::AppendAnsiLines(t,
                [&](QByteArray &part) {
                    if (asked > failAt)
                        after = true;
                    if (asked++ == failAt)
                        throw EFileError(QStringLiteral("Cannot read Home.lb: Input/output error"));
                    part = "2024-01-02,101,Food,\"Corner Store\",*,12.00,\" \",-12.00\r\n";
                    return true;
                },
                16);
            QFAIL("no failure");
        } catch (const EFileError &e) {
            QCOMPARE(e.message(), QStringLiteral("Cannot read Home.lb: Input/output error"));
        }
        QCOMPARE(asked, failAt + 1);
        QVERIFY(!after);
    }
}

namespace {

// Rows of every kind a balance can be set in: one byte a character, UTF-16,
// quoted cells, a balance that is not an amount, an empty one, and one row
// of more than 65,535 characters. The balances given are right.
QStringList BalanceLines(int count)
{
    QStringList lines;
    TAmount balance = 0;
    for (int i = 0; i < count; ++i) {
        const TAmount amount = TAmount(1 + (i * 7919) % 250000) * 100;   // 0.01 to 2,500.00
        const bool payment = i % 3 != 0;
        balance = payment ? SubAmounts(balance, amount) : AddAmounts(balance, amount);
        QStringList cells = {QStringLiteral("2024-%1-%2").arg(1 + i % 12, 2, 10, QLatin1Char('0')).arg(1 + i % 28, 2, 10, QLatin1Char('0')),
                             QString::number(i), QStringLiteral("Food"), QStringLiteral("entry %1").arg(i), QString(),
                             payment ? AmountText(amount) : QString(), payment ? QString() : AmountText(amount),
                             AmountText(balance)};
        switch (i % 7) {
        case 1: cells[colDesc] = QStringLiteral("Caf\u00e9 \u20ac %1").arg(i); break;
        case 2: cells[colDesc] = QStringLiteral("say \"hi\", %1").arg(i); break;
        case 3: cells[colCat] = QStringLiteral("Caf\u00e9"); break;
        }
        if (i % 997 == 3)
            cells[colBalance] = QStringLiteral("n/a");
        else if (i % 997 == 4)
            cells[colBalance] = QString();
        if (i == 777)
            cells[colDesc] = QString(70000, u'x');
        lines << CommaText(cells);
    }
    return lines;
}

// The running balances set one cell at a time.
void SetBalancesByHand(TRegisterTable &t)
{
    TAmount balance = 0;
    for (int r = 1; r < t.RowCount(); ++r) {
        const QString payment = t.Cell(colPayment, r);
        balance = IsPaymentText(payment) ? SubAmounts(balance, ReadAmountText(payment))
                                         : AddAmounts(balance, ReadAmountText(t.Cell(colDeposit, r)));
        t.SetCell(colBalance, r, AmountText(balance));
    }
}

} // namespace

void TestByteCells::wholeColumn_data()
{
    QTest::addColumn<QString>("change");
    // Prepared: the new order and the new balances worked out from the
    // table beforehand (as beside the window), then taken over.
    QTest::addColumn<bool>("prepared");
    QTest::newRow("a cent more in the first row: texts in place") << QStringLiteral("cent") << false;
    QTest::newRow("rows in a new order: every row written afresh") << QStringLiteral("order") << false;
    QTest::newRow("a cent more, a copy holds the text: written afresh") << QStringLiteral("copy") << false;
    QTest::newRow("a balance held at the limit half way down") << QStringLiteral("limit") << false;
    QTest::newRow("a cent more, prepared") << QStringLiteral("cent") << true;
    QTest::newRow("rows in a new order, prepared") << QStringLiteral("order") << true;
    QTest::newRow("a new order, a cell changed after each preparation") << QStringLiteral("changed") << true;
}

void TestByteCells::wholeColumn()
{
    // A recalculation of a large table, on a few threads, gives the cells
    // and the bytes that setting each balance by itself gives; undoing it
    // gives the old ones back, and a copy of the table keeps its own.
    QFETCH(QString, change);
    QFETCH(bool, prepared);
    const QStringList lines = BalanceLines(140000);
    TRegisterTable t, expected;
    DecodedTable(lines, t);
    DecodedTable(lines, expected);
    const bool reorder = change == QLatin1String("order") || change == QLatin1String("changed");
    std::vector<quint32> moves;   // the new order, as a record keeps it
    // A cell changed between a preparation and its taking over, in both tables.
    auto changeMeanwhile = [&](int row, const QString &text) {
        if (change == QLatin1String("changed"))
            for (TRegisterTable *table : {&t, &expected})
                table->SetCell(colCat, row, text);
    };
    if (!reorder) {
        for (TRegisterTable *table : {&t, &expected})
            table->SetCell(colDeposit, 1, QStringLiteral("0.02"));
    } else {
        std::vector<int> order(size_t(t.RowCount() - 1));
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = int(1 + (i * 7717) % order.size());   // 7717 is prime to the count
        for (const int r : order)
            moves.push_back(quint32(r - 1));
        if (prepared) {
            const QList<QStringList> unmoved = Rows(t);
            TRegisterTable::TPreparedRows gathered = t.PrepareGather(order);
            QVERIFY(bool(gathered));
            QVERIFY(Rows(t) == unmoved);
            changeMeanwhile(5, QStringLiteral("Moved meanwhile"));
            t.PermuteRows(order, gathered);
        } else {
            t.PermuteRows(order, true);
        }
        expected.PermuteRows(order);
        QCOMPARE(Storage(t), Storage(expected));
        for (int r = 1; r < t.RowCount(); ++r)
            if (t.RowCells(r) != expected.RowCells(r) || RowLine(t, r) != RowLine(expected, r))
                QFAIL(qPrintable(QStringLiteral("row %1 differs after the new order").arg(r)));
    }
    if (change == QLatin1String("limit")) {
        // Two deposits beyond what a balance holds, then a payment as large:
        // the balances below differ from the exact sums.
        for (TRegisterTable *table : {&t, &expected}) {
            for (const int r : {70001, 70002, 70003}) {
                table->SetCell(colPayment, r, r == 70003 ? QStringLiteral("900,000,000,000,000.00") : QString());
                table->SetCell(colDeposit, r, r == 70003 ? QString() : QStringLiteral("900,000,000,000,000.00"));
            }
        }
    }
    std::optional<TRegisterTable> copy;
    if (change == QLatin1String("copy"))
        copy.emplace(t);
    const QList<QStringList> before = Rows(t);

    TUndoRecord record(QStringLiteral("Recalculate"));
    if (prepared) {
        TUndoRecord::TBalancePlan plan = TUndoRecord::PlanBalances(t, 1, true);
        TUndoRecord::PrepareBalances(t, plan);
        // Many balances change their length only in a new order.
        QCOMPARE(bool(plan.rows), reorder);
        QVERIFY(Rows(t) == before);
        changeMeanwhile(6, QStringLiteral("Changed meanwhile"));
        TUndoRecord::ApplyBalances(t, std::move(plan), &record);
    } else {
        TUndoRecord::RecomputeBalances(t, 1, &record);
    }
    SetBalancesByHand(expected);
    QCOMPARE(Storage(t), Storage(expected));
    for (int r = 1; r < t.RowCount(); ++r)
        if (t.RowCells(r) != expected.RowCells(r) || RowLine(t, r) != RowLine(expected, r))
            QFAIL(qPrintable(QStringLiteral("row %1 differs after the recalculation").arg(r)));
    if (copy)
        QVERIFY(Rows(*copy) == before);
    // A change in place after all this stays in this table.
    t.SetCell(colCat, 2, QStringLiteral("Rent"));
    if (copy)
        QCOMPARE(copy->Cell(colCat, 2), before.at(1).at(colCat));

    t.SetCell(colCat, 2, before.at(1).at(colCat));
    if (change == QLatin1String("changed")) {
        for (TRegisterTable *table : {&t, &expected})
            table->SetCell(colCat, 6, before.at(5).at(colCat));
    }
    // Prepared steps are taken back and done again the same way, their
    // heavy parts handed to the caller (here run at once).
    const TUndoRecord::TBeside beside = [](const std::function<void()> &work) { work(); };
    record.Undo(t, prepared ? beside : TUndoRecord::TBeside());
    QVERIFY(Rows(t) == before);
    record.Redo(t, prepared ? beside : TUndoRecord::TBeside());
    QVERIFY(Rows(t) == Rows(expected));
    if (prepared && reorder) {
        record.Undo(t, beside);
        TUndoRecord sort(QStringLiteral("Sort by Date"));
        sort.NotePermutation(moves);
        sort.Undo(t, beside);
        TRegisterTable original;
        DecodedTable(lines, original);
        if (change == QLatin1String("changed"))
            original.SetCell(colCat, 5, QStringLiteral("Moved meanwhile"));
        QVERIFY(Rows(t) == Rows(original));
        QCOMPARE(Storage(t), Storage(original));
        sort.Redo(t, beside);
        QVERIFY(Rows(t) == before);
    }
}

#include "tst_bytecells.moc"
