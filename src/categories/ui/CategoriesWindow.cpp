// SPDX-License-Identifier: GPL-3.0-or-later
#include "categories/ui/CategoriesWindow.h"

#include "register/RegisterDoc.h"
#include "register/TableFollower.h"
#include "reports/Categories.h"
#include "shell/ui/WindowPlacement.h"
#include "support/AppError.h"
#include "support/ui/Named.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

enum { kNameCol = 0, kEntriesCol = 1, kTotalCol = 2 };
constexpr int kSortRole = Qt::UserRole + 1;

// A row that sorts its numbers as numbers and its names in the reports' order.
class TNameItem : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    bool operator<(const QTreeWidgetItem &other) const override
    {
        const int col = treeWidget() ? treeWidget()->sortColumn() : 0;
        if (col == kNameCol)
            return CompareCategoryNames(text(0), other.text(0)) < 0;
        return data(col, kSortRole).toLongLong() < other.data(col, kSortRole).toLongLong();
    }
};

QString CountText(int n) { return QLocale().toString(n); }

} // namespace

void ShowCategoriesWindow(QWidget *owner, TRegisterDoc &doc, QObject *guard, TCommandRunner run,
                          TCategoryRenamed renamed)
{
    ShowWindowOf<TCategoriesWindow>(owner, [&] { return new TCategoriesWindow(owner, doc, guard, run, std::move(renamed)); });
}

TCategoriesWindow::TCategoriesWindow(QWidget *owner, TRegisterDoc &doc, QObject *guard, TCommandRunner run,
                                     TCategoryRenamed renamed)
    : QWidget(owner, Qt::Window), FDoc(doc), FRun(run), FRenamed(std::move(renamed))
{
    setObjectName(QStringLiteral("CategoriesWindow"));
    setWindowTitle(QStringLiteral("Categories"));

    auto *listLabel = new QLabel(QStringLiteral("Categories &in use:"), this);
    List = Named(new QTreeWidget(this), "CategoryList");
    List->setAccessibleName(QStringLiteral("Categories in use"));
    List->setColumnCount(3);
    List->setHeaderLabels({QStringLiteral("Category"), QStringLiteral("Entries"), QStringLiteral("Total")});
    List->setRootIsDecorated(false);
    List->setUniformRowHeights(true);
    List->setSelectionMode(QAbstractItemView::ExtendedSelection);
    List->setSortingEnabled(true);
    List->sortByColumn(kNameCol, Qt::AscendingOrder);
    List->header()->setSectionResizeMode(kNameCol, QHeaderView::Stretch);
    List->header()->setStretchLastSection(false);
    List->headerItem()->setTextAlignment(kEntriesCol, Qt::AlignRight | Qt::AlignVCenter);
    List->headerItem()->setTextAlignment(kTotalCol, Qt::AlignRight | Qt::AlignVCenter);
    listLabel->setBuddy(List);
    SummaryLabel = Named(new QLabel(this), "SummaryLabel");

    btnRename = Named(new QPushButton(QStringLiteral("&Rename..."), this), "btnRename");
    btnMerge = Named(new QPushButton(QStringLiteral("&Merge Into..."), this), "btnMerge");
    btnClose = Named(new QPushButton(QStringLiteral("Cl&ose"), this), "btnClose");
    btnRename->setToolTip(QStringLiteral("Gives the chosen category a new name in every entry that names it"));
    btnMerge->setToolTip(QStringLiteral("Joins the chosen categories into another category in use"));
    for (QPushButton *b : {btnRename, btnMerge, btnClose})
        b->setAutoDefault(false);
    run.Connect(btnRename, &QPushButton::clicked, this, &TCategoriesWindow::RenameClick);
    run.Connect(btnMerge, &QPushButton::clicked, this, &TCategoriesWindow::MergeClick);
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, &QWidget::close);
    connect(List, &QTreeWidget::itemSelectionChanged, this, &TCategoriesWindow::UpdateButtons);
    connect(List, &QTreeWidget::itemActivated, this, [this] { FRun([this] { RenameClick(); }); });

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(SummaryLabel, 1);
    buttons->addWidget(btnRename);
    buttons->addWidget(btnMerge);
    buttons->addWidget(btnClose);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(listLabel);
    lay->addWidget(List, 1);
    lay->addLayout(buttons);

    // Only the category and the amounts change the list.
    FFollower = new TTableFollower(doc.Table(), guard, this);
    FFollower->FirstCol = colCat;
    FFollower->LastCol = colDeposit;
    FFollower->Settled = [this] { Refresh(); };
    FFollower->Gone = [this] {
        hide();
        deleteLater();
    };
    resize(560, 480);
    Refresh();
    if (List->topLevelItemCount() > 0)
        List->setCurrentItem(List->topLevelItem(0));
}

TCategoriesWindow::~TCategoriesWindow() = default;

void TCategoriesWindow::Refresh()
{
    if (!FFollower->Table())
        return;
    const QStringList selected = SelectedNames();
    FNames = CategoriesInUse(*FFollower->Table());
    List->setSortingEnabled(false);
    List->clear();
    QList<QTreeWidgetItem *> items;
    items.reserve(qsizetype(FNames.size()));
    for (const TCategoryUse &c : FNames) {
        auto *item = new TNameItem;
        item->setText(kNameCol, c.name);
        item->setText(kEntriesCol, CountText(c.entries));
        item->setData(kEntriesCol, kSortRole, c.entries);
        item->setText(kTotalCol, AmountText(c.total));
        item->setData(kTotalCol, kSortRole, qlonglong(c.total));
        item->setTextAlignment(kEntriesCol, Qt::AlignRight | Qt::AlignVCenter);
        item->setTextAlignment(kTotalCol, Qt::AlignRight | Qt::AlignVCenter);
        items.append(item);
    }
    List->addTopLevelItems(items);
    List->setSortingEnabled(true);
    // The number columns as wide as their widest text, with room between them.
    const QFontMetrics fm(List->font());
    const int gap = fm.horizontalAdvance(QStringLiteral("0000"));
    int entriesWidth = fm.horizontalAdvance(QStringLiteral("Entries")), totalWidth = fm.horizontalAdvance(QStringLiteral("Total"));
    for (const QTreeWidgetItem *item : items) {
        entriesWidth = std::max(entriesWidth, fm.horizontalAdvance(item->text(kEntriesCol)));
        totalWidth = std::max(totalWidth, fm.horizontalAdvance(item->text(kTotalCol)));
    }
    List->header()->resizeSection(kEntriesCol, entriesWidth + gap);
    List->header()->resizeSection(kTotalCol, totalWidth + gap);
    SelectNames(selected);
    SummaryLabel->setText(FNames.size() == 1 ? QStringLiteral("1 category")
                                             : QStringLiteral("%1 categories").arg(CountText(int(FNames.size()))));
    UpdateButtons();
}

QStringList TCategoriesWindow::SelectedNames() const
{
    QStringList names;
    for (QTreeWidgetItem *item : List->selectedItems())
        names << item->text(kNameCol);
    return names;
}

void TCategoriesWindow::SelectNames(const QStringList &names)
{
    List->clearSelection();
    for (int i = 0; i < List->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = List->topLevelItem(i);
        for (const QString &n : names)
            if (CompareCategoryNames(item->text(kNameCol), n) == 0) {
                item->setSelected(true);
                List->setCurrentItem(item, 0, QItemSelectionModel::Select);
            }
    }
}

void TCategoriesWindow::UpdateButtons()
{
    const qsizetype chosen = List->selectedItems().size();
    btnRename->setEnabled(chosen == 1);
    btnMerge->setEnabled(chosen >= 1 && qsizetype(FNames.size()) > chosen);
}

void TCategoriesWindow::Apply(QStringList from, QString to, const QString &stepName)
{
    if (!FFollower->Table())
        return;
    const TCategoryRename plan = PlanCategoryRename(*FFollower->Table(), from, to);
    FDoc.ReplaceColumnCells(colCat, plan.rows, plan.texts, stepName);
    if (FRenamed)
        FRenamed(from, to);
    Refresh();
    SelectNames({to});
}

void TCategoriesWindow::RenameTo(const QString &newName)
{
    const QStringList from = SelectedNames();
    if (from.size() != 1)
        return;
    const QString to = newName.trimmed();
    const QString problem = CategoryNameProblem(to);
    if (!problem.isEmpty())
        throw EConvertError(problem);
    if (to == from.front())
        return;
    for (const TCategoryUse &c : FNames)
        if (CompareCategoryNames(c.name, to) == 0 && CompareCategoryNames(c.name, from.front()) != 0)
            throw EConvertError(QStringLiteral("\"%1\" is already a category in use. To join \"%2\" into it, "
                                               "use Merge Into.")
                                    .arg(c.name, from.front()));
    Apply(from, to, QStringLiteral("Rename Category"));
}

void TCategoriesWindow::MergeInto(const QString &target)
{
    const QStringList from = SelectedNames();
    if (from.isEmpty())
        return;
    const auto it = std::find_if(FNames.begin(), FNames.end(),
                                 [&](const TCategoryUse &c) { return CompareCategoryNames(c.name, target) == 0; });
    if (it == FNames.end())
        throw EConvertError(QStringLiteral("\"%1\" is not a category in use.").arg(target));
    QStringList others;
    for (const QString &n : from)
        if (CompareCategoryNames(n, target) != 0)
            others << n;
    if (others.isEmpty())
        return;
    const QString to = it->name;   // a copy: the list is read again meanwhile
    Apply(others, to, QStringLiteral("Merge Categories"));
}

void TCategoriesWindow::RenameClick()
{
    const QStringList from = SelectedNames();
    if (from.size() != 1)
        return;
    bool ok = false;
    const QString name = QInputDialog::getText(this, QStringLiteral("Rename Category"),
                                               QStringLiteral("New name for \"%1\":").arg(from.front()),
                                               QLineEdit::Normal, from.front(), &ok);
    if (ok)
        RenameTo(name);
}

void TCategoriesWindow::MergeClick()
{
    const QStringList from = SelectedNames();
    if (from.isEmpty())
        return;
    QDialog dlg(this);
    dlg.setObjectName(QStringLiteral("MergeDialog"));
    dlg.setWindowTitle(QStringLiteral("Merge Categories"));
    auto *target = Named(new QComboBox(&dlg), "cbTarget");
    target->setAccessibleName(QStringLiteral("Category to merge into"));
    for (const TCategoryUse &c : FNames)
        if (!from.contains(c.name))
            target->addItem(c.name);
    auto *form = new QFormLayout;
    auto *what = new QLabel(from.size() == 1 ? QStringLiteral("Merge \"%1\" into:").arg(from.front())
                                             : QStringLiteral("Merge %1 categories into:").arg(from.size()),
                            &dlg);
    form->addRow(what);
    auto *label = new QLabel(QStringLiteral("&Category:"), &dlg);
    label->setBuddy(target);
    form->addRow(label, target);
    auto *box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    box->button(QDialogButtonBox::Ok)->setText(QStringLiteral("&Merge"));
    connect(box, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    auto *lay = new QVBoxLayout(&dlg);
    lay->addLayout(form);
    lay->addWidget(box);
    if (dlg.exec() == QDialog::Accepted && target->count() > 0)
        MergeInto(target->currentText());
}
