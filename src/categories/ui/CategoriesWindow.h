// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The "Categories" window: every category name the register uses (also the
// items of multi-category cells) with its number of entries and its total,
// sortable by any column; "&Rename..." gives one name a new one and "&Merge
// Into..." joins the chosen names into another one in use, in every cell
// that names them. Each is one undo step with one save. The window is not
// modal and follows the register as it changes.
#include "categories/CategoryNames.h"
#include "support/ui/CommandRunner.h"

#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;
class QTreeWidget;
class TTableFollower;
class TRegisterDoc;

// Told after a rename or merge: the names that went and the one they became.
using TCategoryRenamed = std::function<void(const QStringList &from, const QString &to)>;

// Opens the window over owner, or brings the open one to the front. guard
// goes before the table does (the grid's model): the window closes with it.
void ShowCategoriesWindow(QWidget *owner, TRegisterDoc &doc, QObject *guard, TCommandRunner run,
                          TCategoryRenamed renamed);

class TCategoriesWindow : public QWidget {
    Q_OBJECT
public:
    TCategoriesWindow(QWidget *owner, TRegisterDoc &doc, QObject *guard, TCommandRunner run,
                      TCategoryRenamed renamed);
    ~TCategoriesWindow() override;

    // Reads the names again now.
    void Refresh();
    // The names chosen in the list.
    QStringList SelectedNames() const;
    void SelectNames(const QStringList &names);

    // The commands, with the new name already given (the buttons ask for it).
    // Throw EConvertError when the name cannot be used.
    void RenameTo(const QString &newName);
    void MergeInto(const QString &target);

    void RenameClick();
    void MergeClick();

    QTreeWidget *List = nullptr;
    QLabel *SummaryLabel = nullptr;
    QPushButton *btnRename = nullptr, *btnMerge = nullptr, *btnClose = nullptr;

private:
    void UpdateButtons();
    void Apply(QStringList from, QString to, const QString &stepName);

    TRegisterDoc &FDoc;
    TTableFollower *FFollower = nullptr;
    TCommandRunner FRun;
    TCategoryRenamed FRenamed;
    std::vector<TCategoryUse> FNames;
};
