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
};

enum class TStatementFormat { Qif, Ofx, Csv };

struct TStatement {
    QString fileName;
    TStatementFormat format = TStatementFormat::Csv;
    std::vector<TBankTxn> txns;
    // CSV only: the file's cells and the layout they were read with.
    TCsvTable csv;
    TCsvLayout layout;
    // The detected layout took the order of day and month from the user's
    // locale, since no date of the file tells.
    bool dateOrderAssumed = false;
};

// Reads a statement file, deciding its format from its content (the
// extension only breaks a tie). A CSV file is read with the layout that is
// remembered for its header line, or else with the detected layout.
using TLayoutLookup = std::function<bool(const QString &signature, TCsvLayout &layout)>;
TStatement ReadStatementFile(const QString &fileName, const TLayoutLookup &remembered = {});

// The readers; fileName only names the file in error texts.
std::vector<TBankTxn> ReadQif(const QString &text, const QString &fileName);
std::vector<TBankTxn> ReadOfxFile(const QString &fileName);

// The text as the register's entry would show it: the payee, or the memo
// when there is no payee, with line breaks and surrounding blanks removed.
QString TxnDescription(const TBankTxn &t);

// Reads "1,234.56", "-3,80", "1.234,56", "(12.00)", "12.00-" with the
// given decimal separator ('.' or ','); currency signs and blanks around
// the number are ignored. False when the text holds no such number.
bool ParseBankAmount(QStringView text, QChar decimal, TAmount &value);
