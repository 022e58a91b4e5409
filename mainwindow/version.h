// The product's name and version: the caption, the splash, the About strip,
// the command line's --version and the update check all read them from here.
#pragma once

inline constexpr const char* ProductName = "Vellumine";
// Set once, by project(VERSION) in CMakeLists.txt; the metainfo's release
// takes the same number.
extern const char* const VellumineVersion;
