// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Shared ground of the fuzz targets: a check that stops the run, answers to
// the program's questions, and a scratch folder whose saves skip the sync
// (the files are thrown away; syncing would only slow every input down).
#include "support/FileOps.h"
#include "support/MsgDlg.h"

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <unistd.h>

#define FUZZ_CHECK(cond)                                                                    \
    do {                                                                                    \
        if (!(cond)) {                                                                      \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond);   \
            std::abort();                                                                   \
        }                                                                                   \
    } while (0)

// Answers every question with Yes/OK, or every question with its cancel
// button, as set before each input.
class TFuzzPrompts : public Prompts {
public:
    bool yes = true;
    int asked = 0;
    TModalResult ShowMsgDialog(const QString &, const QString &, TMsgDlgType, TMsgDlgButtons buttons,
                               QObject *, int, const QString &) override
    {
        ++asked;
        if (buttons == TMsgDlgButtons(mbOK) || (yes && (buttons & mbOK)))
            return TModalResult::mrOk;
        if (yes && (buttons & mbYes))
            return TModalResult::mrYes;
        if (buttons & mbCancel)
            return TModalResult::mrCancel;
        return (buttons & mbNo) ? TModalResult::mrNo : TModalResult::mrOk;
    }
};

class TNoSyncOps : public TFileOps {
public:
    bool Sync(QFileDevice &) override { return true; }
};

// Installs the prompts and the file operations once; the scratch folder is
// in memory when the system has one.
struct TFuzzWorld {
    TFuzzPrompts prompts;
    TNoSyncOps ops;
    QString dir;
    TFuzzWorld()
    {
        Prompts::setInstance(&prompts);
        TFileOps::setInstance(&ops);
        const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
        dir = base + QStringLiteral("/ledgerbox-fuzz-%1").arg(QCoreApplicationPid());
        QDir().mkpath(dir);
    }
    ~TFuzzWorld() { QDir(dir).removeRecursively(); }
    static qint64 QCoreApplicationPid() { return qint64(::getpid()); }
    static TFuzzWorld &instance()
    {
        static TFuzzWorld world;
        return world;
    }
};

// Reads input bytes from the front: small choices first, the rest as data.
struct TFuzzInput {
    const uint8_t *data;
    size_t size;
    uint8_t Byte() { return size ? (--size, *data++) : 0; }
    QByteArray Rest() const { return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)); }
};
