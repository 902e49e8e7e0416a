// SPDX-License-Identifier: GPL-3.0-or-later
#include "recurring/RecurringBook.h"
#include "import/ImportEntries.h"
#include "recurring/RecurringFile.h"
#include "register/CheckNumber.h"
#include "register/RegisterDoc.h"
#include "register/SideFile.h"
#include "support/AppError.h"

#include <QDir>
#include <algorithm>

const QString TRecurringBook::kKind = QStringLiteral("recurring");

TRecurringBook::TRecurringBook(TRegisterDoc &doc) : FDoc(doc)
{
    FDoc.SetSideTextHandler(kKind, [this](const QString &text) { Restore(text); });
}

TRecurringBook::~TRecurringBook() { FDoc.SetSideTextHandler(kKind, nullptr); }

QString TRecurringBook::FilePath() const { return FFile ? FFile->Path() : QString(); }

void TRecurringBook::Open(const QString &registerPath)
{
    FRegister = registerPath;
    FEntries.clear();
    FProblem.clear();
    FFile.reset();
    if (registerPath.isEmpty())
        return;
    FFile = std::make_unique<TSideFile>(registerPath, kKind);
}

void TRecurringBook::Sync()
{
    QString current = FDoc.Settings().LastFile();
    if (current == QLatin1String("-"))
        current.clear();
    const bool other = current != FRegister;
    if (other)
        Open(current);
    if (!FFile)
        return;
    if (!other && !FFile->ChangedOnDisk()) {
        if (!FProblem.isEmpty())
            throw EFileError(FProblem);   // still the file that could not be read
        return;
    }
    FEntries.clear();
    FProblem.clear();
    try {
        FEntries = ParseRecurringFile(FFile->Read(), *FFile);
    } catch (const EFileError &) {
        FEntries.clear();
        FProblem = FailureOf().message;
        Changed();
        throw;
    }
    Changed();
}

void TRecurringBook::CheckWritable() const
{
    if (!FFile)
        throw AppError(QStringLiteral("Open a register first: recurring entries belong to a register."));
    if (!FProblem.isEmpty())
        throw EFileError(FProblem + QStringLiteral(" Correct the file or move it away first."));
    if (!FDoc.HoldsLock())
        throw EFileError(QStringLiteral("Cannot write %1: the register is not open for changes here.")
                             .arg(QDir::toNativeSeparators(FFile->Path())));
}

void TRecurringBook::Store(std::vector<TRecurringEntry> entries, bool noteFirst)
{
    const QString before = RecurringFileText(FEntries);
    const QString after = RecurringFileText(entries);
    if (noteFirst) {
        FEntries = std::move(entries);
        if (TUndoRecord *record = FDoc.Recording())
            record->NoteSideText(kKind, before, after);
        Changed();
        FFile->Write(after);
        return;
    }
    FFile->Write(after);
    FEntries = std::move(entries);
    if (TUndoRecord *record = FDoc.Recording())
        record->NoteSideText(kKind, before, after);
    Changed();
}

void TRecurringBook::Changed() const
{
    if (OnChanged)
        OnChanged();
}

void TRecurringBook::Restore(const QString &text)
{
    // The step belongs to the register open now (a load clears the
    // history); a version of the file changed elsewhere is not written over.
    CheckWritable();
    // The entries follow the step even when the file cannot be written now
    // (the next change writes them; a version changed elsewhere is read
    // again at the next use).
    FEntries = ParseRecurringFile(text, *FFile);
    Changed();
    FFile->Write(text);
}

void TRecurringBook::Change(const QString &name, std::vector<TRecurringEntry> entries)
{
    Sync();
    CheckWritable();
    const TUndoScope step(FDoc, name);
    Store(std::move(entries));
}

void TRecurringBook::Add(const TRecurringEntry &entry, const QString &name)
{
    Sync();
    std::vector<TRecurringEntry> entries = FEntries;
    entries.push_back(entry);
    Change(name, std::move(entries));
}

void TRecurringBook::CheckStillThere(int index, const TRecurringEntry &was) const
{
    if (index < 0 || size_t(index) >= FEntries.size() || !(FEntries[size_t(index)] == was))
        throw AppError(QStringLiteral("The recurring entries were changed by another program meanwhile; "
                                      "nothing was changed. Look at them again and repeat the change."));
}

void TRecurringBook::Replace(int index, const TRecurringEntry &was, const TRecurringEntry &entry)
{
    Sync();
    CheckStillThere(index, was);
    std::vector<TRecurringEntry> entries = FEntries;
    entries[size_t(index)] = entry;
    Change(QStringLiteral("Edit Recurring Entry"), std::move(entries));
}

void TRecurringBook::Remove(int index, const TRecurringEntry &was)
{
    Sync();
    CheckStillThere(index, was);
    std::vector<TRecurringEntry> entries = FEntries;
    entries.erase(entries.begin() + index);
    Change(QStringLiteral("Delete Recurring Entry"), std::move(entries));
}

std::vector<TOccurrence> TRecurringBook::Due(const QDate &today)
{
    Sync();
    std::vector<TOccurrence> due = DueOccurrences(FEntries, today);
    if (due.empty())
        return due;
    const std::vector<bool> held = OccurrencesInRegister(FDoc.Table(), FEntries, due);
    if (std::find(held.begin(), held.end(), true) == held.end())
        return due;
    std::vector<TRecurringEntry> caught = FEntries;
    std::vector<TOccurrence> open;
    for (size_t i = 0; i < due.size(); ++i) {
        if (held[i])
            caught[size_t(due[i].entry)].MarkDone(due[i].date);
        else
            open.push_back(due[i]);
    }
    // The file catches up with the register; when it cannot be written now,
    // the register still answers for these occurrences next time.
    const QString text = RecurringFileText(caught);
    FEntries = std::move(caught);
    if (FDoc.HoldsLock()) {
        try {
            FFile->Write(text);
        } catch (const EFileError &) {
        }
    }
    return open;
}

std::vector<TOccurrence> TRecurringBook::StillOpen(const std::vector<TOccurrence> &occurrences) const
{
    std::vector<TOccurrence> open;
    for (const TOccurrence &o : occurrences) {
        if (o.entry < 0 || size_t(o.entry) >= FEntries.size())
            continue;
        const TRecurringEntry &e = FEntries[size_t(o.entry)];
        if (!e.IsOccurrence(o.date) || e.IsDone(o.date) || RoundToCents(o.amount) <= 0)
            continue;
        // Each occurrence once, whatever the list asks.
        if (std::any_of(open.begin(), open.end(), [&](const TOccurrence &x) { return x.entry == o.entry && x.date == o.date; }))
            continue;
        open.push_back(o);
    }
    return open;
}

QStringList TRecurringBook::Enter(const std::vector<TOccurrence> &occurrences, const QString &stepName)
{
    Sync();
    CheckWritable();
    std::vector<TOccurrence> open = StillOpen(occurrences);
    if (!open.empty()) {
        // Entered by now (another window, a run that stopped halfway).
        const std::vector<bool> held = OccurrencesInRegister(FDoc.Table(), FEntries, open);
        std::vector<TOccurrence> left;
        for (size_t i = 0; i < open.size(); ++i)
            if (!held[i])
                left.push_back(open[i]);
        open = std::move(left);
    }
    QStringList names;
    if (open.empty())
        return names;
    std::stable_sort(open.begin(), open.end(), [](const TOccurrence &a, const TOccurrence &b) { return a.date < b.date; });

    std::vector<TImportEntry> made;
    QString check = HighestCheckNumber(FDoc.Table());
    std::vector<TRecurringEntry> after = FEntries;
    for (const TOccurrence &o : open) {
        const TRecurringEntry &e = FEntries[size_t(o.entry)];
        TImportEntry entry;
        entry.date = o.date;
        entry.description = e.description;
        entry.category = e.category;
        entry.amount = e.deposit ? o.amount : NegateAmount(o.amount);
        if (e.check == TCheckNumberRule::Next) {
            check = check.isEmpty() ? QStringLiteral("1") : StepCheckNumber(check, 1);
            entry.checkNo = check;
        }
        made.push_back(std::move(entry));
        names << e.description;
        after[size_t(o.entry)].MarkDone(o.date);
    }
    const TUndoScope step(FDoc, stepName);
    EnterImportedEntries(FDoc, std::move(made));   // saves the register
    Store(std::move(after), true);
    return names;
}

void TRecurringBook::Skip(const std::vector<TOccurrence> &occurrences)
{
    Sync();
    CheckWritable();
    const std::vector<TOccurrence> open = StillOpen(occurrences);
    if (open.empty())
        return;
    std::vector<TRecurringEntry> after = FEntries;
    for (const TOccurrence &o : open)
        after[size_t(o.entry)].MarkDone(o.date);
    Change(open.size() == 1 ? QStringLiteral("Skip Recurring Entry") : QStringLiteral("Skip Recurring Entries"),
           std::move(after));
}
