// SPDX-License-Identifier: GPL-3.0-or-later
// The recent-files list: its order, capacity and placeholder, and how it is
// kept in the per-user store.
#include "TestSupport.h"
#include "shell/MRU.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QtTest>
#include <memory>

namespace {

// A registry-style path. Store() opens the same two names through QSettings, so the tests can look
// at what the list wrote without going through TMRU.
const QString kKey = QStringLiteral("Software\\Corvane\\Ledgerbox");

std::unique_ptr<QSettings> Store()
{
    // On Linux the native format is a text file below XDG_CONFIG_HOME. Each call makes a new
    // object, whose destructor writes out pending changes, so a helper may drop it at once.
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                       QStringLiteral("Corvane"), QStringLiteral("Ledgerbox"));
}

// Merges into the store: names not listed keep their values. storedMaxZero relies on this when it
// replaces MRUMax alone and still expects two entries at its end.
void StoreValues(const QList<QPair<QString, QVariant>> &values)
{
    auto s = Store();
    for (const auto &v : values)
        s->setValue(v.first, v.second);
    s->sync();
}

// A number comes back as its decimal text, so counts are compared as strings such as "2". A name
// that is not stored gives an empty string.
QString StoredText(const QString &name) { return Store()->value(name).toString(); }

// Reads the raw lines of the file, so a test can check the exact text, such as "MRUCount=3", and
// not just the value QSettings makes of it.
QStringList ConfLines()
{
    return QString::fromUtf8(ReadBytes(Store()->fileName())).split(QLatin1Char('\n'));
}

// Goes by Count(), which is 0 for an empty list although Entries() then still holds the
// placeholder row.
QStringList Files(const TMRU &mru)
{
    QStringList files;
    for (int i = 0; i < mru.Count(); ++i)
        files.append(mru.Items(i));
    return files;
}

// Update puts its file at the top, so the names go in from the last to the first: {C, B, A} calls
// Update with A, B and C and leaves C, B, A.
void Fill(TMRU &mru, const QStringList &newestFirst)
{
    for (auto it = newestFirst.crbegin(); it != newestFirst.crend(); ++it)
        mru.Update(*it);
}

// What Entries() holds when there are no files. Here the tag is 999 and the row is disabled, where
// a real file has tag 0 and is enabled.
const TMRUEntry kPlaceholder{QStringLiteral("(no items)"), 999, false};

} // namespace

class TestMRU : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void emptyList();
    void updateMovesToTop();
    void updateOfTopChangesNothing();
    void capacity();
    void setMaxItems();
    void deleteEntries();
    void removeDeletedFiles();

    void saveAndLoad();
    void saveShrinkDeletesStaleEntries();
    void emptyListStored();
    void storedMaxZero();
    void storedListLongerThanCapacity();
    void countEditedByHand();
    void loadCallsOnChangeOnce();
    void autoSave();
    void erase();
    void withoutKey();

private:
    // Lives as long as the test object, because the folder is deleted with it and every test keeps
    // its store there.
    QTemporaryDir FConfig;
};

void TestMRU::initTestCase()
{
    // A store of this test program's own, apart from other tests running at the same time.
    QVERIFY(FConfig.isValid());
    // Must run before the first Store() call: Qt works out the user's configuration folder once
    // and then keeps it. The check on fileName() below shows that the new folder took effect.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(FConfig.path()));
    QVERIFY(Store()->fileName().startsWith(FConfig.path()));
}

// Qt Test runs this before each test function. The sync leaves no change pending in s, so its
// destructor cannot write the file again after the removal; withoutKey needs the file to be
// absent.
void TestMRU::init()
{
    auto s = Store();
    s->clear();
    s->sync();
    QFile::remove(s->fileName());
}

void TestMRU::emptyList()
{
    TMRU mru(kKey);
    int changes = 0, clicks = 0;
    mru.OnChange = [&](TMRU &) { ++changes; };
    mru.OnClick = [&](const QString &) { ++clicks; };
    QCOMPARE(mru.Count(), 0);
    QCOMPARE(mru.Entries(), QList<TMRUEntry>{kPlaceholder});
    QCOMPARE(mru.MaxItems(), 10);
    QVERIFY(!mru.AutoSave);
    // Index 0 exists in Entries() but is the placeholder, so the click must report no path.
    mru.MenuItemClick(0);
    mru.Update(QStringLiteral("(no items)"));  // matches the placeholder at the top
    QCOMPARE(changes, 0);
    QCOMPARE(clicks, 0);
    QCOMPARE(mru.Entries(), QList<TMRUEntry>{kPlaceholder});
}

void TestMRU::updateMovesToTop()
{
    TMRU mru(kKey);
    mru.Update(QStringLiteral("/home/ann/A.lb"));
    QCOMPARE(mru.Entries(), QList<TMRUEntry>({{QStringLiteral("/home/ann/A.lb"), 0, true}}));
    mru.Update(QStringLiteral("/home/ann/B.lb"));
    mru.Update(QStringLiteral("/home/ann/C.lb"));
    QCOMPARE(Files(mru), QStringList({"/home/ann/C.lb", "/home/ann/B.lb", "/home/ann/A.lb"}));

    // From third place to the top, in the new letter case; the others keep their order.
    int changes = 0;
    // A QCOMPARE that fails in here returns from the lambda only; the count then stays behind and
    // the test goes on.
    mru.OnChange = [&](TMRU &sender) {
        QCOMPARE(&sender, &mru);
        ++changes;
    };
    // An entry moved up from below takes the spelling passed in. updateOfTopChangesNothing shows
    // the other case, where the match is already at the top and keeps its old spelling.
    mru.Update(QStringLiteral("/HOME/ann/a.LB"));
    QCOMPARE(Files(mru), QStringList({"/HOME/ann/a.LB", "/home/ann/C.lb", "/home/ann/B.lb"}));
    QCOMPARE(changes, 1);

    // Only ASCII letters are compared without regard to case.
    mru.Update(QStringLiteral("/home/ann/\u00C4.lb"));
    // A-umlaut in upper and lower case count as two names, so the three entries become five.
    mru.Update(QStringLiteral("/home/ann/\u00E4.lb"));
    QCOMPARE(mru.Count(), 5);

    // Choosing an entry moves it to the top and reports its path.
    QStringList clicked;
    // The path must already be at the top when the handler runs: MenuItemClick reorders the list
    // first and reports afterwards.
    mru.OnClick = [&](const QString &file) {
        QCOMPARE(mru.Items(0), file);
        clicked.append(file);
    };
    // The order here is lower-case umlaut, upper-case umlaut, a.LB, C, B, so index 3 is C.
    mru.MenuItemClick(3);
    QCOMPARE(clicked, QStringList{"/home/ann/C.lb"});
    QCOMPARE(Files(mru).mid(0, 3), QStringList({"/home/ann/C.lb", "/home/ann/\u00E4.lb", "/home/ann/\u00C4.lb"}));
}

void TestMRU::updateOfTopChangesNothing()
{
    TMRU mru(kKey);
    // With AutoSave on, a changed spelling would also reach the store, which the check of MRU0
    // below would show.
    mru.AutoSave = true;
    Fill(mru, {"/x/B.lb", "/x/A.lb"});
    int changes = 0;
    mru.OnChange = [&](TMRU &) { ++changes; };
    mru.Update(QStringLiteral("/x/b.LB"));  // the top, in another case
    QCOMPARE(changes, 0);
    QCOMPARE(Files(mru), QStringList({"/x/B.lb", "/x/A.lb"}));
    QCOMPARE(StoredText(QStringLiteral("MRU0")), QStringLiteral("/x/B.lb"));

    // Choosing the top entry still reports it.
    QStringList clicked;
    mru.OnClick = [&](const QString &file) { clicked.append(file); };
    mru.MenuItemClick(0);
    QCOMPARE(clicked, QStringList{"/x/B.lb"});
    QCOMPARE(changes, 0);
}

void TestMRU::capacity()
{
    TMRU mru(kKey);
    // The tenth file ends up at index 0 and the first at index 9. One more pushes out "/x/1.lb"
    // and leaves "/x/2.lb" last.
    for (int i = 1; i <= 10; ++i)
        mru.Update(QStringLiteral("/x/%1.lb").arg(i));
    QCOMPARE(mru.Count(), 10);
    mru.Update(QStringLiteral("/x/new.lb"));
    QCOMPARE(mru.Count(), 10);
    QCOMPARE(mru.Items(0), QStringLiteral("/x/new.lb"));
    QCOMPARE(mru.Items(9), QStringLiteral("/x/2.lb"));  // "/x/1.lb", the oldest, is gone
    // Moving an entry that is already there drops nothing.
    mru.Update(QStringLiteral("/x/5.lb"));
    QCOMPARE(mru.Count(), 10);
    QCOMPARE(mru.Items(9), QStringLiteral("/x/2.lb"));
}

void TestMRU::setMaxItems()
{
    TMRU mru(kKey);
    Fill(mru, {"/x/1.lb", "/x/2.lb", "/x/3.lb", "/x/4.lb"});
    int changes = 0;
    mru.OnChange = [&](TMRU &) { ++changes; };
    // A negative capacity, the present one and a smaller one that still holds the four entries:
    // none of them drops anything, so none is reported.
    mru.SetMaxItems(-1);
    mru.SetMaxItems(10);
    mru.SetMaxItems(6);  // room enough: nothing to drop
    QCOMPARE(changes, 0);
    // Two entries go in one call, and OnChange still runs once.
    mru.SetMaxItems(2);
    QCOMPARE(Files(mru), QStringList({"/x/1.lb", "/x/2.lb"}));
    QCOMPARE(changes, 1);
    mru.SetMaxItems(0);
    QCOMPARE(mru.Entries(), QList<TMRUEntry>{kPlaceholder});
    QCOMPARE(changes, 2);
    mru.Update(QStringLiteral("/x/5.lb"));  // capacity 0: nothing is kept
    QCOMPARE(mru.Count(), 0);
    QCOMPARE(changes, 2);
}

void TestMRU::deleteEntries()
{
    TMRU mru(kKey);
    // The first and third names are equal but for ASCII case, so Fill leaves three entries: Home,
    // Other and the one with the umlaut. Deleting "/data/home.lb" takes away the first of them.
    Fill(mru, {"/Data/Home.lb", "/data/Other.lb", "/DATA/home.LB", "/data/h\u00D6me.lb"});
    // ASCII-insensitive: the Unicode letter makes the fourth a different name.
    mru.Delete(QStringLiteral("/data/home.lb"));
    QCOMPARE(Files(mru), QStringList({"/data/Other.lb", "/data/h\u00D6me.lb"}));
    int changes = 0;
    mru.OnChange = [&](TMRU &) { ++changes; };
    mru.Delete(7);  // outside the list
    mru.Delete(QStringLiteral("/data/none.lb"));
    QCOMPARE(changes, 0);
    // By position: index 1 is the name with the umlaut. This call and the next report one change
    // each, which makes the 2 checked at the end.
    mru.Delete(1);
    QCOMPARE(Files(mru), QStringList{"/data/Other.lb"});
    mru.Delete(0);
    QCOMPARE(mru.Entries(), QList<TMRUEntry>{kPlaceholder});
    QCOMPARE(changes, 2);
}

void TestMRU::removeDeletedFiles()
{
    QTemporaryDir dir;
    const QString kept1 = dir.filePath(QStringLiteral("Kept 1.lb"));
    const QString kept2 = dir.filePath(QStringLiteral("Kept 2.lb"));
    WriteBytes(kept1, "x");
    WriteBytes(kept2, "x");
    TMRU mru(kKey);
    mru.AutoSave = true;
    // Entries to drop stand first, in the middle and last, so a walk that loses its place after a
    // removal would leave one behind.
    Fill(mru, {dir.filePath(QStringLiteral("Gone.lb")), kept1, dir.path(), kept2,
               dir.filePath(QStringLiteral("Gone too.lb"))});
    int changes = 0;
    mru.OnChange = [&](TMRU &) { ++changes; };
    mru.RemoveDeletedFiles();
    QCOMPARE(Files(mru), QStringList({kept1, kept2}));  // a folder is no file either
    // The number of reports during the clean-up is left open; what counts is that there is at
    // least one.
    QVERIFY(changes > 0);
    QVERIFY(mru.AutoSave);
    QCOMPARE(StoredText(QStringLiteral("MRUCount")), QStringLiteral("2"));  // saved once, at the end

    QFile::remove(kept1);
    QFile::remove(kept2);
    mru.RemoveDeletedFiles();
    QCOMPARE(mru.Entries(), QList<TMRUEntry>{kPlaceholder});

    // Nothing gone: no change reported.
    changes = 0;
    mru.RemoveDeletedFiles();
    QCOMPARE(changes, 0);
}

void TestMRU::saveAndLoad()
{
    {
        // Ends with the block, so the second list below can get its entries from the store alone.
        TMRU mru(kKey);
        // A comma separates list items in the settings file and "&" marks a shortcut letter in
        // menus; both must come back as plain text of one path.
        Fill(mru, {"/x/C.lb", "/x/B & Co.lb", "/x/A, older.lb"});
        mru.Save();
    }
    QVERIFY(ConfLines().contains(QStringLiteral("MRUCount=3")));
    QVERIFY(ConfLines().contains(QStringLiteral("MRUMax=10")));
    QCOMPARE(StoredText(QStringLiteral("MRU0")), QStringLiteral("/x/C.lb"));
    QCOMPARE(StoredText(QStringLiteral("MRU2")), QStringLiteral("/x/A, older.lb"));

    TMRU loaded(kKey);
    QCOMPARE(Files(loaded), QStringList({"/x/C.lb", "/x/B & Co.lb", "/x/A, older.lb"}));
    QCOMPARE(loaded.Entries().at(1).tag, 0);
    QVERIFY(loaded.Entries().at(1).enabled);
}

void TestMRU::saveShrinkDeletesStaleEntries()
{
    // LastFile lies beside the list's own values and must outlive the removal of old entries.
    StoreValues({{QStringLiteral("LastFile"), QStringLiteral("/x/1.lb")}});
    TMRU mru(kKey);
    Fill(mru, {"/x/1.lb", "/x/2.lb", "/x/3.lb", "/x/4.lb", "/x/5.lb"});
    mru.Save();
    QCOMPARE(StoredText(QStringLiteral("MRU4")), QStringLiteral("/x/5.lb"));
    // Leaves 1, 3, 4, 5; Delete(3) then drops 5. The save has to write three entries and also
    // remove MRU3 and MRU4, which the first save left behind.
    mru.Delete(QStringLiteral("/x/2.lb"));
    mru.Delete(3);
    mru.Save();
    const QStringList keys = Store()->childKeys();
    QCOMPARE(StoredText(QStringLiteral("MRUCount")), QStringLiteral("3"));
    QVERIFY(!keys.contains(QStringLiteral("MRU3")));
    QVERIFY(!keys.contains(QStringLiteral("MRU4")));
    QCOMPARE(StoredText(QStringLiteral("MRU2")), QStringLiteral("/x/4.lb"));
    QCOMPARE(StoredText(QStringLiteral("LastFile")), QStringLiteral("/x/1.lb"));  // not the list's
}

void TestMRU::emptyListStored()
{
    {
        TMRU mru(kKey);
        Fill(mru, {"/x/1.lb", "/x/2.lb"});
        mru.Save();
        // After the first call the other file moves up to index 0, so the same call twice empties
        // the list.
        mru.Delete(0);
        mru.Delete(0);
        mru.Save();
    }
    // An empty list is stored as one entry with the placeholder's text. Loading must recognise
    // that text, or it would turn into a file named "(no items)".
    QVERIFY(ConfLines().contains(QStringLiteral("MRUCount=1")));
    QCOMPARE(StoredText(QStringLiteral("MRU0")), QStringLiteral("(no items)"));
    QVERIFY(!Store()->contains(QStringLiteral("MRU1")));

    TMRU loaded(kKey);
    QCOMPARE(loaded.Count(), 0);
    QCOMPARE(loaded.Entries(), QList<TMRUEntry>{kPlaceholder});
}

void TestMRU::storedMaxZero()
{
    // The stored capacity of 0 wins over the count of 2, so neither path is loaded.
    StoreValues({{QStringLiteral("MRUCount"), 2}, {QStringLiteral("MRUMax"), 0},
                 {QStringLiteral("MRU0"), QStringLiteral("/x/1.lb")},
                 {QStringLiteral("MRU1"), QStringLiteral("/x/2.lb")}});
    TMRU mru(kKey);
    QCOMPARE(mru.MaxItems(), 0);
    QCOMPARE(mru.Entries(), QList<TMRUEntry>{kPlaceholder});
    mru.Update(QStringLiteral("/x/3.lb"));
    QCOMPARE(mru.Count(), 0);

    // A capacity that is negative or no number keeps the built-in 10.
    StoreValues({{QStringLiteral("MRUMax"), -4}});
    QCOMPARE(TMRU(kKey).MaxItems(), 10);
    StoreValues({{QStringLiteral("MRUMax"), QStringLiteral("many")}});
    QCOMPARE(TMRU(kKey).MaxItems(), 10);
    QCOMPARE(TMRU(kKey).Count(), 2);
}

void TestMRU::storedListLongerThanCapacity()
{
    // MRU2 is missing and index 5 lies past the count of 4. The gap is skipped, and a capacity of
    // 2 keeps the two lowest indices, the newest files.
    StoreValues({{QStringLiteral("MRUCount"), 4}, {QStringLiteral("MRUMax"), 2},
                 {QStringLiteral("MRU0"), QStringLiteral("/x/newest.lb")},
                 {QStringLiteral("MRU1"), QStringLiteral("/x/second.lb")},
                 {QStringLiteral("MRU3"), QStringLiteral("/x/oldest.lb")},
                 {QStringLiteral("mru5"), QStringLiteral("/x/beyond the count.lb")}});
    TMRU mru(kKey);
    QCOMPARE(mru.MaxItems(), 2);
    QCOMPARE(Files(mru), QStringList({"/x/newest.lb", "/x/second.lb"}));

    // Stored names are found whatever their letter case.
    StoreValues({{QStringLiteral("MRUMax"), 10}, {QStringLiteral("MRUCOUNT"), 6}});
    Store()->remove(QStringLiteral("MRUCount"));
    TMRU all(kKey);
    QCOMPARE(Files(all), QStringList({"/x/newest.lb", "/x/second.lb", "/x/oldest.lb",
                                      "/x/beyond the count.lb"}));
}

void TestMRU::countEditedByHand()
{
    // A huge count with few entries loads at once, and saving removes only what is there.
    StoreValues({{QStringLiteral("MRUCount"), 2000000000}, {QStringLiteral("MRUMax"), 10},
                 {QStringLiteral("MRU0"), QStringLiteral("/x/1.lb")},
                 {QStringLiteral("MRU7"), QStringLiteral("/x/8.lb")}});
    QElapsedTimer timer;
    timer.start();
    TMRU mru(kKey);
    QCOMPARE(Files(mru), QStringList({"/x/1.lb", "/x/8.lb"}));
    mru.Save();
    mru.Erase();
    // Read before the next check, so that its own look into the store is not timed.
    const qint64 ms = timer.elapsed();
    QCOMPARE(Store()->childKeys(), QStringList());
    SPEED_GUARD(ms < 5000, "the walk over the indices followed the count");
}

void TestMRU::loadCallsOnChangeOnce()
{
    StoreValues({{QStringLiteral("MRUCount"), 2}, {QStringLiteral("MRUMax"), 10},
                 {QStringLiteral("MRU0"), QStringLiteral("/x/1.lb")},
                 {QStringLiteral("MRU1"), QStringLiteral("/x/2.lb")}});
    // Built without a key, so the handlers are in place before SetRegistryKey does the load. Two
    // entries come in, yet each handler runs once.
    TMRU mru;
    int changes = 0;
    int menuChanges = 0;
    mru.OnChange = [&](TMRU &) { ++changes; };
    mru.OnMenuChanged = [&] { ++menuChanges; };
    mru.AutoSave = true;
    mru.SetRegistryKey(kKey);
    QCOMPARE(Files(mru), QStringList({"/x/1.lb", "/x/2.lb"}));
    QCOMPARE(changes, 1);
    QCOMPARE(menuChanges, 1);
    QVERIFY(mru.AutoSave);
    QVERIFY(mru.OnChange);
}

void TestMRU::autoSave()
{
    TMRU mru(kKey);
    mru.AutoSave = true;
    mru.Update(QStringLiteral("/x/1.lb"));
    QCOMPARE(StoredText(QStringLiteral("MRU0")), QStringLiteral("/x/1.lb"));
    mru.Update(QStringLiteral("/x/2.lb"));
    QCOMPARE(StoredText(QStringLiteral("MRUCount")), QStringLiteral("2"));

    // Without AutoSave the store changes only with Save.
    mru.AutoSave = false;
    // The list now holds three files, but the stored count stays at 2.
    mru.Update(QStringLiteral("/x/3.lb"));
    QCOMPARE(StoredText(QStringLiteral("MRUCount")), QStringLiteral("2"));
}

void TestMRU::erase()
{
    StoreValues({{QStringLiteral("LastFile"), QStringLiteral("/x/1.lb")}});
    TMRU mru(kKey);
    Fill(mru, {"/x/1.lb", "/x/2.lb", "/x/3.lb"});
    mru.AutoSave = true;
    mru.Save();
    mru.Erase();
    // With AutoSave still on, the next change would write the erased list again.
    QVERIFY(!mru.AutoSave);
    QCOMPARE(Store()->childKeys(), QStringList{"LastFile"});
    QCOMPARE(mru.Count(), 3);  // the menu stays as it is
}

void TestMRU::withoutKey()
{
    TMRU mru;
    mru.Update(QStringLiteral("/x/1.lb"));
    mru.Save();
    // With no key, Save has nowhere to write; asking for the file name does not create the file.
    QVERIFY(!QFile::exists(Store()->fileName()));
    QCOMPARE(mru.Count(), 1);
    // A key that is not there: the list is empty.
    mru.SetRegistryKey(kKey);
    QCOMPARE(mru.Entries(), QList<TMRUEntry>{kPlaceholder});
}

// Starts a QCoreApplication, so the list is tested with no window or real menu.
QTEST_GUILESS_MAIN(TestMRU)
#include "tst_mru.moc"
