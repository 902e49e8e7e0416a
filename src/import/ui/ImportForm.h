// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TImportForm, the "Import Bank Statement" preview: the transactions of a statement file
// as they will be entered, each with a tick, those already in the register
// unticked and marked; for a CSV file the layout controls above them.
#include "import/ImportEntries.h"
#include "import/Statement.h"

#include <QDialog>
#include <QSet>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class TImportModel;
class TSettings;

class TImportForm : public QDialog {
    Q_OBJECT
public:
    // The statement as read, the register it goes into (for the duplicates
    // and the categories), and the hashes of the bank ids imported before.
    TImportForm(QWidget *parent, TStatement statement, const TRegisterTable &table, const TSettings &settings,
                QSet<QString> importedIds);
    ~TImportForm() override;

    // The caption of the preview and of the import's file dialog and messages.
    static QString Caption();

    // The ticked transactions as entries, in the statement's order.
    std::vector<TImportEntry> TickedEntries() const;
    int TickedCount() const;
    int RowCount() const;
    bool IsTicked(int row) const;
    void SetTicked(int row, bool ticked);
    TDuplicateKind Duplicate(int row) const;
    // The CSV layout as now chosen, and the text it is remembered under.
    const TCsvLayout &Layout() const { return FStatement.layout; }
    QString LayoutSignature() const;
    bool IsCsv() const { return FStatement.format == TStatementFormat::Csv; }

    // Checks the category rule, then closes with Import.
    void btnImportClick();
    // The import rules of the register, applied to the transactions; the
    // "Rules..." button and the offer of a rule when a category is changed
    // write them. Without it (nullptr) there are no rules.
    void UseRules(TImportRulesFile *rules);
    // Opens the "Import Rules" dialog.
    void btnRulesClick();
    // The category of a row was changed: offers a rule for its description.
    void OfferRule(int row);
    // The rule that gave a row its category, -1 when none did.
    int RuleOf(int row) const;

    QLabel *lblFile = nullptr;
    QComboBox *cbAccount = nullptr;  // when the file holds several accounts
    QGroupBox *gbLayout = nullptr;
    QComboBox *cbDelimiter = nullptr;
    QCheckBox *cbHeader = nullptr;
    QComboBox *cbDateCol = nullptr;
    QComboBox *cbDateFormat = nullptr;
    QComboBox *cbDecimal = nullptr;
    QComboBox *cbAmounts = nullptr;  // one signed column, or debit and credit columns
    QComboBox *cbAmountCol = nullptr;
    QComboBox *cbDebitCol = nullptr;
    QComboBox *cbCreditCol = nullptr;
    QComboBox *cbDescCol = nullptr;
    QComboBox *cbMemoCol = nullptr;
    QComboBox *cbCheckCol = nullptr;
    QComboBox *cbCatCol = nullptr;
    QComboBox *cbSignCol = nullptr;  // the column that marks amounts as out or in
    QLabel *lblDateOrder = nullptr;  // says which order of day and month was assumed
    QPlainTextEdit *pteRaw = nullptr;  // the file's first lines, while the layout does not read it
    QTableView *tvTransactions = nullptr;
    QLabel *lblError = nullptr;
    QLabel *lblCount = nullptr;
    QPushButton *btnImport = nullptr;
    QPushButton *btnRules = nullptr;
    QPushButton *btnCancel = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void CreateLayoutBox();
    void CreateAccountBox();
    void AccountChanged();
    void FillLayoutControls();
    void LayoutChanged();
    void DelimiterChanged();
    void Reread();
    void RereadKeepingChoices();
    void SaveRules(const TImportRules &rules);
    void UpdateCount();
    void EnableAmountControls();
    void ShowDateOrder();

    TStatement FStatement;
    const TRegisterTable &FTable;
    const TSettings &FSettings;
    QSet<QString> FImportedIds;
    TImportRulesFile *FRules = nullptr;
    TImportModel *FModel = nullptr;
    QLabel *FAmountColLabel = nullptr, *FDebitColLabel = nullptr, *FCreditColLabel = nullptr;
    QLabel *FSignColLabel = nullptr;
    QLabel *FRawLabel = nullptr;
    QString FAssumedFormat;  // the date format the detection took
};
