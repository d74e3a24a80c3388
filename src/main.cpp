/*
 * Hands the command line to runApplication, whose result becomes the exit code.
 */
#include "shell/Application.h"

int main(int argc, char *argv[])
{
    return urok::runApplication(argc, argv);
}
