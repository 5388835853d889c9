/*
 * Passes the command line to StartUp and does nothing else itself.
 */
#include "app/start_up.h"

int main(int argc, char** argv) {
    StartUp(argc, argv);
}
