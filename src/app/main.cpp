#include <cstdio>

int main()
{
    std::puts("zellix: the calculation engine and workbook document are built; "
              "the application window and its screenshot scenes are not there yet");
    return 0;
}
