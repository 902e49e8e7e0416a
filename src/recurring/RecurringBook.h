// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TRecurringBook: the recurring entries of the document's current register,
// kept in the file beside it (TSideFile, kind "recurring"), and every change
// to them made as one step of the register's undo history.
//
// The book follows the document: before each use (Sync) it reads the file
// of the register now open, and reads it again when another program (or a
// hand edit) changed it. A file that cannot be read is reported with its
// line and never written over; the book then holds no entries and refuses
// changes until the file reads again.
//
// Entering occurrences goes through the register: the entries are placed
// as the entry panel places them, the register is saved, and only then is
// the recurring file written with the occurrences marked as entered, all in
// one undo step. Taking the step back writes the recurring file first and
// the register after it. Whatever fails or is killed in between, an
// occurrence the register holds (same date, description and amount) counts
// as entered, and the file catches up the next time the due list is made.
#include "recurring/DueOccurrences.h"
#include "recurring/RecurringEntry.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class TRegisterDoc;
class TSideFile;

class TRecurringBook {
public:
    static const QString kKind;   // "recurring"

    explicit TRecurringBook(TRegisterDoc &doc);
    ~TRecurringBook();
    TRecurringBook(const TRecurringBook &) = delete;
    TRecurringBook &operator=(const TRecurringBook &) = delete;

    // Reads the file of the register now open when it is another register's
    // or changed on disk. Throws EFileError when it cannot be read.
    void Sync();
    // A register is open (the book can hold entries).
    bool HasRegister() const { return !FRegister.isEmpty(); }
    QString FilePath() const;
    // Why the file could not be read at the last Sync, or empty.
    const QString &Problem() const { return FProblem; }
    const std::vector<TRecurringEntry> &Entries() const { return FEntries; }

    // Replaces the entries as one undo step called name, the file written.
    void Change(const QString &name, std::vector<TRecurringEntry> entries);
    void Add(const TRecurringEntry &entry, const QString &name = QStringLiteral("New Recurring Entry"));
    // The entry at index, which was `was` when the user chose it: refused
    // (AppError) when the file changed elsewhere meanwhile and it is no
    // longer there.
    void Replace(int index, const TRecurringEntry &was, const TRecurringEntry &entry);
    void Remove(int index, const TRecurringEntry &was);

    // The occurrences due up to today. Those the register already holds are
    // left out and marked entered in the file (without an undo step: the
    // file catches up with the register).
    std::vector<TOccurrence> Due(const QDate &today);
    // Enters the occurrences (their own amounts) as one undo step called
    // stepName: by date when Auto Sort is on, one recalculation, one save of
    // the register, then the recurring file. Those dealt with meanwhile (or
    // that the register holds) are left out. Returns the descriptions of
    // the entries made, in order.
    QStringList Enter(const std::vector<TOccurrence> &occurrences,
                      const QString &stepName = QStringLiteral("Enter Recurring Entries"));
    // Marks the occurrences skipped (never offered again), one undo step.
    void Skip(const std::vector<TOccurrence> &occurrences);

    // Called after every change of the entries (a command, an undo, the
    // file read again), for the windows that show them.
    std::function<void()> OnChanged;

private:
    void Open(const QString &registerPath);
    void CheckWritable() const;
    void Changed() const;
    void CheckStillThere(int index, const TRecurringEntry &was) const;
    // Sets the entries and writes the file, noting the change in the open
    // undo step; with noteFirst the change is noted before the write, so
    // that it stays in the step even when the write fails.
    void Store(std::vector<TRecurringEntry> entries, bool noteFirst = false);
    // The undo history's writer: the file back to text.
    void Restore(const QString &text);
    // Leaves out the occurrences dealt with or no longer of their entry.
    std::vector<TOccurrence> StillOpen(const std::vector<TOccurrence> &occurrences) const;

    TRegisterDoc &FDoc;
    QString FRegister;
    std::unique_ptr<TSideFile> FFile;
    std::vector<TRecurringEntry> FEntries;
    QString FProblem;
};
