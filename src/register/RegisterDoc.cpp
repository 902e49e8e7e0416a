// SPDX-License-Identifier: GPL-3.0-or-later
#include "register/RegisterDoc.h"
#include "register/CommaText.h"
#include "support/AppError.h"
#include "support/Files.h"
#include "support/LineEncoder.h"
#include "support/LineReader.h"
#include "support/MsgDlg.h"
#include "support/SafeSave.h"
#include "support/TextEncoding.h"
#include "support/Threads.h"

#include <QFileInfo>

#include <algorithm>
#include <memory>

namespace {

// No register file: the empty name, or the first-run marker of LastFile.
bool IsNoFile(const QString &name) { return name.isEmpty() || name == QLatin1String("-"); }

// Builds a table from the lines of a file. The first line alone decides
// whether the file has the older seven-field layout; then the user is asked
// whether to convert, unless the answer is known (a second reading). A
// Windows-1252 file is read straight from its bytes.
template <typename Reader>
bool FillTable(Reader &reader, const QString &path, QObject *owner, TRegisterTable &into, bool &upgraded,
               const bool *knownUpgrade = nullptr)
{
    upgraded = false;
    QStringView line;
    bool have = reader.Next(line);
    if (have && knownUpgrade) {
        upgraded = *knownUpgrade;
    } else if (have) {
        int fields = 0;
        ForEachDelimitedField(line, QLatin1Char(','), [&](QStringView) { ++fields; });
        if (fields == 7) {
            const QString question = path + QStringLiteral("\r\n")
                                     + QStringLiteral("This Ledgerbox file does not contain the Category column.")
                                     + QStringLiteral("\r\n") + QStringLiteral("Convert it to the current format?");
            if (!ConfirmOkCancel(question, QStringLiteral("Format Upgrade"), owner))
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
    // A line of the older layout gets an empty Category cell.
    auto upgrade = [&](QStringView &l) {
        QStringList fields = ReadDelimited(l, QLatin1Char(','));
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
            into.AppendAnsiLines([&](QByteArray &part) { return reader.NextLines(part); }, lines);
            into.SetCurrent(into.RowCount() - 1, colBalance);
            return true;
        }
    }
    if (have && reader.Encoding() == TTextEncoding::Ansi && !upgraded) {
        QByteArrayView bytes;
        while (reader.NextBytes(bytes))
            into.AppendAnsiLineRow(bytes);
    } else {
        while (reader.Next(line)) {
            if (upgraded)
                upgrade(line);
            into.AppendLineRow(line);
        }
    }
    into.SetCurrent(into.RowCount() - 1, colBalance);
    return true;
}

} // namespace

TRegisterDoc::TRegisterDoc(TSettings &settings) : FSettings(settings), FView(&FNoView)
{
    FTable.AddObserver(&FResetWatch);
}

bool TRegisterDoc::ReadRegisterBytes(const QString &path, const QByteArray &bytes,
                                     TRegisterTable &into, bool &upgraded)
{
    TTextLineReader reader(bytes);
    return FillTable(reader, path, Owner(), into, upgraded);
}

void TRegisterDoc::DropCurrentFile()
{
    FLock.reset();
    FLockPath.clear();
    FKnownPath.clear();
    FKnown = TFileIdentity();
    FTable.ResetEmpty();
    FSettings.SetLastFile(QString());
    FDirty = false;
    FView->ShowStatus(QString());
    FView->SetAppTitle(QStringLiteral("Ledgerbox Register"));
}

void TRegisterDoc::LoadRegister(const QString &fileName)
{
    FView->ApplyColWidths();
    const QString lastFile = FSettings.LastFile();
    const QString file = fileName.isEmpty() ? lastFile : fileName;
    const bool isCurrent = file == lastFile;

    // Only a path with nothing there is a missing file: a named pipe, a
    // device or a folder is refused by the read below, so that no save
    // puts a register in its place.
    if (IsNoFile(file) || !QFileInfo::exists(file)) {
        // The current file is gone: show the empty register; saving it
        // creates the file again. Another file that is missing changes nothing.
        if (isCurrent) {
            FTable.ResetEmpty();
            FDirty = false;
            if (!IsNoFile(file))
                RememberDisk(file, TFileIdentity());  // a file that appears later is another program's
        }
        return;
    }

    // One writer per register. Reloading the register the table already
    // holds (Reload, the end of a sort) never asks; it only tries again to
    // take a lock it could not take when the register was opened.
    const bool reopening = isCurrent && FKnownPath == file && FKnown.exists;
    std::unique_ptr<TRegisterLock> lock;
    if (!TakeLockFor(file, reopening, lock))
        return;  // as a declined load: nothing changes

    if (isCurrent)
        MonthlyBackup(file);

    // The file is read into a table of its own, which replaces the shown
    // table only when the load succeeds: a failed or declined load of
    // another file leaves the open register as it was.
    TRegisterTable fresh;
    bool upgraded = false;
    bool accepted = false;
    // Taken before reading: a change made while the file is read shows as
    // a change at the next save, never the other way round.
    const TFileIdentity identity = TFileIdentity::Of(file);
    try {
        TTextFileReader reader(file, TTextFileReader::TPasses::One);
        accepted = FillTable(reader, file, Owner(), fresh, upgraded);
        if (accepted && reader.TurnedOutUtf8()) {
            // Read as Windows-1252, the file proved to be UTF-8 at its end:
            // it is read again as UTF-8.
            fresh.ResetEmpty();
            TTextFileReader again(file);
            const bool answer = upgraded;
            accepted = FillTable(again, file, Owner(), fresh, upgraded, &answer);
        }
    } catch (const AppError &) {
        // The shown table no longer matches the current file, so it must
        // never be saved over it.
        if (isCurrent)
            DropCurrentFile();
        throw;
    }
    if (!accepted) {
        if (isCurrent)
            DropCurrentFile();
        return;
    }

    const int lastRow = fresh.RowCount() - 1;
    FTable.Assign(std::move(fresh));
    FTable.SetCurrent(lastRow, colBalance);
    FinishLoad(file, isCurrent, upgraded, identity, std::move(lock));
}

bool TRegisterDoc::TakeLockFor(const QString &file, bool reopening, std::unique_ptr<TRegisterLock> &lock)
{
    if (reopening && HoldsLock() && FLockPath == file)
        return true;
    lock = std::make_unique<TRegisterLock>();
    const TRegisterLock::TResult taken = lock->Take(file);
    if (taken == TRegisterLock::TResult::InUse && !reopening) {
        const QString question =
            file + QStringLiteral("\r\n")
            + QStringLiteral("This register is already open in Ledgerbox (process %1 on %2).\r\n"
                             "Changes saved in one place would overwrite those saved in the other.")
                  .arg(lock->HolderPid())
                  .arg(lock->HolderHost().isEmpty() ? QStringLiteral("an unknown host") : lock->HolderHost())
            + QStringLiteral("\r\n") + QStringLiteral("Open it anyway?");
        if (!ConfirmYesNo(question, QStringLiteral("Register in Use"), Owner()))
            return false;
    }
    if (taken != TRegisterLock::TResult::Taken)
        lock.reset();
    return true;
}

void TRegisterDoc::FinishLoad(const QString &file, bool isCurrent, bool upgraded, const TFileIdentity &identity,
                              std::unique_ptr<TRegisterLock> lock)
{
    if (!isCurrent)
        FBackupDone = false;
    FSettings.SetLastFile(file);
    if (lock) {
        FLock = std::move(lock);  // the previous register's lock goes
        FLockPath = file;
    } else if (FLockPath != file) {
        FLock.reset();
        FLockPath.clear();
    }
    RememberDisk(file, identity);
    FView->ShowStatus(file);
    FDirty = upgraded;
    if (OnFileLoaded)
        OnFileLoaded(file);
    FView->SetAppTitle(QStringLiteral("Ledgerbox ") + BaseFileName(file));
}

void TRegisterDoc::SaveRegister(const QString &fileName)
{
    bool current = false;
    const QString target = PrepareSave(fileName, current);
    CompleteSave(target, current);
}

QString TRegisterDoc::PrepareSave(const QString &fileName, bool &current, bool backup)
{
    const QString lastFile = FSettings.LastFile();
    const QString target = fileName.isEmpty() ? lastFile : fileName;
    if (IsNoFile(target))
        throw EFileError(QStringLiteral(
            "Cannot save the register: no register file is open. Use File > New or File > Open first."));
    current = target == lastFile;
    if (current) {
        CheckBeforeSave(target);
        if (backup)
            RollingBackup(false);
    }
    return target;
}

void TRegisterDoc::CompleteSave(const QString &target, bool current)
{
    WriteRegisterFile(target, FTable);
    if (current)
        RememberDisk(target, TFileIdentity::Of(target));
    FDirty = false;
    ++FSaves;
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

void WriteRegisterFile(const QString &path, const TRegisterTable &t, bool utf8)
{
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
        SaveFileSafely(path, [&]() {
            if (!first)
                encoder.ClearPending();   // the mark stays in the first part
            first = false;
            while (r < rows && encoder.PendingSize() < kPart)
                t.AddRowLine(r++, encoder);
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
                t.AddRowLine(r, *p.encoder);
        });
    SaveFileSafely(path, [&]() -> QByteArrayView {
        const TPart *p = encoded.Next();
        return p ? p->encoder->Pending() : QByteArrayView();
    });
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
            t.AddRowLine(r, encoder);
    } else {
        for (const int r : order)
            t.AddRowLine(r, encoder);
    }
    QByteArray bytes = encoder.Take();
    // Windows-1252 bytes never begin with a mark: the encoder writes those
    // as UTF-8.
    if (utf8)
        *utf8 = bytes.startsWith("\xEF\xBB\xBF");
    return bytes;
}

void TRegisterDoc::RememberDisk(const QString &path, const TFileIdentity &identity)
{
    FKnownPath = path;
    FKnown = identity;
    FDeclined = TFileIdentity();
}

void TRegisterDoc::CheckBeforeSave(const QString &target)
{
    const TFileIdentity now = TFileIdentity::Of(target);
    if (!now.regular)
        return;  // no register there that a save could destroy (the save refuses anything else)
    const bool known = FKnownPath == target;
    if (known && now == FKnown)
        return;
    const QString why = known && FKnown.exists
                            ? QStringLiteral("Another program changed this register on disk after Ledgerbox "
                                             "last read or saved it.")
                            : QStringLiteral("The file on disk holds a version of this register that Ledgerbox "
                                             "has not read.");
    if (!ConfirmOkCancel(target + QStringLiteral("\r\n") + why + QStringLiteral("\r\n")
                             + QStringLiteral("Overwrite that version with the entries shown here?"),
                         QStringLiteral("Register Changed"), Owner()))
        throw ECancelled();
    // The version about to be replaced stays as the newest rolling backup.
    RollingBackup(true);
}

void TRegisterDoc::CheckDiskChange()
{
    const QString file = FSettings.LastFile();
    if (FAskingReload || FDirty || IsNoFile(file) || FKnownPath != file || !FKnown.exists)
        return;
    const TFileIdentity now = TFileIdentity::Of(file);
    if (!now.regular || now == FKnown || now == FDeclined)
        return;
    FDeclined = now;
    FAskingReload = true;
    const bool reload = ConfirmYesNo(file + QStringLiteral("\r\n")
                                         + QStringLiteral("This register was changed on disk by another program.")
                                         + QStringLiteral("\r\n") + QStringLiteral("Reload it to show that version?"),
                                     QStringLiteral("Register Changed"), Owner());
    FAskingReload = false;
    if (reload)
        LoadRegister();
}

void TRegisterDoc::RecalcBalances()
{
    const TUndoScope step(*this, QStringLiteral("Recalculate"));
    TUndoRecord::RecomputeBalances(FTable, 1, FRecord.get());
    const QString errors = MissingRemainders();
    SaveRegister();
    ReportMissingRemainders(errors);
}

QString TRegisterDoc::MissingRemainders(const std::vector<int> *splitRows) const
{
    // A multi-category cell must end in a bare remainder category.
    QString errors;
    const int rows = splitRows ? int(splitRows->size()) : FTable.RowCount();
    for (int k = splitRows ? 0 : 1; k < rows; ++k) {
        const int r = splitRows ? (*splitRows)[size_t(k)] : k;
        if (!FTable.CellView(colCat, r).contains(u';'))
            continue;
        const TWideText cat(FTable.CellView(colCat, r));
        bool lastEmpty = true, lastHasEquals = false;
        ForEachDelimitedField(cat, QLatin1Char(';'), [&](QStringView item) {
            lastEmpty = item.isEmpty();
            lastHasEquals = item.contains(u'=');
        });
        if (lastEmpty || lastHasEquals) {
            errors += QStringLiteral("\r\n");
            FTable.CellView(colDate, r).appendTo(errors);
            errors += u' ';
            FTable.CellView(colDesc, r).appendTo(errors);
            errors += QStringLiteral(": ");
            errors += cat;
        }
    }
    return errors;
}

void TRegisterDoc::ReportMissingRemainders(const QString &errors)
{
    if (!errors.isEmpty())
        ErrorMsg(QStringLiteral("The following entries are missing remainder categories:") + errors,
                 QStringLiteral("Multi-Category Errors"), Owner());
}
