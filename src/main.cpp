#include <cstdlib>
#include <iostream>

#include "driver/run_driver.hpp"

int main() { return vrenk::run_vrenk(std::cout, std::cin, std::getenv("SOURCE_DATE_EPOCH")); }
