// The scripted state string of ZR_STATE: a comma-separated list of key=value items that stage
// a screen, panel, tool, camera view or launcher page without user input. The items are
// applied by App::applyStateString (declared with the App); nothing of it is saved.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct StateItem {
    std::string key;
    std::string value;  // may hold further "=" characters
};

// Cuts the text at every ","; a piece without "=" is no item. Keys and values are kept exactly
// as written (no trimming). Null gives no items.
std::vector<StateItem> splitStateString(const char* text);

// "column:row" as scanf's "%d:%d" reads it (blanks before each number, an optional sign,
// digits); the numbers saturate instead of overflowing. False unless both numbers were read.
bool parseStateCell(const std::string& value, int32_t& column, int32_t& row);
