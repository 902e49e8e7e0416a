#pragma once
#include <QIcon>

// The program's icon: a green register book with ruled lines, drawn at the
// sizes desktops ask for.
QIcon LedgerboxIcon();
