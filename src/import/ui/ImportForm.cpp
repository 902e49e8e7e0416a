// SPDX-License-Identifier: GPL-3.0-or-later
#include "import/ui/ImportForm.h"
#include "import/ui/ImportRulesForm.h"
#include "shell/Settings.h"
#include "shell/ui/WindowPlacement.h"
#include "support/AppError.h"
#include "support/Files.h"
#include "support/MsgDlg.h"
#include "support/LineReader.h"
#include "support/Strings.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>
#include <memory>

namespace {

const QString kCaption = QStringLiteral("Import Bank Statement");

enum TPreviewCol { pcTick, pcDate, pcCheckNo, pcDesc, pcCat, pcPayment, pcDeposit, pcNote, pcCount };

struct TPreviewRow {
    TImportEntry entry;
    TDuplicateKind duplicate = TDuplicateKind::None;
    bool usable = true;  // has a description and an amount
    bool ticked = true;
    bool categoryEdited = false;  // typed into the preview
    QString ruleName;             // of the rule that gave the category
};

QString DuplicateNote(const TPreviewRow &r)
{
    if (r.entry.description.isEmpty())
        return QStringLiteral("No description");
    if (RoundToCents(r.entry.amount) == 0)
        return QStringLiteral("No amount");
    switch (r.duplicate) {
    case TDuplicateKind::InRegister: return QStringLiteral("Already in the register");
    case TDuplicateKind::ImportedBefore: return QStringLiteral("Imported before");
    case TDuplicateKind::None: break;
    }
    return QString();
}

QString NoteOf(const TPreviewRow &r)
{
    const QString note = DuplicateNote(r);
    if (r.ruleName.isEmpty())
        return note;
    const QString rule = QStringLiteral("Category by the rule \"%1\"").arg(r.ruleName);
    return note.isEmpty() ? rule : note + QStringLiteral("; ") + rule.at(0).toLower() + rule.mid(1);
}

} // namespace

// The transactions of the preview: a tick, the cells as they will be
// entered, and why a transaction starts unticked.
class TImportModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;
    std::vector<TPreviewRow> rows;
    std::function<void()> OnTicksChanged;
    std::function<void(int)> OnCategoryEdited;

    void SetRows(std::vector<TPreviewRow> r)
    {
        beginResetModel();
        rows = std::move(r);
        endResetModel();
    }
    void SetTicked(int row, bool ticked)
    {
        if (row < 0 || row >= int(rows.size()) || !rows[size_t(row)].usable || rows[size_t(row)].ticked == ticked)
            return;
        rows[size_t(row)].ticked = ticked;
        emit dataChanged(index(row, 0), index(row, pcCount - 1));
        if (OnTicksChanged)
            OnTicksChanged();
    }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(rows.size());
    }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override { return parent.isValid() ? 0 : pcCount; }

    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (o != Qt::Horizontal || role != Qt::DisplayRole)
            return QAbstractTableModel::headerData(section, o, role);
        static const char *names[pcCount] = {"", "Date", "Check #", "Description", "Category", "Payment", "Deposit", "Note"};
        return QString::fromLatin1(names[section]);
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= int(rows.size()))
            return {};
        const TPreviewRow &r = rows[size_t(index.row())];
        const TImportEntry &e = r.entry;
        if (role == Qt::CheckStateRole && index.column() == pcTick)
            return r.ticked ? Qt::Checked : Qt::Unchecked;
        if (role == Qt::TextAlignmentRole && (index.column() == pcPayment || index.column() == pcDeposit))
            return int(Qt::AlignRight | Qt::AlignVCenter);
        if (role == Qt::ForegroundRole && !r.ticked)
            return QApplication::palette().color(QPalette::Disabled, QPalette::Text);
        if (role == Qt::AccessibleTextRole && index.column() == pcTick)
            return r.ticked ? QStringLiteral("Ticked") : QStringLiteral("Not ticked");
        // A long category is cut in its cell; the whole of it shows here.
        if (role == Qt::ToolTipRole && index.column() == pcCat && !e.category.isEmpty())
            return e.category;
        if (role != Qt::DisplayRole && role != Qt::EditRole)
            return {};
        // Drawn and measured: the visible part of a text (a statement may
        // hold one of any length); edited: the whole.
        const auto shown = [role](const QString &text) {
            return role == Qt::DisplayRole ? VisibleText(text) : text;
        };
        switch (index.column()) {
        case pcDate: return DateText(FromQDate(e.date));
        case pcCheckNo: return shown(e.checkNo);
        case pcDesc: return shown(e.description);
        case pcCat: return shown(e.category);
        case pcPayment: return e.amount < 0 ? AmountText(NegateAmount(e.amount)) : QString();
        case pcDeposit: return e.amount < 0 ? QString() : AmountText(e.amount);
        case pcNote: return shown(NoteOf(r));
        default: return {};
        }
    }

    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        if (!index.isValid() || index.row() >= int(rows.size()))
            return false;
        if (index.column() == pcTick && role == Qt::CheckStateRole) {
            SetTicked(index.row(), value.toInt() == Qt::Checked);
            return true;
        }
        if (index.column() == pcCat && role == Qt::EditRole) {
            QString cat = value.toString();
            cat.replace(QLatin1Char('\r'), QLatin1Char(' '));
            cat.replace(QLatin1Char('\n'), QLatin1Char(' '));
            TPreviewRow &r = rows[size_t(index.row())];
            if (r.entry.category == TrimBlanks(cat))
                return true;
            r.entry.category = TrimBlanks(cat);
            r.entry.rule = -1;
            r.ruleName.clear();
            r.categoryEdited = true;
            emit dataChanged(this->index(index.row(), 0), this->index(index.row(), pcCount - 1));
            if (OnCategoryEdited)
                OnCategoryEdited(index.row());
            return true;
        }
        return false;
    }

    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        Qt::ItemFlags f = QAbstractTableModel::flags(index);
        if (!index.isValid() || index.row() >= int(rows.size()))
            return f;
        if (index.column() == pcTick && rows[size_t(index.row())].usable)
            f |= Qt::ItemIsUserCheckable;
        if (index.column() == pcCat)
            f |= Qt::ItemIsEditable;
        return f;
    }
};

// ---------------------------------------------------------------------------

TImportForm::TImportForm(QWidget *parent, TStatement statement, const TRegisterTable &table,
                         const TSettings &settings, QSet<QString> importedIds)
    : QDialog(parent), FStatement(std::move(statement)), FTable(table), FSettings(settings),
      FImportedIds(std::move(importedIds))
{
    setObjectName(QStringLiteral("ImportForm"));
    setWindowTitle(kCaption);

    auto *lay = new QVBoxLayout(this);
    lblFile = new QLabel(this);
    lblFile->setObjectName(QStringLiteral("lblFile"));
    lblFile->setTextFormat(Qt::PlainText);
    const char *format = FStatement.format == TStatementFormat::Qif   ? "QIF"
                         : FStatement.format == TStatementFormat::Ofx ? "OFX"
                                                                      : "CSV";
    lblFile->setText(QStringLiteral("%1 (%2)").arg(FStatement.fileName, QLatin1String(format)));
    lay->addWidget(lblFile);
    if (FStatement.accounts.size() > 1)
        CreateAccountBox();

    FAssumedFormat = FStatement.layout.dateFormat;
    if (IsCsv())
        CreateLayoutBox();

    auto *tableLabel = new QLabel(QStringLiteral("Transa&ctions"), this);
    lay->addWidget(tableLabel);
    FModel = new TImportModel(this);
    FModel->OnTicksChanged = [this] { UpdateCount(); };
    // Asked once the edit is over, not from inside the editor's commit.
    FModel->OnCategoryEdited = [this](int row) {
        QMetaObject::invokeMethod(this, [this, row] { OfferRule(row); }, Qt::QueuedConnection);
    };
    tvTransactions = new QTableView(this);
    tvTransactions->setAccessibleName(QStringLiteral("Transactions"));
    tvTransactions->setObjectName(QStringLiteral("tvTransactions"));
    tvTransactions->setModel(FModel);
    tvTransactions->setSelectionBehavior(QAbstractItemView::SelectRows);
    tvTransactions->setSelectionMode(QAbstractItemView::SingleSelection);
    tvTransactions->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                    | QAbstractItemView::AnyKeyPressed);
    tvTransactions->setTabKeyNavigation(false);
    tvTransactions->verticalHeader()->hide();
    // Compact rows, from the font the table shows once styled.
    tvTransactions->ensurePolished();
    tvTransactions->verticalHeader()->setDefaultSectionSize(tvTransactions->fontMetrics().height() + 8);
    tvTransactions->horizontalHeader()->setSectionResizeMode(pcDesc, QHeaderView::Stretch);
    tvTransactions->installEventFilter(this);
    tableLabel->setBuddy(tvTransactions);
    lay->addWidget(tvTransactions, 1);

    lblError = new QLabel(this);
    lblError->setObjectName(QStringLiteral("lblError"));
    lblError->setTextFormat(Qt::PlainText);
    lblError->setWordWrap(true);
    QPalette pal = lblError->palette();
    pal.setColor(QPalette::WindowText, QColor(0xc0, 0x1c, 0x28));
    lblError->setPalette(pal);
    lblError->hide();
    lay->addWidget(lblError);

    auto *bottom = new QHBoxLayout;
    lblCount = new QLabel(this);
    lblCount->setObjectName(QStringLiteral("lblCount"));
    bottom->addWidget(lblCount, 1);
    auto *buttons = new QDialogButtonBox(this);
    btnImport = buttons->addButton(QStringLiteral("Import"), QDialogButtonBox::AcceptRole);
    btnImport->setObjectName(QStringLiteral("btnImport"));
    btnImport->setDefault(true);
    btnRules = buttons->addButton(QStringLiteral("Rul&es..."), QDialogButtonBox::ActionRole);
    btnRules->setObjectName(QStringLiteral("btnRules"));
    btnRules->setToolTip(QStringLiteral("The rules that give imported transactions their categories"));
    btnRules->setAutoDefault(false);
    btnRules->setEnabled(false);
    connect(btnRules, &QPushButton::clicked, this, &TImportForm::btnRulesClick);
    btnCancel = buttons->addButton(QDialogButtonBox::Cancel);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnImport, &QPushButton::clicked, this, &TImportForm::btnImportClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    bottom->addWidget(buttons);
    lay->addLayout(bottom);

    Reread();
    const int w = qMax(900, tvTransactions->fontMetrics().averageCharWidth() * 125);
    resize(w, w * 2 / 3);
    tvTransactions->setFocus();
    if (FModel->rowCount() > 0)
        tvTransactions->setCurrentIndex(FModel->index(0, pcDate));
    // An order of day and month taken without proof is checked first; a
    // layout that does not read is set first.
    if (IsCsv() && FStatement.dateOrderAssumed)
        cbDateFormat->setFocus();
    else if (IsCsv() && !lblError->text().isEmpty())
        cbDelimiter->setFocus();
}

QString TImportForm::Caption() { return kCaption; }

TImportForm::~TImportForm() = default;

// The file holds several accounts: one of them is imported at a time.
void TImportForm::CreateAccountBox()
{
    auto *row = new QHBoxLayout;
    auto *label = new QLabel(QStringLiteral("Acc&ount"), this);
    cbAccount = new QComboBox(this);
    cbAccount->setObjectName(QStringLiteral("cbAccount"));
    cbAccount->setAccessibleName(QStringLiteral("Account"));
    for (const TStatementAccount &a : FStatement.accounts)
        cbAccount->addItem(a.count == 1 ? QStringLiteral("%1 (1 transaction)").arg(a.name)
                                        : QStringLiteral("%1 (%2 transactions)").arg(a.name).arg(a.count));
    cbAccount->setCurrentIndex(FStatement.account);
    label->setBuddy(cbAccount);
    auto *hint = new QLabel(QStringLiteral("This file holds %1 accounts; the transactions of one are imported at a time.")
                                .arg(FStatement.accounts.size()),
                            this);
    hint->setWordWrap(true);
    row->addWidget(label);
    row->addWidget(cbAccount);
    row->addWidget(hint, 1);
    static_cast<QVBoxLayout *>(layout())->addLayout(row);
    connect(cbAccount, &QComboBox::currentIndexChanged, this, &TImportForm::AccountChanged);
}

void TImportForm::AccountChanged()
{
    ChooseAccount(FStatement, cbAccount->currentIndex());
    Reread();
}

void TImportForm::CreateLayoutBox()
{
    gbLayout = new QGroupBox(QStringLiteral("CSV Layout"), this);
    gbLayout->setObjectName(QStringLiteral("gbLayout"));
    auto *g = new QGridLayout(gbLayout);
    auto combo = [this](const char *name) {
        auto *c = new QComboBox(gbLayout);
        c->setObjectName(QLatin1String(name));
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        c->setMinimumContentsLength(8);
        return c;
    };
    auto place = [&](const QString &caption, QWidget *w, int row, int col) {
        auto *l = new QLabel(caption, gbLayout);
        l->setBuddy(w);
        g->addWidget(l, row, col * 2);
        g->addWidget(w, row, col * 2 + 1);
        return l;
    };
    cbDelimiter = combo("cbDelimiter");
    cbDelimiter->addItem(QStringLiteral("Comma"), QString(QLatin1Char(',')));
    cbDelimiter->addItem(QStringLiteral("Semicolon"), QString(QLatin1Char(';')));
    cbDelimiter->addItem(QStringLiteral("Tab"), QString(QLatin1Char('\t')));
    cbHeader = new QCheckBox(QStringLiteral("First row is a &header"), gbLayout);
    cbHeader->setObjectName(QStringLiteral("cbHeader"));
    // Created in the order of the rows on screen, which is the Tab order.
    cbDecimal = combo("cbDecimal");
    cbDecimal->addItem(QStringLiteral("Point (1,234.56)"), QString(QLatin1Char('.')));
    cbDecimal->addItem(QStringLiteral("Comma (1.234,56)"), QString(QLatin1Char(',')));
    cbDateCol = combo("cbDateCol");
    cbDateFormat = combo("cbDateFormat");
    cbDateFormat->addItems(CsvDateFormats());
    cbAmounts = combo("cbAmounts");
    cbAmounts->addItem(QStringLiteral("One signed column"));
    cbAmounts->addItem(QStringLiteral("Debit and credit columns"));
    cbAmountCol = combo("cbAmountCol");
    cbDebitCol = combo("cbDebitCol");
    cbCreditCol = combo("cbCreditCol");
    cbDescCol = combo("cbDescCol");
    cbMemoCol = combo("cbMemoCol");
    cbCheckCol = combo("cbCheckCol");
    cbCatCol = combo("cbCatCol");
    cbSignCol = combo("cbSignCol");

    place(QStringLiteral("&Delimiter"), cbDelimiter, 0, 0);
    g->addWidget(cbHeader, 0, 2, 1, 2);
    place(QStringLiteral("Decimal &separator"), cbDecimal, 0, 2);
    place(QStringLiteral("Date co&lumn"), cbDateCol, 1, 0);
    place(QStringLiteral("Date &format"), cbDateFormat, 1, 1);
    place(QStringLiteral("&Amounts"), cbAmounts, 1, 2);
    FAmountColLabel = place(QStringLiteral("Amo&unt column"), cbAmountCol, 2, 0);
    FDebitColLabel = place(QStringLiteral("Debi&t column"), cbDebitCol, 2, 1);
    FCreditColLabel = place(QStringLiteral("C&redit column"), cbCreditCol, 2, 2);
    place(QStringLiteral("Descri&ption column"), cbDescCol, 3, 0);
    place(QStringLiteral("&Memo column"), cbMemoCol, 3, 1);
    place(QStringLiteral("Check &number column"), cbCheckCol, 4, 0);
    place(QStringLiteral("Cate&gory column"), cbCatCol, 4, 1);
    FSignColLabel = place(QStringLiteral("Sign mar&k column"), cbSignCol, 4, 2);
    lblDateOrder = new QLabel(gbLayout);
    lblDateOrder->setObjectName(QStringLiteral("lblDateOrder"));
    lblDateOrder->setTextFormat(Qt::PlainText);
    lblDateOrder->setWordWrap(true);
    lblDateOrder->hide();
    g->addWidget(lblDateOrder, 5, 0, 1, 6);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    // The last column keeps room for the longest choice of its boxes (the
    // separators, "Debit and credit columns"); the others share the rest.
    g->setColumnStretch(5, 0);
    for (QComboBox *c : {cbDecimal, cbAmounts})
        c->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    static_cast<QVBoxLayout *>(layout())->addWidget(gbLayout);

    // While the layout does not read the file, its first lines as written.
    FRawLabel = new QLabel(QStringLiteral("The f&ile's first lines"), this);
    pteRaw = new QPlainTextEdit(this);
    pteRaw->setObjectName(QStringLiteral("pteRaw"));
    pteRaw->setAccessibleName(QStringLiteral("The file's first lines"));
    pteRaw->setReadOnly(true);
    pteRaw->setLineWrapMode(QPlainTextEdit::NoWrap);
    pteRaw->setTabChangesFocus(true);
    pteRaw->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    QStringList first;
    ForEachLine(FStatement.csv.text, [&](QStringView line) {
        if (first.size() < 20)
            first << (line.size() > 300 ? line.left(299).toString() + QChar(0x2026) : line.toString());
    });
    pteRaw->setPlainText(first.join(QLatin1Char('\n')));
    pteRaw->setMaximumHeight(pteRaw->fontMetrics().lineSpacing() * 8 + 12);
    FRawLabel->setBuddy(pteRaw);
    static_cast<QVBoxLayout *>(layout())->addWidget(FRawLabel);
    static_cast<QVBoxLayout *>(layout())->addWidget(pteRaw);

    FillLayoutControls();
    connect(cbDelimiter, &QComboBox::currentIndexChanged, this, &TImportForm::DelimiterChanged);
    connect(cbHeader, &QCheckBox::toggled, this, &TImportForm::LayoutChanged);
    for (QComboBox *c : {cbDateCol, cbDateFormat, cbDecimal, cbAmounts, cbAmountCol, cbDebitCol, cbCreditCol,
                         cbDescCol, cbMemoCol, cbCheckCol, cbCatCol, cbSignCol})
        connect(c, &QComboBox::currentIndexChanged, this, &TImportForm::LayoutChanged);
}

// Shows the layout in the controls: each column by its number and its
// header text, or its first value when there is no header.
void TImportForm::FillLayoutControls()
{
    const TCsvLayout &l = FStatement.layout;
    const TCsvTable &t = FStatement.csv;
    std::vector<std::unique_ptr<QSignalBlocker>> blockers;
    for (QObject *o : std::initializer_list<QObject *>{cbDelimiter, cbHeader, cbDateCol, cbDateFormat, cbDecimal, cbAmounts,
                                                       cbAmountCol, cbDebitCol, cbCreditCol, cbDescCol, cbMemoCol,
                                                       cbCheckCol, cbCatCol, cbSignCol})
        blockers.push_back(std::make_unique<QSignalBlocker>(o));

    cbDelimiter->setCurrentIndex(cbDelimiter->findData(QString(l.delimiter)));
    cbHeader->setChecked(l.header);
    cbDateFormat->setCurrentIndex(qMax(0, cbDateFormat->findText(l.dateFormat)));
    cbDecimal->setCurrentIndex(l.decimal == QLatin1Char(',') ? 1 : 0);
    cbAmounts->setCurrentIndex(l.debitCredit ? 1 : 0);

    int first = 0;
    while (first < int(t.rows.size()) && t.rows[size_t(first)].size() != t.columns)
        ++first;
    QStringList names;
    for (int c = 0; c < t.columns; ++c) {
        QString sample = first < int(t.rows.size()) ? TrimBlanks(t.rows[size_t(first)].value(c)) : QString();
        if (sample.size() > 30)
            sample = sample.left(29) + QChar(0x2026);
        names << (sample.isEmpty() ? QStringLiteral("%1").arg(c + 1) : QStringLiteral("%1: %2").arg(c + 1).arg(sample));
    }
    auto fill = [&](QComboBox *box, int value, bool canBeNone) {
        box->clear();
        if (canBeNone)
            box->addItem(QStringLiteral("(none)"), -1);
        for (int c = 0; c < names.size(); ++c)
            box->addItem(names[c], c);
        box->setCurrentIndex(qMax(0, box->findData(value)));
    };
    fill(cbDateCol, l.dateCol, false);
    fill(cbAmountCol, l.amountCol, false);
    fill(cbDebitCol, l.debitCol, true);
    fill(cbCreditCol, l.creditCol, true);
    fill(cbDescCol, l.descCol, true);
    fill(cbMemoCol, l.memoCol, true);
    fill(cbCheckCol, l.checkCol, true);
    fill(cbCatCol, l.catCol, true);
    fill(cbSignCol, l.signCol, true);
    EnableAmountControls();
}

void TImportForm::EnableAmountControls()
{
    const bool pair = FStatement.layout.debitCredit;
    for (QWidget *w : std::initializer_list<QWidget *>{cbAmountCol, FAmountColLabel, cbSignCol, FSignColLabel})
        w->setEnabled(!pair);
    for (QWidget *w : std::initializer_list<QWidget *>{cbDebitCol, cbCreditCol, FDebitColLabel, FCreditColLabel})
        w->setEnabled(pair);
}

// Says which order of day and month was taken when no date of the file
// tells.
void TImportForm::ShowDateOrder()
{
    if (!lblDateOrder)
        return;
    const bool assumed = FStatement.dateOrderAssumed;
    if (assumed) {
        const QString &format = FStatement.layout.dateFormat;
        lblDateOrder->setText(
            QStringLiteral("No date in this file tells the day from the month, so they are read %1 first (%2), as "
                           "this computer writes dates. If that is wrong, choose the other date format.")
                .arg(format.startsWith(QLatin1String("dd")) ? QStringLiteral("day") : QStringLiteral("month"), format));
    }
    lblDateOrder->setVisible(assumed);
}

void TImportForm::DelimiterChanged()
{
    const QString d = cbDelimiter->currentData().toString();
    if (d.isEmpty())
        return;
    // Other cells: the columns are found afresh.
    FStatement.csv = SplitCsv(FStatement.csv.text, d[0]);
    TCsvDetection detection;
    FStatement.layout = DetectCsvLayout(FStatement.csv, &detection);
    FStatement.dateOrderAssumed = detection.dateOrderAssumed;
    FAssumedFormat = FStatement.layout.dateFormat;
    FillLayoutControls();
    Reread();
}

void TImportForm::LayoutChanged()
{
    TCsvLayout &l = FStatement.layout;
    l.header = cbHeader->isChecked();
    l.dateCol = cbDateCol->currentData().toInt();
    l.dateFormat = cbDateFormat->currentText();
    l.decimal = cbDecimal->currentIndex() == 1 ? QLatin1Char(',') : QLatin1Char('.');
    l.debitCredit = cbAmounts->currentIndex() == 1;
    l.amountCol = cbAmountCol->currentData().toInt();
    l.debitCol = cbDebitCol->currentData().toInt();
    l.creditCol = cbCreditCol->currentData().toInt();
    l.descCol = cbDescCol->currentData().toInt();
    l.memoCol = cbMemoCol->currentData().toInt();
    l.checkCol = cbCheckCol->currentData().toInt();
    l.catCol = cbCatCol->currentData().toInt();
    l.signCol = cbSignCol->currentData().toInt();
    // The order of day and month is the user's own once a format is chosen.
    if (l.dateFormat != FAssumedFormat)
        FStatement.dateOrderAssumed = false;
    EnableAmountControls();
    Reread();
}

// Reads the transactions again (a CSV file with the chosen layout) and
// marks what is already in the register.
void TImportForm::Reread()
{
    QString error;
    if (IsCsv()) {
        try {
            FStatement.txns = ReadCsvTransactions(FStatement.csv, FStatement.layout, FStatement.fileName);
        } catch (const AppError &e) {
            FStatement.txns.clear();
            error = e.message();
        }
    }
    const TImportRules *rules = FRules ? &FRules->Rules() : nullptr;
    const std::vector<TDuplicateKind> kinds = FindDuplicates(FTable, FStatement.txns, FImportedIds, rules);
    std::vector<TImportEntry> entries = MakeImportEntries(FTable, FStatement.txns, FSettings.DefaultCategory(), rules);
    std::vector<TPreviewRow> rows(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        TPreviewRow &r = rows[i];
        r.entry = std::move(entries[i]);
        r.duplicate = kinds[i];
        r.usable = !r.entry.description.isEmpty() && RoundToCents(r.entry.amount) != 0;
        r.ticked = r.usable && r.duplicate == TDuplicateKind::None;
        if (r.entry.rule >= 0)
            r.ruleName = rules->rules[size_t(r.entry.rule)].Name();
    }
    FModel->SetRows(std::move(rows));
    // The columns fit what they now hold; the description takes the rest.
    for (int c = 0; c < pcCount; ++c)
        if (c != pcDesc)
            tvTransactions->resizeColumnToContents(c);
    // Long split categories are cut, so that the amounts stay in view.
    const int catWidth = tvTransactions->fontMetrics().averageCharWidth() * 28;
    if (tvTransactions->columnWidth(pcCat) > catWidth)
        tvTransactions->setColumnWidth(pcCat, catWidth);
    lblError->setText(error);
    lblError->setVisible(!error.isEmpty());
    if (pteRaw) {
        pteRaw->setVisible(!error.isEmpty());
        FRawLabel->setVisible(!error.isEmpty());
    }
    ShowDateOrder();
    UpdateCount();
}

// Reads again after the rules changed: what the user ticked and typed stays.
void TImportForm::RereadKeepingChoices()
{
    const std::vector<TPreviewRow> before = FModel->rows;
    Reread();
    if (FModel->rows.size() != before.size())
        return;
    std::vector<TPreviewRow> rows = FModel->rows;
    for (size_t i = 0; i < rows.size(); ++i) {
        rows[i].ticked = before[i].ticked && rows[i].usable;
        if (before[i].categoryEdited) {
            rows[i].entry.category = before[i].entry.category;
            rows[i].entry.rule = -1;
            rows[i].ruleName.clear();
            rows[i].categoryEdited = true;
        }
    }
    FModel->SetRows(std::move(rows));
    UpdateCount();
}

void TImportForm::UseRules(TImportRulesFile *rules)
{
    FRules = rules;
    btnRules->setEnabled(rules != nullptr);
    RereadKeepingChoices();
}

int TImportForm::RuleOf(int row) const { return FModel->rows.at(size_t(row)).entry.rule; }

void TImportForm::SaveRules(const TImportRules &rules)
{
    try {
        FRules->Save(rules);
    } catch (...) {
        ErrorMsg(FailureOf().message, kCaption, this);
        return;
    }
    RereadKeepingChoices();
}

void TImportForm::btnRulesClick()
{
    if (!FRules)
        return;
    TImportRulesForm form(this, FRules->Rules(), FRules->Path());
    if (form.exec() != QDialog::Accepted)
        return;
    SaveRules(form.Rules());
}

void TImportForm::OfferRule(int row)
{
    if (!FRules || row < 0 || row >= RowCount())
        return;
    const TImportEntry &e = FModel->rows[size_t(row)].entry;
    if (e.category.isEmpty() || e.description.isEmpty())
        return;
    const QString text = OfferedRuleText(e.description);
    // Nothing to offer when a rule already gives this category.
    const int known = FRules->Rules().Match(e.description);
    if (known >= 0 && FRules->Rules().rules[size_t(known)].category == e.category)
        return;
    if (!ConfirmYesNo(QStringLiteral("Always use %1 for descriptions containing %2?").arg(e.category, text), kCaption,
                      this))
        return;
    FModel->rows[size_t(row)].categoryEdited = false;
    TImportRules rules = FRules->Rules();
    TImportRule rule;
    rule.text = text;
    rule.category = e.category;
    // Before the others, so that it wins over an older rule for the same text.
    rules.rules.insert(rules.rules.begin(), rule);
    SaveRules(rules);
}

void TImportForm::UpdateCount()
{
    int ticked = 0, duplicates = 0;
    for (const TPreviewRow &r : FModel->rows) {
        ticked += r.ticked ? 1 : 0;
        duplicates += r.duplicate != TDuplicateKind::None ? 1 : 0;
    }
    const int all = int(FModel->rows.size());
    QString text = all == 1 ? QStringLiteral("%1 of 1 transaction will be added").arg(ticked)
                            : QStringLiteral("%1 of %2 transactions will be added").arg(ticked).arg(all);
    if (duplicates == 1)
        text += QStringLiteral("; 1 is already in the register");
    else if (duplicates > 1)
        text += QStringLiteral("; %1 are already in the register").arg(duplicates);
    lblCount->setText(text + QLatin1Char('.'));
    btnImport->setEnabled(ticked > 0 && lblError->text().isEmpty());
}

int TImportForm::RowCount() const { return int(FModel->rows.size()); }
bool TImportForm::IsTicked(int row) const { return FModel->rows.at(size_t(row)).ticked; }
void TImportForm::SetTicked(int row, bool ticked) { FModel->SetTicked(row, ticked); }
TDuplicateKind TImportForm::Duplicate(int row) const { return FModel->rows.at(size_t(row)).duplicate; }

int TImportForm::TickedCount() const
{
    int n = 0;
    for (const TPreviewRow &r : FModel->rows)
        n += r.ticked ? 1 : 0;
    return n;
}

std::vector<TImportEntry> TImportForm::TickedEntries() const
{
    std::vector<TImportEntry> out;
    for (const TPreviewRow &r : FModel->rows)
        if (r.ticked)
            out.push_back(r.entry);
    return out;
}

QString TImportForm::LayoutSignature() const { return CsvLayoutSignature(FStatement.csv, FStatement.layout); }

void TImportForm::btnImportClick()
{
    if (TickedCount() == 0)
        return;
    if (FSettings.RequireCategory()) {
        int missing = 0, first = -1;
        for (int i = 0; i < RowCount(); ++i) {
            const TPreviewRow &r = FModel->rows[size_t(i)];
            if (r.ticked && r.entry.amount < 0 && r.entry.category.isEmpty()) {
                ++missing;
                if (first < 0)
                    first = i;
            }
        }
        if (missing > 0) {
            const QString text = missing == 1
                                     ? QStringLiteral("A ticked payment has no category. Give it a category or untick it.")
                                     : QStringLiteral("%1 ticked payments have no category. Give each a category or untick it.")
                                           .arg(missing);
            WarningMsg(text, kCaption, this);
            tvTransactions->setCurrentIndex(FModel->index(first, pcCat));
            tvTransactions->setFocus();
            return;
        }
    }
    accept();
}

void TImportForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // However large the scale factor or small the screen, the whole preview,
    // its buttons included, lies within the screen's available area.
    ApplyWindowPlacement(this, TWindowPlacement());
}

bool TImportForm::eventFilter(QObject *watched, QEvent *event)
{
    // Space ticks and unticks the current transaction, whatever its column.
    if (watched == tvTransactions && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier) {
            const int row = tvTransactions->currentIndex().row();
            if (row >= 0)
                FModel->SetTicked(row, !IsTicked(row));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
