#include "register/RegisterDoc.h"
#include "register/CommaText.h"
#include "support/AppError.h"
#include "support/Files.h"
#include "support/MsgDlg.h"
#include "support/TextFile.h"

#include <QFileInfo>

namespace {

// No register file: the empty name, or the first-run marker of LastFile.
bool IsNoFile(const QString &name) { return name.isEmpty() || name == QLatin1String("-"); }

// Builds a table from the lines of a file. The first line alone decides
// whether the file has the older seven-field layout; then the user is asked
// whether to convert. A Windows-1252 file is read straight from its bytes.
template <typename Reader>
bool FillTable(Reader &reader, const QString &path, QObject *owner, TRegisterTable &into, bool &upgraded)
{
    upgraded = false;
    QStringView line;
    bool have = reader.Next(line);
    if (have) {
        int fields = 0;
        ForEachDelimitedField(line, QLatin1Char(','), [&](QStringView) { ++fields; });
        if (fields == 7) {
            const QString question = path + QStringLiteral("\r\n")
                                     + QStringLiteral("This Ledgerbox file does not contain the Category column.")
                                     + QStringLiteral("\r\n") + QStringLiteral("Convert it to the current format?");
            if (!ConfirmOkCancel(question, QStringLiteral("Format Upgrade"), owner))
                return false;
            upgraded = true;
        }
    }

    into.ResetEmpty();
    const qsizetype lines = qBound(qsizetype(2), reader.EstimateLines() + 1, qsizetype(1) << 30);
    into.Reserve(int(lines));
    // Every line's cells take at most its characters and one per cell.
    into.ReserveText(reader.TextSize() + lines * (kRegisterCols + 1) + 64);
    QString rebuilt;
    // A line of the older layout gets an empty Category cell.
    auto upgrade = [&](QStringView &l) {
        QStringList fields = ReadDelimited(l, QLatin1Char(','));
        // A line with fewer than two fields (an empty line) has no place
        // for the category; it is kept as it stands.
        if (fields.size() >= 2) {
            fields.insert(2, QStringLiteral(" "));
            rebuilt = CommaText(fields);
            l = rebuilt;
        }
    };
    if (have) {
        if (upgraded)
            upgrade(line);
        into.SetRowCommaText(1, line);
    }
    if (have && reader.Encoding() == TTextEncoding::Ansi && !upgraded) {
        QByteArrayView bytes;
        while (reader.NextBytes(bytes))
            into.AppendAnsiLineRow(bytes);
    } else {
        while (reader.Next(line)) {
            if (upgraded)
                upgrade(line);
            into.AppendLineRow(line);
        }
    }
    into.SetCurrent(into.RowCount() - 1, colBalance);
    return true;
}

} // namespace

TRegisterDoc::TRegisterDoc(TSettings &settings) : FSettings(settings), FView(&FNoView)
{
    FTable.AddObserver(&FResetWatch);
}

bool TRegisterDoc::ReadRegisterBytes(const QString &path, const QByteArray &bytes,
                                     TRegisterTable &into, bool &upgraded)
{
    TTextLineReader reader(bytes);
    return FillTable(reader, path, Owner(), into, upgraded);
}

void TRegisterDoc::DropCurrentFile()
{
    FTable.ResetEmpty();
    FSettings.SetLastFile(QString());
    FDirty = false;
    FView->ShowStatus(QString());
    FView->SetAppTitle(QStringLiteral("Ledgerbox Register"));
}

void TRegisterDoc::LoadRegister(const QString &fileName)
{
    FView->ApplyColWidths();
    const QString lastFile = FSettings.LastFile();
    const QString file = fileName.isEmpty() ? lastFile : fileName;
    const bool isCurrent = file == lastFile;

    // Only a path with nothing there is a missing file: a named pipe, a
    // device or a folder is refused by the read below, so that no save
    // puts a register in its place.
    if (IsNoFile(file) || !QFileInfo::exists(file)) {
        // The current file is gone: show the empty register; saving it
        // creates the file again. Another file that is missing changes nothing.
        if (isCurrent) {
            FTable.ResetEmpty();
            FDirty = false;
        }
        return;
    }

    if (isCurrent)
        MonthlyBackup(file);

    // The file is read into a table of its own, which replaces the shown
    // table only when the load succeeds: a failed or declined load of
    // another file leaves the open register as it was.
    TRegisterTable fresh;
    bool upgraded = false;
    bool accepted = false;
    try {
        TTextFileReader reader(file);
        accepted = FillTable(reader, file, Owner(), fresh, upgraded);
    } catch (const AppError &) {
        // The shown table no longer matches the current file, so it must
        // never be saved over it.
        if (isCurrent)
            DropCurrentFile();
        throw;
    }
    if (!accepted) {
        if (isCurrent)
            DropCurrentFile();
        return;
    }

    const int lastRow = fresh.RowCount() - 1;
    FTable.Assign(std::move(fresh));
    FTable.SetCurrent(lastRow, colBalance);
    FinishLoad(file, isCurrent, upgraded);
}

void TRegisterDoc::FinishLoad(const QString &file, bool isCurrent, bool upgraded)
{
    if (!isCurrent)
        FBackupDone = false;
    FSettings.SetLastFile(file);
    FView->ShowStatus(file);
    FDirty = upgraded;
    if (OnFileLoaded)
        OnFileLoaded(file);
    FView->SetAppTitle(QStringLiteral("Ledgerbox ") + BaseFileName(file));
}

void TRegisterDoc::SaveRegister(const QString &fileName)
{
    const QString lastFile = FSettings.LastFile();
    const QString target = fileName.isEmpty() ? lastFile : fileName;
    if (IsNoFile(target))
        throw EFileError(QStringLiteral(
            "Cannot save the register: no register file is open. Use File > New or File > Open first."));
    if (target == lastFile)
        RollingBackup(false);

    WriteRegisterFile(target, FTable);
    FDirty = false;
    ++FSaves;
}

bool RegisterNeedsUtf8(const TRegisterTable &t)
{
    TEncodingCheck check;
    const int rows = t.RowCount();
    for (int r = 1; r < rows; ++r) {
        char16_t any = 0;
        for (const QChar c : t.RowText(r))
            any |= c.unicode();
        if (any < 0x80)
            continue;   // plain ASCII
        for (int c = 0; c < kRegisterCols; ++c)
            check.AddText(t.CellView(c, r));
        if (check.NeedsUtf8())
            return true;
    }
    check.SetFileStart(t.RowCommaText(1));
    return check.NeedsUtf8();
}

void WriteRegisterFile(const QString &path, const TRegisterTable &t)
{
    // The encoding is decided first, so that a mark can stand at the start;
    // then the rows are encoded a few megabytes at a time into one buffer
    // and written as they come.
    constexpr qsizetype kPart = qsizetype(4) << 20;
    TLineEncoder encoder(kPart + 65536);
    encoder.FixEncoding(RegisterNeedsUtf8(t));
    const int rows = t.RowCount();
    int r = 1;
    bool first = true;
    SaveFileSafely(path, [&]() {
        if (!first)
            encoder.ClearPending();   // the mark stays in the first part
        first = false;
        while (r < rows && encoder.PendingSize() < kPart)
            t.AddRowLine(r++, encoder);
        return encoder.Pending();
    });
}

QByteArray EncodeRegister(const TRegisterTable &t, const std::vector<int> &order, bool *utf8)
{
    const int rows = t.RowCount();
    // About what the file takes: the cells, seven commas, a few quotes, CR LF.
    qsizetype expected = 0;
    for (int r = 1; r < rows; ++r)
        expected += t.RowTextSize(r) + 20;
    TLineEncoder encoder(expected);
    if (order.empty()) {
        for (int r = 1; r < rows; ++r)
            t.AddRowLine(r, encoder);
    } else {
        for (const int r : order)
            t.AddRowLine(r, encoder);
    }
    QByteArray bytes = encoder.Take();
    // Windows-1252 bytes never begin with a mark: the encoder writes those
    // as UTF-8.
    if (utf8)
        *utf8 = bytes.startsWith("\xEF\xBB\xBF");
    return bytes;
}

void TRegisterDoc::RecalcBalances()
{
    const TUndoScope step(*this, QStringLiteral("Recalculate"));
    TUndoRecord::RecomputeBalances(FTable, 1, FRecord.get());

    // A multi-category cell must end in a bare remainder category.
    QString errors;
    const int rows = FTable.RowCount();
    for (int r = 1; r < rows; ++r) {
        const QStringView cat = FTable.CellView(colCat, r);
        if (!cat.contains(u';'))
            continue;
        bool lastEmpty = true, lastHasEquals = false;
        ForEachDelimitedField(cat, QLatin1Char(';'), [&](QStringView item) {
            lastEmpty = item.isEmpty();
            lastHasEquals = item.contains(u'=');
        });
        if (lastEmpty || lastHasEquals) {
            errors += QStringLiteral("\r\n");
            errors += FTable.CellView(colDate, r);
            errors += u' ';
            errors += FTable.CellView(colDesc, r);
            errors += QStringLiteral(": ");
            errors += cat;
        }
    }
    SaveRegister();
    if (!errors.isEmpty())
        ErrorMsg(QStringLiteral("The following entries are missing remainder categories:") + errors,
                 QStringLiteral("Multi-Category Errors"), Owner());
}
