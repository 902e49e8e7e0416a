// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The budget file beside a register ("Home.budget" for "Home.lb"): read and
// written through TSideFile, so with the register's safe save, permissions
// and outside-change check.
#include "budget/Budget.h"
#include "register/SideFile.h"

class TBudgetFile {
public:
    explicit TBudgetFile(const QString &registerPath);

    const QString &Path() const { return FFile.Path(); }
    // The budget in the file (empty when there is none). Throws EFileError
    // naming the file and the line that cannot be read.
    TBudget Load();
    // Writes the budget (removes the file when it is empty and there was
    // one). holdsLock: the register's lock is held by this program, which
    // alone may write the files beside it. Throws ESideFileChanged when the
    // file changed on disk since it was read, EFileError otherwise.
    void Save(const TBudget &budget, bool holdsLock);
    bool ChangedOnDisk() const { return FFile.ChangedOnDisk(); }

private:
    TSideFile FFile;
};
