// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A bank statement read from a file: the transactions as the bank wrote them.
// Readers for QIF, OFX/QFX and CSV each turn a file into a TStatement; a file
// that none of them can read throws EConvertError naming the file and line.
#include "import/CsvLayout.h"
#include "register/Amounts.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

struct TBankTxn {
    QDate date;
    TAmount amount = 0;     // signed: below zero money went out
    QString payee;          // payee or description
    QString memo;
    QString checkNo;
    QString category;       // a single category or a multi-category list
    QString bankId;         // the bank's own id of the transaction (OFX FITID)
    int line = 0;           // where it starts in the file (1-based), 0 when unknown
    int account = 0;        // which of the file's accounts it belongs to
};

// One account of a file that holds several, as the file names it.
struct TStatementAccount {
    QString name;
    int count = 0;  // its transactions
};

enum class TStatementFormat { Qif, Ofx, Csv };

struct TStatement {
    QString fileName;
    TStatementFormat format = TStatementFormat::Csv;
    std::vector<TBankTxn> txns;  // of the chosen account
    // When the file holds several accounts: each of them, every transaction
    // of the file, and the account whose transactions txns holds.
    std::vector<TStatementAccount> accounts;
    std::vector<TBankTxn> allTxns;
    int account = 0;
    // CSV only: the file's cells and the layout they were read with.
    TCsvTable csv;
    TCsvLayout layout;
    // The detected layout took the order of day and month from the user's
    // locale, since no date of the file tells.
    bool dateOrderAssumed = false;
    // Why the layout does not read the file (the transactions are then
    // none): the preview still opens, for the layout to be set by hand.
    QString error;
};

// Reads a statement file, deciding its format from its content (the
// extension only breaks a tie). A CSV file is read with the layout that is
// remembered for its header line, or else with the detected layout; when
// that does not read it, error says why. Other failures throw.
using TLayoutLookup = std::function<bool(const QString &signature, TCsvLayout &layout)>;
TStatement ReadStatementFile(const QString &fileName, const TLayoutLookup &remembered = {});

// Makes txns the transactions of one of the file's accounts.
void ChooseAccount(TStatement &statement, int account);
// The account whose name is the text (case ignored), -1 when none is.
int FindAccount(const TStatement &statement, const QString &name);

// The readers; fileName only names the file in error texts. The names of
// the accounts the file holds go into accounts (each transaction's account
// indexes them); one name or none when the file does not tell accounts apart.
std::vector<TBankTxn> ReadQif(const QString &text, const QString &fileName, QStringList *accounts = nullptr);
std::vector<TBankTxn> ReadOfxFile(const QString &fileName, QStringList *accounts = nullptr);

// The text as the register's entry would show it: the payee, or the memo
// when there is no payee, with line breaks and surrounding blanks removed.
QString TxnDescription(const TBankTxn &t);

// Reads "1,234.56", "-3,80", "1.234,56", "(12.00)", "12.00-" with the
// given decimal separator ('.' or ','); currency signs and blanks around
// the number are ignored. False when the text holds no such number.
bool ParseBankAmount(QStringView text, QChar decimal, TAmount &value);
