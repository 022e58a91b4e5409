// The product's name and version: the caption, the splash, the About strip
// and the update check all read them from here.
#pragma once

inline constexpr const char* ProductName = "Vellumine";
inline constexpr const char* VellumineVersion = "3.30";
