// SPDX-License-Identifier: GPL-3.0-or-later
#include "UiTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPixmap>
#include <QTimer>
#include <QtTest>

// Stands in for the user in window tests. The fake registers itself as the file dialog instance
// for its lifetime and hands out scripted answers in order, while the free functions handle modal
// dialogs, take screenshots and type text.
FakeFileDialogs::FakeFileDialogs() { FileDialogs::setInstance(this); }
FakeFileDialogs::~FakeFileDialogs() { FileDialogs::setInstance(nullptr); }

// With no answers left the dialog counts as cancelled.
QString FakeFileDialogs::Next() { return answers.isEmpty() ? QString() : answers.takeFirst(); }

QString FakeFileDialogs::OpenFile(QWidget *, const QString &title, const QString &startDir, const QString &)
{
    asked.append(QStringLiteral("open:") + startDir);
    titles.append(title);
    return Next();
}

QString FakeFileDialogs::SaveFile(QWidget *, const QString &title, const QString &proposedPath,
                                  const QString &, const QString &)
{
    asked.append(QStringLiteral("save:") + proposedPath);
    titles.append(title);
    return Next();
}

bool FakeFileDialogs::BrowseForFolder(QWidget *, const QString &title, QString &path)
{
    // Logs the start folder now, since path is also the output; a cancel leaves it as it was.
    asked.append(QStringLiteral("folder:") + path);
    titles.append(title);
    const QString a = Next();
    if (a.isEmpty())
        return false;
    path = a;
    return true;
}

// Call it before the code that opens the dialog: the timer keeps firing inside the dialog's own
// event loop.
void WhenModal(const std::function<void(QWidget *)> &fn, int timeoutMs)
{
    auto *timer = new QTimer(qApp);
    auto *clock = new QElapsedTimer;
    clock->start();
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, qApp, [timer, clock, fn, timeoutMs] {
        QWidget *w = QApplication::activeModalWidget();
        if (w && w->isVisible()) {
            // Stopped before fn runs, because fn may spin the event loop and the clock is already
            // deleted.
            timer->stop();
            timer->deleteLater();
            delete clock;
            fn(w);
        } else if (clock->elapsed() > timeoutMs) {
            // Giving up is silent, so the test has to check what fn should have done.
            timer->stop();
            timer->deleteLater();
            delete clock;
        }
    });
    timer->start();
}

void SaveShot(QWidget *w, const QString &name)
{
    const QString dir = qEnvironmentVariable("LB_SHOTS_DIR");
    if (dir.isEmpty() || !QDir().mkpath(dir))
        return;
    w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// Real key events make the box emit textEdited, which setText does not.
void Retype(QLineEdit *edit, const QString &text)
{
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

QPalette DarkPalette()
{
    QPalette p;
    p.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2b));
    p.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
    p.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
    p.setColor(QPalette::AlternateBase, QColor(0x33, 0x33, 0x33));
    p.setColor(QPalette::Text, QColor(0xee, 0xee, 0xee));
    p.setColor(QPalette::Button, QColor(0x3a, 0x3a, 0x3a));
    p.setColor(QPalette::ButtonText, QColor(0xee, 0xee, 0xee));
    p.setColor(QPalette::Highlight, QColor(0x2a, 0x82, 0xda));
    p.setColor(QPalette::HighlightedText, QColor(0xff, 0xff, 0xff));
    for (const QPalette::ColorRole role : {QPalette::Text, QPalette::ButtonText, QPalette::WindowText})
        p.setColor(QPalette::Disabled, role, QColor(0x80, 0x80, 0x80));
    return p;
}
