// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's one source of "now". Tests replace it to run on fixed days.
#include "support/Dates.h"
#include <QDateTime>

class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;

    static const Clock &instance();
    // Installs a clock (nullptr restores the system clock). The caller keeps ownership.
    static void setInstance(const Clock *clock);
};

// Local time now, as a date-time value, and today's date without the time.
TDateTime Now();
TDateTime Today();
