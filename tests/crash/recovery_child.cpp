// SPDX-License-Identifier: GPL-3.0-or-later
// The window the recovery test kills: opens the register given, makes 20
// unsaved changes through the window (10 reconciled marks and 10 cell
// edits), waits until its recovery file holds the last of them, says
// "ready" and waits to be killed.
#include "register/Recovery.h"
#include "register/RegisterModel.h"
#include "shell/ui/MainUnit.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTableView>
#include <QThread>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const QString path = QString::fromLocal8Bit(argv[1]);
    TMainForm w;
    w.SetStartFile(path);
    w.show();
    QCoreApplication::processEvents();
    TRegisterDoc &doc = w.Doc();
    if (doc.Settings().LastFile() != path || doc.Table().RowCount() < 11)
        return 3;
    for (int i = 1; i <= 10; ++i) {
        doc.Table().SetCurrent(i, colRecon);
        w.pmgRecon->trigger();
        const QModelIndex cell = w.Model()->index(i - 1, colDesc);
        w.Model()->setData(cell, QStringLiteral("Edited %1").arg(i), Qt::EditRole);
    }
    if (!doc.Dirty())
        return 4;
    // The recovery file comes within a few seconds of the last change.
    const QString recovery = TRecovery::PathFor(path);
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QFile f(recovery);
        if (f.open(QIODevice::ReadOnly) && f.readAll().contains("Edited 10"))
            break;
        QThread::msleep(20);
    }
    std::printf("ready %lld\n", static_cast<long long>(t.elapsed()));
    std::fflush(stdout);
    for (;;)
        QThread::sleep(1);
}
