// SPDX-License-Identifier: GPL-3.0-or-later
#include "register/ui/OneLineValidator.h"
#include "support/Strings.h"

#include <QLineEdit>

QValidator::State TOneLineValidator::validate(QString &input, int &pos) const
{
    if (!input.contains(QLatin1Char('\r')) && !input.contains(QLatin1Char('\n')))
        return Acceptable;
    // The cursor stays after the same character (a CR LF pair is one space).
    const qsizetype before = OneLineText(input.left(pos)).size();
    input = OneLineText(input);
    pos = int(qMin(before, input.size()));
    return Acceptable;
}

void MakeOneLine(QLineEdit *edit) { edit->setValidator(new TOneLineValidator(edit)); }
