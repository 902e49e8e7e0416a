// SPDX-License-Identifier: GPL-3.0-or-later
// `ledgerbox --due REGISTER` through the built program, with no display: the
// occurrences due up to today and not in the register, one line each.
#include "recurring/RecurringFile.h"
#include "register/SideFile.h"
#include "TestSupport.h"

#include <QDate>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#ifndef LB_PROGRAM
#error "LB_PROGRAM names the built program"
#endif

namespace {

struct TRun {
    int code = -1;
    QByteArray out, err;
};

TRun Due(const QStringList &args)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        env.remove(QLatin1String(name));
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(LB_PROGRAM), args);
    TRun r;
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

} // namespace

class TestDueCommand : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { UseTemporaryConfig(); }

    void listsWhatIsDue()
    {
        // The child runs on the real clock: the dates are counted from today.
        const QDate today = QDate::currentDate();
        QTemporaryDir dir;
        const QString reg = dir.filePath(QStringLiteral("Home.lb"));
        const QString pay = today.addDays(-14).toString(Qt::ISODate);
        // Two weeks ago's pay is in the register already.
        WriteBytes(reg, "2020-01-01,,,Opening,,,100.00,100.00\r\n" + pay.toLatin1() + ",,,Pay,,,\"1,500.00\",\"1,600.00\"\r\n");
        TRecurringEntry rent;
        rent.description = QStringLiteral("Rent");
        rent.amount = 700 * 10000;
        rent.first = today.addDays(-40);
        rent.unit = TRepeatUnit::Days;
        rent.every = 30;
        TRecurringEntry wage = rent;
        wage.description = QStringLiteral("Pay");
        wage.amount = 1500 * 10000;
        wage.deposit = true;
        wage.first = today.addDays(-14);
        wage.unit = TRepeatUnit::Weeks;
        wage.every = 2;
        TRecurringEntry later = rent;
        later.description = QStringLiteral("Insurance");
        later.first = today.addDays(1);
        const QString side = TSideFile::PathFor(reg, QStringLiteral("recurring"));
        WriteBytes(side, RecurringFileText({rent, wage, later}).toUtf8());
        const QByteArray before = ReadBytes(side);

        const TRun r = Due({QStringLiteral("--due"), reg});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.err, QByteArray());
        const QString expected = QStringLiteral("%1  Rent  payment 700.00  (overdue by 40 days)\n"
                                                "%2  Rent  payment 700.00  (overdue by 10 days)\n"
                                                "%3  Pay  deposit 1,500.00  (due)\n")
                                     .arg(today.addDays(-40).toString(Qt::ISODate),
                                          today.addDays(-10).toString(Qt::ISODate), today.toString(Qt::ISODate));
        QCOMPARE(QString::fromUtf8(r.out), expected);
        // Nothing is written.
        QCOMPARE(ReadBytes(side), before);

        // No recurring file: nothing due.
        QFile::remove(side);
        const TRun none = Due({QStringLiteral("--due"), reg});
        QCOMPARE(none.code, 0);
        QCOMPARE(none.out, QByteArray());
    }

    void failures()
    {
        QTemporaryDir dir;
        const QString reg = dir.filePath(QStringLiteral("Home.lb"));
        WriteBytes(reg, "2020-01-01,,,Opening,,,100.00,100.00\r\n");
        WriteBytes(TSideFile::PathFor(reg, QStringLiteral("recurring")), "version=1\n[entry]\nrepeat=often\n");
        TRun r = Due({QStringLiteral("--due"), reg});
        QCOMPARE(r.code, 1);
        QCOMPARE(QString::fromLocal8Bit(r.err),
                 QStringLiteral("Cannot read %1, line 3: the repeat is a number from 1 to 999 and days, weeks, "
                                "months or years, not \"often\".\n")
                     .arg(TSideFile::PathFor(reg, QStringLiteral("recurring"))));
        r = Due({QStringLiteral("--due"), dir.filePath(QStringLiteral("None.lb"))});
        QCOMPARE(r.code, 1);
        QVERIFY(r.err.contains("the file does not exist"));
        r = Due({QStringLiteral("--due"), reg, QStringLiteral("--output"), QStringLiteral("x")});
        QCOMPARE(r.code, 2);
        QVERIFY(r.err.startsWith("ledgerbox: --output is not an option of --due."));
    }
};

QTEST_GUILESS_MAIN(TestDueCommand)
#include "tst_duecommand.moc"
