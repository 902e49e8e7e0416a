#include "TestSupport.h"
#include <QFile>
#include <QSettings>
#include <QtTest>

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
    if (!FAnswers.isEmpty())
        return FAnswers.takeFirst();
    switch (CancelButton(buttons)) {
    case mbOK: return TModalResult::mrOk;
    case mbYes: return TModalResult::mrYes;
    case mbNo: return TModalResult::mrNo;
    case mbCancel: break;
    }
    return TModalResult::mrCancel;
}

FakeShell::FakeShell() { Shell::setInstance(this); }
FakeShell::~FakeShell() { Shell::setInstance(nullptr); }
bool FakeShell::OpenFile(const QString &path, QObject *)
{
    openedFiles.append(path);
    return true;
}
bool FakeShell::OpenUrl(const QString &address, QObject *)
{
    openedUrls.append(address);
    return true;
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
    store.sync();
}
