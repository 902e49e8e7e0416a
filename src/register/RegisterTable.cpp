#include "register/RegisterTable.h"
#include "register/CommaText.h"

#include <utility>

const QStringList &TRegisterTable::HeaderTexts()
{
    static const QStringList headers = {
        QStringLiteral("Date"), QStringLiteral("Check #"), QStringLiteral("Cat"),
        QStringLiteral("Description"), QStringLiteral("*"), QStringLiteral("Payment"),
        QStringLiteral("Deposit"), QStringLiteral("Balance")};
    return headers;
}

TRegisterTable::TRegisterTable()
{
    FRows.push_back(MakeRow(HeaderTexts()));
    FRows.emplace_back();
}

TRegisterTable::TRow TRegisterTable::MakeRow(const QStringList &cells)
{
    TRow r;
    qsizetype total = 0;
    for (int c = 0; c < kRegisterCols && c < cells.size(); ++c)
        total += cells.at(c).size();
    r.text.reserve(total);
    for (int c = 0; c < kRegisterCols; ++c) {
        if (c < cells.size())
            r.text.append(cells.at(c));
        r.end[size_t(c)] = quint32(r.text.size());
    }
    return r;
}

void TRegisterTable::ParseLine(QStringView line, TRow &row)
{
    // Every cell empty first; the fields fill the cells from column 0 on, an
    // empty field stored as a single space; fields beyond the eighth dropped.
    row.text.clear();
    row.text.reserve(line.size());
    int col = 0;
    ForEachDelimitedField(line, QLatin1Char(','), [&](QStringView f) {
        if (col >= kRegisterCols)
            return;
        if (f.isEmpty())
            row.text.append(u' ');
        else
            row.text.append(f);
        row.end[size_t(col)] = quint32(row.text.size());
        ++col;
    });
    for (; col < kRegisterCols; ++col)
        row.end[size_t(col)] = quint32(row.text.size());
    row.text.squeeze();
}

void TRegisterTable::Changed(int first, int last, int firstCol, int lastCol)
{
    if (FUpdating > 0) {
        if (FPendFirst < 0) {
            FPendFirst = first;
            FPendLast = last;
            FPendFirstCol = firstCol;
            FPendLastCol = lastCol;
        } else {
            FPendFirst = qMin(FPendFirst, first);
            FPendLast = qMax(FPendLast, last);
            FPendFirstCol = qMin(FPendFirstCol, firstCol);
            FPendLastCol = qMax(FPendLastCol, lastCol);
        }
        return;
    }
    if (FObserver)
        FObserver->RowsChanged(first, last, firstCol, lastCol);
}

void TRegisterTable::BeginUpdate() { ++FUpdating; }

void TRegisterTable::EndUpdate()
{
    if (FUpdating > 0 && --FUpdating == 0 && FPendFirst >= 0) {
        const int first = qMin(FPendFirst, RowCount() - 1), last = qMin(FPendLast, RowCount() - 1);
        FPendFirst = -1;
        if (FObserver && first <= last)
            FObserver->RowsChanged(first, last, FPendFirstCol, FPendLastCol);
    }
}

void TRegisterTable::SetRowCount(int count)
{
    if (count < 2)
        count = 2;  // the header and at least one entry row
    const int old = RowCount();
    if (count > old) {
        if (FObserver)
            FObserver->BeginInsertRows(old, count - 1);
        FRows.resize(size_t(count));
        if (FObserver)
            FObserver->EndInsertRows();
    } else if (count < old) {
        if (FObserver)
            FObserver->BeginRemoveRows(count, old - 1);
        FRows.resize(size_t(count));
        if (FObserver)
            FObserver->EndRemoveRows();
        if (FRow >= count)
            SetCurrent(count - 1, FCol);
    }
}

QString TRegisterTable::Cell(int col, int row) const { return CellView(col, row).toString(); }

QStringView TRegisterTable::CellView(int col, int row) const
{
    if (row < 0 || row >= RowCount() || col < 0 || col >= kRegisterCols)
        return QStringView();
    return FRows[size_t(row)].cell(col);
}

void TRegisterTable::SetCell(int col, int row, const QString &text)
{
    if (row < 0 || row >= RowCount() || col < 0 || col >= kRegisterCols)
        return;
    TRow &r = FRows[size_t(row)];
    const quint32 b = col == 0 ? 0 : r.end[size_t(col - 1)];
    const quint32 e = r.end[size_t(col)];
    if (QStringView(r.text).mid(b, e - b) == text)
        return;
    r.text.replace(qsizetype(b), qsizetype(e - b), text);
    const qint64 delta = qint64(text.size()) - qint64(e - b);
    for (int c = col; c < kRegisterCols; ++c)
        r.end[size_t(c)] = quint32(qint64(r.end[size_t(c)]) + delta);
    Changed(row, row, col, col);
}

void TRegisterTable::AppendRowCommaText(int row, QString &out) const
{
    const TRow &r = FRows[size_t(row)];
    for (int c = 0; c < kRegisterCols; ++c) {
        if (c > 0)
            out.append(u',');
        AppendCommaField(out, r.cell(c));
    }
}

QString TRegisterTable::RowCommaText(int row) const
{
    if (row < 0 || row >= RowCount())
        return QString();
    QString out;
    out.reserve(FRows[size_t(row)].text.size() + 16);
    AppendRowCommaText(row, out);
    return out;
}

void TRegisterTable::SetRowCommaText(int row, QStringView line)
{
    if (row < 0 || row >= RowCount())
        return;
    ParseLine(line, FRows[size_t(row)]);
    Changed(row, row, 0, kRegisterCols - 1);
}

QStringList TRegisterTable::RowCells(int row) const
{
    QStringList cells;
    for (int c = 0; c < kRegisterCols; ++c)
        cells.append(Cell(c, row));
    return cells;
}

void TRegisterTable::SetRowCells(int row, const QStringList &cells)
{
    if (row < 0 || row >= RowCount())
        return;
    FRows[size_t(row)] = MakeRow(cells);
    Changed(row, row, 0, kRegisterCols - 1);
}

void TRegisterTable::ClearRow(int row)
{
    if (row < 0 || row >= RowCount())
        return;
    FRows[size_t(row)] = TRow();
    Changed(row, row, 0, kRegisterCols - 1);
}

void TRegisterTable::SwapRows(int a, int b)
{
    if (a < 0 || b < 0 || a >= RowCount() || b >= RowCount() || a == b)
        return;
    std::swap(FRows[size_t(a)], FRows[size_t(b)]);
    Changed(qMin(a, b), qMax(a, b), 0, kRegisterCols - 1);
}

void TRegisterTable::RemoveRow(int row)
{
    if (row < 0 || row >= RowCount())
        return;
    if (FObserver)
        FObserver->BeginRemoveRows(row, row);
    FRows.erase(FRows.begin() + row);
    if (FObserver)
        FObserver->EndRemoveRows();
}

void TRegisterTable::SetCurrent(int row, int col)
{
    row = qBound(0, row, RowCount() - 1);
    col = qBound(0, col, kRegisterCols - 1);
    if (row == FRow && col == FCol)
        return;
    FRow = row;
    FCol = col;
    if (FObserver)
        FObserver->CurrentCellChanged(row, col);
}

void TRegisterTable::ResetEmpty()
{
    if (FObserver)
        FObserver->BeginResetTable();
    FRows.clear();
    FRows.push_back(MakeRow(HeaderTexts()));
    FRows.emplace_back();
    FRow = 1;
    FCol = 0;
    if (FObserver)
        FObserver->EndResetTable();
}

void TRegisterTable::Assign(TRegisterTable &&other)
{
    if (FObserver)
        FObserver->BeginResetTable();
    FRows = std::move(other.FRows);
    if (FRows.empty())
        FRows.push_back(MakeRow(HeaderTexts()));
    if (FRows.size() < 2)
        FRows.emplace_back();
    FRow = qBound(0, other.FRow, RowCount() - 1);
    FCol = other.FCol;
    other.FRows.clear();
    other.FRows.push_back(MakeRow(HeaderTexts()));
    other.FRows.emplace_back();
    if (FObserver)
        FObserver->EndResetTable();
}

void TRegisterTable::AppendLineRow(QStringView line)
{
    FRows.emplace_back();
    ParseLine(line, FRows.back());
}
