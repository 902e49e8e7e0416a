// SPDX-License-Identifier: GPL-3.0-or-later
#include "register/ui/ReconcileStatus.h"
#include "register/ui/FiguresLabel.h"
#include "register/Reconcile.h"
#include "register/RegisterDoc.h"
#include "shell/StatementStore.h"
#include "support/AppError.h"
#include "support/MsgDlg.h"
#include "register/ui/RegisterDelegate.h"
#include "support/ui/MenuItem.h"

#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Compares the register's cleared balance with a bank statement's ending balance in a status bar
// label, and asks for that ending balance in a small dialog. Table notifications lead to Schedule,
// which queues a single Update for a later turn of the event loop. Update writes what Text builds
// from the table's cleared sum and the statement balance cached for the current file path. The
// menu command stores a new balance, then discards the cached path so that the next read fetches
// it again.
const QString kCaption = QStringLiteral("Statement Balance");

// Asks for the balance; empty text clears it, other text must read as an amount.
class TStatementDialog : public QDialog {
public:
    TStatementDialog(QWidget *owner, const QString &file, const QString &current) : QDialog(owner)
    {
        setObjectName(QStringLiteral("StatementDialog"));
        setWindowTitle(kCaption);
        auto *lay = new QVBoxLayout(this);
        auto *label = new QLabel(QStringLiteral("Ending &balance on the bank statement for %1:").arg(file), this);
        label->setWordWrap(true);
        FEdit = new QLineEdit(current, this);
        FEdit->setObjectName(QStringLiteral("BalanceEdit"));
        FEdit->selectAll();
        label->setBuddy(FEdit);
        auto *note = new QLabel(QStringLiteral("Leave the box empty to remove the balance."), this);
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        lay->addWidget(label);
        lay->addWidget(FEdit);
        lay->addWidget(note);
        lay->addWidget(buttons);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        setMinimumWidth(fontMetrics().averageCharWidth() * 50);
    }

    // Set and Value are the dialog's result and count only after it was accepted. Set false means
    // the balance is to be removed, and Value then stays 0.
    bool Set = false;
    TAmount Value = 0;

    // Returning without QDialog::accept keeps the dialog open, which is how unreadable text is
    // sent back to the user.
    void accept() override
    {
        QString text = FEdit->text().trimmed();
        if (text.isEmpty()) {
            Set = false;
            QDialog::accept();
            return;
        }
        // Grouping commas are dropped before parsing, so "1,234.50" is read as "1234.50". The
        // warning quotes the box itself, because text has lost its commas by then.
        text.remove(u',');
        TAmount v = 0;
        if (!ParseAmount(text, v)) {
            WarningMsg(QStringLiteral("\"%1\" is not an amount.").arg(FEdit->text().trimmed()), kCaption, this);
            FEdit->setFocus();
            FEdit->selectAll();
            return;
        }
        Set = true;
        Value = RoundToCents(v);
        QDialog::accept();
    }

private:
    QLineEdit *FEdit;
};

} // namespace

TReconcileStatus::TReconcileStatus(QWidget *window, QStatusBar *bar, QMenu *dataMenu, QAction *reconMode,
                                   TRegisterDoc &doc, TCommandRunner run)
    : QObject(window), FWindow(window), FDoc(doc), FReconMode(reconMode)
{
    mmDataStatement = AddMenuItem(dataMenu, window, "mmDataStatement", QStringLiteral("Statement &Balance..."), {},
                                  QStringLiteral("Sets the bank statement's ending balance to reconcile against."));
    run.Connect(mmDataStatement, &QAction::triggered, this, &TReconcileStatus::mmDataStatementClick);

    FLabel = new TFiguresLabel(window);
    FLabel->setObjectName(QStringLiteral("ReconStatus"));
    FLabel->setTextInteractionFlags(Qt::NoTextInteraction);
    FLabel->setContentsMargins(8, 0, 8, 0);
    bar->addPermanentWidget(FLabel);
    FLabel->setVisible(false);
    connect(reconMode, &QAction::toggled, this, [this](bool on) {
        FLabel->setVisible(on);
        if (on)
            Update();
    });
    FDoc.Table().AddObserver(this);
}

// The destructor still uses the document's table, so the document must outlive this object.
TReconcileStatus::~TReconcileStatus() { FDoc.Table().RemoveObserver(this); }

void TReconcileStatus::RowsChanged(int, int, int firstCol, int lastCol)
{
    // An overlap test of the changed columns with colRecon to colDeposit: a change confined to
    // colBalance, for example, does not refresh the label.
    if (lastCol >= colRecon && firstCol <= colDeposit)
        Schedule();
}

void TReconcileStatus::Schedule()
{
    if (FScheduled || !FReconMode->isChecked())
        return;
    // The flag folds a burst of notifications into one refresh: a hundred changes before the event
    // loop runs again give one Update.
    FScheduled = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before Update, so that a change arriving from then on can queue another refresh.
        FScheduled = false;
        Update();
    });
}

void TReconcileStatus::ReadStatement()
{
    const QString path = FDoc.Settings().LastFile();
    // The path is the cache key, so a balance stored for the same path goes unnoticed until
    // FStatementPath is cleared.
    if (path == FStatementPath)
        return;
    FStatementPath = path;
    FHaveStatement = ReadStatementBalance(path, FStatement);
}

QString TReconcileStatus::Text()
{
    ReadStatement();
    const TAmount cleared = ClearedBalance(FDoc.Table());
    QString s = QStringLiteral("Cleared: ") + AmountText(cleared) + QStringLiteral("   Statement: ");
    if (!FHaveStatement)
        return s + QStringLiteral("not set");
    // Statement minus cleared: 500.00 against 480.00 leaves 20.00, and a negative result means
    // that more was cleared than the statement shows.
    const TAmount diff = SubAmounts(FStatement, cleared);
    s += AmountText(FStatement) + QStringLiteral("   Difference: ") + AmountText(diff);
    if (RoundToCents(diff) == 0)
        s += QStringLiteral(" (reconciled)");
    return s;
}

void TReconcileStatus::Update()
{
    // Checked again because the mode may have been turned off between Schedule and the timer.
    if (FReconMode->isChecked())
        FLabel->setText(Text());
}

void TReconcileStatus::mmDataStatementClick()
{
    const QString path = FDoc.Settings().LastFile();
    if (path.isEmpty()) {
        InfoMsg(QStringLiteral("No register is open. The statement balance is kept for each register file, "
                               "so open or create one first."),
                kCaption, FWindow);
        return;
    }
    // While the mode is off nothing refreshes the cache, so it may still belong to an earlier
    // file. The dialog must start from this file's balance.
    ReadStatement();
    TStatementDialog dlg(FWindow, path, FHaveStatement ? AmountText(FStatement) : QString());
    if (dlg.exec() != QDialog::Accepted)
        return;
    // Uses the path taken before the dialog opened, the same one the dialog named to the user.
    if (!StoreStatementBalance(path, dlg.Set, dlg.Value))
        throw AppError(QStringLiteral("The statement balance could not be stored in the settings file."));
    FStatementPath.clear();  // read back what was stored
    ReadStatement();
    Update();
}
