// SPDX-License-Identifier: GPL-3.0-or-later
// The settings list, the typed settings with their defaults and fallbacks,
// and their persistence together with the window placement.
#include "TestSupport.h"
#include "shell/Registry.h"
#include "shell/Settings.h"
#include "shell/WindowSettings.h"
#include "support/Dates.h"

#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QtTest>
#include <memory>

#include <sys/stat.h>

namespace {

// The backslash path the program's own code takes. Its last two parts must match the names in
// Store(), or the checks would look at a different file from the one the program writes.
const QString kKey = QStringLiteral("Software\\Corvane\\Ledgerbox");

// The store as the program's files hold it, read and written without the
// program's own code.
std::unique_ptr<QSettings> Store()
{
    // A new QSettings object comes back from each call, so no check holds one open across a save
    // or load by the program's code.
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                       QStringLiteral("Corvane"), QStringLiteral("Ledgerbox"));
}

QString StoredText(const QString &name) { return Store()->value(name).toString(); }
// Tells a missing value from one stored as empty text; StoredText gives an empty string for both.
bool Stored(const QString &name) { return Store()->contains(name); }

// Adds to what is already stored and clears nothing, so a test can set up values, save over them
// and then plant further ones.
void StoreValues(const QList<QPair<QString, QVariant>> &values)
{
    auto s = Store();
    for (const auto &v : values)
        s->setValue(v.first, v.second);
    // Writes the file now, so that the values are on disk before the program's code opens the
    // store.
    s->sync();
}

// The stored file's lines, for checks of how values are written.
QStringList ConfLines()
{
    // Lines are split at the line feed and compared whole, so a number written with quotes or a
    // type prefix would not match a check such as "Top=30".
    return QString::fromUtf8(ReadBytes(Store()->fileName())).split(QLatin1Char('\n'));
}

// A property read back as text, so that one table covers every type.
QString ReadProperty(const TSettings &s, const QString &property)
{
    // Gives booleans one spelling, so rows that store "Yes", "true" or "yes" can expect the same
    // word.
    auto b = [](bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); };
    // Day 0 stands for no date and is shown as "0"; formatting it would give a real-looking date
    // and hide the difference.
    auto date = [](TDateTime d) { return d == 0 ? QStringLiteral("0") : DateToIso(d); };
    if (property == u"AutoSort") return b(s.AutoSort());
    if (property == u"BackupCount") return QString::number(s.BackupCount());
    if (property == u"BackupDate") return date(s.BackupDate());
    if (property == u"BackupDir") return s.BackupDir();
    if (property == u"CategoryRefunds") return b(s.CategoryRefunds());
    if (property == u"ClearFields") return b(s.ClearFields());
    if (property == u"DefaultCategory") return s.DefaultCategory();
    // Two outcomes only: whatever is not fdDown is reported as fdUp.
    if (property == u"FindDir") return s.FindDir() == fdDown ? QStringLiteral("fdDown") : QStringLiteral("fdUp");
    if (property == u"FindWrap") return b(s.FindWrap());
    if (property == u"InitialEntry") return s.InitialEntry();
    if (property == u"LastFile") return s.LastFile();
    if (property == u"RequireCategory") return b(s.RequireCategory());
    if (property == u"TextDate1") return date(s.TextDate1());
    if (property == u"TextDate2") return date(s.TextDate2());
    if (property == u"TextStack") return b(s.TextStack());
    if (property == u"TextWidth") return QString::number(s.TextWidth());
    if (property == u"ColWidth3") return QString::number(s.GetColWidth(3));
    if (property == u"SaveColWidths") return b(s.SaveColWidths());
    // A misspelt property in the table yields "?" and the name, so the comparison fails and shows
    // the typo. An empty result would pass in rows that expect empty text.
    return QStringLiteral("?") + property;
}

} // namespace

class TestSettings : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    // Two tests also call this directly, to go back to an empty store between their two halves.
    void init();

    void settingsList();
    void defaults();
    void storedValues_data();
    void storedValues();
    void writers();

    void roundTrip();
    void storeIsPrivate();
    void maximizedKeepsNormalBounds();
    void saveWindowPosZero();
    void deleteMarker();
    void removedKeyNeitherWrittenNorDeleted();
    void onlyListedNamesAreLoaded();
    void storedNameInOtherCase();
    void linesWithoutName();
    void firstRun();
    void storeNotWritable();

    void registryValues();
    void fitRectOnArea_data();
    void fitRectOnArea();
    void fitWindowOnArea_data();
    void fitWindowOnArea();

private:
    // Holds the store for the whole run; the folder is deleted with the test object.
    QTemporaryDir FConfig;
    // A pointer, because the fixed time is set in initTestCase() and must then stay in force until
    // the last test. defaults() expects the backup date 20260401, the first day of the month after
    // this clock's 15 March 2026.
    std::unique_ptr<FakeClock> FClock;
};

void TestSettings::initTestCase()
{
    // Each test program keeps its store in a folder of its own, so that test
    // programs running side by side do not share one.
    QVERIFY(FConfig.isValid());
    // Must come before the first Store() call: on Unix QSettings takes the user's settings folder
    // from this variable.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(FConfig.path()));
    // Guards the user's own settings. init() empties whatever store it finds, and a failed check
    // here makes Qt Test skip the test functions, so nothing is cleared if the redirection did not
    // take hold.
    QCOMPARE(QFileInfo(Store()->fileName()).absolutePath(), FConfig.path() + QStringLiteral("/Corvane"));
    FClock = std::make_unique<FakeClock>(QDateTime(QDate(2026, 3, 15), QTime(10, 30)));
}

void TestSettings::init()
{
    // The order matters. clear() changes only the object's copy and sync() writes that out, so
    // nothing is pending when the file is removed and the object's destructor does not write it
    // back.
    auto s = Store();
    s->clear();
    s->sync();
    // The file itself has to go, not just its values, since firstRun() checks that loading creates
    // none. The result is ignored because a missing file is just as good.
    QFile::remove(s->fileName());
}

void TestSettings::settingsList()
{
    TSettingsList list;
    list.SetValue(QStringLiteral("Alpha"), QStringLiteral("1"));
    list.SetValue(QStringLiteral("Beta"), QStringLiteral("a=b"));
    list.SetValue(QStringLiteral("ALPHA"), QStringLiteral("2"));  // replaces, spelled as written
    // The replaced line keeps its place at the front and takes the new spelling of the name.
    QCOMPARE(list.Lines(), QStringList({"ALPHA=2", "Beta=a=b"}));
    QCOMPARE(list.Value(QStringLiteral("alpha")), QStringLiteral("2"));
    QCOMPARE(list.Value(QStringLiteral("beta")), QStringLiteral("a=b"));  // the first "=" separates
    // Names match whole: "Alph" is only the start of "Alpha" and finds nothing.
    QCOMPARE(list.Value(QStringLiteral("Alph")), QString());
    list.SetValue(QStringLiteral("alpha"), QString());                     // empty text removes the line
    QCOMPARE(list.Lines(), QStringList({"Beta=a=b"}));
    QVERIFY(!list.Contains(QStringLiteral("Alpha")));
    list.SetValue(QStringLiteral("Alpha"), QStringLiteral("3"));           // added again at the end
    QCOMPARE(list.Lines(), QStringList({"Beta=a=b", "Alpha=3"}));
}

void TestSettings::defaults()
{
    TSettings s;
    bool autoSortMark = false;
    // Connected before AssignDefaults(), because the test expects setting the defaults to report
    // AutoSort as well.
    s.OnAutoSortChanged = [&](bool v) { autoSortMark = v; };
    s.AssignDefaults();
    // Compares the whole list, order included, so a new setting must be added here at its place.
    // Some stored names differ from their properties: BackupDate is kept as AutoBackupDate,
    // BackupDir as AutoBackupDir and FindDir as FindDirection.
    QCOMPARE(s.List().Lines(),
             QStringList({"AutoSort=1", "BackupCount=10", "AutoBackupDate=20260401", "AutoBackupDir=.",
                          "CategoryRefunds=1", "ClearFields=1", "DefaultCategory=-", "FindDirection=0",
                          "FindWrap=1", "InitialEntry=Beginning Balance", "LastFile=-", "RequireCategory=0",
                          "TextDate1=-", "TextDate2=-", "TextStack=1", "TextWidth=0", "ColWidth0=70",
                          "ColWidth1=60", "ColWidth2=45", "ColWidth3=300", "ColWidth4=18", "ColWidth5=60",
                          "ColWidth6=60", "ColWidth7=60", "SaveColWidths=1"}));
    QVERIFY(autoSortMark);
    // Defaults as the properties read them; "-" means no value.
    QCOMPARE(s.TextWidth(), 0);
    QCOMPARE(s.DefaultCategory(), QString());
    QCOMPARE(s.TextDate1(), 0.0);
    // The backup date is kept as eight digits, 20260401, unlike the text dates, which are kept
    // with dashes.
    QCOMPARE(s.BackupDate(), EncodeDate(2026, 4, 1));
    // LastFile hands the "-" through as it stands, where DefaultCategory turns it into empty text.
    QCOMPARE(s.LastFile(), QStringLiteral("-"));
    for (int i = 0; i < 8; ++i)
        QCOMPARE(s.GetColWidth(i), TSettings::kDefaultColWidths[i]);
}

// A value stored by an earlier run (or edited by hand) is loaded over the
// defaults and read through its property; a null stored text means the key
// is gone from the list, so the property's fallback shows.
void TestSettings::storedValues_data()
{
    // "key" is the name in the store and "property" the name ReadProperty knows; they differ for
    // the backup and find settings.
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("expected");

    // Text that is not a number gives the property's own fallback. It is 10 here, which happens to
    // equal the default line.
    QTest::newRow("BackupCount abc") << "BackupCount" << "abc" << "BackupCount" << "10";
    QTest::newRow("BackupCount 3") << "BackupCount" << "3" << "BackupCount" << "3";
    // Negative counts are passed on as they are, with no lower limit.
    QTest::newRow("BackupCount -1") << "BackupCount" << "-1" << "BackupCount" << "-1";
    // The fallback 120 is not the default: AssignDefaults writes 0, and 120 shows only when the
    // line is missing or is not a whole number.
    QTest::newRow("TextWidth abc") << "TextWidth" << "abc" << "TextWidth" << "120";
    // Not cut down to 2: text that is not a whole number counts as unreadable.
    QTest::newRow("TextWidth 2.5") << "TextWidth" << "2.5" << "TextWidth" << "120";
    QTest::newRow("TextWidth absent") << "TextWidth" << QString() << "TextWidth" << "120";
    QTest::newRow("TextWidth 80") << "TextWidth" << "80" << "TextWidth" << "80";
    // Out of the dialog's range, a stored width reads as the nearest end of it.
    QTest::newRow("TextWidth 2,000,000,000") << "TextWidth" << "2000000000" << "TextWidth" << "9999";
    // The limits are 60 and 9999, so 10 is raised to 60. They do not touch 0 or negative widths,
    // which come back unchanged.
    QTest::newRow("TextWidth 10") << "TextWidth" << "10" << "TextWidth" << "60";
    QTest::newRow("TextWidth negative fits the data") << "TextWidth" << "-7" << "TextWidth" << "-7";
    // An unreadable column width falls back to 60 whatever the column; the default for column 3 is
    // 300.
    QTest::newRow("ColWidth3 abc") << "ColWidth3" << "abc" << "ColWidth3" << "60";
    QTest::newRow("ColWidth3 absent") << "ColWidth3" << QString() << "ColWidth3" << "60";
    QTest::newRow("ColWidth3 250") << "ColWidth3" << "250" << "ColWidth3" << "250";

    // Words are accepted as well as digits, with either a capital or a small first letter.
    QTest::newRow("AutoSort Yes") << "AutoSort" << "Yes" << "AutoSort" << "true";
    QTest::newRow("AutoSort true") << "AutoSort" << "true" << "AutoSort" << "true";
    QTest::newRow("AutoSort false") << "AutoSort" << "false" << "AutoSort" << "false";
    QTest::newRow("AutoSort No") << "AutoSort" << "No" << "AutoSort" << "false";
    // A missing line reads as false although the default line is "1", so removing a line is not
    // the same as resetting it.
    QTest::newRow("AutoSort absent") << "AutoSort" << QString() << "AutoSort" << "false";
    QTest::newRow("ClearFields absent") << "ClearFields" << QString() << "ClearFields" << "false";
    QTest::newRow("FindWrap 0") << "FindWrap" << "0" << "FindWrap" << "false";
    QTest::newRow("TextStack absent") << "TextStack" << QString() << "TextStack" << "false";
    QTest::newRow("RequireCategory yes") << "RequireCategory" << "yes" << "RequireCategory" << "true";
    // This setting and SaveColWidths are the exceptions that read as true when their line is
    // missing.
    QTest::newRow("CategoryRefunds absent") << "CategoryRefunds" << QString() << "CategoryRefunds" << "true";
    QTest::newRow("CategoryRefunds false") << "CategoryRefunds" << "false" << "CategoryRefunds" << "false";
    QTest::newRow("SaveColWidths absent") << "SaveColWidths" << QString() << "SaveColWidths" << "true";
    QTest::newRow("SaveColWidths 0") << "SaveColWidths" << "0" << "SaveColWidths" << "false";

    QTest::newRow("DefaultCategory -") << "DefaultCategory" << "-" << "DefaultCategory" << "";
    // The trailing blank must survive both the store and the property.
    QTest::newRow("DefaultCategory Food") << "DefaultCategory" << "Food " << "DefaultCategory" << "Food ";
    QTest::newRow("LastFile -") << "LastFile" << "-" << "LastFile" << "-";
    // A bare comma separates list items in a QSettings file, so this path checks that a text with
    // a comma comes back as one piece.
    QTest::newRow("LastFile path") << "LastFile" << "/home/ann/Home, Main.lb" << "LastFile"
                                   << "/home/ann/Home, Main.lb";
    // A missing line gives empty text, while a stored "-" is returned as "-"; the two states stay
    // distinct.
    QTest::newRow("LastFile absent") << "LastFile" << QString() << "LastFile" << "";
    QTest::newRow("BackupDir absent") << "AutoBackupDir" << QString() << "BackupDir" << "";
    QTest::newRow("InitialEntry absent") << "InitialEntry" << QString() << "InitialEntry" << "";

    QTest::newRow("FindDirection 1") << "FindDirection" << "1" << "FindDir" << "fdDown";
    QTest::newRow("FindDirection 0") << "FindDirection" << "0" << "FindDir" << "fdUp";
    // A number that names no direction falls back to up, just as unreadable text does.
    QTest::newRow("FindDirection 7") << "FindDirection" << "7" << "FindDir" << "fdUp";
    QTest::newRow("FindDirection abc") << "FindDirection" << "abc" << "FindDir" << "fdUp";

    QTest::newRow("TextDate1 date") << "TextDate1" << "2025-03-01" << "TextDate1" << "2025-03-01";
    QTest::newRow("TextDate1 -") << "TextDate1" << "-" << "TextDate1" << "0";
    // The digits and dashes have the right shape, but there is no month 13, so the result is no
    // date.
    QTest::newRow("TextDate1 junk digits") << "TextDate1" << "2025-13-45" << "TextDate1" << "0";
    QTest::newRow("TextDate1 abc") << "TextDate1" << "abc" << "TextDate1" << "0";
    QTest::newRow("TextDate2 absent") << "TextDate2" << QString() << "TextDate2" << "0";
    QTest::newRow("AutoBackupDate stamp") << "AutoBackupDate" << "20260501" << "BackupDate" << "2026-05-01";
    QTest::newRow("AutoBackupDate abc") << "AutoBackupDate" << "abc" << "BackupDate" << "0";
    QTest::newRow("AutoBackupDate absent") << "AutoBackupDate" << QString() << "BackupDate" << "0";
}

void TestSettings::storedValues()
{
    QFETCH(QString, key);
    QFETCH(QString, stored);
    QFETCH(QString, property);
    QFETCH(QString, expected);

    TSettings s;
    s.AssignDefaults();
    // Tests for null, not for empty: a row with "" would still go through the store, and only
    // QString() stands for a missing line.
    if (stored.isNull()) {
        s.List().SetValue(key, QString());
    } else {
        StoreValues({{key, stored}});
        TWindowPlacement placement;
        // The result is not checked: it tells whether window values were found, and these rows
        // store none.
        LoadWindowSettings(kKey, placement, s.List());
        // Loading must carry the text over untouched, which shows that the fallbacks and limits
        // belong to the properties and not to the load.
        QCOMPARE(s.List().Value(key), stored);
    }
    QCOMPARE(ReadProperty(s, property), expected);
}

void TestSettings::writers()
{
    TSettings s;
    s.AssignDefaults();
    // A reference, so it shows the list as it stands after each setter below.
    const TSettingsList &l = s.List();

    // Blanks alone count as no category and are stored as "-".
    s.SetDefaultCategory(QStringLiteral(" \t"));
    QCOMPARE(l.Value(QStringLiteral("DefaultCategory")), QStringLiteral("-"));
    QCOMPARE(s.DefaultCategory(), QString());
    s.SetDefaultCategory(QStringLiteral(" Food"));  // kept as typed, not trimmed
    QCOMPARE(l.Value(QStringLiteral("DefaultCategory")), QStringLiteral(" Food"));

    // The 0.75 is 18:00 on that day; only the date is stored, so the value read back is midnight.
    s.SetTextDate1(EncodeDate(2025, 3, 1) + 0.75);
    QCOMPARE(l.Value(QStringLiteral("TextDate1")), QStringLiteral("2025-03-01"));
    QCOMPARE(s.TextDate1(), EncodeDate(2025, 3, 1));
    s.SetTextDate1(0);
    QCOMPARE(l.Value(QStringLiteral("TextDate1")), QStringLiteral("-"));
    // Zero and negative dates are both stored as "-".
    s.SetTextDate2(-3);
    QCOMPARE(l.Value(QStringLiteral("TextDate2")), QStringLiteral("-"));

    // The time 13:05 is dropped, as the stamp holds only the day.
    s.SetBackupDate(EncodeDateTime(2026, 7, 1, 13, 5, 0, 0));
    QCOMPARE(l.Value(QStringLiteral("AutoBackupDate")), QStringLiteral("20260701"));

    s.SetInitialEntry(QString());  // ignored
    QCOMPARE(s.InitialEntry(), QStringLiteral("Beginning Balance"));
    s.SetBackupDir(QString());     // removes the key
    QVERIFY(!l.Contains(QStringLiteral("AutoBackupDir")));
    s.SetLastFile(QString());
    QVERIFY(!l.Contains(QStringLiteral("LastFile")));

    s.SetFindDir(fdDown);
    QCOMPARE(l.Value(QStringLiteral("FindDirection")), QStringLiteral("1"));
    s.SetBackupCount(-2);
    QCOMPARE(s.BackupCount(), -2);
    s.SetColWidth(7, 123);
    QCOMPARE(l.Value(QStringLiteral("ColWidth7")), QStringLiteral("123"));

    QList<bool> marks;
    // Connected after the defaults are set, so only the two calls below are recorded, in their
    // order.
    s.OnAutoSortChanged = [&](bool v) { marks.append(v); };
    s.SetAutoSort(false);
    s.SetAutoSort(true);
    QCOMPARE(marks, QList<bool>({false, true}));
    QCOMPARE(l.Value(QStringLiteral("AutoSort")), QStringLiteral("1"));
}

void TestSettings::roundTrip()
{
    TSettings before;
    before.AssignDefaults();
    before.SetLastFile(QStringLiteral("/home/ann/Checks/2026.lb"));
    before.SetAutoSort(false);
    before.SetTextWidth(96);
    before.SetDefaultCategory(QStringLiteral("Food"));
    before.SetTextDate1(EncodeDate(2025, 1, 31));
    before.SetColWidth(3, 412);
    TWindowPlacement window;
    window.normalBounds = QRect(40, 30, 900, 640);
    QVERIFY(SaveWindowSettings(kKey, window, before.List()));

    // Integers are stored as plain numbers, texts as they are.
    const QStringList conf = ConfLines();
    // Top and Left come from y and x of the bounds: QRect(40, 30, 900, 640) gives Left=40 and
    // Top=30.
    for (const char *line : {"SaveWindowPos=1", "Maximized=0", "Top=30", "Left=40", "Height=640",
                             "Width=900", "TextWidth=96", "AutoSort=0"})
        QVERIFY2(conf.contains(QLatin1String(line)), line);
    QCOMPARE(StoredText(QStringLiteral("LastFile")), QStringLiteral("/home/ann/Checks/2026.lb"));

    TSettings after;
    after.AssignDefaults();
    TWindowPlacement loaded;
    // Starts from other bounds than the saved ones, so the match below can only come from the
    // store.
    loaded.normalBounds = QRect(0, 0, 872, 599);
    QVERIFY(LoadWindowSettings(kKey, loaded, after.List()));
    // Both lists were laid out by AssignDefaults, and loading changes values in place, so even the
    // order of the lines must agree.
    QCOMPARE(after.List().Lines(), before.List().Lines());
    QVERIFY(loaded.placed);
    QVERIFY(loaded.boundsLoaded);
    QVERIFY(!loaded.maximized);
    QCOMPARE(loaded.normalBounds, QRect(40, 30, 900, 640));
}

// The store holds paths and hashed bank ids: its file is its owner's alone,
// when it is made and when an older run left it readable by others.
void TestSettings::storeIsPrivate()
{
    const QString path = Store()->fileName();
    for (int round = 0; round < 2; ++round) {
        if (round == 1)
            QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                    | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        else
            QFile::remove(path);
        const mode_t oldMask = ::umask(022);
        TSettings s;
        s.AssignDefaults();
        s.SetLastFile(QStringLiteral("/home/ann/Checks/2026.lb"));
        const bool saved = SaveWindowSettings(kKey, TWindowPlacement(), s.List());
        ::umask(oldMask);
        QVERIFY(saved);
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 07777), 0600);
    }
}

void TestSettings::maximizedKeepsNormalBounds()
{
    // Left empty, so that only the window values are written and read.
    TSettingsList list;
    TWindowPlacement normal;
    normal.normalBounds = QRect(40, 30, 900, 640);
    QVERIFY(SaveWindowSettings(kKey, normal, list));

    // Closing maximized, and also minimized, leaves the stored bounds alone.
    TWindowPlacement maximized;
    maximized.maximized = true;
    maximized.normalBounds = QRect(0, 0, 1920, 1040);
    // Only the flag may change here. If the 1920x1040 bounds were stored, the window would have no
    // smaller size to return to after the next start.
    QVERIFY(SaveWindowSettings(kKey, maximized, list));
    QCOMPARE(StoredText(QStringLiteral("Maximized")), QStringLiteral("1"));
    QCOMPARE(StoredText(QStringLiteral("Width")), QStringLiteral("900"));

    TWindowPlacement loaded;
    QVERIFY(LoadWindowSettings(kKey, loaded, list));
    QVERIFY(loaded.maximized);
    QCOMPARE(loaded.normalBounds, QRect(40, 30, 900, 640));

    TWindowPlacement minimized;
    // A minimized window is stored as not maximized, so the next start does not depend on how it
    // was shown before.
    minimized.minimized = true;
    minimized.normalBounds = QRect(5, 5, 10, 10);
    QVERIFY(SaveWindowSettings(kKey, minimized, list));
    QCOMPARE(StoredText(QStringLiteral("Maximized")), QStringLiteral("0"));
    QCOMPARE(StoredText(QStringLiteral("Left")), QStringLiteral("40"));

    // Only the maximized flag stored: the window keeps its bounds, and is placed.
    init();
    // The load still succeeds with this one value; boundsLoaded is what tells the caller that the
    // bounds are its own and not stored ones.
    StoreValues({{QStringLiteral("Maximized"), 1}});
    TWindowPlacement flagOnly;
    flagOnly.normalBounds = QRect(1, 2, 3, 4);
    QVERIFY(LoadWindowSettings(kKey, flagOnly, list));
    QVERIFY(flagOnly.maximized);
    QVERIFY(!flagOnly.boundsLoaded);
    QCOMPARE(flagOnly.normalBounds, QRect(1, 2, 3, 4));
}

void TestSettings::saveWindowPosZero()
{
    // A stored 0 switches off the whole save, not just the window values: BackupCount stays 5
    // although the list holds 7.
    StoreValues({{QStringLiteral("SaveWindowPos"), 0}, {QStringLiteral("BackupCount"), QStringLiteral("5")}});
    TSettings s;
    s.AssignDefaults();
    s.SetBackupCount(7);
    TWindowPlacement window;
    window.normalBounds = QRect(40, 30, 900, 640);
    QVERIFY(!SaveWindowSettings(kKey, window, s.List()));
    // Exactly the two planted names, so the refused save added nothing.
    QCOMPARE(Store()->childKeys(), QStringList({"BackupCount", "SaveWindowPos"}));
    QCOMPARE(StoredText(QStringLiteral("SaveWindowPos")), QStringLiteral("0"));
    QCOMPARE(StoredText(QStringLiteral("BackupCount")), QStringLiteral("5"));

    // Saving when the value is absent writes it as 1.
    init();
    // With the switch gone, the same list and window are saved in full, and the 7 now reaches the
    // store.
    QVERIFY(SaveWindowSettings(kKey, window, s.List()));
    QVERIFY(ConfLines().contains(QStringLiteral("SaveWindowPos=1")));
    QCOMPARE(StoredText(QStringLiteral("BackupCount")), QStringLiteral("7"));
}

void TestSettings::deleteMarker()
{
    StoreValues({{QStringLiteral("InitialEntry"), QStringLiteral("Opening")},
                 {QStringLiteral("TextWidth"), QStringLiteral("80")}});
    TSettings s;
    s.AssignDefaults();
    TWindowPlacement window;
    LoadWindowSettings(kKey, window, s.List());
    QCOMPARE(s.InitialEntry(), QStringLiteral("Opening"));
    // The marker travels as an ordinary value in the list; it is the save that turns it into a
    // deletion.
    s.SetInitialEntry(QLatin1String(kDeleteSettingMarker));
    s.SetTextWidth(90);
    QVERIFY(SaveWindowSettings(kKey, window, s.List()));
    // The value must be gone, not stored as the marker's text, while TextWidth beside it is saved
    // as usual.
    QVERIFY(!Stored(QStringLiteral("InitialEntry")));
    QCOMPARE(StoredText(QStringLiteral("TextWidth")), QStringLiteral("90"));

    // The next start uses the built-in default.
    TSettings next;
    next.AssignDefaults();
    LoadWindowSettings(kKey, window, next.List());
    QCOMPARE(next.InitialEntry(), QStringLiteral("Beginning Balance"));

    // The marker for a value that is not stored deletes nothing else.
    QVERIFY(SaveWindowSettings(kKey, window, s.List()));
    // The list still holds the marker, so a repeated save has to cope with a name that is already
    // gone.
    QVERIFY(!Stored(QStringLiteral("InitialEntry")));
}

void TestSettings::removedKeyNeitherWrittenNorDeleted()
{
    StoreValues({{QStringLiteral("LastFile"), QStringLiteral("/home/ann/Old.lb")},
                 {QStringLiteral("AutoBackupDir"), QStringLiteral("/backups")}});
    TSettings s;
    s.AssignDefaults();
    TWindowPlacement window;
    LoadWindowSettings(kKey, window, s.List());
    // Empty text removes the line from the list, and the save leaves stored values without a line
    // alone. Clearing a setting this way therefore lasts only for the running program; deleting it
    // for good takes the marker, as in deleteMarker().
    s.SetLastFile(QString());
    s.SetBackupDir(QString());
    QCOMPARE(s.BackupDir(), QString());  // the running program now uses the register's folder
    QVERIFY(SaveWindowSettings(kKey, window, s.List()));
    QCOMPARE(StoredText(QStringLiteral("LastFile")), QStringLiteral("/home/ann/Old.lb"));
    QCOMPARE(StoredText(QStringLiteral("AutoBackupDir")), QStringLiteral("/backups"));

    TSettings next;
    next.AssignDefaults();
    LoadWindowSettings(kKey, window, next.List());
    // The old path returns because the defaults supply a LastFile line again, and loading fills it
    // from the store.
    QCOMPARE(next.LastFile(), QStringLiteral("/home/ann/Old.lb"));
    QCOMPARE(next.BackupDir(), QStringLiteral("/backups"));
}

void TestSettings::onlyListedNamesAreLoaded()
{
    StoreValues({{QStringLiteral("Foreign"), QStringLiteral("x")},
                 {QStringLiteral("MRUCount"), 1},
                 {QStringLiteral("TextStack"), QString()}});
    TSettings s;
    s.AssignDefaults();
    // Taken before the load, to show that the load fills lines that exist and adds none.
    const int lines = s.List().Count();
    TWindowPlacement window;
    // False although TextStack was loaded: the result speaks only for the window values.
    QVERIFY(!LoadWindowSettings(kKey, window, s.List()));  // nothing about the window stored
    QVERIFY(!window.placed);
    QCOMPARE(s.List().Count(), lines);
    QVERIFY(!s.List().Contains(QStringLiteral("Foreign")));
    // An empty stored text gives a line with an empty value.
    QCOMPARE(s.List().Line(s.List().IndexOfName(QStringLiteral("TextStack"))), QStringLiteral("TextStack="));
    // Empty text reads as false, even though the default line was "1".
    QVERIFY(!s.TextStack());

    // Names the list does not know are left as they were, so a save does not wipe values kept
    // there by others.
    QVERIFY(SaveWindowSettings(kKey, window, s.List()));
    QCOMPARE(StoredText(QStringLiteral("Foreign")), QStringLiteral("x"));
    QCOMPARE(StoredText(QStringLiteral("MRUCount")), QStringLiteral("1"));
}

void TestSettings::storedNameInOtherCase()
{
    // On Unix QSettings tells upper from lower case in names, so matching them loosely is the work
    // of the program's code.
    StoreValues({{QStringLiteral("autosort"), QStringLiteral("0")},
                 {QStringLiteral("TEXTWIDTH"), QStringLiteral("77")}});
    TSettings s;
    s.AssignDefaults();
    TWindowPlacement window;
    LoadWindowSettings(kKey, window, s.List());
    QVERIFY(!s.AutoSort());
    QCOMPARE(s.TextWidth(), 77);
    // The value is taken over, but the list keeps its own spelling of the name.
    QVERIFY(s.List().Lines().contains(QStringLiteral("AutoSort=0")));

    // Saving replaces the old spelling rather than adding a second value.
    QVERIFY(SaveWindowSettings(kKey, window, s.List()));
    // Both spellings could stand side by side in the file, and a later load might then pick the
    // stale one.
    const QStringList keys = Store()->childKeys();
    QVERIFY(keys.contains(QStringLiteral("AutoSort")));
    QVERIFY(!keys.contains(QStringLiteral("autosort")));
    QVERIFY(!keys.contains(QStringLiteral("TEXTWIDTH")));
}

void TestSettings::linesWithoutName()
{
    TSettingsList odd;
    odd.SetValue(QStringLiteral("Kept"), QStringLiteral("1"));
    // Lines without "=", as an outside edit of the list could leave them.
    odd.SetValue(QStringLiteral("Flag"), QStringLiteral("x"));
    // The line is first added with a value and then overwritten by its index, since SetValue with
    // empty text would remove it instead.
    odd.SetLine(1, QStringLiteral("Flag"));
    odd.SetValue(QStringLiteral("Blank"), QStringLiteral("x"));
    odd.SetLine(2, QString());
    TWindowPlacement window;
    QVERIFY(SaveWindowSettings(kKey, window, odd));
    // A line without "=" is stored as a name with an empty value; the blank line has no name and
    // is skipped.
    QVERIFY(Stored(QStringLiteral("Flag")));
    QCOMPARE(StoredText(QStringLiteral("Flag")), QString());
    QCOMPARE(Store()->childKeys().size(), 8);  // Kept, Flag and the six window values

    // Loading finds the bare "Flag" line by its name and gives it "=on", while the blank line
    // keeps its place in the list.
    StoreValues({{QStringLiteral("Flag"), QStringLiteral("on")}});
    QVERIFY(LoadWindowSettings(kKey, window, odd));
    QCOMPARE(odd.Lines(), QStringList({"Kept=1", "Flag=on", ""}));
}

void TestSettings::firstRun()
{
    TSettings s;
    s.AssignDefaults();
    // A copy made before the load, to compare with afterwards.
    const QStringList defaults = s.List().Lines();
    TWindowPlacement window;
    window.normalBounds = QRect(0, 0, 872, 599);
    // With no store, the load reports false and leaves both the bounds and the list as the caller
    // set them.
    QVERIFY(!LoadWindowSettings(kKey, window, s.List()));
    QVERIFY(!window.placed);
    QCOMPARE(window.normalBounds, QRect(0, 0, 872, 599));
    QCOMPARE(s.List().Lines(), defaults);
    QCOMPARE(s.LastFile(), QStringLiteral("-"));
    QVERIFY(!QFile::exists(Store()->fileName()));  // loading creates nothing
}

void TestSettings::storeNotWritable()
{
    // A plain file where the store's folder belongs: nothing can be created
    // there, whoever runs the test.
    const QString folder = FConfig.path() + QStringLiteral("/Corvane");
    // Earlier tests may have left the folder behind, and a file cannot take its name while it
    // exists.
    QDir(folder).removeRecursively();
    WriteBytes(folder, "not a folder");
    TSettings s;
    s.AssignDefaults();
    TWindowPlacement window;
    // Both directions must report failure by their result and not by an exception.
    QVERIFY(!SaveWindowSettings(kKey, window, s.List()));
    QVERIFY(!LoadWindowSettings(kKey, window, s.List()));
    TRegistry reg;
    // Permission to create does not help here; the open has to fail rather than accept writes that
    // would be lost.
    QVERIFY(!reg.OpenKey(kKey, true));
    QVERIFY(!reg.OpenKeyReadOnly(kKey));
    // Clears the way for the tests that follow, which need to create the folder again.
    QVERIFY(QFile::remove(folder));
}

void TestSettings::registryValues()
{
    TRegistry reg;
    // These refusals come first, because the successful open below creates the store they rely on
    // not finding.
    QVERIFY(!reg.OpenKeyReadOnly(kKey));  // no store yet
    QVERIFY(!reg.OpenKey(kKey, false));   // and none created without leave
    QVERIFY(!reg.OpenKey(QStringLiteral("Software\\Corvane"), true));  // names no application
    QVERIFY(reg.OpenKey(kKey, true));
    reg.WriteInteger(QStringLiteral("Count"), -12);
    reg.WriteString(QStringLiteral("Text"), QStringLiteral("a, b"));
    // QSettings takes a slash in a name as the start of a group, so this name checks that the
    // value is still kept as a single one. The count at the end includes it among the top-level
    // names.
    reg.WriteString(QStringLiteral("C:\\Path/With Slashes"), QStringLiteral("v"));
    reg.WriteString(QStringLiteral("Junk"), QStringLiteral("12x"));
    // Gathers characters that mean something in a QSettings file, such as a leading "@", quotes,
    // ";" and a backslash, along with letters beyond ASCII and a blank at the end. The text must
    // come back exactly.
    const QString odd = QStringLiteral("@Variant(0) \"q\" ; # \u00E4\u20AC \\n ");
    reg.WriteString(QStringLiteral("Odd"), odd);
    QVERIFY(reg.CloseKey());

    QVERIFY(ConfLines().contains(QStringLiteral("Count=-12")));
    QVERIFY(reg.OpenKeyReadOnly(kKey));
    QVERIFY(reg.ValueExists(QStringLiteral("COUNT")));
    QCOMPARE(reg.ReadInteger(QStringLiteral("count"), 0), -12);
    // A value written as a number can also be read as text.
    QCOMPARE(reg.ReadString(QStringLiteral("Count")), QStringLiteral("-12"));
    QCOMPARE(reg.ReadString(QStringLiteral("Text")), QStringLiteral("a, b"));
    QCOMPARE(reg.ReadString(QStringLiteral("c:\\path/with slashes")), QStringLiteral("v"));
    QCOMPARE(reg.ReadString(QStringLiteral("Odd")), odd);
    // Starts as true, so the check proves that ReadInteger itself cleared it for "12x".
    bool ok = true;
    reg.ReadInteger(QStringLiteral("Junk"), &ok);
    QVERIFY(!ok);
    // The given fallback is returned both for text that is not a number and, in the next check,
    // for a name that is missing.
    QCOMPARE(reg.ReadInteger(QStringLiteral("Junk"), 7), 7);
    QCOMPARE(reg.ReadInteger(QStringLiteral("Missing"), 9), 9);
    // Read-only: the writers do nothing.
    reg.WriteString(QStringLiteral("Text"), QStringLiteral("changed"));
    // The deletion reports false, and the check through Store() after closing shows that the
    // stored text is still the first one.
    QVERIFY(!reg.DeleteValue(QStringLiteral("Text")));
    QVERIFY(reg.CloseKey());
    QCOMPARE(StoredText(QStringLiteral("Text")), QStringLiteral("a, b"));

    QVERIFY(reg.OpenKey(kKey, false));
    QVERIFY(reg.DeleteValue(QStringLiteral("TEXT")));
    // The first call already removed the value under its other spelling, so there is nothing left
    // to delete.
    QVERIFY(!reg.DeleteValue(QStringLiteral("Text")));
    QVERIFY(!reg.ValueExists(QStringLiteral("Text")));
    QVERIFY(reg.CloseKey());
    QVERIFY(!Stored(QStringLiteral("Text")));
    // Four remain of the five written: Count, Junk, Odd and the name with slashes.
    QCOMPARE(Store()->childKeys().size(), 4);
}

void TestSettings::fitRectOnArea_data()
{
    QTest::addColumn<QRect>("bounds");
    QTest::addColumn<QRect>("expected");
    // The work area is 0,0 1920x1040.
    QTest::newRow("inside") << QRect(100, 50, 800, 600) << QRect(100, 50, 800, 600);
    // Moved back just far enough: 1920 - 800 = 1120 and 1040 - 600 = 440.
    QTest::newRow("past the right and bottom") << QRect(1500, 900, 800, 600) << QRect(1120, 440, 800, 600);
    QTest::newRow("before the left and top") << QRect(-300, -20, 800, 600) << QRect(0, 0, 800, 600);
    // Only the direction that is off the area changes; the top stays at 100.
    QTest::newRow("on another screen") << QRect(-2500, 100, 800, 600) << QRect(0, 100, 800, 600);
    // The size is never reduced. Lining up the right edge would give 1920 - 2400 = -480, so the
    // left and top edges win and the excess hangs over on the right and below.
    QTest::newRow("larger than the area") << QRect(-10, 30, 2400, 1200) << QRect(0, 0, 2400, 1200);
}

void TestSettings::fitRectOnArea()
{
    QFETCH(QRect, bounds);
    QFETCH(QRect, expected);
    QCOMPARE(FitRectOnArea(bounds, QRect(0, 0, 1920, 1040)), expected);
}

void TestSettings::fitWindowOnArea_data()
{
    QTest::addColumn<QRect>("bounds");
    QTest::addColumn<QMargins>("frame");
    QTest::addColumn<QRect>("expected");
    // A 1600x1200 screen less a 40-pixel panel; the window is at least 695x200.
    const QMargins none;
    // In QMargins order: left 4, top 30, right 4, bottom 4.
    const QMargins frame(4, 30, 4, 4);
    QTest::newRow("fits") << QRect(100, 100, 872, 599) << none << QRect(100, 100, 872, 599);
    // Raised to the least size first and moved afterwards: 1600 - 695 = 905 and 1160 - 200 = 960.
    // In the other order the enlarged window would stick out.
    QTest::newRow("tiny near the far corner") << QRect(1500, 1100, 10, 10) << none << QRect(905, 960, 695, 200);
    QTest::newRow("tiny far off") << QRect(99999, -5000, 10, 10) << none << QRect(905, 0, 695, 200);
    QTest::newRow("larger than the screen") << QRect(0, 0, 5000, 5000) << none << QRect(0, 0, 1600, 1160);
    // The frame is taken off the area before the window is cut to size: 1600 - 4 - 4 = 1592 and
    // 1160 - 30 - 4 = 1126, placed at 4,30.
    QTest::newRow("larger, with a frame") << QRect(0, 0, 5000, 5000) << frame << QRect(4, 30, 1592, 1126);
    // Width and height are limited separately: 1744 is cut to 1600 while 599 stays.
    QTest::newRow("wider at a large scale") << QRect(0, 0, 872 * 2, 599) << none << QRect(0, 0, 1600, 599);
}

void TestSettings::fitWindowOnArea()
{
    QFETCH(QRect, bounds);
    QFETCH(QMargins, frame);
    QFETCH(QRect, expected);
    const QRect area(0, 0, 1600, 1160);
    const QRect fitted = FitWindowOnArea(bounds, QSize(695, 200), frame, area);
    QCOMPARE(fitted, expected);
    // Checks the window together with its frame, so a title bar above the area would fail even
    // where the inner rectangle fits.
    QVERIFY(area.contains(fitted.marginsAdded(frame)));
    // A minimum larger than the area keeps the top left corner reachable.
    QCOMPARE(FitWindowOnArea(bounds, QSize(2000, 1500), frame, area).topLeft(), QPoint(frame.left(), frame.top()));
}

// The guiless main creates no GUI application, so the tests run without a display; rectangles and
// margins are plain values that need none.
QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
