// SPDX-License-Identifier: GPL-3.0-or-later
#include "register/CheckNumber.h"
#include "register/RegisterTable.h"

// Steps check numbers as strings of digits, so their length is not bound by an integer type and
// leading zeros survive. NextCheckNumber steps the box's own text when there is some, and
// otherwise starts from the highest number found in the table. An empty string means "no number"
// throughout, which is also what StepCheckNumber returns for text that is not all digits.
bool IsPlainNumber(QStringView text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

QString StepCheckNumber(QStringView number, int delta)
{
    if (!IsPlainNumber(number) || (delta != 1 && delta != -1))
        return QString();
    QString s = number.toString();
    // The carry turns trailing nines into zeros and raises the digit before them: "1299" gives
    // "1300", while "99" runs out of digits and gets a 1 in front, "100".
    if (delta > 0) {
        qsizetype i = s.size() - 1;
        for (; i >= 0 && s[i] == u'9'; --i)
            s[i] = u'0';
        if (i < 0)
            s.prepend(u'1');
        else
            s[i] = QChar(s[i].unicode() + 1);
        return s;
    }
    qsizetype i = s.size() - 1;
    for (; i >= 0 && s[i] == u'0'; --i)
        ;
    if (i < 0)
        return QString();  // zero: there is no number before it
    // The borrow keeps the width: "100" becomes "099".
    s[i] = QChar(s[i].unicode() - 1);
    for (qsizetype k = i + 1; k < s.size(); ++k)
        s[k] = u'9';
    return s;
}

namespace {

// Compares plain numbers by value (leading zeros do not count).
int CompareNumbers(QStringView a, QStringView b)
{
    // Stops before the last digit, so "000" is compared as "0" and not as empty text.
    auto strip = [](QStringView s) {
        qsizetype i = 0;
        while (i < s.size() - 1 && s[i] == u'0')
            ++i;
        return s.mid(i);
    };
    a = strip(a);
    b = strip(b);
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return a.compare(b);
}

} // namespace

QString HighestCheckNumber(const TRegisterTable &table)
{
    QString best;
    const int rows = table.RowCount();
    for (int r = 1; r < rows; ++r) {
        const TWideText cell(table.CellView(colCheckNo, r).trimmed());
        const QStringView n = cell.view();
        // Strictly greater, so of "0099" and "99" the upper row's spelling is kept.
        if (IsPlainNumber(n) && (best.isEmpty() || CompareNumbers(n, best) > 0))
            best = n.toString();
    }
    return best;
}

QString NextCheckNumber(QStringView box, int delta, const TRegisterTable &table)
{
    const QStringView text = box.trimmed();
    if (!text.isEmpty())
        return StepCheckNumber(text, delta);
    const QString highest = HighestCheckNumber(table);
    if (highest.isEmpty())
        return delta > 0 ? QStringLiteral("1") : QString();
    return delta > 0 ? StepCheckNumber(highest, 1) : highest;
}
