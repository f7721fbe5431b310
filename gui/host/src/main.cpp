// Start-up only: hands over to the desktop shell.
#include "shell/application.h"

int main(int argc, char** argv) {
    return qz::shell::runApplication(argc, argv);
}
