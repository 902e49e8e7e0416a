// SPDX-License-Identifier: GPL-3.0-or-later
#include "register/ui/FiguresLabel.h"
#include "register/ui/RegisterDelegate.h"

#include <QPainter>
#include <QRegularExpression>

void TFiguresLabel::paintEvent(QPaintEvent *event)
{
    static const QRegularExpression negative(QStringLiteral("-[0-9][0-9,]*(\\.[0-9]+)?"));
    const QString t = text();
    if (!t.contains(negative)) {
        QLabel::paintEvent(event);
        return;
    }
    QPalette red = palette();
    red.setColor(QPalette::Base, red.color(QPalette::Window));  // the red that reads on the bar
    TRegisterDelegate::ShowNegative(red);
    QPainter p(this);
    const QRect r = contentsRect();
    const QFontMetrics fm = fontMetrics();
    int x = r.left();
    const int y = r.top() + (r.height() - fm.height()) / 2 + fm.ascent();
    qsizetype at = 0;
    auto draw = [&](const QString &run, const QColor &colour) {
        p.setPen(colour);
        p.drawText(x, y, run);
        x += fm.horizontalAdvance(run);
    };
    for (auto it = negative.globalMatch(t); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        draw(t.mid(at, m.capturedStart() - at), palette().color(foregroundRole()));
        draw(m.captured(), red.color(QPalette::Text));
        at = m.capturedEnd();
    }
    draw(t.mid(at), palette().color(foregroundRole()));
}
