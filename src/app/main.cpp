/*
 * Program entry: hands the application's launch configuration to the UI launcher's run_or_exit.
 */
#include "app/entry.hpp"
#include "varo_ui_launch/run_or_exit.hpp"

int main() { varo_ui::launch::run_or_exit(zellix::launch_config()); }
