// SPDX-License-Identifier: GPL-3.0-or-later
#include "register/RegisterFile.h"
#include "register/CommaText.h"
#include "register/RegisterLine.h"
#include "support/LineEncoder.h"
#include "support/LineReader.h"
#include "support/SafeSave.h"
#include "support/TextEncoding.h"
#include "support/Threads.h"

#include <algorithm>
#include <memory>
#include <type_traits>
#include <utility>

namespace {

// Whether a control character other than a tab stands outside quotes in
// the line (a blank that a save drops).
bool HasStrayControl(QStringView line)
{
    bool quoted = false;
    for (const QChar c : line) {
        if (c == u'"')
            quoted = !quoted;
        else if (!quoted && IsStrayControl(c.unicode()))
            return true;
    }
    return false;
}

// Whether a line of so many fields is one a save writes back whole: seven
// or eight fields, or none (an empty line, saved as an empty entry).
inline bool EntryFields(int fields) { return fields == 7 || fields == kRegisterCols || fields == 0; }

// Notes in odd (when given) what line lineNo holds that a save would not
// write back as it stands.
inline void NoteFields(TRegisterOddities *odd, qsizetype lineNo, int fields)
{
    if (odd && (fields & TRegisterLine::kStrayControl) && odd->controlLine == 0)
        odd->controlLine = lineNo;
    fields &= ~TRegisterLine::kStrayControl;
    if (odd && odd->fieldsLine == 0 && !EntryFields(fields)) {
        odd->fieldsLine = lineNo;
        odd->fields = fields;
    }
}
inline void NoteControl(TRegisterOddities *odd, qsizetype lineNo, bool found)
{
    if (odd && odd->controlLine == 0 && found)
        odd->controlLine = lineNo;
}

// Builds a table from the lines of a file. The first line alone decides
// whether the file has the older seven-field layout; then ask tells whether
// to convert, unless the answer is known (a second reading). A
// Windows-1252 file is read straight from its bytes.
template <typename Reader>
bool FillTable(Reader &reader, const QString &path, const TUpgradeQuestion &ask, TRegisterTable &into,
               bool &upgraded, const bool *knownUpgrade = nullptr, TRegisterOddities *odd = nullptr)
{
    upgraded = false;
    if (odd)
        *odd = TRegisterOddities();
    QStringView line;
    bool have = reader.Next(line);
    int firstFields = 0;
    if (have) {
        ForEachDelimitedField(line, QLatin1Char(','), [&](QStringView) { ++firstFields; });
        NoteFields(odd, 1, firstFields);
        NoteControl(odd, 1, odd && HasStrayControl(line));
    }
    if (have && knownUpgrade) {
        upgraded = *knownUpgrade;
    } else if (have) {
        if (firstFields == 7) {
            if (!ask(path))
                return false;
            upgraded = true;
        }
    }

    into.ResetEmpty();
    const qsizetype lines = qBound(qsizetype(2), reader.EstimateLines() + 1, qsizetype(1) << 30);
    into.Reserve(int(lines));
    // Every line's cells take at most its characters and one per cell (the
    // parts of a Windows-1252 file read at once have blocks of their own).
    const bool inParts = std::is_same_v<Reader, TTextFileReader> && have
                         && reader.Encoding() == TTextEncoding::Ansi && !upgraded;
    if (!inParts)
        into.ReserveText(reader.TextSize() + lines * (kRegisterCols + 1) + 64);
    QString rebuilt;
    int upgradedFields = 0;
    // A line of the older layout gets an empty Category cell.
    auto upgrade = [&](QStringView &l) {
        QStringList fields = ReadDelimited(l, QLatin1Char(','));
        upgradedFields = int(fields.size());
        // A line with fewer than two fields (an empty line) has no place
        // for the category; it is kept as it stands.
        if (fields.size() >= 2) {
            fields.insert(2, QStringLiteral(" "));
            rebuilt = CommaText(fields);
            l = rebuilt;
        }
    };
    if (have) {
        if (upgraded)
            upgrade(line);
        into.SetRowCommaText(1, line);
    }
    if constexpr (std::is_same_v<Reader, TTextFileReader>) {
        if (inParts) {
            TRegisterOddities rest;
            TRegisterFileReader::AppendAnsiLines(into, [&](QByteArray &part) { return reader.NextLines(part); },
                                                 lines, odd ? &rest : nullptr);
            if (odd) {
                // The parts' lines come after the first.
                if (rest.fieldsLine)
                    NoteFields(odd, rest.fieldsLine + 1, rest.fields);
                if (rest.controlLine)
                    NoteControl(odd, rest.controlLine + 1, true);
            }
            into.SetCurrent(into.RowCount() - 1, colBalance);
            return true;
        }
    }
    if (have && reader.Encoding() == TTextEncoding::Ansi && !upgraded) {
        QByteArrayView bytes;
        while (reader.NextBytes(bytes)) {
            const int fields = TRegisterLine::AppendAnsi(into, bytes);
            NoteFields(odd, into.RowCount() - 1, fields);
        }
    } else {
        while (reader.Next(line)) {
            if (odd)
                NoteControl(odd, into.RowCount(), HasStrayControl(line));
            if (upgraded)
                upgrade(line);
            const int fields = into.AppendLineRow(line);
            NoteFields(odd, into.RowCount() - 1, upgraded ? upgradedFields : fields);
        }
    }
    into.SetCurrent(into.RowCount() - 1, colBalance);
    return true;
}

} // namespace

bool TRegisterFileReader::ReadFile(const QString &path, TRegisterTable &into, bool &upgraded,
                                   const TUpgradeQuestion &ask, TRegisterOddities *odd, TFileIdentity *content)
{
    auto noteEnd = [&](const TTextFileReader &r) {
        if (!odd)
            return;
        odd->endedAtNul = r.EndedAtNul();
        if (odd->endedAtNul)
            odd->nulAfterLine = into.RowCount() - 1;
        odd->oddByte = r.OddByte();
    };
    TTextFileReader reader(path, TTextFileReader::TPasses::One);
    bool accepted = FillTable(reader, path, ask, into, upgraded, nullptr, odd);
    noteEnd(reader);
    if (content)
        content->hashed = accepted && reader.ContentHash(content->hash);
    if (accepted && reader.TurnedOutUtf8()) {
        // Read as Windows-1252, the file proved to be UTF-8 at its end:
        // it is read again as UTF-8.
        into.ResetEmpty();
        TTextFileReader again(path);
        const bool answer = upgraded;
        accepted = FillTable(again, path, ask, into, upgraded, &answer, odd);
        noteEnd(again);
    }
    return accepted;
}

bool TRegisterFileReader::ReadBytes(const QString &path, const QByteArray &bytes, TRegisterTable &into,
                                    bool &upgraded, const TUpgradeQuestion &ask)
{
    TTextLineReader reader(bytes);
    return FillTable(reader, path, ask, into, upgraded);
}

void TRegisterFileReader::AppendAnsiLines(TRegisterTable &into, const std::function<bool(QByteArray &)> &next,
                                          qsizetype expectedRows, TRegisterOddities *odd)
{
    into.FRows.reserve(into.FRows.size() + size_t(std::max<qsizetype>(0, expectedRows)));
    // Each reading thread writes the text of its parts one after the other
    // into large blocks of its own (the free room at the end of one part's
    // last block goes on to its next part); the pages left unused at the
    // end go back to the system.
    struct TRoom {
        char *pos = nullptr;
        qsizetype left = 0;
    };
    // The first line of a part (counted from 0) without 7 or 8 fields, its
    // fields, and the first with a stray control character; -1: none.
    struct TPartOdd {
        qsizetype fieldsRow = -1;
        int fields = 0;
        qsizetype controlRow = -1;
    };
    auto parse = [](const QByteArray &bytes, TRoom &room, TPartOdd &partOdd) {
        auto part = std::make_unique<TRegisterTable>();
        // A thread's first block is small, so that a small file takes
        // little more than it needs; those after it are large, so that
        // they fill with few page faults.
        part->FBlockBytes = room.pos ? qsizetype(4) << 20 : qsizetype(5) << 18;
        // Not asked for large pages: with several threads faulting in
        // pages at once, a fault that waits for the system to make a large
        // page free holds the whole load up, and freeing the table later
        // costs less than that.
        part->FLargePages = TLargePages::No;
        part->FBlockPos = room.pos;
        part->FBlockLeft = room.left;
        const qsizetype n = bytes.size();
        part->FRows.reserve(size_t(n / 48 + 16));
        const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
        partOdd = TPartOdd();
        const qsizetype before = qsizetype(part->FRows.size()) + 1;   // the rows before its first line, and one
        for (qsizetype pos = 0; pos < n;) {
            qsizetype i = FindLineBreak(p, pos, n);
            const int fields = TRegisterLine::AppendAnsi(*part, QByteArrayView(p + pos, i - pos));
            if (Q_UNLIKELY(fields & TRegisterLine::kStrayControl) && partOdd.controlRow < 0)
                partOdd.controlRow = qsizetype(part->FRows.size()) - before;
            const int count = fields & ~TRegisterLine::kStrayControl;
            if (Q_UNLIKELY(!EntryFields(count)) && partOdd.fieldsRow < 0) {
                partOdd.fieldsRow = qsizetype(part->FRows.size()) - before;
                partOdd.fields = count;
            }
            if (i < n && p[i] == '\r' && i + 1 < n && p[i + 1] == '\n')
                ++i;
            pos = i + 1;
        }
        // The rows are classified while they are at hand, on this thread,
        // so that the first save does not have to.
        for (const TRegisterTable::TRow &row : part->FRows)
            row.Classified();
        room = {std::exchange(part->FBlockPos, nullptr), std::exchange(part->FBlockLeft, 0)};
        return part;
    };
    // The threads take turns at reading the next part and parse it on their
    // own; this thread takes the parts over in the order of the file. A
    // failure (of reading the file, or of memory) stops every thread before
    // it goes on.
    struct TPart {
        QByteArray bytes;   // goes round again for a later part
        std::unique_ptr<TRegisterTable> rows;
        TPartOdd odd;
    };
    const int threads = WorkerThreads();
    const int ahead = threads + 2;   // parts read and not yet taken over
    TOrderedPipeline<TPart, TRoom> parts(
        threads, ahead, [&next](TPart &part) { return next(part.bytes); },
        [&parse](TPart &part, TRoom &room) { part.rows = parse(part.bytes, room, part.odd); });
    const qsizetype firstRow = qsizetype(into.FRows.size());
    try {
        while (TPart *part = parts.Next()) {
            if (odd) {
                // Lines counted from 1 at the first row appended.
                const qsizetype line = qsizetype(into.FRows.size()) - firstRow + 1;
                if (part->odd.fieldsRow >= 0)
                    NoteFields(odd, line + part->odd.fieldsRow, part->odd.fields);
                if (part->odd.controlRow >= 0)
                    NoteControl(odd, line + part->odd.controlRow, true);
            }
            into.AdoptRows(*part->rows);
            part->rows.reset();
        }
    } catch (...) {
        parts.Fail(std::current_exception());
    }
    // What the threads leave over, trimmed one after the other: at once, the
    // threads would wait on each other in the kernel.
    for (TRoom &room : parts.States())
        TRegisterTable::TrimRoom(room.pos, room.left);
}

bool RegisterNeedsUtf8(const TRegisterTable &t)
{
    TEncodingCheck check;
    const int rows = t.RowCount();
    for (int r = 1; r < rows; ++r) {
        if (t.RowPlain(r))
            continue;   // the same bytes in both encodings
        for (int c = 0; c < kRegisterCols; ++c)
            check.AddText(t.CellView(c, r));
        if (check.MustBeUtf8())
            return true;
    }
    check.SetFileStart(t.RowCommaText(1));
    return check.NeedsUtf8();
}

void WriteRegisterFile(const QString &path, const TRegisterTable &t)
{
    // The encoding is decided first, so that a mark can stand at the start.
    WriteRegisterFile(path, t, RegisterNeedsUtf8(t));
}

namespace {
// checked: the file is replaced with the checks (SaveFileSafely with checks).
void WriteRegisterChecked(const QString &path, const TRegisterTable &t, bool utf8, const TReplaceChecks &checks,
                          bool checked)
{
    auto save = [&](const std::function<QByteArrayView()> &next) {
        if (checked)
            SaveFileSafely(path, next, QString(), checks);
        else
            SaveFileSafely(path, next);
    };
    const int rows = t.RowCount();
    // A large register is encoded in parts of so many rows by a few threads
    // ahead of the writing, which takes the parts in order; a small one a
    // few megabytes at a time into one buffer, written as they come. Both
    // give the same bytes: the rows' lines one after the other, in the
    // encoding fixed beforehand, the mark (if any) at the start.
    constexpr int kPartRows = 16384;
    const int threads = WorkerThreads();
    if (threads < 2 || rows - 1 < 4 * kPartRows) {
        constexpr qsizetype kPart = qsizetype(4) << 20;
        TLineEncoder encoder(kPart + 65536);
        encoder.FixEncoding(utf8);
        int r = 1;
        bool first = true;
        save([&]() -> QByteArrayView {
            if (!first)
                encoder.ClearPending();   // the mark stays in the first part
            first = false;
            while (r < rows && encoder.PendingSize() < kPart)
                TRegisterLine::Write(t, r++, encoder);
            return encoder.Pending();
        });
        return;
    }

    const int parts = (rows - 1 + kPartRows - 1) / kPartRows;
    // The threads take the parts in turn, each into an encoder that goes
    // round again once the writer is done with its part: so many parts are
    // encoded while one is written.
    struct TPart {
        int part = 0;
        std::unique_ptr<TLineEncoder> encoder;
    };
    int taken = 0;
    TOrderedPipeline<TPart> encoded(
        threads, threads + 1,
        [&taken, parts](TPart &p) {
            if (taken >= parts)
                return false;
            p.part = taken++;
            return true;
        },
        [&t, rows, utf8](TPart &p, char &) {
            if (!p.encoder) {
                p.encoder = std::make_unique<TLineEncoder>(qsizetype(kPartRows) * 128);
                p.encoder->FixEncoding(utf8);
            }
            if (p.part > 0)
                p.encoder->ClearPending();   // the mark only in the first part
            const int last = std::min(rows, 1 + (p.part + 1) * kPartRows);
            for (int r = 1 + p.part * kPartRows; r < last; ++r)
                TRegisterLine::Write(t, r, *p.encoder);
        });
    save([&]() -> QByteArrayView {
        const TPart *p = encoded.Next();
        return p ? p->encoder->Pending() : QByteArrayView();
    });
}

} // namespace

void WriteRegisterFile(const QString &path, const TRegisterTable &t, const TReplaceChecks &checks)
{
    WriteRegisterFile(path, t, RegisterNeedsUtf8(t), checks);
}

void WriteRegisterFile(const QString &path, const TRegisterTable &t, bool utf8)
{
    WriteRegisterChecked(path, t, utf8, TReplaceChecks(), false);
}

void WriteRegisterFile(const QString &path, const TRegisterTable &t, bool utf8, const TReplaceChecks &checks)
{
    WriteRegisterChecked(path, t, utf8, checks, true);
}

QByteArray EncodeRegister(const TRegisterTable &t, const std::vector<int> &order, bool *utf8)
{
    const int rows = t.RowCount();
    // About what the file takes: the cells, seven commas, a few quotes, CR LF.
    qsizetype expected = 0;
    for (int r = 1; r < rows; ++r)
        expected += t.RowTextSize(r) + 20;
    TLineEncoder encoder(expected);
    if (order.empty()) {
        for (int r = 1; r < rows; ++r)
            TRegisterLine::Write(t, r, encoder);
    } else {
        for (const int r : order)
            TRegisterLine::Write(t, r, encoder);
    }
    QByteArray bytes = encoder.Take();
    // Windows-1252 bytes never begin with a mark: the encoder writes those
    // as UTF-8.
    if (utf8)
        *utf8 = bytes.startsWith("\xEF\xBB\xBF");
    return bytes;
}
