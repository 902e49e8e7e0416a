// SPDX-License-Identifier: GPL-3.0-or-later
// Storing and restoring a real window's placement.
#include "TestSupport.h"
#include "shell/ui/WindowPlacement.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QWidget>
#include <QtTest>
#include <memory>

namespace {

// Names the same organisation and application as Store(), so what SaveWindowSettings writes under
// this key can be checked through Store().
const QString kKey = QStringLiteral("Software\\Corvane\\Ledgerbox");

// Each call opens a fresh QSettings on the same user-scope store. The temporary dies at the end of
// its statement, and its destructor writes out pending changes.
std::unique_ptr<QSettings> Store()
{
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                       QStringLiteral("Corvane"), QStringLiteral("Ledgerbox"));
}

} // namespace

class TestWindowPlacement : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void normalThenMaximized();
    void boundsOffTheScreen();
    void nothingStored();

private:
    QTemporaryDir FConfig;
    QRect FArea;
};

void TestWindowPlacement::initTestCase()
{
    QVERIFY(FConfig.isValid());
    // On Unix, Qt takes the user settings directory from this variable, so it has to be set before
    // the first QSettings exists. Otherwise init() would clear the settings of whoever runs the
    // test.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(FConfig.path()));
    FArea = QGuiApplication::primaryScreen()->availableGeometry();
    // Leaves room for the 320x240 window at offset (30, 20), which needs 350x260.
    QVERIFY(FArea.width() >= 400 && FArea.height() >= 300);
}

void TestWindowPlacement::init()
{
    // Runs before each test function, so nothingStored() starts empty whatever ran earlier.
    auto s = Store();
    s->clear();
}

void TestWindowPlacement::normalThenMaximized()
{
    const QRect bounds(FArea.left() + 30, FArea.top() + 20, 320, 240);
    TSettingsList list;
    list.SetValue(QStringLiteral("LastFile"), QStringLiteral("/x/1.lb"));
    {
        QWidget w;
        w.setGeometry(bounds);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(SaveWindowSettings(kKey, &w, list));
        QCOMPARE(Store()->value(QStringLiteral("Width")).toInt(), 320);
        QCOMPARE(Store()->value(QStringLiteral("Left")).toInt(), bounds.left());
        w.showMaximized();
        // The window system may apply the state later, so this polls; saving too early could still
        // record a normal window.
        QTRY_VERIFY(w.isMaximized());
        QVERIFY(SaveWindowSettings(kKey, &w, list));
    }
    QCOMPARE(Store()->value(QStringLiteral("Maximized")).toInt(), 1);
    // Saving while maximized must keep the normal width, not the width of the screen.
    QCOMPARE(Store()->value(QStringLiteral("Width")).toInt(), 320);

    QWidget next;
    next.resize(200, 100);
    TSettingsList loaded;
    // Differs from the stored path, so the comparison below passes only if loading replaces it.
    loaded.SetValue(QStringLiteral("LastFile"), QStringLiteral("-"));
    QVERIFY(LoadWindowSettings(kKey, &next, loaded));
    QCOMPARE(loaded.Value(QStringLiteral("LastFile")), QStringLiteral("/x/1.lb"));
    next.show();
    QVERIFY(QTest::qWaitForWindowExposed(&next));
    QTRY_VERIFY(next.isMaximized());
    QCOMPARE(next.normalGeometry(), bounds);
    const TWindowPlacement read = ReadWindowPlacement(&next);
    QVERIFY(read.maximized);
    QCOMPARE(read.normalBounds, bounds);
}

void TestWindowPlacement::boundsOffTheScreen()
{
    // Stored on a screen that is no longer there: moved as little as needed.
    {
        auto s = Store();
        // With an available area of x 0 to 1919, the stored left is 2419. The window must come
        // back at 1620, since QRect::right() is left + width - 1: 1620 + 300 - 1 = 1919. The top
        // moves from -50 to 0, and the size stays unchanged.
        s->setValue(QStringLiteral("Left"), FArea.right() + 500);
        s->setValue(QStringLiteral("Top"), FArea.top() - 50);
        s->setValue(QStringLiteral("Width"), 300);
        s->setValue(QStringLiteral("Height"), 200);
        s->setValue(QStringLiteral("Maximized"), 0);
    }
    QWidget w;
    TSettingsList list;
    QVERIFY(LoadWindowSettings(kKey, &w, list));
    QVERIFY(!w.isMaximized());
    QCOMPARE(w.size(), QSize(300, 200));
    QCOMPARE(w.geometry().right(), FArea.right());
    QCOMPARE(w.geometry().top(), FArea.top());
}

void TestWindowPlacement::nothingStored()
{
    QWidget w;
    w.setGeometry(10, 20, 300, 200);
    TSettingsList list;
    // With an empty store the load reports false and must leave the geometry set above untouched.
    QVERIFY(!LoadWindowSettings(kKey, &w, list));
    QCOMPARE(w.geometry(), QRect(10, 20, 300, 200));
    QVERIFY(!w.isMaximized());
}

QTEST_MAIN(TestWindowPlacement)
#include "tst_windowplacement.moc"
