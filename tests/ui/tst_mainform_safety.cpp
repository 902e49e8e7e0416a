// Nothing a user does, no odd file content and no other program makes the
// main window silently overwrite, garble or expose a register's entries.
#include "MainFormTest.h"
#include "register/RegisterModel.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QtTest>

namespace {

// Every cell of every entry row, for comparing a register before and after.
QStringList AllCells(const TRegisterTable &t)
{
    QStringList cells;
    for (int r = 1; r < t.RowCount(); ++r)
        for (int c = 0; c < kRegisterCols; ++c)
            cells.append(t.Cell(c, r));
    return cells;
}

} // namespace

class TestMainFormSafety : public TMainFormTest {
    Q_OBJECT

    QString CopyFound(const QString &name)
    {
        const QString to = Path(name);
        QFile::copy(Fixture(QStringLiteral("found/") + name), to);
        QFile(to).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return to;
    }

private slots:
    void initTestCase() { InitProgram(); }
    void init() { InitCase(); }
    void cleanup() { CleanupCase(); }

    // The registers that once lost data read back exactly after a save and
    // a fresh start, and after a second save.
    void foundRegistersReadBackAfterASave_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("deleteLast");
        QTest::addColumn<QString>("firstCell");
        QTest::newRow("utf-16 le look-alike") << "mark-like-utf16le.lb" << false << QStringLiteral("\u00ff\u00feNote");
        QTest::newRow("utf-16 be look-alike") << "mark-like-utf16be.lb" << false << QStringLiteral("\u00fe\u00ff");
        QTest::newRow("utf-8 look-alike") << "mark-like-utf8.lb" << false << QStringLiteral("\u00ef\u00bb\u00bfx");
        QTest::newRow("1252 after deleting Caf\u00e9") << "encoding-flip.lb" << true << QStringLiteral("2024-01-01");
    }
    void foundRegistersReadBackAfterASave()
    {
        QFETCH(QString, name);
        QFETCH(bool, deleteLast);
        QFETCH(QString, firstCell);
        const QString file = CopyFound(name);
        StoreLastFile(file);
        TMainForm &f = Start();
        QCOMPARE(f.Doc().Table().Cell(colDate, 1), firstCell);
        if (deleteLast) {
            QCOMPARE(Cell(colDesc, 2), QStringLiteral("Caf\u00e9"));
            f.Doc().Table().SetCurrent(2, colDesc);
            FPrompts->answer(TModalResult::mrYes);
            f.pmgDelete->trigger();  // saves
            QCOMPARE(f.Doc().Table().RowCount(), 2);
        } else {
            f.mmDataRecalc->trigger();  // saves
        }
        QVERIFY(!f.Doc().FDirty);
        const QStringList before = AllCells(f.Doc().Table());
        Close();
        for (int round = 0; round < 2; ++round) {
            TMainForm &again = Start();
            QCOMPARE(AllCells(again.Doc().Table()), before);
            again.mmDataRecalc->trigger();
            Close();
        }
        if (deleteLast)
            QVERIFY(before.contains(QStringLiteral("M\u00c3\u00a9nage")));
        QCOMPARE(FPrompts->count(), deleteLast ? 1 : 0);
    }
};

QTEST_MAIN(TestMainFormSafety)
#include "tst_mainform_safety.moc"
