// Unit tests link this clock in place of the host's, so that dates and times are known.
#pragma once

#include "host/os/clock.h"

void SetFixedClock(const host::ClockReading& reading);
