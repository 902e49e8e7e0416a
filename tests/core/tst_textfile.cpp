// SPDX-License-Identifier: GPL-3.0-or-later
// Reading and writing whole text files: byte-order marks, the UTF-8
// fallback, Windows-1252, line breaks, the NUL rule, and read errors.
#include "support/AppError.h"
#include "support/LineEncoder.h"
#include "support/LineReader.h"
#include "support/TextEncoding.h"
#include "support/TextFile.h"
#include "TestSupport.h"

#include <QtTest>

// Lets the enum be held in a QVariant, which data columns and QFETCH need. The macro has to stand
// outside any namespace.
Q_DECLARE_METATYPE(TTextEncoding)

namespace {

QString Esc(const QString &s)
{
    QString out;
    for (QChar c : s)
        out += (c.unicode() < 32 || c.unicode() > 126)
                   ? QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'))
                   : QString(c);
    return out;
}

// Collects the lines from bytes in memory. Each view is copied into a QString before the next call
// to Next, so the list does not depend on what the reader keeps behind the view.
QStringList ReaderLines(const QByteArray &bytes)
{
    TTextLineReader reader(bytes);
    QStringList lines;
    QStringView line;
    while (reader.Next(line))
        lines.append(line.toString());
    return lines;
}

// The lines of a file as read block by block, and its encoding.
QStringList FileReaderLines(const QString &path, TTextEncoding *encoding = nullptr)
{
    TTextFileReader reader(path);
    // The encoding is asked for before the first line is read, so the reader must already know it
    // once it is constructed.
    if (encoding)
        *encoding = reader.Encoding();
    QStringList lines;
    QStringView line;
    while (reader.Next(line))
        lines.append(line.toString());
    return lines;
}

} // namespace

// Qt Test pairs each slot with the slot of the same name ending in _data and runs it once per row
// added there. The rows hold bytes, lines and expected encodings; the test slots put them through
// the in-memory functions first and then through a file in a temporary folder, and both ways must
// agree. The in-memory line reader also serves as the reference for the block-by-block file
// reader.
class TestTextFile : public QObject {
    Q_OBJECT

private slots:
    void decode_data();
    void decode();
    void lineBreaks_data();
    void lineBreaks();
    void windows1252RoundTrip();
    void encode_data();
    void encode();
    void encoderSwitchesInsideALine();
    void readErrors_data();
    void readErrors();
    void blockBoundaries_data();
    void blockBoundaries();
    void foundRegistersReadBack_data();
    void foundRegistersReadBack();
};

// Each row gives raw bytes, the text they must decode to and the encoding that must be reported.
// Literals with a NUL inside are given an explicit length, because QByteArray would otherwise stop
// at the first NUL.
void TestTextFile::decode_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<TTextEncoding>("encoding");

    const auto A = TTextEncoding::Ansi, U8 = TTextEncoding::Utf8;
    // Empty input, like plain ASCII in the next row, is reported as Ansi although it would be
    // valid UTF-8 too.
    QTest::newRow("empty") << QByteArray() << QString() << A;
    QTest::newRow("ascii") << QByteArray("a,b\r\n") << QStringLiteral("a,b\r\n") << A;
    QTest::newRow("1252 letters") << QByteArray("Caf\xe9 \x80 \x9f \xa0") << QStringLiteral("Café € Ÿ \u00a0") << A;
    // These five bytes have no character in Windows-1252. They become the control characters with
    // the same numbers, which lets them be written back as the same bytes.
    QTest::newRow("1252 undefined bytes stay") << QByteArray("\x81\x8d\x8f\x90\x9d")
                                                << QStringLiteral("\u0081\u008d\u008f\u0090\u009d") << A;
    // The literal is split after the mark because a hex escape takes in every hex digit that
    // follows, and the C of "Caf" is one.
    QTest::newRow("utf-8 mark") << QByteArray("\xef\xbb\xbf" "Caf\xc3\xa9") << QStringLiteral("Café") << U8;
    QTest::newRow("utf-8 mark, only ascii") << QByteArray("\xef\xbb\xbfx") << QStringLiteral("x") << U8;
    // Two mark bytes and three units of two bytes make the length of 8. The last unit, A9 03, is
    // read low byte first and gives U+03A9.
    QTest::newRow("utf-16 le mark") << QByteArray("\xff\xfe" "C\0\xe9\0\xa9\x03", 8)
                                    << QStringLiteral("Cé\u03a9") << TTextEncoding::Utf16LE;
    QTest::newRow("utf-16 be mark") << QByteArray("\xfe\xff" "\0C\0\xe9\x03\xa9", 8)
                                    << QStringLiteral("Cé\u03a9") << TTextEncoding::Utf16BE;
    // Five bytes are the mark, one whole unit for "a" and a single byte that cannot form a unit.
    QTest::newRow("utf-16 odd last byte dropped") << QByteArray("\xff\xfe" "a\0b", 5)
                                                  << QStringLiteral("a") << TTextEncoding::Utf16LE;
    // UTF-8 is tested before UTF-16 LE, and FF FE is not UTF-8.
    QTest::newRow("incomplete utf-8 mark is 1252") << QByteArray("\xef\xbbx") << QStringLiteral("ï»x") << A;
    // Sequences of two, three and four bytes, all well formed, so the file counts as UTF-8 even
    // without a mark.
    QTest::newRow("no mark, valid utf-8") << QByteArray("Caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80")
                                          << QStringLiteral("Café € \U0001F600") << U8;
    QTest::newRow("no mark, 1252 that is not utf-8") << QByteArray("Caf\xe9") << QStringLiteral("Café") << A;
    // One encoding holds for the whole file. The stray E9 rules out UTF-8, so C3 A9, a valid
    // sequence on its own, is read as the two characters "Ã©".
    QTest::newRow("no mark, utf-8 and a stray byte") << QByteArray("\xc3\xa9\xe9")
                                                     << QStringLiteral("Ã©é") << A;
    // ED A0 80 would decode to U+D800, a surrogate, which UTF-8 does not allow. The three bytes
    // are therefore read one by one.
    QTest::newRow("encoded surrogate is not utf-8") << QByteArray("\xed\xa0\x80")
                                                    << QStringLiteral("í\u00a0€") << A;
    // C0 AF spells "/" in two bytes where one is enough; such forms are refused as UTF-8.
    QTest::newRow("overlong form is not utf-8") << QByteArray("\xc0\xaf") << QStringLiteral("À¯") << A;
    QTest::newRow("truncated sequence is not utf-8") << QByteArray("ab\xe2\x82") << QStringLiteral("abâ‚") << A;
    QTest::newRow("NUL ends 1252 text") << QByteArray("ab\0cd", 5) << QStringLiteral("ab") << A;
    QTest::newRow("NUL ends utf-8 text") << QByteArray("\xef\xbb\xbf" "ab\0cd", 8) << QStringLiteral("ab") << U8;
    // In UTF-16 only a whole zero unit ends the text. The zero byte that belongs to "a" does not.
    QTest::newRow("NUL ends utf-16 text") << QByteArray("\xff\xfe" "a\0\0\0b\0", 8)
                                          << QStringLiteral("a") << TTextEncoding::Utf16LE;
    // What follows the NUL is no part of the text, so it does not decide the encoding.
    QTest::newRow("bytes after NUL do not count") << QByteArray("\xc3\xa9\0\xff", 4) << QStringLiteral("é") << U8;
    // With a NUL in front no text is left, so the result is the same as for an empty file.
    QTest::newRow("NUL first") << QByteArray("\0abc", 4) << QString() << A;
}

void TestTextFile::decode()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(TTextEncoding, encoding);

    TTextEncoding got = TTextEncoding::Ansi;
    const QString decoded = DecodeText(bytes, &got);
    // Both sides are escaped so that a mismatch in an invisible character can be read in the
    // output.
    QCOMPARE(Esc(decoded), Esc(text));
    QCOMPARE(got, encoding);

    // Line by line gives the same lines as the whole text split.
    TTextLineReader reader(bytes);
    QCOMPARE(reader.Encoding(), encoding);
    // SplitLines on the decoded text is the reference here; the line reader must find the same
    // breaks while it decodes.
    QCOMPARE(ReaderLines(bytes), SplitLines(decoded));

    // And so does reading the file.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.txt"));
    WriteBytes(path, bytes);
    QCOMPARE(Esc(ReadTextFile(path)), Esc(text));
    // Both calls below report the encoding through the same variable, so it is compared after each
    // of them.
    QCOMPARE(ReadTextLines(path, &got), SplitLines(decoded));
    QCOMPARE(got, encoding);
    QCOMPARE(FileReaderLines(path, &got), SplitLines(decoded));
    QCOMPARE(got, encoding);
}

// A break ends a line and does not separate two, so a break at the end of the bytes adds no empty
// line, while text after the last break still counts as a line.
void TestTextFile::lineBreaks_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("none") << QByteArray() << QStringList();
    QTest::newRow("one line, no break") << QByteArray("a") << QStringList{"a"};
    QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n") << QStringList{"a", "b"};
    QTest::newRow("LF") << QByteArray("a\nb\n") << QStringList{"a", "b"};
    QTest::newRow("CR") << QByteArray("a\rb\r") << QStringList{"a", "b"};
    QTest::newRow("no break at the end") << QByteArray("a\r\nb") << QStringList{"a", "b"};
    QTest::newRow("mixed") << QByteArray("a\nb\r\nc\rd") << QStringList{"a", "b", "c", "d"};
    QTest::newRow("empty line inside") << QByteArray("a\r\n\r\nb\r\n") << QStringList{"a", "", "b"};
    QTest::newRow("only a break") << QByteArray("\r\n") << QStringList{""};
    QTest::newRow("two breaks") << QByteArray("\n\n") << QStringList{"", ""};
    // Only CR followed by LF is a single break. Here LF ends "a" and CR ends an empty line before
    // "b".
    QTest::newRow("LF CR is two breaks") << QByteArray("a\n\rb") << QStringList{"a", "", "b"};
    // The first CR ends "a", and the CR LF after it ends an empty line.
    QTest::newRow("CR CR LF") << QByteArray("a\r\r\nb") << QStringList{"a", "", "b"};
    // The NUL cuts the text in the middle of the second line. What stands before it, "cd", is
    // still returned, and the later lines are gone.
    QTest::newRow("NUL inside a line") << QByteArray("ab\r\ncd\0ef\r\ngh", 13) << QStringList{"ab", "cd"};
    // Nothing lies between the last break and the NUL, so no empty line is added.
    QTest::newRow("NUL after a break") << QByteArray("ab\r\n\0cd", 7) << QStringList{"ab"};
    QTest::newRow("long line") << QByteArray(5000, 'x') + "\r\n" + QByteArray(33, 'y')
                               << QStringList{QString(5000, u'x'), QString(33, u'y')};
    // Breaks are matched on 16-bit units. CR LF is one break, and the CR after it ends an empty
    // line, as in the 8-bit rows.
    QTest::newRow("utf-16 CR LF") << QByteArray("\xff\xfe" "a\0\r\0\n\0\r\0b\0", 12)
                                  << QStringList{"a", "", "b"};
}

void TestTextFile::lineBreaks()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    // The same expectation is checked on both paths: decoding everything and then splitting, and
    // reading line by line.
    QCOMPARE(SplitLines(DecodeText(bytes)), lines);
    QCOMPARE(ReaderLines(bytes), lines);
}

void TestTextFile::windows1252RoundTrip()
{
    // Every byte but NUL, CR and LF reads and writes back unchanged, so a
    // file made on Windows survives a load and a save.
    QByteArray all;
    // This leaves 253 bytes in rising order. The high bytes begin with 80, which cannot start a
    // UTF-8 sequence.
    for (int b = 1; b < 256; ++b)
        if (b != '\r' && b != '\n')
            all.append(char(b));
    // Without the bytes that make it valid UTF-8 by chance, it is Windows-1252.
    TTextEncoding enc = TTextEncoding::Utf8;
    const QString text = DecodeText(all, &enc);
    QCOMPARE(enc, TTextEncoding::Ansi);
    // Windows-1252 gives one UTF-16 unit per byte, so equal sizes mean that nothing was dropped or
    // merged.
    QCOMPARE(text.size(), all.size());
    QVERIFY(CanEncodeAnsi(text));
    // EncodeLines adds CR LF after the line, while EncodeAnsi converts the text alone.
    QCOMPARE(EncodeLines(QStringList{text}), all + "\r\n");
    QCOMPARE(EncodeAnsi(text), all);
}

void TestTextFile::encode_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("no lines") << QStringList() << QByteArray();
    QTest::newRow("one empty line") << QStringList{""} << QByteArray("\r\n");
    QTest::newRow("ascii, CR LF after each") << QStringList{"a,b", "c"} << QByteArray("a,b\r\nc\r\n");
    QTest::newRow("1252") << QStringList{QStringLiteral("Café €5 \u2122 \u0081")}
                          << QByteArray("Caf\xe9 \x80" "5 \x99 \x81\r\n");
    QTest::newRow("long ascii line") << QStringList{QString(1000, u'z')} << QByteArray(1000, 'z') + "\r\n";
    // A character outside Windows-1252 makes the whole file UTF-8 with a
    // mark, the lines before it included; nothing becomes "?".
    QTest::newRow("greek in the second line")
        << QStringList{QStringLiteral("Café"), QStringLiteral("\u03a9 ok")}
        << QByteArray("\xef\xbb\xbf" "Caf\xc3\xa9\r\n\xce\xa9 ok\r\n");
    QTest::newRow("emoji") << QStringList{QStringLiteral("a\U0001F600b")}
                           << QByteArray("\xef\xbb\xbf" "a\xf0\x9f\x98\x80" "b\r\n");
    QTest::newRow("CJK after a long ascii run")
        << QStringList{QStringLiteral("abcdefghijklmnop\u4e2d")}
        << QByteArray("\xef\xbb\xbf" "abcdefghijklmnop\xe4\xb8\xad\r\n");
    QTest::newRow("lone surrogate") << QStringList{QString(QChar(0xD800)) + u'x'}
                                    << QByteArray("\xef\xbb\xbf\xef\xbf\xbdx\r\n");
    // A NUL would end the text when the file is read, losing every line
    // after it; it is left out.
    QTest::newRow("NUL left out") << QStringList{QStringLiteral("a") + QChar(0) + QStringLiteral("b"), "c"}
                                  << QByteArray("ab\r\nc\r\n");
    // Windows-1252 bytes that would read back as something else are written
    // as UTF-8 with a mark: a leading byte-order mark, or valid UTF-8.
    QTest::newRow("first cell looks like the utf-16 le mark")
        << QStringList{QStringLiteral("\u00ff\u00feNote"), QStringLiteral("Cr\u00e8me")}
        << QByteArray("\xef\xbb\xbf\xc3\xbf\xc3\xbeNote\r\nCr\xc3\xa8me\r\n");
    QTest::newRow("first cell looks like the utf-16 be mark")
        << QStringList{QStringLiteral("\u00fe\u00ff")} << QByteArray("\xef\xbb\xbf\xc3\xbe\xc3\xbf\r\n");
    QTest::newRow("first cell looks like the utf-8 mark")
        << QStringList{QStringLiteral("\u00ef\u00bb\u00bfx")}
        << QByteArray("\xef\xbb\xbf\xc3\xaf\xc2\xbb\xc2\xbfx\r\n");
    QTest::newRow("mark-like bytes later stay 1252")
        << QStringList{QStringLiteral("a\u00ff\u00fe")} << QByteArray("a\xff\xfe\r\n");
    QTest::newRow("half a utf-8 mark stays 1252")
        << QStringList{QStringLiteral("\u00ef\u00bbx")} << QByteArray("\xef\xbbx\r\n");
    QTest::newRow("1252 that would be valid utf-8")
        << QStringList{QStringLiteral("M\u00c3\u00a9nage")} << QByteArray("\xef\xbb\xbfM\xc3\x83\xc2\xa9nage\r\n");
    QTest::newRow("valid utf-8 after a long ascii run")
        << QStringList{QString(40, u'a'), QStringLiteral("x\u00c3\u00a9")}
        << QByteArray("\xef\xbb\xbf") + QByteArray(40, 'a') + "\r\nx\xc3\x83\xc2\xa9\r\n";
    QTest::newRow("valid utf-8, then 1252 that is not")
        << QStringList{QStringLiteral("x\u00c3\u00a9"), QStringLiteral("Caf\u00e9")}
        << QByteArray("x\xc3\xa9\r\nCaf\xe9\r\n");
    QTest::newRow("1252 that is not utf-8") << QStringList{QStringLiteral("M\u00c3\u00a9nage Caf\u00e9")}
                                            << QByteArray("M\xc3\xa9nage Caf\xe9\r\n");
    QTest::newRow("NUL left out, utf-8")
        << QStringList{QStringLiteral("\u03a9") + QChar(0) + QStringLiteral("b")} << QByteArray("\xef\xbb\xbf\xce\xa9" "b\r\n");
}

void TestTextFile::encode()
{
    QFETCH(QStringList, lines);
    QFETCH(QByteArray, bytes);
    QCOMPARE(EncodeLines(lines).toHex(' '), bytes.toHex(' '));
    QCOMPARE(EncodeLines(lines.size(), [&](qsizetype i) { return lines.at(i); }), bytes);

    // Encoded in parts, the same bytes: each line a part of its own after an
    // empty one, two parts cut before each line, and two cut inside each line.
    auto inParts = [&](int count, const std::function<void(TLineEncoderParts &)> &fill) {
        TLineEncoderParts parts(count);
        fill(parts);
        parts.Finish();
        QByteArray read;
        const auto next = parts.Reader();
        for (QByteArrayView piece = next(); !piece.isEmpty(); piece = next())
            read += piece;
        QCOMPARE(read.toHex(' '), bytes.toHex(' '));
        QCOMPARE(parts.Join(), bytes);
    };
    inParts(int(lines.size()) + 1, [&](TLineEncoderParts &parts) {
        for (int i = 0; i < lines.size(); ++i)
            parts.Part(i + 1).AddLine(lines.at(i));
    });
    for (int cut = 0; cut < lines.size(); ++cut) {
        inParts(2, [&](TLineEncoderParts &parts) {
            for (int i = 0; i < lines.size(); ++i)
                parts.Part(i < cut ? 0 : 1).AddLine(lines.at(i));
        });
        qsizetype mid = lines.at(cut).size() / 2;
        if (mid > 0 && lines.at(cut).at(mid).isLowSurrogate())
            ++mid;
        inParts(2, [&](TLineEncoderParts &parts) {
            for (int i = 0; i < lines.size(); ++i) {
                if (i != cut) {
                    parts.Part(i < cut ? 0 : 1).AddLine(lines.at(i));
                    continue;
                }
                parts.Part(0).AddText(QStringView(lines.at(i)).left(mid));
                parts.Part(1).AddLine(QStringView(lines.at(i)).mid(mid));
            }
        });
    }

    // Written and read back, the lines come back (without their NULs).
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.txt"));
    WriteTextLines(path, lines);
    QCOMPARE(ReadBytes(path), bytes);
    QStringList expected = lines;
    for (QString &l : expected) {
        l.remove(QChar(0));
        l.replace(QChar(0xD800), QChar(0xFFFD));
    }
    QCOMPARE(ReadTextLines(path), expected);
}

// The encoder begins with single bytes and changes to UTF-8 at the first character that does not
// fit. What it already holds, the start of the current line included, has to be converted too.
void TestTextFile::encoderSwitchesInsideALine()
{
    TLineEncoder enc;
    enc.AddText(u"Caf\u00e9");
    enc.AddAscii(',');
    enc.AddText(u"\u20ac");  // in Windows-1252
    QVERIFY(!enc.IsUtf8());
    enc.AddText(u"x\u0416y");  // Cyrillic: not in Windows-1252
    QVERIFY(enc.IsUtf8());
    enc.AddAscii(',');
    enc.EndLine();
    // Once switched, the encoder stays with UTF-8: this "é" fits in Windows-1252 but is written as
    // C3 A9.
    enc.AddLine(u"\u00e9");
    QCOMPARE(enc.Take(), QByteArray("\xef\xbb\xbf" "Caf\xc3\xa9,\xe2\x82\xacx\xd0\x96y,\r\n\xc3\xa9\r\n"));
    // Take empties the encoder, so a second call returns nothing, not even a mark.
    QCOMPARE(enc.Take(), QByteArray());
}

// A name that starts with a slash is used as it is; the others are looked up in the temporary
// folder. The reasons are the system's own error texts, which must appear word for word in the
// message.
void TestTextFile::readErrors_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing") << QStringLiteral("missing.lb") << QStringLiteral("No such file or directory");
    QTest::newRow("missing folder") << QStringLiteral("no/such.lb") << QStringLiteral("No such file or directory");
    QTest::newRow("a folder") << QStringLiteral("folder") << QStringLiteral("Is a directory");
    // A file that opens but fails to read, even for root.
    QTest::newRow("read fails") << QStringLiteral("/proc/self/mem") << QStringLiteral("Input/output error");
}

void TestTextFile::blockBoundaries_data()
{
    // The file reader reads 4 MiB at a time; what straddles the end of a
    // block must read as it does from the whole file.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<TTextEncoding>("encoding");
    const qsizetype block = qsizetype(4) << 20;
    auto filled = [](qsizetype n) {
        QByteArray b;
        b.reserve(n);
        while (b.size() < n)
            b += "2024-01-02,101,Food,\"Corner Store\",*,12.00,\" \",-12.00\r\n";
        b.truncate(n);
        return b;
    };
    const auto A = TTextEncoding::Ansi, U8 = TTextEncoding::Utf8;
    for (const qsizetype at : {block - 3, block - 2, block - 1, block, block + 1}) {
        const QByteArray head = filled(at);
        QTest::addRow("CR LF at %lld", qlonglong(at - block)) << head + "\r\nlast\r\n" << A;
        QTest::addRow("lone CR at %lld", qlonglong(at - block)) << head + "\rnext\rlast" << A;
        QTest::addRow("UTF-8 sequence at %lld", qlonglong(at - block)) << head + "\xe2\x82\xac,x\r\n" << U8;
        QTest::addRow("broken UTF-8 at %lld", qlonglong(at - block)) << head + "\xe2\x82,x\xe9\r\n" << A;
        QTest::addRow("NUL at %lld", qlonglong(at - block)) << head + QByteArray("a\0\xe9\r\nb", 6) << A;
    }
    // A reading in one pass reads 256 KiB first.
    const qsizetype first = qsizetype(256) << 10;
    for (const qsizetype at : {first - 1, first, first + 1}) {
        const QByteArray head = filled(at);
        QTest::addRow("CR LF at %lld of the first read", qlonglong(at - first)) << head + "\r\nlast\r\n" << A;
        QTest::addRow("UTF-8 sequence at %lld of the first read", qlonglong(at - first))
            << head + "\xe2\x82\xac,x\r\n" << U8;
        QTest::addRow("NUL at %lld of the first read", qlonglong(at - first))
            << head + QByteArray("a\0\xe9\r\nb", 6) << A;
        QTest::addRow("mark, UTF-8 sequence at %lld of the first read", qlonglong(at - first))
            << QByteArray("\xef\xbb\xbf") + head + "\xe2\x82\xac,x\r\n" << U8;
    }
    QTest::newRow("UTF-8 cut off at the end") << filled(block + 10) + "\xe2\x82" << A;
    QTest::newRow("last line without a break") << filled(block + 100) + "end" << A;
    QTest::newRow("a line longer than two blocks")
        << QByteArray("first\r\n") + QByteArray(2 * block + 5, 'x') + "\r\nlast" << A;
    QTest::newRow("mark and a long file") << QByteArray("\xef\xbb\xbf") + filled(block + 7) << U8;
    QTest::newRow("UTF-16 long file") << QByteArray("\xff\xfe") + QByteArray("a\0\r\0\n\0").repeated(800000)
                                      << TTextEncoding::Utf16LE;
}

void TestTextFile::blockBoundaries()
{
    QFETCH(QByteArray, bytes);
    QFETCH(TTextEncoding, encoding);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.txt"));
    WriteBytes(path, bytes);
    // No row expects this value, so the comparison below shows that the reader set it.
    TTextEncoding got = TTextEncoding::Utf16BE;
    const QStringList lines = FileReaderLines(path, &got);
    QCOMPARE(got, encoding);
    const QStringList expected = ReaderLines(bytes);
    QCOMPARE(lines.size(), expected.size());
    QVERIFY(lines == expected);

    // Read once, the same lines when the file is not UTF-8 without a mark;
    // when it is, the reader says so once the last line is read.
    TTextFileReader once(path, TTextFileReader::TPasses::One);
    QStringList onceLines;
    QStringView line;
    while (once.Next(line))
        onceLines.append(line.toString());
    const bool marked = bytes.startsWith("\xef\xbb\xbf");
    // The flag is read only after the loop, since the answer depends on the whole file. With a
    // mark the encoding is known from the start, so the flag stays false.
    QCOMPARE(once.TurnedOutUtf8(), encoding == TTextEncoding::Utf8 && !marked);
    // For UTF-8 without a mark the lines of a single pass are not compared; the flag is the result
    // that counts there.
    if (!once.TurnedOutUtf8())
        QVERIFY(onceLines == expected);
    QVERIFY(once.EstimateLines() >= 1);
}

void TestTextFile::readErrors()
{
    QFETCH(QString, name);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    // The row "a folder" needs a real folder at this path.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    const QString path = name.startsWith(u'/') ? name : dir.filePath(name);
    try {
        ReadTextFile(path);
        QFAIL("no error");
    } catch (const EFileError &e) {
        QCOMPARE(e.message(), QStringLiteral("Cannot read %1: %2").arg(path, reason));
    }
    try {
        // The helper both constructs the reader and reads from it, so an error from either step is
        // caught here.
        FileReaderLines(path);
        QFAIL("no error from the block reader");
    } catch (const EFileError &e) {
        QCOMPARE(e.message(), QStringLiteral("Cannot read %1: %2").arg(path, reason));
    }
}

void TestTextFile::foundRegistersReadBack_data()
{
    QTest::addColumn<QString>("name");
    // The index counts from zero, so 1 deletes the second line.
    QTest::addColumn<int>("dropLine");  // a line deleted before the save, or -1
    QTest::newRow("utf-16 le mark look-alike") << QStringLiteral("mark-like-utf16le.lb") << -1;
    QTest::newRow("utf-16 be mark look-alike") << QStringLiteral("mark-like-utf16be.lb") << -1;
    QTest::newRow("utf-8 mark look-alike") << QStringLiteral("mark-like-utf8.lb") << -1;
    QTest::newRow("1252 flips to utf-8 after a delete") << QStringLiteral("encoding-flip.lb") << 1;
    QTest::newRow("1252 with both lines") << QStringLiteral("encoding-flip.lb") << -1;
}

void TestTextFile::foundRegistersReadBack()
{
    // Registers that an earlier build garbled after one save: whatever is
    // saved reads back exactly.
    QFETCH(QString, name);
    QFETCH(int, dropLine);
    QStringList lines = ReadTextLines(Fixture(QStringLiteral("found/") + name));
    QVERIFY(lines.size() >= 2);
    // Makes sure that loading lost no characters. Otherwise the comparisons below would only show
    // that damaged text stays the same.
    for (const QString &l : lines)
        QVERIFY2(!l.contains(QChar(0xFFFD)), qPrintable(Esc(l)));
    if (dropLine >= 0)
        lines.removeAt(dropLine);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    WriteTextLines(path, lines);
    QCOMPARE(ReadTextLines(path), lines);
    // And again: the second save is the one that made a garbled read permanent.
    WriteTextLines(path, ReadTextLines(path));
    QCOMPARE(ReadTextLines(path), lines);
}

// Generates a main function without a GUI application. As the class is declared in this .cpp, its
// moc output has to be included below.
QTEST_GUILESS_MAIN(TestTextFile)
#include "tst_textfile.moc"
