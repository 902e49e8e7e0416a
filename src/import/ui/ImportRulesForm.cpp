// SPDX-License-Identifier: GPL-3.0-or-later
#include "import/ui/ImportRulesForm.h"
#include "support/MsgDlg.h"
#include "support/Strings.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const QString kCaption = QStringLiteral("Import Rules");
enum TRuleCol { rcMatch, rcText, rcCategory, rcDescription, rcCount };
const TRuleMatch kMatches[] = {TRuleMatch::Contains, TRuleMatch::StartsWith, TRuleMatch::Equals};

} // namespace

TImportRulesForm::TImportRulesForm(QWidget *parent, const TImportRules &rules, const QString &filePath)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ImportRulesForm"));
    setWindowTitle(kCaption);
    auto *lay = new QVBoxLayout(this);
    auto *intro = new QLabel(
        QStringLiteral("Each imported transaction whose description matches a rule gets the rule's category, and its "
                       "description when one is given. The first rule that matches wins. The rules are kept in %1.")
            .arg(QDir::toNativeSeparators(filePath)),
        this);
    intro->setWordWrap(true);
    intro->setTextFormat(Qt::PlainText);
    lay->addWidget(intro);

    auto *label = new QLabel(QStringLiteral("R&ules"), this);
    lay->addWidget(label);
    twRules = new QTableWidget(0, rcCount, this);
    twRules->setObjectName(QStringLiteral("twRules"));
    twRules->setAccessibleName(QStringLiteral("Rules"));
    twRules->setHorizontalHeaderLabels({QStringLiteral("Description"), QStringLiteral("Text"),
                                        QStringLiteral("Category"), QStringLiteral("Enter as description")});
    twRules->horizontalHeader()->setSectionResizeMode(rcText, QHeaderView::Stretch);
    twRules->horizontalHeader()->setSectionResizeMode(rcDescription, QHeaderView::Stretch);
    twRules->verticalHeader()->hide();
    twRules->setTabKeyNavigation(false);
    twRules->setSelectionBehavior(QAbstractItemView::SelectRows);
    twRules->setSelectionMode(QAbstractItemView::SingleSelection);
    label->setBuddy(twRules);
    lay->addWidget(twRules, 1);

    auto *bottom = new QHBoxLayout;
    btnAdd = new QPushButton(QStringLiteral("&Add"), this);
    btnAdd->setObjectName(QStringLiteral("btnAdd"));
    btnRemove = new QPushButton(QStringLiteral("&Remove"), this);
    btnRemove->setObjectName(QStringLiteral("btnRemove"));
    bottom->addWidget(btnAdd);
    bottom->addWidget(btnRemove);
    bottom->addStretch(1);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    btnOk = buttons->button(QDialogButtonBox::Ok);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    bottom->addWidget(buttons);
    lay->addLayout(bottom);
    connect(btnAdd, &QPushButton::clicked, this, [this] {
        AddRule();
        twRules->setFocus();
        twRules->editItem(twRules->item(twRules->rowCount() - 1, rcText));
    });
    connect(btnRemove, &QPushButton::clicked, this, &TImportRulesForm::RemoveRule);
    connect(btnOk, &QPushButton::clicked, this, &TImportRulesForm::btnOkClick);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    for (const TImportRule &r : rules.rules)
        AddRule(r);
    if (twRules->rowCount() > 0)
        twRules->setCurrentCell(0, rcText);
    twRules->resizeColumnToContents(rcMatch);
    const int w = fontMetrics().averageCharWidth() * 100;
    resize(w, w / 2);
}

void TImportRulesForm::AddRule(const TImportRule &rule)
{
    const int row = twRules->rowCount();
    twRules->insertRow(row);
    auto *match = new QComboBox(twRules);
    match->setAccessibleName(QStringLiteral("How the description is matched"));
    for (TRuleMatch m : kMatches)
        match->addItem(RuleMatchWords(m), int(m));
    match->setCurrentIndex(match->findData(int(rule.match)));
    twRules->setCellWidget(row, rcMatch, match);
    twRules->setItem(row, rcText, new QTableWidgetItem(rule.text));
    twRules->setItem(row, rcCategory, new QTableWidgetItem(rule.category));
    twRules->setItem(row, rcDescription, new QTableWidgetItem(rule.description));
    twRules->setCurrentCell(row, rcText);
}

void TImportRulesForm::RemoveRule()
{
    const int row = twRules->currentRow();
    if (row < 0)
        return;
    twRules->removeRow(row);
    if (twRules->rowCount() > 0)
        twRules->setCurrentCell(qMin(row, twRules->rowCount() - 1), rcText);
    twRules->setFocus();
}

TImportRule TImportRulesForm::RowRule(int row) const
{
    TImportRule r;
    if (auto *match = qobject_cast<QComboBox *>(twRules->cellWidget(row, rcMatch)))
        r.match = TRuleMatch(match->currentData().toInt());
    auto text = [&](int col) { return twRules->item(row, col) ? TrimBlanks(twRules->item(row, col)->text()) : QString(); };
    r.text = text(rcText);
    r.category = text(rcCategory);
    r.description = text(rcDescription);
    return r;
}

// A row left wholly blank is no rule.
static bool IsBlankRule(const TImportRule &r) { return r.text.isEmpty() && r.category.isEmpty() && r.description.isEmpty(); }

TImportRules TImportRulesForm::Rules() const
{
    TImportRules out;
    for (int row = 0; row < twRules->rowCount(); ++row) {
        const TImportRule r = RowRule(row);
        if (!IsBlankRule(r))
            out.rules.push_back(r);
    }
    return out;
}

void TImportRulesForm::btnOkClick()
{
    for (int row = 0; row < twRules->rowCount(); ++row) {
        const TImportRule r = RowRule(row);
        const QString problem = IsBlankRule(r) ? QString() : TImportRules::Problem(r);
        if (!problem.isEmpty()) {
            WarningMsg(problem, kCaption, this);
            twRules->setCurrentCell(row, r.text.isEmpty() ? rcText : rcCategory);
            twRules->setFocus();
            return;
        }
    }
    accept();
}
