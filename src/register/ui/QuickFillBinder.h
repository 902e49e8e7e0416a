// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TQuickFillBinder, quick-fill of the entry panel: the description box completes from the
// register's descriptions (a popup, most recent first, and the first match
// written into the box with its untyped rest selected); leaving the box by
// Tab, Shift+Tab, a click or an access key with an earlier entry's
// description fills the boxes still
// at their reset values from the latest such entry; the category box
// completes category names, also after a ";" of a multi-category list; "+"
// and "-" in the check-number box step the number. Enter with a list open
// enters the entry, unless an item was chosen in it with the arrow keys:
// then Enter takes that item.
#include "register/QuickFill.h"

#include <QObject>
#include <functional>
#include <memory>

class QAbstractItemView;
class QCheckBox;
class QKeyEvent;
class QCompleter;
class QLineEdit;
class QStringListModel;
class TRegisterDoc;

struct TEntryBoxes {
    QLineEdit *desc = nullptr, *amount = nullptr, *checkNo = nullptr, *cat = nullptr;
    QCheckBox *deposit = nullptr;
};

class TQuickFillBinder : public QObject {
    Q_OBJECT
public:
    // defaultCategory gives the category box's reset value.
    TQuickFillBinder(TRegisterDoc &doc, TEntryBoxes boxes, std::function<QString()> defaultCategory,
                     QObject *parent);
    ~TQuickFillBinder() override;

    TQuickFill &Data() { return *FData; }
    QCompleter *DescCompleter() const { return FDescCompleter; }
    QCompleter *CatCompleter() const { return FCatCompleter; }
    // Fills the boxes still at their reset values from the latest entry
    // with the description box's text; false when there is none.
    bool FillFromLatest();

    // Most completions the description popup lists.
    static constexpr int kMaxCompletions = 50;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void DescEdited(const QString &text);
    void TakeCompletion(const QString &text);
    void RefreshCategories();
    // Enter in an open list with nothing chosen: closes it and enters the
    // entry from its box. False for other keys and a chosen item.
    bool EnterFromList(QAbstractItemView *list, QLineEdit *box, QKeyEvent *key);

    TRegisterDoc &FDoc;
    TEntryBoxes FBoxes;
    std::function<QString()> FDefaultCategory;
    std::unique_ptr<TQuickFill> FData;
    QCompleter *FDescCompleter = nullptr;
    QStringListModel *FDescModel = nullptr;
    QCompleter *FCatCompleter = nullptr;
    QStringListModel *FCatModel = nullptr;
    QString FTyped;  // the description as last typed, without the inline part
};
