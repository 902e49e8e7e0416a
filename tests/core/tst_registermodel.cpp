// SPDX-License-Identifier: GPL-3.0-or-later
// The grid's model over the register table: checked by Qt's model tester
// while commands change the table, with narrow signals and no resets except
// for a load.
#include "TestSupport.h"
#include "register/RegisterDoc.h"
#include "register/RegisterModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

class TestRegisterModel : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void followsEveryCommand()
    {
        FakePrompts prompts;
        FakeClock clock;
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("Home.lb"));
        WriteBytes(file, "2026-03-01,,,A,,,10.00,10.00\r\n2026-03-03,,,B,,2.00,,8.00\r\n");
        TSettings settings;
        settings.AssignDefaults();
        settings.SetBackupCount(0);
        settings.SetLastFile(file);
        TRegisterDoc doc(settings);
        TRegisterModel model(doc);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);

        doc.LoadRegister();
        QCOMPARE(resets.count(), 1);
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.headerData(colBalance, Qt::Horizontal).toString(), QStringLiteral("Balance"));
        QCOMPARE(model.data(model.IndexOf(2, colPayment)).toString(), QStringLiteral("2.00"));
        // Amount columns right-aligned, the others and the header left-aligned.
        QCOMPARE(model.data(model.IndexOf(1, colDeposit), Qt::TextAlignmentRole).toInt(),
                 int(Qt::AlignRight | Qt::AlignVCenter));
        QCOMPARE(model.data(model.IndexOf(1, colDesc), Qt::TextAlignmentRole).toInt(),
                 int(Qt::AlignLeft | Qt::AlignVCenter));
        QCOMPARE(model.headerData(colBalance, Qt::Horizontal, Qt::TextAlignmentRole).toInt(),
                 int(Qt::AlignLeft | Qt::AlignVCenter));
        // Balance is never editable; the rest only while not reconciling.
        QVERIFY(!(model.flags(model.IndexOf(1, colBalance)) & Qt::ItemIsEditable));
        QVERIFY(model.flags(model.IndexOf(1, colDate)) & Qt::ItemIsEditable);
        model.SetEditable(false);
        QVERIFY(!(model.flags(model.IndexOf(1, colDate)) & Qt::ItemIsEditable));
        model.SetEditable(true);

        QVERIFY(model.setData(model.IndexOf(1, colDesc), QStringLiteral("Pay")));
        QVERIFY(doc.Dirty());
        QCOMPARE(changed.count(), 1);
        QVERIFY(!model.setData(model.IndexOf(1, colBalance), QStringLiteral("5")));

        TNewEntry e;
        e.description = QStringLiteral("Early");
        e.amountText = QStringLiteral("1");
        e.date = EncodeDate(2026, 2, 1);
        e.deposit = true;
        QCOMPARE(doc.EnterEntry(e), TEnterResult::Entered);
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.data(model.IndexOf(1, colDesc)).toString(), QStringLiteral("Early"));

        doc.Table().SetCurrent(2, colDesc);
        doc.MoveEntryDown();
        doc.ToggleRecon();
        prompts.answer(TModalResult::mrYes);
        QVERIFY(doc.DeleteEntry());
        QCOMPARE(removed.count(), 1);
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(resets.count(), 1);  // no command but the load reset the view
    }
};

QTEST_GUILESS_MAIN(TestRegisterModel)
#include "tst_registermodel.moc"
