// SPDX-License-Identifier: GPL-3.0-or-later
#include "register/ui/QuickFillBinder.h"
#include "support/Strings.h"
#include "register/Amounts.h"
#include "register/CheckNumber.h"
#include "register/AmountBoxText.h"
#include "register/RegisterDoc.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QCompleter>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStringListModel>
#include <QTimer>

namespace {

// Completes the item after the last ";" of a multi-category list; an
// amount (after "=") is not completed, nor a name typed in full that no
// other name begins with (its list would only repeat it).
class TCategoryCompleter : public QCompleter {
public:
    using QCompleter::QCompleter;
    QStringList splitPath(const QString &path) const override
    {
        const QString item = path.mid(path.lastIndexOf(u';') + 1).trimmed();
        if (item.contains(u'=') || IsSoleName(item))
            return {QStringLiteral("\x01")};  // matches no name
        return {item};
    }
    QString pathFromIndex(const QModelIndex &index) const override
    {
        const QString text = widget() ? static_cast<QLineEdit *>(widget())->text() : QString();
        return text.left(text.lastIndexOf(u';') + 1) + QCompleter::pathFromIndex(index);
    }

private:
    bool IsSoleName(const QString &item) const
    {
        const auto *names = qobject_cast<const QStringListModel *>(model());
        if (item.isEmpty() || !names)
            return false;
        int begin = 0;
        bool equal = false;
        for (const QString &name : names->stringList()) {
            if (name.startsWith(item, Qt::CaseInsensitive)) {
                ++begin;
                equal = name == item;
            }
            if (begin > 1)
                return false;
        }
        return begin == 1 && equal;
    }
};

} // namespace

TQuickFillBinder::TQuickFillBinder(TRegisterDoc &doc, TEntryBoxes boxes, std::function<QString()> defaultCategory,
                                   QObject *parent)
    : QObject(parent), FDoc(doc), FBoxes(boxes), FDefaultCategory(std::move(defaultCategory)),
      FData(std::make_unique<TQuickFill>(doc.Table()))
{
    // After a load the data is built once the window is idle again, so the
    // load shows at once; typing before that builds it there and then.
    FData->OnStale = [this] { QTimer::singleShot(0, this, [this] { FData->EnsureBuilt(); }); };
    FDescModel = new QStringListModel(this);
    FDescCompleter = new QCompleter(FDescModel, this);
    FDescCompleter->setObjectName(QStringLiteral("DescCompleter"));
    FDescCompleter->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    FDescCompleter->setCaseSensitivity(Qt::CaseInsensitive);
    FDescCompleter->setMaxVisibleItems(8);
    FDescCompleter->setWidget(FBoxes.desc);
    // Installed after the completer's own filter, so this one sees Tab and
    // Enter first.
    FDescCompleter->popup()->installEventFilter(this);
    connect(FDescCompleter, qOverload<const QString &>(&QCompleter::activated), this,
            &TQuickFillBinder::TakeCompletion);
    connect(FBoxes.desc, &QLineEdit::textEdited, this, &TQuickFillBinder::DescEdited);
    FBoxes.desc->installEventFilter(this);

    FCatModel = new QStringListModel(this);
    FCatCompleter = new TCategoryCompleter(FCatModel, this);
    FCatCompleter->setObjectName(QStringLiteral("CatCompleter"));
    FCatCompleter->setCompletionMode(QCompleter::PopupCompletion);
    FCatCompleter->setCaseSensitivity(Qt::CaseInsensitive);
    FCatCompleter->setModelSorting(QCompleter::CaseInsensitivelySortedModel);
    FCatCompleter->setMaxVisibleItems(8);
    FBoxes.cat->setCompleter(FCatCompleter);
    FCatCompleter->popup()->installEventFilter(this);  // after the completer's own filter
    FBoxes.cat->installEventFilter(this);
    connect(FBoxes.cat, &QLineEdit::textEdited, this, [this] { RefreshCategories(); });

    FBoxes.checkNo->installEventFilter(this);
}

TQuickFillBinder::~TQuickFillBinder() = default;

void TQuickFillBinder::RefreshCategories()
{
    QStringList names = FData->Categories();
    // A name too long to show in a list is no completion.
    names.removeIf([](const QString &n) { return n.size() > kVisibleChars; });
    if (names != FCatModel->stringList())
        FCatModel->setStringList(names);
}

void TQuickFillBinder::DescEdited(const QString &text)
{
    QLineEdit *box = FBoxes.desc;
    const bool grew = text.size() > FTyped.size() && box->cursorPosition() == text.size();
    FTyped = text;
    QStringList matches = FData->Descriptions(text, kMaxCompletions);
    // A description too long to type or to show in a list is no completion.
    matches.removeIf([](const QString &m) { return m.size() > kVisibleChars; });
    if (matches.isEmpty()) {
        FDescCompleter->popup()->hide();
        return;
    }
    // The first match, in its own spelling, with the part not typed selected.
    const QString &first = matches.first();
    if (grew && first.size() > text.size() && first.startsWith(text, Qt::CaseInsensitive)) {
        box->setText(first);
        box->setSelection(int(text.size()), int(first.size() - text.size()));
    }
    if (matches.size() == 1) {  // the box shows it already
        FDescCompleter->popup()->hide();
        return;
    }
    FDescModel->setStringList(matches);
    FDescCompleter->setCompletionPrefix(QString());
    FDescCompleter->complete();
    FDescCompleter->popup()->setCurrentIndex(QModelIndex());
}

void TQuickFillBinder::TakeCompletion(const QString &text)
{
    FDescCompleter->popup()->hide();
    FBoxes.desc->setText(text);
    FBoxes.desc->end(false);
    FTyped = text;
}

bool TQuickFillBinder::FillFromLatest()
{
    const int row = FData->LatestEntry(FBoxes.desc->text());
    if (row < 0)
        return false;
    const TRegisterTable &t = FDoc.Table();
    if (FBoxes.cat->text() == FDefaultCategory()) {
        const QString cat = t.CellView(colCat, row).trimmed().toString();
        if (!cat.isEmpty())
            FBoxes.cat->setText(cat);
    }
    if (FBoxes.amount->text() == QLatin1String("0.00")) {
        const TCellText payment = t.CellView(colPayment, row);
        const bool isPayment = IsPaymentText(payment);
        const TAmount amount = ReadAmountText(isPayment ? payment : t.CellView(colDeposit, row));
        if (amount > 0) {
            FBoxes.amount->setText(FormatAmountBoxText(AmountTextPlain(amount)));
            // The kind goes with the amount, and only into a box not yet ticked.
            if (!FBoxes.deposit->isChecked())
                FBoxes.deposit->setChecked(!isPayment);
        }
    }
    return true;
}

bool TQuickFillBinder::EnterFromList(QAbstractItemView *list, QLineEdit *box, QKeyEvent *key)
{
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return false;
    if (list->currentIndex().isValid())
        return false;  // an item chosen with the arrow keys: Enter takes it
    // Nothing chosen in the list: Enter enters the entry, as in the box.
    list->hide();
    QKeyEvent enter(QEvent::KeyPress, key->key(), key->modifiers(), key->text());
    QCoreApplication::sendEvent(box, &enter);
    return true;
}

bool TQuickFillBinder::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    QAbstractItemView *popup = FDescCompleter->popup();
    if ((watched == popup || watched == FCatCompleter->popup()) && type == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Alt) {
        // An access key is coming: the list closes, so that it reaches the window.
        static_cast<QWidget *>(watched)->hide();
        return false;
    }
    if (watched == FCatCompleter->popup() && type == QEvent::KeyPress)
        return EnterFromList(FCatCompleter->popup(), FBoxes.cat, static_cast<QKeyEvent *>(event));
    if (watched == popup && type == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(event);
        const int key = ke->key();
        if (EnterFromList(popup, FBoxes.desc, ke))
            return true;
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Return || key == Qt::Key_Enter) {
            const QModelIndex cur = popup->currentIndex();
            const QString text = cur.isValid() ? cur.data().toString() : FBoxes.desc->text();
            TakeCompletion(text);
            if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
                // Moves on as Tab does, which fills the other boxes.
                QKeyEvent tab(QEvent::KeyPress, key, ke->modifiers());
                QCoreApplication::sendEvent(FBoxes.desc, &tab);
            }
            return true;
        }
        return false;
    }
    if (watched == FBoxes.desc && type == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // Every way of leaving the box fills, but Enter, which enters the
        // entry as typed (and a menu or a list opening, which do not leave it).
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::MouseFocusReason
            || reason == Qt::ShortcutFocusReason) {
            popup->hide();
            FillFromLatest();
        }
        return false;
    }
    if (watched == FBoxes.desc && type == QEvent::FocusIn
        && static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason) {
        FTyped = FBoxes.desc->text();
        return false;
    }
    if (watched == FBoxes.cat && type == QEvent::FocusIn) {
        RefreshCategories();
        return false;
    }
    if (watched == FBoxes.checkNo && type == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(event);
        const QString t = ke->text();
        if (t != QLatin1String("+") && t != QLatin1String("-"))
            return false;
        const QString box = FBoxes.checkNo->text().trimmed();
        if (!box.isEmpty() && !IsPlainNumber(box))
            return false;  // typed as a character
        const QString next = NextCheckNumber(box, t == QLatin1String("+") ? 1 : -1, FDoc.Table());
        if (!next.isEmpty())
            FBoxes.checkNo->setText(next);
        return true;
    }
    return false;
}
