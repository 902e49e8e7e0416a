// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TAppStyle, the program's touch on whatever style it runs under (Fusion or
// the platform's): check boxes and radio buttons grow with the font, and
// keyboard focus is always plain to see — a ring in the highlight colour
// inside a focused push button, and a frame of it around a focused list or
// table, which the styles leave looking as when they have no focus.
#include <QProxyStyle>

class TAppStyle : public QProxyStyle {
public:
    // Wraps the style the application has now.
    TAppStyle();

    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;

    // The width of the focus ring and frame, in pixels.
    static constexpr int kFocusWidth = 2;
};

// Makes TAppStyle the application's style (once; again after a change of style).
void InstallAppStyle();
