// SPDX-License-Identifier: GPL-3.0-or-later
#include "FaultyFileOps.h"
#include "support/SaveFile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>

// Lets a test break one chosen step of a save and then see what the target file held before. Each
// file operation first goes through Fails, which counts the call and compares it with the step and
// number given to FailAt. On a match it keeps the target details that Create noted last, sets
// errno and makes the operation report failure; otherwise the real operation of TFileOps runs.
// Creating the temporary file therefore has to come before the steps that work on it.
const char *StepName(TFileStep step)
{
    switch (step) {
    case TFileStep::Create: return "create";
    case TFileStep::Write: return "write";
    case TFileStep::Flush: return "flush";
    case TFileStep::Sync: return "sync";
    case TFileStep::Rename: return "rename";
    }
    return "?";
}

TFaultyFileOps::TFaultyFileOps() { TFileOps::setInstance(this); }
TFaultyFileOps::~TFaultyFileOps() { TFileOps::setInstance(nullptr); }

void TFaultyFileOps::FailAt(TFileStep step, int n, int err)
{
    FStep = step;
    FN = n;
    FErr = err;
}

void TFaultyFileOps::ShortWritesFrom(int n, qint64 bytes)
{
    FShortFrom = n;
    FShortBytes = bytes;
}

void TFaultyFileOps::Reset()
{
    for (int &c : FCounts)
        c = 0;
    FN = 0;
    FErr = 0;
    FShortFrom = 0;
    FFailed = false;
    FCurrent.clear();
    FFailedTarget.clear();
    FFailedBytes.clear();
    FFailedExisted = false;
    targets.clear();
    beforeStep = nullptr;
    refuseExchange = false;
}

bool TFaultyFileOps::Fails(TFileStep step)
{
    if (beforeStep)
        beforeStep(step, FCurrent);
    const int n = ++FCounts[int(step)];
    if (step != FStep || n != FN)
        return false;
    FFailed = true;
    FFailedTarget = FCurrent;
    FFailedExisted = FCurrentExisted;
    FFailedBytes = FCurrentBytes;
    errno = FErr;
    return true;
}

int TFaultyFileOps::Create(const QString &path, int flags, unsigned mode)
{
    // path is "<folder>/.<name>.ledgerbox-tmp-<pid>-<random>".
    const QFileInfo info(path);
    // For "/tmp/.Home.lb.ledgerbox-tmp-12-ab" this drops the dot and cuts at the last marker,
    // leaving "Home.lb".
    QString name = info.fileName().mid(1);
    name.truncate(name.lastIndexOf(QLatin1String(".ledgerbox-tmp-")));
    FCurrent = info.path() + QLatin1Char('/') + name;
    targets.append(FCurrent);
    QFile target(FCurrent);
    FCurrentExisted = target.exists();
    // A missing file and an empty one both give empty bytes; FCurrentExisted tells them apart.
    FCurrentBytes = target.open(QIODevice::ReadOnly) ? target.readAll() : QByteArray();
    if (Fails(TFileStep::Create))
        return -1;
    return TFileOps::Create(path, flags, mode);
}

qint64 TFaultyFileOps::Write(QFileDevice &file, const char *data, qint64 size)
{
    if (Fails(TFileStep::Write))
        return -1;
    // Fails has already counted this call, so with n = 2 and 5 bytes the second write of 20 stores
    // 5.
    if (FShortFrom > 0 && FCounts[int(TFileStep::Write)] >= FShortFrom && size > FShortBytes)
        size = FShortBytes;
    return TFileOps::Write(file, data, size);
}

bool TFaultyFileOps::Flush(QFileDevice &file)
{
    if (Fails(TFileStep::Flush))
        return false;
    return TFileOps::Flush(file);
}

bool TFaultyFileOps::Sync(QFileDevice &file)
{
    if (Fails(TFileStep::Sync))
        return false;
    return TFileOps::Sync(file);
}

bool TFaultyFileOps::Rename(const QString &from, const QString &to)
{
    if (Fails(TFileStep::Rename))
        return false;
    return TFileOps::Rename(from, to);
}

bool TFaultyFileOps::Exchange(const QString &from, const QString &to)
{
    if (refuseExchange) {
        errno = EINVAL;
        return false;
    }
    if (Fails(TFileStep::Rename))
        return false;
    return TFileOps::Exchange(from, to);
}

bool TFaultyFileOps::RenameNoReplace(const QString &from, const QString &to)
{
    if (Fails(TFileStep::Rename))
        return false;
    return TFileOps::RenameNoReplace(from, to);
}
