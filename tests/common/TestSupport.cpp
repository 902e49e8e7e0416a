// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestSupport.h"
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QtTest>
#include <cerrno>
#include <cstring>
#include <grp.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

// Stands in for the message boxes, the desktop and the clock during a test, and prepares files
// with unusual modes, groups and types. Each fake makes itself the current instance when
// constructed and clears that instance when destroyed, so two fakes of one kind should not
// overlap. The file helpers call the system directly and report failure by their result, so a test
// can skip what the current user may not do.
FakePrompts::FakePrompts() { Prompts::setInstance(this); }
FakePrompts::~FakePrompts() { Prompts::setInstance(nullptr); }

TModalResult FakePrompts::ShowMsgDialog(const QString &msg, const QString &caption, TMsgDlgType type,
                                        TMsgDlgButtons buttons, QObject *owner, int, const QString &)
{
    Message m{msg, caption, type, buttons, owner};
    messages.append(m);
    if (onMessage)
        onMessage(m);
    if (buttons == TMsgDlgButtons(mbOK))
        return TModalResult::mrOk;
    if (FStanding.contains(caption))
        return FStanding.value(caption);
    if (!FAnswers.isEmpty())
        return FAnswers.takeFirst();
    switch (CancelButton(buttons)) {
    case mbOK: return TModalResult::mrOk;
    case mbYes: return TModalResult::mrYes;
    case mbNo: return TModalResult::mrNo;
    case mbCancel: case mbDefaultNo: break;
    }
    return TModalResult::mrCancel;
}

FakeShell::FakeShell() { Shell::setInstance(this); }
FakeShell::~FakeShell() { Shell::setInstance(nullptr); }
bool FakeShell::OpenFile(const QString &path, QObject *)
{
    openedFiles.append(path);
    return opens;
}
bool FakeShell::OpenUrl(const QString &address, QObject *)
{
    openedUrls.append(address);
    return opens;
}

FakeClock::FakeClock(const QDateTime &t) : FNow(t) { Clock::setInstance(this); }
FakeClock::~FakeClock() { Clock::setInstance(nullptr); }

QByteArray ReadBytes(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

void WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // When the open fails, the check records a test failure and leaves this function before the
    // write.
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    f.write(bytes);
}

QString Fixture(const QString &name) { return QStringLiteral(LB_FIXTURES "/") + name; }

void UseTemporaryConfig()
{
    static QTemporaryDir *dir = nullptr;
    if (dir)
        return;
    dir = new QTemporaryDir;  // lives as long as the test program
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir->path()));
}

void ClearStore()
{
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Corvane"),
                    QStringLiteral("Ledgerbox"));
    store.clear();
    // Writes the cleared store out now, so that a QSettings object made later does not read old
    // values.
    store.sync();
}

bool MakePipe(const QString &path) { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; }

long long SecondGroup(QString *why)
{
    const gid_t current = ::getegid();
    if (::geteuid() == 0) {
        // Root may give any group; take one that exists.
        for (const char *name : {"daemon", "bin", "sys", "adm", "users", "nogroup"})
            if (const struct group *g = ::getgrnam(name); g && g->gr_gid != current)
                return g->gr_gid;
        // Root may also give a group number that has no entry, so any number other than the
        // current one will do.
        return current == 1 ? 2 : 1;
    }
    gid_t groups[256];
    // On an error n is -1, the loop does not run, and the function ends with -1 and the reason.
    const int n = ::getgroups(256, groups);
    for (int i = 0; i < n; ++i)
        if (groups[i] != current)
            return groups[i];
    if (why)
        *why = QStringLiteral("this user belongs to no second group");
    return -1;
}

bool MakeForeignLink(const QString &target, const QString &link, QString *why)
{
    if (::geteuid() != 0) {
        if (why)
            *why = QStringLiteral("only root can make a link that belongs to another user");
        return false;
    }
    const QByteArray l = QFile::encodeName(link);
    // lchown changes the link itself, where chown would follow it and change the target.
    if (::symlink(QFile::encodeName(target).constData(), l.constData()) != 0
        || ::lchown(l.constData(), 65534, 65534) != 0) {
        if (why)
            *why = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    return true;
}

int FileMode(const QString &path)
{
    struct stat st;
    // stat follows symbolic links, so the mode is that of the file a link points to.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

long long FileGroup(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (long long)st.st_gid : -1;
}

bool SetModeAndGroup(const QString &path, int mode, long long group)
{
    const QByteArray p = QFile::encodeName(path);
    // The owner id -1 leaves the owner as it is. The mode is set last because chown may clear the
    // set-user-ID and set-group-ID bits.
    return ::chown(p.constData(), uid_t(-1), gid_t(group)) == 0 && ::chmod(p.constData(), mode_t(mode)) == 0;
}

QString NullDevice(const QString &dir)
{
    if (::geteuid() == 0) {
        const QString path = dir + QStringLiteral("/null");
        // Character device 1, 3 is the null device on Linux. Where even root may not make one, the
        // system's own is used.
        if (::mknod(QFile::encodeName(path).constData(), S_IFCHR | 0666, makedev(1, 3)) == 0)
            return path;
    }
    return QStringLiteral("/dev/null");
}

TProgramRun RunProgramWithoutDisplay(const QString &program, const QStringList &args, const QString &workDir)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        env.remove(QLatin1String(name));
    QProcess p;
    p.setProcessEnvironment(env);
    if (!workDir.isEmpty())
        p.setWorkingDirectory(workDir);
    p.start(program, args);
    TProgramRun r;
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}
