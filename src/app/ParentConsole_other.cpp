#include "app/ParentConsole.h"

void use_parent_console() {}
