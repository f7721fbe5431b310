#pragma once
// The real HTTPS server of the manifest and update download tests, as each
// system's tests reach it: on POSIX a local nginx the test starts itself
// (https_test_server_posix.h), on Windows the server the test command
// started for the tests under Wine (https_test_server_win32.h). Both answer
// unavailableReason(), running(), siteRoot() and url().

#ifdef _WIN32
#include "support/https_test_server_win32.h"
#else
#include "support/https_test_server_posix.h"
#endif
