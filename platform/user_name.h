#pragma once
#include <string>

// The login name of the user running the program, or the user number when the account
// has no name (a container's user, say).
std::string UserName();
