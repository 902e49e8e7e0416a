// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/Clock.h"

namespace {
// Supplies the current time through one replaceable pointer: Now and Today ask whichever clock is
// installed and convert its answer to a TDateTime.
class SystemClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};
const SystemClock systemClock;
const Clock *current = &systemClock;
} // namespace

const Clock &Clock::instance() { return *current; }
void Clock::setInstance(const Clock *clock) { current = clock ? clock : &systemClock; }

TDateTime Now()
{
    const QDateTime t = Clock::instance().now();
    const QTime tm = t.time();
    // Noon is 43200000 ms, which adds 0.5 to the day number.
    return FromQDate(t.date()) + (tm.msecsSinceStartOfDay() / 86400000.0);
}

TDateTime Today() { return FromQDate(Clock::instance().now().date()); }
