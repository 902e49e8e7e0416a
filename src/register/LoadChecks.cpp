// SPDX-License-Identifier: GPL-3.0-or-later
// What a load checks beyond reading the entries: a path that leads to no
// file, a file that a save would not write back as it stands (asked about,
// and kept whole before its first save), and a folder where no save can be
// made.
#include "register/RegisterDoc.h"
#include "register/KeptCopy.h"
#include "support/AppError.h"
#include "support/FailureReason.h"
#include "support/MsgDlg.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

QString TRegisterDoc::UnreachableReason(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st;
    if (::lstat(name.constData(), &st) != 0)
        return QString();  // nothing there
    errno = 0;
    if (::stat(name.constData(), &st) == 0 || errno == ENOENT)
        return QString();  // reachable, or a link to a file not (yet) there
    return SystemReason(errno);
}

bool TRegisterDoc::AskToOpenOddFile(const QString &file, const TRegisterOddities &odd) const
{
    QString text = file + QStringLiteral("\r\n")
                   + QStringLiteral("This file holds text that Ledgerbox would not save as it stands:");
    if (odd.endedAtNul)
        text += QStringLiteral("\r\n- The text ends at a NUL byte after line %1; a save would drop everything "
                               "after it.")
                    .arg(odd.nulAfterLine);
    if (odd.oddByte)
        text += QStringLiteral("\r\n- The file ends in half a character; a save would drop its last byte.");
    if (odd.controlLine > 0)
        text += QStringLiteral("\r\n- Line %1 holds control characters that a save would drop.")
                    .arg(odd.controlLine);
    if (odd.fieldsLine > 0) {
        if (odd.fields > kRegisterCols)
            text += QStringLiteral("\r\n- Line %1 has more than 8 fields; a save would keep only the first 8.")
                        .arg(odd.fieldsLine);
        else
            text += QStringLiteral("\r\n- Line %1 has %2 of the 8 fields of an entry; a save would write it "
                                   "as an entry of 8.")
                        .arg(odd.fieldsLine)
                        .arg(odd.fields);
    }
    text += QStringLiteral("\r\n") + QStringLiteral("If you open it, its first save keeps the whole file as it is "
                                                    "now in a copy beside it.")
            + QStringLiteral("\r\n") + QStringLiteral("Open it anyway?");
    return ConfirmYesNoDefaultNo(text, QStringLiteral("Not a Ledgerbox Register"), Owner());
}

void TRegisterDoc::KeepOriginalIfAsked(const QString &target)
{
    if (FKeepOriginalOf.isEmpty() || FKeepOriginalOf != target)
        return;
    if (QFileInfo(target).isFile()) {
        // Throws, naming the copy, when it cannot be made: then nothing is saved.
        const QString copy = KeepCopyBeside(target, target, QStringLiteral("original"));
        const QString said = QStringLiteral("The file as it was before this save is kept in %1").arg(copy);
        FView->ShowStatus(said);
        InfoMsg(target + QStringLiteral("\r\n") + said + QLatin1Char('.'), QStringLiteral("Original Kept"),
                Owner());
    }
    FKeepOriginalOf.clear();
}

void TRegisterDoc::CheckSaveable(const QString &file)
{
    // A save writes a temporary file in the register's folder and renames
    // it over the register.
    const QString folder = QFileInfo(file).absolutePath();
    errno = 0;
    if (::access(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0) {
        FSaveProblem.clear();
        return;
    }
    FSaveProblem = QStringLiteral("cannot be saved in this folder: %1").arg(SystemReason(errno));
}
