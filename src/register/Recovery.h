// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The unsaved changes of the open register, kept recoverable between saves.
//
// While the register has unsaved changes, a small recovery file beside it
// (hidden and private, ".Home.lb.recovery" for "Home.lb") holds the entries
// changed since the last save, at most every few seconds after a change,
// written safely. It is removed at every save, when the register is no
// longer the open one, and when the window closes normally, so that only a
// crash, a kill or a power cut leaves it. When a register is opened and its
// recovery file belongs to the register's current version, the user is
// offered the changes ("Recover Unsaved Changes"): Yes applies them as
// unsaved changes in one undo step, No keeps the file aside under a name
// that says what it is, so nothing is lost.
//
// File: a few header lines (ASCII but for the register's path, UTF-8), a
// line "--", then the changed rows as the lines of a register file
// (EncodeRegister). Header: "Ledgerbox unsaved changes 1", the register's
// path, "identity=<device> <inode> <size> <modified>" of the register as
// last read or written, "time=<ms since the epoch>" of the last change,
// "entries=<entry rows of the table>", and "rows=<table row of each line>"
// or "rows=all" when rows were added, removed or moved (then every entry
// row follows).
#include "register/RegisterLock.h"
#include "register/RegisterTable.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>
#include <vector>

class TRegisterDoc;

class TRecovery : public QObject, public TTableObserver {
public:
    // At most one write this often (milliseconds) while changes are unsaved.
    static constexpr int kDelayMs = 2000;
    // A change of more rows than this at once is kept as the whole table.
    static constexpr int kManyRows = 4096;

    explicit TRecovery(TRegisterDoc &doc, QObject *parent = nullptr);
    // A normal close: the recovery file goes.
    ~TRecovery() override;

    static QString PathFor(const QString &registerPath);

    // The document's unsaved-changes mark changed (the window forwards it).
    void DirtyChanged(bool dirty);
    // A register was loaded (the window forwards the document's
    // OnFileLoaded): offers the changes its recovery file holds.
    void Offer(const QString &registerPath);
    // Writes the recovery file now when there are unsaved changes.
    void WriteNow();
    // The file last written, when one stands.
    QString WrittenPath() const { return FWritten; }

    // TTableObserver
    void EndResetTable() override;
    void EndInsertRows() override { Structure(); }
    void EndRemoveRows() override { Structure(); }
    void RowsChanged(int first, int last, int firstCol, int lastCol) override;

private:
    void Structure();
    void Noted();
    void Forget();
    void RemoveWritten();
    QByteArray Bytes() const;

    TRegisterDoc &FDoc;
    QTimer FTimer;
    QString FWritten;              // the recovery file this run wrote
    std::vector<bool> FMarked;     // table rows changed since the last save
    std::vector<int> FRows;        // the same, in the order first changed
    bool FAll = false;             // rows added, removed or moved
    QDateTime FLastChange;
};
