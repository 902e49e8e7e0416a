// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A status bar text with its negative figures drawn in the red of negative
// amounts (the minus stays, so colour is never the only sign); the text
// itself stays plain, as a screen reader reads it.
#include <QLabel>

class TFiguresLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent *event) override;
};
