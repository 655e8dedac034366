#include "app/AppEnvironment.h"

#include "app/SystemName.h"

AppEnvironment AppEnvironment::of_this_computer()
{
    return AppEnvironment{settled_platform_locations(), current_system_name()};
}
