// SPDX-License-Identifier: GPL-3.0-or-later
// The Categories window over the real main window: the names in use, a
// rename and a merge through multi-category cells, each one undo step with
// one save, and the names the window refuses.
#include "MainFormTest.h"
#include "categories/ui/CategoriesWindow.h"
#include "register/ui/EditMenu.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QUndoStack>
#include <QtTest>

class TestCategoriesWindow : public TMainFormTest {
    Q_OBJECT

private slots:
    void initTestCase() { InitProgram(); }
    void init() { InitCase(); }
    void cleanup() { CleanupCase(); }

    void listsTheNamesInUse();
    void renameAndMergeAreOneStepEach();
    void refusesNamesThatCannotBe();

private:
    TCategoriesWindow *Open(TMainForm &f);
    QStringList Rows(const QTreeWidget *list) const;
    QStringList Cats() const;
};

namespace {

QByteArray Entries()
{
    return RegisterLine("2025-11-01", "Market", "50.00", "\" \"", "-50.00", "Grocries")
           + RegisterLine("2025-11-02", "Fuel", "45.00", "\" \"", "-95.00", "grocries=20;Gas")
           + RegisterLine("2025-11-03", "Kiosk", "5.00", "\" \"", "-100.00", "Gas=1;Snacks")
           + RegisterLine("2025-11-04", "Pay", "\" \"", "\"2,000.00\"", "\"1,900.00\"", "Salary")
           + RegisterLine("2025-11-05", "Shop", "8.00", "\" \"", "\"1,892.00\"", "\"Home Repair\"");
}

} // namespace

TCategoriesWindow *TestCategoriesWindow::Open(TMainForm &f)
{
    if (!f.mmData->actions().contains(f.mmDataCategories))
        return nullptr;
    f.mmDataCategories->trigger();
    auto *w = f.findChild<TCategoriesWindow *>();
    if (w)
        (void)QTest::qWaitForWindowExposed(w);
    return w;
}

QStringList TestCategoriesWindow::Rows(const QTreeWidget *list) const
{
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = list->topLevelItem(i);
        out << QStringLiteral("%1|%2|%3").arg(item->text(0), item->text(1), item->text(2));
    }
    return out;
}

QStringList TestCategoriesWindow::Cats() const
{
    QStringList out;
    for (int r = 1; r < FForm->Doc().Table().RowCount(); ++r)
        out << Cell(colCat, r);
    return out;
}

void TestCategoriesWindow::listsTheNamesInUse()
{
    TMainForm &f = StartWith(Path(QStringLiteral("Home.lb")), Entries());
    QCOMPARE(f.mmDataCategories->text(), QStringLiteral("&Categories..."));
    TCategoriesWindow *w = Open(f);
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("Categories"));
    QVERIFY(!w->isModal());
    // "Home Repair" is two names to the reports, as a blank splits a cell.
    QCOMPARE(Rows(w->List), (QStringList{"Gas|2|-26.00", "grocries|2|-70.00", "Home|1|-0.01", "Repair|1|-7.99",
                                         "Salary|1|2,000.00", "Snacks|1|-4.00"}));
    // Sorted by the number of entries, then back by name.
    w->List->sortByColumn(2, Qt::AscendingOrder);
    QCOMPARE(Rows(w->List).first(), QStringLiteral("grocries|2|-70.00"));
    w->List->sortByColumn(0, Qt::AscendingOrder);
    // An edit in the grid shows at once.
    f.Doc().CellEdited(colCat, 5, QStringLiteral("Tools"));
    QTRY_COMPARE(Rows(w->List).size(), 5);
    QVERIFY(Rows(w->List).contains(QStringLiteral("Tools|1|-8.00")));
    // The buttons: Rename for one name, Merge Into for one or more.
    w->SelectNames({QStringLiteral("Gas"), QStringLiteral("Snacks")});
    QVERIFY(!w->btnRename->isEnabled());
    QVERIFY(w->btnMerge->isEnabled());
}

void TestCategoriesWindow::renameAndMergeAreOneStepEach()
{
    const QString file = Path(QStringLiteral("Home.lb"));
    TMainForm &f = StartWith(file, Entries());
    TCategoriesWindow *w = Open(f);
    QVERIFY(w);
    const QStringList before = Cats();
    const QByteArray bytesBefore = ReadBytes(file);

    // Rename: every cell naming it, multi-category cells too, amounts untouched.
    w->SelectNames({QStringLiteral("grocries")});
    w->RenameTo(QStringLiteral("Groceries"));
    const QStringList renamed{"Groceries", "Groceries=20;Gas", "Gas=1;Snacks", "Salary", "Home Repair"};
    QCOMPARE(Cats(), renamed);
    QCOMPARE(f.EditMenu->Stack()->count(), 1);
    QCOMPARE(f.EditMenu->mmEditUndo->text(), QStringLiteral("&Undo Rename Category"));
    QVERIFY(!f.Doc().Dirty());
    const QByteArray bytesRenamed = ReadBytes(file);
    QVERIFY(bytesRenamed.contains("2025-11-02,\" \",Groceries=20;Gas,Fuel,\" \",45.00,\" \",-95.00\r\n"));
    QCOMPARE(QString::fromLatin1(bytesRenamed).replace(QStringLiteral("Groceries"), QStringLiteral("G")),
             QString::fromLatin1(bytesBefore).replace(QStringLiteral("grocries"), QStringLiteral("G"))
                 .replace(QStringLiteral("Grocries"), QStringLiteral("G")));
    QCOMPARE(w->SelectedNames(), QStringList{"Groceries"});

    // Merge: two names into a third one in use.
    w->SelectNames({QStringLiteral("Snacks"), QStringLiteral("Gas")});
    w->MergeInto(QStringLiteral("groceries"));
    QCOMPARE(Cats(), (QStringList{"Groceries", "Groceries=20;Groceries", "Groceries=1;Groceries", "Salary", "Home Repair"}));
    QCOMPARE(f.EditMenu->Stack()->count(), 2);
    QCOMPARE(f.EditMenu->mmEditUndo->text(), QStringLiteral("&Undo Merge Categories"));
    QTRY_VERIFY(Rows(w->List).contains(QStringLiteral("Groceries|3|-100.00")));

    // Undone one step at a time, each with its save.
    f.EditMenu->mmEditUndo->trigger();
    QCOMPARE(Cats(), renamed);
    QCOMPARE(ReadBytes(file), bytesRenamed);
    f.EditMenu->mmEditUndo->trigger();
    QCOMPARE(Cats(), before);
    QCOMPARE(ReadBytes(file), bytesBefore);
    QTRY_VERIFY(Rows(w->List).contains(QStringLiteral("grocries|2|-70.00")));
    f.EditMenu->mmEditRedo->trigger();
    QCOMPARE(Cats(), renamed);
    QCOMPARE(ReadBytes(file), bytesRenamed);
    QCOMPARE(FPrompts->count(), 0);
}

void TestCategoriesWindow::refusesNamesThatCannotBe()
{
    TMainForm &f = StartWith(Path(QStringLiteral("Home.lb")), Entries());
    TCategoriesWindow *w = Open(f);
    QVERIFY(w);
    w->SelectNames({QStringLiteral("Snacks")});
    for (const char *name : {"Gas", "GAS", "Snack Bar", "A=1", ""}) {
        QVERIFY(!f.RunCommand([&] { w->RenameTo(QString::fromLatin1(name)); }));
        QCOMPARE(FPrompts->last().type, TMsgDlgType::mtError);
    }
    QVERIFY(FPrompts->last().text.contains(QStringLiteral("cannot be empty")));
    QCOMPARE(FPrompts->messages.at(0).text,
             QStringLiteral("\"Gas\" is already a category in use. To join \"Snacks\" into it, use Merge Into."));
    QCOMPARE(f.EditMenu->Stack()->count(), 0);
    // Only the letter case changes: a rename all the same.
    w->SelectNames({QStringLiteral("grocries")});
    w->RenameTo(QStringLiteral("Grocries"));
    QCOMPARE(Cats().mid(0, 2), (QStringList{"Grocries", "Grocries=20;Gas"}));
}

QTEST_MAIN(TestCategoriesWindow)
#include "tst_categorieswindow.moc"
