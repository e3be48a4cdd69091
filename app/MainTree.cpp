// The library tree of the main window and its commands.
#include "app/Main.h"

void TfrmMain::InitTree() {}
