// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/FirstRun.h"
#include "register/CommaText.h"
#include "register/RegisterDoc.h"
#include "shell/Settings.h"
#include "support/Clock.h"
#include "support/Files.h"
#include "support/Strings.h"
#include "support/TextFile.h"

// Works out the starting values of a new register and creates its file. The proposed date also
// names the file: on 15 January 2024 it is 31 December 2023, and the file is 2023.lb. On creation
// the typed balance becomes an amount, which decides between one written line and an empty file,
// and the document then loads the result.
TDateTime FirstRunDate()
{
    return DateOf(EndOfMonth(AdjustDateTime(Today(), 0, -1, 0, 0, 0, 0, 0)));
}

TFirstRunProposal ProposeFirstRun(const TSettings &settings)
{
    TFirstRunProposal p;
    p.date = FirstRunDate();
    int y = 0, m = 0, d = 0;
    DecodeDate(p.date, y, m, d);
    p.fileName = AddPathDelimiter(CurrentDir()) + QStringLiteral("%1").arg(y, 4, 10, QLatin1Char('0'))
                 + QStringLiteral(".lb");
    p.balance = QStringLiteral("0.00");
    p.description = settings.InitialEntry();
    return p;
}

TAmount FirstRunBalance(const QString &text)
{
    TAmount v = 0;
    // The result of the parse decides, so v is not used after a failed read.
    return ParseAmount(text, v) ? v : 0;
}

QString FirstRunLine(TDateTime date, const QString &description, TAmount balance)
{
    const QString blank = QStringLiteral(" ");
    const QString amount = AmountText(balance);
    return CommaText({DateText(date), blank, blank, OneLineText(description), blank, blank, amount, amount});
}

void CreateFirstRegister(TRegisterDoc &doc, const QString &fileName, TDateTime date,
                         const QString &balanceText, const QString &description)
{
    // Comes before the writing, so the name stays set even if the write throws.
    doc.Settings().SetLastFile(fileName);
    const TAmount balance = FirstRunBalance(balanceText);
    if (balance != 0)
        WriteTextLines(fileName, {FirstRunLine(date, description, balance)});
    else
        CreateEmptyFile(fileName);
    doc.LoadRegister(fileName);
}
