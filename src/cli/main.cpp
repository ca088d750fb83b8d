#include "cli/cli.h"

#include <iostream>

int main(int argc, char** argv)
{
    std::ios::sync_with_stdio(false);
    return kavrel::run_cli(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
