// Morvane: one view of a Claude Code setup, and loadouts that launch agents.
#include "shell/run.h"

int main() { return morvane::shell::run(); }
