// The program body.
#include "mainwindow/startup.h"

int main(int argc, char** argv) { return ProgramMain(argc, argv); }
