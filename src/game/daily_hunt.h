// SPDX-License-Identifier: MIT
// Which day's hunt is being played. A daily hunt is an ordinary game whose one reseed from the
// system random value takes the day's value instead, so everyone who plays a day meets the same
// animals.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The day of the hunt in play as YYYY-MM-DD; empty for an ordinary game.
extern std::string g_daily_date;

// "today" (the player's local date) or a real calendar day written YYYY-MM-DD; false otherwise.
bool ParseHuntDate(std::string_view text, std::string& date);
// The player's local date, YYYY-MM-DD.
std::string LocalDate();
// The day whose daily value this is, among the days up to three years before tomorrow (a
// recording played back holds the value, not the day); empty when none.
std::string FindDailyDate(uint32_t value);
// "12-16" for "2026-12-16": the HUD's short form.
std::string ShortDate(const std::string& date);
