#include "register/QuickFill.h"
#include "register/CommaText.h"

#include <algorithm>

namespace {

// Folds text into out, reusing out's room: ASCII by hand, the rest by Qt.
void FoldInto(QStringView text, QString &out)
{
    text = text.trimmed();
    out.resize(text.size());
    QChar *d = out.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 0x80) {
            out = text.toString().toCaseFolded();
            return;
        }
        d[i] = QChar(c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c);
    }
}

} // namespace

TQuickFill::TQuickFill(TRegisterTable &table) : FTable(table)
{
    FTable.AddObserver(this);
    Rebuild();
}

TQuickFill::~TQuickFill() { FTable.RemoveObserver(this); }

QString TQuickFill::Fold(QStringView text)
{
    QString out;
    FoldInto(text, out);
    return out;
}

int TQuickFill::DescId(QStringView desc)
{
    FoldInto(desc, FScratch);
    if (FScratch.isEmpty())
        return -1;
    const auto it = FDescIndex.constFind(FScratch);
    if (it != FDescIndex.constEnd())
        return it.value();
    const int id = int(FDescKeys.size());
    FDescKeys.push_back(FScratch);
    FDescCount.push_back(0);
    FDescIndex.insert(FDescKeys.back(), id);
    return id;
}

int TQuickFill::CatCellId(QStringView cat)
{
    cat = cat.trimmed();
    if (cat.isEmpty())
        return -1;
    // Looked up without a copy; a copy is kept only for a new cell text.
    const QString key = QString::fromRawData(cat.data(), cat.size());
    const auto it = FCatCellIndex.constFind(key);
    if (it != FCatCellIndex.constEnd())
        return it.value();
    TCatCell cell;
    auto addName = [&](QStringView item) {
        const qsizetype eq = item.indexOf(u'=');
        const QStringView name = (eq >= 0 ? item.left(eq) : item).trimmed();
        if (name.isEmpty())
            return;
        const QString folded = Fold(name);
        if (!cell.names.contains(folded)) {
            cell.names.append(folded);
            TCatName &n = FCatNames[folded];
            if (n.spelling.isEmpty())
                n.spelling = name.toString();
        }
    };
    if (cat.contains(u';'))
        ForEachDelimitedField(cat, QLatin1Char(';'), addName);
    else
        addName(cat);
    const int id = int(FCatCells.size());
    FCatCells.push_back(std::move(cell));
    FCatCellIndex.insert(cat.toString(), id);
    return id;
}

void TQuickFill::AddNames(int catCell, int delta)
{
    TCatCell &cell = FCatCells[size_t(catCell)];
    const bool was = cell.count > 0;
    cell.count += delta;
    if (was == (cell.count > 0))
        return;
    for (const QString &name : cell.names) {
        TCatName &n = FCatNames[name];
        n.count += cell.count > 0 ? 1 : -1;
    }
    FCatListStale = true;
}

void TQuickFill::Scan(int row, bool counted)
{
    const int desc = DescId(FTable.CellView(colDesc, row));
    const int cat = CatCellId(FTable.CellView(colCat, row));
    qint32 &d = FDescIds[size_t(row)];
    qint32 &c = FCatIds[size_t(row)];
    if (counted && d == desc && c == cat)
        return;
    if (counted)
        Drop(row);
    d = desc;
    c = cat;
    if (desc >= 0)
        ++FDescCount[size_t(desc)];
    if (cat >= 0)
        AddNames(cat, 1);
}

void TQuickFill::Drop(int row)
{
    qint32 &d = FDescIds[size_t(row)];
    qint32 &c = FCatIds[size_t(row)];
    if (d >= 0)
        --FDescCount[size_t(d)];
    if (c >= 0)
        AddNames(c, -1);
    d = c = -1;
}

void TQuickFill::Rebuild()
{
    FDescIndex.clear();
    FDescKeys.clear();
    FDescCount.clear();
    FCatCellIndex.clear();
    FCatCells.clear();
    FCatNames.clear();
    const int rows = FTable.RowCount();
    FDescIds.assign(size_t(rows), -1);
    FCatIds.assign(size_t(rows), -1);
    for (int r = 1; r < rows; ++r)
        Scan(r, false);
    FCatListStale = true;
}

void TQuickFill::BeginInsertRows(int first, int last)
{
    FInsertFirst = first;
    FInsertLast = last;
}

void TQuickFill::EndInsertRows()
{
    if (FInsertFirst < 1)
        return;
    const size_t n = size_t(FInsertLast - FInsertFirst + 1);
    FDescIds.insert(FDescIds.begin() + FInsertFirst, n, -1);
    FCatIds.insert(FCatIds.begin() + FInsertFirst, n, -1);
    for (int r = FInsertFirst; r <= FInsertLast; ++r)
        Scan(r, false);
    FInsertFirst = FInsertLast = -1;
}

void TQuickFill::BeginRemoveRows(int first, int last)
{
    first = qMax(first, 1);
    last = qMin(last, int(FDescIds.size()) - 1);
    if (first > last)
        return;
    for (int r = first; r <= last; ++r)
        Drop(r);
    FDescIds.erase(FDescIds.begin() + first, FDescIds.begin() + last + 1);
    FCatIds.erase(FCatIds.begin() + first, FCatIds.begin() + last + 1);
}

void TQuickFill::RowsChanged(int first, int last, int firstCol, int lastCol)
{
    if (lastCol < colCat || firstCol > colDesc)
        return;  // neither the category nor the description (a recalculation)
    first = qMax(first, 1);
    last = qMin(last, int(FDescIds.size()) - 1);
    for (int r = first; r <= last; ++r)
        Scan(r, true);
}

QStringList TQuickFill::Descriptions(QStringView prefix, int limit) const
{
    QStringList out;
    const QString key = Fold(prefix);
    if (key.isEmpty() || limit <= 0)
        return out;
    // 0: not looked at yet, 1: taken, 2: does not begin with the prefix.
    std::vector<quint8> seen(FDescKeys.size(), 0);
    for (int r = int(FDescIds.size()) - 1; r >= 1; --r) {
        const qint32 id = FDescIds[size_t(r)];
        if (id < 0 || seen[size_t(id)])
            continue;
        if (FDescKeys[size_t(id)].startsWith(key)) {
            seen[size_t(id)] = 1;
            out.append(FTable.CellView(colDesc, r).trimmed().toString());
            if (out.size() >= limit)
                break;
        } else {
            seen[size_t(id)] = 2;
        }
    }
    return out;
}

int TQuickFill::LatestEntry(QStringView text) const
{
    const auto it = FDescIndex.constFind(Fold(text));
    if (it == FDescIndex.constEnd() || FDescCount[size_t(it.value())] <= 0)
        return -1;
    const qint32 id = it.value();
    for (int r = int(FDescIds.size()) - 1; r >= 1; --r)
        if (FDescIds[size_t(r)] == id)
            return r;
    return -1;
}

QStringList TQuickFill::Categories() const
{
    if (FCatListStale) {
        FCatList.clear();
        for (auto it = FCatNames.constBegin(); it != FCatNames.constEnd(); ++it)
            if (it.value().count > 0)
                FCatList.append(it.value().spelling);
        std::sort(FCatList.begin(), FCatList.end(), [](const QString &a, const QString &b) {
            const int c = a.compare(b, Qt::CaseInsensitive);
            return c != 0 ? c < 0 : a < b;
        });
        FCatListStale = false;
    }
    return FCatList;
}
