// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Keeps the entry panel's text boxes on one line: a line break that arrives
// by pasting (or by any other way into the box) becomes a space, as it does
// when the entry reaches the register. A cell with a line break would split
// its entry in two when the file is read back.
#include <QValidator>

class QLineEdit;

class TOneLineValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString &input, int &pos) const override;
};

// Installs the validator on the box (owned by the box).
void MakeOneLine(QLineEdit *edit);
