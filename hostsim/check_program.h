// The check program's whole run, from its command line: live mode, or with
// --field-test the guided field test on the program's own console.
#pragma once

#include <ostream>
#include <string>
#include <vector>

int RunLiveCheck(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);
