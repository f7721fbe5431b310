// Start-up only: keeps the environment the program was started with for the
// programs it starts, then hands over to the desktop shell.
#include "platform/child_environment.h"
#include "shell/application.h"

int main(int argc, char** argv) {
    qz::platform::keepStartingEnvironment();
    return qz::shell::runApplication(argc, argv);
}
