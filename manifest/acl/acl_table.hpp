// The application's resolved ACL table, generated at build time from the JSON beside this header.
#pragma once

#include "runtime/acl.hpp"

rt::AclTable varnu_acl_table();
