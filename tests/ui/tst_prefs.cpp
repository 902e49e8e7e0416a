// SPDX-License-Identifier: GPL-3.0-or-later
// The preferences dialog: each setting shown and stored, the backup folder
// check, Cancel, the column reset, the folder chooser and the web page.
#include "shell/Settings.h"
#include "shell/SettingsList.h"
#include "shell/ui/PrefsUnit.h"
#include "support/ui/DatePicker.h"
#include "TestSupport.h"
#include "UiTestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

namespace {

// Tells a key that is not in the list from one with an empty value. The data rows use it both as
// input and as expectation.
const QString kAbsent = QStringLiteral("<absent>");

QString Stored(const TSettingsList &list, const QString &key)
{
    return list.Contains(key) ? list.Value(key) : kAbsent;
}

// What a control shows, as text: a box its text, a check box 1 or 0, the
// spin box its value, the date picker "on" or "off" and its date.
QString Shown(QWidget *dlg, const QString &name)
{
    // Controls are found by object name, so renaming one breaks the rows that use it. The text
    // returned for an unknown name then shows up in the failed comparison.
    QWidget *w = dlg->findChild<QWidget *>(name);
    if (!w)
        return QStringLiteral("<no control %1>").arg(name);
    if (auto *e = qobject_cast<QLineEdit *>(w))
        return e->text();
    if (auto *c = qobject_cast<QCheckBox *>(w))
        return c->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    if (auto *s = qobject_cast<QSpinBox *>(w))
        return QString::number(s->value());
    // The date is given even when the picker is off, because an unticked picker still shows one.
    if (auto *d = qobject_cast<TDatePicker *>(w))
        return (d->Checked() ? QStringLiteral("on ") : QStringLiteral("off "))
               + d->qdate().toString(Qt::ISODate);
    return QStringLiteral("<unknown kind>");
}

const QStringList kEditedKeys = {"AutoBackupDir", "AutoBackupDate", "BackupCount", "DefaultCategory",
                                 "RequireCategory", "InitialEntry", "CategoryRefunds"};

} // namespace

// Most tests prepare FSettings, call Run() to work the modal dialog, and then compare the settings
// list with what was expected. Prompts, clock, folder chooser and browser are replaced by fakes,
// so no test waits for a person or depends on the current day.
class TestPrefs : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void layoutAndScreenshot();
    void shownAndStored_data();
    void shownAndStored();
    void edited_data();
    void edited();
    void missingFolderWarns();
    void folderCheckSkipped_data();
    void folderCheckSkipped();
    void cancelWritesNothing_data();
    void cancelWritesNothing();
    void resetThenCancelKeepsReset();
    void backupDirChooser_data();
    void backupDirChooser();
    void websiteOpensAddress();

private:
    // Shows the dialog through the command; fn works it while it is open.
    void Run(const std::function<void(QWidget *)> &fn, std::function<void()> reset = {});

    std::unique_ptr<QTemporaryDir> FDir;
    std::unique_ptr<FakeClock> FClock;
    std::unique_ptr<FakePrompts> FPrompts;
    std::unique_ptr<QWidget> FOwner;
    std::unique_ptr<TSettings> FSettings;
};

void TestPrefs::init()
{
    FDir = std::make_unique<QTemporaryDir>();
    QVERIFY(FDir->isValid());
    // The fixed day decides what an unticked date picker shows: the first of this month,
    // 2026-03-01, which several rows expect.
    FClock = std::make_unique<FakeClock>(QDateTime(QDate(2026, 3, 15), QTime(10, 30)));
    FPrompts = std::make_unique<FakePrompts>();
    FOwner = std::make_unique<QWidget>();
    FOwner->resize(800, 600);
    FOwner->show();
    FSettings = std::make_unique<TSettings>();
    // Every row starts from the factory settings, so a data row only has to name the one key it
    // changes.
    FSettings->AssignDefaults();
}

void TestPrefs::cleanup()
{
    // Released in the reverse order of init(), so the clock, the prompts and the folder outlast
    // the settings and the owner window that may use them.
    FSettings.reset();
    FOwner.reset();
    FPrompts.reset();
    FClock.reset();
    FDir.reset();
}

// The dialog blocks inside RunPrefsCommand(), so the work on it is queued first and runs from the
// dialog's own event loop. A failed check inside fn only leaves fn, which is why tests carry
// results out and compare them after Run().
void TestPrefs::Run(const std::function<void(QWidget *)> &fn, std::function<void()> reset)
{
    // Without this flag, a dialog that never opened would pass unnoticed, as none of the checks in
    // fn would have run.
    bool seen = false;
    WhenModal([&](QWidget *dlg) {
        seen = true;
        fn(dlg);
        // Closes a dialog that fn left open, by intent or by a failed check. Otherwise the modal
        // loop would never end and the test would hang.
        if (dlg->isVisible())
            QTest::mouseClick(Child<QPushButton>(dlg, "btnCancel"), Qt::LeftButton);
    });
    RunPrefsCommand(FOwner.get(), *FSettings, std::move(reset));
    QVERIFY(seen);
}

void TestPrefs::layoutAndScreenshot()
{
    FSettings->SetBackupDir(FDir->path());
    // Made directly and shown without a modal loop, so the controls can be measured in plain code.
    TPrefsForm f(FOwner.get());
    f.Settings = &FSettings->List();
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    QCOMPARE(f.windowTitle(), QStringLiteral("Preferences"));
    // Equal limits mean that the user cannot resize the dialog, which is why fixed places can be
    // checked.
    QCOMPARE(f.minimumSize(), f.maximumSize());
    QVERIFY(f.btnOK->isDefault());

    // The designed 459 x 324 and the designed places, grown alike by one factor.
    const double s = f.width() / 459.0;
    QVERIFY(s >= 1.0);
    QVERIFY(qAbs(f.height() - 324 * s) <= 1.0);
    // The places are relative to each control's parent, as geometry() gives them, so those inside
    // the Backups box count from its corner.
    const struct { QWidget *w; int x, y, width, height; } places[] = {
        {f.Backups, 5, 5, 351, 161},          {f.BackupDirEdit, 15, 35, 306, 21},
        {f.btnBackupDir, 320, 35, 21, 21},    {f.dtpBackupDate, 15, 80, 121, 21},
        {f.BackupCountSpin, 15, 125, 56, 22}, {f.CatEdit, 10, 190, 86, 21},
        {f.cbRequireCat, 105, 193, 251, 19},  {f.cbCategoryRefunds, 10, 218, 346, 19},
        {f.InitialEntryEdit, 10, 256, 316, 21}, {f.btnResetCols, 10, 289, 236, 25},
        {f.btnOK, 370, 15, 75, 25},           {f.btnCancel, 370, 55, 75, 25},
        {f.btnWebsite, 370, 96, 75, 25}};
    for (const auto &p : places) {
        // Within a pixel: the factor read back from the rounded width.
        const QRect g = p.w->geometry();
        // Both the factor and the place come from rounded pixels, so the two errors can add up to
        // slightly more than one pixel.
        const auto near = [](int got, double want) { return qAbs(got - want) <= 1.5; };
        QVERIFY2(near(g.x(), p.x * s) && near(g.y(), p.y * s) && near(g.width(), p.width * s)
                     && near(g.height(), p.height * s),
                 qPrintable(p.w->objectName()));
    }
    // Every text fits its control and every control lies inside its parent.
    for (QWidget *w : f.findChildren<QWidget *>()) {
        // Controls that are not shown have no meaningful place to check.
        if (!w->isVisible())
            continue;
        QVERIFY2(w->parentWidget()->rect().contains(w->geometry()), qPrintable(w->objectName()));
        if (qobject_cast<QLabel *>(w) || qobject_cast<QCheckBox *>(w))
            QVERIFY2(w->width() >= w->sizeHint().width(), qPrintable(w->objectName()));
        // The text needs a few pixels beside it for the button's frame, hence the extra 6.
        if (auto *b = qobject_cast<QPushButton *>(w))
            QVERIFY2(w->width() >= b->fontMetrics().horizontalAdvance(b->text()) + 6,
                     qPrintable(w->objectName()));
    }
    QCOMPARE(f.btnWebsite->toolTip(), TPrefsForm::WebsiteAddress());
    // Taken last, when the layout is known to be right.
    SaveShot(&f, QStringLiteral("prefs"));
}

void TestPrefs::shownAndStored_data()
{
    // A stored value, how the dialog shows it, and what OK with no change stores.
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");   // kAbsent: the key is removed first
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("stored");

    QTest::newRow("dir .") << "AutoBackupDir" << "." << "BackupDirEdit" << "." << ".";
    QTest::newRow("dir absent") << "AutoBackupDir" << kAbsent << "BackupDirEdit" << "" << kAbsent;
    // A folder of "-" means none: the box is empty, and OK then removes the key instead of writing
    // "-" back.
    QTest::newRow("dir - empties the box") << "AutoBackupDir" << "-" << "BackupDirEdit" << "" << kAbsent;
    // The same "-" also switches the dated backup off, so this row looks at another control and
    // checks another key.
    QTest::newRow("dir - unticks the date") << "AutoBackupDir" << "-" << "dtpBackupDate"
                                            << "off 2026-03-01" << "AutoBackupDate=18991230";
    QTest::newRow("date ticked") << "AutoBackupDate" << "20260401" << "dtpBackupDate"
                                 << "on 2026-04-01" << "20260401";
    // Only the day is kept: the first eight digits are shown, and OK writes just those back.
    QTest::newRow("date longer stamp") << "AutoBackupDate" << "20260401123000" << "dtpBackupDate"
                                       << "on 2026-04-01" << "20260401";
    QTest::newRow("date zero stamp") << "AutoBackupDate" << "18991230" << "dtpBackupDate"
                                     << "off 2026-03-01" << "18991230";
    // A value that is no date is treated like the zero stamp, and OK replaces it with that stamp.
    QTest::newRow("date no stamp") << "AutoBackupDate" << "soon" << "dtpBackupDate"
                                   << "off 2026-03-01" << "18991230";
    QTest::newRow("count") << "BackupCount" << "5" << "BackupCountSpin" << "5" << "5";
    QTest::newRow("count not an integer") << "BackupCount" << "abc" << "BackupCountSpin" << "0" << "0";
    // The spin box holds values from 0 to 999. A stored value outside is shown at the nearer end,
    // and OK stores what is shown.
    QTest::newRow("count above 999") << "BackupCount" << "5000" << "BackupCountSpin" << "999" << "999";
    QTest::newRow("count negative") << "BackupCount" << "-4" << "BackupCountSpin" << "0" << "0";
    QTest::newRow("category") << "DefaultCategory" << "Food" << "CatEdit" << "Food" << "Food";
    // Unlike the folder, an empty category is stored as "-" and the key stays.
    QTest::newRow("category -") << "DefaultCategory" << "-" << "CatEdit" << "" << "-";
    QTest::newRow("require yes") << "RequireCategory" << "yes" << "cbRequireCat" << "1" << "1";
    QTest::newRow("require absent") << "RequireCategory" << kAbsent << "cbRequireCat" << "0" << "0";
    // The two tick boxes differ when their key is absent: refunds starts ticked, the required
    // category does not. OK writes the state out in both cases.
    QTest::newRow("refunds absent") << "CategoryRefunds" << kAbsent << "cbCategoryRefunds" << "1" << "1";
    QTest::newRow("refunds false") << "CategoryRefunds" << "false" << "cbCategoryRefunds" << "0" << "0";
    QTest::newRow("initial entry") << "InitialEntry" << "Carried over" << "InitialEntryEdit"
                                   << "Carried over" << "Carried over";
    QTest::newRow("initial entry absent") << "InitialEntry" << kAbsent << "InitialEntryEdit" << ""
                                          << kAbsent;
}

void TestPrefs::shownAndStored()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, control);
    QFETCH(QString, shown);
    QFETCH(QString, stored);

    TSettingsList &list = FSettings->List();
    // An empty value takes the key out of the list, which is how a row asks for an absent setting.
    list.SetValue(key, value == kAbsent ? QString() : value);
    QString seen;
    Run([&](QWidget *dlg) {
        // Read before OK is pressed, as the control is what the user sees, and compared after
        // Run() has returned.
        seen = Shown(dlg, control);
        QTest::mouseClick(Child<QPushButton>(dlg, "btnOK"), Qt::LeftButton);
        QVERIFY(!dlg->isVisible());
    });
    QCOMPARE(seen, shown);
    // "key=value" in the expectation names another key than the row's.
    QString checkKey = key, checkValue = stored;
    // "AutoBackupDate=18991230" gives the key AutoBackupDate and the value 18991230. Only the
    // first "=" splits, so a value may contain another.
    if (stored.contains(QLatin1Char('='))) {
        checkKey = stored.section(QLatin1Char('='), 0, 0);
        checkValue = stored.section(QLatin1Char('='), 1);
    }
    QCOMPARE(Stored(list, checkKey), checkValue);
    // Showing and storing an unchanged setting must not raise a question or a warning.
    QCOMPARE(FPrompts->count(), 0);
}

void TestPrefs::edited_data()
{
    // A control changed by the user, and what OK stores.
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("input");   // text typed; "toggle" for a tick box; a number for the spin box
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("stored");

    QTest::newRow("category trimmed") << "CatEdit" << "  Gas  " << "DefaultCategory" << "Gas";
    // Blanks are trimmed before the test for empty, so three spaces count as no category.
    QTest::newRow("category blank") << "CatEdit" << "   " << "DefaultCategory" << "-";
    QTest::newRow("dir emptied") << "BackupDirEdit" << "" << "AutoBackupDir" << kAbsent;
    // A single character passes without a folder check, so no such folder has to exist.
    QTest::newRow("dir one character") << "BackupDirEdit" << " x " << "AutoBackupDir" << "x";
    QTest::newRow("initial entry trimmed") << "InitialEntryEdit" << " Opening " << "InitialEntry"
                                           << "Opening";
    QTest::newRow("initial entry emptied") << "InitialEntryEdit" << "" << "InitialEntry" << kAbsent;
    QTest::newRow("count") << "BackupCountSpin" << "7" << "BackupCount" << "7";
    QTest::newRow("count zero") << "BackupCountSpin" << "0" << "BackupCount" << "0";
    QTest::newRow("require ticked") << "cbRequireCat" << "toggle" << "RequireCategory" << "1";
    QTest::newRow("refunds cleared") << "cbCategoryRefunds" << "toggle" << "CategoryRefunds" << "0";
    QTest::newRow("date unticked") << "dtpBackupDate" << "toggle" << "AutoBackupDate" << "18991230";
    QTest::newRow("date picked") << "dtpBackupDate" << "2026-07-04" << "AutoBackupDate" << "20260704";
}

void TestPrefs::edited()
{
    QFETCH(QString, control);
    QFETCH(QString, input);
    QFETCH(QString, key);
    QFETCH(QString, stored);

    // The folder "." is accepted by the check, so OK can close the dialog. The date makes the
    // picker start ticked, so a single toggle unticks it, and a picked date is stored without
    // ticking it first.
    FSettings->SetBackupDir(QStringLiteral("."));
    FSettings->SetBackupDate(FromQDate(QDate(2026, 4, 1)));
    Run([&](QWidget *dlg) {
        QWidget *w = dlg->findChild<QWidget *>(control);
        QVERIFY(w);
        if (auto *e = qobject_cast<QLineEdit *>(w)) {
            Retype(e, input);
        } else if (auto *c = qobject_cast<QCheckBox *>(w)) {
            QTest::mouseClick(c, Qt::LeftButton);
        } else if (auto *s = qobject_cast<QSpinBox *>(w)) {
            // The old number is removed first, or the typed digits would be added to it.
            s->selectAll();
            QTest::keyClick(s, Qt::Key_Backspace);
            QTest::keyClicks(s, input);
        } else if (auto *d = qobject_cast<TDatePicker *>(w)) {
            // Only the tick is worked by the mouse. A date is set through the edit, because typing
            // one would depend on the display format.
            if (input == QLatin1String("toggle"))
                QTest::mouseClick(d->checkBox(), Qt::LeftButton);
            else
                d->edit()->setDate(QDate::fromString(input, Qt::ISODate));
        }
        QTest::mouseClick(Child<QPushButton>(dlg, "btnOK"), Qt::LeftButton);
        QVERIFY(!dlg->isVisible());
    });
    QCOMPARE(Stored(FSettings->List(), key), stored);
}

void TestPrefs::missingFolderWarns()
{
    const QString missing = FDir->filePath(QStringLiteral("no-such-folder"));
    // Backups must be on, because the folder is not checked while the date is unticked and the
    // count is 0.
    FSettings->SetBackupCount(3);
    const QStringList before = FSettings->List().Lines();
    bool stillOpen = false, focusInBox = false, overDialog = false;
    Run([&](QWidget *dlg) {
        QApplication::setActiveWindow(dlg);
        Retype(Child<QLineEdit>(dlg, "BackupDirEdit"), missing);
        // A second change, valid in itself, shows that a refused OK stores nothing at all, not
        // just no folder.
        Retype(Child<QLineEdit>(dlg, "CatEdit"), QStringLiteral("Changed"));
        QTest::mouseClick(Child<QPushButton>(dlg, "btnOK"), Qt::LeftButton);
        // The state is noted while the dialog is open, since Run() cancels it as soon as this
        // function returns.
        stillOpen = dlg->isVisible();
        focusInBox = dlg->focusWidget() == Child<QLineEdit>(dlg, "BackupDirEdit");
        // The count is tested first, so last() is only asked when there is a prompt. The owner
        // must be the dialog, or the warning could open behind it.
        overDialog = FPrompts->count() == 1 && FPrompts->last().owner == dlg;
    });
    QVERIFY(stillOpen);
    QVERIFY(focusInBox);
    QCOMPARE(FPrompts->count(), 1);
    QCOMPARE(FPrompts->last().text, QStringLiteral("Backup directory does not exist."));
    QCOMPARE(FPrompts->last().caption, QStringLiteral("Backup Directory"));
    QCOMPARE(FPrompts->last().type, TMsgDlgType::mtWarning);
    QVERIFY(overDialog);
    QCOMPARE(FSettings->List().Lines(), before);
}

void TestPrefs::folderCheckSkipped_data()
{
    QTest::addColumn<QString>("dir");
    QTest::addColumn<bool>("dateTicked");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("stored");

    const QString missing = QStringLiteral("/no/such/folder/anywhere");
    QTest::newRow("empty") << "" << true << 10 << kAbsent;
    QTest::newRow(".") << "." << true << 10 << ".";
    QTest::newRow("one character") << "z" << true << 10 << "z";
    // With the date unticked and a count of 0 no backup would be made, so the folder is stored
    // although it does not exist.
    QTest::newRow("missing, backups off") << missing << false << 0 << missing;
    // The data function runs before init() has made the folder, so the rows carry a mark that the
    // test replaces with the real path.
    QTest::newRow("existing") << "<temp>" << true << 10 << "<temp>";
}

void TestPrefs::folderCheckSkipped()
{
    QFETCH(QString, dir);
    QFETCH(bool, dateTicked);
    QFETCH(int, count);
    QFETCH(QString, stored);
    dir.replace(QStringLiteral("<temp>"), FDir->path());
    stored.replace(QStringLiteral("<temp>"), FDir->path());

    // 0 is the stored form of an unticked date.
    FSettings->SetBackupDate(dateTicked ? FromQDate(QDate(2026, 4, 1)) : 0);
    FSettings->SetBackupCount(count);
    Run([&](QWidget *dlg) {
        Retype(Child<QLineEdit>(dlg, "BackupDirEdit"), dir);
        QTest::mouseClick(Child<QPushButton>(dlg, "btnOK"), Qt::LeftButton);
        QVERIFY(!dlg->isVisible());
    });
    QCOMPARE(FPrompts->count(), 0);
    QCOMPARE(Stored(FSettings->List(), QStringLiteral("AutoBackupDir")), stored);
}

void TestPrefs::cancelWritesNothing_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("Cancel") << false;
    QTest::newRow("Esc") << true;
}

void TestPrefs::cancelWritesNothing()
{
    QFETCH(bool, escape);
    // Even a date stamp that OK would rewrite stays as it was.
    FSettings->List().SetValue(QStringLiteral("AutoBackupDate"), QStringLiteral("20260401123000"));
    // Taken after the long stamp is set, so the comparison at the end would notice even a stamp
    // shortened to its day.
    const QStringList before = FSettings->List().Lines();
    Run([&](QWidget *dlg) {
        Retype(Child<QLineEdit>(dlg, "BackupDirEdit"), FDir->path());
        Retype(Child<QLineEdit>(dlg, "CatEdit"), QStringLiteral("Gas"));
        Retype(Child<QLineEdit>(dlg, "InitialEntryEdit"), QString());
        QTest::mouseClick(Child<QCheckBox>(dlg, "cbRequireCat"), Qt::LeftButton);
        QTest::mouseClick(Child<TDatePicker>(dlg, "dtpBackupDate")->checkBox(), Qt::LeftButton);
        // Both ways out must act alike. Escape is sent to an edit box, where a user's focus is
        // likely to be, and has to reach the dialog from there.
        if (escape)
            QTest::keyClick(Child<QLineEdit>(dlg, "CatEdit"), Qt::Key_Escape);
        else
            QTest::mouseClick(Child<QPushButton>(dlg, "btnCancel"), Qt::LeftButton);
        QVERIFY(!dlg->isVisible());
    });
    // Compares all the lines, so an added, removed or rewritten key is found as well as a changed
    // value.
    QCOMPARE(FSettings->List().Lines(), before);
}

void TestPrefs::resetThenCancelKeepsReset()
{
    // 123 is set for each column so that the reset has something to undo.
    for (int i = 0; i < 8; ++i)
        FSettings->SetColWidth(i, 123);
    int calls = 0;
    // Stands in for the window's AssignDefaultColWidths.
    auto reset = [&] {
        ++calls;
        // Writes to the settings at once, not through the dialog's controls, so the later Cancel
        // has nothing to take back.
        FSettings->StoreDefaultColWidths();
    };
    Run(
        [&](QWidget *dlg) {
            QTest::mouseClick(Child<QPushButton>(dlg, "btnResetCols"), Qt::LeftButton);
            QVERIFY(dlg->isVisible());  // the reset does not close the dialog
            QTest::mouseClick(Child<QPushButton>(dlg, "btnCancel"), Qt::LeftButton);
        },
        reset);
    // Exactly one call: neither closing the dialog nor Cancel may run the reset again.
    QCOMPARE(calls, 1);
    for (int i = 0; i < 8; ++i)
        QCOMPARE(FSettings->GetColWidth(i), TSettings::kDefaultColWidths[i]);
}

void TestPrefs::backupDirChooser_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("answer");  // empty: the chooser is cancelled
    QTest::addColumn<QString>("asked");
    QTest::addColumn<QString>("after");

    const QString appDir = QCoreApplication::applicationDirPath();
    QTest::newRow("empty box starts in the program's folder") << "" << "/chosen" << appDir << "/chosen";
    // The start folder is passed on as typed. The fake does not look at the disk, so the path need
    // not exist.
    QTest::newRow("box text is the start") << "/var/backups" << "/chosen" << "/var/backups" << "/chosen";
    QTest::newRow("cancelled leaves the box") << "/var/backups" << "" << "/var/backups"
                                              << "/var/backups";
}

void TestPrefs::backupDirChooser()
{
    QFETCH(QString, box);
    QFETCH(QString, answer);
    QFETCH(QString, asked);
    QFETCH(QString, after);

    // Nothing is handed to the dialog: creating the fake is enough for it to answer, so it must
    // live until Run() has returned.
    FakeFileDialogs dialogs;
    dialogs.answers << answer;
    QString shown;
    Run([&](QWidget *dlg) {
        Retype(Child<QLineEdit>(dlg, "BackupDirEdit"), box);
        QTest::mouseClick(Child<QPushButton>(dlg, "btnBackupDir"), Qt::LeftButton);
        // Read while the dialog is open, because Run() closes it with Cancel and nothing is
        // stored.
        shown = Child<QLineEdit>(dlg, "BackupDirEdit")->text();
    });
    // The fake notes the kind of dialog and its start folder as one text, such as
    // "folder:/var/backups". Comparing whole lists also shows that it was opened just once.
    QCOMPARE(dialogs.asked, QStringList{QStringLiteral("folder:") + asked});
    QCOMPARE(dialogs.titles, QStringList{QStringLiteral("Backup Directory")});
    QCOMPARE(shown, after);
}

void TestPrefs::websiteOpensAddress()
{
    // Takes the place of the desktop, so the address is recorded and no browser opens.
    FakeShell shell;
    Run([&](QWidget *dlg) {
        QTest::mouseClick(Child<QPushButton>(dlg, "btnWebsite"), Qt::LeftButton);
        // Opening the page leaves the dialog as it is; Run() then closes it.
        QVERIFY(dlg->isVisible());
    });
    const QString address = TPrefsForm::WebsiteAddress();
    QCOMPARE(shell.openedUrls, QStringList{address});
    QVERIFY(!address.isEmpty());
    // Without a web address built in, it is the user guide, which must exist.
    const QUrl url(address);
    // Only a local address can be checked on disk. A web address passes here once it is known not
    // to be empty.
    if (url.isLocalFile())
        QVERIFY2(QFileInfo(url.toLocalFile()).isFile(), qPrintable(address));
}

QTEST_MAIN(TestPrefs)
#include "tst_prefs.moc"
