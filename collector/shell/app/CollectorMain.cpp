// The collector program Kex2025.
#include "collector/shell/app/KestraluxApp.h"

wxIMPLEMENT_APP(CKestraluxApp);
