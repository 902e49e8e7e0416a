// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Register documents for the core tests: a register file in a temporary folder,
// loaded as the current file (Register), and the document of the test classes
// that build one afresh for every test function (RegisterDocTest).
#include "register/Amounts.h"
#include "register/CommaText.h"
#include "register/RegisterDoc.h"
#include "support/TextFile.h"
#include "TestSupport.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QRandomGenerator>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest>
#include <climits>
#include <functional>
#include <memory>
#include <optional>

// The cells of one column, from the first entry to the last.
inline QStringList ColumnOf(const TRegisterTable &t, int col)
{
    QStringList out;
    for (int r = 1; r < t.RowCount(); ++r)
        out << t.Cell(col, r);
    return out;
}

// Every entry as the line a save writes for it.
inline QStringList TableLines(const TRegisterTable &t)
{
    QStringList out;
    for (int r = 1; r < t.RowCount(); ++r)
        out << t.RowCommaText(r);
    return out;
}

// One register line with a blank check number and category.
inline QString Line(const QString &date, const QString &desc, const QString &payment,
                    const QString &deposit, const QString &balance = QStringLiteral("0.00"),
                    const QString &mark = QStringLiteral(" "))
{
    return CommaText({date, QStringLiteral(" "), QStringLiteral(" "), desc, mark, payment, deposit,
                      balance});
}

// A small register out of date order, balances to be recomputed, with
// entries on both sides of 2025-12-31 (the split's and the sort's cases).
inline QStringList Household()
{
    const QString none = QStringLiteral(" ");
    return {Line("2025-12-31", "rent", "700.00", none, "0"),
            Line("2025-01-02", "opening", none, "2,000.00", "0", "*"),
            Line("2026-01-15", "salary", none, "1,500.00", "0"),
            Line("2025-06-30", "car", "65.44", none, "0", "*"),
            Line("2026-02-01", "rent", "700.00", none, "0")};
}

// n payments of 1.00 on one day, "Entry1" to "Entry<n>", each with its right balance.
inline QStringList PaymentLines(int n)
{
    QStringList lines;
    lines.reserve(n);
    for (int i = 1; i <= n; ++i)
        lines << QStringLiteral("2026-01-01,,Food,Entry%1,,1.00,,").arg(i)
                     + QStringLiteral("\"%1\"").arg(AmountText(-TAmount(i) * kAmountUnit));
    return lines;
}

// n deposits of 1.00, "Entry0" to "Entry<n-1>", on days drawn at random from
// first to first + days - 1 by a generator seeded with seed, all with the
// given balance text; each is told every entry's day in turn.
inline QStringList RandomDeposits(int n, quint32 seed, TDateTime first, int days, const QString &balance,
                                  const std::function<void(TDateTime)> &each = {})
{
    QRandomGenerator rng(seed);
    QStringList lines;
    lines.reserve(n);
    for (int i = 0; i < n; ++i) {
        const TDateTime d = first + rng.bounded(days);
        if (each)
            each(d);
        lines << Line(DateText(d), QStringLiteral("Entry%1").arg(i), QStringLiteral(" "),
                      QStringLiteral("1.00"), balance);
    }
    return lines;
}

// Records what the table reports, to see that changes are reported narrowly.
struct Recorder : TTableObserver {
    int resets = 0;
    QList<QPair<int, int>> inserts, removes;
    QList<QList<int>> changes;  // first row, last row, first column, last column
    int firstChanged = INT_MAX, lastChanged = -1;  // the rows all changes span
    void BeginResetTable() override { ++resets; }
    void BeginInsertRows(int first, int last) override { inserts.append({first, last}); }
    void BeginRemoveRows(int first, int last) override { removes.append({first, last}); }
    void RowsChanged(int first, int last, int firstCol, int lastCol) override
    {
        changes.append({first, last, firstCol, lastCol});
        firstChanged = qMin(firstChanged, first);
        lastChanged = qMax(lastChanged, last);
    }
    void clear()
    {
        resets = 0;
        inserts.clear();
        removes.clear();
        changes.clear();
        firstChanged = INT_MAX;
        lastChanged = -1;
    }
};

// The window over which the document asks its questions.
struct OwnerView : TRegisterView {
    QObject window;
    QObject *Owner() override { return &window; }
};

// A register file (Home.lb) in a temporary folder, loaded as the current file,
// with the default settings; the table reports to the recorder from the end of
// the load on.
struct Register {
    QTemporaryDir dir;
    TSettings settings;
    TRegisterDoc doc{settings};
    QString path;
    Recorder recorder;
    OwnerView view;

    // lines: the file's lines (Latin-1, CR LF), or no file at all when absent.
    explicit Register(const std::optional<QStringList> &lines, bool autoSort = true)
    {
        settings.AssignDefaults();
        settings.SetAutoSort(autoSort);
        path = dir.filePath(QStringLiteral("Home.lb"));
        if (lines) {
            QByteArray bytes;
            for (const QString &l : *lines)
                bytes += l.toLatin1() + "\r\n";
            WriteBytes(path, bytes);
        }
        settings.SetLastFile(path);
        doc.SetView(&view);
        doc.LoadRegister();
        doc.Table().AddObserver(&recorder);
    }
    QByteArray bytes() const { return ReadBytes(path); }
    QStringList fileLines() const
    {
        QStringList l = QString::fromLatin1(bytes()).split(QStringLiteral("\r\n"));
        if (!l.isEmpty() && l.last().isEmpty())
            l.removeLast();
        return l;
    }
    QString cell(int col, int row) const { return doc.Table().Cell(col, row); }
    QStringList column(int col) const { return ColumnOf(doc.Table(), col); }
    void current(int row, int col = colDesc) { doc.Table().SetCurrent(row, col); }
    // Makes the next save fail: the register's folder is gone.
    void breakSaving() { settings.SetLastFile(dir.filePath(QStringLiteral("gone/Home.lb"))); }
};

// The document of a test class that makes it afresh for every test function:
// call CreateDoc() from init() and DropDoc() from cleanup().
class RegisterDocTest {
protected:
    // A fake clock at 2026-03-15 09:00, fake prompts, a temporary folder, the
    // default settings with the monthly copy off (backup date zero), and a
    // document over them.
    void CreateDoc()
    {
        FClock = std::make_unique<FakeClock>(QDateTime(QDate(2026, 3, 15), QTime(9, 0)));
        FPrompts = std::make_unique<FakePrompts>();
        FDir = std::make_unique<QTemporaryDir>();
        FSettings = std::make_unique<TSettings>();
        FSettings->AssignDefaults();
        FSettings->SetBackupDate(0);
        FDoc = std::make_unique<TRegisterDoc>(*FSettings);
        QVERIFY(FDir->isValid());
    }
    void DropDoc()
    {
        FDoc.reset();
        FSettings.reset();
        FDir.reset();
        FPrompts.reset();
        FClock.reset();
    }

    QString path(const QString &name) const { return FDir->filePath(name); }
    // Writes the lines as the register file and opens it as the current file.
    void OpenLines(const QString &file, const QStringList &lines)
    {
        WriteTextLines(file, lines);
        FSettings->SetLastFile(file);
        FDoc->LoadRegister();
        QCOMPARE(FSettings->LastFile(), file);
    }
    QStringList column(int col) const { return ColumnOf(FDoc->Table(), col); }

    std::unique_ptr<FakeClock> FClock;
    std::unique_ptr<FakePrompts> FPrompts;
    std::unique_ptr<QTemporaryDir> FDir;
    std::unique_ptr<TSettings> FSettings;
    std::unique_ptr<TRegisterDoc> FDoc;
};
