#include "cli/cli.h"

#include "io/atomic_file.h"

#include <iostream>

int main(int argc, char** argv)
{
    std::ios::sync_with_stdio(false);
    // Ctrl-C, kill or a closed terminal leave no temporary file beside the output.
    kavrel::remove_temporary_files_on_signals();
    return kavrel::run_cli(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
