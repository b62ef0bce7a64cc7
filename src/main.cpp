#include <iostream>

#include "driver/run_driver.hpp"

int main() { return vrenk::run_vrenk(std::cout, std::cin); }
