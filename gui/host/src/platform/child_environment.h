#pragma once
// The environment of the programs the host starts (the capture daemon, the
// browser, the file manager, the update installer): the one the host was
// started with. The toolkit and the web engine change the host's own
// environment for themselves as they start (the engine sets a graphics
// driver option, for one); none of that is the member's, so none of it is
// passed on. One implementation per system.

namespace qz::platform {

// Keeps the environment as it is now for every later launch. Call first
// thing in main, before any library changes the environment and before any
// other thread exists; a second call changes nothing. Without it, launches
// pass on the current environment.
void keepStartingEnvironment();

#ifdef _WIN32
// The kept environment as a block for CreateProcessW with
// CREATE_UNICODE_ENVIRONMENT, or nullptr for the current one.
void* childEnvironmentBlock();
#else
// The kept environment for posix_spawn, or the current one.
char** childEnvironment();
#endif

}  // namespace qz::platform
