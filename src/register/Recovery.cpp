// SPDX-License-Identifier: GPL-3.0-or-later
#include "register/Recovery.h"
#include "support/Threads.h"
#include "register/KeptCopy.h"
#include "register/RegisterDoc.h"
#include "register/RegisterFile.h"
#include "support/AppError.h"
#include "support/Clock.h"
#include "support/Files.h"
#include "support/MsgDlg.h"
#include "support/SafeSave.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

namespace {

const QByteArray kMagic = "Ledgerbox unsaved changes 1";

QByteArray IdentityText(const TFileIdentity &id)
{
    return QByteArray::number(id.device) + ' ' + QByteArray::number(id.inode) + ' ' + QByteArray::number(id.size)
           + ' ' + QByteArray::number(id.modified);
}

// What a recovery file holds.
struct TRecovered {
    QString registerPath;
    QByteArray identity;
    QDateTime time;
    int entries = 0;
    bool all = false;
    std::vector<int> rows;
    QByteArray lines;
};

bool ParseRecovery(const QByteArray &bytes, TRecovered &out)
{
    const qsizetype end = bytes.indexOf("\n--\n");
    if (end < 0)
        return false;
    const QList<QByteArray> head = bytes.left(end).split('\n');
    if (head.size() < 6 || head[0] != kMagic || !head[2].startsWith("identity=") || !head[3].startsWith("time=")
        || !head[4].startsWith("entries=") || !head[5].startsWith("rows="))
        return false;
    out.registerPath = QString::fromUtf8(head[1]);
    out.identity = head[2].mid(9);
    out.time = QDateTime::fromMSecsSinceEpoch(head[3].mid(5).toLongLong());
    bool ok = false;
    out.entries = head[4].mid(8).toInt(&ok);
    if (!ok || out.entries < 0)
        return false;
    const QByteArray rows = head[5].mid(5);
    out.all = rows == "all";
    if (!out.all) {
        for (const QByteArray &r : rows.split(' ')) {
            if (r.isEmpty())
                continue;
            const int row = r.toInt(&ok);
            if (!ok || row < 1)
                return false;
            out.rows.push_back(row);
        }
    }
    out.lines = bytes.mid(end + 4);
    return true;
}

// Where a recovery file that is not applied is kept: beside the register,
// visible, named so that it says what it is.
QString AsidePath(const QString &registerPath)
{
    const QFileInfo info(registerPath);
    QString base = info.fileName();
    if (base.endsWith(QStringLiteral(".lb"), Qt::CaseInsensitive))
        base.chop(3);
    const QString stem = AddPathDelimiter(info.path()) + base + QStringLiteral(".unsaved-")
                         + Clock::instance().now().toString(QStringLiteral("yyyy-MM-dd-HHmmss"));
    QString path = stem + QStringLiteral(".txt");
    for (int n = 2; PathEntryExists(path); ++n)
        path = stem + QLatin1Char('-') + QString::number(n) + QStringLiteral(".txt");
    return path;
}

} // namespace

TRecovery::TRecovery(TRegisterDoc &doc, QObject *parent) : QObject(parent), FDoc(doc)
{
    FTimer.setSingleShot(true);
    FTimer.setInterval(kDelayMs);
    connect(&FTimer, &QTimer::timeout, this, [this] { WriteNow(); });
    FDoc.Table().AddObserver(this);
}

TRecovery::~TRecovery()
{
    FDoc.Table().RemoveObserver(this);
    RemoveWritten();
}

QString TRecovery::PathFor(const QString &registerPath)
{
    const QFileInfo info(registerPath);
    return AddPathDelimiter(info.path()) + QLatin1Char('.') + info.fileName() + QStringLiteral(".recovery");
}

void TRecovery::EndResetTable()
{
    // A load: the table holds a file's entries again.
    Forget();
}

void TRecovery::Structure()
{
    FAll = true;
    Noted();
}

void TRecovery::RowsChanged(int first, int last, int firstCol, int lastCol)
{
    Q_UNUSED(firstCol) Q_UNUSED(lastCol)
    // A change over many rows (a recalculation) is kept as the whole table,
    // which costs nothing here; it is saved right after in any case.
    if (last - first > kManyRows)
        FAll = true;
    if (!FAll) {
        if (FMarked.size() < size_t(last) + 1)
            FMarked.resize(size_t(last) + 1, false);
        for (int r = std::max(first, 1); r <= last; ++r) {
            if (!FMarked[size_t(r)]) {
                FMarked[size_t(r)] = true;
                FRows.push_back(r);
            }
        }
    }
    Noted();
}

void TRecovery::Noted()
{
    FLastChange = Clock::instance().now();
    if (!FTimer.isActive())
        FTimer.start();
}

void TRecovery::Forget()
{
    FTimer.stop();
    FMarked.clear();
    FRows.clear();
    FAll = false;
}

void TRecovery::DirtyChanged(bool dirty)
{
    if (dirty) {
        if (!FTimer.isActive())
            FTimer.start();
        return;
    }
    // Saved, reloaded or no longer open: nothing is left to recover.
    Forget();
    RemoveWritten();
}

void TRecovery::RemoveWritten()
{
    if (FWritten.isEmpty())
        return;
    QFile::remove(FWritten);
    FWritten.clear();
}

QByteArray TRecovery::Bytes() const
{
    const TRegisterTable &t = FDoc.Table();
    QByteArray out = kMagic + '\n' + FDoc.Settings().LastFile().toUtf8() + '\n' + "identity="
                     + IdentityText(FDoc.KnownDisk()) + '\n' + "time="
                     + QByteArray::number(FLastChange.isValid() ? FLastChange.toMSecsSinceEpoch()
                                                                : Clock::instance().now().toMSecsSinceEpoch())
                     + '\n' + "entries=" + QByteArray::number(t.RowCount() - 1) + '\n' + "rows=";
    std::vector<int> order;
    if (FAll) {
        out += "all";
    } else {
        for (const int r : FRows) {
            if (r >= t.RowCount())
                continue;
            order.push_back(r);
            out += QByteArray::number(r) + ' ';
        }
        if (order.empty()) {
            // Nothing changed that still stands: row 1 as it is, which changes nothing.
            order.push_back(1);
            out += "1";
        }
    }
    out += "\n--\n";
    out += EncodeRegister(t, order);
    return out;
}

void TRecovery::WriteNow()
{
    FTimer.stop();
    // Encoding the rows works out their cached quoting, which a report
    // reading the table beside the window must not see change: later.
    if (TReadingBeside::Any()) {
        FTimer.start();
        return;
    }
    // Only the holder of the register's lock keeps its recovery file (a
    // second window on the same register would overwrite the first's).
    if (!FDoc.Dirty() || !FDoc.IsOpen() || !FDoc.HoldsLock())
        return;
    const QString path = PathFor(FDoc.Settings().LastFile());
    if (!FWritten.isEmpty() && FWritten != path)
        RemoveWritten();
    try {
        // Private from the start: the file it replaces gives the new one
        // its permission bits.
        const QByteArray name = QFile::encodeName(path);
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0)
            ::close(fd);
        SaveFileSafely(path, Bytes());
        FWritten = path;
    } catch (const AppError &) {
        // Kept best effort: the next change tries again; the save itself
        // reports what is wrong with the folder.
    }
}

void TRecovery::Offer(const QString &registerPath)
{
    const QString path = PathFor(registerPath);
    if (!QFileInfo(path).isFile() || path == FWritten)
        return;
    QByteArray bytes;
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return;
        bytes = f.readAll();
    }
    TRecovered rec;
    const bool parsed = ParseRecovery(bytes, rec);
    const TFileIdentity now = TFileIdentity::Of(registerPath);
    const bool belongs = parsed && rec.identity == IdentityText(now)
                         && QFileInfo(path).lastModified() >= QFileInfo(registerPath).lastModified();
    TRegisterTable lines;
    bool upgraded = false;
    const bool read = belongs && FDoc.ReadRegisterBytes(path, rec.lines, lines, upgraded)
                      && (rec.all ? lines.RowCount() - 1 == rec.entries : lines.RowCount() - 1 >= int(rec.rows.size()));
    auto keepAside = [&](const QString &why) {
        const QString aside = AsidePath(registerPath);
        if (QFile::rename(path, aside))
            InfoMsg(registerPath + QStringLiteral("\r\n") + why + QStringLiteral("\r\n")
                        + QStringLiteral("They are kept in %1.").arg(QDir::toNativeSeparators(aside)),
                    QStringLiteral("Recover Unsaved Changes"), FDoc.View()->Owner());
    };
    if (!read) {
        keepAside(QStringLiteral("Unsaved changes of an earlier run were found, but the register changed since "
                                 "they were made, so they are not applied."));
        return;
    }
    const int differ = FDoc.RecoveredDifference(rec.entries, rec.all ? std::vector<int>() : rec.rows, lines);
    if (differ == 0) {
        QFile::remove(path);
        return;
    }
    const QString question =
        registerPath + QStringLiteral("\r\n")
        + QStringLiteral("Ledgerbox was not closed properly. %1 of this register had unsaved changes, the last "
                         "made %2.")
              .arg(differ == 1 ? QStringLiteral("1 entry") : QStringLiteral("%1 entries").arg(differ),
                   QLocale::system().toString(rec.time, QLocale::ShortFormat))
        + QStringLiteral("\r\n") + QStringLiteral("Recover them as unsaved changes?");
    if (!ConfirmYesNo(question, QStringLiteral("Recover Unsaved Changes"), FDoc.View()->Owner())) {
        keepAside(QStringLiteral("The unsaved changes of the earlier run were not applied."));
        return;
    }
    FDoc.RestoreRows(rec.entries, rec.all ? std::vector<int>() : rec.rows, lines);
    // The changes are unsaved again: this run keeps them from now on.
    FWritten = path;
    WriteNow();
}

// ---------------------------------------------------------------------------
// The document's side: comparing and applying recovered rows.

int TRegisterDoc::RecoveredDifference(int entries, const std::vector<int> &rows, const TRegisterTable &lines) const
{
    int differ = 0;
    auto same = [&](int r, int k) {
        for (int c = 0; c < kRegisterCols; ++c)
            if (FTable.CellView(c, r) != lines.CellView(c, k))
                return false;
        return true;
    };
    const int have = FTable.RowCount() - 1;
    if (rows.empty()) {
        for (int r = 1; r <= std::min(entries, have); ++r)
            differ += same(r, r) ? 0 : 1;
        return differ + std::abs(entries - have);
    }
    for (size_t k = 0; k < rows.size(); ++k)
        if (rows[k] > have || !same(rows[k], int(k) + 1))
            ++differ;
    return differ;
}

void TRegisterDoc::RestoreRows(int entries, const std::vector<int> &rows, const TRegisterTable &lines)
{
    const TUndoScope step(*this, QStringLiteral("Recover Unsaved Changes"));
    auto restore = [&](int r, int k) {
        for (int c = 0; c < kRegisterCols; ++c)
            if (FTable.CellView(c, r) != lines.CellView(c, k))
                RecSetCell(c, r, lines.Cell(c, k));
    };
    if (rows.empty()) {
        while (FTable.RowCount() - 1 > std::max(entries, 1))
            RecRemoveRow(FTable.RowCount() - 1);
        while (FTable.RowCount() - 1 < entries)
            RecAppendRow();
        for (int r = 1; r <= entries; ++r)
            restore(r, r);
    } else {
        for (size_t k = 0; k < rows.size(); ++k)
            if (rows[k] < FTable.RowCount())
                restore(rows[k], int(k) + 1);
    }
    FDirty = true;
}
