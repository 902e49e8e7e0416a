// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Fakes and helpers shared by the tests.
#include "support/Clock.h"
#include "support/MsgDlg.h"
#include "support/Shell.h"
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>

// Records every message and answers questions from a script. Installed for
// the lifetime of the object.
class FakePrompts : public Prompts {
public:
    struct Message {
        QString text;
        QString caption;
        TMsgDlgType type;
        TMsgDlgButtons buttons;
        QObject *owner;
    };

    FakePrompts();
    ~FakePrompts() override;

    TModalResult ShowMsgDialog(const QString &msg, const QString &caption, TMsgDlgType type,
                               TMsgDlgButtons buttons, QObject *owner, int helpContext,
                               const QString &helpFile) override;

    // Answers for the next questions, in order. When the script runs out a
    // question is answered with its cancel button.
    void answer(TModalResult r) { FAnswers.append(r); }
    // An answer for every question with this caption, before the script
    // (for tests about something else than that question).
    void answerAlways(const QString &caption, TModalResult r) { FStanding.insert(caption, r); }
    // Called for every message before it is answered (for checks made at that moment).
    std::function<void(const Message &)> onMessage;

    QList<Message> messages;
    int count() const { return int(messages.size()); }
    const Message &last() const { return messages.last(); }
    void clear() { messages.clear(); FAnswers.clear(); }

private:
    QList<TModalResult> FAnswers;
    QMap<QString, TModalResult> FStanding;
    Prompts *FPrevious = nullptr;
};

class FakeShell : public Shell {
public:
    FakeShell();
    ~FakeShell() override;
    bool OpenFile(const QString &path, QObject *owner) override;
    bool OpenUrl(const QString &address, QObject *owner) override;
    QStringList openedFiles;
    QStringList openedUrls;
    // What OpenFile and OpenUrl answer (false: the desktop could not show it).
    bool opens = true;

private:
    Shell *FPrevious = nullptr;
};

class FakeClock : public Clock {
public:
    explicit FakeClock(const QDateTime &t = QDateTime(QDate(2026, 3, 15), QTime(10, 30)));
    ~FakeClock() override;
    QDateTime now() const override { return FNow; }
    void set(const QDateTime &t) { FNow = t; }
    void setDate(const QDate &d) { FNow = QDateTime(d, QTime(10, 30)); }

private:
    QDateTime FNow;
};

// Points the per-user settings store (XDG_CONFIG_HOME) at a temporary folder
// of this test program, so that tests never touch the user's settings and
// test programs running side by side never share a store. Call it before the
// first use of QSettings; calling it again is harmless.
void UseTemporaryConfig();
// Removes everything from the program's settings store.
void ClearStore();

// A loose guard against quadratic growth at the end of a test function. The
// sanitizer build runs several times slower, so there the guard alone is
// skipped, saying so; the checks before it have run.
#ifdef LEDGERBOX_SANITIZED
#define SPEED_GUARD(cond, msg)                                                                     \
    do {                                                                                           \
        if (false)                                                                                 \
            QVERIFY2(cond, msg);                                                                   \
        QSKIP("Speed guard skipped in the sanitizer build, which runs several times slower (the "  \
              "checks before it passed)");                                                         \
    } while (0)
#else
#define SPEED_GUARD(cond, msg) QVERIFY2(cond, msg)
#endif

// Whole-file helpers.
QByteArray ReadBytes(const QString &path);
void WriteBytes(const QString &path, const QByteArray &bytes);
// Path of a fixture file in tests/fixtures.
QString Fixture(const QString &name);

// File-system helpers for the safety tests.
// Makes a named pipe (in the test's own temporary folder); false on failure.
bool MakePipe(const QString &path);
// A group other than the current one that this user can give a file (any
// group when running as root), or -1 with the reason in `why`.
long long SecondGroup(QString *why = nullptr);
// A symbolic link at `link` to `target` that belongs to another user; needs
// root. False with the reason in `why`.
bool MakeForeignLink(const QString &target, const QString &link, QString *why = nullptr);
// Permission bits (0777) and group of a file, or -1.
int FileMode(const QString &path);
long long FileGroup(const QString &path);
// Sets both; false on failure.
bool SetModeAndGroup(const QString &path, int mode, long long group);
// A character device that behaves as /dev/null: made in `dir` when running
// as root (so that a fault could only ever replace that copy), else the
// system's /dev/null, which a user cannot replace.
QString NullDevice(const QString &dir);

// A run of a program with no display of any kind (QT_QPA_PLATFORM, DISPLAY and
// WAYLAND_DISPLAY removed): its exit code (-1 when it crashed or did not end
// within a minute) and what it wrote.
struct TProgramRun {
    int code = -1;
    QByteArray out;
    QByteArray err;
};
TProgramRun RunProgramWithoutDisplay(const QString &program, const QStringList &args,
                                     const QString &workDir = QString());
