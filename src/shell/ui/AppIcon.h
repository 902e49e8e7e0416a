// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QIcon>

// The program's icon, built in: a green register book with a ruled page and a
// check mark, at the sizes desktops ask for (the same drawings as the
// installed icon).
QIcon LedgerboxIcon();
