// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The first register of a new user: what the welcome dialog proposes, and
// creating the file with its beginning balance.
#include "register/Amounts.h"
#include "support/Dates.h"

#include <QString>
#include <QStringList>

class TRegisterDoc;
class TSettings;

struct TFirstRunProposal {
    QString fileName;     // working folder + year of date + ".lb"
    TDateTime date = 0;   // the last day of last month
    QString balance;      // "0.00"
    QString description;  // the InitialEntry setting
};

// The last day of the month before today's, without time.
TDateTime FirstRunDate();
TFirstRunProposal ProposeFirstRun(const TSettings &settings);

// The beginning balance as typed: read without removing commas; text that
// does not read counts as zero.
TAmount FirstRunBalance(const QString &text);

// The one line of a register that starts with this balance: a deposit whose
// Deposit and Balance are the balance.
QString FirstRunLine(TDateTime date, const QString &description, TAmount balance);

// Makes fileName the current register, writes it (one deposit line, or an
// empty file for a zero balance) and loads it. A register that cannot be
// written throws EFileError; the empty file of a zero balance that cannot be
// created is passed over, and the load then shows the empty register.
void CreateFirstRegister(TRegisterDoc &doc, const QString &fileName, TDateTime date,
                         const QString &balanceText, const QString &description);
