/*
 * Hands the command line to run_console, where the program's work is done.
 */
#include "console/app/console_main.h"

int main(int argc, char **argv)
{
    lc::console::run_console(argc, argv);
}
