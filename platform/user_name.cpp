/*
 * Looks up the real user id's account name, falling back to digits.
 */
#include "platform/user_name.h"

#include <pwd.h>
#include <unistd.h>

std::string UserName()
{
    const uid_t uid = getuid();
    if (const passwd* pw = getpwuid(uid); pw && pw->pw_name && *pw->pw_name)
        return pw->pw_name;
    return std::to_string(uid);
}
