// SPDX-License-Identifier: GPL-3.0-or-later
#include "register/RegisterDoc.h"
#include "register/CommaText.h"
#include "support/AppError.h"
#include "support/Files.h"
#include "support/MsgDlg.h"
#include "support/Threads.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <memory>
#include <optional>

TRegisterDoc::TRegisterDoc(TSettings &settings) : FSettings(settings), FView(&FNoView)
{
    FTable.AddObserver(&FResetWatch);
}

bool TRegisterDoc::ReadRegisterBytes(const QString &path, const QByteArray &bytes,
                                     TRegisterTable &into, bool &upgraded)
{
    return TRegisterFileReader::ReadBytes(path, bytes, into, upgraded, UpgradeQuestion());
}

TUpgradeQuestion TRegisterDoc::UpgradeQuestion() const
{
    return [owner = Owner()](const QString &path) {
        const QString question = path + QStringLiteral("\r\n")
                                 + QStringLiteral("This Ledgerbox file does not contain the Category column.")
                                 + QStringLiteral("\r\n") + QStringLiteral("Convert it to the current format?");
        return ConfirmOkCancel(question, QStringLiteral("Format Upgrade"), owner);
    };
}

QString TRegisterDoc::NoRegisterText()
{
    return QStringLiteral("No register is open. Use File > Open or File > New.");
}

void TRegisterDoc::RequireOpen() const
{
    if (!IsOpen())
        throw AppError(NoRegisterText());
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
    FSaveProblem.clear();
    FKeepOriginalOf.clear();
    FView->ShowStatus(NoRegisterText());
    FView->SetAppTitle(QStringLiteral("Ledgerbox - No Register Open"));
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
    if (TSettings::IsNoFile(file) || !QFileInfo::exists(file)) {
        // Something there that leads to no file (a loop of symbolic links)
        // is no missing file either.
        if (!TSettings::IsNoFile(file)) {
            const QString reason = UnreachableReason(file);
            if (!reason.isEmpty()) {
                if (isCurrent)
                    DropCurrentFile();
                throw EFileError(QStringLiteral("Cannot read %1: %2").arg(file, reason));
            }
        }
        // The current file is gone: show the empty register; saving it
        // creates the file again. Another file that is missing changes nothing.
        if (isCurrent) {
            FTable.ResetEmpty();
            FDirty = false;
            if (!TSettings::IsNoFile(file))
                RememberDisk(file, TFileIdentity());  // a file that appears later is another program's
        }
        return;
    }

    // One writer per register. Reloading the register the table already
    // holds (Reload, the end of a sort) never asks; it only tries again to
    // take a lock it could not take when the register was opened.
    const bool reopening = isCurrent && FKnownPath == file && FKnown.exists;
    // A load of the current file that stops early (declined, or failed)
    // leaves no register open: the table does not hold the file's entries,
    // and a save must never put them in its place. Only a Reload whose
    // monthly backup fails keeps the register it shows.
    bool reading = !reopening;
    try {
        if (!LoadFile(file, isCurrent, reopening, reading) && isCurrent)
            DropCurrentFile();
    } catch (...) {
        if (isCurrent && reading)
            DropCurrentFile();
        throw;
    }
}

bool TRegisterDoc::LoadFile(const QString &file, bool isCurrent, bool reopening, bool &reading)
{
    std::unique_ptr<TRegisterLock> lock;
    if (!TakeLockFor(file, reopening, lock))
        return false;  // declined: another file open stays as it was

    if (isCurrent)
        MonthlyBackup(file);

    // The file is read into a table of its own, which replaces the shown
    // table only when the load succeeds: a failed or declined load of
    // another file leaves the open register as it was.
    TRegisterTable fresh;
    bool upgraded = false;
    TRegisterOddities odd;
    // Taken before reading: a change made while the file is read shows as
    // a change at the next save, never the other way round.
    TFileIdentity identity = TFileIdentity::Of(file);
    reading = true;
    if (!TRegisterFileReader::ReadFile(file, fresh, upgraded, UpgradeQuestion(), &odd, &identity))
        return false;
    // Asked when a file is opened; a reload of the register the table holds
    // (the end of a sort, Reload) reads what was written or shown before.
    const bool ask = odd.Any() && !reopening;
    if (ask && !AskToOpenOddFile(file, odd))
        return false;

    const int lastRow = fresh.RowCount() - 1;
    FTable.Assign(std::move(fresh));
    FTable.SetCurrent(lastRow, colBalance);
    FinishLoad(file, isCurrent, upgraded, identity, std::move(lock));
    // The first save of a file opened so keeps it whole first.
    if (!reopening)
        FKeepOriginalOf = ask ? file : QString();
    return true;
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
    CheckSaveable(file);
    FView->ShowStatus(FSaveProblem.isEmpty() ? file : file + QStringLiteral(" - ") + FSaveProblem);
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
    QString target = fileName.isEmpty() ? lastFile : fileName;
    if (TSettings::IsNoFile(target))
        throw EFileError(QStringLiteral(
            "Cannot save the register: no register file is open. Use File > New or File > Open first."));
    current = target == lastFile;
    if (current) {
        RestoreLock();
        if (FKnownPath == target && FKnown.exists && !PathEntryExists(target)) {
            const QString chosen = AskWhereAfterMove(target);
            StartFileLikeCurrent(chosen);
            if (chosen != target) {
                MoveCurrentTo(chosen);
                target = chosen;
            }
        }
        KeepOriginalIfAsked(target);
        CheckBeforeSave(target);
        if (backup)
            FView->WorkBeside([this] { RollingBackup(false); });
    }
    return target;
}

void TRegisterDoc::CompleteSave(const QString &target, bool current)
{
    // The writing only reads the table: beside the window in a long command.
    if (current)
        WriteCurrent(target, FExpected, [&](const TReplaceChecks &checks) {
            FView->WorkBeside([&] { WriteRegisterFile(target, FTable, checks); });
        });
    else
        FView->WorkBeside([&] { WriteRegisterFile(target, FTable); });
    FDirty = false;
    ++FSaves;
}

void TRegisterDoc::RememberDisk(const QString &path, const TFileIdentity &identity)
{
    FKnownPath = path;
    FKnown = identity;
    FDeclined = TFileIdentity();
}

void TRegisterDoc::CheckBeforeSave(const QString &target)
{
    FKeptOnPurpose.clear();
    const TFileIdentity now = TFileIdentity::Of(target);
    FExpected = now;
    if (!now.regular)
        return;  // no register there that a save could destroy (the save refuses anything else)
    const bool known = FKnownPath == target;
    if (known && FKnown.SameContent(now, target)) {
        FExpected.hashed = FKnown.hashed;   // only its times were set
        FExpected.hash = FKnown.hash;
        return;
    }
    const QString why = known && FKnown.exists
                            ? QStringLiteral("Another program changed this register on disk after Ledgerbox "
                                             "last read or saved it.")
                            : QStringLiteral("The file on disk holds a version of this register that Ledgerbox "
                                             "has not read.");
    const QString place = OtherVersionPlace(target);
    if (!ConfirmOkCancel(target + QStringLiteral("\r\n") + why + QStringLiteral("\r\n")
                             + QStringLiteral("That version will be kept in %1.").arg(QDir::toNativeSeparators(place))
                             + QStringLiteral("\r\n")
                             + QStringLiteral("Overwrite that version with the entries shown here?"),
                         QStringLiteral("Register Changed"), Owner()))
        throw ECancelled();
    // The version about to be replaced stays as the newest rolling backup,
    // or as a copy beside the register.
    FKeptOnPurpose = KeepOtherVersion(target, place);
}

void TRegisterDoc::CheckDiskChange()
{
    const QString file = FSettings.LastFile();
    if (!FAskingReload)
        RestoreLock();
    if (FAskingReload || FDirty || TSettings::IsNoFile(file) || FKnownPath != file || !FKnown.exists)
        return;
    const TFileIdentity now = TFileIdentity::Of(file);
    if (!now.regular || now == FKnown || now == FDeclined)
        return;
    if (FKnown.SameContent(now, file)) {
        // Only its times were set: nothing to reload.
        const TFileIdentity known = FKnown;
        FKnown = now;
        FKnown.hashed = known.hashed;
        FKnown.hash = known.hash;
        return;
    }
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
    RequireOpen();
    const TLongWork work(FView, QStringLiteral("Recalculate"));
    const TUndoScope step(*this, QStringLiteral("Recalculate"));
    // The new balances and the entries that lack a remainder category (the
    // balances take no part in that) are worked out beside the window; the
    // user may cancel that when the recalculation is the whole command.
    const bool alone = FScopes == 1 && FRecord && FRecord->IsEmpty();
    QString errors;
    RecomputeBalancesBeside(1, alone, [&] { errors = MissingRemainders(); });
    SaveRegister();
    ReportMissingRemainders(errors);
}

void TRegisterDoc::RecomputeBalancesBeside(int fromRow, bool cancellable, const std::function<void()> &meanwhile)
{
    TUndoRecord *record = FRecord.get();
    const bool keep = record && !record->OldBalancesKept;
    std::optional<TUndoRecord::TBalancePlan> plan;
    FView->WorkBeside(
        [&] {
            plan = TUndoRecord::PlanBalances(FTable, fromRow, keep);
            if (meanwhile)
                meanwhile();
        },
        cancellable);
    TUndoRecord::ApplyBalances(FTable, std::move(*plan), record);
}

QString TRegisterDoc::MissingRemainders(const std::vector<int> *splitRows) const
{
    // A multi-category cell must end in a bare remainder category. The rows
    // are looked at in parts on a few threads, each part's lines joined in
    // order.
    const int first = splitRows ? 0 : 1;
    const int rows = splitRows ? int(splitRows->size()) : FTable.RowCount();
    const int parts = RangeParts(rows - first, 65536);
    std::vector<QString> found(static_cast<size_t>(parts));
    RunParts(first, rows, parts, [&](int part, int from, int to) {
        QString errors;
        for (int k = from; k < to; ++k) {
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
        found[size_t(part)] = std::move(errors);
    });
    QString errors;
    for (const QString &part : found)
        errors += part;
    return errors;
}

void TRegisterDoc::ReportMissingRemainders(const QString &errors)
{
    if (!errors.isEmpty())
        ErrorMsg(QStringLiteral("The following entries are missing remainder categories:") + errors,
                 QStringLiteral("Multi-Category Errors"), Owner());
}
