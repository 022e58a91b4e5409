/*
 * Defines the version string from the build's VELLUMINE_VERSION macro.
 */
#include "mainwindow/version.h"

const char* const VellumineVersion = VELLUMINE_VERSION;
