// SPDX-License-Identifier: MIT
// Prints of caught animals: they stay on the ground and fade on their own schedule.
#pragma once

#include <deque>

#include "creatures/charcter.h"

// Copies a caught animal's trail, oldest first, to the end of g_footprints.
void AppendTrail(const std::deque<Footprint>& trail);
// Drops every print whose expiry is before g_now, in one stable pass; the capacity stays.
void ExpireFootprints();
// Every print of g_footprints by its kind's image; leaves alpha blending on.
void DrawFootprintField();
