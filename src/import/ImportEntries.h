// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// From bank transactions to register entries: the duplicate matching, the
// entries as the entry panel makes them, and the entering of many entries
// as one operation (one insert, one recalculation from the first changed
// row, one save, one undo step).
#include "import/ImportRules.h"
#include "import/Statement.h"
#include "register/RegisterDoc.h"

#include <QSet>
#include <vector>

enum class TDuplicateKind { None, InRegister, ImportedBefore };

// For each transaction whether it is already in the register: an entry with
// the same date, the same amount and sign and the same description (case
// and blanks ignored), or a bank id among importedIds (hashes as kept by
// ImportStore). Matching is one to one: an entry of the register answers
// for one transaction of the file only. A description that a rule cleans
// matches in either form.
std::vector<TDuplicateKind> FindDuplicates(const TRegisterTable &table, const std::vector<TBankTxn> &txns,
                                           const QSet<QString> &importedIds, const TImportRules *rules = nullptr);

// A description reduced for comparing: lower case, no blanks at all.
QString MatchKey(QStringView description);

// One entry to be made, as the entry panel would make it.
struct TImportEntry {
    QDate date;
    QString checkNo;
    QString category;
    QString description;
    TAmount amount = 0;  // signed: below zero a payment, else a deposit
    QString bankId;
    int rule = -1;  // the import rule that gave the category, -1 when none did
};

// The entries for the transactions: the description from the payee or the
// memo; the category (and the cleaner description) of the first import rule
// that matches, else the file's own, else the one of the latest entry of
// the register with the same description, else the default category.
std::vector<TImportEntry> MakeImportEntries(const TRegisterTable &table, const std::vector<TBankTxn> &txns,
                                            const QString &defaultCategory, const TImportRules *rules = nullptr);

// What an import did.
struct TImportChange {
    std::vector<int> rows;       // the rows of the new entries, ascending
    std::vector<size_t> entries; // for each of rows, the index of its entry in the list given
    bool filledBlankRow = false; // the first entry took the empty register's blank row
    QStringList bankIds;         // the bank ids of the new entries
};

// Enters the entries (those with no description or no amount are left
// out): by date among the existing entries when AutoSort is on, each after
// the entries of its own day; otherwise appended, oldest first. The rows go
// in as one batch, the balances are recomputed from the first new row down
// and the register is saved once; all of it is one undo step ("Import").
// FDirty stays set when the save fails.
TImportChange EnterImportedEntries(TRegisterDoc &doc, std::vector<TImportEntry> entries);
// The same without the save: the entries are in the table (one undo step)
// and FDirty is set; for a run that only shows what an import would do.
TImportChange InsertImportedEntries(TRegisterDoc &doc, std::vector<TImportEntry> entries);
