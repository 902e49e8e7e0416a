// SPDX-License-Identifier: GPL-3.0-or-later
// Splitting a register at a date: the entries after the date move into a
// new register file that starts with a carried balance entry, and the new
// file becomes the current register.
#include "register/CommaText.h"
#include "register/RegisterDoc.h"
#include "support/AppError.h"
#include "support/Files.h"
#include "support/MsgDlg.h"
#include "support/Strings.h"
#include "support/TextFile.h"

#include <QFileInfo>

#include <algorithm>

namespace {

// True when the sort key of the line (its first 10 characters, the whole
// line when shorter) comes after the date text, character code by
// character code; the same order as Sort by Date.
bool KeyAfter(const QString &line, const QString &date)
{
    const char16_t *pl = reinterpret_cast<const char16_t *>(line.constData());
    const char16_t *pd = reinterpret_cast<const char16_t *>(date.constData());
    return std::lexicographical_compare(pd, pd + date.size(), pl,
                                        pl + std::min<qsizetype>(line.size(), 10));
}

// Equal when the letters A to Z are compared without regard to case; every
// other character must match exactly.
bool SameFileName(const QString &a, const QString &b)
{
    if (a.size() != b.size())
        return false;
    auto upper = [](char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c; };
    for (qsizetype i = 0; i < a.size(); ++i)
        if (upper(a[i].unicode()) != upper(b[i].unicode()))
            return false;
    return true;
}

} // namespace

void TRegisterDoc::SplitRegister(const QString &newName, TDateTime splitDate)
{
    const QString caption = QStringLiteral("Split Cancelled");
    auto refuse = [&](const QString &why) { WarningMsg(why, caption, Owner()); };

    const QString splitText = DateText(splitDate);
    const QString current = FSettings.LastFile();
    if (TSettings::IsNoFile(current))
        throw EFileError(QStringLiteral(
            "Cannot split the register: no register file is open. Use File > New or File > Open first."));
    const QString newFile = ExtractFilePath(current) + newName + QStringLiteral(".lb");

    if (SameFileName(newFile, current)) {
        refuse(QStringLiteral("Current and New files are the same: ") + newFile);
        return;
    }
    // A folder of that name is refused as well: the new file could not take
    // its place; so is anything else there, a link that leads nowhere included.
    if (PathEntryExists(newFile)) {
        refuse(QStringLiteral("New file already exists: ") + newFile);
        return;
    }
    // The sort below makes a rolling backup, and later backups shift and
    // delete theirs: a new register under a backup's name would be lost.
    if (IsBackupName(newFile)) {
        refuse(QStringLiteral("New file has the name of a backup of the current file: ") + newFile);
        return;
    }

    // The long steps (the sort, the reading and writing of the files) run
    // beside the window.
    const TLongWork work(FView, QStringLiteral("Split Register"));
    // From here on every line of the file is one entry of eight fields, in
    // date order, with fresh balances.
    SortByDate(true);

    const QString file = FSettings.LastFile();
    QStringList kept;
    qsizetype last = -1;
    FView->WorkBeside([&] {
        kept = ReadTextLines(file);
        // The lines dated after the split date form the tail of the sorted file.
        last = kept.size() - 1;
        while (last >= 0 && KeyAfter(kept.at(last), splitText))
            --last;
    });
    if (last < 0) {
        refuse(QStringLiteral("All data would be moved to the new file."));
        return;
    }
    if (last == kept.size() - 1) {
        refuse(QStringLiteral("No data would be moved to the new file."));
        return;
    }
    if (last == 0) {
        refuse(QStringLiteral("Only one entry would remain in the current file."));
        return;
    }

    // The carried balance entry: the last kept entry's balance as a deposit
    // on the split date, its reconciled mark and balance unchanged.
    QStringList carried = ReadDelimited(kept.at(last), QLatin1Char(','));
    while (carried.size() < 8)
        carried.append(QString());
    carried.erase(carried.begin() + 8, carried.end());
    const QString space = QStringLiteral(" ");
    carried[colDate] = splitText;
    carried[colCheckNo] = space;
    carried[colCat] = space;
    carried[colDesc] = OneLineText(FSettings.InitialEntry());
    carried[colPayment] = space;
    carried[colDeposit] = carried.at(colBalance);

    QStringList moved;
    FView->WorkBeside([&] {
        moved.reserve(kept.size() - last);
        moved.append(CommaText(carried));
        for (qsizetype i = last + 1; i < kept.size(); ++i)
            moved.append(kept.at(i));
        kept.erase(kept.begin() + last + 1, kept.end());
    });

    // Something may have appeared under the new name since the check above
    // (the sort's backup, another program): it is never replaced.
    if (PathEntryExists(newFile)) {
        refuse(QStringLiteral("New file already exists: ") + newFile);
        return;
    }
    // The new file is written first, so that the moved entries are on disk
    // before the current file gives them up. Both writes are safe: a failure
    // leaves the file it was writing as it was. The new register is as
    // private as the current one.
    FView->WorkBeside([&] { WriteTextLines(newFile, moved, file); });
    try {
        FView->WorkBeside([&] { WriteTextLines(file, kept); });
        RememberDisk(file, TFileIdentity::Of(file));
    } catch (const AppError &) {
        // The current file still holds every entry; a new file beside it
        // would only duplicate the moved ones.
        DeleteFile(newFile);
        throw;
    }
    FView->WorkBeside([&] {
        moved = QStringList();
        kept = QStringList();
    });

    LoadRegister(newFile);
}
