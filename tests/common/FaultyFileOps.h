// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// File operations that fail on purpose: the Nth call of one step (create,
// write, flush, sync or rename) fails with a chosen error number, or a write
// stores only part of what it is given. Every call is counted, and the file
// being written when the failure came is remembered together with what it
// held just before (so a test can check that the failure left it intact).
// Installed for the lifetime of the object.
#include "support/FileOps.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

enum class TFileStep { Create, Write, Flush, Sync, Rename };
const char *StepName(TFileStep step);

class TFaultyFileOps : public TFileOps {
public:
    TFaultyFileOps();
    ~TFaultyFileOps() override;

    // The nth call (from 1) of step fails with err; 0 for n fails nothing.
    void FailAt(TFileStep step, int n, int err);
    // Every write from the nth on stores at most `bytes` bytes (and no error).
    void ShortWritesFrom(int n, qint64 bytes);
    void Reset();

    int Count(TFileStep step) const { return FCounts[int(step)]; }
    bool Failed() const { return FFailed; }
    // The file whose step failed, and whether it existed and what it held
    // when its temporary file was created.
    QString FailedTarget() const { return FFailedTarget; }
    bool FailedTargetExisted() const { return FFailedExisted; }
    QByteArray FailedTargetBytes() const { return FFailedBytes; }
    // The target of every temporary file created, in order.
    QStringList targets;
    // Called at the start of every step with the target being written (the
    // exchange or rename that puts a file in place counts as the rename):
    // a test writes there as another program would between the steps.
    std::function<void(TFileStep step, const QString &target)> beforeStep;
    // The exchange fails with EINVAL, as on a file system that cannot do it
    // (not counted as a step).
    bool refuseExchange = false;

    int Create(const QString &path, int flags, unsigned mode) override;
    qint64 Write(QFileDevice &file, const char *data, qint64 size) override;
    bool Flush(QFileDevice &file) override;
    bool Sync(QFileDevice &file) override;
    bool Rename(const QString &from, const QString &to) override;
    bool Exchange(const QString &from, const QString &to) override;
    bool RenameNoReplace(const QString &from, const QString &to) override;

private:
    bool Fails(TFileStep step);

    int FCounts[5] = {};
    TFileStep FStep = TFileStep::Create;
    int FN = 0;
    int FErr = 0;
    int FShortFrom = 0;
    qint64 FShortBytes = 0;
    bool FFailed = false;
    QString FCurrent;          // target of the temporary file being written
    bool FCurrentExisted = false;
    QByteArray FCurrentBytes;
    QString FFailedTarget;
    bool FFailedExisted = false;
    QByteArray FFailedBytes;
};
