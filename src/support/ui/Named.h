// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Gives a new control the object name the program's forms know it by, so
// that code and tests can find it: Named(new QLineEdit(this), "DescEdit").
#include <QLatin1String>

template <class W>
W *Named(W *w, const char *name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}
