// SPDX-License-Identifier: GPL-3.0-or-later
// A save of the current register never loses what another program wrote:
// the version the user chose to save over is kept first (the rolling backup,
// or a copy beside the register), and a version written while the save ran
// is caught where the new file takes the register's place. There the new file
// is exchanged with the register in one step, and what was swapped out is
// compared with what this document last read or wrote; where the file system
// cannot exchange, the register is looked at once more right before the
// rename. A version that differs is kept as a copy beside the register, and
// the user is told where.
#include "register/KeptCopy.h"
#include "register/RegisterDoc.h"
#include "support/AppError.h"
#include "support/ContentHash.h"
#include "support/Clock.h"
#include "support/FileOps.h"
#include "support/Files.h"
#include "support/MsgDlg.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kConflict = QStringLiteral("conflict");

bool SameBytes(const QString &a, const QString &b)
{
    quint64 ha = 0, hb = 0;
    qint64 sa = 0, sb = 0;
    return HashFileContent(a, ha, sa) && HashFileContent(b, hb, sb) && sa == sb && ha == hb;
}

} // namespace

QString TRegisterDoc::OtherVersionPlace(const QString &target) const
{
    const QString backup = RollingBackupPlace();
    return backup.isEmpty() ? KeptCopyPath(target, kConflict, Clock::instance().now()) : backup;
}

QString TRegisterDoc::KeepOtherVersion(const QString &target, const QString &place)
{
    if (place != RollingBackupPlace())
        return KeepCopyAs(target, target, place, kConflict);
    RollingBackup(true);
    // A backup that could not be made (a full or missing folder) leaves the
    // copy beside the register to keep that version.
    if (SameBytes(target, place))
        return place;
    return KeepCopyBeside(target, target, kConflict);
}

void TRegisterDoc::WriteCurrent(const QString &target, const TFileIdentity &expected,
                                const std::function<void(const TReplaceChecks &)> &write)
{
    FExpected = expected;
    FLastLook = TFileIdentity();
    FChangedLate = false;
    FKeptLate.clear();
    TFileIdentity written;
    TReplaceChecks checks;
    checks.written = &written;
    checks.beforeReplace = [this](const QString &file, bool exchange) { BeforeReplace(file, exchange); };
    checks.replaced = [this, &target](const QString &replaced) { KeepReplaced(target, replaced); };
    write(checks);
    RememberDisk(target, written);

    const QString name = QDir::toNativeSeparators(target);
    if (!FKeptLate.isEmpty()) {
        const QString where = QDir::toNativeSeparators(FKeptLate.join(QStringLiteral(", ")));
        FView->ShowStatus(QStringLiteral("Another program's version of %1 is kept in %2.").arg(name, where));
        WarningMsg(name + QStringLiteral("\r\n")
                       + QStringLiteral("Another program changed this register while Ledgerbox was saving it.")
                       + QStringLiteral("\r\n") + QStringLiteral("Its version is kept in %1.").arg(where),
                   QStringLiteral("Register Changed"), Owner());
    } else if (!FKeptOnPurpose.isEmpty()) {
        FView->ShowStatus(QStringLiteral("The other version of %1 is kept in %2.")
                              .arg(name, QDir::toNativeSeparators(FKeptOnPurpose)));
    }
    FKeptOnPurpose.clear();
}

void TRegisterDoc::BeforeReplace(const QString &target, bool exchange)
{
    FLastLook = TFileIdentity::Of(target);
    FChangedLate = FLastLook.exists && !FExpected.SameContent(FLastLook, target);
    if (!exchange && FChangedLate) {
        // The rename comes next and nothing could bring the version back
        // after it: it is copied now (a failure stops the save).
        FKeptLate.append(KeepCopyBeside(target, target, kConflict));
        FChangedLate = false;
    }
}

void TRegisterDoc::KeepReplaced(const QString &target, const QString &replaced)
{
    const TFileIdentity out = TFileIdentity::Of(replaced);
    // The exchange sets the swapped file's change time; what else changed
    // shows in its inode, size or modification time, and where only the
    // times moved, in its content.
    const bool changed = FChangedLate
                         || (out.exists && !FLastLook.SameAfterRename(out) && !FExpected.SameContent(out, replaced));
    const QByteArray from = QFile::encodeName(replaced);
    if (!changed) {
        ::unlink(from.constData());
        return;
    }
    // Renamed in the same folder: the version is kept without a copy.
    const QString copy = KeptCopyPath(target, kConflict, Clock::instance().now());
    if (TFileOps::instance().RenameNoReplace(replaced, copy)) {
        FKeptLate.append(copy);
        return;
    }
    try {
        FKeptLate.append(KeepCopyBeside(target, replaced, kConflict));
        ::unlink(from.constData());
    } catch (const AppError &) {
        FKeptLate.append(replaced);   // left where it lies, and named
    }
}

void TRegisterDoc::RestoreLock()
{
    if (FLock && FLockPath == FSettings.LastFile())
        FLock->Restore();
}

QString TRegisterDoc::AskWhereAfterMove(const QString &target)
{
    const QString shown = QDir::toNativeSeparators(target);
    QString question = shown + QStringLiteral("\r\n")
                       + QStringLiteral("This register was moved or deleted after Ledgerbox opened it; saving it "
                                        "here would make a second copy.");
    const bool canChoose = bool(ChooseSaveName);
    question += QStringLiteral("\r\n")
                + (canChoose ? QStringLiteral("Save it here again (Yes), choose where to save it (No), or cancel?")
                             : QStringLiteral("Save it here again?"));
    const TModalResult answer =
        canChoose ? ConfirmYesNoCancel(question, QStringLiteral("Register Moved"), Owner())
                  : (ConfirmOkCancel(question, QStringLiteral("Register Moved"), Owner()) ? TModalResult::mrYes
                                                                                          : TModalResult::mrCancel);
    if (answer == TModalResult::mrYes)
        return target;
    if (answer != TModalResult::mrNo)
        throw ECancelled();
    const QString chosen = ChooseSaveName(target);
    if (chosen.isEmpty())
        throw ECancelled();
    return chosen;
}

void TRegisterDoc::StartFileLikeCurrent(const QString &path)
{
    // A new file starts with the bits the register had, so that a private
    // register stays private where it is saved again (a file already there
    // keeps its own, as any save over it does).
    if (!FKnown.exists || PathEntryExists(path))
        return;
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                          mode_t(FKnown.mode & 0777));
    if (fd < 0)
        return;   // the save reports what is wrong there
    (void)::fchmod(fd, mode_t(FKnown.mode));
    ::close(fd);
    RememberDisk(path, TFileIdentity::Of(path));
}

void TRegisterDoc::MoveCurrentTo(const QString &path)
{
    auto lock = std::make_unique<TRegisterLock>();
    if (lock->Take(path) == TRegisterLock::TResult::Taken) {
        FLock = std::move(lock);
        FLockPath = path;
    } else {
        FLock.reset();
        FLockPath.clear();
    }
    FSettings.SetLastFile(path);
    // The user chose to replace what is there (the file dialog asked).
    if (FKnownPath != path)
        RememberDisk(path, TFileIdentity::Of(path));
    FBackupDone = false;
    FView->ShowStatus(path);
    FView->SetAppTitle(QStringLiteral("Ledgerbox ") + BaseFileName(path));
    if (OnFileLoaded)
        OnFileLoaded(path);
}
