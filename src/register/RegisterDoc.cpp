#include "register/RegisterDoc.h"
#include "register/CommaText.h"
#include "support/AppError.h"
#include "support/Files.h"
#include "support/MsgDlg.h"
#include "support/TextFile.h"

TRegisterDoc::TRegisterDoc(TSettings &settings) : FSettings(settings), FView(&FNoView) {}

bool TRegisterDoc::ReadRegisterLines(const QString &path, const QString &text, TRegisterTable &into,
                                     bool &upgraded)
{
    upgraded = false;
    QStringView all(text);
    // The first line alone decides whether the file has the older seven-field layout.
    const bool any = !all.isEmpty();
    qsizetype brk = 0;
    while (brk < all.size() && all[brk] != u'\r' && all[brk] != u'\n')
        ++brk;
    const QStringView first = all.left(brk);
    if (any) {
        int fields = 0;
        ForEachDelimitedField(first, QLatin1Char(','), [&](QStringView) { ++fields; });
        if (fields == 7) {
            const QString question = path + QStringLiteral("\r\n")
                                     + QStringLiteral("This Ledgerbox file does not contain the Category column.")
                                     + QStringLiteral("\r\n") + QStringLiteral("Convert it to the current format?");
            if (!ConfirmOkCancel(question, QStringLiteral("Format Upgrade"), Owner()))
                return false;
            upgraded = true;
        }
    }

    into.ResetEmpty();
    into.SetRowCount(2);
    // Estimate the rows from the line breaks so the row vector grows once.
    into.Reserve(int(qMin<qsizetype>(text.count(QLatin1Char('\n')) + 2, 1 << 30)));
    int i = 0;
    const bool upgrade = upgraded;
    ForEachLine(all, [&](QStringView line) {
        QString rebuilt;
        if (upgrade) {
            QStringList fields = ReadDelimited(line, QLatin1Char(','));
            // A line with fewer than two fields has no place for the
            // category; it is kept as it stands.
            if (fields.size() >= 2) {
                fields.insert(2, QStringLiteral(" "));
                rebuilt = CommaText(fields);
                line = rebuilt;
            }
        }
        if (i == 0)
            into.SetRowCommaText(1, line);
        else
            into.AppendLineRow(line);
        ++i;
    });
    into.SetCurrent(into.RowCount() - 1, colBalance);
    return true;
}

void TRegisterDoc::DropCurrentFile()
{
    FTable.ResetEmpty();
    FSettings.SetLastFile(QString());
    FDirty = false;
    FView->ShowStatus(QString());
}

void TRegisterDoc::LoadRegister(const QString &fileName)
{
    FView->ApplyColWidths();
    const QString lastFile = FSettings.LastFile();
    const QString file = fileName.isEmpty() ? lastFile : fileName;
    const bool isCurrent = file == lastFile;

    if (!FileExists(file)) {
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

    TRegisterTable fresh;
    bool upgraded = false;
    bool accepted = false;
    try {
        const QString text = ReadTextFile(file);
        accepted = ReadRegisterLines(file, text, fresh, upgraded);
    } catch (const AppError &) {
        // The table on screen must never be saved over a file whose entries
        // it does not hold.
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
    if (target.isEmpty())
        throw EFileError(QStringLiteral(
            "Cannot save the register: no register file is open. Use File > New or File > Open first."));
    if (target == lastFile)
        RollingBackup(false);
    const TRegisterTable &t = FTable;
    const QByteArray bytes = EncodeLines(t.RowCount() - 1, [&t](qsizetype i) {
        return t.RowCommaText(int(i) + 1);
    });
    SaveFileSafely(target, bytes);
    FDirty = false;
}

void TRegisterDoc::RecalcBalances()
{
    TAmount balance = 0;
    QString errors;
    FTable.BeginUpdate();
    const int rows = FTable.RowCount();
    for (int r = 1; r < rows; ++r) {
        if (IsPaymentText(FTable.CellView(colPayment, r)))
            balance = SubAmounts(balance, CellAmount(colPayment, r));
        else
            balance = AddAmounts(balance, CellAmount(colDeposit, r));
        FTable.SetCell(colBalance, r, AmountText(balance));

        const QStringView cat = FTable.CellView(colCat, r);
        if (cat.contains(u';')) {
            QStringView lastItem;
            bool hasItem = false;
            QString lastCopy;
            ForEachDelimitedField(cat, QLatin1Char(';'), [&](QStringView f) {
                lastCopy = f.toString();
                hasItem = true;
            });
            lastItem = lastCopy;
            const bool passes = hasItem && !lastItem.isEmpty() && !lastItem.contains(u'=');
            if (!passes) {
                errors += QStringLiteral("\r\n");
                errors += FTable.CellView(colDate, r);
                errors += u' ';
                errors += FTable.CellView(colDesc, r);
                errors += QStringLiteral(": ");
                errors += cat;
            }
        }
    }
    FTable.EndUpdate();
    SaveRegister();
    if (!errors.isEmpty())
        ErrorMsg(QStringLiteral("The following entries are missing remainder categories:") + errors,
                 QStringLiteral("Multi-Category Errors"), Owner());
}
