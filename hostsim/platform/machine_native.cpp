/*
 * Builds the machine record from uname, with a null "system" when that fails.
 */
#include "machine.h"

#include <sys/utsname.h>

nlohmann::json MachineRecord() {
    utsname name{};
    if (uname(&name) != 0) return {{"system", nullptr}};
    return {{"system", name.sysname}, {"release", name.release}, {"version", name.version}, {"machine", name.machine}};
}
