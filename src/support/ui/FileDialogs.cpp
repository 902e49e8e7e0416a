// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/ui/FileDialogs.h"

#include <QFileDialog>

namespace {
// Shows Qt's file and folder dialogs, each run modally until the user answers, with a cancel
// coming back as empty text or false. Callers reach them through instance(), which follows one
// shared pointer. That pointer starts at the Qt object below and can be switched to another
// implementation.
class QtFileDialogs final : public FileDialogs {
public:
    QString OpenFile(QWidget *owner, const QString &title, const QString &startDir,
                     const QString &filter) override
    {
        QFileDialog dlg(owner, title, startDir, filter);
        dlg.setFileMode(QFileDialog::ExistingFile);
        dlg.setAcceptMode(QFileDialog::AcceptOpen);
        dlg.setOption(QFileDialog::ReadOnly, false);
        dlg.setSizeGripEnabled(true);
        if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
            return QString();
        return dlg.selectedFiles().first();
    }

    QString SaveFile(QWidget *owner, const QString &title, const QString &proposedPath,
                     const QString &filter, const QString &defaultSuffix) override
    {
        QFileDialog dlg(owner, title, QString(), filter);
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        dlg.setFileMode(QFileDialog::AnyFile);
        dlg.setDefaultSuffix(defaultSuffix);
        dlg.setOption(QFileDialog::DontConfirmOverwrite, false);
        dlg.setSizeGripEnabled(true);
        // The dialog was given no start folder, so an absolute proposedPath supplies both folder
        // and name.
        dlg.selectFile(proposedPath);
        if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
            return QString();
        return dlg.selectedFiles().first();
    }

    bool BrowseForFolder(QWidget *owner, const QString &title, QString &path) override
    {
        const QString chosen = QFileDialog::getExistingDirectory(owner, title, path);
        if (chosen.isEmpty())
            return false;
        // Written only after a choice, so a cancel leaves the caller's path as it was.
        path = chosen;
        return true;
    }
};
QtFileDialogs qtDialogs;
FileDialogs *current = &qtDialogs;
} // namespace

FileDialogs &FileDialogs::instance() { return *current; }
// Null falls back to qtDialogs, so instance() can dereference current unchecked; a replacement
// must outlive its use here.
void FileDialogs::setInstance(FileDialogs *dialogs) { current = dialogs ? dialogs : &qtDialogs; }

QString RegisterFileFilter()
{
    return QStringLiteral("Ledgerbox Files (*.lb);;All Files (*)");
}
