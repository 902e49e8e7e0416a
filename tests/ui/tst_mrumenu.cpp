// SPDX-License-Identifier: GPL-3.0-or-later
// The recent-files list shown as the "Recent &Files" submenu.
#include "TestSupport.h"
#include "shell/MRU.h"
#include "shell/ui/MRUMenu.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QSettings>
#include <QtTest>
#include <memory>

namespace {

// Must name the same settings that init() clears, or a list saved by one test would turn up in the
// next.
const QString kKey = QStringLiteral("Software\\Corvane\\Ledgerbox");

// Gives the raw action texts, so a literal "&" is still doubled in them.
QStringList Texts(const QMenu &menu)
{
    QStringList texts;
    for (const QAction *a : menu.actions())
        texts.append(a->text());
    return texts;
}

} // namespace

// TMRU keeps the list and TMRUMenu mirrors it into a QMenu. The tests change the list and read the
// menu, or trigger an entry and watch OnClick.
class TestMRUMenu : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void placeholder();
    void entriesFollowTheList();
    void choosingAnEntry();
    void storedListAtConstruction();
    void eitherMayGoFirst();

private:
    QTemporaryDir FConfig;
};

void TestMRUMenu::initTestCase()
{
    QVERIFY(FConfig.isValid());
    // Has to come before any QSettings is made, so that the user's own settings are neither read
    // nor cleared.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(FConfig.path()));
}

void TestMRUMenu::init()
{
    QSettings s(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Corvane"),
                QStringLiteral("Ledgerbox"));
    s.clear();
}

void TestMRUMenu::placeholder()
{
    QMenu menu(QStringLiteral("Recent &Files"));
    TMRU mru(kKey);
    TMRUMenu binding(mru, &menu);
    // An empty list still gives one entry, so the submenu never opens with nothing in it.
    QCOMPARE(Texts(menu), QStringList{"(no items)"});
    QVERIFY(!menu.actions().front()->isEnabled());
    int clicks = 0;
    mru.OnClick = [&](const QString &) { ++clicks; };
    menu.actions().front()->trigger();  // disabled: nothing happens
    QCOMPARE(clicks, 0);
}

void TestMRUMenu::entriesFollowTheList()
{
    QMenu menu;
    TMRU mru(kKey);
    TMRUMenu binding(mru, &menu);
    mru.Update(QStringLiteral("/home/ann/Smith & Sons.lb"));
    mru.Update(QStringLiteral("/home/ann/2026.lb"));
    // Shown as stored: "&" makes no accelerator.
    QCOMPARE(Texts(menu), QStringList({"/home/ann/2026.lb", "/home/ann/Smith && Sons.lb"}));
    for (const QAction *a : menu.actions())
        QVERIFY(a->isEnabled());
    // The newest file is entry 0, so this removes the one added last.
    mru.Delete(0);
    QCOMPARE(Texts(menu), QStringList{"/home/ann/Smith && Sons.lb"});
    // Deleting by name ignores case and takes the plain file name, with a single "&".
    mru.Delete(QStringLiteral("/HOME/ann/smith & sons.lb"));
    QCOMPARE(Texts(menu), QStringList{"(no items)"});
    QVERIFY(!menu.actions().front()->isEnabled());
}

void TestMRUMenu::choosingAnEntry()
{
    QMenu menu;
    TMRU mru(kKey);
    TMRUMenu binding(mru, &menu);
    mru.Update(QStringLiteral("/x/old.lb"));
    mru.Update(QStringLiteral("/x/mid.lb"));
    mru.Update(QStringLiteral("/x/new.lb"));
    QStringList clicked;
    QStringList shownAtClick;
    mru.OnClick = [&](const QString &file) {
        clicked.append(file);
        shownAtClick = Texts(menu);
    };
    // The chosen action is relabelled while it is still being triggered.
    menu.actions().at(2)->trigger();
    QCOMPARE(clicked, QStringList{"/x/old.lb"});
    // The chosen file is already at the top when OnClick runs, so a handler sees the new order.
    QCOMPARE(shownAtClick, QStringList({"/x/old.lb", "/x/new.lb", "/x/mid.lb"}));
    menu.actions().at(0)->trigger();
    QCOMPARE(clicked, QStringList({"/x/old.lb", "/x/old.lb"}));
    QCOMPARE(Texts(menu), QStringList({"/x/old.lb", "/x/new.lb", "/x/mid.lb"}));
}

void TestMRUMenu::storedListAtConstruction()
{
    {
        // Only a saved list can be read by the next one, so Save() comes before the block ends.
        TMRU first(kKey);
        first.Update(QStringLiteral("/x/1.lb"));
        first.Save();
    }
    QMenu menu;
    TMRU mru(kKey);
    TMRUMenu binding(mru, &menu);
    QCOMPARE(Texts(menu), QStringList{"/x/1.lb"});
}

void TestMRUMenu::eitherMayGoFirst()
{
    QMenu menu;
    {
        // Held by pointer so that the list can be destroyed while its binding is still alive.
        auto mru = std::make_unique<TMRU>(kKey);
        TMRUMenu binding(*mru, &menu);
        mru->Update(QStringLiteral("/x/1.lb"));
        mru.reset();  // the list goes first: its entries leave the menu
        QVERIFY(menu.actions().isEmpty());
        binding.Rebuild();
    }
    TMRU mru(kKey);
    {
        TMRUMenu binding(mru, &menu);
        // The earlier list was never saved, so this one is empty and the single action is the
        // placeholder.
        QCOMPARE(menu.actions().size(), 1);
    }
    QVERIFY(menu.actions().isEmpty());  // the binding goes first
    // Without a binding the list goes on working, and the menu stays as it was left.
    mru.Update(QStringLiteral("/x/2.lb"));
    QVERIFY(menu.actions().isEmpty());
    QCOMPARE(mru.Count(), 1);
}

QTEST_MAIN(TestMRUMenu)
#include "tst_mrumenu.moc"
